/*
 * Serves reads and writes from one block of the underlying stream held in memory. Read and Write
 * work through the current block and call MoveBufferTo at its edge, which commits unwritten bytes,
 * moves the block start and refills. The logical position is always the block start plus the
 * offset in the block, so the underlying stream's own position is set again before each transfer.
 * Code that shares the stream must call Commit before it looks at the data.
 */
#include "components/media/bufferedstream.h"

#include "platform/rtl/exceptions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr qint64 MaxSize = std::numeric_limits<qint32>::max();
}

TBufferedStream::TBufferedStream(TStream* AStream) : FStream(AStream) {
  FBuffer.resize(FBufSize);
  FSize = qint32(std::clamp<qint64>(AStream ? AStream->Size() : 0, 0, MaxSize));
}

TBufferedStream::~TBufferedStream() {
  // An exception must not leave a destructor. If Commit fails, the repositioning is skipped too.
  try {
    Commit();
    if (FStream) FStream->Seek(Position(), soBeginning);
  } catch (...) {
  }
}

void TBufferedStream::FillBuffer() {
  FBytesInBuf = 0;
  // The last block may be partial: with a size of 20000 and a start of 16384, 3616 bytes are
  // wanted. At or past the end nothing is read and the block stays empty, which lets Write append
  // there.
  const qint32 wanted = qint32(std::min<qint64>(FBufSize, qint64(FSize) - FBufStart));
  if (wanted <= 0) return;
  qint64 at = -1;
  try {
    at = FStream->Seek(FBufStart, soBeginning);
  } catch (const EStreamError&) {
  }
  // A seek that threw leaves -1 here, so it is reported in the same way as one that landed
  // elsewhere.
  if (at != FBufStart) throw EStreamError(QStringLiteral("TBufferedStream.ReadBuffer: seek failed"));
  qint64 got = 0;
  try {
    got = FStream->Read(FBuffer.data(), wanted);
  } catch (const EStreamError&) {
    got = 0;
  }
  if (got <= 0) throw EStreamError(QStringLiteral("TBufferedStream.ReadBuffer: read failed"));
  FBytesInBuf = qint32(got);
}

void TBufferedStream::MoveBufferTo(qint32 position) {
  // Rounds down to a block boundary: position 20000 gives start 16384 and offset 3616. An offset
  // that has reached the block size moves on to offset 0 of the next block.
  const qint32 start = position - position % FBufSize;
  if (start == FBufStart && (FBytesInBuf > 0 || FDirty)) {
    FBufPos = position - start;
    return;
  }
  // Must precede the change of FBufStart, because Commit writes to the offset held there.
  Commit();
  FBufStart = start;
  FBufPos = position - start;
  FillBuffer();
}

qint32 TBufferedStream::Read(void* Buffer, qint32 Count) {
  if (Count <= 0 || !FStream) return 0;
  char* out = static_cast<char*>(Buffer);
  qint32 done = 0;
  while (done < Count) {
    const qint32 position = Position();
    if (position >= FSize) break;
    if (FBufPos >= FBufSize || FBufPos >= FBytesInBuf) {
      MoveBufferTo(position);
      if (FBufPos >= FBytesInBuf) break;  // the underlying stream is shorter than recorded
    }
    const qint32 chunk = std::min({Count - done, FBytesInBuf - FBufPos, FSize - position});
    std::memcpy(out + done, FBuffer.constData() + FBufPos, size_t(chunk));
    FBufPos += chunk;
    done += chunk;
  }
  return done;
}

qint32 TBufferedStream::Write(const void* Buffer, qint32 Count) {
  if (Count <= 0 || !FStream) return 0;
  const char* in = static_cast<const char*>(Buffer);
  qint32 done = 0;
  while (done < Count) {
    const qint32 position = Position();
    if (position >= MaxSize) break;
    // Loads the block before changing part of it, since Commit writes from the block start and the
    // bytes in front of the change must be the real ones.
    if (FBufPos >= FBufSize || (FBytesInBuf == 0 && !FDirty)) MoveBufferTo(position);
    const qint32 chunk = std::min(Count - done, FBufSize - FBufPos);
    // After a seek past the valid bytes, the gap is filled with zeros: with 100 valid bytes and a
    // write at offset 150, bytes 100 to 149 are cleared.
    if (FBufPos > FBytesInBuf) std::memset(FBuffer.data() + FBytesInBuf, 0, size_t(FBufPos - FBytesInBuf));
    std::memcpy(FBuffer.data() + FBufPos, in + done, size_t(chunk));
    FBufPos += chunk;
    FBytesInBuf = std::max(FBytesInBuf, FBufPos);
    FDirty = true;
    FSize = std::max(FSize, Position());
    done += chunk;
  }
  return done;
}

qint32 TBufferedStream::Seek(qint32 Offset, int Origin) {
  // Computed in 64 bits so that 2000000000 plus 2000000000 is rejected below instead of wrapping.
  qint64 target;
  switch (Origin) {
    case 0: target = Offset; break;
    case 1: target = qint64(Position()) + Offset; break;
    case 2: target = qint64(FSize) + Offset; break;
    default: throw EStreamError(QStringLiteral("TBufferedStream.Seek: invalid origin"));
  }
  if (target < 0 || target > MaxSize) throw EStreamError(QStringLiteral("Invalid stream position"));
  const qint32 position = qint32(target);
  const qint32 start = position - position % FBufSize;
  // Within the same block the buffer and its unwritten bytes are kept. Otherwise the block is only
  // marked empty, and the next Read or Write loads it. Seeking past the end is allowed and does
  // not change the size.
  if (start == FBufStart) {
    FBufPos = position - start;
  } else {
    Commit();
    FBufStart = start;
    FBufPos = position - start;
    FBytesInBuf = 0;
  }
  return position;
}

void TBufferedStream::Commit() {
  if (!FDirty) return;
  qint64 at = -1;
  try {
    at = FStream->Seek(FBufStart, soBeginning);
  } catch (const EStreamError&) {
  }
  if (at != FBufStart) throw EStreamError(QStringLiteral("TBufferedStream.WriteBuffer: seek failed"));
  qint64 written = 0;
  try {
    written = FStream->Write(FBuffer.constData(), FBytesInBuf);
  } catch (const EStreamError&) {
    written = 0;
  }
  if (written != FBytesInBuf) throw EStreamError(QStringLiteral("TBufferedStream.WriteBuffer: write failed"));
  // Cleared only after a complete write, so after a failure the bytes still count as unwritten and
  // Commit can be called again.
  FDirty = false;
}
