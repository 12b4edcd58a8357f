// The WyxPascal grammar text and the parser set-up that goes with it.
//
// The text is interpreted by TwsSyntaxParser; the code generation attaches its callbacks to
// the rules by number (WyxPascalRule).
#pragma once

#include <QString>
#include <QStringList>

class TwsSyntaxParser;

// Rule numbers of the grammar (line numbers from 0).
namespace WyxPascalRule {
enum : int {
  Program = 0,
  Globaldecl = 1,
  Main = 2,
  Libraries = 3,
  Uses = 4,
  Imports = 5,
  Subroutine = 6,
  CallingConvention = 7,
  External = 8,
  Filename = 9,
  Forward = 10,
  Procedure = 11,
  Function = 12,
  Inputargs = 13,
  Byref = 14,
  Byval = 15,
  Constdecl = 16,
  Constexpr = 17,
  Constname = 18,
  Vardecl = 19,
  Varlist = 20,
  Varname = 21,
  Vartype = 22,
  Statement = 23,
  Block = 24,
  Call = 25,
  Call_code = 26,
  Call_ptr = 27,
  Call_ptr_code = 28,
  Data_val = 29,
  Data_val_code = 30,
  Data_ref = 31,
  Data_ref_code = 32,
  Arg_list = 33,
  Indexing = 34,
  Assign = 35,
  Push_output = 36,
  For = 37,
  For_control = 38,
  For_downto_control = 39,
  Step = 40,
  While = 41,
  While_control = 42,
  Repeat = 43,
  Until = 44,
  If = 45,
  Then = 46,
  Else = 47,
  Expression = 48,
  Operator = 49,
  Unary = 50,
  Label = 51,
  Id = 52,
  Real = 53,
  Hex = 54,
  Frac = 55,
  Exp = 56,
  String = 57,
  Vector = 58,
  Try = 59,
  Finally = 60,
  Except = 61,
  Try_statements = 62,
  Try_upshot = 63,
  Case = 64,
  Case_expr = 65,
  Case_branch = 66,
  Case_test = 67,
  Case_match = 68,
  With = 69,
  With_obj = 70,
  As_class = 71,
  Arraydecl = 72,
  Count = 73
};
}  // namespace WyxPascalRule

// The 73 rule lines, each followed by CR LF.
QString WyxPascalGrammarText();
// The same, one rule per line.
QStringList WyxPascalGrammarLines();

// Gives a unit's parser the grammar, the reserved-word check on <id>, the string delimiter
// "'" and the comment forms "/* */", "(* *)" and "//" up to a carriage return. The remark
// handler (the directive reader) is the unit's to install.
void SetupWyxPascalParser(TwsSyntaxParser& parser);
