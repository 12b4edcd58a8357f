/*
 * Turns Basic source into a script unit by tying code generation to the rules of the grammar. The
 * constructor readies the parser, hooks the reading of directives from remarks, then attaches a
 * callback before or after the scan of a rule's node, so code is emitted as the tree is walked.
 * The callbacks share state in the unit, mainly the routine being built, the stack of identifiers
 * and the list of instructions, so they depend on the order in which nodes are scanned.
 */
#include "languages/basic/basic_unit.h"
#include "languages/basic/refactor.h"

#include "engine/compiler/parser.h"
#include "engine/compiler/syntax_tree.h"
#include "languages/basic/codegen_messages.h"
#include "languages/basic/directives.h"
#include "languages/basic/grammar.h"

namespace R = BasicRule;

// FRefactor gets this unit before the constructor body runs, so at that moment the parser has
// neither its Basic setup nor its callbacks.
TwsBasicScript::TwsBasicScript(TwsScripts* collection)
    : TwsCodegenScript(collection, TCodegenSyntax{R::Expression, R::Arg_list, R::Case_test, R::Case_branch, R::Except,
                                                  R::Frac, R::Exp,
                                                  &TwsBasicScript::BinaryOpcode, wsmsg::basic::SPropertyNotReadable,
                                                  wsmsg::basic::SWithObjectRequired, true, true}),
      FRefactor(TwsBasicRefactor::Create(this)) {
  // Has to come before AttachCallbacks, which looks rules up by number and uses the result without
  // a null test.
  SetupBasicParser(Parser());
  Parser().OnExtractRemark = [this](TwsSyntaxParser* parser, int startPos, int finalPos) {
    ReadDirective(parser, startPos, finalPos);
  };
  AttachCallbacks();
}

TwsBasicScript::~TwsBasicScript() = default;

TwsScript* TwsBasicScript::Create(TwsScripts& owner) { return new TwsBasicScript(&owner); }

// Without a refactor object the answer is 0 and nothing is declared.
int TwsBasicScript::DeclareRoutine(const QString& name) { return FRefactor ? FRefactor->DeclareRoutine(name) : 0; }

void TwsBasicScript::ReadDirective(TwsSyntaxParser* parser, int startPos, int finalPos) {
  const TWyxDirective d = ReadBasicDirective(BasicRemarkText(*parser, startPos, finalPos));
  // An ordinary remark ends here and leaves no trace in the unit.
  if (d.Kind == TWyxDirectiveKind::None) return;
  // Reported where the directive stands, so the message points at the comment itself.
  if (!d.Error.isEmpty()) ReportCompileError(d.Error, startPos - 1);
  // A form needs its file name besides the class name; every other kind that gets this far is
  // declared as a plain class.
  if (d.Kind == TWyxDirectiveKind::Form)
    DeclareScriptForm(d.ClassName, d.FileName);
  else
    DeclareScriptClass(d.ClassName);
}

void TwsBasicScript::AttachCallbacks() {
  TNoTerminals& rules = Parser().NoTerminals();
  // The first callback runs when the scan enters a node, the second when it leaves, after the
  // children have emitted their code; nullptr leaves that side without one.
  auto on = [&rules](int rule, TNodeScanProc before, TNodeScanProc after) {
    rules.GetItem(rule)->AssignNodeScanningEvents(std::move(before), std::move(after));
  };
  // Rules whose code is the same in every script language; none of them is attached again below.
  AttachSharedCallbacks({R::Id, R::Real, R::Operator, R::Unary, R::Vector, R::Indexing, R::If, R::Then, R::Else, R::For,
                         R::Step, R::Case, R::Case_expr, R::Case_match, R::Try, R::Try_statements, R::Try_upshot,
                         R::With_obj});
  using N = TNoTerminalNode*;
  auto none = [](N) {};
  // The number of globals is known only once the whole program has been scanned, so the
  // instruction emitted on entry is completed on exit.
  on(R::Program, [this](N n) { GlobalPrepare(n); }, [this](N n) { PatchGlobalCount(n); });
  on(R::Main, [this](N n) { MainEntry(n); }, [this](N n) { RoutineExit(n); });
  on(R::Uses, nullptr, [this](N n) { LibraryClause(n, true); });
  on(R::Imports, nullptr, [this](N n) { LibraryClause(n, false); });
  // The header is not built on entry, because the name has not been scanned yet; the Label
  // callback does that through RoutineHeader.
  on(R::Subroutine, [this](N n) { JumpToMain(n); }, [this](N n) { RoutineExit(n); });
  on(R::Function, [this](N n) { JumpToMain(n); }, [this](N n) { RoutineExit(n); });
  // Nothing reads a routine's subtree once its code is built.
  rules.GetItem(R::Subroutine)->SetReleaseAfterScan(true);
  rules.GetItem(R::Function)->SetReleaseAfterScan(true);
  on(R::External, nullptr, [this](N n) { ExternalRoutine(n); });
  on(R::Inputargs, nullptr, [this](N n) { Parameters(n); });
  on(R::Varlist, nullptr, [this](N n) { Variables(n); });
  on(R::Constdecl, nullptr, [this](N n) { Constant(n); });
  on(R::Statement, none, none);
  on(R::Assign, none, none);
  // The same resolver serves calls, reads and writes; the rule that matched decides which
  // operation it gets.
  on(R::Call_code, [this](N n) { ResolveElement(n, doExec); }, nullptr);
  on(R::Data_val_code, [this](N n) { ResolveElement(n, doRead); }, nullptr);
  on(R::Data_ref_code, [this](N n) { ResolveElement(n, doWrite); }, nullptr);
  on(R::New_call_code, [this](N n) { ResolveElement(n, doRead); }, nullptr);
  on(R::For_control, nullptr, [this](N n) { ForTest(n); });
  on(R::Test_loop, [this](N n) { OpenWhile(n); }, [this](N n) { CloseWhile(n); });
  on(R::Whileend, [this](N n) { OpenWhile(n); }, [this](N n) { CloseWhile(n); });
  // The flag tells WhileTest that the condition is an UNTIL, which ends the loop when true.
  // Whileend_expr has no such form and passes false.
  on(R::Test_loop_expr, [this](N n) { WhileLabel(n); },
     [this](N n) { WhileTest(n, n->Nodes().IndexOf(R::Until) >= 0); });
  on(R::Whileend_expr, [this](N n) { WhileLabel(n); }, [this](N n) { WhileTest(n, false); });
  on(R::Loop_test, [this](N n) { OpenRepeat(n); }, nullptr);
  on(R::Loop_test_expr, [this](N n) { RepeatTestLabel(n); },
     [this](N n) { CloseRepeat(n, n->Nodes().IndexOf(R::Until) >= 0); });
  on(R::Then_single, [this](N n) { IfTest(n); }, [this](N n) { JumpOverElse(n); });
  on(R::Elseif, [this](N n) { OpenElseIf(n); }, [this](N n) { CloseIf(n); });
  on(R::Else_single, [this](N n) { ElseLabel(n); }, nullptr);
  on(R::Label, nullptr, [this](N n) { RoutineHeader(n); });
  on(R::Hex, nullptr, [this](N n) { HexLiteral(n); });
  on(R::String, nullptr, [this](N n) { StringLiteral(n); });
  on(R::Exit_sub, nullptr, [this](N) { ExitRoutine(false); });
  on(R::Exit_function, nullptr, [this](N) { ExitRoutine(true); });
  on(R::Exit_do, nullptr, [this](N) { ExitLoop(false); });
  on(R::Exit_for, nullptr, [this](N) { ExitLoop(true); });
  on(R::Return, nullptr, [this](N n) { ReturnStatement(n); });
  on(R::With, nullptr, [this](N n) { CloseWith(n); });
}

// For "x" and "a + 1" the last line reads "x = a + 1". All three arguments go into one arg call,
// so a "%1" inside the expression is not replaced in turn. The empty SUB makes JumpToMain run.
QString TwsBasicScript::BuildDebugSource(const QString& varName, const QString& expression) {
  return QStringLiteral("SUB ____Dummy____ END SUB\r\nDIM %1\r\n%2 = %3").arg(varName, varName, expression);
}
