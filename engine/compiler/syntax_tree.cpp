/*
 * Stores grammar rules and the tree of nodes matched against them, and maps each node back to its
 * source text. Loading a grammar first adds the rules and then turns name references into indexes,
 * which nodes use to find their rule through the parser. A node owns its children through its
 * list, and destroying it destroys the subtree. Lists with a parser take nodes and arrays from
 * that parser's pools, so the parser must outlive them. Positions are absolute in a buffer, so
 * editing the main input means shifting the other nodes.
 */
#include "engine/compiler/syntax_tree.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/compiler/parser.h"
#include "platform/rtl/exceptions.h"

namespace {

// Only a to z change, by 32: 'q' (113) becomes 'Q' (81). Accented letters stay as they are and so
// match only themselves.
inline QChar AsciiUpper(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

// True when `s` occurs in `text` at 0-based index `at`, ASCII case ignored.
bool OpenerAt(QStringView text, int at, const QString& s) {
  // An empty opener would otherwise match everywhere. The length test keeps every index below
  // inside the text.
  if (s.isEmpty() || at + s.size() > text.size()) return false;
  for (int k = 0; k < s.size(); ++k)
    if (AsciiUpper(text[at + k]) != AsciiUpper(s[k])) return false;
  return true;
}

const QString& EmptyText() {
  static const QString empty;
  return empty;
}

}  // namespace

// ---------------------------------------------------------------- TNoTerminal

quint64 TNoTerminal::NewSyntaxStamp() {
  static std::atomic<quint64> next{1};
  // Relaxed order is enough because only the uniqueness of the number matters, not its order
  // against other memory.
  return next.fetch_add(1, std::memory_order_relaxed);
}

// FSyntax is declared before FSyntaxText, so it is copied before the argument is moved. Swapping
// the two fields would copy from a moved-from string.
TNoTerminal::TNoTerminal(TNoTerminals* owner, QString idS, QString syntaxText)
    : FOwner(owner), FIdS(std::move(idS)), FSyntax(syntaxText), FSyntaxText(std::move(syntaxText)) {}

void TNoTerminal::AssignNodeScanningEvents(TNodeScanProc before, TNodeScanProc after) {
  OnBeforeNodeScan = std::move(before);
  OnAfterNodeScan = std::move(after);
}

// ---------------------------------------------------------------- TNoTerminals

TNoTerminal* TNoTerminals::Add(const QString& idS, const QString& syntax) {
  // Each rule is a separate heap object, so the returned pointer survives growth of the vector.
  FItems.push_back(std::make_unique<TNoTerminal>(this, idS, syntax));
  return FItems.back().get();
}

void TNoTerminals::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FItems.erase(FItems.begin() + index);
}

int TNoTerminals::IndexOf(const QString& idS) const {
  const QString wanted = idS.toLower();
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)]->IdS().toLower() == wanted) return i;
  return -1;
}

TNoTerminal* TNoTerminals::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

void TNoTerminals::LoadFromStrings(const QStringList& lines) {
  Clear();
  // "<" name ">" flags ":" syntax; the syntax may itself hold ":" and ">".
  for (const QString& line : lines) {
    // Each delimiter is sought from the previous one onward. For <expr>R:<term> the positions are
    // 0, 5 and 7, giving name "expr", flags "R" and syntax "<term>".
    const int lt = line.indexOf(u'<');
    const int gt = line.indexOf(u'>', lt < 0 ? 0 : lt);
    const int colon = line.indexOf(u':', gt < 0 ? 0 : gt);
    const QString name = (lt >= 0 && gt > lt) ? line.mid(lt + 1, gt - lt - 1) : QString();
    const QString flags = (gt >= 0 && colon > gt) ? line.mid(gt + 1, colon - gt - 1) : QString();
    const QString syntax = colon >= 0 ? line.mid(colon + 1) : QString();
    TNoTerminal* rule = Add(name, syntax);
    rule->SetReverseScanning(flags.contains(u'R'));
  }
  // Every "<name>" outside double quotes becomes "<index>" (-1 for an unknown name). The
  // in-quotes flag carries over from one rule to the next, as the grammar texts expect.
  std::vector<QString> lowerNames;
  // Names are collected after all rules exist, so a rule may refer to one further down. With
  // duplicate names the first wins.
  lowerNames.reserve(FItems.size());
  for (const auto& r : FItems) lowerNames.push_back(r->IdS().toLower());
  auto indexOfLower = [&](const QString& n) {
    const QString l = n.toLower();
    for (size_t i = 0; i < lowerNames.size(); ++i)
      if (lowerNames[i] == l) return int(i);
    return -1;
  };
  bool inQuotes = false;
  for (const auto& rule : FItems) {
    const QString& text = rule->SyntaxText();
    QString out;
    out.reserve(text.size());
    QString name;
    bool inName = false;
    for (QChar ch : text) {
      if (ch == u'"') {
        inQuotes = !inQuotes;
        (inName ? name : out) += ch;
        continue;
      }
      if (inQuotes) {
        (inName ? name : out) += ch;
        continue;
      }
      if (ch == u'<') {
        // With b at index 3, "<a<b>" becomes "<a<3>".
        if (inName) out += u'<' + name;  // a second "<" keeps the first as written
        inName = true;
        name.clear();
        continue;
      }
      // A ">" with no open name falls through and is copied as ordinary syntax.
      if (ch == u'>' && inName) {
        out += u'<' + QString::number(indexOfLower(name)) + u'>';
        inName = false;
        continue;
      }
      (inName ? name : out) += ch;
    }
    // An unterminated name stays as written; the matcher reports it when it reads it.
    if (inName) out += u'<' + name;
    rule->SetSyntax(out);
  }
}

// ---------------------------------------------------------------- TNoTerminalNodes

TNoTerminalNodes::~TNoTerminalNodes() {
  // The nodes go first, because removing them still reads the array.
  Clear();
  if (FParser)
    FParser->FArrayPool.Release(reinterpret_cast<void**>(FItems), FCapacity);
  else
    std::free(FItems);
}

void TNoTerminalNodes::Grow() {
  // Capacity runs 2, 4, 8 on the heap. With a pool, the capacity stored is the one left by the
  // allocation call, and the same figure is handed back on release.
  const std::size_t wanted = FCapacity ? std::size_t(FCapacity) * 2 : 2;
  std::size_t capacity = wanted;
  TNoTerminalNode** items;
  if (FParser) {
    items = reinterpret_cast<TNoTerminalNode**>(FParser->FArrayPool.Allocate(wanted, capacity));
  } else {
    items = static_cast<TNoTerminalNode**>(std::malloc(wanted * sizeof(TNoTerminalNode*)));
    if (!items) throw std::bad_alloc();
  }
  // An empty list may have a null array, which memcpy must not be given even for zero bytes. The
  // old array is released only after the copy, so a failed allocation leaves the list intact.
  if (FCount) std::memcpy(items, FItems, FCount * sizeof(TNoTerminalNode*));
  if (FParser)
    FParser->FArrayPool.Release(reinterpret_cast<void**>(FItems), FCapacity);
  else
    std::free(FItems);
  FItems = items;
  FCapacity = quint32(capacity);
}

TNoTerminalNode* TNoTerminalNodes::Add(int noTermIndex) {
  if (FCount == FCapacity) Grow();  // the slot first, so that a failed growth leaks no node
  // A pooled node is built in place, so it must be destroyed by an explicit destructor call and
  // its slot returned to the pool, never deleted.
  TNoTerminalNode* node = FParser ? new (FParser->FNodePool.Allocate()) TNoTerminalNode(this, FParser, noTermIndex)
                                  : new TNoTerminalNode(this, FParser, noTermIndex);
  FItems[FCount++] = node;
  return node;
}

int TNoTerminalNodes::IndexOf(int noTerminalIndex) const {
  for (quint32 i = 0; i < FCount; ++i)
    if (FItems[i]->NoTerminalIndex() == noTerminalIndex) return int(i);
  return -1;
}

TNoTerminalNode* TNoTerminalNodes::FindByNoTerminalName(const QString& name) const {
  const QString wanted = name.toLower();
  for (quint32 i = 0; i < FCount; ++i) {
    TNoTerminal* rule = FItems[i]->NoTerminal();
    // The rule is null when the node's index is outside the grammar.
    if (rule && rule->IdS().toLower() == wanted) return FItems[i];
  }
  return nullptr;
}

void TNoTerminalNodes::DeleteLast() {
  if (FCount == 0) return;
  // Detach first so that the node's destructor sees a consistent list.
  TNoTerminalNode* last = FItems[--FCount];
  if (FParser) {
    last->~TNoTerminalNode();
    FParser->FNodePool.Release(last);
  } else {
    delete last;
  }
}

void TNoTerminalNodes::Clear() {
  while (FCount) DeleteLast();
}

void TNoTerminalNodes::Renew(int index) {
  if (index < 0 || quint32(index) >= FCount || !FParser) return;
  TNoTerminalNode* old = FItems[index];
  // Children reach their parent through the list embedded in this node, so moving a node that has
  // any would leave them pointing at the old address.
  if (old->FNodes.Count() > 0) return;
  TNoTerminalNode* node = new (FParser->FNodePool.Allocate()) TNoTerminalNode(this, FParser, old->FNoTerminalIndex);
  node->FInputInitialPos = old->FInputInitialPos;
  node->FInputFinalPos = old->FInputFinalPos;
  node->FInclude = old->FInclude;
  // Copied separately because a node's parser can be set apart from its list's parser.
  node->FwsSyntaxParser = old->FwsSyntaxParser;
  // The list takes the new node before the old one is destroyed, so it never holds a dead pointer.
  // Pointers to the old node kept elsewhere become invalid.
  FItems[index] = node;
  old->~TNoTerminalNode();
  FParser->FNodePool.Release(old);
}

void TNoTerminalNodes::Release() {
  Clear();
  if (FParser)
    FParser->FArrayPool.Release(reinterpret_cast<void**>(FItems), FCapacity);
  else
    std::free(FItems);
  // Resetting both fields makes the next Add allocate afresh, so the list stays usable.
  FItems = nullptr;
  FCapacity = 0;
}

// ---------------------------------------------------------------- TNoTerminalNode

TNoTerminalNode::TNoTerminalNode(TNoTerminalNodes* ownerNodes, TwsSyntaxParser* parser, int noTerminalIndex)
    : FNoTerminalIndex(noTerminalIndex), FNodes(this, parser), FwsSyntaxParser(parser), FOwnerNodes(ownerNodes) {}

// Children are destroyed first, and each node takes itself out of the parser's temporary list.
// Otherwise ChangeNodeString, which walks that list, would touch freed nodes.
TNoTerminalNode::~TNoTerminalNode() {
  FNodes.Clear();
  if (FwsSyntaxParser && FwsSyntaxParser->FTempNodes) {
    auto& list = *FwsSyntaxParser->FTempNodes;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TNoTerminalNode::SetInputInitialPos(int v) {
  FInputInitialPos = v;
  FInclude = FwsSyntaxParser ? FwsSyntaxParser->CurrentInclude() : nullptr;
}

void TNoTerminalNode::SetInputFinalPos(int v) {
  // The start must be set before the end: a new node has a null include, so setting the end first
  // while reading an include would raise.
  if (FwsSyntaxParser && FwsSyntaxParser->CurrentInclude() != FInclude)
    throw Exception(QStringLiteral("Invalid included input buffer. Each nodes must begin and end on the same input buffer"));
  FInputFinalPos = v;
}

TNoTerminal* TNoTerminalNode::NoTerminal() const {
  return FwsSyntaxParser ? FwsSyntaxParser->NoTerminals().GetItem(FNoTerminalIndex) : nullptr;
}

const QString& TNoTerminalNode::Buffer() const {
  if (FInclude) return FInclude->InputBuffer;
  if (FwsSyntaxParser) return FwsSyntaxParser->MainInput();
  return EmptyText();
}

QStringView TNoTerminalNode::InputTokenView() const {
  const QString& buf = Buffer();
  // Unset positions are -1: the start is raised to 1, the end stays below it and the view is
  // empty. In "abcdefg", positions 3 to 5 give "cde".
  const int from = std::max(FInputInitialPos, 1);
  const int to = std::min(FInputFinalPos, int(buf.size()));
  if (to < from) return QStringView();
  return QStringView(buf).mid(from - 1, to - from + 1);
}

QString TNoTerminalNode::InputToken() const { return InputTokenView().toString(); }

QStringView TNoTerminalNode::StrTokenView() const {
  const QStringView token = InputTokenView();
  if (!FwsSyntaxParser) return token;
  const TSyntaxComments& comments = FwsSyntaxParser->Comments();
  for (int i = 0; i < token.size(); ++i) {
    for (int c = 0; c < comments.Count(); ++c) {
      const TSyntaxComment& cm = comments.GetItem(c);
      if (!OpenerAt(token, i, cm.OpenString)) continue;
      // The delimiter test looks only inside the token, so an opener at its very start counts
      // whatever precedes it in the buffer. A rejected opener does not stop the search.
      if (!cm.PriorDelims.isEmpty() && i > 0 && !cm.PriorDelims.contains(token[i - 1])) continue;
      return token.left(i);
    }
  }
  return token;
}

QString TNoTerminalNode::StrToken() const { return StrTokenView().toString(); }

int TNoTerminalNode::InitialPos() const {
  const TNoTerminalNode* parent = ParentNode();
  if (!parent) return FInputInitialPos;
  // A node at 10 under a parent starting at 8 is at relative position 3; SetInitialPos turns 3
  // back into 3 + 8 - 1 = 10.
  return FInputInitialPos - parent->FInputInitialPos + 1;
}

void TNoTerminalNode::SetInitialPos(int v) {
  const TNoTerminalNode* parent = ParentNode();
  FInputInitialPos = parent ? v + parent->FInputInitialPos - 1 : v;
}

int TNoTerminalNode::FinalPos() const {
  const TNoTerminalNode* parent = ParentNode();
  if (!parent) return FInputFinalPos;
  // The end is also measured from the parent's start, not from its end.
  return FInputFinalPos - parent->FInputInitialPos + 1;
}

void TNoTerminalNode::SetFinalPos(int v) {
  const TNoTerminalNode* parent = ParentNode();
  FInputFinalPos = parent ? v + parent->FInputInitialPos - 1 : v;
}

QChar TNoTerminalNode::GetInputChar(int i) const {
  const QString& buf = Buffer();
  // Two 1-based numbers are added, hence the 2: character 1 of a node starting at 5 is at index 4.
  // Only the buffer limits the result, so an index beyond the node's end still reads the following
  // text.
  const qsizetype at = qsizetype(FInputInitialPos) + i - 2;
  if (i < 1 || at < 0 || at >= buf.size()) return QChar();
  return buf[at];
}

void TNoTerminalNode::ChangeNodeString(const QString& s) {
  TwsSyntaxParser* parser = FwsSyntaxParser;
  if (!parser) return;
  // The children describe text about to be replaced. Dropping them first also keeps them out of
  // the shifting below.
  FNodes.Clear();
  QString& input = parser->FInput;
  const int oldFinal = FInputFinalPos;
  // The start may be one past the end of the input, which makes the replacement an append. The
  // length is cut to what remains, and an inverted range becomes an insertion.
  const int from = std::clamp(FInputInitialPos, 1, int(input.size()) + 1);
  const int length = std::clamp(oldFinal - from + 1, 0, int(input.size()) - from + 1);
  input.replace(from - 1, length, s);
  // Replacing positions 3 to 5 with "x" gives 1 - 3 = -2: a node starting at 7 moves to 5, and an
  // enclosing node 1 to 9 now ends at 7.
  const int d = int(s.size()) - length;
  if (d != 0) {
    std::vector<TNoTerminalNode*> all;
    if (parser->FTempNodes) {
      all = *parser->FTempNodes;
    } else if (parser->Node()) {
      // The walk uses its own stack, so a deep tree does not consume native stack.
      std::vector<TNoTerminalNode*> stack{parser->Node()};
      while (!stack.empty()) {
        TNoTerminalNode* n = stack.back();
        stack.pop_back();
        all.push_back(n);
        for (int i = 0; i < n->FNodes.Count(); ++i) stack.push_back(n->FNodes.GetItem(i));
      }
    }
    for (TNoTerminalNode* n : all) {
      if (n == this) continue;
      if (n->FInputInitialPos >= oldFinal) {
        n->FInputInitialPos += d;
        n->FInputFinalPos += d;
      } else if (n->FInputFinalPos >= oldFinal) {
        n->FInputFinalPos += d;
      }
    }
  }
  // This node was skipped in the loop because its start must stay; only its end follows the new
  // length.
  FInputFinalPos += d;
}

// ---------------------------------------------------------------- comments, includes

TSyntaxComment& TSyntaxComments::Add(const QString& openString, const QString& closeString) {
  // Empty prior delimiters let the opener follow any character. The returned reference holds only
  // until the next Add, which may move the items.
  FItems.push_back(TSyntaxComment{openString, closeString, QString()});
  return FItems.back();
}

TInclude* TIncludes::Add(const QString& name, void* infoObject, const QString& buffer) {
  // Nodes keep plain pointers to their include, so each one is its own heap object and stays put
  // as the list grows. Clearing the list ends those pointers.
  auto inc = std::make_unique<TInclude>();
  inc->Name = name;
  inc->InfoObject = infoObject;
  inc->InputBuffer = buffer;
  FItems.push_back(std::move(inc));
  return FItems.back().get();
}

TInclude* TIncludes::FindByName(const QString& name) const {
  // Names are not checked when added, so of several equal ones the earliest is found.
  for (const auto& inc : FItems)
    if (inc->Name.compare(name, Qt::CaseInsensitive) == 0) return inc.get();
  return nullptr;
}

int TIncludes::IndexOf(const TInclude* include) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].get() == include) return i;
  return -1;
}
