// Fuzz target: outside text through the routines' readers. The first byte picks the reader,
// the rest is the text (UTF-8). None of them may raise; the checks below hold for any input.
//   0  unscramble (never raises; scrambling the result and unscrambling again is stable)
//   1  JSON path: the text up to the first line break is the JSON, the rest the keys
//   2  hex colour text
//   3  scramble then unscramble: the text comes back
#include "scriptapi/routines/colours.h"
#include "scriptapi/routines/json_path.h"
#include "scriptapi/routines/scrambler.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  try {
    switch (data[0] % 4) {
    case 0: {
      const QString plain = QvUnscramble(text);
      if (QvUnscramble(QvScramble(plain)) != plain) std::abort();
      break;
    }
    case 1: {
      const qsizetype nl = text.indexOf(u'\n');
      QvJsonPath(nl < 0 ? text : text.left(nl), nl < 0 ? QString() : text.mid(nl + 1));
      break;
    }
    case 2:
      QvHexTextToColor(text);
      break;
    case 3:
      if (QvUnscramble(QvScramble(text)) != text) std::abort();
      break;
    }
  } catch (...) {
    std::abort();  // these readers never raise
  }
  return 0;
}
