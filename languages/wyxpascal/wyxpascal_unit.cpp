#include "languages/wyxpascal/wyxpascal_unit.h"

#include "engine/compiler/parser.h"
#include "engine/compiler/syntax_tree.h"
#include "languages/wyxpascal/grammar.h"
#include "languages/wyxpascal/grammar_directives.h"
#include "languages/wyxpascal/refactor.h"

namespace R = WyxPascalRule;

TwsWyxPascalScript::TwsWyxPascalScript(TwsScripts* collection)
    : TwsWyxPascalScript(collection,
                         TSyntax{&SetupWyxPascalParser, &ReadWyxPascalDirective, &TwsWyxPascalRefactor::Create}) {}

TwsWyxPascalScript::TwsWyxPascalScript(TwsScripts* collection, const TSyntax& syntax)
    : TwsScript(collection), FRefactor(syntax.CreateRefactor(this)) {
  syntax.SetupParser(Parser());
  Parser().OnExtractRemark = [this, read = syntax.ReadDirective](TwsSyntaxParser* parser, int startPos, int finalPos) {
    const TWyxDirective d = read(WyxPascalRemarkText(*parser, startPos, finalPos));
    if (d.Kind == TWyxDirectiveKind::None) return;
    if (!d.Error.isEmpty()) ReportCompileError(d.Error, startPos);
    if (d.Kind == TWyxDirectiveKind::Form)
      DeclareScriptForm(d.ClassName, d.FileName);
    else
      DeclareScriptClass(d.ClassName);
  };
  AttachCallbacks();
}

TwsWyxPascalScript::~TwsWyxPascalScript() = default;

TwsScript* TwsWyxPascalScript::Create(TwsScripts& owner) { return new TwsWyxPascalScript(&owner); }

int TwsWyxPascalScript::DeclareRoutine(const QString& name) { return FRefactor ? FRefactor->DeclareRoutine(name) : 0; }

void TwsWyxPascalScript::AttachCallbacks() {
  TNoTerminals& rules = Parser().NoTerminals();
  auto on = [&rules](int rule, TNodeScanProc before, TNodeScanProc after) {
    rules.GetItem(rule)->AssignNodeScanningEvents(std::move(before), std::move(after));
  };
  using N = TNoTerminalNode*;
  on(R::Globaldecl, [this](N n) { GlobalPrepare(n); }, nullptr);
  on(R::Main, [this](N n) { MainEntry(n); }, [this](N n) { RoutineExit(n); });
  on(R::Uses, nullptr, [this](N n) { LibraryClause(n, true); });
  on(R::Imports, nullptr, [this](N n) { LibraryClause(n, false); });
  on(R::Subroutine, [this](N n) { JumpToMain(n); }, [this](N n) { RoutineExit(n); });
  on(R::External, nullptr, [this](N n) { ExternalRoutine(n); });
  on(R::Inputargs, nullptr, [this](N n) { Parameters(n); });
  on(R::Constexpr, nullptr, [this](N n) { Constant(n); });
  on(R::Varlist, nullptr, [this](N n) { Variables(n); });
  on(R::Call_code, [this](N n) { ResolveElement(n, doExec); }, nullptr);
  on(R::Data_val_code, [this](N n) { ResolveElement(n, doRead); }, nullptr);
  on(R::Data_ref_code, [this](N n) { ResolveElement(n, doWrite); }, nullptr);
  on(R::Arg_list, [this](N n) { OpenArgList(n); }, [this](N n) { CloseArgList(n); });
  on(R::Indexing, [this](N n) { SaveChainState(n); }, [this](N n) { RestoreChainState(n); });
  on(R::For, [this](N n) { OpenFor(n); }, [this](N n) { CloseFor(n); });
  on(R::For_control, nullptr, [this](N n) { ForTest(n, false); });
  on(R::For_downto_control, nullptr, [this](N n) { ForTest(n, true); });
  on(R::Step, nullptr, [this](N n) { StepValue(n); });
  on(R::While, [this](N n) { OpenWhile(n); }, [this](N n) { CloseWhile(n); });
  on(R::While_control, [this](N n) { WhileLabel(n); }, [this](N n) { WhileTest(n); });
  on(R::Repeat, [this](N n) { OpenRepeat(n); }, nullptr);
  on(R::Until, [this](N n) { RepeatTestLabel(n); }, [this](N n) { CloseRepeat(n); });
  on(R::If, [this](N n) { OpenIf(n); }, [this](N n) { CloseIf(n); });
  on(R::Then, [this](N n) { IfTest(n); }, [this](N n) { JumpOverElse(n); });
  on(R::Else, [this](N n) { ElseLabel(n); }, nullptr);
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
  on(R::With, nullptr, [this](N n) { CloseWith(n); });
  on(R::With_obj, nullptr, [this](N n) { WithObject(n); });
  on(R::As_class, nullptr, [this](N n) { CastAs(n); });
}

void TwsWyxPascalScript::Clear() {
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

QString TwsWyxPascalScript::BuildDebugSource(const QString& varName, const QString& expression) {
  return QStringLiteral("procedure ____Dummy; begin end;\r\nvar %1;\r\nbegin\r\n  %2 := %3;\r\nend;")
      .arg(varName, varName, expression);
}

void TwsWyxPascalScript::Emit(TInstruction op, qint32 vInteger, const QString& vString) {
  TSimplifiedCode* c = AppendInstruction(op);
  c->vInteger = vInteger;
  c->vString = vString;
  c->vDebugInfo = ScanningInputPos();
}

void TwsWyxPascalScript::EmitJump(TInstruction op, const QString& label, const QString& vString) {
  TSimplifiedCode* c = AppendInstruction(op);
  c->vString = vString;
  c->vDebugInfo = ScanningInputPos();
  c->vInteger = ReferenceLabel(label);
}
