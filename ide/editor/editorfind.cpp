/*
 * Searches by handing matches to a callback in text order. Enumerate picks the plain or the
 * regular-expression walk and drops matches that fail the whole-word test. The public functions
 * differ in their callback, which keeps one match, counts, or collects ranges, and returns false
 * to stop the walk. An empty pattern ends each of them before the walk begins. No state outlives a
 * call, so a regular expression is compiled anew each time.
 */
#include "ide/editor/editorfind.h"

#include "platform/rtl/strutils.h"

#include <pcre2.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Only ASCII letters, digits and the underscore count, so "caf" in "café" passes as a whole word.
bool IsWordChar(QChar ch) {
  const char16_t c = ch.unicode();
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// A match at 0-based start s with length n stands alone between non-word characters.
bool IsWholeWordMatch(const QString& text, int s, int n) {
  if (s > 0 && IsWordChar(text[s - 1])) return false;
  const int e = s + n;
  if (e < text.size() && IsWordChar(text[e])) return false;
  return true;
}

QString Pcre2Message(int code) {
  PCRE2_UCHAR16 buf[256];
  const int n = pcre2_get_error_message_16(code, buf, sizeof(buf) / sizeof(buf[0]));
  // Otherwise n is the message length without the closing zero.
  if (n < 0) return QStringLiteral("regular expression error %1").arg(code);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(buf), n);
}

// Calls AVisit(start, length) for every match in text order until it returns false. Returns false
// when the engine reported an error (AError set).
using Visitor = std::function<bool(int, int)>;

struct CodeDeleter {
  void operator()(pcre2_code_16* p) const { pcre2_code_free_16(p); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data_16* p) const { pcre2_match_data_free_16(p); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context_16* p) const { pcre2_match_context_free_16(p); }
};

// Resumes at the end of each match. After an empty match it first tries the same place for a
// non-empty one, and only then steps on, so the walk cannot stand still. The pattern x* on "ax"
// visits (0, 0), (1, 1) and (2, 0).
bool EnumerateRegex(const QString& text, const QString& pattern, bool caseSensitive, const Visitor& visit,
                    QString& error) {
  // A QString can hold lone surrogates; with PCRE2_MATCH_INVALID_UTF such a text can still be
  // searched instead of failing the UTF check.
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (!caseSensitive) options |= PCRE2_CASELESS;
  int errCode = 0;
  PCRE2_SIZE errOffset = 0;
  std::unique_ptr<pcre2_code_16, CodeDeleter> code(
      pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options,
                       &errCode, &errOffset, nullptr));
  if (!code) {
    error = Pcre2Message(errCode);
    return false;
  }
  pcre2_jit_compile_16(code.get(), PCRE2_JIT_COMPLETE);  // without JIT the interpreter runs
  std::unique_ptr<pcre2_match_data_16, MatchDataDeleter> md(pcre2_match_data_create_from_pattern_16(code.get(), nullptr));
  std::unique_ptr<pcre2_match_context_16, MatchContextDeleter> mc(pcre2_match_context_create_16(nullptr));
  if (!md || !mc) {
    error = QStringLiteral("out of memory");
    return false;
  }
  pcre2_set_match_limit_16(mc.get(), kEditorFindMatchLimit);
  pcre2_set_depth_limit_16(mc.get(), kEditorFindDepthLimit);
  pcre2_set_heap_limit_16(mc.get(), kEditorFindHeapLimitKiB);

  const auto* subject = reinterpret_cast<PCRE2_SPTR16>(text.utf16());
  const PCRE2_SIZE length = PCRE2_SIZE(text.size());
  PCRE2_SIZE offset = 0;
  uint32_t matchOptions = 0;
  // offset may equal the length, so that a pattern such as $ can match at the very end.
  while (offset <= length) {
    const int rc = pcre2_match_16(code.get(), subject, length, offset, matchOptions, md.get(), mc.get());
    if (rc == PCRE2_ERROR_NOMATCH) {
      // An unanchored search covers all the remaining text, so its failure ends the walk. Only the
      // anchored retry after an empty match can fail with matches still ahead.
      if (matchOptions == 0) return true;
      // No non-empty match at the place of an empty one: go on one code point further.
      if (offset >= length) return true;
      ++offset;
      // If the step landed between the halves of a surrogate pair, a second one leaves it, because
      // a match must start on a whole character.
      if (offset < length && QChar(text[qsizetype(offset) - 1]).isHighSurrogate() &&
          QChar(text[qsizetype(offset)]).isLowSurrogate())
        ++offset;
      matchOptions = 0;
      continue;
    }
    if (rc < 0) {
      error = Pcre2Message(rc);
      return false;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer_16(md.get());
    const PCRE2_SIZE s = ov[0];
    const PCRE2_SIZE e = std::max(ov[1], ov[0]);  // \K in a lookahead can end a match before its start
    // A stop asked for by the visitor counts as success; false is kept for errors.
    if (!visit(int(s), int(e - s))) return true;
    if (e == s) {
      offset = e;
      matchOptions = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
    } else {
      offset = e;
      matchOptions = 0;
    }
  }
  return true;
}

// Ignoring case, both strings are uppercased once and compared exactly; a change in length would
// shift the positions, hence the fallback. Each search resumes one unit after the last start, so
// overlapping matches are reported: "aa" in "aaa" gives 0 and 1.
bool EnumeratePlain(const QString& text, const QString& pattern, bool caseSensitive, int from,
                    const Visitor& visit) {
  QString hay = text, needle = pattern;
  if (!caseSensitive) {
    hay = AnsiUpperCase(text);
    needle = AnsiUpperCase(pattern);
    if (hay.size() != text.size() || needle.size() != pattern.size()) {
      // A case mapping that changes lengths: compare the original texts ignoring case instead.
      hay = text;
      needle = pattern;
      for (qsizetype p = hay.indexOf(needle, from, Qt::CaseInsensitive); p >= 0;
           p = hay.indexOf(needle, p + 1, Qt::CaseInsensitive))
        if (!visit(int(p), int(needle.size()))) break;
      return true;
    }
  }
  for (qsizetype p = hay.indexOf(needle, from); p >= 0; p = hay.indexOf(needle, p + 1))
    if (!visit(int(p), int(needle.size()))) break;
  return true;
}

// Every match of the text in order (plain matches from AFrom on), whole-word filtered.
bool Enumerate(const QString& text, const QString& pattern, const TEditorFindOptions& o, int from,
               const Visitor& visit, QString& error) {
  const Visitor filtered = [&](int s, int n) {
    // Returning true skips this match and lets the walk go on.
    if (o.WholeWord && !IsWholeWordMatch(text, s, n)) return true;
    return visit(s, n);
  };
  // The regular-expression walk gets no start position, so a caller with one must skip the earlier
  // matches itself.
  if (o.UseRegex) return EnumerateRegex(text, pattern, o.CaseSensitive, filtered, error);
  return EnumeratePlain(text, pattern, o.CaseSensitive, from, filtered);
}

int ClampOffset(const QString& text, int v) { return std::clamp(v, 0, int(text.size())); }

}  // namespace

bool EditorFindForward(const QString& AText, const QString& APattern, int AStart,
                       const TEditorFindOptions& AOptions, TEditorFindMatch& AMatch, QString& AError) {
  AError.clear();
  AMatch = {};
  if (APattern.isEmpty()) return false;
  const int start = ClampOffset(AText, AStart);
  Enumerate(
      AText, APattern, AOptions, start,
      [&](int s, int n) {
        // Needed for regular expressions, whose walk begins at 0. In "aaaa" the pattern aa matches
        // at 0 and 2, so a start of 1 gives 2, while a plain search gives 1.
        if (s < start) return true;
        AMatch = {true, s + 1, n};
        return false;
      },
      AError);
  if (!AError.isEmpty()) AMatch = {};
  return AMatch.Found;
}

bool EditorFindBackward(const QString& AText, const QString& APattern, int AStart,
                        const TEditorFindOptions& AOptions, TEditorFindMatch& AMatch, QString& AError) {
  AError.clear();
  AMatch = {};
  if (APattern.isEmpty()) return false;
  const int start = ClampOffset(AText, AStart);
  Enumerate(
      AText, APattern, AOptions, 0,
      [&](int s, int n) {
        // Starts do not decrease along the walk, so the last match kept before this stop is the
        // nearest one below start.
        if (s >= start) return false;
        AMatch = {true, s + 1, n};
        return true;
      },
      AError);
  // An error later in the walk discards a match already kept, so Found is never true together with
  // an error text.
  if (!AError.isEmpty()) AMatch = {};
  return AMatch.Found;
}

int EditorCountMatches(const QString& AText, const QString& APattern, const TEditorFindOptions& AOptions,
                       QString& AError) {
  AError.clear();
  if (APattern.isEmpty()) return 0;
  int count = 0;
  Enumerate(
      AText, APattern, AOptions, 0,
      [&](int, int) {
        ++count;
        return true;
      },
      AError);
  return count;
}

bool EditorMatchOrdinal(const QString& AText, const QString& APattern, int APosition,
                        const TEditorFindOptions& AOptions, int& AOrdinal, int& ACount, QString& AError) {
  AError.clear();
  AOrdinal = 0;
  ACount = 0;
  if (APattern.isEmpty()) return false;
  Enumerate(
      AText, APattern, AOptions, 0,
      [&](int s, int n) {
        ++ACount;
        // A later match overwrites an earlier one. With the plain text "aa" in "aaa", position 1
        // lies in both matches and gets ordinal 2 of 2.
        if (n == 0 ? s == APosition : (s <= APosition && APosition < s + n)) AOrdinal = ACount;
        return true;
      },
      AError);
  return ACount > 0;
}

bool EditorCollectReplaceRanges(const QString& AText, const QString& APattern, int AScopeStart,
                                int AScopeLength, const TEditorFindOptions& AOptions,
                                std::vector<std::pair<int, int>>& ARanges, QString& AError) {
  AError.clear();
  ARanges.clear();
  if (APattern.isEmpty()) return true;
  const int from = ClampOffset(AText, AScopeStart);
  const int len = std::clamp(AScopeLength, 0, int(AText.size()) - from);
  // The search sees the scope as a text of its own, so anchors and whole-word tests take its ends
  // for the ends of the text.
  const QString scope = from == 0 && len == AText.size() ? AText : AText.mid(from, len);
  int next = 0;
  const bool ok = Enumerate(
      scope, APattern, AOptions, 0,
      [&](int s, int n) {
        // Drops overlapping plain matches, since replaced ranges must not overlap: "aa" in "aaaa"
        // keeps 0 and 2 and skips 1. It also drops a non-empty match found at the place of an
        // empty one.
        if (s < next) return true;
        ARanges.emplace_back(from + s, n);
        next = s + n;
        if (n == 0) {
          // One code point past an empty match.
          next += (next + 1 < scope.size() && scope[next].isHighSurrogate() && scope[next + 1].isLowSurrogate()) ? 2 : 1;
        }
        return true;
      },
      AError);
  return ok && AError.isEmpty();
}
