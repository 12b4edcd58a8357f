/*
 * Moves values between the script machine and host variables, constants and objects. A getter
 * loads the value through its data pointer and hands it to the machine as the output argument; a
 * setter takes input argument 0, converts it to the host type and stores it. The functions in
 * wsvalue give these out as procs whose data is null, except for the owned-component one, so the
 * data pointer has to be filled in before such a proc runs.
 */
#include "engine/registry/value_handlers.h"

#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/registry/registry_scripter.h"
#include "engine/values/conversions.h"
#include "engine/values/object_ref.h"
#include "engine/vm/machine.h"

namespace {

TwsProperty* Prop(void* data) { return static_cast<TwsProperty*>(data); }

// FValue holds the variable's address and the cast to T is unchecked, so a property must get the
// handlers that match the real type of its variable, and the variable must outlive their use.
template <class T>
T* Var(void* data) {
  return static_cast<T*>(VarToPointer(Prop(data)->FValue));
}

void GetConstant(void* d, TwsVirtualMachine* m) { m->ReturnOutputArg(Prop(d)->FValue); }
void GetObject(void* d, TwsVirtualMachine* m) { m->ReturnOutputArg(Prop(d)->FValue); }

void GetVariant(void* d, TwsVirtualMachine* m) { m->ReturnOutputArg(*Var<Variant>(d)); }
void SetVariant(void* d, TwsVirtualMachine* m) { *Var<Variant>(d) = m->GetInputArg(0); }
void GetInteger(void* d, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(*Var<qint32>(d))); }
// Host variables take the standard conversions (True is -1, text is read whole), not the
// script rules of the argument access.
void SetInteger(void* d, TwsVirtualMachine* m) { *Var<qint32>(d) = VarToInt(m->GetInputArg(0)); }
void GetString(void* d, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(*Var<QString>(d))); }
void SetString(void* d, TwsVirtualMachine* m) { *Var<QString>(d) = VarToScriptStr(m->GetInputArg(0)); }

void GetShortString(void* d, TwsVirtualMachine* m) {
  // The length byte bounds the read, so Chars needs no terminator and a length of 0 gives an empty
  // string.
  const TwsShortString& s = *Var<TwsShortString>(d);
  m->ReturnOutputArg(Variant::FromString(QString::fromLatin1(reinterpret_cast<const char*>(s.Chars), s.Length),
                                         varString));
}
void SetShortString(void* d, TwsVirtualMachine* m) {
  const QByteArray bytes = VarToScriptStr(m->GetInputArg(0)).toLatin1();
  TwsShortString& s = *Var<TwsShortString>(d);
  // The length is clamped before it is narrowed to a byte: 300 characters store 255, where a bare
  // cast would wrap to 44. The copy below relies on this length.
  s.Length = quint8(qMin<qsizetype>(bytes.size(), 255));
  std::copy(bytes.constData(), bytes.constData() + s.Length, s.Chars);
}

void GetWideString(void* d, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant::FromString(*Var<QString>(d), varOleStr));
}
void SetWideString(void* d, TwsVirtualMachine* m) { *Var<QString>(d) = VarToScriptStr(m->GetInputArg(0)); }
void GetBoolean(void* d, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(*Var<bool>(d))); }
void SetBoolean(void* d, TwsVirtualMachine* m) { *Var<bool>(d) = VarToBool(m->GetInputArg(0)); }
void GetDouble(void* d, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(*Var<double>(d))); }
void SetDouble(void* d, TwsVirtualMachine* m) { *Var<double>(d) = VarToDouble(m->GetInputArg(0)); }
// The float is widened to double for the script, so a stored 0.1 reads back as about 0.100000001.
void GetSingle(void* d, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(double(*Var<float>(d)))); }
void SetSingle(void* d, TwsVirtualMachine* m) { *Var<float>(d) = float(VarToDouble(m->GetInputArg(0))); }

// Unlike the other handlers, this one gets the scripter as its data and takes the object and the
// name from the machine's current access.
void GetOwned(void* d, TwsVirtualMachine* m) {
  auto* scripter = static_cast<TwsRegistryScripter*>(d);
  void* found = nullptr;
  // The tests run left to right, so the lookup happens only with a scripter and a current object.
  if (scripter && m->CurrentObject() && scripter->FindOwnedComponent(m->CurrentObject(), m->CurrentPropertyName(), found))
    m->ReturnOutputArg(ObjectToVar(found));
  else
    m->ReturnOutputArg(Variant(qint32(0)));
}

TMachineProc P(TMachineProc::Code code) { return TMachineProc{code, nullptr}; }

}  // namespace

namespace wsvalue {
TMachineProc GetConstantValue() { return P(&GetConstant); }
TMachineProc GetObjectValue() { return P(&GetObject); }
TMachineProc GetVariantVar() { return P(&GetVariant); }
TMachineProc SetVariantVar() { return P(&SetVariant); }
TMachineProc GetIntegerVar() { return P(&GetInteger); }
TMachineProc SetIntegerVar() { return P(&SetInteger); }
TMachineProc GetStringVar() { return P(&GetString); }
TMachineProc SetStringVar() { return P(&SetString); }
TMachineProc GetShortStringVar() { return P(&GetShortString); }
TMachineProc SetShortStringVar() { return P(&SetShortString); }
TMachineProc GetWideStringVar() { return P(&GetWideString); }
TMachineProc SetWideStringVar() { return P(&SetWideString); }
TMachineProc GetBooleanVar() { return P(&GetBoolean); }
TMachineProc SetBooleanVar() { return P(&SetBoolean); }
TMachineProc GetDoubleVar() { return P(&GetDouble); }
TMachineProc SetDoubleVar() { return P(&SetDouble); }
TMachineProc GetSingleVar() { return P(&GetSingle); }
TMachineProc SetSingleVar() { return P(&SetSingle); }
// The extended type of the host is the 64-bit double here.
TMachineProc GetExtendedVar() { return P(&GetDouble); }
TMachineProc SetExtendedVar() { return P(&SetDouble); }
TMachineProc GetOwnedComponent(TwsRegistryScripter* scripter) { return TMachineProc{&GetOwned, scripter}; }
}  // namespace wsvalue
