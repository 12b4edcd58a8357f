// TwsSyntaxParser: the generic, grammar-driven parser of the script languages.
//
// A language hands it a grammar text (one rule per line, "<name>flags:syntax"); the parser
// matches the source against the start rule by backtracking and builds a tree of
// TNoTerminalNode, one node per matched rule reference. Walking the tree (ScanSyntaxTree)
// fires the callbacks the language attached to the rules. Comments are skipped by the
// parser itself and can be handed to the host as remarks.
//
// Element kinds of the syntax notation (the numbers the matcher uses):
//   0 [..] optional        1 (..) repetition        2 {a|b|..} alternatives (max 30)
//   3 <rule> reference     4 "text" literal          5 # digit      6 @ letter or "_"
//   7 ~ word end           8 other char, ASCII case ignored          9 blank: optional white space
//  10 $ string literal    11 % any character        12 &d custom lexeme d / & accept callback
//  13 blank + "\": white space with a line break    14 blank + "^": white space without one
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/compiler/node_pool.h"
#include "engine/compiler/syntax_tree.h"

class TwsSyntaxParser {
public:
  using TExtractRemarkEvent = std::function<void(TwsSyntaxParser* parser, int startPos, int finalPos)>;
  using TRefuseInputEvent = std::function<void(TInclude* include, int inputPos)>;
  using TIncludeInputEvent =
      std::function<void(TwsSyntaxParser* parser, const QString& name, QString& inputBuffer, void*& infoObject)>;

  // Pattern matches and the tree scan nest as deep as the input; when the thread's native
  // stack runs low (native_stack.h) the parse ends with results.NestedTooDeeplyAt set to the
  // input position reached (the scan throws TwsNestingLimit), instead of exhausting the stack.

  TwsSyntaxParser();
  ~TwsSyntaxParser();
  TwsSyntaxParser(const TwsSyntaxParser&) = delete;
  TwsSyntaxParser& operator=(const TwsSyntaxParser&) = delete;

  // --- grammar and input
  const QStringList& Grammar() const { return FGrammar; }
  // Loads the rules; the start rule is the first line.
  void SetGrammar(const QStringList& lines);
  // Splits at CR LF, LF or CR (a trailing break adds no line) and loads the rules.
  void SetGrammarText(const QString& text);
  TNoTerminals& NoTerminals() { return FNoTerminals; }
  const TNoTerminals& NoTerminals() const { return FNoTerminals; }

  const QStringList& Strings() const { return FStrings; }
  // The source lines; Input becomes the lines with CR LF after each.
  void SetStrings(const QStringList& lines);
  void SetStringsText(const QString& text);
  // The text of the buffer being read (an include's while one is current).
  const QString& Input() const { return FInput; }
  // Only inside a remark handler.
  void SetInput(const QString& s);
  // The main input, also while an include is being read.
  const QString& MainInput() const;

  // --- parsing
  TParsingResults CheckLanguage();
  TParsingResults CheckExpression();
  bool ScanSyntaxTree();
  void ScanNode(TNoTerminalNode* node);
  void Clear();
  // Drops the syntax tree and its memory (the input and includes stay); a compiled unit calls
  // this once code generation is done with the tree.
  void ReleaseTree();
  TNoTerminalNode* Node() const { return FNode.get(); }
  int Effort() const { return FBranchCount; }
  bool Parsing() const { return FParsing; }

  int ScanningInputPos() const { return FScanningInputPos; }
  bool DisableBranching() const { return FDisableBranching; }
  void SetDisableBranching(bool v) { FDisableBranching = v; }

  // --- node helpers
  TNoTerminalNode* FindNodeByPosition(int pos) const;
  QString RebuildFromNodes();
  bool TestInputString(int pos, const QString& s, bool caseSensitive) const;

  // --- lexical settings
  TSyntaxComments& Comments() { return FComments; }
  const TSyntaxComments& Comments() const { return FComments; }
  QChar StringDelimitter() const { return FStringDelimitter; }
  void SetStringDelimitter(QChar c) { FStringDelimitter = c; }
  QString GetCustomLexeme(int i) const;
  void SetCustomLexeme(int i, const QString& value);
  bool AllowUnicodeIds() const { return FAllowUnicodeIds; }
  void SetAllowUnicodeIds(bool v) { FAllowUnicodeIds = v; }
  int TargetPos() const { return FTargetPos; }
  void SetTargetPos(int v) { FTargetPos = v; }

  // --- remarks and includes
  bool ProcessingRemarks() const { return FProcessingRemarks; }
  bool ContinueOnRemarks() const { return FContinueOnRemarks; }
  void SetContinueOnRemarks(bool v);
  int CurrentInputPos() const { return FCurrentInputPos; }
  void SetCurrentInputPos(int v);
  int CurrentMaxInputPos() const { return FCurrentMaxInputPos; }
  void SetCurrentMaxInputPos(int v);
  TInclude* CurrentInclude() const { return FCurrentInclude; }
  // Switches to an include (only inside a remark handler).
  void IncludeInput(const QString& name);
  const TIncludes& Includes() const { return FIncludes; }

  TExtractRemarkEvent OnExtractRemark;
  TNodeNotifyEvent OnRefuseNode;
  TRefuseInputEvent OnRefuseRemarks;
  TIncludeInputEvent OnIncludeInput;
  TNodeNotifyEvent OnNewNode;

private:
  friend class TNoTerminalNode;
  friend class TNoTerminalNodes;

  // One matcher invocation: `pattern` into `nodes` from `inputPos` (see parser.cpp).
  void Match(QStringView pattern, TNoTerminalNodes& nodes, int inputPos, bool literalMode, int ruleIndex,
             TParsingResults& results);
  struct MatchState;
  static void FailElement(MatchState& m, int elemPat, TSyntaxResult r, int at);
  void NotifyNewNode(TNoTerminalNode* node);
  bool AcceptNode(TNoTerminal* rule, TNoTerminalNode* node);
  struct GroupText {
    QStringView Text;
    int CloseAt;
    int Bars;
  };
  GroupText FindGroup(QStringView pattern, int patPos, QChar open, QChar close, int ruleIndex) const;
  // FindClosing's answer for a pattern that views rule `ruleIndex`'s syntax, remembered per
  // position of that syntax (the matcher asks the same questions at every attempt).
  struct ClosingAnswer {
    int At;    // index in `pattern` of the closing bracket, -1 when none
    int Bars;  // top-level "|" before it (braces only)
  };
  inline ClosingAnswer CachedClosing(QStringView pattern, int from, QChar open, QChar close, int ruleIndex) const;
  // End (exclusive) of the alternative that begins at `from` in a group's text, remembered alike.
  inline int CachedAlternativeEnd(QStringView group, int from, int ruleIndex) const;
  struct SyntaxCache {
    quint64 Stamp = 0;            // the rule syntax the entries belong to
    const QChar* Base = nullptr;
    qsizetype Size = 0;
    std::vector<qint32> CloseAt;  // per position after an opener: absolute closing index + 1, 0 unknown, -1 none
    std::vector<qint32> Bars;
    std::vector<qint32> AltEnd;   // per position: absolute index of the next top-level "|" + 1, 0 unknown, -1 none
  };
  // Null when the pattern does not view that rule's syntax; `offset` is the pattern's start in it.
  inline SyntaxCache* CacheFor(QStringView pattern, int ruleIndex, qsizetype& offset) const;
  void PrepareSyntaxCaches();
  mutable std::vector<SyntaxCache> FSyntaxCaches;
  void MatchOptional(QStringView pattern, int elemPat, int elemInput, int ruleIndex, TNoTerminalNodes& nodes,
                     MatchState& m, TParsingResults& results);
  void MatchRepetition(QStringView pattern, int elemPat, int elemInput, int ruleIndex, TNoTerminalNodes& nodes,
                       MatchState& m, TParsingResults& results);
  void MatchAlternatives(QStringView pattern, int elemPat, int elemInput, int ruleIndex, TNoTerminalNodes& nodes,
                         MatchState& m, TParsingResults& results);
  void MatchRule(QStringView pattern, int elemPat, int elemInput, int ruleIndex, TNoTerminalNodes& nodes,
                 MatchState& m, TParsingResults& results);
  void MatchLiteral(QStringView pattern, int elemPat, int elemInput, int ruleIndex, TNoTerminalNodes& nodes,
                    MatchState& m, TParsingResults& results);
  void MatchTerminal(int kind, int lexeme, QChar c, int elemPat, int elemInput, int ruleIndex,
                     TNoTerminalNodes& nodes, MatchState& m, TParsingResults& results);
  inline void SkipComments(int& pos, TParsingResults& results);
  void SkipCommentsAt(int& pos, TParsingResults& results);
  inline bool AtEnd(int& pos, TParsingResults& results);
  bool AtEndOfInclude(int& pos, TParsingResults& results);
  inline int EndOfBuffer() const;
  void RemoveNodesFrom(TNoTerminalNodes& nodes, int count);
  void RefuseNodeTree(TNoTerminalNode* node);
  void CheckRefusedRemarks(int pos);
  [[noreturn]] void GrammarError(const char* text, int ruleIndex) const;
  void RunParse(TNoTerminalNodes& nodes, TParsingResults& results);
  void ReturnEmptyBlocks(bool v);
  void ScanChild(TNoTerminalNodes& children, int i);
  void InputChanged();

  bool FParsing = false;
  int FBranchCount = 0;
  // Before FNode: they outlive the tree.
  TNodePool FNodePool{sizeof(TNoTerminalNode), alignof(TNoTerminalNode)};
  // Node blocks of the tree when its scan began; from about 10 MB of tree on, releasing it
  // hands the free memory back to the system.
  std::size_t FScannedTreeBlocks = 0;
  static constexpr std::size_t kTrimAfterTreeBlocks = 200;
  TPointerArrayPool FArrayPool;
  std::unique_ptr<TNoTerminalNode> FNode;
  TNoTerminals FNoTerminals;
  QString FSyntax;
  QStringList FGrammar;
  QString FInput;
  QStringList FStrings;
  int FScanningInputPos = 0;
  bool FDisableBranching = false;
  QChar FStringDelimitter = u'\'';
  std::array<QString, 10> FCustomLexemes;
  int FCurrentInputPos = 0;
  int FCurrentMaxInputPos = 0;
  int FEndPos = 0;
  int FTargetPos = 0;
  TSyntaxComments FComments;
  bool FContinueOnRemarks = false;
  TSavedInputs FSavedInputs;
  TInclude* FCurrentInclude = nullptr;
  bool FProcessingRemarks = false;
  TIncludes FIncludes;
  int FLastRemarkFound = 0;
  bool FAllowUnicodeIds = false;
  std::vector<TNoTerminalNode*>* FTempNodes = nullptr;
  int FDepth = 0;
  std::uintptr_t FStackLimit = 0;
  // Bit c set: some comment opener starts with the ASCII character c (upper case).
  quint64 FCommentFirsts[2] = {~quint64(0), ~quint64(0)};
};
