// WyxPascal code generation: the for test (to and downto), the end of with and the statement
// words. The other statements are those every script language generates the same way.
#include "engine/values/engine_state.h"
#include "engine/values/message_format.h"
#include "languages/wyxpascal/codegen_messages.h"
#include "languages/wyxpascal/codegen_nodes.h"
#include "languages/wyxpascal/grammar.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <cmath>

using namespace wyxcg;
namespace R = WyxPascalRule;

namespace {
// Builds a numbered label, so L("@EndFor", 2) gives "@EndFor2" and nested or successive loops keep
// separate jump targets.
QString L(const char* prefix, qint32 n) { return QString::fromLatin1(prefix) + QString::number(n); }
}  // namespace

// ---- for ----

void TwsWyxPascalScript::ForTest(TNoTerminalNode* node, bool downto) {
  ForLoopHeader();
  double step = 1;
  TNoTerminalNode* forNode = node->ParentNode();
  // The downto form has no step clause in the grammar, so its step is fixed at -1.
  if (downto) {
    step = -1;
    PushStackElement(stContext, step);
  } else if (!HasChildRule(forNode, R::Step)) {
    PushStackElement(stContext, step);
  } else {
    // The step rule takes only a literal number, so its value is known while compiling: "step -2"
    // gives -2. This branch pushes nothing, unlike the two above.
    step = Text(Child(forNode, forNode->Nodes().IndexOf(R::Step))).toDouble();
  }
  ForLoopCompare(step);
}

// ---- with ----

void TwsWyxPascalScript::CloseWith(TNoTerminalNode* node) {
  // One variable goes per object listed, so "with a, b do" drops two and leaves those of an
  // enclosing with in place.
  const int objects = CountChildren(node, R::With_obj);
  for (int i = 0; i < objects && !FWithVariables.empty(); ++i) FWithVariables.pop_back();
}

// ---- statement words ----

bool TwsWyxPascalScript::StatementWord(const QString& word) {
  // The comparisons are exact, so the word must arrive in upper case. True means the word is dealt
  // with, even when it emits no code, as for NOTHING.
  if (word == QLatin1String("EXIT")) {
    EmitJump(inJump, (L("@EndSub", RoutineIndex(FCurrentRoutine))), QStringLiteral("EXIT"));
    return true;
  }
  const bool isBreak = word == QLatin1String("BREAK");
  if (isBreak || word == QLatin1String("CONTINUE")) {
    QString target;
    switch (FCurrentLoop) {
      // CONTINUE goes to the step part, not the loop's top, so the counter still advances; in a
      // repeat it goes to the until test.
      case lsFor: target = L(isBreak ? "@EndFor" : "@ForStep", FCurrentFor); break;
      case lsWhile: target = L(isBreak ? "@EndWhile" : "@WhileLoop", FCurrentWhile); break;
      case lsRepeat: target = L(isBreak ? "@EndRepeat" : "@RepeatTest", FCurrentRepeat); break;
      case lsNone:
        // The word is still reported as handled, but no jump is emitted because there is no loop
        // label to aim at.
        ReportCompileError(QString::fromLatin1(isBreak ? wsmsg::cg::SBreakOutsideLoop : wsmsg::cg::SContinueOutsideLoop),
                           ScanningInputPos());
        return true;
    }
    EmitLoopJump(target);
    return true;
  }
  if (word == QLatin1String("ABORT")) {
    Emit(inAbort);
    return true;
  }
  return word == QLatin1String("NOTHING");
}
