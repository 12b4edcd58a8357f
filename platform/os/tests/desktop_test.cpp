// Shell open, clipboard and locale facts.
#include <QUrl>

#include <gtest/gtest.h>

#include "os_test_util.h"
#include "platform/os/clipboard.h"
#include "platform/os/localeinfo.h"
#include "platform/os/shellopen.h"

namespace {

// Each row goes through ShellOpen::Check alone, with no opener involved. A local path is judged by
// what is on disk, so the folder passes while the file inside it and the missing name are refused.
TEST(ShellOpen, OnlyWebMailPhoneSmsAndFoldersAreHandedOn)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString file = dir.filePath(QStringLiteral("run.sh"));
    QFile f(file);
    // The file has to exist, or its two rows would be refused merely for being missing, like
    // "/missing".
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case { QString target; bool allowed; } cases[] = {
        {QStringLiteral("https://example.com/a?b=1"), true},
        {QStringLiteral("  HTTP://example.com  "), true},
        {QStringLiteral("mailto:a@b.c?subject=Hi%20there"), true},
        {QStringLiteral("tel:+905551112233"), true},
        {QStringLiteral("sms:+905551112233?body=hello"), true},
        {folder, true},
        {QUrl::fromLocalFile(folder).toString(), true},
        {file, false},                               // a file could be a program
        {QUrl::fromLocalFile(file).toString(), false},
        {folder + QStringLiteral("/missing"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("ftp://example.com"), false},
        {QStringLiteral("smb://host/share"), false},
        {QStringLiteral("https://"), false},
        {QStringLiteral("tel:"), false},
        {QStringLiteral("notepad.exe"), false},
        {QStringLiteral("rm -rf /"), false},
        {QStringLiteral(""), false},
    };
    for (const Case& c : cases) {
        QUrl url;
        // Declared inside the loop so that text left by one row cannot satisfy the next; a refusal
        // has to fill it, an approval has to leave it empty.
        QString error;
        EXPECT_EQ(ShellOpen::Check(c.target, url, &error), c.allowed) << c.target.toStdString();
        EXPECT_EQ(error.isEmpty(), c.allowed) << c.target.toStdString();
    }
}

TEST(ShellOpen, OpenHandsTheCheckedAddressToTheOpener)
{
    QList<QUrl> opened;
    // Records the address instead of launching anything. It captures a local by reference, so it
    // must be replaced before the test returns.
    ShellOpen::SetOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    QString error;
    EXPECT_TRUE(ShellOpen::Open(QStringLiteral("  https://example.com/x  "), &error));
    EXPECT_TRUE(ShellOpen::Open(QStringLiteral("   "), &error));  // blank: ignored
    EXPECT_FALSE(ShellOpen::Open(QStringLiteral("/bin/sh"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A target that passes the check still gives false when the opener reports failure.
    ShellOpen::SetOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(ShellOpen::Open(QStringLiteral("tel:123"), &error));
    ShellOpen::SetOpener(nullptr);
    // One entry from three calls: the address arrived trimmed, the blank target succeeded without
    // reaching the opener, and /bin/sh was refused before it.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/x"))});
}

TEST(Clipboard, TextRoundTrips)
{
    ostest::App();
    ASSERT_TRUE(Clipboard::Available());
    ASSERT_TRUE(Clipboard::SetText(QStringLiteral("  Merhaba dünya  ")));
    EXPECT_EQ(Clipboard::Text(), QStringLiteral("  Merhaba dünya  "));
}

TEST(LocaleInfo, TurkishLanguageIdentifiers)
{
    // The part before "-" or "_" decides, ignoring case and outer blanks: "Tr_cy" matches, while
    // "trk" and "az_TR" show that neither a prefix nor the region is enough.
    struct Case { const char* id; bool turkish; } cases[] = {
        {"tr", true}, {"TR", true}, {" tu ", true}, {"tr-TR", true}, {"tr_TR", true}, {"Tr_cy", true},
        {"en", false}, {"en_US", false}, {"", false}, {"trk", false}, {"t", false}, {"az_TR", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocaleInfo::IsTurkishLangId(QString::fromUtf8(c.id)), c.turkish) << c.id;
    // The machine's locale is unknown here, so these checks ask for lower case and agreement
    // between the functions, not for a fixed language.
    const QString code = LocaleInfo::LanguageCode();
    EXPECT_EQ(code, code.toLower());
    EXPECT_EQ(LocaleInfo::IsTurkishLocale(), LocaleInfo::IsTurkishLangId(LocaleInfo::CurrentLangId()));
}

} // namespace
