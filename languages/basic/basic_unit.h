// The Basic unit: a script unit whose parser reads the Basic grammar and whose code
// generation is attached to the grammar's rules by number.
//
// The callbacks live in three files by idea: codegen_declarations.cpp (unit layout,
// routines, parameters, constants and variables), codegen_statements.cpp (if, the loops,
// exit and return, select case, try and with) and codegen_expressions.cpp (operators,
// literals and chains of names, "New" included).
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/vm/machine.h"
#include "languages/wyxpascal/wyxpascal_unit.h"  // TLoopStatement

#include <QString>
#include <memory>
#include <vector>

class TNoTerminalNode;
class TwsClass;
class TwsMethod;
class TwsProperty;

class TwsBasicScript : public TwsScript {
public:
  explicit TwsBasicScript(TwsScripts* collection);
  ~TwsBasicScript() override;

  void Clear() override;
  QString BuildDebugSource(const QString& varName, const QString& expression) override;

  // A unit factory for collections and scripters.
  static TwsScript* Create(TwsScripts& owner);

private:
  using PushList = std::vector<TSimplifiedCode*>;

  void AttachCallbacks();
  void ReadDirective(TwsSyntaxParser* parser, int startPos, int finalPos);

  // ---- declarations ----
  void GlobalPrepare(TNoTerminalNode* node);
  void PatchGlobalCount(TNoTerminalNode* node);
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
  void OpenElseIf(TNoTerminalNode* node);
  void CloseIf(TNoTerminalNode* node);
  void OpenWhile(TNoTerminalNode* node);
  void WhileLabel(TNoTerminalNode* node);
  void WhileTest(TNoTerminalNode* node, bool untilForm);
  void CloseWhile(TNoTerminalNode* node);
  void OpenRepeat(TNoTerminalNode* node);
  void RepeatTestLabel(TNoTerminalNode* node);
  void CloseRepeat(TNoTerminalNode* node);
  void OpenFor(TNoTerminalNode* node);
  void ForTest(TNoTerminalNode* node);
  void StepValue(TNoTerminalNode* node);
  void CloseFor(TNoTerminalNode* node);
  void ExitRoutine(bool functionForm);
  void ExitLoop(bool forForm);
  void ReturnStatement(TNoTerminalNode* node);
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

  // ---- expressions and chains ----
  bool ShortBooleanEval() const;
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
  // One pass of the lookups of an element; false when none of them knows the name.
  bool LookUpElement(TNoTerminalNode* element, const QString& name, TDataOperation operation, bool isNew);
  void PropertyAccess(TwsProperty* prop, bool late, qint32 instance, const QString& name, TDataOperation operation,
                      bool S, int I);
  void MethodCall(TwsMethod* method, qint32 instance, const QString& name, TDataOperation operation, bool S, int A,
                  int I, TNoTerminalNode* args, TwsClass* target = nullptr);
  void FixByRefPushes(TwsRoutineInfo* routine);
  void ReportMissingRef(const char* message, const QString& name, quint32 mask, TNoTerminalNode* args);
  void ReleaseLastPushList();
  void Emit(TInstruction op, qint32 vInteger = 0, const QString& vString = QString());
  // Appends a jump, test or call whose target is the label of that name.
  void EmitJump(TInstruction op, const QString& label, const QString& vString = QString());

  qint32 FForCount = 0, FCurrentFor = 0;
  qint32 FWhileCount = 0, FCurrentWhile = 0;
  qint32 FRepeatCount = 0, FCurrentRepeat = 0;
  qint32 FIfCount = 0, FCurrentIf = 0;
  qint32 FCaseCount = 0;
  qint32 FWithCount = 0, FCurrentWith = 0;
  qint32 FOperatorCount = 0, FCurrentOperator = 0;
  qint32 FCurrentCase = 0;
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
