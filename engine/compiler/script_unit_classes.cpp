// Units that declare a script class or a script form, and the run units that instances of
// them execute in.
//
// The unit itself only records what it declares and asks its scripter for the registry entry,
// the constructor and (for a form) the form it uses as itself; the scripter knows the host
// classes behind instances (see engine/scripter/script_objects.h).
#include "engine/compiler/script_unit.h"

#include "engine/registry/classes.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/object_ref.h"
#include "engine/vm/machine.h"

namespace {

const QString kSelf = QStringLiteral("Self");

// The getter of "Self": the instance the unit runs for (null for the declaring unit).
void GetSelfObject(void* data, TwsVirtualMachine* m) {
  const auto* unit = static_cast<const TwsScript*>(data);
  const void* instance = unit->OriginalObject();
  if (!instance && unit->ScriptInfo().Behavior() == sbForm) instance = unit->ScriptForm();
  m->ReturnOutputArg(instance ? ObjectToVar(instance, TwsLiveObjects::ClassOf(instance)) : ObjectToVar(nullptr));
}

}  // namespace

QString TwsScriptHost::LoadFormFileText(TwsScript* unit, const QString& fileName) {
  const QString msg = FormatMessage(wsmsg::SFormFileMissing, {fileName});
  if (unit) unit->RuntimeError(msg);
  RaiseRuntimeError(msg);
}

void TwsScript::DeclareScriptClass(const QString& className) {
  FScriptInfo->SetScriptClassName(className);
  FScriptInfo->SetBehavior(sbClass);
  DefineScriptClass();
}

void TwsScript::DeclareScriptForm(const QString& className, const QString& fileName) {
  FScriptInfo->SetScriptClassName(className);
  if (!FDesignFormResource.isEmpty())
    FScriptInfo->SetFormResource(FDesignFormResource);
  else if (FScripter)
    FScriptInfo->SetFormResource(FScripter->LoadFormFileText(this, fileName));
  else
    FScriptInfo->SetFormResource(TwsScriptHost().LoadFormFileText(this, fileName));
  FScriptInfo->SetBehavior(sbForm);
  DefineScriptForm();
}

void TwsScript::DefineSelfProperty() {
  DefineScriptProperty(kSelf, tkVariant, TMachineProc{&GetSelfObject, this}, TMachineProc{}, nullptr, false, 0);
}

void TwsScript::DefineScriptClass() {
  if (FScriptInfo->Behavior() != sbClass) return;
  const QString& name = FScriptInfo->ScriptClassName();
  if (!FScripter || !FScripter->DefineScriptClassEntry(this, name, false))
    RaiseInternalError(FormatMessage(wsmsg::SNoScriptClasses, {name}));
  DefineSelfProperty();
}

void TwsScript::UndefineScriptClass() {
  if (FScriptInfo->Behavior() != sbClass) return;
  RemoveObject(kSelf);
  UnuseObject(FScriptInfo->ScriptClassName());
  if (FScripter) FScripter->UndefineScriptClassEntry(this, FScriptInfo->ScriptClassName());
}

void TwsScript::DefineScriptForm() {
  if (FScriptInfo->Behavior() != sbForm) return;
  if (!FScripter || !FScripter->ScriptFormHostClass()) RaiseNoScriptFormClassError();
  const QString& name = FScriptInfo->ScriptClassName();
  if (FScriptForm) {
    void* old = FScriptForm;
    FScriptForm = nullptr;
    FScripter->FreeUnitScriptForm(old);
  }
  FScriptForm = FScripter->CreateUnitScriptForm(this);
  if (!FScriptForm) RaiseInternalError(QLatin1String(wsmsg::SScriptFormInterfaceMissing));
  if (!FScripter->DefineScriptClassEntry(this, name, true)) RaiseInternalError(FormatMessage(wsmsg::SNoScriptClasses, {name}));
  UsesObject(FScriptForm, QString(), name);
  AddObject(kSelf, FScriptForm);
  // "Self" reaches the members of the unit's form class (its components among them).
  if (TwsClass* internal = InternalClass())
    if (TwsProperty* self = internal->PropertyByName(kSelf)) self->FPropertyClassName = name;
}

void TwsScript::UndefineScriptForm() {
  if (FScriptInfo->Behavior() != sbForm) return;
  RemoveObject(kSelf);
  UnuseObject(FScriptInfo->ScriptClassName());
  if (FScripter) FScripter->UndefineScriptClassEntry(this, FScriptInfo->ScriptClassName());
}

void TwsScript::SetOriginalObject(void* instance, bool isForm, TwsReleaseOriginal release) {
  FOriginalObject = instance;
  FOriginalIsForm = isForm;
  FReleaseOriginal = release;
}

void TwsScript::DetachOriginalObject() {
  FOriginalObject = nullptr;
  FReleaseOriginal = nullptr;
}

void TwsScript::ReleaseOriginalObject() {
  if (void* instance = FOriginalObject) {
    const TwsReleaseOriginal release = FReleaseOriginal;
    DetachOriginalObject();
    if (release) release(instance, this);
  }
  if (void* form = FScriptForm) {
    FScriptForm = nullptr;
    if (FScripter) FScripter->FreeUnitScriptForm(form);
  }
}
