/*
 * Checks that sealed data can be read back only unchanged, with the same key, and while the key
 * file is private to its owner. Each test creates IsolatedDirs before its first call, since
 * Protect creates the key file on first use and the tests then inspect, delete or loosen it.
 * Failure cases also check what is left in the output and the error text.
 */
#include "platform/os/dataprotect.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "os_test_util.h"

namespace {

TEST(DataProtection, RoundTripsAndCreatesAPrivateKeyOnFirstUse)
{
    ostest::IsolatedDirs dirs;
    const QString keyPath = DataProtection::KeyFilePath();
    EXPECT_FALSE(QFileInfo::exists(keyPath));
    for (const QByteArray& plain : {QByteArray(), QByteArray("x"), QStringLiteral("eyJ.token-ğ").toUtf8(),
                                    QByteArray(100000, 'z')}) {
        QByteArray sealed, back;
        QString error;
        ASSERT_TRUE(DataProtection::Protect(plain, sealed, &error)) << error.toStdString();
        // Short inputs are left out: an empty array is contained in any other, and a single "x"
        // may turn up in the sealed bytes by chance.
        if (plain.size() > 4) {
            EXPECT_FALSE(sealed.contains(plain));  // never in the clear
        }
        ASSERT_TRUE(DataProtection::Unprotect(sealed, back, &error)) << error.toStdString();
        EXPECT_EQ(back, plain);
    }
    ASSERT_TRUE(QFileInfo::exists(keyPath));
    EXPECT_EQ(QFileInfo(keyPath).size(), 32);
    // Qt's permission flags use one hex digit per class, so 0x0077 covers group and others, as
    // 0077 does in octal. The folder must pass the same test.
    EXPECT_EQ(QFileInfo(keyPath).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(QFileInfo(keyPath).absolutePath()).permissions() & 0x0077, 0);

    // Two seals of the same text differ (fresh nonce each time).
    QByteArray a, b;
    ASSERT_TRUE(DataProtection::Protect("same", a));
    ASSERT_TRUE(DataProtection::Protect("same", b));
    EXPECT_NE(a, b);
}

TEST(DataProtection, AnyChangedByteOrACutBlobFails)
{
    ostest::IsolatedDirs dirs;
    QByteArray sealed;
    ASSERT_TRUE(DataProtection::Protect("secret token", sealed));
    for (int i = 0; i < sealed.size(); ++i) {
        QByteArray bad = sealed;
        // Flips the lowest bit of one byte at a time, so a part of the blob that went unchecked
        // would show up by its index.
        bad[i] = char(bad[i] ^ 0x01);
        QByteArray out = "unchanged";
        QString error;
        EXPECT_FALSE(DataProtection::Unprotect(bad, out, &error)) << "byte " << i;
        // The buffer held "unchanged" before the call, so this proves that a failure clears it.
        EXPECT_TRUE(out.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    QByteArray out;
    EXPECT_FALSE(DataProtection::Unprotect(sealed.left(sealed.size() - 1), out));
    // Surplus bytes at the end are refused just like missing ones.
    EXPECT_FALSE(DataProtection::Unprotect(sealed + "x", out));
    EXPECT_FALSE(DataProtection::Unprotect(QByteArray(), out));
    EXPECT_FALSE(DataProtection::Unprotect("secret token", out));  // clear text is never accepted
}

TEST(DataProtection, AMissingOrOtherKeyFails)
{
    QByteArray sealed;
    {
        ostest::IsolatedDirs dirs;
        ASSERT_TRUE(DataProtection::Protect("t", sealed));
        QByteArray out;
        // The key file is gone: no new key is made up to read old data.
        ASSERT_TRUE(QFile::remove(DataProtection::KeyFilePath()));
        QString error;
        EXPECT_FALSE(DataProtection::Unprotect(sealed, out, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("does not exist")));
        // Only Protect may create a key. One made while reading could not open the old data and
        // would hide the loss.
        EXPECT_FALSE(QFileInfo::exists(DataProtection::KeyFilePath()));
    }
    ostest::IsolatedDirs other;
    QByteArray fresh, out;
    // Creates a key in the new folders first; without it the next call would fail for a missing
    // key and not for a wrong one.
    ASSERT_TRUE(DataProtection::Protect("t", fresh));  // another user's key
    EXPECT_FALSE(DataProtection::Unprotect(sealed, out));
}

TEST(DataProtection, AKeyFileOthersCanReadIsRefused)
{
    ostest::IsolatedDirs dirs;
    QByteArray sealed, out;
    ASSERT_TRUE(DataProtection::Protect("t", sealed));
    // setPermissions replaces the whole set, so the owner's rights are listed again and only
    // reading by others is new.
    QFile::setPermissions(DataProtection::KeyFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ReadOther);
    EXPECT_FALSE(DataProtection::Unprotect(sealed, out));
    // Sealing is refused too, although the key itself has not changed.
    EXPECT_FALSE(DataProtection::Protect("t", sealed));
}

TEST(DataProtection, TextHelpersGiveOneLineOfBase64)
{
    ostest::IsolatedDirs dirs;
    EXPECT_TRUE(DataProtection::ProtectText(QString()).isEmpty());
    // Long enough that Base64 with line breaks would need several lines; the last letter takes two
    // bytes in UTF-8.
    const QString token = QString(500, QLatin1Char('k')) + QStringLiteral("ş");
    const QString sealed = DataProtection::ProtectText(token);
    ASSERT_FALSE(sealed.isEmpty());
    EXPECT_FALSE(sealed.contains(QLatin1Char('\n')));
    EXPECT_FALSE(sealed.contains(QLatin1Char('\r')));
    QString back;
    ASSERT_TRUE(DataProtection::UnprotectText(sealed, back));
    EXPECT_EQ(back, token);
    // Line breaks (76-column Base64) are accepted; garbage is not.
    QString wrapped;
    // mid returns whatever is left on the last round, so the final piece may be shorter than 76
    // and still gets its line break.
    for (int i = 0; i < sealed.size(); i += 76)
        wrapped += sealed.mid(i, 76) + QStringLiteral("\r\n");
    ASSERT_TRUE(DataProtection::UnprotectText(wrapped, back));
    EXPECT_EQ(back, token);
    EXPECT_FALSE(DataProtection::UnprotectText(QStringLiteral("***"), back));
    // back still held the token from the successful call, so it was cleared by the failure.
    EXPECT_TRUE(back.isEmpty());
    // Blank text is an error when reading, although sealing an empty string gives an empty result.
    EXPECT_FALSE(DataProtection::UnprotectText(QStringLiteral("  "), back));
}

} // namespace
