#include "scriptapi/script_registry.h"

#include "engine/forms/script_form.h"
#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "languages/libraries/math_library.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"
#include "scriptapi/form_navigation.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/hooks/script_api_link.h"
#include "scriptapi/stand_ins.h"
#include "scriptapi/system_globals.h"

namespace {

template <void (*F)(TwsVirtualMachine*)>
TMachineProc Proc() {
  return TMachineProc{[](void*, TwsVirtualMachine* m) { F(m); }, nullptr};
}

void QuorvelLog(TwsVirtualMachine* m) { GScriptLogHook.Invoke(m->GetInputArgAsString(0)); }
void QuorvelRunUnit(TwsVirtualMachine* m) { GRunUnitHook.Invoke(m->GetInputArgAsString(0)); }
void QuorvelSleep(TwsVirtualMachine* m) { GSleepHook.Invoke(int(m->GetInputArgAsInteger(0))); }
void QuorvelRunAutoTest(TwsVirtualMachine* m) { GRunAutoTestHook.Invoke(m->GetInputArgAsString(0)); }
void QuorvelRunStressTest(TwsVirtualMachine* m) {
  GRunStressTestHook.Invoke(m->GetInputArgAsString(0), int(m->GetInputArgAsInteger(1)));
}
void QuorvelAskAndCall(TwsVirtualMachine* m) {
  GAskAndCallHook.Invoke(m->GetInputArgAsString(0), m->GetInputArgAsString(1), m->GetInputArgAsString(2));
}

TForm* CurrentForm(TwsVirtualMachine* m) { return dynamic_cast<TForm*>(static_cast<TObject*>(m->CurrentObject())); }

void FormShow(TwsVirtualMachine* m) {
  if (TForm* f = CurrentForm(m)) f->Show();
}
void FormShowModal(TwsVirtualMachine* m) {
  TForm* f = CurrentForm(m);
  m->ReturnOutputArg(Variant(qint32(f ? f->ShowModal() : 0)));
}
void ShowMessageProc(TwsVirtualMachine* m) {
  DialogService::ShowMessage(m->InputArgCount() > 0 ? m->GetInputArgAsString(0) : QString());
}

} // namespace

void TQvScriptRegistry::RegisterTo(TwsCustomScripter& scripter) {
  scripter.AddLibrary(&TwsMathLibrary::Class(), true);
  scripter.DefineMethod(QStringLiteral("QuorvelLog"), 1, tkNone, nullptr, Proc<QuorvelLog>(), false, 0,
                        QStringLiteral("AMessage:String"));
  scripter.DefineMethod(QStringLiteral("QuorvelRunUnit"), 1, tkNone, nullptr, Proc<QuorvelRunUnit>(), false, 0,
                        QStringLiteral("AUnitName:String"));
  scripter.DefineMethod(QStringLiteral("QuorvelSleep"), 1, tkNone, nullptr, Proc<QuorvelSleep>(), false, 0,
                        QStringLiteral("AMilliseconds:Integer"));
  scripter.DefineMethod(QStringLiteral("QuorvelRunAutoTest"), 1, tkNone, nullptr, Proc<QuorvelRunAutoTest>(), false,
                        0, QStringLiteral("AUnitNamesCsv:String"));
  scripter.DefineMethod(QStringLiteral("QuorvelRunStressTest"), 2, tkNone, nullptr, Proc<QuorvelRunStressTest>(),
                        false, 0, QStringLiteral("AUnitNamesCsv:String; ARepeatCount:Integer"));
  scripter.DefineMethod(QStringLiteral("QuorvelAskAndCall"), 3, tkNone, nullptr, Proc<QuorvelAskAndCall>(), false, 0,
                        QStringLiteral("AAskStr:String; AYesProc:String; ANoProc:String"));
}

void TQvScriptRegistry::RegisterFormShowMethods(TwsCustomScripter* scripter, const QString& className) {
  if (!scripter) return;
  QString t = className;
  while (!t.isEmpty() && t[0].unicode() <= 32) t.remove(0, 1);
  while (!t.isEmpty() && t.back().unicode() <= 32) t.chop(1);
  if (t.isEmpty()) return;
  TwsClass* cls = scripter->ClassByName(className);
  if (!cls) return;
  if (!cls->Methods().MethodByName(QStringLiteral("Show")))
    cls->DefineMethod(QStringLiteral("Show"), 0, tkNone, nullptr, Proc<FormShow>(), false);
  if (!cls->Methods().MethodByName(QStringLiteral("ShowModal")))
    cls->DefineMethod(QStringLiteral("ShowModal"), 0, tkInteger, nullptr, Proc<FormShowModal>(), false);
  if (!cls->Methods().MethodByName(QStringLiteral("TaskDialogMessage")))
    cls->DefineMethod(QStringLiteral("TaskDialogMessage"), 1, tkNone, nullptr, Proc<ShowMessageProc>(), false, 1,
                      QStringLiteral("AMessage:String"));
}

void QvInstallScriptApiLink() {
  TQvScriptApiLink& link = TQvScriptApiLink::Instance();
  link.RegisterTo = [](TwsCustomScripter& s) { TQvScriptRegistry::RegisterTo(s); };
  link.RegisterFormShowMethods = [](TwsCustomScripter& s, const QString& c) {
    TQvScriptRegistry::RegisterFormShowMethods(&s, c);
  };
  link.SaveScriptApiJson = [](TwsCustomScripter&, const QString&) { QvNotAvailableYet("SaveScriptApiJson"); };
  link.SetProjectIdentity = &TQvSystemGlobals::SetProjectIdentity;
  link.SetUserIdentity = &TQvSystemGlobals::SetUserIdentity;
  link.ResetProjectState = &TQvSystemGlobals::ResetProjectState;
  link.PushFormNavHistory = [](TComponent* form) {
    TQvFormNavigation::PushFormNavHistory(dynamic_cast<TForm*>(form));
  };
  link.ScriptFormCloseProc = [](TComponent* form, int& action) { TQvFormNavigation::ScriptFormCloseProc(form, action); };
  link.ReloadActiveFormData = [] { return TQvFormNavigation::ReloadActiveFormData(); };
  link.HasOpenScriptForm = &TQvFormNavigation::HasOpenScriptForm;
  link.ScriptInputQuery = [](const QString& caption, const QString& prompt, QString& value) {
    return DialogService::InputQuery(caption, prompt, value);
  };
}
