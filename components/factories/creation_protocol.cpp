/*
 * Creates components for script calls and hands them back to the script. Run is the path through
 * the steps: it collects the owner, the parent and the class, checks that the class has the needed
 * properties, and only then creates the instance, so a failed check leaves nothing behind. After
 * creation the name, defaults and parent are applied, and the hook is called last before the
 * result is returned, so listeners see a finished component. The single steps are callable on
 * their own, and the one piece of state they share is the replaceable placeholder predicate.
 */
#include "components/factories/creation_protocol.h"

#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/component/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/rtti.h"
#include "platform/typeinfo/typeof.h"
#include "platform/ui/control.h"
#include "platform/ui/fmxobject.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/registry/stand_in_classes.h"

namespace {

// The predicate lives in a function-local static, so it is built on first use and can be set
// during the start of the program, whatever the order in which other static objects are built.
std::function<bool(const QString&)>& StandInPredicate() {
  static std::function<bool(const QString&)> predicate;
  return predicate;
}

[[noreturn]] void RaiseCast(const QString& from) {
  qv_typeinfo_detail::RaiseInvalidCast(from, TComponent::StaticClass());
}

} // namespace

TComponent* TQvCreation::FormOwner(TwsVirtualMachine* machine) {
  TObject* current = TQuorvelRttiBridge::CurrentTObject(machine);
  auto* owner = dynamic_cast<TComponent*>(current);
  if (!owner) RaiseCast(current ? current->ClassName() : QStringLiteral("nil"));
  return owner;
}

TComponent* TQvCreation::ParentArgument(TwsVirtualMachine* machine, int index) {
  TObject* obj = TQuorvelRttiBridge::InputObject(machine, index);
  if (!obj) return nullptr;
  auto* component = dynamic_cast<TComponent*>(obj);
  if (!component) RaiseCast(obj->ClassName());
  return component;
}

void TQvCreation::RaiseNotAvailable(const char* method, const QString& className) {
  throw EInvalidOperation(QStringLiteral("%1: %2 is not available yet").arg(QLatin1String(method), className));
}

const TClassInfo* TQvCreation::RequireClass(const char* method, const char* className) {
  const QString name = QLatin1String(className);
  const TClassInfo* cls = GetClass(name);
  if (!cls || !cls->HasFactory() || IsStandInClass(name)) RaiseNotAvailable(method, name);
  return cls;
}

TComponent* TQvCreation::CreateComponent(const TClassInfo* cls, TComponent* owner) {
  TObject* obj = cls->CreateInstance(owner);
  auto* component = dynamic_cast<TComponent*>(obj);
  if (!component) {
    // The name is taken before the delete, since the object is gone afterwards. When no object
    // came back the class gives the name, and deleting null does nothing.
    const QString name = obj ? obj->ClassName() : cls->ClassName();
    delete obj;
    RaiseCast(name);
  }
  return component;
}

void TQvCreation::SetPath(TObject* object, const QString& path, const Variant& value) {
  TObject* target = object;
  const QStringList parts = path.split(QLatin1Char('.'));
  // Walks all parts but the last, going from object to object. For "Margins.Left" it reads Margins
  // from the object and leaves Left to be set on the result; for "Height" the loop does not run
  // and the target stays the object itself.
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    target = GetPropInfo(target, parts[i])->GetValue(target).AsObject();
    if (!target) throw EInvalidOperation(QStringLiteral("%1 is not assigned").arg(parts.mid(0, i + 1).join(QLatin1Char('.'))));
  }
  const QString& name = parts.back();
  const TPropertyInfo* p = GetPropInfo(target, name);
  // Text such as "Center" or "[fsBold]" has to be translated through the member names of the type.
  // A value that is not text, or a property of another type, goes straight to the setter below.
  if (VarIsStr(value) && p->EnumType()) return SetEnumProp(target, name, VarToStr(value));
  if (VarIsStr(value) && p->SetType()) return SetSetProp(target, name, VarToStr(value));
  p->SetVariant(target, value);
}

void TQvCreation::ApplyDefaults(TwsVirtualMachine* machine, TObject* object, const std::vector<TQvDefault>& defaults) {
  for (const TQvDefault& d : defaults) {
    Variant value = d.Value;
    // Index -1 keeps the fixed value of the table. From 0 on the argument replaces it; an integer
    // argument that the call did not pass, or a call without a machine, gives 0.
    if (d.Arg >= 0) {
      if (d.ArgAsInteger)
        value = Variant(qint32(machine && d.Arg < machine->InputArgCount() ? machine->GetInputArgAsInteger(d.Arg) : 0));
      else
        value = Variant(TQuorvelRttiBridge::InputString(machine, d.Arg));
    }
    SetPath(object, QLatin1String(d.Path), value);
  }
}

void TQvCreation::SetParentIfFmx(TComponent* component, TComponent* parent) {
  auto* child = dynamic_cast<TFmxObject*>(component);
  auto* fmxParent = dynamic_cast<TFmxObject*>(parent);
  if (child && fmxParent) child->SetParent(fmxParent);
}

void TQvCreation::ReturnObject(TwsVirtualMachine* machine, TObject* object) {
  if (machine) machine->ReturnOutputArg(HostObjectToVar(object));
}

void TQvCreation::ReportAndReturn(TwsVirtualMachine* machine, TObject* created) {
  GComponentCreatedHook.Invoke(created);
  ReturnObject(machine, created);
}

void TQvCreation::RequireProperties(const char* method, const TClassInfo* cls, const std::vector<TQvDefault>& defaults) {
  for (const TQvDefault& d : defaults) {
    const QString path = QLatin1String(d.Path);
    // Looks at the first part of the path only: for "ProSettings.IsFill" the class must have
    // ProSettings. What lies behind it belongs to an object that does not exist before creation,
    // so SetPath resolves it later.
    if (!cls->FindProperty(path.section(QLatin1Char('.'), 0, 0))) RaiseNotAvailable(method, cls->ClassName());
  }
}

TComponent* TQvCreation::Run(TwsVirtualMachine* machine, const TQvCreationSpec& spec) {
  TComponent* owner = FormOwner(machine);
  TComponent* parent = spec.ReadsParent ? ParentArgument(machine, 0) : nullptr;
  const TClassInfo* cls = RequireClass(spec.Method, spec.ClassName);
  RequireProperties(spec.Method, cls, spec.Defaults);
  if (spec.BeforeCreate) spec.BeforeCreate();
  TComponent* created = CreateComponent(cls, owner);
  // The update begins before the name, the defaults and the parent are set, so those changes
  // already fall inside it.
  if (spec.Container)
    if (auto* control = dynamic_cast<TControl*>(created)) control->BeginUpdate();
  const QString name = TQuorvelRttiBridge::InputString(machine, 1);
  if (spec.Finish) {
    ApplyDefaults(machine, created, spec.Defaults);
    Finish(machine, created, parent, name);
    return created;
  }
  TQuorvelRttiBridge::SetComponentName(created, name);
  ApplyDefaults(machine, created, spec.Defaults);
  SetParentIfFmx(created, parent);
  if (spec.AfterParent) spec.AfterParent(created);
  ReportAndReturn(machine, created);
  return created;
}

void TQvCreation::Finish(TwsVirtualMachine* machine, TComponent* component, TComponent* parent, const QString& name) {
  TQuorvelRttiBridge::SetComponentName(component, name);
  SetParentIfFmx(component, parent);
  ReportAndReturn(machine, component);
}

void TQvCreation::SetStandInPredicate(std::function<bool(const QString&)> predicate) {
  // A later call replaces the earlier predicate, and an empty function brings back the default
  // table.
  StandInPredicate() = std::move(predicate);
}

bool TQvCreation::IsStandInClass(const QString& className) {
  // Without a predicate of its own, the component library's placeholder table decides.
  const auto& predicate = StandInPredicate();
  return predicate ? predicate(className) : QvIsStandInClass(className);
}
