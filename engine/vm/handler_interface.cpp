// The host handler interface: how a handler reads its arguments and indexes, returns its
// result and writes back variable parameters while a member instruction runs.
#include "engine/values/conversions.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/vm/machine.h"

namespace {
// Accepts null, since Halt clears the current instruction while a handler may still be running.
inline bool IsMemberCall(const TSimplifiedCode* in) {
  return in && (in->OpCode == inCallProc || in->OpCode == inCallClassProc);
}
// An argument a method call left out (trailing optional arguments are not pushed): it reads
// as the empty value of its type, never as what an earlier call left in that stack slot.
inline bool ArgOmitted(const TSimplifiedCode* in, int index) {
  // With vByte 2, indexes 0 and 1 are read from the stack and index 2 counts as omitted. Property
  // accesses are left out of the test because their vByte can be the write marker 255.
  return IsMemberCall(in) && in->vSmallInt == 1 && index >= in->vByte;
}
// Static because callers receive a reference that must outlive this call.
const Variant& EmptyArg() {
  static const Variant empty;
  return empty;
}
}  // namespace

// Yields a reference, not a copy, and evaluates `index` twice, so pass an expression without side
// effects.
#define QV_INPUT_ARG(index) \
  (ArgOmitted(FCurrentInstruction, index) ? EmptyArg() : SlotValue(FCurrentInputArgBase + (index)))

const Variant& TwsVirtualMachine::SlotValue(int index) const {
  // One unsigned comparison rejects both ends: -1 becomes 4294967295, which is above any stack
  // size. StackOverflow throws, so the slot below is never read with a bad index.
  if (Q_UNLIKELY(unsigned(index) >= unsigned(FStackSize))) StackOverflow();
  const Variant& v = FProcStack[index];
  return v.IsByRef() ? VarRefTarget(v) : v;
}

const Variant& TwsVirtualMachine::Top() const { return SlotValue(FStackTop - 1); }

int TwsVirtualMachine::InputArgCount() const { return FCurrentInstruction ? FCurrentInstruction->vByte : 0; }

Variant TwsVirtualMachine::GetInputArg(int index) const { return VarDeref(QV_INPUT_ARG(index)); }

QString TwsVirtualMachine::GetInputArgAsString(int index) const {
  return VarToScriptStr(QV_INPUT_ARG(index));
}

QString TwsVirtualMachine::GetInputArgAsWideString(int index) const {
  const Variant v = VarAsType(VarDeref(QV_INPUT_ARG(index)), varOleStr);
  return v.VString();
}

qint32 TwsVirtualMachine::GetInputArgAsInteger(int index) const {
  return VarToInt32(QV_INPUT_ARG(index));
}

qint64 TwsVirtualMachine::GetInputArgAsInt64(int index) const {
  return VarToInt64Value(QV_INPUT_ARG(index));
}

quint64 TwsVirtualMachine::GetInputArgAsUInt64(int index) const {
  return VarToUInt64Value(QV_INPUT_ARG(index));
}

bool TwsVirtualMachine::GetInputArgAsBoolean(int index) const {
  // Any nonzero integer counts as true, so 2 and -1 do as well as 1.
  return VarToInt32(QV_INPUT_ARG(index)) != 0;
}

double TwsVirtualMachine::GetInputArgAsFloat(int index) const {
  return VarToFloatValue(QV_INPUT_ARG(index));
}

double TwsVirtualMachine::GetInputArgAsDateTime(int index) const {
  return VarToDateTime(VarDeref(QV_INPUT_ARG(index)));
}

quint8 TwsVirtualMachine::GetInputArgAsChar(int index) const {
  return VarToCharValue(QV_INPUT_ARG(index));
}

QChar TwsVirtualMachine::GetInputArgAsWideChar(int index) const {
  return VarToWideCharValue(QV_INPUT_ARG(index));
}

void* TwsVirtualMachine::GetInputArgAsObject(int index) const {
  return VarToObject(QV_INPUT_ARG(index));
}

// `dim` counts from 0. Indexes have their own base on the stack, apart from the arguments, and no
// check for omitted ones.
Variant TwsVirtualMachine::GetArrayIndex(int dim) const { return VarDeref(SlotValue(FCurrentArrayIndexBase + dim)); }

qint32 TwsVirtualMachine::GetArrayIndexAsInteger(int dim) const {
  return VarToInt(VarDeref(SlotValue(FCurrentArrayIndexBase + dim)));
}

QString TwsVirtualMachine::GetArrayIndexAsString(int dim) const {
  return VarToScriptStr(SlotValue(FCurrentArrayIndexBase + dim));
}

// A second call replaces the first result. Nested executions start above this slot, so they leave
// it alone.
void TwsVirtualMachine::ReturnOutputArg(const Variant& value) { Slot(FOutputBase) = value; }

void TwsVirtualMachine::SetInputArg(int index, const Variant& value) {
  Variant& slot = Slot(FCurrentInputArgBase + index);
  // Tests the raw slot, because SlotValue would follow the reference and hide whether there was
  // one. An argument passed by value raises an error here, while SetInputArgIfByRef ignores it.
  if (!slot.IsByRef()) RuntimeError(FormatMessage(wsmsg::SArgNotByRef, {index}));
  VarAssignThroughRef(slot, value);
}

void TwsVirtualMachine::SetInputArgIfByRef(int index, const Variant& value) {
  Variant& slot = Slot(FCurrentInputArgBase + index);
  if (slot.IsByRef()) VarAssignThroughRef(slot, value);
}

QString TwsVirtualMachine::CurrentMethodName() const {
  if (FRunning && IsMemberCall(FCurrentInstruction) && FCurrentInstruction->vSmallInt == 1)
    return FCurrentInstruction->vString;
  return QString();
}

QString TwsVirtualMachine::CurrentPropertyName() const {
  // The temporary name wins over the instruction's, even when nothing runs. A nested execution
  // clears it at its start and restores it at its end.
  if (!FTempCurrentPropertyName.isEmpty()) return FTempCurrentPropertyName;
  if (FRunning && IsMemberCall(FCurrentInstruction) && FCurrentInstruction->vSmallInt != 1)
    return FCurrentInstruction->vString;
  return QString();
}

#undef QV_INPUT_ARG
