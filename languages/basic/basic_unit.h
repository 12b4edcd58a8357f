// The Basic unit: a script unit whose parser reads the Basic grammar and whose code
// generation is attached to the grammar's rules by number.
//
// What every script language generates the same way is the shared code generation base's
// (languages/common). The callbacks of Basic's own live in three files by idea:
// codegen_declarations.cpp (unit layout, routines, parameters, constants and variables),
// codegen_statements.cpp (elseif, the for test, exit and return, the end of with) and
// codegen_expressions.cpp (operator texts, literals and chains of names, "New" included).
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/vm/machine.h"
#include "languages/common/codegen_unit.h"

#include <QString>
#include <memory>
#include <vector>

class TNoTerminalNode;
class TwsClass;
class TwsMethod;
class TwsProperty;

class TwsBasicScript : public TwsCodegenScript {
public:
  explicit TwsBasicScript(TwsScripts* collection);
  ~TwsBasicScript() override;

  QString BuildDebugSource(const QString& varName, const QString& expression) override;
  TwsScriptRefactor* Refactor() const override { return FRefactor.get(); }
  int DeclareRoutine(const QString& name) override;

  // A unit factory for collections and scripters.
  static TwsScript* Create(TwsScripts& owner);

private:
  std::unique_ptr<TwsScriptRefactor> FRefactor;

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
  TwsVariableInfo* DeclareHidden(const QString& name) override;

  // ---- statements ----
  void OpenElseIf(TNoTerminalNode* node);
  void ForTest(TNoTerminalNode* node);
  void ExitRoutine(bool functionForm);
  void ExitLoop(bool forForm);
  void ReturnStatement(TNoTerminalNode* node);
  void CloseWith(TNoTerminalNode* node);

  // ---- expressions and chains ----
  bool ShortBooleanEval() const override;
  static TInstruction BinaryOpcode(const QString& upper);
  void HexLiteral(TNoTerminalNode* node);
  void StringLiteral(TNoTerminalNode* node);
  void ResolveElement(TNoTerminalNode* codeNode, TDataOperation operation);
  // One pass of the lookups of an element; false when none of them knows the name.
  bool LookUpElement(TNoTerminalNode* element, const QString& name, TDataOperation operation, bool isNew);
};
