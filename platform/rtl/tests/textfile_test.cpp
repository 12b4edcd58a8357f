/*
 * Checks the trip of text between QString and bytes on disk: the byte order mark decides the
 * encoding on the way in, and the requested encoding decides the mark on the way out. The tests
 * write with WriteTextFile, then either compare the raw bytes through Bytes or read the text back
 * with ReadTextFile. The failure tests also look at the folder afterwards, since a write that
 * fails must leave the old content and no extra file. Apart from the fixture, each test works in
 * its own QTemporaryDir.
 */
#include "platform/rtl/textfile.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives a marker text rather than an empty array, so a comparison
// tells it apart from an empty file.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return f.readAll();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
// calling test goes on.
void PutBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(TextFile, DecodesByByteOrderMark) {
  // The literal is split before "a" because a hex escape swallows every hex digit that follows it.
  // The last character lies outside the basic plane, so it takes four bytes in UTF-8 and a
  // surrogate pair in UTF-16.
  const QString text = QString::fromUtf8("\xC4\x9F" "a\r\n\xF0\x9F\x98\x80");
  struct Case {
    QByteArray bytes;
    TTextEncoding encoding;
    QString expected;
  } cases[] = {
      {text.toUtf8(), TTextEncoding::Utf8, text},
      {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TTextEncoding::Utf8Bom, text},
      {EncodeTextBytes(text, TTextEncoding::Utf16LE), TTextEncoding::Utf16LE, text},
      {EncodeTextBytes(text, TTextEncoding::Utf16BE), TTextEncoding::Utf16BE, text},
      {QByteArray(), TTextEncoding::Utf8, QString()},
      {QByteArray("\xEF\xBB\xBF"), TTextEncoding::Utf8Bom, QString()},
      {QByteArray("\xFF\xFE"), TTextEncoding::Utf16LE, QString()},
      {QByteArray("\xEF\xBB"), TTextEncoding::Utf8, QString(QChar(0xFFFD))},  // cut mark
      {QByteArray("a\xFF" "b"), TTextEncoding::Utf8, QString(u'a') + QChar(0xFFFD) + u'b'},
  };
  for (const Case& c : cases) {
    // Starts at a value that all rows but the Utf16BE one would reject if the decoder left it
    // unset.
    TTextEncoding found = TTextEncoding::Utf16BE;
    const QString decoded = DecodeTextBytes(c.bytes, &found);
    EXPECT_EQ(found, c.encoding) << c.bytes.toHex().toStdString();
    // How many replacement characters a cut mark yields is left open, so this row skips the
    // comparison with its expected text.
    if (c.bytes == QByteArray("\xEF\xBB")) {
      EXPECT_FALSE(decoded.isEmpty());  // no crash, something visible
      continue;
    }
    EXPECT_EQ(decoded, c.expected) << c.bytes.toHex().toStdString();
  }
  // UTF-16 with an odd byte count neither crashes nor loses the complete characters.
  QByteArray odd = EncodeTextBytes(QStringLiteral("ab"), TTextEncoding::Utf16LE);
  // One more byte is half a UTF-16 code unit; startsWith leaves open what the decoder makes of it.
  odd.append('\x01');
  EXPECT_TRUE(DecodeTextBytes(odd).startsWith(QStringLiteral("ab")));
}

TEST(TextFile, WritesEncodingsAndReadsThemBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("unit.txt"));
  const QString text = QString::fromUtf8("\xC3\xA7" "al\xC4\xB1\xC5\x9F\r\n");
  WriteTextFile(path, text);
  // Without a third argument the file is UTF-8 with no mark. Comparing raw bytes also shows that
  // \r\n is not translated.
  EXPECT_EQ(Bytes(path), text.toUtf8());
  WriteTextFile(path, text, true);
  EXPECT_EQ(Bytes(path), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
  for (TTextEncoding e : {TTextEncoding::Utf8, TTextEncoding::Utf8Bom, TTextEncoding::Utf16LE,
                          TTextEncoding::Utf16BE}) {
    WriteTextFile(path, text, e);
    TTextEncoding found = TTextEncoding::Utf8;
    EXPECT_EQ(ReadTextFile(path, &found), text);
    EXPECT_EQ(found, e);
  }
  // The file still holds the last round of the loop, Utf16BE, whose mark is FE FF.
  EXPECT_EQ(Bytes(path).left(2), QByteArray("\xFE\xFF"));
  // Only the target remains in the folder: the temporary file was moved over it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("unit.txt")});
}

TEST(TextFile, FixtureWithBom) {
  // The stored file does not come from EncodeTextBytes, so an error shared by encoder and decoder
  // cannot cancel out here.
  const QString text = ReadTextFile(QStringLiteral(QV_TEST_DATA_DIR "/utf16le-bom.txt"));
  EXPECT_EQ(text, QString::fromUtf8("Merhaba d\xC3\xBCnya\r\nsecond line\r\n"));
}

TEST(TextFile, OpenErrorsAreClear) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("missing.txt"));
  try {
    ReadTextFile(missing);
    // Without this, a call that raises nothing would pass the test.
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(missing)))
        << e.Message().toStdString();
  }
  EXPECT_THROW(ReadTextFile(dir.path()), EStreamError);  // a folder is no text file
}

TEST(TextFile, FailedWriteKeepsTheOldFile) {
  QTemporaryDir dir;
  // The target's folder does not exist: nothing can be created.
  const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/x.txt"));
  try {
    WriteTextFile(nowhere, QStringLiteral("x"));
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(nowhere)));
  }
  // A folder cannot be replaced by a file; the folder and its content stay.
  const QString target = dir.filePath(QStringLiteral("target"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("target")));
  // Content in the folder shows whether a failed write removed anything on its way.
  PutBytes(target + QStringLiteral("/keep.txt"), "old");
  EXPECT_THROW(WriteTextFile(target, QStringLiteral("new")), EStreamError);
  EXPECT_EQ(Bytes(target + QStringLiteral("/keep.txt")), QByteArray("old"));
  // A read-only folder: the old file stays whole and no stray temporary file is left.
  const QString ro = dir.filePath(QStringLiteral("ro"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ro")));
  const QString file = ro + QStringLiteral("/a.txt");
  PutBytes(file, "old content");
  // On Unix, a folder with execute but no write permission still lets its files be read, but no
  // entry can be created, renamed or removed.
  QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  if (!QFileInfo(ro).isWritable()) {  // root ignores permissions
    EXPECT_THROW(WriteTextFile(file, QStringLiteral("new")), EStreamError);
    EXPECT_EQ(Bytes(file), QByteArray("old content"));
    // Hidden entries are listed too, so a leftover with a leading dot would raise the count above
    // the one for a.txt.
    EXPECT_EQ(QDir(ro).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }
  // Write permission has to come back before dir goes out of scope, or QTemporaryDir could not
  // delete the file inside.
  QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
