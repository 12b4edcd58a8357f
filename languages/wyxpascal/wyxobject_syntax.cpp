/*
 * Derives WyxObject's grammar from WyxPascal's by overwriting the lines held in one table, and
 * sets a parser up with the result. The parser setup also hooks the identifier check to the <id>
 * rule and registers the comment forms. One list of reserved words feeds a single filter, which
 * serves both the plain lookup and that check. The directive reader needs no parser: it takes the
 * text of one comment and returns a record in which a syntax error is a message, not an exception.
 */
#include "languages/wyxpascal/wyxobject_syntax.h"

#include "languages/common/reserved_word_filter.h"

#include "engine/compiler/parser.h"
#include "engine/compiler/syntax_tree.h"
#include "languages/wyxpascal/grammar.h"
#include "platform/rtl/strutils.h"

#include <QSet>

namespace {

// Rule is the 0-based index of the line in WyxPascal's list and also the number by which code
// generation attaches its callbacks, so a new text must do the same job as the line it replaces.
struct ChangedLine {
  int Rule;
  const char* Text;
};

// The lines that differ from WyxPascal's grammar; every other line is WyxPascal's own.
const ChangedLine kChanged[] = {
    {2, R"~(<main>:[[({<constdecl>|<vardecl>})] {<block> |(<statement> )}])~"},
    {11, R"~(<procedure>:void <label>)~"},
    {24, R"~(<block>: "{"~ [({<block>|<statement>} )]"}")~"},
    {35, R"~(<assign>R:<data_ref> = <expression>)~"},
    {37, R"~(<for>:{<for_control> [step <step>]|<for_downto_control>} {<block>|<statement>})~"},
    {38, R"~(<for_control>:for [ ] ["("] [ ] <id> = <expression> to <expression> [ ] [")"])~"},
    {39, R"~(<for_downto_control>:for [ ] "(" [ ] <id> = <expression> downto <expression> [ ] ")")~"},
    {41, R"~(<while>:while "(" <while_control> ")" {<block>|<statement>})~"},
    {45, R"~(<if>:if~ ["("] <expression> [")"] <then> [<else>])~"},
    {46, R"~(<then>:{<block>|<statement>})~"},
    {48, R"~(<expression>:{[<unary>]{<data_val>| "(" <expression> ")"}|<hex>|<real>|<string>|<vector>}[( <operator> {[<unary>]{<data_val>|"(" <expression> ")"}|<hex>|<real>|<string>|<vector>})])~"},
    {49, R"~(<operator>:{"^"|*|/|"&&"~|+|-|"||"~|"<>"|">="|"<="|"=="|">"|"<"|div~|mod~|xor~|shl~|shr~|is~})~"},
    {59, R"~(<try>:try~ <try_statements>{<finally>|<except>} <try_upshot>"}")~"},
    {64, R"~(<case>:case <case_expr> of "{" <case_branch> "}")~"},
};

}  // namespace

QStringList WyxObjectGrammarLines() {
  QStringList lines = WyxPascalGrammarLines();
  // Overwrites in place and never inserts or drops a line, which keeps the numbering of the other
  // rules. Each Rule must lie within WyxPascal's list.
  for (const ChangedLine& c : kChanged) lines[c.Rule] = QString::fromLatin1(c.Text);
  return lines;
}

// The join only puts CR LF between lines, so the last one gets its own.
QString WyxObjectGrammarText() { return WyxObjectGrammarLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// Built once, on the first call, in the order of the table; the reference stays valid until the
// program ends.
const QList<int>& WyxObjectChangedRules() {
  static const QList<int> rules = [] {
    QList<int> r;
    for (const ChangedLine& c : kChanged) r.append(c.Rule);
    return r;
  }();
  return rules;
}

void SetupWyxObjectParser(TwsSyntaxParser& parser) {
  // The grammar comes first, because the <id> rule is then looked up by number among the parser's
  // rules.
  parser.SetGrammar(WyxObjectGrammarLines());
  if (TNoTerminal* id = parser.NoTerminals().GetItem(WyxPascalRule::Id)) id->OnAcceptNode = WyxObjectAcceptId;
  parser.SetStringDelimitter(u'\'');
  // Drops the comment forms the parser had before. A "{" comment among them would swallow the
  // blocks of this language.
  parser.Comments().Clear();
  parser.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
  parser.Comments().Add(QStringLiteral("/*"), QStringLiteral("*/"));
  // A line comment ends at the CR, so the source needs CR LF or CR line ends.
  parser.Comments().Add(QStringLiteral("//"), QStringLiteral("\r"));
}

const QStringList& WyxObjectReservedWords() {
  static const QStringList words{
      QStringLiteral("{"),      QStringLiteral("}"),     QStringLiteral("var"),      QStringLiteral("try"),
      QStringLiteral("except"), QStringLiteral("finally"), QStringLiteral("do"),     QStringLiteral("if"),
      QStringLiteral("then"),   QStringLiteral("while"), QStringLiteral("for"),      QStringLiteral("repeat"),
      QStringLiteral("until"),  QStringLiteral("case"),  QStringLiteral("with"),     QStringLiteral("not"),
      QStringLiteral("&&"),     QStringLiteral("||"),    QStringLiteral("xor"),      QStringLiteral("div"),
      QStringLiteral("mod"),    QStringLiteral("shl"),   QStringLiteral("shr"),      QStringLiteral("is"),
      QStringLiteral("as"),     QStringLiteral("void"),  QStringLiteral("function"), QStringLiteral("program"),
      QStringLiteral("to"),     QStringLiteral("step"),  QStringLiteral("const"),    QStringLiteral("forward")};
  return words;
}

namespace {
// Built on first use and then shared, so the lookup and the <id> check cannot disagree about a
// word.
const TReservedWordFilter& Filter() {
  static const TReservedWordFilter filter(WyxObjectReservedWords());
  return filter;
}
}  // namespace

bool IsWyxObjectReservedWord(const QString& text) { return Filter().IsReserved(text); }

bool WyxObjectAcceptId(TNoTerminalNode* node) { return Filter().AcceptId(node); }

namespace {

// The comment's text between its opener and closer.
QString CommentBody(const QString& remark) {
  // No opener is the beginning of another, so the order does not matter. The "//" form has no
  // closer here, and its body may still end in the CR.
  static const struct {
    const char* Open;
    const char* Close;
  } forms[] = {{"//", ""}, {"/*", "*/"}, {"(*", "*)"}};
  for (const auto& f : forms) {
    const QLatin1String open(f.Open), close(f.Close);
    if (!remark.startsWith(open)) continue;
    QString body = remark.mid(open.size());
    if (close.size() && body.endsWith(close)) body.chop(close.size());
    return body;
  }
  // A text without a known opener counts as the body as it stands, so a bare "{$CLASS TX}" is read
  // as a directive too.
  return remark;
}

}  // namespace

TWyxDirective ReadWyxObjectDirective(const QString& remark) {
  TWyxDirective d;
  const QString body = CommentBody(remark);
  // The upper case copy serves only to recognise the keyword; the names are cut from body and keep
  // their case.
  const QString upper = body.toUpper();
  const bool isForm = upper.startsWith(QLatin1String("{$FORM"));
  const bool isClass = upper.startsWith(QLatin1String("{$CLASS"));
  if (!isForm && !isClass) return d;

  // For "{$FORM TMainForm, MainForm.dfm}" followed by CR, the blank is at 6. The first Trim
  // removes the CR, and only then is "}" the last character and can be cut off. The second Trim
  // handles a blank before the brace, as in "{$class TThing }". Without a blank the argument is
  // empty.
  const qsizetype blank = body.indexOf(u' ');
  QString argument = blank < 0 ? QString() : Trim(body.mid(blank + 1));
  if (argument.endsWith(u'}')) argument = Trim(argument.chopped(1));

  if (isClass) {
    // Kind is set even when the name is missing, so the caller must look at Error as well.
    d.Kind = TWyxDirectiveKind::Class;
    d.ClassName = argument;
    if (argument.isEmpty())
      d.Error = QStringLiteral("Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\"");
    return d;
  }
  d.Kind = TWyxDirectiveKind::Form;
  // The first comma separates the names: in "TMainForm, MainForm.dfm" it is at 9. Further commas
  // would stay in the file name, and with none the file name is empty, which is an error.
  const qsizetype comma = argument.indexOf(u',');
  d.ClassName = Trim(comma < 0 ? argument : argument.left(comma));
  d.FileName = comma < 0 ? QString() : Trim(argument.mid(comma + 1));
  if (d.ClassName.isEmpty() || d.FileName.isEmpty())
    d.Error = QStringLiteral("Invalid FORM directive syntax. Correct syntax is: \"$FORM CLASSNAME, FILENAME\"");
  return d;
}
