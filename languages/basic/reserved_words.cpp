#include "languages/basic/reserved_words.h"

#include <QSet>

#include "engine/compiler/syntax_tree.h"
#include "platform/rtl/strutils.h"

const QStringList& BasicReservedWords() {
  static const QStringList words{
      QStringLiteral("sub"),     QStringLiteral("uses"),    QStringLiteral("imports"), QStringLiteral("function"),
      QStringLiteral("end"),     QStringLiteral("if"),      QStringLiteral("then"),    QStringLiteral("else"),
      QStringLiteral("elseif"),  QStringLiteral("do"),      QStringLiteral("loop"),    QStringLiteral("until"),
      QStringLiteral("for"),     QStringLiteral("to"),      QStringLiteral("while"),   QStringLiteral("step"),
      QStringLiteral("next"),    QStringLiteral("select"),  QStringLiteral("case"),    QStringLiteral("with"),
      QStringLiteral("dim"),     QStringLiteral("const"),   QStringLiteral("public"),  QStringLiteral("private"),
      QStringLiteral("not"),     QStringLiteral("and"),     QStringLiteral("or"),      QStringLiteral("xor"),
      QStringLiteral("div"),     QStringLiteral("mod"),     QStringLiteral("shl"),     QStringLiteral("shr"),
      QStringLiteral("exit"),    QStringLiteral("try"),     QStringLiteral("except"),  QStringLiteral("catch"),
      QStringLiteral("finally"), QStringLiteral("return"),  QStringLiteral("as"),      QStringLiteral("forward")};
  return words;
}

bool IsBasicReservedWord(const QString& text) {
  static const QSet<QString> set(BasicReservedWords().begin(), BasicReservedWords().end());
  return set.contains(text.toLower());
}

bool BasicAcceptId(TNoTerminalNode* node) {
  if (!node) return false;
  // The identifier's own text: a comment read after its last character is not part of it.
  if (!IsBasicReservedWord(Trim(node->StrToken()))) return true;
  const TNoTerminalNode* parent = node->ParentNode();
  const TNoTerminalNode* grandParent = parent ? parent->ParentNode() : nullptr;
  return parent && grandParent && parent->NoTerminalIndex() == grandParent->NoTerminalIndex();
}
