/*
 * Exercises the in-memory, string and file streams through their common read, write and seek
 * calls. Most tests write values, move the position back and read them again, so the position one
 * line leaves is where the next one starts and statements can't be reordered freely. Failures are
 * told apart by exception type: EStreamError for a refused position or size, EReadError and
 * EWriteError for transfers, EFOpenError and EFCreateError for files. File tests work inside a
 * QTemporaryDir, which deletes its directory when it goes out of scope.
 */
#include "platform/rtl/streams.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

TEST(MemoryStream, PositionSizeAndSeek) {
  TMemoryStream s;
  EXPECT_EQ(s.Size(), 0);
  s.WriteBytes("hello");
  EXPECT_EQ(s.Position(), 5);
  EXPECT_EQ(s.Size(), 5);
  struct Case {
    qint64 offset;
    TSeekOrigin origin;
    qint64 expected;
  } seeks[] = {{0, soBeginning, 0}, {2, soCurrent, 2}, {-1, soEnd, 4}, {10, soBeginning, 10},
               {-3, soCurrent, 7},  {0, soEnd, 5}};
  // The rows run in order on one stream, so a soCurrent row builds on the row before it: 0 + 2 =
  // 2, and later 10 - 3 = 7. soEnd rows count from size 5. A position past the end, such as 10, is
  // accepted. The last row leaves the position at 5 for the refusals below.
  for (const Case& c : seeks) EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected);
  // Below the start: refused, position kept.
  EXPECT_THROW(s.Seek(-6, soEnd), EStreamError);
  // From position 5 the minimum offset still gives a representable negative sum. The maximum
  // offset from end 5 would overflow qint64, so it has to be caught before the addition can wrap.
  EXPECT_THROW(s.Seek(std::numeric_limits<qint64>::min(), soCurrent), EStreamError);
  EXPECT_THROW(s.Seek(std::numeric_limits<qint64>::max(), soEnd), EStreamError);
  EXPECT_EQ(s.Position(), 5);
  // Writing past the end fills the gap with zeros.
  s.SetPosition(8);
  s.WriteBytes("!");
  // Bytes 5 to 7 are the gap and "!" sits at 8. The explicit length is needed because QByteArray
  // would otherwise stop at the first zero byte.
  EXPECT_EQ(s.Bytes(), QByteArray("hello\0\0\0!", 9));
  // Size: shrinking pulls the position back, growing adds zeros and keeps it.
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.Bytes(), QByteArray("hel"));
  s.SetSize(5);
  EXPECT_EQ(s.Bytes(), QByteArray("hel\0\0", 5));
  EXPECT_EQ(s.Position(), 3);
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, ShortReadsAndReadBuffer) {
  TMemoryStream s(QByteArray("abc"));
  char buf[8] = {};
  // Read returns the number of bytes it got, so a short read or a read at or past the end is no
  // error. ReadBuffer and ReadBytes are all or nothing: from position 1 only two bytes remain, so
  // asking for three raises.
  EXPECT_EQ(s.Read(buf, 8), 3);
  EXPECT_EQ(s.Read(buf, 8), 0);
  s.SetPosition(10);
  EXPECT_EQ(s.Read(buf, 1), 0);
  s.SetPosition(1);
  try {
    s.ReadBuffer(buf, 3);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Stream read error"));
  }
  s.SetPosition(0);
  EXPECT_THROW(s.ReadBytes(4), EReadError);
  EXPECT_THROW(s.ReadBytes(-1), EReadError);
  // A huge count is refused without trying to allocate it.
  EXPECT_THROW(s.ReadBytes(std::numeric_limits<qint64>::max()), EReadError);
  // Getting all three bytes also shows that the refused ReadBytes calls left the position at 0.
  EXPECT_EQ(s.ReadBytes(3), QByteArray("abc"));
  EXPECT_THROW(s.ReadInt32(), EReadError);
  s.SetPosition(1);
  EXPECT_EQ(s.ReadRemaining(), QByteArray("bc"));
}

TEST(MemoryStream, LittleEndianValues) {
  TMemoryStream s;
  s.WriteInt8(-2);
  s.WriteUInt8(0xAB);
  s.WriteInt16(-2);
  s.WriteUInt16(0x1234);
  s.WriteInt32(-5);
  s.WriteUInt32(0xDEADBEEF);
  s.WriteInt64(std::numeric_limits<qint64>::min());
  s.WriteUInt64(0x0102030405060708ull);
  s.WriteSingle(1.5f);
  s.WriteDouble(-0.1);
  s.WriteDouble(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(s.Size(), 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 8);
  // Offset 4 follows the two single bytes and the first 16-bit value (1 + 1 + 2). In the same way
  // the quint64 starts at 22 and the single at 30.
  EXPECT_EQ(s.Bytes().mid(4, 2), QByteArray("\x34\x12"));
  EXPECT_EQ(s.Bytes().mid(22, 8), QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01"));
  // 1.5f is 0x3FC00000, stored lowest byte first. The length is given because the data starts with
  // zero bytes.
  EXPECT_EQ(s.Bytes().mid(30, 4), QByteArray("\x00\x00\xC0\x3F", 4));
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInt8(), -2);
  EXPECT_EQ(s.ReadUInt8(), 0xAB);
  EXPECT_EQ(s.ReadInt16(), -2);
  EXPECT_EQ(s.ReadUInt16(), 0x1234);
  EXPECT_EQ(s.ReadInt32(), -5);
  EXPECT_EQ(s.ReadUInt32(), 0xDEADBEEFu);
  EXPECT_EQ(s.ReadInt64(), std::numeric_limits<qint64>::min());
  EXPECT_EQ(s.ReadUInt64(), 0x0102030405060708ull);
  EXPECT_EQ(s.ReadSingle(), 1.5f);
  EXPECT_EQ(s.ReadDouble(), -0.1);
  // NaN compares unequal even to itself, so EXPECT_EQ can't be used here.
  EXPECT_TRUE(std::isnan(s.ReadDouble()));
}

TEST(MemoryStream, CopyFromAndStringStream) {
  TMemoryStream source(QByteArray(200000, 'z'));
  source.SetPosition(5);
  TMemoryStream target;
  EXPECT_EQ(target.CopyFrom(source, 0), 200000);  // 0: all of it, from the start
  EXPECT_EQ(target.Bytes(), source.Bytes());
  source.SetPosition(199990);
  TMemoryStream part;
  // A count above 0 copies from the source's current position. 199990 + 10 reaches the end
  // exactly, which is why one more byte fails.
  EXPECT_EQ(part.CopyFrom(source, 10), 10);
  EXPECT_THROW(part.CopyFrom(source, 1), EReadError);  // nothing left
  EXPECT_EQ(part.Size(), 10);

  // \xC3\xA7 is one letter in UTF-8, so two characters take three bytes. Size and position count
  // bytes: position 2 is just after that letter.
  TStringStream ss(QString::fromUtf8("\xC3\xA7x"));
  EXPECT_EQ(ss.Size(), 3);
  ss.SetPosition(3);
  ss.WriteString(QStringLiteral("yz"));
  EXPECT_EQ(ss.DataString(), QString::fromUtf8("\xC3\xA7xyz"));
  ss.SetPosition(2);
  // Unlike ReadBytes, ReadString accepts a count larger than what is left and returns the rest, or
  // an empty string at the end.
  EXPECT_EQ(ss.ReadString(100), QStringLiteral("xyz"));
  EXPECT_EQ(ss.ReadString(5), QString());
}

TEST(FileStream, ModesAndErrors) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.bin"));
  {
    // Each block ends its stream's lifetime before the next one opens the same file, so the sizes
    // checked later come from what earlier blocks wrote.
    TFileStream f(path, fmCreate);
    f.WriteInt32(42);
    f.WriteBytes("tail");
    EXPECT_EQ(f.Size(), 8);
    f.SetPosition(0);
    EXPECT_EQ(f.ReadInt32(), 42);  // fmCreate is read-write
  }
  {
    TFileStream f(path, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.ReadInt32(), 42);
    EXPECT_EQ(f.ReadBytes(4), QByteArray("tail"));
    EXPECT_THROW(f.ReadUInt8(), EReadError);
    EXPECT_THROW(f.WriteUInt8(1), EWriteError);  // read-only
    EXPECT_EQ(f.Seek(-4, soEnd), 4);
  }
  {
    TFileStream f(path, fmOpenWrite);
    EXPECT_EQ(f.Size(), 8);  // opening for writing does not truncate
    f.Seek(0, soEnd);
    f.WriteBytes("!");
    EXPECT_THROW(f.ReadUInt8(), EReadError);  // write-only
  }
  {
    TFileStream f(path, fmOpenReadWrite);
    EXPECT_EQ(f.Size(), 9);
    f.SetSize(4);
    EXPECT_EQ(f.Size(), 4);
    f.SetPosition(6);
    f.WriteBytes("x");
    f.SetPosition(0);
    // 0x2A is 42 with its lowest byte first. SetSize(4) kept just that integer, writing at 6
    // filled bytes 4 and 5 with zeros, and "x" makes seven bytes.
    EXPECT_EQ(f.ReadRemaining(), QByteArray("\x2A\0\0\0\0\0x", 7));
    EXPECT_THROW(f.Seek(-1, soBeginning), EStreamError);
  }
  const QString missing = dir.filePath(QStringLiteral("missing.bin"));
  // The file must stay absent through all three modes, since one that created it would let the
  // next open succeed. Only the fixed start of the message is compared, as the rest gives the
  // reason.
  for (quint16 mode : {quint16(fmOpenRead), quint16(fmOpenWrite), quint16(fmOpenReadWrite)}) {
    try {
      TFileStream f(missing, mode);
      FAIL() << "opened " << mode;
    } catch (const EFOpenError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(missing)));
    }
    EXPECT_FALSE(QFile::exists(missing)) << "only fmCreate creates";
  }
  // The file exists at this point, so it is the mode value that gets refused.
  EXPECT_THROW(TFileStream(path, 0x0003), EFOpenError);
  const QString bad = dir.filePath(QStringLiteral("no/such/dir/x.bin"));
  // fmCreate makes the file but not its missing parent directories, and it reports this with
  // EFCreateError instead of EFOpenError.
  try {
    TFileStream f(bad, fmCreate);
    FAIL() << "created";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(bad)));
  }
}

TEST(FileStream, MemoryStreamFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("m.bin"));
  TMemoryStream m(QByteArray("\0\1\2\3", 4));
  m.SaveToFile(path);
  TMemoryStream back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.Bytes(), m.Bytes());
  EXPECT_EQ(back.Position(), 0);
  TFileStream f(path, fmOpenRead);
  TMemoryStream viaStream;
  viaStream.LoadFromStream(f);
  EXPECT_EQ(viaStream.Bytes(), m.Bytes());
  EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("none"))), EFOpenError);
  EXPECT_EQ(back.Bytes(), m.Bytes()) << "a failed load keeps the content";
}
