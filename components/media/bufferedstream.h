// A buffered reader and writer over another stream: one 16384-byte buffer aligned to
// multiples of its size. Positions and sizes are 32-bit. The GIF loader reads through it.
#pragma once

#include "platform/rtl/streams.h"

#include <QByteArray>
#include <QtGlobal>

class TBufferedStream {
public:
  static constexpr qint32 DefaultBufSize = 16384;

  // Takes the stream's size (clamped to the 32-bit range); the stream is not owned.
  explicit TBufferedStream(TStream* AStream);
  // Commits (a failure here is swallowed: call Commit first to hear it), then sets the
  // underlying stream's position to the buffered position.
  ~TBufferedStream();
  TBufferedStream(const TBufferedStream&) = delete;
  TBufferedStream& operator=(const TBufferedStream&) = delete;

  // Fewer bytes than asked past the recorded size (0 at the end).
  qint32 Read(void* Buffer, qint32 Count);
  qint32 Write(const void* Buffer, qint32 Count);
  // Origins 0 (beginning), 1 (current), 2 (end); EStreamError otherwise.
  qint32 Seek(qint32 Offset, int Origin);
  // Writes the buffer back when it holds unwritten bytes.
  void Commit();

  TStream* Stream() const { return FStream; }
  qint32 Position() const { return FBufStart + FBufPos; }
  void SetPosition(qint32 value) { Seek(value, 0); }
  qint32 Size() const { return FSize; }

  // One byte, or -1 at the end of the data.
  int ReadByte() {
    if (FBufPos < FBytesInBuf && FBufStart + FBufPos < FSize) return quint8(FBuffer[FBufPos++]);
    quint8 b;
    return Read(&b, 1) == 1 ? int(b) : -1;
  }

private:
  // Makes the buffer hold the block that contains the current position.
  void MoveBufferTo(qint32 position);
  void FillBuffer();

  QByteArray FBuffer;
  qint32 FBufSize = DefaultBufSize;
  qint32 FBufStart = 0;
  qint32 FBufPos = 0;
  qint32 FBytesInBuf = 0;
  qint32 FSize = 0;
  bool FDirty = false;
  TStream* FStream = nullptr;
};
