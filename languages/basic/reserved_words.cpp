/*
 * Keeps the keyword list of Basic and answers whether a word is reserved and whether an <id> node
 * may be accepted. Both answers come from one shared filter built from the list, so a keyword
 * added there takes effect in both.
 */
#include "languages/basic/reserved_words.h"

#include "languages/common/reserved_word_filter.h"


#include "engine/compiler/syntax_tree.h"
#include "platform/rtl/strutils.h"

// Built on the first call and kept for the whole run, so the returned reference stays valid.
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

namespace {
// Created on first use, which makes it usable from other static initialisers. The word list is
// complete before the filter is built from it.
const TReservedWordFilter& Filter() {
  static const TReservedWordFilter filter(BasicReservedWords());
  return filter;
}
}  // namespace

bool IsBasicReservedWord(const QString& text) { return Filter().IsReserved(text); }

bool BasicAcceptId(TNoTerminalNode* node) { return Filter().AcceptId(node); }
