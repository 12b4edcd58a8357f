/*
 * Drives TMemIniFile through files in temporary directories, checking the values it returns and
 * the exact bytes it writes. Changes collect in memory and reach the disk with UpdateFile, so a
 * test can look at the file before and after that call. Two small helpers read and write raw
 * bytes, which keeps line ends and encoding visible in the comparisons.
 */
#include "platform/os/inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE requires it; a failed open ends this helper, not the calling
// test. The QFile closes on return, which flushes the data before the path is opened again.
void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(TMemIniFile, ChangesKeepOrderAndEverythingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvel.session"));
    // The input has a UTF-8 byte order mark, CR LF line ends, a comment ahead of the first
    // section, a blank line and blanks around one equals sign, so the rewrite can be checked for
    // each.
    WriteAll(path, "\xEF\xBB\xBF; kept comment\r\n[Other]\r\nX = 1\r\n\r\n[Session]\r\nToken=plain\r\nGuid=g1\r\nExtra=ğ\r\n");
    TMemIniFile ini(path);
    // Lookups ignore case, so "session" and "GUID" find Guid under [Session]; the blanks in "X =
    // 1" are not part of the value.
    EXPECT_EQ(ini.ReadString(QStringLiteral("session"), QStringLiteral("GUID")), QStringLiteral("g1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("X")), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Session"), QStringLiteral("Extra")), QStringLiteral("ğ"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Session"), QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));

    ini.WriteString(QStringLiteral("Session"), QStringLiteral("TokenProtected"), QStringLiteral("abc"));
    ini.DeleteKey(QStringLiteral("Session"), QStringLiteral("Token"));
    ini.WriteString(QStringLiteral("Session"), QStringLiteral("Guid"), QStringLiteral("g2"));
    ini.WriteBool(QStringLiteral("Session"), QStringLiteral("Remember"), true);
    ini.WriteString(QStringLiteral("Device"), QStringLiteral("Id"), QStringLiteral("{X}"));
    ini.UpdateFile();

    // The byte order mark is gone and CR LF has become LF, but the comment, the blank line and the
    // spacing of "X = 1" remain. Guid changes in place, new keys join the end of their section,
    // and the new section ends the file.
    EXPECT_EQ(ReadAll(path), QByteArray("; kept comment\n[Other]\nX = 1\n\n[Session]\nGuid=g2\nExtra=\xC4\x9F\n"
                                        "TokenProtected=abc\nRemember=1\n[Device]\nId={X}\n"));
    // A second object sees what was saved, not what the first one holds in memory.
    TMemIniFile again(path);
    EXPECT_FALSE(again.ValueExists(QStringLiteral("Session"), QStringLiteral("Token")));
    EXPECT_TRUE(again.ReadBool(QStringLiteral("Session"), QStringLiteral("Remember")));
    EXPECT_EQ(again.ReadSections(), (QStringList{QStringLiteral("Other"), QStringLiteral("Session"), QStringLiteral("Device")}));
    EXPECT_EQ(again.ReadSection(QStringLiteral("Session")),
              (QStringList{QStringLiteral("Guid"), QStringLiteral("Extra"), QStringLiteral("TokenProtected"), QStringLiteral("Remember")}));
}

TEST(TMemIniFile, BooleansAndIntegers)
{
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath(QStringLiteral("a.ini")));
    // Text that is no integer yields the default, hence "yes" with both defaults; a nonzero number
    // such as -3 is true.
    struct Case { const char* text; bool dflt; bool expected; } cases[] = {
        {"1", false, true}, {"0", true, false}, {"-3", false, true}, {"yes", true, true}, {"yes", false, false}, {"", true, true},
    };
    for (const Case& c : cases) {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QString::fromUtf8(c.text));
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), c.dflt), c.expected) << c.text;
    }
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("B"), false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("B")), QStringLiteral("0"));
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("N"), -42);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N")), -42);
    // The dollar sign marks hexadecimal: 1F is 1 * 16 + 15 = 31.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("$1F"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N")), 31);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("x"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N"), 5), 5);
    // CR and LF each turn into one blank, giving two between the words; a raw line break would
    // split the entry in the file.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("V"), QStringLiteral("two\r\nlines"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("V")), QStringLiteral("two  lines"));
    ini.EraseSection(QStringLiteral("s"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
}

TEST(TMemIniFile, AFailedWriteRaisesAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    WriteAll(path, "[A]\nk=v\n");
    TMemIniFile ini(path);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new"));
    // A missing file reads as empty; a folder in the way of the file cannot be written.
    TMemIniFile blocked(dir.path());
    EXPECT_TRUE(blocked.ReadSections().isEmpty());
    EXPECT_THROW(blocked.UpdateFile(), EStreamError);
    // The new value of k is still in memory only, so the file keeps the old one until
    // ini.UpdateFile() below.
    EXPECT_EQ(ReadAll(path), QByteArray("[A]\nk=v\n"));
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path), QByteArray("[A]\nk=new\n"));
}

} // namespace
