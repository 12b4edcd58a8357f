/*
 * Turns numbers and UTF-16 text into little-endian bytes and back, shifting byte by byte so that
 * the result does not depend on the host's byte order. The typed calls go through Raw, while texts
 * have their own loops. On the reading side a bounds check comes first and FPos moves last, so a
 * refused read leaves the position where it was.
 */
#include "engine/compiler/image_stream.h"

#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "platform/rtl/exceptions.h"

void TImageWriter::Raw(quint64 v, int bytes) {
  char buf[8];
  for (int i = 0; i < bytes; ++i) buf[i] = char((v >> (8 * i)) & 0xFF);
  FTarget.append(buf, bytes);
}

void TImageWriter::Chars(const QString& s) {
  const qsizetype start = FTarget.size();
  FTarget.resize(start + s.size() * 2);
  char* out = FTarget.data() + start;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s.at(i).unicode();
    out[2 * i] = char(u & 0xFF);
    out[2 * i + 1] = char(u >> 8);
  }
}

void TImageReader::Need(qsizetype count, const char* what) const {
  // Comparing with Remaining() instead of adding count to FPos keeps a huge count from
  // overflowing.
  if (count < 0 || count > Remaining()) throw EReadError(FormatMessage(wsmsg::SImageTruncated, {QString::fromLatin1(what)}));
}

quint64 TImageReader::Raw(int bytes, const char* what) {
  Need(bytes, what);
  quint64 v = 0;
  const auto* p = reinterpret_cast<const uchar*>(FData.constData() + FPos);
  for (int i = 0; i < bytes; ++i) v |= quint64(p[i]) << (8 * i);
  FPos += bytes;
  return v;
}

quint8 TImageReader::U8(const char* what) { return quint8(Raw(1, what)); }
// The unsigned step restores the sign: bytes FE FF give 65534, which becomes -2.
qint16 TImageReader::I16(const char* what) { return qint16(quint16(Raw(2, what))); }
qint32 TImageReader::I32(const char* what) { return qint32(quint32(Raw(4, what))); }
qint64 TImageReader::I64(const char* what) { return qint64(Raw(8, what)); }

void TImageReader::Skip(int count, const char* what) {
  Need(count, what);
  FPos += count;
}

QByteArray TImageReader::Bytes(qsizetype count, const char* what) {
  Need(count, what);
  QByteArray r = FData.mid(FPos, count);
  FPos += count;
  return r;
}

qint32 TImageReader::CheckedLength(qint32 length, int unitSize, const char* what) const {
  // Multiplied in qint64, because 1,073,741,824 units of 2 bytes make 2,147,483,648, one more than
  // a qint32 holds.
  if (length < 0 || qint64(length) * unitSize > qint64(Remaining()))
    throw EReadError(FormatMessage(wsmsg::SImageBadLength, {QString::fromLatin1(what), length}));
  return length;
}

QString TImageReader::Chars(qint32 length, const char* what) {
  CheckedLength(length, 2, what);
  QString s(length, Qt::Uninitialized);
  const auto* p = reinterpret_cast<const uchar*>(FData.constData() + FPos);
  for (qint32 i = 0; i < length; ++i) s[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
  FPos += qsizetype(length) * 2;
  return s;
}
