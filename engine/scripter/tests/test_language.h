// A tiny language for the scripter's tests:
//   var x;   x := 5;   y := x + 2;   call Name;   fail;
// followed by routines
//   func Name arg a; arg b; begin result := a + b; end;
// A name that is a property of the scripter's default instances reads it. The main block and every routine return their variable "result" when they have one;
// "fail" divides by zero.
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/members.h"
#include "engine/vm/headless_machine.h"

// Compiles in one pass: the parser's node events emit instructions while the source is scanned, so
// code order follows the order in which nodes begin and end. No syntax tree is walked afterwards.
// CurrentRoutine is the shared state: a routine's opening event sets it, the statements declare
// and look up variables in it, and EndRoutine clears it.
class TestScript : public TwsScript {
public:
  explicit TestScript(TwsScripts* owner) : TwsScript(owner) {
    // The events below are attached by position in this list, so a rule inserted in the middle
    // shifts the index of every rule after it.
    Parser().SetGrammar({
        QStringLiteral("<prog>:<main> [(<func>)] "),       // 0
        QStringLiteral("<main>:[(<stmt>)]"),               // 1
        QStringLiteral("<func>: func~ <fhead> [(<param>)] begin~ [(<stmt>)] end~ ;"),  // 2
        QStringLiteral("<fhead>:<id>"),                  // 3
        QStringLiteral("<param>: arg~ <id> ;"),           // 4
        QStringLiteral("<stmt>: {<var>|<call>|<fail>|<assign>}"),  // 5
        QStringLiteral("<var>:var~ <id> ;"),             // 6
        QStringLiteral("<call>:call~ <id> ;"),           // 7
        QStringLiteral("<fail>:fail~ ;"),                // 8
        QStringLiteral("<assign>:<id> := <term> [(<plus>)] ;"),  // 9
        QStringLiteral("<plus>: + <term>"),               // 10
        QStringLiteral("<term>: {<num>|<ref>}"),         // 11
        QStringLiteral("<num>:#[(#)]"),                  // 12
        QStringLiteral("<ref>:<id>"),                    // 13
        QStringLiteral("<id>:@[(@)]"),                   // 14
    });
    TNoTerminals& rules = Parser().NoTerminals();
    // The first event runs before the node's content is scanned and the second after it. The main
    // block needs both, as its routine must exist before the first statement.
    rules.GetItem(1)->AssignNodeScanningEvents([this](TNoTerminalNode*) { BeginMain(); },
                                               [this](TNoTerminalNode*) { EndRoutine(); });
    // A routine is opened by its head, rule 3, because its name is known only there; this rule
    // just closes it.
    rules.GetItem(2)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode*) { EndRoutine(); });
    rules.GetItem(3)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      const QString name = n->StrToken().trimmed();
      // The label makes the routine a target for calls by name. The main block comes before all
      // routines, so its calls refer to labels that are defined only later.
      DefineLabel(name);
      TSimplifiedCode* prepare = AppendInstruction(inPrepare);
      prepare->vString = name;
      prepare->vDebugInfo = ScanningInputPos();
      SetCurrentRoutine(ScriptInfo().DeclareRoutine(name, prepare, true));
      FArgs = 0;
    });
    rules.GetItem(4)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      // Parameters are numbered from 0 in source order: in "arg a; arg b;" a gets 0 and b gets 1.
      DeclareVariable(Token(n, 0), FArgs++, moNone, false);
    });
    rules.GetItem(6)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      // The index -1 declares a local variable that takes no argument.
      DeclareVariable(Token(n, 0), -1, moNone, false);
    });
    rules.GetItem(7)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      TSimplifiedCode* c = AppendInstruction(inCall);
      c->vString = Token(n, 0);
      c->vDebugInfo = ScanningInputPos();
      ReferenceLabel(c->vString);
    });
    rules.GetItem(8)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode*) {
      // Pushes 1 and then 0, so the division has 0 as its divisor and fails at run time, not while
      // compiling. The debug positions let the error report the row of the statement.
      for (int v : {1, 0}) {
        TSimplifiedCode* p = AppendInstruction(inPushInteger);
        p->valueInt64 = v;
        p->vDebugInfo = ScanningInputPos();
      }
      AppendInstruction(inOperDiv)->vDebugInfo = ScanningInputPos();
      AppendInstruction(inDrop)->vDebugInfo = ScanningInputPos();
    });
    rules.GetItem(9)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      // Runs after the right side has been scanned, so its value is already on the stack. "y := x
      // + 2;" gives push x, push 2, add, store y.
      EmitStoreVariable(ResolveVariable(Token(n, 0)), false);
    });
    rules.GetItem(10)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode*) {
      // The right term has been pushed by now, so the sum is formed at once and a chain of
      // additions is worked out from left to right.
      AppendInstruction(inOperAdd)->vDebugInfo = ScanningInputPos();
    });
    rules.GetItem(12)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      TSimplifiedCode* p = AppendInstruction(inPushInteger);
      p->valueInt64 = n->StrToken().trimmed().toLongLong();
      p->vDebugInfo = ScanningInputPos();
    });
    rules.GetItem(13)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      // Tried first, but it declines when the routine has a variable of that name, so a local
      // variable hides a constant.
      if (PushGlobalProperty(Token(n, 0))) return;
      TwsVariableInfo* v = ResolveVariable(Token(n, 0));
      TSimplifiedCode* p = AppendInstruction(inPushVar);
      p->vInteger = v->VarIndex();
      p->vString = v->VarName();
      p->vDebugInfo = ScanningInputPos();
    });
  }

private:
  static QString Token(TNoTerminalNode* n, int child) { return n->Nodes().GetItem(child)->StrToken().trimmed(); }
  void BeginMain() {
    TSimplifiedCode* prepare = AppendInstruction(inPrepare);
    prepare->vString = QStringLiteral("___MAIN___");
    TwsRoutineInfo* main = ScriptInfo().DeclareRoutine(prepare->vString, prepare, false);
    ScriptInfo().SetMainRoutine(main);
    SetCurrentRoutine(main);
  }
  void EndRoutine() {
    // Without a variable "result" nothing is pushed, and the routine returns no value of its own.
    if (TwsVariableInfo* r = CurrentRoutine()->VariableByName(QStringLiteral("result"))) {
      TSimplifiedCode* p = AppendInstruction(inPushVar);
      p->vInteger = r->VarIndex();
      p->vString = r->VarName();
    }
    AppendInstruction(inRet);
    // Written back into the routine's first instruction only now, since the number of locals is
    // not known until the whole body has been scanned.
    CurrentRoutine()->DeclarationInstruction()->vInteger = CurrentRoutine()->LocalVarCount();
    SetCurrentRoutine(nullptr);
  }
  // A name that is no variable of the routine but a property of one of the scripter's default
  // instances (its constants, for one) reads that property.
  bool PushGlobalProperty(const QString& name) {
    // A unit may have no scripter; names are then looked up as variables only.
    TwsObjects* instances = Scripter() ? Scripter()->DefaultInstances() : nullptr;
    if (!instances || CurrentRoutine()->VariableByName(name)) return false;
    TwsProperty* property = nullptr;
    const int index = instances->FindInstanceByPropertyName(name, property);
    if (index < 0 || !property) return false;
    // Reading the property is a call of its getter: the instruction carries the index of the
    // instance and the getter reference, and the instruction after it pushes the call's output as
    // the value of the term.
    TSimplifiedCode* r = AppendInstruction(inCallProc);
    r->vInteger = index;
    r->vString = name;
    r->vDebugInfo = ScanningInputPos();
    SaveGetterRef(property, r);
    TSimplifiedCode* output = AppendInstruction(inPushOutput);
    output->vInteger = 0;
    output->vDebugInfo = ScanningInputPos();
    return true;
  }
  // Index for the next parameter; each routine head sets it back to 0.
  int FArgs = 0;
};

inline TwsScript* NewTestScript(TwsScripts& owner) { return new TestScript(&owner); }
inline TwsVirtualMachine* NewTestMachine(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }
