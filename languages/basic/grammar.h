// The Basic grammar text and the parser set-up that goes with it.
//
// The text is interpreted by TwsSyntaxParser; the code generation attaches its callbacks to
// the rules by number (BasicRule).
#pragma once

#include <QString>
#include <QStringList>

class TwsSyntaxParser;

// Rule numbers of the grammar (line numbers from 0).
namespace BasicRule {
enum : int {
  Program = 0,
  Main = 1,
  Uses = 2,
  Imports = 3,
  Subroutine = 4,
  Function = 5,
  Subvisibility = 6,
  External = 7,
  Filename = 8,
  ExternalName = 9,
  CallingConvention = 10,
  Inputargs = 11,
  Forward = 12,
  Byref = 13,
  Byval = 14,
  Argtype = 15,
  Vardecl = 16,
  Constdecl = 17,
  Varlist = 18,
  Globaldecl = 19,
  Globalvisibility = 20,
  Statement = 21,
  Call = 22,
  Call_code = 23,
  Data_val = 24,
  Data_val_code = 25,
  Data_ref = 26,
  Data_ref_code = 27,
  New_call = 28,
  New_call_code = 29,
  Arg_list = 30,
  Indexing = 31,
  Assign = 32,
  Push_output = 33,
  For = 34,
  For_control = 35,
  Step = 36,
  Do_loop = 37,
  Test_loop = 38,
  Test_loop_expr = 39,
  Loop_test = 40,
  Loop_test_expr = 41,
  While = 42,
  Until = 43,
  Whileend = 44,
  Whileend_expr = 45,
  If = 46,
  Then = 47,
  Then_single = 48,
  Elseif = 49,
  Else = 50,
  Else_single = 51,
  Expression = 52,
  Operator = 53,
  Unary = 54,
  Label = 55,
  Id = 56,
  Real = 57,
  Hex = 58,
  Frac = 59,
  Exp = 60,
  String = 61,
  Vector = 62,
  Try = 63,
  Finally = 64,
  Except = 65,
  Try_statements = 66,
  Try_upshot = 67,
  Case = 68,
  Case_expr = 69,
  Case_branch = 70,
  Case_test = 71,
  Case_match = 72,
  Exit = 73,
  Exit_sub = 74,
  Exit_function = 75,
  Exit_do = 76,
  Exit_for = 77,
  Return = 78,
  With = 79,
  With_obj = 80,
  Count = 81
};
}  // namespace BasicRule

// The 81 rule lines joined by CR LF.
QString BasicGrammarText();
// The same, one rule per line.
QStringList BasicGrammarLines();

// Gives a unit's parser the grammar, the reserved-word check on <id>, the string delimiter
// '"' and the comment forms "'", "REM " and "#" (the last two only after a blank, ":" or a
// line break), each up to a carriage return. The remark handler (the directive reader) is
// the unit's to install.
void SetupBasicParser(TwsSyntaxParser& parser);
