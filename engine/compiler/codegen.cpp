/*
 * Turns the steps of a compile into a linked list of instruction records and hands that list over
 * to be run. The number of the last record, FCodeLine, ties the parts together: appending,
 * detaching and reattaching keep it current, and labels derive their jump targets from it. A jump
 * to a label that is not yet defined is remembered by record and patched when the label is.
 * Storing a variable may rewrite the last record instead of adding one. After PublishCode,
 * appending is refused until the list is freed, which ResetCodeGeneration does together with the
 * labels and stacks.
 */
#include "engine/compiler/codegen.h"

#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"
#include "engine/vm/machine.h"

#include <algorithm>
#include <unordered_map>

QString StackTypeName(TStackType stack) {
  switch (stack) {
    case stPendingOperators: return QStringLiteral("stPendingOperators");
    case stIdentifierList: return QStringLiteral("stIdentifierList");
    case stContext: return QStringLiteral("stContext");
    case stTempVariables: return QStringLiteral("stTempVariables");
  }
  // A value outside the enumeration is given as its number, so an error message can still be built
  // from it.
  return QString::number(int(stack));
}

TwsCodeGenerator::TwsCodeGenerator() : FScriptInfo(std::make_unique<TwsScriptInfo>(this)) {}

TwsCodeGenerator::~TwsCodeGenerator() {
  // Stack elements are allocated with plain new, so they have to be deleted here; labels and
  // unpublished records are held by smart pointers.
  ClearStacks();
  ClearLabels();
}

// ---- instruction list ----

TSimplifiedCode* TwsCodeGenerator::AppendInstruction(TInstruction op) {
  // Once published, the records belong to the unit's code list, and FOrder and FRecords no longer
  // describe it.
  if (FPublished) RaiseInternalError(QStringLiteral("Instructions appended after the unit's code was completed"));
  // Counting starts from -1, so the first record gets number 0.
  ++FCodeLine;
  // FRecords owns the record and the other lists hold plain pointers. These stay valid when the
  // vector grows, because only the smart pointers move.
  FRecords.push_back(std::make_unique<TSimplifiedCode>(op));
  TSimplifiedCode* r = FRecords.back().get();
  if (FLastInstruction)
    FLastInstruction->Next = r;
  else
    FFirstInstruction = r;
  FLastInstruction = r;
  FOrder.push_back(r);
  return r;
}

TSimplifiedCode* TwsCodeGenerator::DetachLastInstruction() {
  // Two records are needed so that one remains to become the last. With records 0 to 2, detaching
  // leaves FCodeLine at 1.
  if (FPublished || FOrder.size() < 2) RaiseInternalError(QLatin1String(wsmsg::SDetachTooShort));
  --FCodeLine;
  TSimplifiedCode* detached = FOrder.back();
  FOrder.pop_back();
  // The new last record still names the detached one until the next append.
  FLastInstruction = FOrder.back();
  // FRecords still owns the detached record. If it is not attached again, PublishCode takes the
  // copying path and leaves it out.
  FDetached.push_back(detached);
  return detached;
}

void TwsCodeGenerator::ReattachInstruction(TSimplifiedCode* record) {
  // Membership in FDetached is what permits attaching, so a record cannot be put into the list
  // twice.
  auto it = std::find(FDetached.begin(), FDetached.end(), record);
  if (FPublished || it == FDetached.end()) RaiseInternalError(QLatin1String(wsmsg::SReattachNotDetached));
  FDetached.erase(it);
  ++FCodeLine;
  // The link can be stale: with A, B, C, detaching C and then B leaves B pointing at C. Attaching
  // B alone would otherwise bring C back into the chain.
  record->Next = nullptr;
  if (FLastInstruction)
    FLastInstruction->Next = record;
  else
    FFirstInstruction = record;
  FLastInstruction = record;
  FOrder.push_back(record);
}

void TwsCodeGenerator::FreeInstructions() {
  // The first two lists point into FRecords, so they are emptied before the records are destroyed.
  // ClearCode then drops code that was already published.
  FOrder.clear();
  FDetached.clear();
  FRecords.clear();
  FFirstInstruction = nullptr;
  FLastInstruction = nullptr;
  FCodeLine = -1;
  FPublished = false;
  ClearCode();
}

void TwsCodeGenerator::PublishCode() {
  if (FPublished) return;
  ClearCode();
  // A record that is still detached must not reach the unit's code, so the plain move is used just
  // when there is none.
  if (FDetached.empty() && FOrder.size() == FRecords.size()) {
    // Every record is in the list: the records themselves move into it, in list order
    // (nothing is copied, and pointers to them stay valid).
    for (auto& record : FRecords) record.release();
    // FRecords is in order of creation, which can differ from list order: detach B, append C and
    // reattach B, and the list runs A, C, B. Adopting by FOrder keeps that order.
    for (TSimplifiedCode* r : FOrder) Code().Adopt(r);
    FOrder.clear();
    FRecords.clear();
  } else {
    PublishCopies();
  }
  // First, last and counter now describe the published list, so the accessors go on working; an
  // empty list gives -1 again.
  FFirstInstruction = Code().First();
  FLastInstruction = Code().Last();
  FCodeLine = Code().Count() - 1;
  FPublished = true;
  FSolvedAddressing = false;
}

// Copies the records of the list into the unit's code (some were detached and left out).
void TwsCodeGenerator::PublishCopies() {
  // Remembers which copy stands for which record, so that the routines can be pointed at the
  // copies before the originals are destroyed.
  std::unordered_map<const TSimplifiedCode*, TSimplifiedCode*> moved;
  moved.reserve(FOrder.size());
  for (TSimplifiedCode* src : FOrder) {
    TSimplifiedCode* dst = Code().Add(src->OpCode);
    *dst = *src;
    // The assignment also copied the link, which names an original that is about to be freed.
    dst->Next = nullptr;
    moved.emplace(src, dst);
  }
  // Code().Add links each record after the previous one; the copy above overwrote the link of
  // the previous record only in its own copy, so relink in order.
  for (int i = 0; i + 1 < Code().Count(); ++i) Code().Item(i)->Next = Code().Item(i + 1);
  TwsRoutinesInfo& routines = FScriptInfo->Routines();
  for (int i = 0; i < routines.Count(); ++i) {
    TwsRoutineInfo* r = routines.GetItem(i);
    auto it = moved.find(r->DeclarationInstruction());
    // A routine whose declaration was detached has no copy and ends up with null.
    r->SetDeclarationInstruction(it == moved.end() ? nullptr : it->second);
  }
  FOrder.clear();
  FDetached.clear();
  FRecords.clear();
}

void TwsCodeGenerator::ResetCodeGeneration() {
  // Labels hold plain pointers to records in their pending references, so they go along with the
  // records. The script info and the current routine are left as they are.
  ClearLabels();
  ClearStacks();
  FreeInstructions();
}

// ---- labels ----

TLabelSpec* TwsCodeGenerator::AddLabelSpec(const QString& name) {
  // A new label is added even if the name is taken, but lookups by name keep finding the first
  // one.
  FLabels.push_back(std::make_unique<TLabelSpec>());
  TLabelSpec* label = FLabels.back().get();
  label->Name = name;
  // The index keeps the first label of a name.
  const QString key = wsFoldName(name);
  if (!FLabelIndex.contains(key)) FLabelIndex.insert(key, label);
  return label;
}

TLabelSpec* TwsCodeGenerator::FindLabelSpec(const QString& name) const { return FLabelIndex.value(wsFoldName(name), nullptr); }

void TwsCodeGenerator::DefineLabel(const QString& name) {
  TLabelSpec* label = FindLabelSpec(name);
  if (!label) label = AddLabelSpec(name);
  // The label stands after the last instruction, so its target is this number plus 1. With
  // instructions 0 to 4 emitted, Address is 4 and jumps go to 5. Defining the name again affects
  // later references; those already patched keep their target.
  label->Address = FCodeLine;
  if (!label->Refs.empty()) ResolveLabelRefs(label);
}

qint32 TwsCodeGenerator::ReferenceLabel(const QString& name) {
  TLabelSpec* label = FindLabelSpec(name);
  if (!label) label = AddLabelSpec(name);
  if (label->Address < 0) {
    // The reference belongs to the last instruction, so callers append the jump first and ask for
    // the label afterwards. The 0 returned is a placeholder until DefineLabel patches the record.
    label->Refs.push_back(TAddress{FCodeLine, FLastInstruction});
    return 0;
  }
  const qint32 target = qint32(label->Address + 1);
  if (FLastInstruction) FLastInstruction->vInteger = target;
  return target;
}

void TwsCodeGenerator::ResolveLabelRefs(TLabelSpec* label) {
  if (!label) return;
  for (const TAddress& ref : label->Refs)
    if (ref.Code) ref.Code->vInteger = qint32(label->Address + 1);
  // Emptying the list marks the references as settled; CheckPendingLabels treats whatever is left
  // in it as undefined.
  label->Refs.clear();
}

void TwsCodeGenerator::ClearLabels() {
  // The index points at the labels, so both are cleared together.
  FLabelIndex.clear();
  FLabels.clear();
}

void TwsCodeGenerator::CheckPendingLabels() {
  for (const auto& label : FLabels) {
    if (label->Refs.empty()) continue;
    if (IsDebugScript() && FScriptInfo->RoutineByName(label->Name)) {
      // A routine of the debugged unit: the debugger binds these calls to it (-1: not here).
      for (const TAddress& ref : label->Refs)
        if (ref.Code) ref.Code->vInteger = -1;
      label->Refs.clear();
      continue;
    }
    // The error is placed at the first use of the label, and a name used many times is reported
    // once for its label.
    const TSimplifiedCode* first = label->Refs.front().Code;
    ReportCompileError(FormatMessage(wsmsg::SUnknownSubroutine, {label->Name}), first ? first->vDebugInfo : 0);
  }
}

// ---- compile-time stacks ----

void TwsCodeGenerator::PushStackElement(TStackType stack, const Variant& value) {
  auto* e = new TStackElement;
  e->Previous = FStack[stack];
  e->Element = value;
  // A Null marker restarts the count above it: pushing a, b, Null, c, d gives the indexes 0, 1,
  // -1, 0, 1. The top index thus tells how many elements lie above the nearest marker.
  if (VarIsNull(value))
    e->Index = -1;
  else
    e->Index = e->Previous ? e->Previous->Index + 1 : 0;
  FStack[stack] = e;
}

TStackElement* TwsCodeGenerator::CheckedTop(TStackType stack) {
  TStackElement* top = FStack[stack];
  if (!top) {
    const QString msg = QLatin1String(wsmsg::SEmptyStackPop) + StackTypeName(stack);
    RuntimeError(msg);
    // The unit's error handling decided to go on: an empty stack still cannot be popped.
    RaiseRuntimeError(msg);
  }
  // Callers use the result without a null check, so an empty stack must not get this far.
  return top;
}

Variant TwsCodeGenerator::PopStackElement(TStackType stack) {
  TStackElement* top = CheckedTop(stack);
  // The value is moved out before the element is deleted.
  Variant value = std::move(top->Element);
  FStack[stack] = top->Previous;
  delete top;
  return value;
}

QString TwsCodeGenerator::PopStackString(TStackType stack) { return VarToStr(PopStackElement(stack)); }
double TwsCodeGenerator::PopStackFloat(TStackType stack) { return VarToDouble(PopStackElement(stack)); }
qint32 TwsCodeGenerator::PopStackInteger(TStackType stack) { return VarToInt(PopStackElement(stack)); }
bool TwsCodeGenerator::PopStackBoolean(TStackType stack) { return VarToBool(PopStackElement(stack)); }
// Peeking returns a copy and leaves the element in place.
Variant TwsCodeGenerator::PeekStackElement(TStackType stack) { return CheckedTop(stack)->Element; }
qint32 TwsCodeGenerator::PeekStackInteger(TStackType stack) { return VarToInt(PeekStackElement(stack)); }
bool TwsCodeGenerator::PeekStackIsNull(TStackType stack) { return VarIsNull(PeekStackElement(stack)); }

void TwsCodeGenerator::ClearStacks() {
  // The loop variable refers to the array slot itself, so each stack is left null and can be used
  // again.
  for (TStackElement*& top : FStack)
    while (top) {
      TStackElement* below = top->Previous;
      delete top;
      top = below;
    }
}

// ---- variables ----

TwsVariableInfo* TwsCodeGenerator::DeclareVariable(const QString& name, qint32 argIndex, TwsArgumentModifier modifier,
                                                   bool global, qint32 sourcePos) {
  if (sourcePos == -1) sourcePos = ScanningInputPos();
  // A routine being generated gets a local unless `global` is set.
  if (global || !FCurrentRoutine) {
    // Without a routine being generated a variable can only be a global one.
    TwsVariablesInfo& globals = FScriptInfo->Globals();
    // If reporting returns, as it does in a silent compile, the variable is added all the same and
    // the caller gets a usable pointer.
    if (globals.IndexOf(name) >= 0)
      ReportCompileError(FormatMessage(wsmsg::SGlobalRedeclaration, {name}), ScanningInputPos());
    TwsVariableInfo* v = globals.Add();
    v->SetVarName(name);
    v->SetArgIndex(argIndex);
    v->SetModifier(modifier);
    v->SetGlobal(true);
    v->SetDeclarationSourcePos(sourcePos);
    return v;
  }
  // The check looks at the current routine alone, so a local may share its name with a global.
  if (FCurrentRoutine->VariableByName(name))
    ReportCompileError(FormatMessage(wsmsg::SLocalRedeclaration, {name}), sourcePos);
  return FCurrentRoutine->DeclareVariable(name, sourcePos, argIndex, modifier);
}

TwsVariableInfo* TwsCodeGenerator::ResolveVariable(const QString& name) {
  // Locals are searched first and hide globals of the same name.
  if (FCurrentRoutine)
    if (TwsVariableInfo* v = FCurrentRoutine->VariableByName(name)) return v;
  if (TwsVariableInfo* v = FScriptInfo->Globals().FindByName(name)) return v;
  // The new variable is local inside a routine and global outside one. A silent compile declares
  // it without an error even when declarations are required.
  if (!OptionExplicit() || FSilentCompilation) return DeclareVariable(name, -1, moNone, false, ScanningInputPos());
  ReportCompileError(FormatMessage(wsmsg::SUndeclaredVariable, {name}), ScanningInputPos());
  // Error handling that goes on gets the name declared, so that callers never see null.
  return DeclareVariable(name, -1, moNone, false, ScanningInputPos());
}

namespace {

// Maps a push to the single instruction that pushes and stores at once; other instructions map to
// a plain store. The `byRef` forms serve variables with the moVar modifier.
TInstruction Folded(TInstruction op, bool byRef) {
  switch (op) {
    case inPushInteger: return byRef ? inStoreVarRefInteger : inStoreVarInteger;
    case inPushDouble: return byRef ? inStoreVarRefDouble : inStoreVarDouble;
    case inPushString: return byRef ? inStoreVarRefString : inStoreVarString;
    case inPushConst: return byRef ? inStoreVarRefConst : inStoreVarConst;
    case inPushVar: return byRef ? inCopyVarRef : inCopyVar;
    default: return byRef ? inStoreVarRef : inStoreVar;
  }
}

}  // namespace

void TwsCodeGenerator::EmitStoreVariable(TwsVariableInfo* variable, bool allowConst) {
  if (!variable) RaiseInternalError(QStringLiteral("Store into no variable"));
  // `allowConst` lets a caller store into a constant. Otherwise the error is reported, and if that
  // returns the store is still emitted.
  if (variable->Modifier() == moConst && !allowConst)
    ReportCompileError(FormatMessage(wsmsg::SAssignToConstant, {variable->VarName()}), ScanningInputPos());
  if (variable->Global()) {
    // Unlike the constant case, nothing is emitted here once the error is reported.
    if (variable->Modifier() == moVar) {
      ReportCompileError(FormatMessage(wsmsg::SStoreGlobalVarRef, {variable->VarName()}), ScanningInputPos());
      return;
    }
    TSimplifiedCode* r = AppendInstruction(inStoreGlobalVar);
    r->vInteger = variable->VarIndex();
    r->vString = variable->VarName();
    r->vDebugInfo = ScanningInputPos();
    return;
  }
  const bool byRef = variable->Modifier() == moVar;
  const qint32 index = variable->VarIndex();
  TSimplifiedCode* last = FLastInstruction;
  // With an empty list there is nothing to fold, and this value leads to the default branch.
  const TInstruction lastOp = last ? last->OpCode : inStoreVar;
  switch (lastOp) {
    case inPushInteger:
    case inPushDouble:
      // The push itself becomes the store, so `x := 5` in a routine needs one record instead of
      // two. It keeps the source position of the push.
      last->OpCode = Folded(lastOp, byRef);
      last->vInteger = index;
      last->vString = variable->VarName();
      return;
    case inPushString:
    case inPushConst:
      last->OpCode = Folded(lastOp, byRef);
      last->vInteger = index;
      // One text field carries two strings, and vInteger3 tells where the first ends. Text "abc"
      // stored into Total gives "abcTotal" with vInteger3 = 3, so the length must be taken before
      // the name is appended.
      last->vInteger3 = qint32(last->vString.size());
      last->vString += variable->VarName();
      return;
    case inPushVar:
      last->OpCode = Folded(lastOp, byRef);
      // vInteger is left as the push set it, so the target's index goes into vInteger2.
      last->vInteger2 = index;
      last->vInteger3 = qint32(last->vString.size());
      last->vString += variable->VarName();
      return;
    default: {
      TSimplifiedCode* r = AppendInstruction(Folded(inStoreVar, byRef));
      r->vInteger = index;
      r->vString = variable->VarName();
      r->vDebugInfo = ScanningInputPos();
    }
  }
}

void TwsCodeGenerator::EmitVarTest(qint32 varIndex, const QString& varName, const QString& labelName, bool jumpWhen) {
  TSimplifiedCode* r = AppendInstruction(inVarTest);
  // The test has to be appended before this call, because a forward reference attaches to the last
  // instruction. If the label is later defined after instruction 12, this field changes from 0 to
  // 13.
  r->vInteger = ReferenceLabel(labelName);
  r->vByte = jumpWhen ? 1 : 0;
  r->vInteger2 = varIndex;
  r->vString = varName;
  r->vDebugInfo = ScanningInputPos();
}

// ---- element references ----

void TwsCodeGenerator::SaveElementRef(int kind, int elementIndex, TwsClass* cls, TSimplifiedCode* instruction) {
  if (!instruction) return;
  instruction->vSave1 = 0;
  // Without an element or its class just the kind is stored, and no class name is written.
  if (elementIndex < 0 || !cls) {
    instruction->vSave2 = kind;
    return;
  }
  // Going through quint32 keeps the widened value from turning negative when the top bit is set:
  // 0x80000000 is stored as 2147483648.
  instruction->vSave2 = qint64(quint32(MakeElementRef(TwsElementKind(kind), quint32(elementIndex), quint32(cls->Index()))));
  instruction->vString2 = cls->Name();
}

void TwsCodeGenerator::SaveGetterRef(TwsProperty* property, TSimplifiedCode* instruction) {
  // Getter and setter references share the property's index and differ in kind. A null property
  // passes -1, which stores the kind alone.
  SaveElementRef(ekGetter, property ? property->Index() : -1, property ? property->wsClass() : nullptr, instruction);
}

void TwsCodeGenerator::SaveSetterRef(TwsProperty* property, TSimplifiedCode* instruction) {
  SaveElementRef(ekSetter, property ? property->Index() : -1, property ? property->wsClass() : nullptr, instruction);
}

void TwsCodeGenerator::SaveMethodRef(TwsMethod* method, TSimplifiedCode* instruction) {
  SaveElementRef(ekMethod, method ? method->Index() : -1, method ? method->wsClass() : nullptr, instruction);
}

// ---- errors ----

void TwsCodeGenerator::ReportCompileError(const QString& msg, int pos) {
  // Silent compiles return here, as can a RaiseCompileError that does not throw, so code after a
  // report must cope with going on.
  if (FSilentCompilation) return;
  int row = 0, col = 0;
  GetRowColFromSource(pos, row, col);
  RaiseCompileError(msg, row, col);
}
