// The WyxPascal unit: a script unit whose parser reads the WyxPascal grammar and whose code
// generation is attached to the grammar's rules by number.
//
// The callbacks live in three files by idea: codegen_declarations.cpp (unit layout, routines,
// parameters, constants and variables), codegen_statements.cpp (if, loops, case, try, with
// and the statement words) and codegen_expressions.cpp (operators, literals and chains of
// names).
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/vm/machine.h"
#include "languages/wyxpascal/grammar_directives.h"

#include <QString>
#include <memory>
#include <vector>

class TNoTerminalNode;
class TwsSyntaxParser;
class TwsClass;
class TwsMethod;
class TwsProperty;

enum TLoopStatement { lsNone = 0, lsFor = 1, lsWhile = 2, lsRepeat = 3 };

class TwsWyxPascalScript : public TwsScript {
public:
  explicit TwsWyxPascalScript(TwsScripts* collection);
  ~TwsWyxPascalScript() override;

  void Clear() override;
  QString BuildDebugSource(const QString& varName, const QString& expression) override;
  TwsScriptRefactor* Refactor() const override { return FRefactor.get(); }
  int DeclareRoutine(const QString& name) override;

  // Short-circuit evaluation of "and" and "or" (on by default, as the project runtime sets it).
  // The scripter's option; a unit without scripter (tests, tools) keeps its own setting.
  bool ShortBooleanEval() const { return Scripter() ? Scripter()->ShortBooleanEval() : FShortBooleanEval; }
  void SetShortBooleanEval(bool v) { FShortBooleanEval = v; }

  // A unit factory for collections and scripters.
  static TwsScript* Create(TwsScripts& owner);

protected:
  // What a language of this family sets up differently: the parser (grammar text, reserved
  // words, comments) and the reader of unit directives in comments.
  struct TSyntax {
    void (*SetupParser)(TwsSyntaxParser& parser);
    TWyxDirective (*ReadDirective)(const QString& remark);
    TwsScriptRefactor* (*CreateRefactor)(TwsScript* unit);
  };
  TwsWyxPascalScript(TwsScripts* collection, const TSyntax& syntax);

private:
  using PushList = std::vector<TSimplifiedCode*>;

  void AttachCallbacks();

  // ---- declarations ----
  void GlobalPrepare(TNoTerminalNode* node);
  void JumpToMain(TNoTerminalNode* node);
  void RoutineHeader(TNoTerminalNode* node);
  void MainEntry(TNoTerminalNode* node);
  void RoutineExit(TNoTerminalNode* node);
  void LibraryClause(TNoTerminalNode* node, bool isDefault);
  void ExternalRoutine(TNoTerminalNode* node);
  void Parameters(TNoTerminalNode* node);
  void Constant(TNoTerminalNode* node);
  void Variables(TNoTerminalNode* node);
  int RoutineIndex(TwsRoutineInfo* routine) const;
  TwsVariableInfo* DeclareHidden(const QString& name);

  // ---- statements ----
  void OpenIf(TNoTerminalNode* node);
  void IfTest(TNoTerminalNode* node);
  void JumpOverElse(TNoTerminalNode* node);
  void ElseLabel(TNoTerminalNode* node);
  void CloseIf(TNoTerminalNode* node);
  void OpenWhile(TNoTerminalNode* node);
  void WhileLabel(TNoTerminalNode* node);
  void WhileTest(TNoTerminalNode* node);
  void CloseWhile(TNoTerminalNode* node);
  void OpenRepeat(TNoTerminalNode* node);
  void RepeatTestLabel(TNoTerminalNode* node);
  void CloseRepeat(TNoTerminalNode* node);
  void OpenFor(TNoTerminalNode* node);
  void ForTest(TNoTerminalNode* node, bool downto);
  void StepValue(TNoTerminalNode* node);
  void CloseFor(TNoTerminalNode* node);
  void OpenCase(TNoTerminalNode* node);
  void CaseValue(TNoTerminalNode* node);
  void BranchLabel(TNoTerminalNode* node);
  void BranchLevelBack(TNoTerminalNode* node);
  void CaseTest(TNoTerminalNode* node);
  void MatchLabel(TNoTerminalNode* node);
  void JumpToCaseEnd(TNoTerminalNode* node);
  void CloseCase(TNoTerminalNode* node);
  void OpenTry(TNoTerminalNode* node);
  void HandlerStart(TNoTerminalNode* node);
  void EndOfTry(TNoTerminalNode* node);
  void WithObject(TNoTerminalNode* node);
  void CloseWith(TNoTerminalNode* node);
  // Appends the code of a statement word; false when the name is none.
  bool StatementWord(const QString& upperName);

  // ---- expressions and chains ----
  void OperatorMarker(TNoTerminalNode* node);
  void FlushOperators(TNoTerminalNode* node);
  void BinaryOperator(TNoTerminalNode* node);
  void UnaryOperator(TNoTerminalNode* node);
  void EmitPendingOperator(qint32 pending);
  void NumberLiteral(TNoTerminalNode* node);
  void HexLiteral(TNoTerminalNode* node);
  void StringLiteral(TNoTerminalNode* node);
  void VectorLiteral(TNoTerminalNode* node);
  void OpenArgList(TNoTerminalNode* node);
  void CloseArgList(TNoTerminalNode* node);
  void SaveChainState(TNoTerminalNode* node);
  void RestoreChainState(TNoTerminalNode* node);
  void ResolveElement(TNoTerminalNode* codeNode, TDataOperation operation);
  void CastAs(TNoTerminalNode* node);
  void PropertyAccess(TwsProperty* prop, bool late, qint32 instance, const QString& name, TDataOperation operation,
                      bool S, int I);
  void MethodCall(TwsMethod* method, qint32 instance, const QString& name, TDataOperation operation, bool S, int A,
                  int I, TNoTerminalNode* args);
  void FixByRefPushes(TwsRoutineInfo* routine);
  void Emit(TInstruction op, qint32 vInteger = 0, const QString& vString = QString());
  // Appends a jump, test or call whose target is the label of that name.
  void EmitJump(TInstruction op, const QString& label, const QString& vString = QString());

  bool FShortBooleanEval = true;
  std::unique_ptr<TwsScriptRefactor> FRefactor;

  qint32 FForCount = 0, FCurrentFor = 0;
  qint32 FWhileCount = 0, FCurrentWhile = 0;
  qint32 FRepeatCount = 0, FCurrentRepeat = 0;
  qint32 FIfCount = 0, FCurrentIf = 0;
  qint32 FCaseCount = 0, FCurrentCase = 0;
  qint32 FWithCount = 0, FCurrentWith = 0;
  qint32 FOperatorCount = 0, FCurrentOperator = 0;
  qint32 FCaseVarIndex = 0;
  qint32 FCaseBranchLevel = 0;
  TLoopStatement FCurrentLoop = lsNone;
  TwsClass* FCurrentClass = nullptr;
  bool FIsClassReference = false;
  quint32 FLastByRefArgMask = 0, FByRefArgMask = 0;
  bool FThereIsAnySubrot = false;
  std::vector<std::unique_ptr<PushList>> FPushVarListObjects;
  PushList* FPushVarList = nullptr;
  PushList* FLastPushVarList = nullptr;

  // Compile-time state that is not a plain value: the open try instructions, the source
  // positions of the open loop headers (the loop-closing instructions carry them), the saved
  // chain states and the with variables.
  std::vector<TSimplifiedCode*> FOpenTries;
  std::vector<qint32> FLoopHeaderPos;
  struct ChainState {
    TwsClass* CurrentClass;
    bool IsClassReference;
    quint32 ByRefArgMask;
    PushList* PushVarList;
  };
  std::vector<ChainState> FChainStates;
  std::vector<TwsVariableInfo*> FWithVariables;
};
