/*
 * Decides which words WyxPascal refuses as identifiers. One list feeds one filter, and both the
 * text check and the parser's node check ask that filter, so a word added to the list takes effect
 * in both.
 */
#include "languages/wyxpascal/reserved_words.h"

#include "languages/common/reserved_word_filter.h"


#include "engine/compiler/syntax_tree.h"
#include "platform/rtl/strutils.h"

const QStringList& WyxPascalReservedWords() {
  // BREAK, CONTINUE, EXIT and ABORT are left out: no grammar rule names them, and the code
  // generation recognises them as statement words.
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

namespace {
const TReservedWordFilter& Filter() {
  // Built on the first call and kept, so it does not depend on the initialisation order of other
  // files' statics.
  static const TReservedWordFilter filter(WyxPascalReservedWords());
  return filter;
}
}  // namespace

bool IsWyxPascalReservedWord(const QString& text) { return Filter().IsReserved(text); }

bool WyxPascalAcceptId(TNoTerminalNode* node) { return Filter().AcceptId(node); }
