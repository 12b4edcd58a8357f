/*
 * Checks TBufferedStream against memory streams whose contents and position can be inspected. The
 * tests cover reads and seeks, writes that reach the inner stream at the latest on destruction,
 * and the message raised for each kind of failure. FailingStream switches failures on and off
 * within one test, so recovery is checked too. The last test runs a GIF load over a stream that
 * cannot be read.
 */
#include "components/media/bufferedstream.h"
#include "components/media/gifdata.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

namespace {

// A memory stream whose seeks or reads or writes can be made to fail.
class FailingStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  // Reads and writes fail by returning 0 bytes, while a seek fails by throwing, so the tests cover
  // both ways of reporting an error.
  bool failSeek = false, failRead = false, failWrite = false;
  qint64 Read(void* b, qint64 n) override { return failRead ? 0 : TMemoryStream::Read(b, n); }
  qint64 Write(const void* b, qint64 n) override { return failWrite ? 0 : TMemoryStream::Write(b, n); }
  qint64 Seek(qint64 o, TSeekOrigin origin) override {
    if (failSeek) throw EStreamError(QStringLiteral("no seeking"));
    return TMemoryStream::Seek(o, origin);
  }
};

QByteArray Pattern(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  // Multiples of 7 alone repeat every 256 bytes. The i / 300 term shifts them, so bytes 16384
  // apart differ by 54 or 55 and data taken from the wrong block shows up.
  for (int i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 300);
  return bytes;
}

// Returns an empty string when nothing is thrown, so a missing error fails the comparison with the
// expected text.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

}  // namespace

TEST(BufferedStream, ReadsAcrossBuffersAndStopsAtTheEnd) {
  const QByteArray bytes = Pattern(40000);
  TMemoryStream inner(bytes);
  TBufferedStream in(&inner);
  EXPECT_EQ(in.Size(), 40000);
  QByteArray got(40000, 0);
  EXPECT_EQ(in.Read(got.data(), 10), 10);
  EXPECT_EQ(in.Read(got.data() + 10, 39990), 39990);
  EXPECT_EQ(got, bytes);
  char c;
  EXPECT_EQ(in.Read(&c, 1), 0);
  EXPECT_EQ(in.ReadByte(), -1);
  // Origin 2 counts from the end: 40000 - 5 = 39995, which leaves 5 bytes for a read that asks for
  // 100.
  EXPECT_EQ(in.Seek(-5, 2), 39995);
  EXPECT_EQ(in.Read(got.data(), 100), 5);
  EXPECT_EQ(in.Seek(16383, 0), 16383);
  EXPECT_EQ(in.ReadByte(), quint8(bytes[16383]));
  EXPECT_EQ(in.ReadByte(), quint8(bytes[16384]));
  // Origin 1 counts from the logical position, which is 16385 after the two single-byte reads,
  // whatever the inner stream's own position is.
  EXPECT_EQ(in.Seek(-2, 1), 16383);
  EXPECT_EQ(MessageOf([&] { in.Seek(0, 3); }), QStringLiteral("TBufferedStream.Seek: invalid origin"));
}

TEST(BufferedStream, WritesAreCommittedAndThePositionHandedBack) {
  TMemoryStream inner(Pattern(100));
  {
    TBufferedStream out(&inner);
    out.Seek(50, 0);
    const QByteArray more = Pattern(20000);
    EXPECT_EQ(out.Write(more.constData(), more.size()), 20000);
    // Writing 20000 bytes from offset 50 replaces the last 50 old bytes and extends the stream to
    // 20050.
    EXPECT_EQ(out.Size(), 20050);
    out.Seek(0, 0);
    char first;
    out.Read(&first, 1);
    EXPECT_EQ(first, Pattern(100)[0]);
  }
  EXPECT_EQ(inner.Size(), 20050);
  // One byte was read after seeking to 0, so the destructor must leave the inner stream at 1, not
  // where its last transfer ended.
  EXPECT_EQ(inner.Position(), 1);
  EXPECT_EQ(inner.Bytes().mid(50), Pattern(20000));
  EXPECT_EQ(inner.Bytes().left(50), Pattern(100).left(50));
}

TEST(BufferedStream, FailuresOfTheUnderlyingStream) {
  FailingStream inner(Pattern(100));
  TBufferedStream in(&inner);
  char buffer[10];
  inner.failSeek = true;
  EXPECT_EQ(MessageOf([&] { in.Read(buffer, 10); }), QStringLiteral("TBufferedStream.ReadBuffer: seek failed"));
  inner.failSeek = false;
  inner.failRead = true;
  EXPECT_EQ(MessageOf([&] { in.Read(buffer, 10); }), QStringLiteral("TBufferedStream.ReadBuffer: read failed"));
  inner.failRead = false;
  // The failed reads left the position at 0, so these bytes belong at the start. The write itself
  // succeeds; the failure only appears at Commit.
  in.Write("abc", 3);
  inner.failWrite = true;
  EXPECT_EQ(MessageOf([&] { in.Commit(); }), QStringLiteral("TBufferedStream.WriteBuffer: write failed"));
  inner.failWrite = false;
  inner.failSeek = true;
  EXPECT_EQ(MessageOf([&] { in.Commit(); }), QStringLiteral("TBufferedStream.WriteBuffer: seek failed"));
  inner.failSeek = false;
  // The bytes must survive both failed commits, so that a later one can still write them.
  in.Commit();
  EXPECT_EQ(inner.Bytes().left(3), QByteArray("abc"));
}

TEST(BufferedStream, GifLoadOverAFailingStreamRaisesTheReadError) {
  FailingStream inner(QByteArray("GIF89a\x02\x00\x02\x00\x00\x00\x00;", 14));
  inner.failRead = true;
  TGIFData gif;
  // The load must report the stream's own read error, not a complaint about the GIF format.
  EXPECT_EQ(MessageOf([&] { gif.LoadFromStream(inner); }), QStringLiteral("TBufferedStream.ReadBuffer: read failed"));
  EXPECT_EQ(gif.FrameCount(), 0);
}
