// The WyxPascal unit: a script unit whose parser reads the WyxPascal grammar and whose code
// generation is attached to the grammar's rules by number.
//
// What every script language generates the same way is the shared code generation base's
// (languages/common). The callbacks of WyxPascal's own live in three files by idea:
// codegen_declarations.cpp (unit layout, routines, parameters, constants and variables),
// codegen_statements.cpp (the for test, with and the statement words) and
// codegen_expressions.cpp (operator texts, literals, chains of names and casts).
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/vm/machine.h"
#include "languages/common/codegen_unit.h"
#include "languages/wyxpascal/grammar_directives.h"

#include <QString>
#include <memory>
#include <vector>

class TNoTerminalNode;
class TwsSyntaxParser;
class TwsClass;
class TwsMethod;
class TwsProperty;

class TwsWyxPascalScript : public TwsCodegenScript {
public:
  explicit TwsWyxPascalScript(TwsScripts* collection);
  ~TwsWyxPascalScript() override;

  QString BuildDebugSource(const QString& varName, const QString& expression) override;
  TwsScriptRefactor* Refactor() const override { return FRefactor.get(); }
  int DeclareRoutine(const QString& name) override;

  // Short-circuit evaluation of "and" and "or" (on by default, as the project runtime sets it).
  // The scripter's option; a unit without scripter (tests, tools) keeps its own setting.
  bool ShortBooleanEval() const override { return Scripter() ? Scripter()->ShortBooleanEval() : FShortBooleanEval; }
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
  TwsVariableInfo* DeclareHidden(const QString& name) override;

  // ---- statements ----
  void ForTest(TNoTerminalNode* node, bool downto);
  void CloseWith(TNoTerminalNode* node);
  // Appends the code of a statement word; false when the name is none.
  bool StatementWord(const QString& upperName);

  // ---- expressions and chains ----
  static TInstruction BinaryOpcode(const QString& upper);
  void HexLiteral(TNoTerminalNode* node);
  void StringLiteral(TNoTerminalNode* node);
  void ResolveElement(TNoTerminalNode* codeNode, TDataOperation operation);
  void CastAs(TNoTerminalNode* node);

  bool FShortBooleanEval = true;
  std::unique_ptr<TwsScriptRefactor> FRefactor;
};
