// Byte streams: the abstract `TStream`, the in-memory `TMemoryStream` (its bytes are a
// QByteArray), `TStringStream` (a memory stream whose content is read and written as UTF-8
// text) and `TFileStream` (a file opened with a classic mode word).
//
// Positions and sizes are 64-bit. Seeking past the end is allowed; writing there fills the
// gap with zero bytes. Read/Write move as many bytes as they can and return the count;
// ReadBuffer/WriteBuffer demand the full count (EReadError "Stream read error", EWriteError
// "Stream write error"). Multi-byte values are read and written little-endian.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
  virtual ~TStream();

  // Reads up to `count` bytes into `buffer`; returns the number read (0 at the end).
  virtual qint64 Read(void* buffer, qint64 count) = 0;
  // Writes up to `count` bytes; returns the number written.
  virtual qint64 Write(const void* buffer, qint64 count) = 0;
  // Moves the position and returns the new one. A resulting position below 0 raises
  // EStreamError "Invalid stream position" and leaves the position unchanged.
  virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;
  virtual qint64 Size();
  // Truncates or extends (with zero bytes); the position is kept unless past the new end,
  // in which case it moves to the end.
  virtual void SetSize(qint64 newSize) = 0;

  qint64 Position() { return Seek(0, soCurrent); }
  void SetPosition(qint64 pos) { Seek(pos, soBeginning); }

  void ReadBuffer(void* buffer, qint64 count);
  void WriteBuffer(const void* buffer, qint64 count);
  // Copies `count` bytes from the current position of `source`; with count <= 0 the whole
  // of `source` from its start. Returns the number copied.
  qint64 CopyFrom(TStream& source, qint64 count = 0);

  // Reads exactly `count` bytes (EReadError otherwise).
  QByteArray ReadBytes(qint64 count);
  // Everything from the current position to the end.
  QByteArray ReadRemaining();
  void WriteBytes(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }

  qint8 ReadInt8();
  quint8 ReadUInt8();
  qint16 ReadInt16();
  quint16 ReadUInt16();
  qint32 ReadInt32();
  quint32 ReadUInt32();
  qint64 ReadInt64();
  quint64 ReadUInt64();
  float ReadSingle();
  double ReadDouble();

  void WriteInt8(qint8 v);
  void WriteUInt8(quint8 v);
  void WriteInt16(qint16 v);
  void WriteUInt16(quint16 v);
  void WriteInt32(qint32 v);
  void WriteUInt32(quint32 v);
  void WriteInt64(qint64 v);
  void WriteUInt64(quint64 v);
  void WriteSingle(float v);
  void WriteDouble(double v);

protected:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(QByteArray bytes) : FData(std::move(bytes)) {}

  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override { return FData.size(); }
  void SetSize(qint64 newSize) override;

  const QByteArray& Bytes() const { return FData; }
  // Replaces the content; the position goes to 0.
  void SetBytes(QByteArray bytes);
  char* Memory() { return FData.data(); }
  void Clear();

  // Replaces the content with the whole of `source` (from its start); position 0.
  void LoadFromStream(TStream& source);
  // Writes the whole content to `target` at its position.
  void SaveToStream(TStream& target);
  // File errors as in TFileStream; saving goes beside the target and is moved over it.
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName);

protected:
  QByteArray FData;
  qint64 FPosition = 0;
};

class TStringStream : public TMemoryStream {
public:
  TStringStream() = default;
  explicit TStringStream(const QString& text) : TMemoryStream(text.toUtf8()) {}
  // The whole content as UTF-8 text.
  QString DataString() const { return QString::fromUtf8(FData); }
  // Reads `count` bytes (fewer at the end) as UTF-8 text.
  QString ReadString(qint64 count);
  void WriteString(const QString& text);
};

// File stream mode word: one open mode, optionally or-ed with a share mode (share modes are
// accepted and ignored). fmCreate creates or truncates the file and opens it read-write.
enum : quint16 {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00
};

class TFileStream : public TStream {
public:
  // Raises EFCreateError "Cannot create file \"<name>\". <reason>" when fmCreate fails and
  // EFOpenError "Cannot open file \"<name>\". <reason>" when opening fails or the mode word
  // names no valid open mode.
  TFileStream(const QString& fileName, quint16 mode);
  ~TFileStream() override;

  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override;
  void SetSize(qint64 newSize) override;

  const QString& FileName() const { return FFileName; }

private:
  QString FFileName;
  QFile FFile;
  bool FReadable = true;
};
