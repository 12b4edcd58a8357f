// The data the grammar-driven parser works on: rules, syntax-tree nodes, comment pairs,
// include buffers and the shared result record of one parse.
//
// Positions are 1-based character positions in the buffer a node was read from (the
// parser's main input, or an include's buffer).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TwsSyntaxParser;
class TNoTerminal;
class TNoTerminals;
class TNoTerminalNode;
class TNoTerminalNodes;
class TInclude;

// Outcome of matching a pattern.
enum TSyntaxResult {
  srNotDefined = 0,
  srCorrect = 1,     // the pattern matched and the input is at its end
  srIncomplete = 2,  // the input ended inside the pattern
  srOverFlow = 3,    // the pattern matched and input remains
  srIncorrect = 4,   // mismatch
};

// Shared by a whole parse.
struct TParsingResults {
  TSyntaxResult Result = srNotDefined;
  QChar Suggestion;  // next expected character, null when none
  int InputPos = 0;
  int SyntaxPos = 0;
  int NoTerminalIndex = 0;
  int MaxInputPos = 0;  // furthest position an attempt reached without finishing the input
  TSyntaxResult LastResult = srNotDefined;
  // Input position where the native stack ran low and the parse stopped (0: it did not).
  int NestedTooDeeplyAt = 0;
};

// Thrown by the matcher and the tree scan when the native stack runs low at input
// position InputPos.
struct TwsNestingLimit {
  int InputPos;
};

using TNodeScanProc = std::function<void(TNoTerminalNode* node)>;
using TAcceptNodeProc = std::function<bool(TNoTerminalNode* node)>;
using TAcceptCharProc = std::function<bool(TNoTerminalNode* node, int currentPos)>;
using TNodeStringChangeProc = std::function<void(TNoTerminalNode* node, QString& s)>;
using TNodeNotifyEvent = std::function<void(TNoTerminalNode* node)>;

// One grammar rule.
class TNoTerminal {
public:
  TNoTerminal(TNoTerminals* owner, QString idS, QString syntaxText);

  const QString& IdS() const { return FIdS; }
  // Syntax with every "<name>" replaced by "<index>".
  const QString& Syntax() const { return FSyntax; }
  void SetSyntax(const QString& s) {
    FSyntax = s;
    FSyntaxStamp = NewSyntaxStamp();
  }
  // Differs for every syntax text a rule object was given (process-wide), so that what the
  // matcher remembers about a syntax is never taken for another's.
  quint64 SyntaxStamp() const { return FSyntaxStamp; }
  // Syntax as written in the grammar.
  const QString& SyntaxText() const { return FSyntaxText; }
  TNoTerminals* NoTerminals() const { return FOwner; }

  bool ReverseScanning() const { return FReverseScanning; }
  void SetReverseScanning(bool v) { FReverseScanning = v; }
  // The tree scan drops a node's subtree once the node is scanned: for rules (routines) whose
  // subtree nothing reads again, so that a unit's tree need not be whole while its code is
  // built.
  bool ReleaseAfterScan() const { return FReleaseAfterScan; }
  void SetReleaseAfterScan(bool v) { FReleaseAfterScan = v; }

  TNodeScanProc OnBeforeNodeScan;
  TNodeScanProc OnAfterNodeScan;
  TAcceptNodeProc OnAcceptNode;
  TAcceptCharProc OnAcceptCharacter;
  TNodeStringChangeProc OnNodeStringChange;

  // How a language attaches code generation to a rule.
  void AssignNodeScanningEvents(TNodeScanProc before, TNodeScanProc after);

private:
  TNoTerminals* FOwner;
  QString FIdS;
  QString FSyntax;
  static quint64 NewSyntaxStamp();
  quint64 FSyntaxStamp = NewSyntaxStamp();
  QString FSyntaxText;
  bool FReverseScanning = false;
  bool FReleaseAfterScan = false;
};

// The rules of a grammar, in grammar order; the first is the start rule.
class TNoTerminals {
public:
  TNoTerminals() = default;
  TNoTerminals(const TNoTerminals&) = delete;
  TNoTerminals& operator=(const TNoTerminals&) = delete;

  int Count() const { return int(FItems.size()); }
  TNoTerminal* Add(const QString& idS, const QString& syntax);
  // Out-of-range indexes are ignored.
  void Delete(int index);
  void Clear() { FItems.clear(); }
  // Index of the first rule with that name (case-insensitive), -1 when none.
  int IndexOf(const QString& idS) const;
  // Nil for an index out of range.
  TNoTerminal* GetItem(int index) const;
  TNoTerminal* operator[](int index) const { return GetItem(index); }
  // One rule per line: "<" name ">" flags ":" syntax; then converts every syntax.
  void LoadFromStrings(const QStringList& lines);

private:
  std::vector<std::unique_ptr<TNoTerminal>> FItems;
};

// The child list of a node (or the root list of a parse).
class TNoTerminalNodes {
public:
  explicit TNoTerminalNodes(TNoTerminalNode* owner = nullptr, TwsSyntaxParser* parser = nullptr)
      : FNode(owner), FParser(parser) {}
  ~TNoTerminalNodes();
  TNoTerminalNodes(const TNoTerminalNodes&) = delete;
  TNoTerminalNodes& operator=(const TNoTerminalNodes&) = delete;

  int Count() const { return int(FCount); }
  // The new node gets the list owner's parser and that rule index.
  TNoTerminalNode* Add(int noTermIndex);
  // Index of the first child with that rule, -1 when none.
  int IndexOf(int noTerminalIndex) const;
  // First child whose rule has that name, nil when none.
  TNoTerminalNode* FindByNoTerminalName(const QString& name) const;
  // Nil for an index out of range.
  TNoTerminalNode* GetItem(int index) const {
    return (index < 0 || quint32(index) >= FCount) ? nullptr : FItems[index];
  }
  TNoTerminalNode* operator[](int index) const { return GetItem(index); }
  // Removes and frees the last node.
  void DeleteLast();
  void Clear();
  // Clear, and gives the item array back as well.
  void Release();
  // Moves the childless node at `index` to a new slot (same rule, positions and include).
  void Renew(int index);
  // The node that owns the list, nil for none.
  TNoTerminalNode* Node() const { return FNode; }
  TwsSyntaxParser* Parser() const { return FParser; }

private:
  friend class TNoTerminalNode;
  TNoTerminalNode* FNode;
  TwsSyntaxParser* FParser;
  void Grow();
  // Nodes of a list with a parser, and the array itself, live in that parser's pools; the
  // others on the heap.
  TNoTerminalNode** FItems = nullptr;
  quint32 FCount = 0;
  quint32 FCapacity = 0;
};

// One matched rule reference.
class TNoTerminalNode {
public:
  TNoTerminalNode(TNoTerminalNodes* ownerNodes, TwsSyntaxParser* parser, int noTerminalIndex);
  ~TNoTerminalNode();
  TNoTerminalNode(const TNoTerminalNode&) = delete;
  TNoTerminalNode& operator=(const TNoTerminalNode&) = delete;

  TNoTerminalNodes* OwnerNodes() const { return FOwnerNodes; }
  // Owner of the list that holds the node; nil at the root.
  TNoTerminalNode* ParentNode() const { return FOwnerNodes ? FOwnerNodes->Node() : nullptr; }
  int NoTerminalIndex() const { return FNoTerminalIndex; }
  void SetNoTerminalIndex(int v) { FNoTerminalIndex = v; }
  int InputInitialPos() const { return FInputInitialPos; }
  // Also records the parser's current include in the node.
  void SetInputInitialPos(int v);
  int InputFinalPos() const { return FInputFinalPos; }
  // Raises when the parser reads another buffer than the one the node began in.
  void SetInputFinalPos(int v);
  TNoTerminalNodes& Nodes() { return FNodes; }
  const TNoTerminalNodes& Nodes() const { return FNodes; }
  TwsSyntaxParser* wsSyntaxParser() const { return FwsSyntaxParser; }
  void SetwsSyntaxParser(TwsSyntaxParser* p) { FwsSyntaxParser = p; }
  // The node's rule; nil without parser or for an unknown index.
  TNoTerminal* NoTerminal() const;
  TInclude* Include() const { return FInclude; }

  // Characters InputInitialPos..InputFinalPos of the node's buffer.
  QString InputToken() const;
  // InputToken cut before the first comment opener of the parser.
  QString StrToken() const;
  // The same as views of the node's buffer (valid while the buffer is unchanged).
  QStringView InputTokenView() const;
  QStringView StrTokenView() const;
  // Positions relative to the parent's start; absolute without owner node.
  int InitialPos() const;
  void SetInitialPos(int v);
  int FinalPos() const;
  void SetFinalPos(int v);
  int TokenLenght() const { return FInputFinalPos - FInputInitialPos + 1; }
  void SetTokenLenght(int v) { FInputFinalPos = FInputInitialPos + v - 1; }
  // The I-th character of the node (1-based); a null character outside the buffer.
  QChar GetInputChar(int i) const;
  // Replaces the node's text in the parser's input and shifts the other nodes.
  void ChangeNodeString(const QString& s);
  TNoTerminalNode* GetItem(int i) const { return FNodes.GetItem(i); }

  // The buffer the node was read from.
  const QString& Buffer() const;

private:
  friend class TNoTerminalNodes;
  friend class TwsSyntaxParser;
  int FNoTerminalIndex;
  int FInputInitialPos = -1;
  int FInputFinalPos = -1;
  TNoTerminalNodes FNodes;
  TwsSyntaxParser* FwsSyntaxParser;
  TInclude* FInclude = nullptr;
  TNoTerminalNodes* FOwnerNodes;
};

// A comment pair; with prior delimiters one of them must precede the opener (except at
// position 1).
struct TSyntaxComment {
  QString OpenString;
  QString CloseString;
  QString PriorDelims;
};

class TSyntaxComments {
public:
  int Count() const { return int(FItems.size()); }
  TSyntaxComment& Add(const QString& openString, const QString& closeString);
  const TSyntaxComment& GetItem(int i) const { return FItems[size_t(i)]; }
  TSyntaxComment& GetItem(int i) { return FItems[size_t(i)]; }
  void Clear() { FItems.clear(); }

private:
  std::vector<TSyntaxComment> FItems;
};

// Text of another buffer read through a remark handler.
class TInclude {
public:
  QString Name;
  void* InfoObject = nullptr;  // attached by the host, not owned
  QString InputBuffer;
};

class TIncludes {
public:
  int Count() const { return int(FItems.size()); }
  TInclude* Add(const QString& name, void* infoObject, const QString& buffer);
  // Case-insensitive; nil when none.
  TInclude* FindByName(const QString& name) const;
  int IndexOf(const TInclude* include) const;
  TInclude* GetItems(int i) const { return FItems[size_t(i)].get(); }
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TInclude>> FItems;
};

struct TSavedInput {
  TInclude* SavedInclude = nullptr;
  int SavedInputPosition = 0;
  int SavedMaxInputPosition = 0;
  QString SavedInputBuffer;
};

class TSavedInputs {
public:
  int Count() const { return int(FItems.size()); }
  TSavedInput& Add() { return FItems.emplace_back(); }
  TSavedInput& GetItems(int i) { return FItems[size_t(i)]; }
  const TSavedInput& GetItems(int i) const { return FItems[size_t(i)]; }
  TSavedInput TakeLast() {
    TSavedInput s = std::move(FItems.back());
    FItems.pop_back();
    return s;
  }
  void Clear() { FItems.clear(); }

private:
  std::vector<TSavedInput> FItems;
};
