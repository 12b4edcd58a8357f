// The operations a language's code generation builds a unit's code with: the instruction
// list under construction, named labels with forward references, the four compile-time
// stacks, declaring, resolving and storing variables, element references of member
// instructions and compile errors at source positions.
//
// TwsCodeGenerator is the part of a script unit that code generation talks to; the unit
// (script_unit.h) derives from it and supplies the parser position, the options and the
// error reporting. While a compile runs, instructions are appended to a list of the
// generator's own (so that the last one can be detached and attached again); `PublishCode`
// hands the finished list to the machine unit's code list, which the machines bind and run.
#pragma once

#include "engine/compiler/script_info.h"
#include "engine/values/type_kinds.h"
#include "engine/vm/machine_unit.h"
#include "platform/rtl/variant.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class TwsClass;
class TwsMethod;
class TwsProperty;

enum TStackType { stPendingOperators = 0, stIdentifierList = 1, stContext = 2, stTempVariables = 3 };
inline constexpr int kStackTypeCount = 4;
// The enumeration name of a stack ("stIdentifierList", ...).
QString StackTypeName(TStackType stack);

enum TDataOperation { doRead = 0, doWrite = 1, doExec = 2, doAddr = 3 };

// One element of a compile-time stack. Index: -1 for a Null marker, else the index of the
// element below plus 1 (0 on an empty stack).
struct TStackElement {
  TStackElement* Previous = nullptr;
  Variant Element;
  qint32 Index = 0;
};

// A pending reference to a label: the instruction whose vInteger receives the target.
struct TAddress {
  qint64 Address = 0;
  TSimplifiedCode* Code = nullptr;
};

struct TLabelSpec {
  QString Name;
  qint64 Address = -1;  // number of the last instruction when defined; -1 while undefined
  std::vector<TAddress> Refs;  // pending references, in order of creation
};

// An identifier the language could not resolve, as handed to the host.
struct TElementContext {
  bool HasArgList = false;
  bool HasUpnode = false;
  bool HasSubNode = false;
  bool IsNewClause = false;
  TDataOperation Operation = doRead;
  qint32 ArgCount = 0;
  qint32 IdxCount = 0;
  bool RepeatChecking = false;
  QString ElementName;
  TwsClass* CurrentClass = nullptr;
};

class TwsCodeGenerator : public TwsMachineUnit {
public:
  TwsCodeGenerator();
  ~TwsCodeGenerator() override;

  TwsScriptInfo& ScriptInfo() { return *FScriptInfo; }
  const TwsScriptInfo& ScriptInfo() const { return *FScriptInfo; }
  TwsRoutineInfo* CurrentRoutine() const { return FCurrentRoutine; }
  void SetCurrentRoutine(TwsRoutineInfo* routine) { FCurrentRoutine = routine; }
  bool SilentCompilation() const { return FSilentCompilation; }

  // ---- what the unit supplies ----
  // 1-based character position of the node being scanned.
  virtual int ScanningInputPos() const { return 0; }
  // Undeclared names are refused.
  virtual bool OptionExplicit() const { return false; }
  // Row and column of a position (see the unit's GetRowColFromSource).
  virtual void GetRowColFromSource(int pos, int& row, int& col) const {
    row = 0;
    col = pos;
  }
  // Hands a compile error to the scripter (nothing in a silent compile).
  virtual void RaiseCompileError(const QString& msg, int row, int col) { (void)msg, (void)row, (void)col; }

  // ---- instruction list ----
  TSimplifiedCode* FirstInstruction() const { return FFirstInstruction; }
  TSimplifiedCode* LastInstruction() const { return FLastInstruction; }
  // Number of the last appended record; -1 for an empty list.
  qint32 CodeLine() const { return FCodeLine; }
  TSimplifiedCode* AppendInstruction(TInstruction op);
  // Takes the last record off the list (the list must hold at least two) and returns it.
  TSimplifiedCode* DetachLastInstruction();
  // Appends a record taken off by DetachLastInstruction again.
  void ReattachInstruction(TSimplifiedCode* record);
  // Drops the list under construction.
  void FreeInstructions();
  // Moves the finished list into the machine unit's code list (which the machines run) and
  // points the routines' declarations at the moved records.
  void PublishCode();
  void PublishCopies();

  // ---- labels ----
  TLabelSpec* AddLabelSpec(const QString& name);
  TLabelSpec* FindLabelSpec(const QString& name) const;
  void DefineLabel(const QString& name);
  qint32 ReferenceLabel(const QString& name);
  void ResolveLabelRefs(TLabelSpec* label);
  void ClearLabels();
  void CheckPendingLabels();
  int LabelCount() const { return int(FLabels.size()); }

  // ---- compile-time stacks ----
  void PushStackElement(TStackType stack, const Variant& value);
  void PushStackMarker(TStackType stack) { PushStackElement(stack, Variant::Null()); }
  Variant PopStackElement(TStackType stack);
  QString PopStackString(TStackType stack);
  double PopStackFloat(TStackType stack);
  qint32 PopStackInteger(TStackType stack);
  bool PopStackBoolean(TStackType stack);
  Variant PeekStackElement(TStackType stack);
  qint32 PeekStackInteger(TStackType stack);
  bool PeekStackIsNull(TStackType stack);
  TStackElement* StackTop(TStackType stack) const { return FStack[stack]; }
  bool StackIsEmpty(TStackType stack) const { return FStack[stack] == nullptr; }
  void ClearStacks();

  // ---- variables ----
  TwsVariableInfo* DeclareVariable(const QString& name, qint32 argIndex, TwsArgumentModifier modifier, bool global,
                                   qint32 sourcePos = -1);
  TwsVariableInfo* ResolveVariable(const QString& name);
  void EmitStoreVariable(TwsVariableInfo* variable, bool allowConst);
  void EmitVarTest(qint32 varIndex, const QString& varName, const QString& labelName, bool jumpWhen);

  // ---- element references ----
  void SaveGetterRef(TwsProperty* property, TSimplifiedCode* instruction);
  void SaveSetterRef(TwsProperty* property, TSimplifiedCode* instruction);
  void SaveMethodRef(TwsMethod* method, TSimplifiedCode* instruction);

  // ---- errors ----
  void ReportCompileError(const QString& msg, int pos);

protected:
  // Empties labels, stacks and the list under construction; the code counter back to -1.
  void ResetCodeGeneration();
  // Where a debug unit's pending label may name a routine of the unit it evaluates in.
  virtual bool IsDebugScript() const { return false; }

  std::unique_ptr<TwsScriptInfo> FScriptInfo;
  TwsRoutineInfo* FCurrentRoutine = nullptr;
  bool FSilentCompilation = false;

private:
  void SaveElementRef(int kind, int elementIndex, TwsClass* cls, TSimplifiedCode* instruction);
  TStackElement* CheckedTop(TStackType stack);

  TSimplifiedCode* FFirstInstruction = nullptr;
  TSimplifiedCode* FLastInstruction = nullptr;
  qint32 FCodeLine = -1;
  // Every record of the list under construction, including detached ones.
  std::vector<std::unique_ptr<TSimplifiedCode>> FRecords;
  // The list in order (so that taking off the last record needs no walk), and the records
  // taken off it.
  std::vector<TSimplifiedCode*> FOrder;
  std::vector<TSimplifiedCode*> FDetached;
  bool FPublished = false;
  std::vector<std::unique_ptr<TLabelSpec>> FLabels;
  QHash<QString, TLabelSpec*> FLabelIndex;  // folded name -> first label of that name
  TStackElement* FStack[kStackTypeCount] = {nullptr, nullptr, nullptr, nullptr};
};
