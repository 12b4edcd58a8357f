/*
 * Connects a parser to code generation. The constructor loads a grammar, installs a hook that
 * turns directives in comments into form or class declarations, and then attaches a callback pair
 * to the rules by number. One callback of a pair runs before the node's children are scanned and
 * the other after them. A related language passes its own TSyntax and reuses all of this, as long
 * as its grammar keeps the rule numbers.
 */
#include "languages/wyxpascal/wyxpascal_unit.h"

#include "engine/compiler/parser.h"
#include "engine/compiler/syntax_tree.h"
#include "languages/wyxpascal/codegen_messages.h"
#include "languages/wyxpascal/grammar.h"
#include "languages/wyxpascal/grammar_directives.h"
#include "languages/wyxpascal/refactor.h"

namespace R = WyxPascalRule;

TwsWyxPascalScript::TwsWyxPascalScript(TwsScripts* collection)
    : TwsWyxPascalScript(collection,
                         TSyntax{&SetupWyxPascalParser, &ReadWyxPascalDirective, &TwsWyxPascalRefactor::Create}) {}

TwsWyxPascalScript::TwsWyxPascalScript(TwsScripts* collection, const TSyntax& syntax)
    : TwsCodegenScript(collection, TCodegenSyntax{R::Expression, R::Arg_list, R::Case_test, R::Case_branch, R::Except,
                                                  R::Frac, R::Exp,
                                                  &TwsWyxPascalScript::BinaryOpcode, wsmsg::cg::SPropertyNotReadable,
                                                  wsmsg::cg::SWithObjectRequired,
                                                  /*LargeStepIsDouble=*/true, /*UnsignedLiterals=*/false}),
      FRefactor(syntax.CreateRefactor(this)) {
  // Must come before AttachCallbacks, which looks the rules up in the loaded grammar.
  syntax.SetupParser(Parser());
  // Copies the function pointer into the lambda, because syntax may be a temporary that is gone
  // when the parser runs.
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

// Gives the 0-based line of the routine's body, or 0 when there is no refactorer.
int TwsWyxPascalScript::DeclareRoutine(const QString& name) { return FRefactor ? FRefactor->DeclareRoutine(name) : 0; }

void TwsWyxPascalScript::AttachCallbacks() {
  TNoTerminals& rules = Parser().NoTerminals();
  // The result of GetItem is used unchecked, so each number must exist in the grammar. A nullptr
  // leaves that side of the scan without a callback.
  auto on = [&rules](int rule, TNodeScanProc before, TNodeScanProc after) {
    rules.GetItem(rule)->AssignNodeScanningEvents(std::move(before), std::move(after));
  };
  // The rule numbers are passed by position, so their order is part of the call.
  AttachSharedCallbacks({R::Id, R::Real, R::Operator, R::Unary, R::Vector, R::Indexing, R::If, R::Then, R::Else, R::For,
                         R::Step, R::Case, R::Case_expr, R::Case_match, R::Try, R::Try_statements, R::Try_upshot,
                         R::With_obj});
  using N = TNoTerminalNode*;
  on(R::Globaldecl, [this](N n) { GlobalPrepare(n); }, nullptr);
  on(R::Main, [this](N n) { MainEntry(n); }, [this](N n) { RoutineExit(n); });
  on(R::Uses, nullptr, [this](N n) { LibraryClause(n, true); });
  on(R::Imports, nullptr, [this](N n) { LibraryClause(n, false); });
  on(R::Subroutine, [this](N n) { JumpToMain(n); }, [this](N n) { RoutineExit(n); });
  // Nothing reads a routine's subtree once its code is built.
  rules.GetItem(R::Subroutine)->SetReleaseAfterScan(true);
  on(R::External, nullptr, [this](N n) { ExternalRoutine(n); });
  on(R::Inputargs, nullptr, [this](N n) { Parameters(n); });
  on(R::Constexpr, nullptr, [this](N n) { Constant(n); });
  on(R::Varlist, nullptr, [this](N n) { Variables(n); });
  // The three rules share one resolver, and the rule that matched decides whether the chain of
  // names is executed, read or written.
  on(R::Call_code, [this](N n) { ResolveElement(n, doExec); }, nullptr);
  on(R::Data_val_code, [this](N n) { ResolveElement(n, doRead); }, nullptr);
  on(R::Data_ref_code, [this](N n) { ResolveElement(n, doWrite); }, nullptr);
  on(R::For_control, nullptr, [this](N n) { ForTest(n, false); });
  on(R::For_downto_control, nullptr, [this](N n) { ForTest(n, true); });
  on(R::While, [this](N n) { OpenWhile(n); }, [this](N n) { CloseWhile(n); });
  // The label is set on entry and the test on leaving, so the code of the condition lies between
  // them and can be run again for each round.
  on(R::While_control, [this](N n) { WhileLabel(n); }, [this](N n) { WhileTest(n); });
  on(R::Repeat, [this](N n) { OpenRepeat(n); }, nullptr);
  on(R::Until, [this](N n) { RepeatTestLabel(n); }, [this](N n) { CloseRepeat(n); });
  on(R::Label, nullptr, [this](N n) { RoutineHeader(n); });
  on(R::Hex, nullptr, [this](N n) { HexLiteral(n); });
  on(R::String, nullptr, [this](N n) { StringLiteral(n); });
  on(R::With, nullptr, [this](N n) { CloseWith(n); });
  on(R::As_class, nullptr, [this](N n) { CastAs(n); });
}

QString TwsWyxPascalScript::BuildDebugSource(const QString& varName, const QString& expression) {
  // This arg overload replaces all places in one pass, so a "%1" inside the expression is left
  // alone. For X and "a + 1" the block reads "X := a + 1;".
  return QStringLiteral("procedure ____Dummy; begin end;\r\nvar %1;\r\nbegin\r\n  %2 := %3;\r\nend;")
      .arg(varName, varName, expression);
}
