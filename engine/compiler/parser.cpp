#include "engine/compiler/parser.h"
#include "engine/values/native_stack.h"
#include "platform/rtl/stringlist.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/rtl/exceptions.h"

namespace {
// Lines of a text broken at CR LF, LF or CR, without an extra empty line after a final break.
QStringList SplitTextLines(const QString& text) {
  TStringList lines;
  lines.SetText(text);
  return lines.ToStringList();
}
}  // namespace

namespace {

inline bool IsBlank(QChar c) { return c.unicode() <= 32; }
inline bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

inline QChar AsciiUpper(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

// A sub-match succeeded: the pattern matched (input left or not); with a target position an
// input that ends inside the pattern counts as well.
inline bool Succeeded(TSyntaxResult r, int targetPos) {
  return r == srCorrect || r == srOverFlow || (r == srIncomplete && targetPos > 0);
}

// Index of the bracket that closes the one opened just before `from`, -1 when none. The same
// bracket kind nests; characters inside double quotes do not count. For "{" the top-level
// "|" separators are counted into `bars`.
struct Closing {
  int at;    // index of the closing bracket, -1 when none
  int bars;  // top-level "|" separators (braces only)
};
Closing FindClosing(QStringView pattern, int from, QChar open, QChar close) {
  int bars = 0;
  int depth = 1;
  bool quoted = false;
  for (int i = from; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == open) {
      ++depth;
    } else if (c == close) {
      if (--depth == 0) return {i, bars};
    } else if (c == u'|' && depth == 1) {
      ++bars;
    }
  }
  return {-1, bars};
}

// End (exclusive) of the alternative that begins at `from` inside a group's text: the next
// "|" outside double quotes and outside inner braces, or the end of the text.
int AlternativeEnd(QStringView group, int from) {
  int depth = 0;
  bool quoted = false;
  for (int i = from; i < group.size(); ++i) {
    const QChar c = group[i];
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == u'{') ++depth;
      else if (c == u'}') --depth;
      else if (c == u'|' && depth == 0) return i;
    }
  }
  return int(group.size());
}

constexpr int kMaxAlternatives = 30;

// The index in a converted reference "<n>"; -1 for anything else.
int RuleIndexOf(QStringView ref) {
  if (ref.isEmpty() || ref.size() > 9) return -1;
  int n = 0;
  for (QChar c : ref) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c.unicode() - u'0');
  }
  return n;
}

struct FlagGuard {
  bool& flag;
  bool saved;
  explicit FlagGuard(bool& f, bool value) : flag(f), saved(f) { flag = value; }
  ~FlagGuard() { flag = saved; }
};

}  // namespace

TwsSyntaxParser::TwsSyntaxParser() : FNode(std::make_unique<TNoTerminalNode>(nullptr, this, 0)) {
  FComments.Add(QStringLiteral("{"), QStringLiteral("}"));
}

TwsSyntaxParser::~TwsSyntaxParser() {
  FTempNodes = nullptr;
  FNode.reset();
}

// ---------------------------------------------------------------- grammar and input

void TwsSyntaxParser::SetGrammar(const QStringList& lines) {
  // The matcher reads the rules' syntax in place; they must not change under it.
  if (FParsing) throw Exception(QStringLiteral("Cannot change grammar when parsing"));
  FGrammar = lines;
  FNoTerminals.LoadFromStrings(FGrammar);
  TNoTerminal* start = FNoTerminals.GetItem(0);
  FSyntax = start ? start->Syntax() : QString();
}

void TwsSyntaxParser::SetGrammarText(const QString& text) { SetGrammar(SplitTextLines(text)); }

void TwsSyntaxParser::SetStrings(const QStringList& lines) {
  FStrings = lines;
  InputChanged();
}

void TwsSyntaxParser::SetStringsText(const QString& text) { SetStrings(SplitTextLines(text)); }

void TwsSyntaxParser::InputChanged() {
  QString input;
  qsizetype total = 0;
  for (const QString& l : FStrings) total += l.size() + 2;
  input.reserve(total);
  for (const QString& l : FStrings) {
    input += l;
    input += QLatin1String("\r\n");
  }
  FInput = std::move(input);
}

void TwsSyntaxParser::SetInput(const QString& s) {
  if (!FProcessingRemarks)
    throw Exception(QStringLiteral("SetInput should only be called when processing input remarks"));
  FInput = s;
}

const QString& TwsSyntaxParser::MainInput() const {
  // While includes are read, the bottom of the saved stack holds the main input.
  return FSavedInputs.Count() > 0 ? FSavedInputs.GetItems(0).SavedInputBuffer : FInput;
}

QString TwsSyntaxParser::GetCustomLexeme(int i) const {
  if (i < 0 || i > 9) return QString();
  return FCustomLexemes[size_t(i)];
}

void TwsSyntaxParser::SetCustomLexeme(int i, const QString& value) {
  if (i < 0 || i > 9) return;
  FCustomLexemes[size_t(i)] = value;
}

void TwsSyntaxParser::SetContinueOnRemarks(bool v) {
  if (!FProcessingRemarks)
    throw Exception(QStringLiteral("SetContinueOnRemarks should only be called when processing input remarks"));
  FContinueOnRemarks = v;
}

void TwsSyntaxParser::SetCurrentInputPos(int v) {
  if (!FProcessingRemarks)
    throw Exception(QStringLiteral("SetCurrentInputPos should only be called when processing input remarks"));
  FCurrentInputPos = v;
}

void TwsSyntaxParser::SetCurrentMaxInputPos(int v) {
  if (!FProcessingRemarks)
    throw Exception(QStringLiteral("SetCurrentMaxInputPos should only be called when processing input remarks"));
  FCurrentMaxInputPos = v;
}

void TwsSyntaxParser::IncludeInput(const QString& name) {
  if (!FProcessingRemarks)
    throw Exception(QStringLiteral("IncludeInput should only be called when processing input remarks"));
  TSavedInput& saved = FSavedInputs.Add();
  saved.SavedInclude = FCurrentInclude;
  saved.SavedInputPosition = FCurrentInputPos;
  saved.SavedMaxInputPosition = FCurrentMaxInputPos;
  saved.SavedInputBuffer = FInput;
  FCurrentInputPos = 1;
  FCurrentMaxInputPos = 0;
  if (TInclude* known = FIncludes.FindByName(name)) {
    FCurrentInclude = known;
    FInput = known->InputBuffer;
    return;
  }
  void* info = nullptr;
  if (OnIncludeInput) OnIncludeInput(this, name, FInput, info);
  FCurrentInclude = FIncludes.Add(name, info, FInput);
}

// ---------------------------------------------------------------- parse

void TwsSyntaxParser::ReleaseTree() {
  if (FParsing) throw Exception(QStringLiteral("Cannot clear parser when parsing"));
  ReturnEmptyBlocks(true);
  FNode = std::make_unique<TNoTerminalNode>(nullptr, this, 0);
  FNodePool.Trim();
  FArrayPool.Trim();
#ifdef __GLIBC__
  // A large tree freed while the code was built leaves its memory scattered between the code's
  // records, where the allocator keeps it resident: the free pages go back to the system.
  if (FScannedTreeBlocks >= kTrimAfterTreeBlocks) malloc_trim(0);
#endif
  FScannedTreeBlocks = 0;
}

void TwsSyntaxParser::Clear() {
  if (FParsing) throw Exception(QStringLiteral("Cannot clear parser when parsing"));
  ReturnEmptyBlocks(true);
  FNode = std::make_unique<TNoTerminalNode>(nullptr, this, 0);
  FNodePool.Trim();
  FArrayPool.Trim();
  FScanningInputPos = 0;
  // A parse that stopped inside an include leaves the main input at the stack's bottom.
  if (FSavedInputs.Count() > 0) FInput = FSavedInputs.GetItems(0).SavedInputBuffer;
  FSavedInputs.Clear();
  FIncludes.Clear();
  FCurrentInclude = nullptr;
  FContinueOnRemarks = false;
}

void TwsSyntaxParser::RunParse(TNoTerminalNodes& nodes, TParsingResults& results) {
  // A parse keeps the blocks it empties while it backtracks.
  ReturnEmptyBlocks(false);
  FBranchCount = 0;
  results.MaxInputPos = 0;
  FEndPos = FTargetPos > 0 ? std::min(FTargetPos, int(FInput.size())) : int(FInput.size());
  FLastRemarkFound = 0;
  FDepth = 0;
  FStackLimit = wsNativeStackLimit();
  // The first characters of the comment openers (upper case; anything beyond ASCII is
  // always looked at in full).
  FCommentFirsts[0] = FCommentFirsts[1] = 0;
  for (int i = 0; i < FComments.Count(); ++i) {
    const QString& open = FComments.GetItem(i).OpenString;
    if (open.isEmpty()) continue;
    const char16_t c = AsciiUpper(open[0]).unicode();
    if (c < 128)
      FCommentFirsts[c >> 6] |= quint64(1) << (c & 63);
    else
      FCommentFirsts[0] = FCommentFirsts[1] = ~quint64(0);
  }
  PrepareSyntaxCaches();
  FlagGuard parsing(FParsing, true);
  try {
    Match(FSyntax, nodes, 1, false, 0, results);
  } catch (const TwsNestingLimit& limit) {
    results.Result = srIncorrect;
    results.InputPos = limit.InputPos;
    results.NestedTooDeeplyAt = std::max(limit.InputPos, 1);
  }
}

TParsingResults TwsSyntaxParser::CheckLanguage() {
  TParsingResults results;
  Clear();
  FNode->SetwsSyntaxParser(this);
  FNode->SetNoTerminalIndex(0);
  FNode->SetInputInitialPos(1);
  // A parse that ends (or fails) inside an include goes back to the main input.
  struct BackToMainInput {
    TwsSyntaxParser& p;
    ~BackToMainInput() {
      if (p.FSavedInputs.Count() == 0) return;
      p.FInput = p.FSavedInputs.GetItems(0).SavedInputBuffer;
      p.FSavedInputs.Clear();
      p.FCurrentInclude = nullptr;
    }
  } back{*this};
  RunParse(FNode->Nodes(), results);
  FNode->FInputFinalPos = results.InputPos - 1;
  return results;
}

TParsingResults TwsSyntaxParser::CheckExpression() {
  // Matches the start rule without clearing the tree; nodes of rule references go to a
  // temporary list that is discarded afterwards.
  TParsingResults results;
  TNoTerminalNodes scratch(nullptr, this);
  RunParse(scratch, results);
  return results;
}

// ---------------------------------------------------------------- scanning

bool TwsSyntaxParser::ScanSyntaxTree() {
  FStackLimit = wsNativeStackLimit();
  // From here on the tree only shrinks: its memory goes back block by block as it empties.
  FScannedTreeBlocks = FNodePool.BlockCount();
  ReturnEmptyBlocks(true);
  ScanNode(FNode.get());
  return true;
}

void TwsSyntaxParser::ReturnEmptyBlocks(bool v) {
  FNodePool.SetReturnEmptyBlocks(v);
  FArrayPool.SetReturnEmptyBlocks(v);
}

void TwsSyntaxParser::ScanNode(TNoTerminalNode* node) {
  if (!node) return;
  if (Q_UNLIKELY(wsNativeStackLow(FStackLimit))) throw TwsNestingLimit{node->InputInitialPos()};
  FDisableBranching = false;
  if (TNoTerminal* rule = node->NoTerminal(); rule && rule->OnBeforeNodeScan) {
    FScanningInputPos = node->InputInitialPos();
    rule->OnBeforeNodeScan(node);
  }
  if (!FDisableBranching) {
    TNoTerminal* rule = node->NoTerminal();
    TNoTerminalNodes& children = node->Nodes();
    if (rule && rule->ReverseScanning()) {
      for (int i = children.Count() - 1; i >= 0; --i) {
        if (i >= children.Count()) continue;
        ScanChild(children, i);
      }
    } else {
      for (int i = 0; i < children.Count(); ++i) ScanChild(children, i);
    }
  }
  if (TNoTerminal* rule = node->NoTerminal(); rule && rule->OnAfterNodeScan) {
    FScanningInputPos = node->InputFinalPos();
    rule->OnAfterNodeScan(node);
  }
}

void TwsSyntaxParser::ScanChild(TNoTerminalNodes& children, int i) {
  TNoTerminalNode* child = children.GetItem(i);
  ScanNode(child);
  TNoTerminal* rule = child && i < children.Count() && children.GetItem(i) == child ? child->NoTerminal() : nullptr;
  if (!rule || !rule->ReleaseAfterScan()) return;
  // The node stays, without its subtree, moved to a fresh slot: the blocks that held it and
  // its subtree empty and go back to the allocator.
  child->Nodes().Release();
  children.Renew(i);
}

// ---------------------------------------------------------------- node helpers

TNoTerminalNode* TwsSyntaxParser::FindNodeByPosition(int pos) const {
  TNoTerminalNode* node = FNode.get();
  if (pos < node->InputInitialPos() || pos > node->InputFinalPos())
    throw Exception(QStringLiteral("Tentativa de acessar uma posição inexistente no fonte"));
  for (;;) {
    TNoTerminalNode* inner = nullptr;
    for (int i = 0; i < node->Nodes().Count(); ++i) {
      TNoTerminalNode* child = node->Nodes().GetItem(i);
      if (child->InputInitialPos() <= pos && pos <= child->InputFinalPos()) {
        inner = child;
        break;
      }
    }
    if (!inner) return node;
    node = inner;
  }
}

QString TwsSyntaxParser::RebuildFromNodes() {
  std::vector<TNoTerminalNode*> all;
  {
    std::vector<TNoTerminalNode*> stack{FNode.get()};
    while (!stack.empty()) {  // depth first, parents before children
      TNoTerminalNode* n = stack.back();
      stack.pop_back();
      all.push_back(n);
      for (int i = n->Nodes().Count() - 1; i >= 0; --i) stack.push_back(n->Nodes().GetItem(i));
    }
  }
  std::stable_sort(all.begin(), all.end(),
                   [](TNoTerminalNode* a, TNoTerminalNode* b) { return a->InputFinalPos() > b->InputFinalPos(); });
  FTempNodes = &all;
  struct Reset {
    std::vector<TNoTerminalNode*>*& p;
    ~Reset() { p = nullptr; }
  } reset{FTempNodes};
  // Children before parents, so that a parent's new text sees its children's changes.
  std::function<void(TNoTerminalNode*)> visit = [&](TNoTerminalNode* n) {
    for (int i = 0; i < n->Nodes().Count(); ++i) visit(n->Nodes().GetItem(i));
    TNoTerminal* rule = n->NoTerminal();
    if (rule && rule->OnNodeStringChange) {
      QString s = n->InputToken();
      rule->OnNodeStringChange(n, s);
      n->ChangeNodeString(s);
    }
  };
  visit(FNode.get());
  return FInput;
}

bool TwsSyntaxParser::TestInputString(int pos, const QString& s, bool caseSensitive) const {
  if (pos < 1) return false;
  for (int k = 0; k < s.size(); ++k) {
    const qsizetype at = qsizetype(pos) - 1 + k;
    if (at >= FInput.size()) return false;
    const QChar a = FInput[at];
    const QChar b = s[k];
    if (caseSensitive ? a != b : a.toLower() != b.toLower()) return false;
  }
  return true;
}

// ---------------------------------------------------------------- matcher helpers

inline int TwsSyntaxParser::EndOfBuffer() const {
  const int end = FCurrentInclude ? int(FCurrentInclude->InputBuffer.size()) : FEndPos;
  return std::min(end, int(FInput.size()));
}

// Most positions start no comment: one look at the table of openers' first characters, in
// line at every caller.
inline void TwsSyntaxParser::SkipComments(int& pos, TParsingResults& results) {
  if (!FContinueOnRemarks && pos >= 1 && pos <= int(FInput.size())) {
    const char16_t c = AsciiUpper(FInput[pos - 1]).unicode();
    if (c < 128 && !(FCommentFirsts[c >> 6] & (quint64(1) << (c & 63)))) return;
  }
  SkipCommentsAt(pos, results);
}

// End of input; at the end of an include the interrupted input is taken up again.
inline bool TwsSyntaxParser::AtEnd(int& pos, TParsingResults& results) {
  if (Q_LIKELY(FSavedInputs.Count() == 0)) return pos > EndOfBuffer();
  return AtEndOfInclude(pos, results);
}

[[gnu::noinline]] bool TwsSyntaxParser::AtEndOfInclude(int& pos, TParsingResults& results) {
  while (pos > EndOfBuffer() && FSavedInputs.Count() > 0) {
    TSavedInput saved = FSavedInputs.TakeLast();
    FCurrentInclude = saved.SavedInclude;
    pos = saved.SavedInputPosition;
    results.MaxInputPos = saved.SavedMaxInputPosition;
    FInput = std::move(saved.SavedInputBuffer);
    SkipComments(pos, results);
  }
  return pos > EndOfBuffer();
}

// Skips the comments at `pos`; each one is handed to the remark handler when there is one,
// and then the comments right after it too.
[[gnu::noinline]] void TwsSyntaxParser::SkipCommentsAt(int& pos, TParsingResults& results) {
  for (;;) {
    if (pos < 1) pos = 1;
    const int end = EndOfBuffer();
    int found = -1;
    if (pos <= end) {
      const QChar first = AsciiUpper(FInput[pos - 1]);
      for (int i = 0; i < FComments.Count() && found < 0; ++i) {
        const TSyntaxComment& cm = FComments.GetItem(i);
        const QString& open = cm.OpenString;
        if (open.isEmpty() || AsciiUpper(open[0]) != first || pos - 1 + open.size() > end) continue;
        if (!cm.PriorDelims.isEmpty() && pos > 1 && !cm.PriorDelims.contains(FInput[pos - 2])) continue;
        bool same = true;
        for (int k = 1; k < open.size() && same; ++k) same = AsciiUpper(FInput[pos - 1 + k]) == AsciiUpper(open[k]);
        if (same) found = i;
      }
    }
    if (found < 0) {
      if (FContinueOnRemarks && !AtEnd(pos, results)) {
        ++pos;  // skipping a region: everything but remarks is passed over
        continue;
      }
      return;
    }
    const TSyntaxComment& cm = FComments.GetItem(found);
    const int start = pos;
    const int afterOpener = pos + int(cm.OpenString.size());
    const qsizetype closeAt =
        cm.CloseString.isEmpty() ? afterOpener - 1 : FInput.indexOf(cm.CloseString, afterOpener - 1, Qt::CaseInsensitive);
    // Without a closer the comment runs to the end of the input.
    const int newPos = closeAt < 0 ? int(FInput.size()) + 1 : int(closeAt + cm.CloseString.size()) + 1;
    if (OnExtractRemark) {
      {
        FlagGuard processing(FProcessingRemarks, true);
        FCurrentInputPos = newPos;
        FCurrentMaxInputPos = results.MaxInputPos;
        FLastRemarkFound = newPos - 1;
        OnExtractRemark(this, start, newPos - 1);
        pos = std::max(FCurrentInputPos, 1);
        results.MaxInputPos = FCurrentMaxInputPos;
      }
      continue;  // adjacent remarks are all handed out
    }
    pos = newPos;
    if (FContinueOnRemarks && !AtEnd(pos, results)) continue;
    return;
  }
}

void TwsSyntaxParser::RefuseNodeTree(TNoTerminalNode* node) {
  // Last created first: the node's descendants, last to first, then the node.
  TNoTerminalNodes& children = node->Nodes();
  for (int i = children.Count() - 1; i >= 0; --i) RefuseNodeTree(children.GetItem(i));
  OnRefuseNode(node);
}

// Backtracking: the nodes an attempt added since `count` are removed, last to first.
[[gnu::noinline]] void TwsSyntaxParser::RemoveNodesFrom(TNoTerminalNodes& nodes, int count) {
  while (nodes.Count() > count) {
    if (OnRefuseNode) RefuseNodeTree(nodes.GetItem(nodes.Count() - 1));
    nodes.DeleteLast();
  }
}

// An attempt that began before the last remark handed out failed: the remarks read during it
// are taken back.
[[gnu::noinline]] void TwsSyntaxParser::CheckRefusedRemarks(int pos) {
  if (pos < FLastRemarkFound) {
    if (OnRefuseRemarks) OnRefuseRemarks(FCurrentInclude, pos);
    FLastRemarkFound = 0;
  }
}

[[gnu::noinline]] void TwsSyntaxParser::GrammarError(const char* text, int ruleIndex) const {
  const TNoTerminal* rule = FNoTerminals.GetItem(ruleIndex);
  throw EParserError(QString::fromLatin1(text).arg(rule ? rule->IdS() : QString()));
}

// ---------------------------------------------------------------- the matcher

// State of one matcher invocation, in one record (the matcher recurses deeply).
struct TwsSyntaxParser::MatchState {
  int inputPos;
  int patPos;  // 0-based here; reported 1-based
  TSyntaxResult state;
  QChar suggestion;
  bool suggestionOn;
  bool running;
  int failRule;
};

// Kinds 5 to 14, which match characters and never recurse (kept out of Match so that the
// recursive frame stays small).
[[gnu::noinline]] void TwsSyntaxParser::MatchTerminal(int kind, int lexeme, QChar c, int elemPat, int elemInput, int ruleIndex,
                                    TNoTerminalNodes& nodes, MatchState& m, TParsingResults& results) {
  auto fail = [&m, elemPat](TSyntaxResult r, int at) {
    m.state = r;
    m.inputPos = at;
    m.patPos = elemPat;
    m.running = false;
  };
  // Kinds 5-8, 10-12 consume one character when read; comments after it are skipped
  // (not after the opening delimiter of a string or a custom character).
  bool endFlag = false;
  QChar ch;
  if (kind == 5 || kind == 6 || kind == 7 || kind == 8 || kind == 10 || kind == 11 || kind == 12) {
    if (AtEnd(m.inputPos, results)) {
      endFlag = true;
    } else {
      ch = FInput[m.inputPos - 1];
      ++m.inputPos;
      if (kind != 10 && kind != 12) SkipComments(m.inputPos, results);
    }
  }

  switch (kind) {
    case 5:    // # digit
    case 6: {  // @ letter or "_"
      if (endFlag) {
        fail(srIncomplete, elemInput);
        break;
      }
      const char16_t u = AsciiUpper(ch).unicode();
      const bool ok = kind == 5 ? (u >= u'0' && u <= u'9')
                                : (u == u'_' || (u >= u'A' && u <= u'Z') || (FAllowUnicodeIds && ch.isLetter()));
      if (!ok) fail(srIncorrect, elemInput);
      else m.suggestionOn = true;
      break;
    }

    case 7:  // ~ word end
      if (endFlag) {
        fail(srIncomplete, elemInput);
      } else if (IsBlank(ch)) {
        m.suggestionOn = true;
      } else if (ch == u'(' || ch == u';') {
        m.inputPos = elemInput;  // given back to what follows
      } else {
        fail(srIncorrect, elemInput);
      }
      break;

    case 8:  // any other character, ASCII case ignored
      if (endFlag) {
        if (m.suggestionOn) m.suggestion = c;
        fail(srIncomplete, elemInput);
      } else if (AsciiUpper(ch) != AsciiUpper(c)) {
        fail(srIncorrect, elemInput);
      } else {
        m.suggestionOn = true;
      }
      break;

    case 9:  // blank: optional white space
      while (!AtEnd(m.inputPos, results) && IsBlank(FInput[m.inputPos - 1])) {
        ++m.inputPos;
        SkipComments(m.inputPos, results);
      }
      m.suggestionOn = false;
      break;

    case 10: {  // $ string literal; a doubled delimiter stands for one
      if (endFlag) {
        m.suggestion = QChar();
        fail(srIncomplete, elemInput);
        break;
      }
      if (ch != FStringDelimitter) {
        fail(srIncorrect, elemInput);
        break;
      }
      bool closed = false;
      while (!AtEnd(m.inputPos, results)) {
        const QChar d = FInput[m.inputPos - 1];
        ++m.inputPos;
        if (d != FStringDelimitter) continue;
        if (m.inputPos <= EndOfBuffer() && FInput[m.inputPos - 1] == FStringDelimitter) {
          ++m.inputPos;
          continue;
        }
        closed = true;
        break;
      }
      if (!closed) fail(srIncomplete, elemInput);
      break;
    }

    case 11:  // % any character
      if (endFlag) fail(srIncomplete, elemInput);
      else m.suggestionOn = false;
      break;

    case 12: {  // &d custom lexeme, & alone: the rule's accept callback
      if (endFlag) {
        fail(srIncomplete, elemInput);
        break;
      }
      bool ok = false;
      if (lexeme >= 0) {
        ok = FCustomLexemes[size_t(lexeme)].contains(ch);
      } else if (TNoTerminal* rule = FNoTerminals.GetItem(ruleIndex); rule && rule->OnAcceptCharacter) {
        ok = rule->OnAcceptCharacter(nodes.Node(), m.inputPos - 1);
      }
      if (!ok) fail(srIncorrect, elemInput);
      else m.suggestionOn = true;
      break;
    }

    case 13: {  // blank + "\": white space holding a line break
      if (AtEnd(m.inputPos, results)) {
        fail(srIncomplete, elemInput);
        break;
      }
      if (!IsBlank(FInput[m.inputPos - 1])) {
        fail(srIncorrect, elemInput - 1);
        break;
      }
      bool lineBreak = false;
      while (!AtEnd(m.inputPos, results) && IsBlank(FInput[m.inputPos - 1])) {
        if (IsLineBreak(FInput[m.inputPos - 1])) lineBreak = true;
        ++m.inputPos;
        SkipComments(m.inputPos, results);
      }
      if (!lineBreak) fail(srIncorrect, elemInput - 1);
      break;
    }

    case 14: {  // blank + "^": white space without a line break
      if (AtEnd(m.inputPos, results)) {
        fail(srIncomplete, elemInput);
        break;
      }
      const QChar first = FInput[m.inputPos - 1];
      if (!IsBlank(first) || IsLineBreak(first)) {
        fail(srIncorrect, elemInput - 1);
        break;
      }
      while (!AtEnd(m.inputPos, results) && IsBlank(FInput[m.inputPos - 1])) {
        if (IsLineBreak(FInput[m.inputPos - 1])) {
          fail(srIncorrect, elemInput - 1);
          break;
        }
        ++m.inputPos;
      }
      break;
    }

    default: break;
  }
}


// A failing element leaves the input at its start and the pattern at the element.
void TwsSyntaxParser::FailElement(MatchState& m, int elemPat, TSyntaxResult r, int at) {
  m.state = r;
  m.inputPos = at;
  m.patPos = elemPat;
  m.running = false;
}

// The node hooks, out of line: a call through std::function takes the address of its
// argument, which would keep a slot in MatchRule's frame.
[[gnu::noinline]] void TwsSyntaxParser::NotifyNewNode(TNoTerminalNode* node) { OnNewNode(node); }
[[gnu::noinline]] bool TwsSyntaxParser::AcceptNode(TNoTerminal* rule, TNoTerminalNode* node) {
  return rule->OnAcceptNode(node);
}

// The recursive elements, each in a frame of its own so that the frame of Match, which every
// level of nesting takes, stays small.

// The text of the bracketed group that opens at `patPos` - 1, up to its closing bracket.
inline TwsSyntaxParser::SyntaxCache* TwsSyntaxParser::CacheFor(QStringView pattern, int ruleIndex,
                                                                 qsizetype& offset) const {
  if (unsigned(ruleIndex) >= FSyntaxCaches.size()) return nullptr;
  SyntaxCache& cache = FSyntaxCaches[size_t(ruleIndex)];
  // Only a pattern that lies inside the rule's own syntax text shares its positions.
  if (pattern.data() < cache.Base || pattern.data() + pattern.size() > cache.Base + cache.Size) return nullptr;
  offset = pattern.data() - cache.Base;
  return &cache;
}

// Before a parse: every rule's entry views its present syntax (rule texts cannot change while
// a parse reads them); a new or changed syntax starts with no answers.
void TwsSyntaxParser::PrepareSyntaxCaches() {
  FSyntaxCaches.resize(size_t(FNoTerminals.Count()));
  for (int i = 0; i < FNoTerminals.Count(); ++i) {
    const TNoTerminal* rule = FNoTerminals.GetItem(i);
    SyntaxCache& cache = FSyntaxCaches[size_t(i)];
    const QString& syntax = rule->Syntax();
    if (cache.Stamp == rule->SyntaxStamp() && cache.Base == syntax.constData() && cache.Size == syntax.size()) continue;
    cache.Stamp = rule->SyntaxStamp();
    cache.Base = syntax.constData();
    cache.Size = syntax.size();
    cache.CloseAt.assign(size_t(cache.Size) + 1, 0);
    cache.Bars.assign(size_t(cache.Size) + 1, 0);
    cache.AltEnd.assign(size_t(cache.Size) + 1, 0);
  }
}

// The first closing bracket after `from` in the whole rule text is the one a scan of the pattern
// finds too when it lies inside the pattern (the scan reads the same characters in the same
// state up to it); otherwise the pattern's own scan answers.
inline TwsSyntaxParser::ClosingAnswer TwsSyntaxParser::CachedClosing(QStringView pattern, int from, QChar open,
                                                                     QChar close, int ruleIndex) const {
  qsizetype offset = 0;
  SyntaxCache* cache = CacheFor(pattern, ruleIndex, offset);
  if (!cache || from < 0 || from > pattern.size() || from == 0 || pattern[from - 1] != open) {
    const Closing c = FindClosing(pattern, from, open, close);
    return {c.at, c.bars};
  }
  const size_t key = size_t(offset + from);
  qint32& known = cache->CloseAt[key];
  if (known == 0) {
    const Closing c = FindClosing(QStringView(cache->Base, cache->Size), int(key), open, close);
    known = c.at < 0 ? -1 : c.at + 1;
    cache->Bars[key] = c.bars;
  }
  if (known > 0 && known - 1 - offset < pattern.size()) return {int(known - 1 - offset), cache->Bars[key]};
  const Closing c = FindClosing(pattern, from, open, close);
  return {c.at, c.bars};
}

inline int TwsSyntaxParser::CachedAlternativeEnd(QStringView group, int from, int ruleIndex) const {
  qsizetype offset = 0;
  SyntaxCache* cache = CacheFor(group, ruleIndex, offset);
  if (!cache || from < 0 || from > group.size()) return AlternativeEnd(group, from);
  const size_t key = size_t(offset + from);
  qint32& known = cache->AltEnd[key];
  if (known == 0) {
    const int at = AlternativeEnd(QStringView(cache->Base, cache->Size), int(key));
    known = at >= cache->Size ? -1 : at + 1;
  }
  // A "|" beyond the group belongs to an enclosing one: the alternative ends with the group.
  if (known > 0 && known - 1 - offset < group.size()) return int(known - 1 - offset);
  return int(group.size());
}

TwsSyntaxParser::GroupText TwsSyntaxParser::FindGroup(QStringView pattern, int patPos, QChar open, QChar close,
                                                      int ruleIndex) const {
  const ClosingAnswer closing0 = CachedClosing(pattern, patPos, open, close, ruleIndex);
  const Closing closing{closing0.At, closing0.Bars};
  if (closing.at < 0) GrammarError("Incorrect grammar. Subexpression not terminated on '%1'", ruleIndex);
  const QStringView sub = pattern.mid(patPos, closing.at - patPos);
  if (sub.isEmpty()) GrammarError("Incorrect grammar. Subexpression is empty on '%1'", ruleIndex);
  return {sub, closing.at, closing.bars};
}

// [x] optional.
[[gnu::noinline]] void TwsSyntaxParser::MatchOptional(QStringView pattern, int elemPat, int elemInput, int ruleIndex,
                                                      TNoTerminalNodes& nodes, MatchState& m, TParsingResults& results) {
  const GroupText group = FindGroup(pattern, m.patPos, pattern[elemPat], u']', ruleIndex);
  const int closeAt = group.CloseAt;
  const QStringView sub = group.Text;
  const int count = nodes.Count();
  Match(sub, nodes, m.inputPos, false, ruleIndex, results);
  if (Succeeded(results.Result, FTargetPos)) {
    m.inputPos = results.InputPos;
    m.suggestionOn = true;
    FLastRemarkFound = 0;
  } else {  // nothing matched: go on at the element's start
    RemoveNodesFrom(nodes, count);
    CheckRefusedRemarks(elemInput);
    m.inputPos = elemInput;
    m.suggestionOn = false;
  }
  m.patPos = closeAt + 1;
}

// (x) repetition.
[[gnu::noinline]] void TwsSyntaxParser::MatchRepetition(QStringView pattern, int elemPat, int elemInput, int ruleIndex,
                                                        TNoTerminalNodes& nodes, MatchState& m, TParsingResults& results) {
  const GroupText group = FindGroup(pattern, m.patPos, pattern[elemPat], u')', ruleIndex);
  const int closeAt = group.CloseAt;
  const QStringView sub = group.Text;
  int count = nodes.Count();
  Match(sub, nodes, m.inputPos, false, ruleIndex, results);
  if (!Succeeded(results.Result, FTargetPos)) {  // the first attempt must match
    RemoveNodesFrom(nodes, count);
    CheckRefusedRemarks(elemInput);
    if (m.suggestionOn) m.suggestion = results.Suggestion;
    FailElement(m, elemPat, results.Result, results.InputPos);
    return;
  }
  m.inputPos = results.InputPos;
  FLastRemarkFound = 0;
  for (;;) {  // greedy: repeat while attempts match; the failing one is undone
    if (FTargetPos > 0 && AtEnd(m.inputPos, results)) break;
    const int before = m.inputPos;
    count = nodes.Count();
    Match(sub, nodes, m.inputPos, false, ruleIndex, results);
    if (!Succeeded(results.Result, FTargetPos)) {
      RemoveNodesFrom(nodes, count);
      CheckRefusedRemarks(before);
      break;
    }
    FLastRemarkFound = 0;
    // An attempt that matched without consuming input would repeat for ever.
    if (results.InputPos <= before) break;
    m.inputPos = results.InputPos;
  }
  m.suggestionOn = false;
  m.patPos = closeAt + 1;
}

// {a|b|..} alternatives: the first that matches.
[[gnu::noinline]] void TwsSyntaxParser::MatchAlternatives(QStringView pattern, int elemPat, int elemInput, int ruleIndex,
                                                          TNoTerminalNodes& nodes, MatchState& m, TParsingResults& results) {
  const GroupText group = FindGroup(pattern, m.patPos, pattern[elemPat], u'}', ruleIndex);
  const int closeAt = group.CloseAt;
  const QStringView sub = group.Text;
  const int bars = group.Bars;
  if (bars + 1 > kMaxAlternatives)
    GrammarError("Incorrect grammar. Too many alternatives on '%1'", ruleIndex);
  bool matched = false;
  bool first = true;
  TSyntaxResult mergedResult = srNotDefined;
  int mergedInput = elemInput;
  QChar mergedSuggestion;
  for (int from = 0; from <= sub.size();) {  // left to right; the first match wins
    const int to = CachedAlternativeEnd(sub, from, ruleIndex);
    const int count = nodes.Count();
    Match(sub.mid(from, to - from), nodes, elemInput, false, ruleIndex, results);
    if (Succeeded(results.Result, FTargetPos)) {
      matched = true;
      m.inputPos = results.InputPos;
      break;
    }
    RemoveNodesFrom(nodes, count);
    CheckRefusedRemarks(elemInput);
    if (first) {
      first = false;
      mergedResult = results.Result;
      mergedInput = results.InputPos;
      mergedSuggestion = results.Suggestion;
    } else if (results.Result != mergedResult || results.Result == srIncorrect ||
               mergedResult == srIncorrect) {
      if (results.InputPos != mergedInput) mergedInput = elemInput;
      mergedResult = srIncorrect;
      mergedSuggestion = QChar();
    } else if (results.Suggestion != mergedSuggestion) {
      mergedSuggestion = QChar();
    }
    from = to + 1;
  }
  if (matched) {
    m.suggestionOn = true;
    FLastRemarkFound = 0;
    m.patPos = closeAt + 1;
  } else {
    if (m.suggestionOn) m.suggestion = mergedSuggestion;
    FailElement(m, elemPat, mergedResult, mergedInput);
  }
}

// <n> rule reference: makes a node.
[[gnu::noinline]] void TwsSyntaxParser::MatchRule(QStringView pattern, int elemPat, int elemInput, int ruleIndex,
                                                  TNoTerminalNodes& nodes, MatchState& m, TParsingResults& results) {
  const int closeAt = CachedClosing(pattern, m.patPos, u'<', u'>', ruleIndex).At;
  if (closeAt < 0) GrammarError("Incorrect grammar. Subexpression not terminated on '%1'", ruleIndex);
  const QStringView ref = pattern.mid(m.patPos, closeAt - m.patPos);
  if (ref.isEmpty()) GrammarError("Incorrect grammar. Subexpression is empty on '%1'", ruleIndex);
  const int index = RuleIndexOf(ref);
  TNoTerminal* rule = FNoTerminals.GetItem(index);
  if (!rule) GrammarError("Incorrect grammar. Unknown rule referenced on '%1'", ruleIndex);

  const int count = nodes.Count();
  TNoTerminalNode* node = nodes.Add(index);
  node->SetInputInitialPos(m.inputPos);
  if (OnNewNode) NotifyNewNode(node);
  Match(rule->Syntax(), node->Nodes(), m.inputPos, false, index, results);
  node->SetInputFinalPos(results.InputPos - 1);
  TSyntaxResult r = results.Result;
  if (Succeeded(r, FTargetPos) && rule->OnAcceptNode && !AcceptNode(rule, node)) r = srIncorrect;
  if (Succeeded(r, FTargetPos)) {
    m.inputPos = results.InputPos;
    m.suggestionOn = true;
    FLastRemarkFound = 0;
    m.patPos = closeAt + 1;
  } else {
    RemoveNodesFrom(nodes, count);
    CheckRefusedRemarks(elemInput);
    if (m.suggestionOn) m.suggestion = results.Suggestion;
    m.failRule = index;
    FailElement(m, elemPat, r, results.InputPos);
  }
}

// "text" literal, character by character.
[[gnu::noinline]] void TwsSyntaxParser::MatchLiteral(QStringView pattern, int elemPat, int elemInput, int ruleIndex,
                                                     TNoTerminalNodes& nodes, MatchState& m, TParsingResults& results) {
  const int closeAt = int(pattern.indexOf(u'"', m.patPos));
  if (closeAt < 0) GrammarError("Incorrect grammar. Literal string not terminated on '%1'", ruleIndex);
  Match(pattern.mid(m.patPos, closeAt - m.patPos), nodes, m.inputPos, true, ruleIndex, results);
  if (results.Result == srCorrect || results.Result == srOverFlow) {
    m.inputPos = results.InputPos;
    m.suggestionOn = true;
    CheckRefusedRemarks(elemInput);
    m.patPos = closeAt + 1;
  } else {
    FLastRemarkFound = 0;
    if (m.suggestionOn) m.suggestion = results.Suggestion;
    FailElement(m, elemPat, results.Result, results.InputPos);
  }
}

// Matches `pattern` (a rule's syntax or the text of a bracketed element) at `inputPos`,
// appending the nodes of rule references to `nodes`. The outcome goes to `results`: the
// state, the input and pattern positions where matching stopped, the suggestion; a state
// other than srCorrect beyond the furthest position so far also records that position.
void TwsSyntaxParser::Match(QStringView pattern, TNoTerminalNodes& nodes, int startPos, bool literalMode,
                            int ruleIndex, TParsingResults& results) {
  ++FBranchCount;
  ++FDepth;  // an exception leaves it raised; every parse starts again from 0

  // Nested too deeply to go on safely: the whole parse stops here.
  if (Q_UNLIKELY(wsNativeStackLow(FStackLimit))) throw TwsNestingLimit{startPos};
  MatchState m{startPos, 0, srNotDefined, QChar(), true, true, ruleIndex};
  SkipComments(m.inputPos, results);

  while (m.running) {
    const int elemPat = m.patPos;
    const int elemInput = m.inputPos;

    if (m.patPos >= pattern.size()) {  // pattern exhausted
      m.state = AtEnd(m.inputPos, results) ? srCorrect : srOverFlow;
      break;
    }

    const QChar c = pattern[m.patPos++];
    int kind = 8;
    int lexeme = -1;
    if (!literalMode) {
      switch (c.unicode()) {
        case u'[': kind = 0; break;
        case u'(': kind = 1; break;
        case u'{': kind = 2; break;
        case u'<': kind = 3; break;
        case u'"': kind = 4; break;
        case u'#': kind = 5; break;
        case u'@': kind = 6; break;
        case u'~': kind = 7; break;
        case u'$': kind = 10; break;
        case u'%': kind = 11; break;
        case u'&':
          kind = 12;
          if (m.patPos < pattern.size() && pattern[m.patPos] >= u'0' && pattern[m.patPos] <= u'9')
            lexeme = pattern[m.patPos++].unicode() - u'0';
          break;
        case u' ':
          kind = 9;
          if (m.patPos < pattern.size() && pattern[m.patPos] == u'\\') {
            kind = 13;
            ++m.patPos;
          } else if (m.patPos < pattern.size() && pattern[m.patPos] == u'^') {
            kind = 14;
            ++m.patPos;
          }
          break;
        default: break;
      }
    }

    switch (kind) {
      case 0:  // [x] optional
        MatchOptional(pattern, elemPat, elemInput, ruleIndex, nodes, m, results);
        break;
      case 1:  // (x) repetition
        MatchRepetition(pattern, elemPat, elemInput, ruleIndex, nodes, m, results);
        break;
      case 2:  // {a|b|..} alternatives
        MatchAlternatives(pattern, elemPat, elemInput, ruleIndex, nodes, m, results);
        break;
      case 3:  // <n> rule reference
        MatchRule(pattern, elemPat, elemInput, ruleIndex, nodes, m, results);
        break;
      case 4:  // "text" literal
        MatchLiteral(pattern, elemPat, elemInput, ruleIndex, nodes, m, results);
        break;
      default:  // kinds 5-14: characters
        MatchTerminal(kind, lexeme, c, elemPat, elemInput, ruleIndex, nodes, m, results);
        break;
    }
  }

  results.Result = m.state;
  results.InputPos = m.inputPos;
  results.SyntaxPos = m.patPos + 1;
  results.Suggestion = m.suggestion;
  if (m.state != srCorrect && m.inputPos > results.MaxInputPos) {
    results.NoTerminalIndex = m.failRule;
    results.MaxInputPos = m.inputPos;
    results.LastResult = m.state;
  }
  --FDepth;
}
