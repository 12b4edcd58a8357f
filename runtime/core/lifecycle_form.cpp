/*
 * Ties the script engine's machine and forms to the runtime's hooks. Class() gives the engine a
 * form description whose creators build TQvLifecycleScriptForm and announce script-made forms
 * through GComponentCreatedHook. Showing such a form reveals its controls and records it in the
 * navigation history before the inherited work; closing runs the inherited work first and then the
 * close hook. The machine side keeps a stack of paused machines.
 */
#include "runtime/core/lifecycle_form.h"

#include "engine/values/reflected_objects.h"
#include "platform/ui/control.h"

#include <vector>
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/hooks/script_api_link.h"

bool TQvScripterMachine::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  return QV_SCRIPT_API(ScriptInputQuery, caption, prompt, value);
}

namespace {

// Works as a stack because pauses can nest. It has no lock, so it belongs to the UI thread.
std::vector<TQvScripterMachine*>& WaitingMachines() {
  static std::vector<TQvScripterMachine*> machines;
  return machines;
}

} // namespace

void TQvScripterMachine::WaitWhilePaused() {
  auto& waiting = WaitingMachines();
  waiting.push_back(this);
  // The destructor removes the entry even when the wait ends in an exception; otherwise
  // WaitingMachine would keep returning a machine that no longer waits.
  struct Pop {
    std::vector<TQvScripterMachine*>& w;
    ~Pop() { w.pop_back(); }
  } pop{waiting};
  TScripterMachine::WaitWhilePaused();
}

TQvScripterMachine* TQvScripterMachine::WaitingMachine() {
  auto& waiting = WaitingMachines();
  return waiting.empty() ? nullptr : waiting.back();
}

TwsVirtualMachine* TQvScripterMachine::Create(TwsVirtualMachines& owner) { return new TQvScripterMachine(owner); }

QV_CLASS(TQvLifecycleScriptForm, TScriptForm)
  .Factory(ComponentFactory<TQvLifecycleScriptForm>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvLifecycleScriptForm(AOwner); }).Params({"AOwner"})
QV_END_CLASS

TComponent* TQvLifecycleScriptForm::CreateUnitInstance(TwsVirtualMachine* machine) {
  return CreateScriptFormFromScript<TQvLifecycleScriptForm>(nullptr, machine);
}

const TScriptFormClass* TQvLifecycleScriptForm::Class() {
  static const TScriptFormClass cls = [] {
    // Starts from a copy of the base description, so whatever is not replaced below stays as in
    // TScriptForm.
    TScriptFormClass c = *TScriptForm::Class();
    c.HostClass = wsHostClassOf(TQvLifecycleScriptForm::StaticClass());
    // A form a script creates joins the session's registry; a form unit's own instance does not.
    c.CreateFromScript = [](TComponent* owner, TwsVirtualMachine* machine) -> TComponent* {
      TComponent* form = CreateScriptFormFromScript<TQvLifecycleScriptForm>(owner, machine);
      GComponentCreatedHook.Invoke(static_cast<TObject*>(form));
      return form;
    };
    c.Create = [](TComponent* owner) -> TComponent* { return new TQvLifecycleScriptForm(owner); };
    return c;
  }();
  return &cls;
}

void TQvLifecycleScriptForm::RevealChildControls() {
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(Components(i));
    if (!c || c == this) continue;
    if (!c->Parent()) c->SetParent(this);
    c->SetVisible(true);
    // Partial opacity such as 0.5 is kept.
    if (c->Opacity() <= 0) c->SetOpacity(1);
    c->BringToFront();
  }
}

void TQvLifecycleScriptForm::DoShow() {
  RevealChildControls();
  QV_SCRIPT_API(PushFormNavHistory, this);
  TScriptForm::DoShow();
}

void TQvLifecycleScriptForm::DoClose(TCloseAction& action) {
  auto closeProc = [this, &action] {
    // Reads the action as the inherited DoClose left it; with caFree the hook is skipped.
    if (action == caFree) return;
    int a = action;
    QV_SCRIPT_API(ScriptFormCloseProc, this, a);
    action = TCloseAction(a);
  };
  try {
    TScriptForm::DoClose(action);
  } catch (...) {
    // The form still leaves the navigation and the session's registry; the first failure
    // is the one that travels on.
    try {
      closeProc();
    } catch (...) {
    }
    throw;
  }
  closeProc();
}
