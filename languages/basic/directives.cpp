/*
 * Cuts a remark out of the parser's input and turns it into a form or class directive. Keywords
 * match in either letter case, while names keep the case they were written in. A malformed
 * directive still comes back with its kind set and the reason in Error.
 */
#include "languages/basic/directives.h"

#include <algorithm>

#include "engine/compiler/parser.h"
#include "platform/rtl/strutils.h"

QString BasicRemarkText(const TwsSyntaxParser& parser, int startPos, int finalPos) {
  const QString& input = parser.Input();
  // Positions are 1-based and inclusive and are clamped to the input, so 3 to 5 reads three
  // characters from index 2.
  const int from = std::max(startPos, 1);
  const int to = std::min(finalPos, int(input.size()));
  if (to < from) return QString();
  return input.mid(from - 1, to - from + 1);
}

TWyxDirective ReadBasicDirective(const QString& remark) {
  TWyxDirective d;
  QString upper = remark;
  // Only ASCII letters are raised, which makes "#form" match whatever the locale.
  for (QChar& c : upper)
    if (c >= u'a' && c <= u'z') c = QChar(char16_t(c.unicode() - 32));
  if (upper.startsWith(QLatin1String("#FORM"))) d.Kind = TWyxDirectiveKind::Form;
  if (upper.startsWith(QLatin1String("#CLASS"))) d.Kind = TWyxDirectiveKind::Class;
  if (d.Kind == TWyxDirectiveKind::None) return d;

  // The argument: what follows the first blank, without the closing carriage return (a
  // directive on the last line may have none).
  QString text = remark;
  if (text.endsWith(u'\r')) text.chop(1);
  const qsizetype blank = text.indexOf(u' ');
  const QString argument = blank < 0 ? QString() : Trim(text.mid(blank + 1));

  if (d.Kind == TWyxDirectiveKind::Class) {
    d.ClassName = argument;
    if (argument.isEmpty())
      d.Error = QStringLiteral("Invalid CLASS directive syntax. Correct syntax is \"#CLASS CLASSNAME\"");
    return d;
  }
  const qsizetype comma = argument.indexOf(u',');
  // "TMainForm, MainForm.dfm" splits at index 9; without a comma the file name stays empty and the
  // error below is set.
  d.ClassName = Trim(comma < 0 ? argument : argument.left(comma));
  d.FileName = comma < 0 ? QString() : Trim(argument.mid(comma + 1));
  if (d.ClassName.isEmpty() || d.FileName.isEmpty())
    d.Error = QStringLiteral("Invalid FORM directive syntax. Correct syntax is: \"#FORM CLASSNAME, FILENAME\"");
  return d;
}
