/*
 * Implements byte streams over memory and over files behind one interface. The typed readers and
 * writers, ReadBytes and CopyFrom go through ReadBuffer and WriteBuffer, which turn a short
 * transfer by the virtual Read or Write into an exception. Reads, writes and seeks on a stream
 * share one position, so the order of calls decides which bytes are touched. Numbers are stored
 * little-endian whatever the host, and strings as UTF-8.
 */
#include "platform/rtl/streams.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/textfile.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

[[noreturn]] void InvalidPosition() { throw EStreamError(QStringLiteral("Invalid stream position")); }

// origin + offset without overflow; raises on a negative result.
qint64 SeekTarget(qint64 base, qint64 offset) {
  qint64 target = 0;
  // A target past the end of the data is allowed here; just overflow and negative results are
  // refused.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) InvalidPosition();
  return target;
}

template <typename T>
T ReadLE(TStream& s) {
  // The byte array fixes both width and order: bytes 34 12 read as qint16 give 0x1234 on any host.
  unsigned char raw[sizeof(T)];
  s.ReadBuffer(raw, sizeof(T));
  return qFromLittleEndian<T>(raw);
}

template <typename T>
void WriteLE(TStream& s, T v) {
  // T is deduced from the argument, so the parameter types of the Write methods below determine
  // how many bytes reach the stream.
  unsigned char raw[sizeof(T)];
  qToLittleEndian<T>(v, raw);
  s.WriteBuffer(raw, sizeof(T));
}

}  // namespace

TStream::~TStream() = default;

qint64 TStream::Size() {
  // Measures by seeking to the end, so the old position must be saved first and restored
  // afterwards, or the caller's next read would start at the end.
  const qint64 pos = Seek(0, soCurrent);
  const qint64 size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, qint64 count) {
  // Read is called once, and anything short of the full count raises. Bytes it did deliver stay
  // consumed, so the position may have moved by then.
  if (count < 0 || (count > 0 && Read(buffer, count) != count))
    throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, qint64 count) {
  if (count < 0 || (count > 0 && Write(buffer, count) != count))
    throw EWriteError(QStringLiteral("Stream write error"));
}

qint64 TStream::CopyFrom(TStream& source, qint64 count) {
  // A count of 0 or less means the whole source from its beginning; a positive count starts at the
  // source's current position.
  if (count <= 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const qint64 total = count;
  constexpr qint64 kChunk = 64 * 1024;
  QByteArray buffer(int(std::min(count, kChunk)), Qt::Uninitialized);
  while (count > 0) {
    const qint64 n = std::min(count, kChunk);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.constData(), n);
    count -= n;
  }
  return total;
}

QByteArray TStream::ReadBytes(qint64 count) {
  if (count < 0) throw EReadError(QStringLiteral("Stream read error"));
  // Never allocate more than the stream can deliver.
  const qint64 left = Size() - Position();
  if (count > left) throw EReadError(QStringLiteral("Stream read error"));
  QByteArray bytes(qsizetype(count), Qt::Uninitialized);
  ReadBuffer(bytes.data(), count);
  return bytes;
}

QByteArray TStream::ReadRemaining() {
  const qint64 left = Size() - Position();
  // A position past the end makes `left` negative; that gives an empty array here, where ReadBytes
  // would raise.
  return left > 0 ? ReadBytes(left) : QByteArray();
}

qint8 TStream::ReadInt8() { return ReadLE<qint8>(*this); }
quint8 TStream::ReadUInt8() { return ReadLE<quint8>(*this); }
qint16 TStream::ReadInt16() { return ReadLE<qint16>(*this); }
quint16 TStream::ReadUInt16() { return ReadLE<quint16>(*this); }
qint32 TStream::ReadInt32() { return ReadLE<qint32>(*this); }
quint32 TStream::ReadUInt32() { return ReadLE<quint32>(*this); }
qint64 TStream::ReadInt64() { return ReadLE<qint64>(*this); }
quint64 TStream::ReadUInt64() { return ReadLE<quint64>(*this); }
float TStream::ReadSingle() {
  const quint32 bits = ReadUInt32();
  float v;
  // Copies the bit pattern; a cast from the integer would convert its numeric value instead.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
double TStream::ReadDouble() {
  const quint64 bits = ReadUInt64();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void TStream::WriteInt8(qint8 v) { WriteLE(*this, v); }
void TStream::WriteUInt8(quint8 v) { WriteLE(*this, v); }
void TStream::WriteInt16(qint16 v) { WriteLE(*this, v); }
void TStream::WriteUInt16(quint16 v) { WriteLE(*this, v); }
void TStream::WriteInt32(qint32 v) { WriteLE(*this, v); }
void TStream::WriteUInt32(quint32 v) { WriteLE(*this, v); }
void TStream::WriteInt64(qint64 v) { WriteLE(*this, v); }
void TStream::WriteUInt64(quint64 v) { WriteLE(*this, v); }
void TStream::WriteSingle(float v) {
  quint32 bits;
  std::memcpy(&bits, &v, sizeof bits);
  WriteUInt32(bits);
}
void TStream::WriteDouble(double v) {
  quint64 bits;
  std::memcpy(&bits, &v, sizeof bits);
  WriteUInt64(bits);
}

// ---- TMemoryStream

qint64 TMemoryStream::Read(void* buffer, qint64 count) {
  const qint64 size = FData.size();
  if (count <= 0 || FPosition >= size) return 0;
  const qint64 n = std::min(count, size - FPosition);
  std::memcpy(buffer, FData.constData() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count) {
  if (count <= 0) return 0;
  qint64 end = 0;
  // Nothing has changed yet at this point, and the 0 makes WriteBuffer raise EWriteError.
  if (__builtin_add_overflow(FPosition, count, &end) ||
      end > qint64(std::numeric_limits<qsizetype>::max() / 2))
    return 0;
  if (end > FData.size()) {
    const qsizetype old = FData.size();
    FData.resize(qsizetype(end));
    // resize leaves new bytes uninitialised, so the gap made by seeking past the end is zeroed.
    // With 4 bytes stored and position 10, writing 2 bytes clears bytes 4 to 9 and the size
    // becomes 12.
    if (FPosition > old) std::memset(FData.data() + old, 0, size_t(FPosition - old));
  }
  std::memcpy(FData.data() + FPosition, buffer, size_t(count));
  FPosition = end;
  return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning:
      // SeekTarget raises before the assignment happens, so a refused seek keeps the old position.
      FPosition = SeekTarget(0, offset);
      break;
    case soCurrent:
      FPosition = SeekTarget(FPosition, offset);
      break;
    case soEnd:
      FPosition = SeekTarget(FData.size(), offset);
      break;
  }
  return FPosition;
}

void TMemoryStream::SetSize(qint64 newSize) {
  if (newSize < 0 || newSize > qint64(std::numeric_limits<qsizetype>::max() / 2))
    throw EStreamError(QStringLiteral("Invalid stream size (%1)").arg(newSize));
  const qsizetype old = FData.size();
  FData.resize(qsizetype(newSize));
  if (newSize > old) std::memset(FData.data() + old, 0, size_t(newSize - old));
  // Shrinking pulls the position back to the new end; growing leaves it where it was.
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::SetBytes(QByteArray bytes) {
  FData = std::move(bytes);
  FPosition = 0;
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  // Everything is read before SetBytes replaces the contents, so a read that raises keeps the old
  // data.
  QByteArray bytes = source.ReadRemaining();
  SetBytes(std::move(bytes));
}

void TMemoryStream::SaveToStream(TStream& target) {
  // Writes all the data whatever FPosition is, starting at the target's current position.
  target.WriteBuffer(FData.constData(), FData.size());
}

void TMemoryStream::LoadFromFile(const QString& fileName) { SetBytes(ReadFileBytes(fileName)); }

void TMemoryStream::SaveToFile(const QString& fileName) { WriteFileBytes(fileName, FData); }

// ---- TStringStream

QString TStringStream::ReadString(qint64 count) {
  // `count` is in UTF-8 bytes, not characters, and should end on a character boundary. Asking for
  // more than remains returns the rest instead of raising: with 3 bytes left, a count of 10 reads
  // 3.
  const qint64 left = Size() - Position();
  const qint64 n = std::max<qint64>(0, std::min(count, left));
  return QString::fromUtf8(ReadBytes(n));
}

void TStringStream::WriteString(const QString& text) { WriteBytes(text.toUtf8()); }

// ---- TFileStream

TFileStream::TFileStream(const QString& fileName, quint16 mode) : FFileName(fileName), FFile(fileName) {
  // All bits of fmCreate must be set. This test comes before the access bits, which have no effect
  // when creating: the file is emptied and opened for reading and writing.
  if ((mode & fmCreate) == fmCreate) {
    if (!FFile.open(QIODevice::ReadWrite | QIODevice::Truncate))
      throw EFCreateError(
          QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, FFile.errorString()));
    return;
  }
  QIODevice::OpenMode openMode;
  switch (mode & 0x0003) {
    case fmOpenRead:
      openMode = QIODevice::ReadOnly;
      break;
    case fmOpenWrite:
      // The file device truncates a file opened write-only; open it read-write and refuse
      // reads ourselves.
      openMode = QIODevice::ReadWrite;
      FReadable = false;
      break;
    case fmOpenReadWrite:
      openMode = QIODevice::ReadWrite;
      break;
    default:
      throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(fileName, QStringLiteral("Invalid file mode")));
  }
  // Only fmCreate creates a missing file.
  if (!FFile.open(openMode | QIODevice::ExistingOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, FFile.errorString()));
}

TFileStream::~TFileStream() = default;

qint64 TFileStream::Read(void* buffer, qint64 count) {
  if (count <= 0 || !FReadable || !FFile.isReadable()) return 0;
  // QFile reports an error as -1; returning 0 lets ReadBuffer treat it as a short read and raise.
  const qint64 n = FFile.read(static_cast<char*>(buffer), count);
  return n < 0 ? 0 : n;
}

qint64 TFileStream::Write(const void* buffer, qint64 count) {
  if (count <= 0 || !FFile.isWritable()) return 0;
  const qint64 n = FFile.write(static_cast<const char*>(buffer), count);
  return n < 0 ? 0 : n;
}

qint64 TFileStream::Seek(qint64 offset, TSeekOrigin origin) {
  qint64 base = 0;
  if (origin == soCurrent) base = FFile.pos();
  else if (origin == soEnd) base = FFile.size();
  const qint64 target = SeekTarget(base, offset);
  // Staying in place skips the device call, so asking for the position with Seek(0, soCurrent)
  // does not disturb the file.
  if (target != FFile.pos() && !FFile.seek(target))
    throw EStreamError(QStringLiteral("Cannot seek in file \"%1\". %2").arg(FFileName, FFile.errorString()));
  return target;
}

qint64 TFileStream::Size() { return FFile.size(); }

void TFileStream::SetSize(qint64 newSize) {
  if (newSize < 0) throw EStreamError(QStringLiteral("Invalid stream size (%1)").arg(newSize));
  const qint64 pos = FFile.pos();
  if (!FFile.resize(newSize))
    throw EStreamError(QStringLiteral("Cannot set the size of file \"%1\". %2").arg(FFileName, FFile.errorString()));
  // Keeps the position where it was unless the file became shorter: position 100 moves to 40 when
  // the new size is 40.
  FFile.seek(std::min(pos, newSize));
}
