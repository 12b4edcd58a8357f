#include "languages/wyxpascal/grammar_directives.h"

#include <algorithm>

#include "engine/compiler/parser.h"
#include "platform/rtl/strutils.h"

namespace {

// Upper case that keeps every character at its place, so positions carry over.
QString AsciiUpperCase(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c >= u'a' && c <= u'z') c = QChar(char16_t(c.unicode() - 32));
  return r;
}

}  // namespace

QString WyxPascalRemarkText(const TwsSyntaxParser& parser, int startPos, int finalPos) {
  const QString& input = parser.Input();
  const int from = std::max(startPos, 1);
  const int to = std::min(finalPos, int(input.size()));
  if (to < from) return QString();
  return input.mid(from - 1, to - from + 1);
}

TWyxDirective ReadWyxPascalDirective(const QString& remark) {
  TWyxDirective d;
  const QString upper = AsciiUpperCase(remark);
  const qsizetype classAt = upper.indexOf(QLatin1String("{$CLASS"));
  const qsizetype formAt = upper.indexOf(QLatin1String("{$FORM"));
  if (classAt < 0 && formAt < 0) return d;  // an ordinary comment

  const bool isClass = classAt >= 0;  // class wins when both occur
  const qsizetype prefixEnd = isClass ? classAt + 7 : formAt + 6;
  // The argument ends at the directive's closing brace, so that text after it (the closer of
  // a block comment, a note after a line directive) is no part of the names.
  QString argument = remark.mid(prefixEnd);
  const qsizetype brace = argument.indexOf(u'}');
  if (brace >= 0) argument.truncate(brace);
  argument = Trim(argument);

  if (isClass) {
    d.Kind = TWyxDirectiveKind::Class;
    QString name = Trim(argument);
    name.remove(u'{');
    name.remove(u'}');
    name = Trim(name);
    if (!name.isEmpty() && name[0] != u'T') name.prepend(u'T');
    d.ClassName = name;
    if (name.isEmpty())
      d.Error = QStringLiteral("Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\"");
    return d;
  }

  d.Kind = TWyxDirectiveKind::Form;
  const qsizetype comma = argument.indexOf(u',');
  d.ClassName = Trim(comma < 0 ? argument : argument.left(comma));
  d.FileName = comma < 0 ? QString() : Trim(argument.mid(comma + 1));
  if (d.ClassName.isEmpty() || d.FileName.isEmpty())
    d.Error = QStringLiteral("Invalid FORM directive syntax. Correct syntax is: \"$FORM CLASSNAME, FILENAME\"");
  return d;
}
