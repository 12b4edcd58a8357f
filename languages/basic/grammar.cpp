/*
 * Holds the Basic syntax as a table of rule lines and loads it into a parser, together with the
 * lexical settings that the rules rely on. The position of a line is the rule's number, and
 * callbacks are attached by that number, so the table and the BasicRule enum have to change
 * together: a line inserted in the middle shifts every later rule. Setting up a parser loads the
 * grammar first, then hooks the identifier check onto its rule, and last replaces the comment
 * forms.
 */
#include "languages/basic/grammar.h"

#include "engine/compiler/parser.h"
#include "languages/basic/reserved_words.h"

namespace {

// One rule per line; a rule's number is its line number from 0. Rule 0's syntax begins and
// ends with a blank, both elements of it.
const char kGrammar[] =
    R"~(<program>: [({<uses>|<imports>} )] [( {<globaldecl>|<constdecl>})] [( {<subroutine>|<function>})] <main> )~" "\r\n"  // 0
    R"~(<main>:[( <statement>[ :])])~" "\r\n"  // 1
    R"~(<uses>R:uses <id>[( , <id>)][ ;])~" "\r\n"  // 2
    R"~(<imports>R:imports <id>[( , <id>)][ ;])~" "\r\n"  // 3
    R"~(<subroutine>:[<subvisibility>~ ]sub <label> {<external>|<inputargs>{ <forward>|[( <statement>[ :])] end sub}})~" "\r\n"  // 4
    R"~(<function>:[<subvisibility>~ ]function <label> {<external>[ as <argtype>]|<inputargs>[ as <argtype>]{ <forward>|[( <statement>[ :])] end function}})~" "\r\n"  // 5
    R"~(<subvisibility>:{public|private})~" "\r\n"  // 6
    R"~(<external>:lib <filename>[ alias <externalName>] [<callingConvention>] <inputargs>)~" "\r\n"  // 7
    R"~(<filename>:$)~" "\r\n"  // 8
    R"~(<externalName>:$)~" "\r\n"  // 9
    R"~(<callingConvention>:{stdcall|safecall|cdecl|pascal|register})~" "\r\n"  // 10
    R"~(<inputargs>:["(" {<byref>|<byval>}[( , {<byref>|<byval>})] ")"])~" "\r\n"  // 11
    R"~(<forward>:forward)~" "\r\n"  // 12
    R"~(<byref>:byref~ <id>[ as <argtype>])~" "\r\n"  // 13
    R"~(<byval>:[byval~] <id>[ as <argtype>])~" "\r\n"  // 14
    R"~(<argtype>:{@|_}[({@|#|_})])~" "\r\n"  // 15
    R"~(<vardecl>:dim~ <varlist>[( , <varlist>)])~" "\r\n"  // 16
    R"~(<constdecl>:const~ <id> "=" <expression>)~" "\r\n"  // 17
    R"~(<varlist>:<id>[( , <id>)][ "as" <argtype>][ "=" <expression>])~" "\r\n"  // 18
    R"~(<globaldecl>:<globalvisibility>~ <varlist>[( , <varlist>)])~" "\r\n"  // 19
    R"~(<globalvisibility>:{public|private|dim})~" "\r\n"  // 20
    R"~(<statement>:{<constdecl>|<vardecl>|<if>|<for>|<do_loop>|<whileend>|<assign>|<try>|<call>|<case>|<exit>|<return>|<with>})~" "\r\n"  // 21
    R"~(<call>:<id><arg_list><indexing><call_code>[.<call>])~" "\r\n"  // 22
    R"~(<call_code>:)~" "\r\n"  // 23
    R"~(<data_val>:<id><arg_list><indexing><data_val_code>[.<data_val>])~" "\r\n"  // 24
    R"~(<data_val_code>:)~" "\r\n"  // 25
    R"~(<data_ref>:<id><arg_list><indexing><data_ref_code>[.<data_ref>])~" "\r\n"  // 26
    R"~(<data_ref_code>:)~" "\r\n"  // 27
    R"~(<new_call>:"new"~ <id><arg_list><new_call_code>)~" "\r\n"  // 28
    R"~(<new_call_code>:)~" "\r\n"  // 29
    R"~(<arg_list>:[ "(" [<expression> [(, <expression> )]]")"])~" "\r\n"  // 30
    R"~(<indexing>:[( "[" <expression> [(, <expression> )]"]")])~" "\r\n"  // 31
    R"~(<assign>R:["set "] <data_ref> = <expression>)~" "\r\n"  // 32
    R"~(<push_output>:)~" "\r\n"  // 33
    R"~(<for>:<for_control>[ step <step>][( <statement>[ :])] next)~" "\r\n"  // 34
    R"~(<for_control>:for <id> = <expression> to <expression>)~" "\r\n"  // 35
    R"~(<step>:[{-|+}](#)[.(#)][e[{-|+}](#)])~" "\r\n"  // 36
    R"~(<do_loop>:do~ {<test_loop>|<loop_test>})~" "\r\n"  // 37
    R"~(<test_loop>:<test_loop_expr>[( <statement>[ :])] loop)~" "\r\n"  // 38
    R"~(<test_loop_expr>:{<while>|<until>} <expression>)~" "\r\n"  // 39
    R"~(<loop_test>:[( <statement>[ :])] loop <loop_test_expr>)~" "\r\n"  // 40
    R"~(<loop_test_expr>:{<while>|<until>} <expression>)~" "\r\n"  // 41
    R"~(<while>:while)~" "\r\n"  // 42
    R"~(<until>:until)~" "\r\n"  // 43
    R"~(<whileend>:while <whileend_expr>[( <statement>[ :])] end while)~" "\r\n"  // 44
    R"~(<whileend_expr>:<expression>)~" "\r\n"  // 45
    R"~(<if>:{if <expression> <then> [{<elseif>|<else>}] end if|if ^<expression> ^<then_single>[ ^<else_single>][ ^"end if"]})~" "\r\n"  // 46
    R"~(<then>:then \( <statement>[ :]))~" "\r\n"  // 47
    R"~(<then_single>:then( ^<statement>[ ^":"]))~" "\r\n"  // 48
    R"~(<elseif>:elseif <expression> <then> [{<elseif>|<else>}])~" "\r\n"  // 49
    R"~(<else>:else( <statement>[ :]))~" "\r\n"  // 50
    R"~(<else_single>:else( ^<statement>[ ^":"]))~" "\r\n"  // 51
    R"~(<expression>:{[<unary>]{<new_call>|<data_val>|"(" <expression> ")"}|<hex>|<real>|<string>|<vector>}[( <operator> {[<Unary>]{<new_call>|<data_val>|"(" <expression> ")"}|<hex>|<real>|<string>|<vector>})])~" "\r\n"  // 52
    R"~(<operator>:{"^"|*|/|and~|+|-|or~|"<>"|">="|"<="|"="|">"|"<"|"&"|div~|mod~|xor~|shl~|shr~|is~})~" "\r\n"  // 53
    R"~(<unary>:{not~ |-|+})~" "\r\n"  // 54
    R"~(<label>:<id>)~" "\r\n"  // 55
    R"~(<id>:{@|_}[({@|#|_})])~" "\r\n"  // 56
    R"~(<real>:[{-|+}](#)[<frac>][<exp>])~" "\r\n"  // 57
    R"~(<hex>:"0x"({#|a|b|c|d|e|f}))~" "\r\n"  // 58
    R"~(<frac>:.(#))~" "\r\n"  // 59
    R"~(<exp>:e[{-|+}](#))~" "\r\n"  // 60
    R"~(<string>:$)~" "\r\n"  // 61
    R"~(<vector>:"[" [<expression> [(, <expression> )]]"]")~" "\r\n"  // 62
    R"~(<try>:try <try_statements> {<finally>|<except>} <try_upshot> end[ try][ :])~" "\r\n"  // 63
    R"~(<finally>:finally)~" "\r\n"  // 64
    R"~(<except>:{catch|except})~" "\r\n"  // 65
    R"~(<try_statements>:[( <statement>[ :])])~" "\r\n"  // 66
    R"~(<try_upshot>:[( <statement>[ :])])~" "\r\n"  // 67
    R"~(<case>:select case <case_expr> <case_branch> end select)~" "\r\n"  // 68
    R"~(<case_expr>:<expression>)~" "\r\n"  // 69
    R"~(<case_branch>:[{case else( <statement>[ :])|case <case_test>[( , <case_test>)] <case_match>[ <case_branch>]}])~" "\r\n"  // 70
    R"~(<case_test>:<expression>)~" "\r\n"  // 71
    R"~(<case_match>:[( <statement>[ :])])~" "\r\n"  // 72
    R"~(<exit>:exit {<exit_sub>|<exit_function>|<exit_do>|<exit_for>})~" "\r\n"  // 73
    R"~(<exit_sub>:sub)~" "\r\n"  // 74
    R"~(<exit_function>:function)~" "\r\n"  // 75
    R"~(<exit_do>:do)~" "\r\n"  // 76
    R"~(<exit_for>:for)~" "\r\n"  // 77
    R"~(<return>:return[ ^<expression>])~" "\r\n"  // 78
    R"~(<with>:with <with_obj>[( <statement>[ :])] end with)~" "\r\n"  // 79
    R"~(<with_obj>:{<new_call>|<data_val>})~" "\r\n";  // 80

}  // namespace

// The adjacent literals join into one string in which each rule, the last included, ends with CR
// LF. Without the chop, splitting the text would give an empty 82nd line after the 81 rules.
QString BasicGrammarText() {
  QString text = QString::fromLatin1(kGrammar);
  text.chop(2);  // rules are joined, not terminated
  return text;
}

// The index in this list is the rule number: element 56 is the <id> rule, which BasicRule::Id
// names. Empty parts are kept by the split, so a blank line in the table would also take up a
// number.
QStringList BasicGrammarLines() { return BasicGrammarText().split(QStringLiteral("\r\n")); }

// Setting the comment forms here discards those the parser had before, so a caller that wants
// further forms has to add them after this call.
void SetupBasicParser(TwsSyntaxParser& parser) {
  // This comes before the lookup below, which fetches a rule of this grammar by its number.
  parser.SetGrammar(BasicGrammarLines());
  // The check keeps keywords from being read as names. In a for body, "next" would otherwise fit
  // <statement> as a <call> that consists of a bare <id>, and the loop would lose its closing
  // word.
  if (TNoTerminal* id = parser.NoTerminals().GetItem(BasicRule::Id)) id->OnAcceptNode = BasicAcceptId;
  parser.SetStringDelimitter(u'"');
  parser.Comments().Clear();
  // The characters that may stand before "REM " or "#". Without this limit the end of a longer
  // word could open a comment, as in "THEOREM = 1", which contains "REM ".
  const QString afterDelims = QStringLiteral(" :\r\n");
  // The apostrophe has no such limit, so it can follow code directly, as in "x = 1'note". All
  // three forms close at a carriage return and not at a line feed, so source text needs CR LF line
  // ends for a comment to stop at its own line.
  parser.Comments().Add(QStringLiteral("'"), QStringLiteral("\r"));
  // The blank is part of the opener, so a name such as "Remark" does not begin a comment. Add
  // hands back the new entry, and the limit is set on that entry alone.
  parser.Comments().Add(QStringLiteral("REM "), QStringLiteral("\r")).PriorDelims = afterDelims;
  // Directives such as "#FORM" are comments to the grammar, so no rule mentions them; their text
  // is read by ReadBasicDirective.
  parser.Comments().Add(QStringLiteral("#"), QStringLiteral("\r")).PriorDelims = afterDelims;
}
