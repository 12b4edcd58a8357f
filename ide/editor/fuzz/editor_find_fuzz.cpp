// Fuzz target: a text, a pattern and options through the four search functions and the Replace All
// walk. Nothing may crash or hang, and the answers must agree with each other: walking forward
// from every match visits the counted matches in order, backward from the end finds the last one,
// the ordinal of each match's start is its number, and the Replace All ranges are ascending,
// disjoint and inside the scope.
#include "ide/editor/editorfind.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "editor_find_fuzz: %s\n", what);
  std::abort();
}

QString Take(const uint8_t*& p, const uint8_t* end, size_t max) {
  static const char16_t kAlphabet[] = u"ab A_\r\n().*+?|^$\\[]{}-0é";
  QString s;
  for (size_t i = 0; i < max && p < end; ++i) {
    const uint8_t b = *p++;
    if (b == 0xFF) break;
    const size_t k = b % (sizeof(kAlphabet) / 2 + 1);
    if (k == sizeof(kAlphabet) / 2 - 1) s += QChar(char16_t(0xD83D));
    else if (k == sizeof(kAlphabet) / 2) s += QChar(char16_t(0xDE00));
    else s += QChar(kAlphabet[k]);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;
  const TEditorFindOptions opt{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  const QString pattern = Take(p, end, 12);
  const QString text = Take(p, end, 400);

  QString err;
  const int count = EditorCountMatches(text, pattern, opt, err);
  if (!err.isEmpty()) {
    TEditorFindMatch m;
    QString e2;
    EditorFindForward(text, pattern, 0, opt, m, e2);
    if (count == 0 && e2.isEmpty() && !pattern.isEmpty() && m.Found) Fail("error only sometimes");
    return 0;
  }
  if (pattern.isEmpty() && count != 0) Fail("empty pattern counted");

  // Forward walk: one step past each match start visits the matches in order (plain matches
  // overlap, so the walk goes on from start + 1; regex matches are visited as enumerated).
  int seen = 0, from = 0, lastStart = -1;
  TEditorFindMatch m;
  while (seen <= count && from <= text.size() && EditorFindForward(text, pattern, from, opt, m, err)) {
    if (m.Index - 1 < from || m.Index - 1 + m.Length > text.size()) {
      std::fprintf(stderr, "from %d index %d len %d size %d regex %d\n", from, m.Index, m.Length, int(text.size()), opt.UseRegex);
      Fail("forward match outside");
    }
    int ord = 0, total = 0;
    EditorMatchOrdinal(text, pattern, m.Index - 1, opt, ord, total, err);
    if (total != count) Fail("ordinal count");
    if (ord == 0 && m.Length > 0) Fail("a match does not hold its own start");
    lastStart = m.Index - 1;
    ++seen;
    from = m.Index;  // one past the start
  }
  if (!opt.UseRegex && seen != count) Fail("forward walk and count differ");
  if (opt.UseRegex && seen > count) Fail("forward walk longer than count");

  TEditorFindMatch b;
  const bool back = EditorFindBackward(text, pattern, int(text.size()) + 1, opt, b, err);
  if (back && count == 0) Fail("backward found what count did not");
  if (back && b.Index - 1 >= text.size()) Fail("backward match not before the start");
  if (!back && count > 0) {
    // Only an empty match at the very end can be missed going backward from the end.
    TEditorFindMatch f;
    if (!EditorFindForward(text, pattern, 0, opt, f, err) || f.Index - 1 != text.size()) Fail("backward and count differ");
  }
  if (back && !opt.UseRegex && b.Index - 1 != lastStart) Fail("backward is not the last match");

  std::vector<std::pair<int, int>> ranges;
  const int scopeStart = flags >> 4, scopeLen = int(text.size()) - scopeStart / 2;
  EditorCollectReplaceRanges(text, pattern, scopeStart, scopeLen, opt, ranges, err);
  int prevEnd = -1;
  for (const auto& [s, n] : ranges) {
    if (s < prevEnd || n < 0 || s < std::min<int>(scopeStart, text.size())) Fail("replace ranges overlap");
    if (s + n > text.size()) Fail("replace range outside");
    prevEnd = s + n + (n == 0 ? 1 : 0);
  }
  return 0;
}
