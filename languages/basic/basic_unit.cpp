#include "languages/basic/basic_unit.h"

#include "engine/compiler/parser.h"
#include "engine/compiler/syntax_tree.h"
#include "languages/basic/directives.h"
#include "languages/basic/grammar.h"

namespace R = BasicRule;

TwsBasicScript::TwsBasicScript(TwsScripts* collection) : TwsScript(collection) {
  SetupBasicParser(Parser());
  Parser().OnExtractRemark = [this](TwsSyntaxParser* parser, int startPos, int finalPos) {
    ReadDirective(parser, startPos, finalPos);
  };
  AttachCallbacks();
}

TwsBasicScript::~TwsBasicScript() = default;

TwsScript* TwsBasicScript::Create(TwsScripts& owner) { return new TwsBasicScript(&owner); }

void TwsBasicScript::ReadDirective(TwsSyntaxParser* parser, int startPos, int finalPos) {
  const TWyxDirective d = ReadBasicDirective(BasicRemarkText(*parser, startPos, finalPos));
  if (d.Kind == TWyxDirectiveKind::None) return;
  // Reported where the directive stands, so the message points at the comment itself.
  if (!d.Error.isEmpty()) ReportCompileError(d.Error, startPos - 1);
  if (d.Kind == TWyxDirectiveKind::Form)
    DeclareScriptForm(d.ClassName, d.FileName);
  else
    DeclareScriptClass(d.ClassName);
}

void TwsBasicScript::AttachCallbacks() {
  TNoTerminals& rules = Parser().NoTerminals();
  auto on = [&rules](int rule, TNodeScanProc before, TNodeScanProc after) {
    rules.GetItem(rule)->AssignNodeScanningEvents(std::move(before), std::move(after));
  };
  using N = TNoTerminalNode*;
  auto none = [](N) {};
  on(R::Program, [this](N n) { GlobalPrepare(n); }, [this](N n) { PatchGlobalCount(n); });
  on(R::Main, [this](N n) { MainEntry(n); }, [this](N n) { RoutineExit(n); });
  on(R::Uses, nullptr, [this](N n) { LibraryClause(n, true); });
  on(R::Imports, nullptr, [this](N n) { LibraryClause(n, false); });
  on(R::Subroutine, [this](N n) { JumpToMain(n); }, [this](N n) { RoutineExit(n); });
  on(R::Function, [this](N n) { JumpToMain(n); }, [this](N n) { RoutineExit(n); });
  on(R::External, nullptr, [this](N n) { ExternalRoutine(n); });
  on(R::Inputargs, nullptr, [this](N n) { Parameters(n); });
  on(R::Varlist, nullptr, [this](N n) { Variables(n); });
  on(R::Constdecl, nullptr, [this](N n) { Constant(n); });
  on(R::Statement, none, none);
  on(R::Assign, none, none);
  on(R::Call_code, [this](N n) { ResolveElement(n, doExec); }, nullptr);
  on(R::Data_val_code, [this](N n) { ResolveElement(n, doRead); }, nullptr);
  on(R::Data_ref_code, [this](N n) { ResolveElement(n, doWrite); }, nullptr);
  on(R::New_call_code, [this](N n) { ResolveElement(n, doRead); }, nullptr);
  on(R::Arg_list, [this](N n) { OpenArgList(n); }, [this](N n) { CloseArgList(n); });
  on(R::Indexing, [this](N n) { SaveChainState(n); }, [this](N n) { RestoreChainState(n); });
  on(R::For, [this](N n) { OpenFor(n); }, [this](N n) { CloseFor(n); });
  on(R::For_control, nullptr, [this](N n) { ForTest(n); });
  on(R::Step, nullptr, [this](N n) { StepValue(n); });
  on(R::Test_loop, [this](N n) { OpenWhile(n); }, [this](N n) { CloseWhile(n); });
  on(R::Whileend, [this](N n) { OpenWhile(n); }, [this](N n) { CloseWhile(n); });
  on(R::Test_loop_expr, [this](N n) { WhileLabel(n); },
     [this](N n) { WhileTest(n, n->Nodes().IndexOf(R::Until) >= 0); });
  on(R::Whileend_expr, [this](N n) { WhileLabel(n); }, [this](N n) { WhileTest(n, false); });
  on(R::Loop_test, [this](N n) { OpenRepeat(n); }, nullptr);
  on(R::Loop_test_expr, [this](N n) { RepeatTestLabel(n); }, [this](N n) { CloseRepeat(n); });
  on(R::If, [this](N n) { OpenIf(n); }, [this](N n) { CloseIf(n); });
  on(R::Then, [this](N n) { IfTest(n); }, [this](N n) { JumpOverElse(n); });
  on(R::Then_single, [this](N n) { IfTest(n); }, [this](N n) { JumpOverElse(n); });
  on(R::Elseif, [this](N n) { OpenElseIf(n); }, [this](N n) { CloseIf(n); });
  on(R::Else, [this](N n) { ElseLabel(n); }, nullptr);
  on(R::Else_single, [this](N n) { ElseLabel(n); }, nullptr);
  on(R::Expression, [this](N n) { OperatorMarker(n); }, [this](N n) { FlushOperators(n); });
  on(R::Operator, nullptr, [this](N n) { BinaryOperator(n); });
  on(R::Unary, nullptr, [this](N n) { UnaryOperator(n); });
  on(R::Label, nullptr, [this](N n) { RoutineHeader(n); });
  on(R::Id, nullptr, [this](N n) { PushStackElement(stIdentifierList, n->StrToken().trimmed()); });
  on(R::Real, nullptr, [this](N n) { NumberLiteral(n); });
  on(R::Hex, nullptr, [this](N n) { HexLiteral(n); });
  on(R::String, nullptr, [this](N n) { StringLiteral(n); });
  on(R::Vector, nullptr, [this](N n) { VectorLiteral(n); });
  on(R::Try, [this](N n) { OpenTry(n); }, nullptr);
  on(R::Try_statements, nullptr, [this](N n) { HandlerStart(n); });
  on(R::Try_upshot, nullptr, [this](N n) { EndOfTry(n); });
  on(R::Case, [this](N n) { OpenCase(n); }, [this](N n) { CloseCase(n); });
  on(R::Case_expr, nullptr, [this](N n) { CaseValue(n); });
  on(R::Case_branch, [this](N n) { BranchLabel(n); }, [this](N n) { BranchLevelBack(n); });
  on(R::Case_test, nullptr, [this](N n) { CaseTest(n); });
  on(R::Case_match, [this](N n) { MatchLabel(n); }, [this](N n) { JumpToCaseEnd(n); });
  on(R::Exit_sub, nullptr, [this](N) { ExitRoutine(false); });
  on(R::Exit_function, nullptr, [this](N) { ExitRoutine(true); });
  on(R::Exit_do, nullptr, [this](N) { ExitLoop(false); });
  on(R::Exit_for, nullptr, [this](N) { ExitLoop(true); });
  on(R::Return, nullptr, [this](N n) { ReturnStatement(n); });
  on(R::With, nullptr, [this](N n) { CloseWith(n); });
  on(R::With_obj, nullptr, [this](N n) { WithObject(n); });
}

void TwsBasicScript::Clear() {
  TwsScript::Clear();
  const qint32 base = CounterInit();
  FForCount = FCurrentFor = FWhileCount = FCurrentWhile = FRepeatCount = FCurrentRepeat = base;
  FIfCount = FCurrentIf = FCaseCount = FCurrentCase = FCaseBranchLevel = FCaseVarIndex = base;
  FWithCount = FCurrentWith = FOperatorCount = FCurrentOperator = base;
  FCurrentLoop = lsNone;
  FThereIsAnySubrot = false;
  FCurrentClass = nullptr;
  FIsClassReference = false;
  FLastByRefArgMask = FByRefArgMask = 0;
  FPushVarList = FLastPushVarList = nullptr;
  FPushVarListObjects.clear();
  FOpenTries.clear();
  FLoopHeaderPos.clear();
  FChainStates.clear();
  FWithVariables.clear();
}

QString TwsBasicScript::BuildDebugSource(const QString& varName, const QString& expression) {
  return QStringLiteral("SUB ____Dummy____ END SUB\r\nDIM %1\r\n%2 = %3").arg(varName, varName, expression);
}

void TwsBasicScript::Emit(TInstruction op, qint32 vInteger, const QString& vString) {
  TSimplifiedCode* c = AppendInstruction(op);
  c->vInteger = vInteger;
  c->vString = vString;
  c->vDebugInfo = ScanningInputPos();
}

void TwsBasicScript::EmitJump(TInstruction op, const QString& label, const QString& vString) {
  TSimplifiedCode* c = AppendInstruction(op);
  c->vString = vString;
  c->vDebugInfo = ScanningInputPos();
  c->vInteger = ReferenceLabel(label);
}
