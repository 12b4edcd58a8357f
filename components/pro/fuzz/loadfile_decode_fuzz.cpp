// Fuzz target: file bytes through the HTML file decoder and the ASCII rewrite. The first byte
// picks the ANSI code page (odd: Turkish). The page text must be pure ASCII with no control
// character but tab, line feed and carriage return.
#include "components/pro/pro_htmlfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  const QString page = RewriteHtmlAsAscii(DecodeHtmlFileBytes(bytes, (data[0] & 1) != 0));
  for (QChar c : page) {
    const char16_t u = c.unicode();
    if (u >= 128 || (u < 32 && u != 9 && u != 10 && u != 13)) std::abort();
  }
  return 0;
}
