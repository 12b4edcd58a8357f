/*
 * Turns an HTML file of unknown encoding into plain ASCII page text. The bytes are read whole and
 * decoded by byte order mark, then as strict UTF-8, then as an ANSI code page; characters beyond
 * ASCII become numeric references, so the page no longer depends on a charset.
 */
#include "components/pro/pro_htmlfile.h"

#include "platform/os/localeinfo.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>

namespace {

// Here lo is the first byte of a pair, not the low-order one: 41 00 is "A" in little-endian order.
// An odd last byte is dropped.
QString FromUtf16(const QByteArray& b, qsizetype from, bool bigEndian) {
  QString out;
  out.reserve((b.size() - from) / 2);
  for (qsizetype i = from; i + 1 < b.size(); i += 2) {
    const auto lo = uchar(b[i]), hi = uchar(b[i + 1]);
    out.append(QChar(bigEndian ? char16_t((lo << 8) | hi) : char16_t((hi << 8) | lo)));
  }
  return out;
}

// Strict UTF-8: false on any malformed sequence.
bool TryUtf8(const QByteArray& b, QString& out) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  out = decoder.decode(b);
  return !decoder.hasError();
}

// The single-byte ANSI code page through iconv; bytes it cannot map come out as U+FFFD.
QString FromAnsi(const QByteArray& b, bool turkish) {
  iconv_t cd = iconv_open("UTF-16LE", turkish ? "WINDOWS-1254" : "WINDOWS-1252");
  // Without a converter, Latin-1 still gives every byte a character.
  if (cd == iconv_t(-1)) return QString::fromLatin1(b);
  QString out;
  out.reserve(b.size());
  char* in = const_cast<char*>(b.constData());
  size_t inLeft = size_t(b.size());
  char16_t buffer[512];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof(buffer);
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Appended before the error test, so text converted ahead of a bad byte keeps its place. E2BIG
    // only means the buffer is full, and the loop continues.
    out.append(QStringView(buffer, qsizetype((sizeof(buffer) - outLeft) / sizeof(char16_t))));
    if (r == size_t(-1) && errno != E2BIG) {
      // An unmapped byte (e.g. 0x81): one replacement character, then go on.
      out.append(QChar(0xFFFD));
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

// Tab, line feed and carriage return stay.
bool DroppedControl(char16_t c) { return c < 32 && c != 9 && c != 10 && c != 13; }

}  // namespace

QString DecodeHtmlFileBytes(const QByteArray& b, bool turkish) {
  if (b.size() > 2 && uchar(b[0]) == 0xEF && uchar(b[1]) == 0xBB && uchar(b[2]) == 0xBF)
    return QString::fromUtf8(b.constData() + 3, b.size() - 3);
  if (b.size() > 1 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE) return FromUtf16(b, 2, false);
  if (b.size() > 1 && uchar(b[0]) == 0xFE && uchar(b[1]) == 0xFF) return FromUtf16(b, 2, true);
  QString text;
  // UTF-8 must come before ANSI, which accepts nearly any bytes: a lone E9 before "<" fails here
  // and becomes "é" below.
  if (TryUtf8(b, text)) return text;
  return FromAnsi(b, turkish);
}

QString RewriteHtmlAsAscii(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 128) {
      if (!DroppedControl(c)) out.append(QChar(c));
      continue;
    }
    // A surrogate pair yields one reference: D83D DE00 becomes &#128512;, and the extra step skips
    // its second half.
    char32_t code = c;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
      ++i;
    }
    out += QLatin1String("&#") + QString::number(quint32(code)) + QLatin1Char(';');
  }
  return out;
}

QString LoadHtmlFileAsPage(const QString& fileName) {
  const QString path = QFileInfo(fileName).absoluteFilePath();
  QFile file(path);
  // The isFile test also turns away directories.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    throw EFileNotFoundException(QStringLiteral("The specified file was not found: %1").arg(path));
  return RewriteHtmlAsAscii(DecodeHtmlFileBytes(file.readAll(), LocaleInfo::IsTurkishLocale()));
}
