/*
 * Holds the WyxPascal grammar as text and loads it into a unit's parser, along with settings the
 * text does not carry: the check on identifiers, the string delimiter and the comment forms. The
 * text is cut into lines, the parser takes those lines as its rules, and the hook is then attached
 * to one rule fetched by number. The WyxPascalRule constants rely on the order of the lines, so
 * inserting, removing or moving a rule here means renumbering the enum to match. A new rule at the
 * very end leaves the existing numbers alone but raises Count.
 */
#include "languages/wyxpascal/grammar.h"

#include "engine/compiler/parser.h"
#include "languages/wyxpascal/reserved_words.h"

namespace {

// One rule per line, CR LF after each; a rule's number is its line number from 0. Rule 0's
// syntax begins with a blank, which is an element of it.
const char kGrammar[] =
    R"~(<program>: [program {@|_}[({@|#|_})][ ;]] [<libraries>] [<globaldecl>] [( <subroutine>)] <main>)~" "\r\n"  // 0
    R"~(<globaldecl>:({<constdecl>|<vardecl>}))~" "\r\n"  // 1
    R"~(<main>:[[({<constdecl>|<vardecl>})]{<block>[ .] |(<statement> )}])~" "\r\n"  // 2
    R"~(<libraries>:[({<uses>|<imports>} )])~" "\r\n"  // 3
    R"~(<uses>R:uses <id>[( , <id>)][ ;])~" "\r\n"  // 4
    R"~(<imports>R:imports <id>[( , <id>)][ ;])~" "\r\n"  // 5
    R"~(<subroutine>:{<procedure> <inputargs>|<function> <inputargs> [":" <id>]} [; ]{<external>|<forward>|[({<constdecl>|<vardecl>})] {<block>|<statement>}})~" "\r\n"  // 6
    R"~(<callingConvention>:{stdcall|safecall|cdecl|pascal|register})~" "\r\n"  // 7
    R"~(<external>:[<callingConvention> [; ]]external <filename> [name '<constname>'] [; ])~" "\r\n"  // 8
    R"~(<filename>:$)~" "\r\n"  // 9
    R"~(<forward>:forward[ ;])~" "\r\n"  // 10
    R"~(<procedure>:procedure <label>)~" "\r\n"  // 11
    R"~(<function>:function <label>)~" "\r\n"  // 12
    R"~(<inputargs>:["(" {<byref>|<byval>}[( ; {<byref>|<byval>})] ")"])~" "\r\n"  // 13
    R"~(<byref>:var~ <varname>[( , <varname>)][ ":" <vartype>])~" "\r\n"  // 14
    R"~(<byval>:<varname>[( , <varname>)][ ":" <vartype>])~" "\r\n"  // 15
    R"~(<constdecl>:(const (<constexpr>[ ;] )))~" "\r\n"  // 16
    R"~(<constexpr>:<constname> "=" <expression>)~" "\r\n"  // 17
    R"~(<constname>:{@|_}[({@|#|_})])~" "\r\n"  // 18
    R"~(<vardecl>:(var~ (<varlist>[ ;] )))~" "\r\n"  // 19
    R"~(<varlist>:<id>[( , <id>)][ ":" <vartype>])~" "\r\n"  // 20
    R"~(<varname>:<id>)~" "\r\n"  // 21
    R"~(<vartype>:{<arraydecl>|{@|_}[({@|#|_})]})~" "\r\n"  // 22
    R"~(<statement>:{<if>|<for>|<while>|<repeat>|<assign>|<try>|<call>|<case>|<with>}[( ; )])~" "\r\n"  // 23
    R"~(<block>:begin~ [({<block>|<statement>} )]end[ ;])~" "\r\n"  // 24
    R"~(<call>:<id><arg_list><indexing><call_code>[.<call>])~" "\r\n"  // 25
    R"~(<call_code>:[ as <as_class>])~" "\r\n"  // 26
    R"~(<call_ptr>:<id><arg_list><indexing><call_ptr_code>[ . <call_ptr>])~" "\r\n"  // 27
    R"~(<call_ptr_code>:[ as <as_class>])~" "\r\n"  // 28
    R"~(<data_val>:<id><arg_list><indexing><data_val_code>[ . <data_val>])~" "\r\n"  // 29
    R"~(<data_val_code>:[ as <as_class>])~" "\r\n"  // 30
    R"~(<data_ref>:<id><arg_list><indexing><data_ref_code>[ . <data_ref>])~" "\r\n"  // 31
    R"~(<data_ref_code>:[ as <as_class>])~" "\r\n"  // 32
    R"~(<arg_list>:[ "(" [<expression> [(, <expression> )]]")"])~" "\r\n"  // 33
    R"~(<indexing>:[( "[" <expression> [(, <expression> )]"]")])~" "\r\n"  // 34
    R"~(<assign>R:<data_ref> := <expression>)~" "\r\n"  // 35
    R"~(<push_output>:)~" "\r\n"  // 36
    R"~(<for>:{<for_control> [step <step>]|<for_downto_control>} do {<block>|<statement>})~" "\r\n"  // 37
    R"~(<for_control>:for <id> := <expression> to <expression>)~" "\r\n"  // 38
    R"~(<for_downto_control>:for <id> := <expression> downto <expression>)~" "\r\n"  // 39
    R"~(<step>:[{-|+}](#)[.(#)][e[{-|+}](#)])~" "\r\n"  // 40
    R"~(<while>:while <while_control> do {<block>|<statement>})~" "\r\n"  // 41
    R"~(<while_control>:<expression>)~" "\r\n"  // 42
    R"~(<repeat>:repeat [({<block>|<statement>} )] <until>)~" "\r\n"  // 43
    R"~(<until>:until <expression>)~" "\r\n"  // 44
    R"~(<if>:if~ <expression> <then> [<else>])~" "\r\n"  // 45
    R"~(<then>:then {<block>|<statement>})~" "\r\n"  // 46
    R"~(<else>:else {<block>|<statement>})~" "\r\n"  // 47
    R"~(<expression>:{[<unary>]{<data_val>|"(" <expression> ")"}|<hex>|<real>|<string>|<vector>}[( <operator> {[<unary>]{<data_val>|"(" <expression> ")"}|<hex>|<real>|<string>|<vector>})])~" "\r\n"  // 48
    R"~(<operator>:{"^"|*|/|and~|+|-|or~|"<>"|">="|"<="|"="|">"|"<"|div~|mod~|xor~|shl~|shr~|is~})~" "\r\n"  // 49
    R"~(<unary>:{not~ |-|+})~" "\r\n"  // 50
    R"~(<label>:<id>)~" "\r\n"  // 51
    R"~(<id>:{@|_}[({@|#|_})])~" "\r\n"  // 52
    R"~(<real>:[{-|+}](#)[<frac>][<exp>])~" "\r\n"  // 53
    R"~(<hex>:"$"({#|a|b|c|d|e|f}))~" "\r\n"  // 54
    R"~(<frac>:.(#))~" "\r\n"  // 55
    R"~(<exp>:e[{-|+}](#))~" "\r\n"  // 56
    R"~(<string>:({$|"#"(#)|"#$"({#|a|b|c|d|e|f})}))~" "\r\n"  // 57
    R"~(<vector>:"[" [<expression> [(, <expression> )]]"]")~" "\r\n"  // 58
    R"~(<try>:try~ <try_statements>{<finally>|<except>} <try_upshot>end)~" "\r\n"  // 59
    R"~(<finally>:finally)~" "\r\n"  // 60
    R"~(<except>:except)~" "\r\n"  // 61
    R"~(<try_statements>:[({<block>|<statement>} )])~" "\r\n"  // 62
    R"~(<try_upshot>:[({<block>|<statement>} )])~" "\r\n"  // 63
    R"~(<case>:case <case_expr> of <case_branch> end)~" "\r\n"  // 64
    R"~(<case_expr>:<expression>)~" "\r\n"  // 65
    R"~(<case_branch>:{<case_test> [(, <case_test> )]: <case_match>[ <case_branch>]|[else {<block>|<statement>}]})~" "\r\n"  // 66
    R"~(<case_test>:<expression>)~" "\r\n"  // 67
    R"~(<case_match>:{<block>|<statement>})~" "\r\n"  // 68
    R"~(<with>:with <with_obj> [(, <with_obj> )]do {<block>|<statement>})~" "\r\n"  // 69
    R"~(<with_obj>:<data_val>)~" "\r\n"  // 70
    R"~(<as_class>:{@|_}[({@|#|_})])~" "\r\n"  // 71
    R"~(<arraydecl>:array "[" [ "0" ".." ] <real> "]"[ of <id>])~" "\r\n";  // 72

}  // namespace

// The compiler joins the rule literals into one string. The line breaks stand in ordinary literals
// beside the raw ones, because a raw literal would keep the backslashes as characters. Each call
// builds a new QString from it.
QString WyxPascalGrammarText() { return QString::fromLatin1(kGrammar); }

QStringList WyxPascalGrammarLines() {
  // The position of a line in this list is its rule number, so no blank or comment line may slip
  // into the text.
  QStringList lines = WyxPascalGrammarText().split(QStringLiteral("\r\n"));
  // With 73 rules, each closed by CR LF, the split gives 74 pieces and the last is empty. Dropping
  // it leaves indexes 0 to 72, where 72 is Arraydecl. If the last rule lost its CR LF, this would
  // drop that rule instead.
  lines.removeLast();  // the break after the last rule
  return lines;
}

void SetupWyxPascalParser(TwsSyntaxParser& parser) {
  // This has to come first: the rule looked up next exists only once the grammar is set.
  parser.SetGrammar(WyxPascalGrammarLines());
  // The pattern of <id> names no keywords, so a word like "begin" is kept out by this hook and not
  // by the grammar text. Rules built on <id>, such as <label> and <varname>, are covered through
  // it. <constname> and <as_class> spell out the same pattern themselves, so the hook is not
  // attached to them. If the lookup gives null, the parser is left without the check.
  if (TNoTerminal* id = parser.NoTerminals().GetItem(WyxPascalRule::Id)) id->OnAcceptNode = WyxPascalAcceptId;
  parser.SetStringDelimitter(u'\'');
  // Braces are no comments in WyxPascal; directives live inside these.
  parser.Comments().Clear();
  // The list was emptied just before, so these three pairs are the parser's whole set of comment
  // forms.
  parser.Comments().Add(QStringLiteral("/*"), QStringLiteral("*/"));
  parser.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
  // The closer is the carriage return, so the source needs CR LF line breaks for such a comment to
  // end on its own line. With a bare LF the text of the next line would still belong to the
  // comment.
  parser.Comments().Add(QStringLiteral("//"), QStringLiteral("\r"));
}
