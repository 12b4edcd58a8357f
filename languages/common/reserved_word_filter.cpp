#include "languages/common/reserved_word_filter.h"

#include "engine/compiler/syntax_tree.h"

namespace {
// As Trim trims: characters up to the blank at both ends.
QStringView TrimmedView(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}
}  // namespace

TReservedWordFilter::TReservedWordFilter(const QStringList& words) : FWords(words.begin(), words.end()) {
  for (const QString& w : words) FLengths |= w.size() < 64 ? quint64(1) << w.size() : 0;
}

bool TReservedWordFilter::AcceptId(TNoTerminalNode* node) const {
  if (!node) return false;
  // The identifier's own text: a comment read after its last character is not part of it. A
  // text whose lower case is a reserved word has that word's length (lower case maps a
  // character to one, or to several with a non-ASCII mark among them).
  const QStringView text = TrimmedView(node->StrTokenView());
  if (text.size() >= 64 || !(FLengths & (quint64(1) << text.size())) || !IsReserved(text.toString())) return true;
  const TNoTerminalNode* parent = node->ParentNode();
  const TNoTerminalNode* grandParent = parent ? parent->ParentNode() : nullptr;
  return parent && grandParent && parent->NoTerminalIndex() == grandParent->NoTerminalIndex();
}
