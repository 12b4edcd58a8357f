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

bool WyxPascalAcceptId(TNoTerminalNode* node) {
  if (!node) return false;
  // The identifier's own text: comments read after its last character are not part of it.
  if (!IsWyxPascalReservedWord(Trim(node->StrToken()))) return true;
  const TNoTerminalNode* parent = node->ParentNode();
  const TNoTerminalNode* grandParent = parent ? parent->ParentNode() : nullptr;
  return parent && grandParent && parent->NoTerminalIndex() == grandParent->NoTerminalIndex();
}
