/*
 * Keeps the order in which script forms were shown in one process-wide list of weak references.
 * Functions that read the list prune dead entries first, so the top item is a live form. Going
 * back pops the form, raises the one below and closes the first; the close procedure then clears
 * what is left of it and runs the hooks.
 */
#include "scriptapi/forms/form_navigation.h"

#include "platform/component/weakref.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <vector>

namespace {

std::vector<TWeakRef<TForm>>& NavStack() {
  static std::vector<TWeakRef<TForm>> stack;
  return stack;
}

void Prune() {
  auto& s = NavStack();
  std::erase_if(s, [](const TWeakRef<TForm>& r) { return !r.IsAlive(); });
}

void RemoveAll(TForm* form) {
  auto& s = NavStack();
  std::erase_if(s, [form](const TWeakRef<TForm>& r) { return !r.IsAlive() || r.Get() == form; });
}

}  // namespace

void TQvFormNavigation::PushFormNavHistory(TForm* form) {
  if (!form) return;
  Prune();
  auto& s = NavStack();
  // Only the top is compared: pushing A, A, B, A leaves A, B, A.
  if (!s.empty() && s.back().Get() == form) return;
  s.emplace_back(form);
}

bool TQvFormNavigation::HasOpenScriptForm() {
  Prune();
  return !NavStack().empty();
}

bool TQvFormNavigation::ScriptFormCanGoBack(TForm* form) {
  Prune();
  auto& s = NavStack();
  return form && s.size() > 1 && s.back().Get() == form;
}

void TQvFormNavigation::HandleBackNavigation(TForm* form) {
  if (!form) return;
  Prune();
  auto& s = NavStack();
  // Popping comes before showing, so the new top is the form to return to: with A, B on the stack,
  // B is popped, A is shown and raised, and B is closed last.
  if (!s.empty() && s.back().Get() == form) s.pop_back();
  if (!s.empty() && s.back().Get() != form) {
    TForm* top = s.back().Get();
    top->Show();
    top->BringToFront();
  }
  form->Close();
}

void TQvFormNavigation::RemoveOwnedFormsFromNavStack(TComponent* owner) {
  if (!owner) return;
  for (int i = owner->ComponentCount() - 1; i >= 0; --i) {
    if (auto* f = dynamic_cast<TForm*>(owner->Components(i))) {
      RemoveOwnedFormsFromNavStack(f);
      RemoveAll(f);
    }
  }
}

void TQvFormNavigation::ScriptFormCloseProc(TComponent* sender, int& action) {
  if (auto* form = dynamic_cast<TForm*>(sender)) {
    if (TComponent* owner = form->Owner()) owner->RemoveComponent(form);
    // The form must leave the stack before the visibility check below, or its own visible flag
    // could hold back the all-closed hook.
    RemoveAll(form);
    RemoveOwnedFormsFromNavStack(form);
    GScriptFormClosedHook.Invoke(static_cast<TObject*>(form));
  }
  // Freeing is left to the caller through this action, so the form-closed hook above still
  // receives a live object.
  action = caFree;
  Prune();
  bool anyVisible = false;
  for (const auto& r : NavStack())
    if (TForm* f = r.Get(); f && f->Visible()) anyVisible = true;
  if (!anyVisible) GAllScriptFormsClosedHook.Invoke();
}

bool TQvFormNavigation::ReloadActiveFormData() {
  Prune();
  auto& s = NavStack();
  if (s.empty()) return false;
  // The top entry can be dereferenced without a null test because Prune has just removed the dead
  // ones.
  auto* button = dynamic_cast<TButton*>(s.back().Get()->FindComponent(QStringLiteral("BtnReloadForm")));
  if (!button) return false;
  button->Click();
  return true;
}

void TQvFormNavigation::DefaultBtnGoBackClickProc(TObject* sender) {
  auto* c = dynamic_cast<TComponent*>(sender);
  if (!c) return;
  if (auto* form = dynamic_cast<TForm*>(c->Owner())) HandleBackNavigation(form);
}

void TQvFormNavigation::DefaultFormKeyDownProc(TObject* sender, quint16& key) {
  auto* form = dynamic_cast<TForm*>(sender);
  if (!form || key != kHardwareBackKey) return;
  key = 0;
  HandleBackNavigation(form);
}

QList<TForm*> TQvFormNavigation::Stack() {
  // Pruning first keeps null pointers out of the returned list.
  Prune();
  QList<TForm*> out;
  for (const auto& r : NavStack()) out << r.Get();
  return out;
}

void TQvFormNavigation::ClearForTesting() { NavStack().clear(); }
