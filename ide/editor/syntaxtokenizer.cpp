/*
 * Cuts one source line into typed tokens and, separately, works out whether a block comment is
 * still open at its end. Each tokenizer tests the character at a Scanner's position, takes the
 * first rule that fits and calls an Emit method, which appends a token and moves the position,
 * until the line is used up. The open-comment flag returned for one line is the input for the
 * next, so a line's result depends on those before it. The end-state functions repeat the comment
 * and quote rules without making tokens, so a change to either set of rules must be mirrored in
 * the other.
 */
#include "ide/editor/syntaxtokenizer.h"

#include "ide/editor/syntaxkeywords.h"

namespace {

using K = TSyntaxTokenKind;

// A cursor over one line that emits tokens from the current position.
class Scanner {
 public:
  // Keeps a view of the line and a reference to the list, so both must outlive the scanner.
  // Clearing the list first lets a caller reuse it from line to line.
  Scanner(QStringView line, TSyntaxTokens& out) : s_(line), out_(out) { out_.clear(); }

  bool AtEnd() const { return pos_ >= n(); }
  qsizetype n() const { return s_.size(); }
  // Gives 0 past the end, so callers can look ahead without a bounds check. A NUL inside the line
  // reads the same, and only the position tells the two apart.
  char16_t At(qsizetype i) const { return i < n() ? s_[i].unicode() : char16_t(0); }
  char16_t Cur() const { return At(pos_); }
  bool StartsWith(const char16_t* lit) const {
    for (qsizetype i = 0; lit[i]; ++i)
      if (At(pos_ + i) != lit[i] || pos_ + i >= n()) return false;
    return true;
  }
  qsizetype Pos() const { return pos_; }

  // Emits [pos, end) (end clamped to the line) as one token.
  void EmitTo(qsizetype end, K kind) {
    if (end > n()) end = n();
    // At least one character is consumed whatever end was computed, which keeps the tokenizer
    // loops moving. On an exhausted line this would produce a token beyond the text, so callers
    // check AtEnd first.
    if (end <= pos_) end = pos_ + 1;
    out_.push_back({kind, int(pos_), int(end - pos_)});
    // The next token starts where this one stopped, so the tokens cover the line without gaps or
    // overlaps.
    pos_ = end;
  }
  void EmitRest(K kind) { EmitTo(n(), kind); }

  // Index just past the first occurrence of lit at or after from, or -1.
  qsizetype PastNext(qsizetype from, QStringView lit) const {
    const qsizetype i = s_.indexOf(lit, from);
    return i < 0 ? -1 : i + lit.size();
  }

  // Emits a token that ends just past the next lit, or at the end of the line; true when lit was found.
  bool EmitUntil(qsizetype searchFrom, QStringView lit, K kind) {
    const qsizetype end = PastNext(searchFrom, lit);
    EmitTo(end < 0 ? n() : end, kind);
    return end >= 0;
  }

  // A quoted run with a doubled quote as an escape, starting at the opening quote at from.
  void EmitQuoted(qsizetype quoteAt, char16_t quote, K kind) {
    // The token starts at the current position, not at quoteAt, so a prefix before the quote is
    // included. For 'it''s' the quotes at 3 and 4 are skipped as a pair, and the one at 6 ends a
    // token of length 7.
    qsizetype i = quoteAt + 1;
    while (i < n()) {
      if (At(i) == quote) {
        if (At(i + 1) == quote && i + 1 < n()) {
          i += 2;
          continue;
        }
        EmitTo(i + 1, kind);
        return;
      }
      ++i;
    }
    EmitRest(kind);
  }

  template <typename Pred>
  qsizetype SkipWhile(qsizetype i, Pred pred) const {
    while (i < n() && pred(At(i))) ++i;
    return i;
  }

  // Takes the current character whatever it is, then any blanks and control characters after it.
  // It stops at the first character above 32, so that one is tested against all the rules again.
  void EmitTextRun() {
    qsizetype i = pos_ + 1;
    while (i < n() && At(i) <= 32) ++i;
    EmitTo(i, K::stkText);
  }

  // An operator of one character, or two when the pair is one of pairs (each two characters).
  void EmitOperator(std::initializer_list<const char16_t*> pairs) {
    // Pairs are tried before the single character, so := becomes one token when listed, while a
    // colon followed by anything else stands alone.
    for (const char16_t* p : pairs)
      if (Cur() == p[0] && At(pos_ + 1) == p[1] && pos_ + 1 < n()) {
        EmitTo(pos_ + 2, K::stkOperator);
        return;
      }
    EmitTo(pos_ + 1, K::stkOperator);
  }

  QStringView Slice(qsizetype from, qsizetype to) const { return s_.mid(from, to - from); }

 private:
  QStringView s_;
  TSyntaxTokens& out_;
  qsizetype pos_ = 0;
};

bool IsPascalNumberChar(char16_t c) { return IsHexDigitChar(c) || c == u'.' || c == u'x' || c == u'X'; }

// The caller has already checked the first digit, so the scan starts one further on. In 0x1F the
// x, 1 and F are all accepted, giving one token of length 4.
void EmitNumberPascal(Scanner& sc) { sc.EmitTo(sc.SkipWhile(sc.Pos() + 1, IsPascalNumberChar), K::stkNumber); }

void EmitWord(Scanner& sc, bool (*isChar)(char16_t), TSyntaxLanguage lang) {
  const qsizetype end = sc.SkipWhile(sc.Pos() + 1, isChar);
  // The keyword lookup reads the word from the current position, so it has to happen before EmitTo
  // moves that position.
  sc.EmitTo(end, IsSyntaxKeyword(sc.Slice(sc.Pos(), end), lang) ? K::stkKeyword : K::stkIdentifier);
}

}  // namespace

bool TokenizePascalLine(QStringView ALine, bool AInState, TSyntaxTokens& AOut) {
  Scanner sc(ALine, AOut);
  bool state = AInState;
  // An empty line inside a comment yields no token and passes the open state on unchanged.
  if (state && !sc.AtEnd()) {
    if (sc.EmitUntil(0, u"}", K::stkComment)) state = false;
  }
  while (!sc.AtEnd()) {
    const char16_t c = sc.Cur();
    if (sc.StartsWith(u"//")) {
      sc.EmitRest(K::stkComment);
    } else if (sc.StartsWith(u"{$")) {
      // An unclosed directive runs to the end of the line but leaves the state alone. This test
      // must precede the plain brace, which would otherwise take directives as comments.
      sc.EmitUntil(sc.Pos() + 2, u"}", K::stkDirective);
    } else if (c == u'{') {
      if (!sc.EmitUntil(sc.Pos() + 1, u"}", K::stkComment)) state = true;
    } else if (sc.StartsWith(u"(*")) {
      // The search starts after both opening characters, so the star in (*) cannot also serve as
      // part of the closing mark.
      sc.EmitUntil(sc.Pos() + 2, u"*)", K::stkComment);
    } else if (c == u'\'') {
      sc.EmitQuoted(sc.Pos(), u'\'', K::stkString);
    } else if (IsDigitChar(c)) {
      EmitNumberPascal(sc);
    } else if (IsIdentStart(c)) {
      EmitWord(sc, IsIdentChar, TSyntaxLanguage::slPascal);
    } else if (IsPascalOperatorChar(c)) {
      sc.EmitOperator({u":=", u"<>", u"<=", u">="});
    } else {
      sc.EmitTextRun();
    }
  }
  return state;
}

bool TokenizeSqlLine(QStringView ALine, bool AInState, TSyntaxTokens& AOut) {
  Scanner sc(ALine, AOut);
  bool state = AInState;
  if (state && !sc.AtEnd()) {
    if (sc.EmitUntil(0, u"*/", K::stkComment)) state = false;
  }
  while (!sc.AtEnd()) {
    const char16_t c = sc.Cur();
    if (sc.StartsWith(u"--")) {
      sc.EmitRest(K::stkComment);
    } else if (sc.StartsWith(u"/*")) {
      if (!sc.EmitUntil(sc.Pos() + 2, u"*/", K::stkComment)) state = true;
    } else if (c == u'\'') {
      sc.EmitQuoted(sc.Pos(), u'\'', K::stkString);
    } else if ((c == u'N' || c == u'n') && sc.At(sc.Pos() + 1) == u'\'' && sc.Pos() + 1 < sc.n()) {
      // Tested before identifiers, because N would otherwise become a word of its own and be split
      // from its string.
      sc.EmitQuoted(sc.Pos() + 1, u'\'', K::stkString);
    } else if (c == u'[') {
      // The closing bracket is the one that doubles as an escape: [a]]b] is a single identifier of
      // length 6.
      sc.EmitQuoted(sc.Pos(), u']', K::stkIdentifier);
    } else if (c == u'@') {
      // Further @ signs are accepted as well, so a name such as @@ROWCOUNT stays in one token.
      sc.EmitTo(sc.SkipWhile(sc.Pos() + 1, [](char16_t ch) { return IsIdentChar(ch) || ch == u'@'; }),
                K::stkIdentifier);
    } else if (IsDigitChar(c)) {
      EmitNumberPascal(sc);
    } else if (IsIdentStart(c)) {
      EmitWord(sc, IsIdentChar, TSyntaxLanguage::slSql);
    } else if (IsSqlOperatorChar(c)) {
      sc.EmitOperator({u"<>", u"<=", u">=", u"!="});
    } else {
      sc.EmitTextRun();
    }
  }
  return state;
}

// Takes and returns no state, since every token here ends with its line. Braces are operators
// unless a $ follows the opening one.
void TokenizeWyxObjectLine(QStringView ALine, TSyntaxTokens& AOut) {
  Scanner sc(ALine, AOut);
  while (!sc.AtEnd()) {
    const char16_t c = sc.Cur();
    const qsizetype p = sc.Pos();
    if (sc.StartsWith(u"//")) {
      sc.EmitRest(K::stkComment);
    } else if (sc.StartsWith(u"{$")) {
      sc.EmitUntil(p + 2, u"}", K::stkDirective);
    } else if (c == u'{' || c == u'}') {
      sc.EmitTo(p + 1, K::stkOperator);
    } else if (sc.StartsWith(u"(*")) {
      sc.EmitUntil(p + 2, u"*)", K::stkComment);
    } else if (sc.StartsWith(u"\"#")) {
      // Handles a quoted character code, decimal or, after a $, hexadecimal. For "#13" the digits
      // end at index 4 and the closing quote is taken too, giving length 5; without that quote the
      // token stops after the digits.
      qsizetype i = p + 2;
      if (sc.At(i) == u'$' && i < sc.n())
        i = sc.SkipWhile(i + 1, IsHexDigitChar);
      else
        i = sc.SkipWhile(i, IsDigitChar);
      if (i < sc.n() && sc.At(i) == u'"') ++i;
      sc.EmitTo(i, K::stkString);
    } else if (c == u'#' && IsDigitChar(sc.At(p + 1)) && p + 1 < sc.n()) {
      sc.EmitTo(sc.SkipWhile(p + 1, IsDigitChar), K::stkString);
    } else if (c == u'\'') {
      sc.EmitQuoted(p, u'\'', K::stkString);
    } else if (c == u'$' && IsHexDigitChar(sc.At(p + 1)) && p + 1 < sc.n()) {
      sc.EmitTo(sc.SkipWhile(p + 1, IsHexDigitChar), K::stkNumber);
    } else if (IsDigitChar(c)) {
      sc.EmitTo(sc.SkipWhile(p + 1, [](char16_t ch) { return IsDigitChar(ch) || ch == u'.' || ch == u'e' || ch == u'E'; }),
                K::stkNumber);
    } else if (IsWyxIdentStart(c)) {
      EmitWord(sc, IsWyxIdentChar, TSyntaxLanguage::slWyxObject);
    } else if (IsWyxObjectOperatorChar(c)) {
      sc.EmitOperator({u"&&", u"||", u"==", u":=", u"<>", u"<=", u">="});
    } else {
      sc.EmitTextRun();
    }
  }
}

// Any language other than the two named is read by the Pascal rules. The incoming state has no
// effect for slWyxObject, which always reports false.
bool TokenizeSyntaxLine(TSyntaxLanguage ALanguage, QStringView ALine, bool AInState, TSyntaxTokens& AOut) {
  switch (ALanguage) {
    case TSyntaxLanguage::slWyxObject: TokenizeWyxObjectLine(ALine, AOut); return false;
    case TSyntaxLanguage::slSql: return TokenizeSqlLine(ALine, AInState, AOut);
    default: return TokenizePascalLine(ALine, AInState, AOut);
  }
}

// Returns string literals, which the caller must not free. A value outside the listed kinds gives
// "?".
const char* SyntaxTokenKindName(TSyntaxTokenKind AKind) {
  switch (AKind) {
    case K::stkText: return "text";
    case K::stkKeyword: return "keyword";
    case K::stkIdentifier: return "identifier";
    case K::stkNumber: return "number";
    case K::stkString: return "string";
    case K::stkComment: return "comment";
    case K::stkDirective: return "directive";
    case K::stkOperator: return "operator";
  }
  return "?";
}

namespace {

// Index just past the quoted run opening at i (a doubled quote is an escape), or -1 when the line
// ends first.
qsizetype SkipQuoted(QStringView s, qsizetype i, char16_t quote) {
  const qsizetype n = s.size();
  // The first increment steps over the opening quote, so i must point at that quote on entry.
  for (++i; i < n; ++i) {
    if (s[i] != quote) continue;
    if (i + 1 < n && s[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return -1;
}

// Special characters only ever start tokens (identifiers, numbers and text runs hold none of
// them), so the scan can step over everything else one character at a time.
bool PascalEndState(QStringView s, bool in) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  if (in) {
    const qsizetype j = s.indexOf(u'}');
    // No closing brace means the whole line, even an empty one, lies inside the comment.
    if (j < 0) return true;
    i = j + 1;
  }
  while (i < n) {
    const char16_t c = s[i].unicode();
    const char16_t next = i + 1 < n ? s[i + 1].unicode() : 0;
    // The rest of the line is a comment, so a brace in it cannot open a block.
    if (c == u'/' && next == u'/') return false;
    if (c == u'{') {
      const qsizetype j = s.indexOf(u'}', i + (next == u'$' ? 2 : 1));
      // Only a plain brace left open carries over; an unclosed directive ends with the line, as in
      // TokenizePascalLine.
      if (j < 0) return next != u'$';
      i = j + 1;
    } else if (c == u'(' && next == u'*') {
      const qsizetype j = s.indexOf(u"*)", i + 2);
      if (j < 0) return false;
      i = j + 2;
    } else if (c == u'\'') {
      i = SkipQuoted(s, i, u'\'');
      // An unclosed string also ends with its line, so nothing after its quote can open a comment.
      if (i < 0) return false;
    } else {
      ++i;
    }
  }
  return false;
}

bool SqlEndState(QStringView s, bool in) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  if (in) {
    const qsizetype j = s.indexOf(u"*/");
    if (j < 0) return true;
    i = j + 2;
  }
  while (i < n) {
    const char16_t c = s[i].unicode();
    const char16_t next = i + 1 < n ? s[i + 1].unicode() : 0;
    if (c == u'-' && next == u'-') return false;
    if (c == u'/' && next == u'*') {
      const qsizetype j = s.indexOf(u"*/", i + 2);
      if (j < 0) return true;
      i = j + 2;
    } else if (c == u'\'' || c == u'[') {
      i = SkipQuoted(s, i, c == u'[' ? u']' : u'\'');
      if (i < 0) return false;
    } else {
      ++i;
    }
  }
  return false;
}

}  // namespace

// Gives the same answer as TokenizeSyntaxLine without filling a token list, which suits carrying
// comment states across many lines whose tokens are not needed.
bool SyntaxLineEndState(TSyntaxLanguage ALanguage, QStringView ALine, bool AInState) {
  switch (ALanguage) {
    case TSyntaxLanguage::slWyxObject: return false;
    case TSyntaxLanguage::slSql: return SqlEndState(ALine, AInState);
    default: return PascalEndState(ALine, AInState);
  }
}
