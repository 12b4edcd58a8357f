// Little-endian byte writing and bounded reading for compiled-code images.
//
// The reader never reads past its data and never trusts a stored length: every length is
// checked against the bytes that remain before anything is allocated, so a damaged image ends
// in an EReadError naming what it was reading, never in a crash or a huge allocation.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class TImageWriter {
public:
  explicit TImageWriter(QByteArray& target) : FTarget(target) {}
  void U8(quint8 v) { FTarget.append(char(v)); }
  void I16(qint16 v) { Raw(quint64(quint16(v)), 2); }
  void I32(qint32 v) { Raw(quint64(quint32(v)), 4); }
  void I64(qint64 v) { Raw(quint64(v), 8); }
  void Zeros(int count) { FTarget.append(count, '\0'); }
  // The UTF-16LE code units of `s`, without length or terminator.
  void Chars(const QString& s);
  void Bytes(QByteArrayView b) { FTarget.append(b); }
  qsizetype Size() const { return FTarget.size(); }

private:
  void Raw(quint64 v, int bytes);
  QByteArray& FTarget;
};

class TImageReader {
public:
  explicit TImageReader(const QByteArray& data) : FData(data) {}
  qsizetype Position() const { return FPos; }
  qsizetype Size() const { return FData.size(); }
  qsizetype Remaining() const { return FData.size() - FPos; }
  // Each raises EReadError ("the image ends inside <what>") when too few bytes remain.
  quint8 U8(const char* what);
  qint16 I16(const char* what);
  qint32 I32(const char* what);
  qint64 I64(const char* what);
  void Skip(int count, const char* what);
  QByteArray Bytes(qsizetype count, const char* what);
  // `length` UTF-16 code units; a negative length or one beyond the data is refused.
  QString Chars(qint32 length, const char* what);
  // A stored length of `what`: refused when negative or when `unitSize`-byte units of that
  // number cannot fit in what remains.
  qint32 CheckedLength(qint32 length, int unitSize, const char* what) const;

private:
  void Need(qsizetype count, const char* what) const;
  quint64 Raw(int bytes, const char* what);
  const QByteArray& FData;
  qsizetype FPos = 0;
};
