/*
 * Moves whole files between disk and memory in two layers, one for raw bytes and one that turns
 * bytes into text and back. Reading loads every byte, picks the encoding from the leading mark and
 * strips that mark. Writing encodes the full text in memory first, then replaces the target only
 * once all bytes are stored. Passing the detected encoding back to the writer keeps a file's
 * encoding across an edit. Failures surface as exceptions that carry the file name and Qt's
 * reason, and no state is kept between calls.
 */
#include "platform/rtl/textfile.h"

#include "platform/rtl/exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QString DecodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
  // Stateless means an incomplete unit at the end is not held back for a later call, since there
  // is none.
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  // decode() returns a lazy proxy; assigning it to a QString runs the conversion while the decoder
  // still exists.
  QString text = decoder.decode(bytes);
  return text;
}

}  // namespace

QString DecodeTextBytes(const QByteArray& bytes, TTextEncoding* detected) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  TTextEncoding found = TTextEncoding::Utf8;
  QString text;
  // Each length test guards the index reads after it, so empty input falls through to plain UTF-8
  // and gives empty text. The bytes FF FE 41 00 reach the second branch and decode to "A".
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    found = TTextEncoding::Utf8Bom;
    text = QString::fromUtf8(bytes.mid(3));
  } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    found = TTextEncoding::Utf16LE;
    text = DecodeWith(QStringConverter::Utf16LE, bytes.mid(2));
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    found = TTextEncoding::Utf16BE;
    text = DecodeWith(QStringConverter::Utf16BE, bytes.mid(2));
  } else {
    text = QString::fromUtf8(bytes);
  }
  if (detected) *detected = found;
  return text;
}

QByteArray EncodeTextBytes(const QString& text, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8:
      return text.toUtf8();
    case TTextEncoding::Utf8Bom:
      return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
    case TTextEncoding::Utf16LE: {
      QStringEncoder enc(QStringConverter::Utf16LE);
      // The encoder writes no mark unless asked to by a flag, so it is put in front by hand: "A"
      // becomes FF FE 41 00.
      return QByteArray("\xFF\xFE", 2) + QByteArray(enc.encode(text));
    }
    case TTextEncoding::Utf16BE: {
      QStringEncoder enc(QStringConverter::Utf16BE);
      return QByteArray("\xFE\xFF", 2) + QByteArray(enc.encode(text));
    }
  }
  // Reached only for a value outside the enumeration, which is written as UTF-8 without a mark.
  return text.toUtf8();
}

QByteArray ReadFileBytes(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  QByteArray bytes;
  // Sequential devices report no size; read in chunks until the end either way.
  for (;;) {
    char buffer[65536];
    const qint64 got = file.read(buffer, sizeof buffer);
    // A negative count is an error and zero is the end of the data, so the two need separate
    // tests.
    if (got < 0)
      throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    if (got == 0) break;
    bytes.append(buffer, qsizetype(got));
  }
  return bytes;
}

QString ReadTextFile(const QString& fileName, TTextEncoding* detected) {
  return DecodeTextBytes(ReadFileBytes(fileName), detected);
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
  if (file.write(bytes) != bytes.size()) {
    // The reason is copied first, so that cancelling cannot change the error text reported.
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason));
  }
  // Only commit() moves the temporary file over the target. Leaving this function earlier by an
  // exception discards the temporary file.
  if (!file.commit())
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

void WriteTextFile(const QString& fileName, const QString& text, TTextEncoding encoding) {
  WriteFileBytes(fileName, EncodeTextBytes(text, encoding));
}
