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

namespace {
// As Trim trims: characters up to the blank at both ends.
QStringView TrimmedView(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}
}  // namespace

bool BasicAcceptId(TNoTerminalNode* node) {
  if (!node) return false;
  // The identifier's own text: a comment read after its last character is not part of it.
  // A text whose lower case is a reserved word has that word's length (lower case maps a
  // character to one, or to several with a non-ASCII mark among them), so most identifiers
  // are told apart without building their text.
  const QStringView text = TrimmedView(node->StrTokenView());
  static const quint64 lengths = [] {
    quint64 bits = 0;
    for (const QString& w : BasicReservedWords()) bits |= w.size() < 64 ? quint64(1) << w.size() : 0;
    return bits;
  }();
  if (text.size() >= 64 || !(lengths & (quint64(1) << text.size())) || !IsBasicReservedWord(text.toString())) return true;
  const TNoTerminalNode* parent = node->ParentNode();
  const TNoTerminalNode* grandParent = parent ? parent->ParentNode() : nullptr;
  return parent && grandParent && parent->NoTerminalIndex() == grandParent->NoTerminalIndex();
}
