// The bridge's argument readers, the three reflection fallbacks and the member callbacks of
// standard classes.
#include "scriptapi/hooks/rtti_bridge.h"

#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/typeinfo/typeinfo.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/font.h"
#include "scriptapi/bridge/value_conversion.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/hooks/runtime_hooks.h"

TObject* TQuorvelRttiBridge::InputObject(TwsVirtualMachine* machine, int index) {
  if (!machine || index < 0 || index >= machine->InputArgCount()) return nullptr;
  void* obj = nullptr;
  if (!TryVarToObject(machine->GetInputArg(index), obj) || !obj) return nullptr;
  if (!wsClassInfoOf(TwsLiveObjects::ClassOf(obj))) return nullptr;  // not a reflected object
  return static_cast<TObject*>(obj);
}

QString TQuorvelRttiBridge::InputString(TwsVirtualMachine* machine, int index) {
  if (!machine || index < 0 || index >= machine->InputArgCount()) return QString();
  return machine->GetInputArgAsString(index);
}

TObject* TQuorvelRttiBridge::CurrentTObject(TwsVirtualMachine* machine) {
  if (!machine) return nullptr;
  void* obj = machine->CurrentObject();
  if (!obj || !wsClassInfoOf(TwsLiveObjects::ClassOf(obj))) return nullptr;
  return static_cast<TObject*>(obj);
}

void TQuorvelRttiBridge::SetComponentName(TComponent* component, const QString& name) {
  if (component && !name.isEmpty()) component->SetName(name);
}

namespace {

const TPropertyInfo* PropertyOrRaise(TObject* obj, const QString& name) {
  const TPropertyInfo* p = obj->ClassType()->FindProperty(name);
  if (!p) throw Exception(QStringLiteral("RTTI property not found: ") + name);
  return p;
}

} // namespace

void TQuorvelRttiBridge::RTMethodProc(TwsVirtualMachine* machine) {
  TObject* obj = InputObject(machine, 0);
  if (!obj) return;
  const QString name = InputString(machine, 1);
  if (TQvFormServices::RTMethodFormCase(dynamic_cast<TForm*>(obj), name)) return;
  const QList<const TMethodInfo*> methods = obj->ClassType()->FindMethods(name);
  if (methods.isEmpty())
    throw Exception(QStringLiteral("RTTI method not found: ") + name);
  const TMethodInfo* method = methods.first();
  std::vector<TValue> args(size_t(method->ParamCount()));
  method->Invoke(obj, args);
}

void TQuorvelRttiBridge::RTGetPropertyProc(TwsVirtualMachine* machine) {
  TObject* obj = InputObject(machine, 0);
  if (!obj) return;
  const TPropertyInfo* p = PropertyOrRaise(obj, InputString(machine, 1));
  machine->ReturnOutputArgValue(p->GetValue(obj));
}

void TQuorvelRttiBridge::RTSetPropertyProc(TwsVirtualMachine* machine) {
  TObject* obj = InputObject(machine, 0);
  if (!obj) return;
  const TPropertyInfo* p = PropertyOrRaise(obj, InputString(machine, 1));
  const Variant value = machine->InputArgCount() > 2 ? machine->GetInputArg(2) : Variant();
  p->SetValue(obj, QvVariantToTypedValue(p->Type, value));
}

void TQuorvelRttiBridge::ComponentVisibleGetProc(TwsVirtualMachine* machine) {
  auto* c = dynamic_cast<TControl*>(CurrentTObject(machine));
  machine->ReturnOutputArg(Variant(c ? c->Visible() : true));
}

void TQuorvelRttiBridge::ComponentVisibleSetProc(TwsVirtualMachine* machine) {
  if (auto* c = dynamic_cast<TControl*>(CurrentTObject(machine)))
    c->SetVisible(machine->GetInputArgAsBoolean(0));
}

namespace {

// A style set from a script value: a bit mask, or member names ("[fsBold,fsItalic]").
TFontStyles FontStylesFromValue(const Variant& v) {
  if (VarIsStr(v)) {
    bool isNumber = false;
    const int n = VarToStr(v).trimmed().toInt(&isNumber);
    if (isNumber) return TFontStyles::FromMask(quint32(n) & 0xFu);
    return TFontStyles::FromMask(TTypeOf<TFontStyles>::Get()->FromString(VarToStr(v)));
  }
  return TFontStyles::FromMask(quint32(VarToInt(v)) & 0xFu);
}

} // namespace

void TQuorvelRttiBridge::FontStyleGetProc(TwsVirtualMachine* machine) {
  auto* f = dynamic_cast<TFont*>(CurrentTObject(machine));
  machine->ReturnOutputArg(Variant(qint32(f ? f->Style().Mask() : 0)));
}

void TQuorvelRttiBridge::FontStyleSetProc(TwsVirtualMachine* machine) {
  if (auto* f = dynamic_cast<TFont*>(CurrentTObject(machine)))
    f->SetStyle(FontStylesFromValue(machine->GetInputArg(0)));
}
