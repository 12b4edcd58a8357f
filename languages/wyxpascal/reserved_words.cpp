#include "languages/wyxpascal/reserved_words.h"

#include <QSet>

#include "engine/compiler/syntax_tree.h"
#include "platform/rtl/strutils.h"

const QStringList& WyxPascalReservedWords() {
  static const QStringList words{
      QStringLiteral("begin"),     QStringLiteral("end"),      QStringLiteral("var"),     QStringLiteral("try"),
      QStringLiteral("except"),    QStringLiteral("finally"),  QStringLiteral("do"),      QStringLiteral("if"),
      QStringLiteral("then"),      QStringLiteral("while"),    QStringLiteral("for"),     QStringLiteral("repeat"),
      QStringLiteral("until"),     QStringLiteral("case"),     QStringLiteral("with"),    QStringLiteral("not"),
      QStringLiteral("and"),       QStringLiteral("or"),       QStringLiteral("xor"),     QStringLiteral("div"),
      QStringLiteral("mod"),       QStringLiteral("shl"),      QStringLiteral("shr"),     QStringLiteral("is"),
      QStringLiteral("as"),        QStringLiteral("procedure"), QStringLiteral("function"), QStringLiteral("program"),
      QStringLiteral("to"),        QStringLiteral("step"),     QStringLiteral("const"),   QStringLiteral("forward")};
  return words;
}

bool IsWyxPascalReservedWord(const QString& text) {
  static const QSet<QString> set(WyxPascalReservedWords().begin(), WyxPascalReservedWords().end());
  return set.contains(text.toLower());
}

namespace {
// As Trim trims: characters up to the blank at both ends.
QStringView TrimmedView(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}
}  // namespace

bool WyxPascalAcceptId(TNoTerminalNode* node) {
  if (!node) return false;
  // The identifier's own text: comments read after its last character are not part of it.
  // A text whose lower case is a reserved word has that word's length (lower case maps a
  // character to one, or to several with a non-ASCII mark among them), so most identifiers
  // are told apart without building their text.
  const QStringView text = TrimmedView(node->StrTokenView());
  static const quint64 lengths = [] {
    quint64 bits = 0;
    for (const QString& w : WyxPascalReservedWords()) bits |= w.size() < 64 ? quint64(1) << w.size() : 0;
    return bits;
  }();
  if (text.size() >= 64 || !(lengths & (quint64(1) << text.size())) || !IsWyxPascalReservedWord(text.toString())) return true;
  const TNoTerminalNode* parent = node->ParentNode();
  const TNoTerminalNode* grandParent = parent ? parent->ParentNode() : nullptr;
  return parent && grandParent && parent->NoTerminalIndex() == grandParent->NoTerminalIndex();
}
