// The base of the script units whose code generation is attached to grammar rules by number
// (WyxPascal, WyxObject and Basic). It holds the compile-time state of a unit and the
// callbacks that are the same in every language: operators with precedence and short-circuit
// evaluation, vectors, argument lists and chain states, property and method access, the
// lookups of an element of a chain of names, and the if, loop, case, try and with statements.
// A language passes what differs (its rule numbers, operator table and a few messages) and
// keeps its own rules.
//
// The callbacks live in files by idea: codegen_unit.cpp (state, instructions and the
// attaching of the shared callbacks), codegen_operators.cpp (operators, number literals,
// vectors, argument lists), codegen_members.cpp (element lookups, properties and methods)
// and codegen_statements.cpp (the structured statements).
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/vm/machine.h"

#include <QString>
#include <memory>
#include <vector>

class TNoTerminalNode;
class TwsClass;
class TwsMethod;
class TwsProperty;

enum TLoopStatement { lsNone = 0, lsFor = 1, lsWhile = 2, lsRepeat = 3 };

class TwsCodegenScript : public TwsScript {
public:
  void Clear() override;

protected:
  // What a language's code generation differs in.
  struct TCodegenSyntax {
    // Rule numbers of the grammar.
    int Expression;
    int ArgList;
    int CaseTest;
    int CaseBranch;
    int Except;
    int Frac;  // the fraction and exponent of a number literal
    int Exp;
    // The opcode of a binary operator's text (upper case).
    TInstruction (*BinaryOpcode)(const QString& upper);
    // Messages whose text the language words its own way.
    const char* PropertyNotReadable;
    const char* WithObjectRequired;
    // A whole for step beyond the 64-bit range is pushed as a double.
    bool LargeStepIsDouble;
    // A whole number literal beyond the signed 64-bit range is an unsigned one.
    bool UnsignedLiterals;
  };

  TwsCodegenScript(TwsScripts* collection, const TCodegenSyntax& syntax);
  ~TwsCodegenScript() override;

  // The rules whose callbacks every language attaches the same way (with the expression,
  // argument list, case test and case branch rules of the syntax).
  struct TSharedRules {
    int Id, Real, Operator, Unary, Vector, Indexing;
    int If, Then, Else, For, Step;
    int Case, CaseExpr, CaseMatch, Try, TryStatements, TryUpshot, WithObj;
  };
  void AttachSharedCallbacks(const TSharedRules& r);

  // Short-circuit evaluation of "and" and "or".
  virtual bool ShortBooleanEval() const = 0;
  // A hidden variable (loop stop, case value, with object) of the current routine or unit.
  virtual TwsVariableInfo* DeclareHidden(const QString& name) = 0;

  using PushList = std::vector<TSimplifiedCode*>;

  // What the syntax tree says of one element of a chain of names.
  struct TElementShape {
    TNoTerminalNode* Element;
    TNoTerminalNode* Args;  // the argument list, when any
    QString Name;
    int A;   // arguments
    bool P;  // an argument list is written, empty or not
    int I;   // indexes
    bool M;  // a member of the value before it in the chain
    bool S;  // more of the chain follows
  };

  // ---- instructions ----
  void Emit(TInstruction op, qint32 vInteger = 0, const QString& vString = QString());
  // Appends a jump, test or call whose target is the label of that name.
  void EmitJump(TInstruction op, const QString& label, const QString& vString = QString());
  // A jump to a label of the innermost open loop (break, continue, exit from a loop): it
  // leaves the protected blocks opened inside the loop.
  void EmitLoopJump(const QString& label);
  void CloseLoopTryDepth();

  // ---- operators, vectors and argument lists ----
  void OperatorMarker(TNoTerminalNode* node);
  void FlushOperators(TNoTerminalNode* node);
  void BinaryOperator(TNoTerminalNode* node);
  void UnaryOperator(TNoTerminalNode* node);
  void EmitPendingOperator(qint32 pending);
  void NumberLiteral(TNoTerminalNode* node);
  void VectorLiteral(TNoTerminalNode* node);
  void OpenArgList(TNoTerminalNode* node);
  void CloseArgList(TNoTerminalNode* node);
  void SaveChainState(TNoTerminalNode* node);
  void RestoreChainState(TNoTerminalNode* node);
  int ExpressionCount(const TNoTerminalNode* node) const;

  // ---- elements, properties and methods ----
  // The lookups of an element that every language makes, in order: a variable, a script
  // routine, a member of an open with object, a member of the value reached so far or of a
  // default instance, a class reference or cast. False when none of them knows the name.
  bool LookUpMember(const TElementShape& e, TDataOperation operation);
  // A constant word of the language's list (its index is the constant); false when none.
  bool ConstantWord(const QString& upper, const char* const* words, int count);
  // What is left when nobody knows the name: an implicit local, or the error.
  void ImplicitOrUnknown(const TElementShape& e, TDataOperation operation, const char* newMessage = nullptr);
  void PropertyAccess(TwsProperty* prop, bool late, qint32 instance, const QString& name, TDataOperation operation,
                      bool S, int I);
  void MethodCall(TwsMethod* method, qint32 instance, const QString& name, TDataOperation operation, bool S, int A,
                  int I, TNoTerminalNode* args, TwsClass* target = nullptr);
  void FixByRefPushes(TwsRoutineInfo* routine);
  void ReportMissingRef(const char* message, const QString& name, quint32 mask, TNoTerminalNode* args);
  void ReleaseLastPushList();

  // ---- statements ----
  void OpenIf(TNoTerminalNode* node);
  void IfTest(TNoTerminalNode* node);
  void JumpOverElse(TNoTerminalNode* node);
  void ElseLabel(TNoTerminalNode* node);
  void CloseIf(TNoTerminalNode* node);
  void OpenWhile(TNoTerminalNode* node);
  void WhileLabel(TNoTerminalNode* node);
  void WhileTest(TNoTerminalNode* node, bool untilForm = false);
  void CloseWhile(TNoTerminalNode* node);
  void OpenRepeat(TNoTerminalNode* node);
  void RepeatTestLabel(TNoTerminalNode* node);
  void CloseRepeat(TNoTerminalNode* node, bool untilForm = true);
  void OpenFor(TNoTerminalNode* node);
  // The test of a for loop: the stop value goes to a hidden variable, the loop variable gets
  // its start value and is compared with the stop value; its name, index and scope stay on
  // the context stack for the loop's end. The language pushes the step (when it is no
  // literal of its own) between the two.
  void ForLoopHeader();
  void ForLoopCompare(double step);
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

  const TCodegenSyntax FSyntax;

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
  // The try statements open at this point of the routine, and how many were open where each
  // open loop starts: a jump to a loop's label leaves the difference (inJump's vByte).
  qint32 FTryDepth = 0;
  std::vector<qint32> FLoopTryDepth;
  struct ChainState {
    TwsClass* CurrentClass;
    bool IsClassReference;
    quint32 ByRefArgMask;
    PushList* PushVarList;
  };
  std::vector<ChainState> FChainStates;
  std::vector<TwsVariableInfo*> FWithVariables;
};
