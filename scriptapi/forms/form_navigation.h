#pragma once
// The process-wide navigation stack of shown script forms, back navigation and the close
// handling of every script form. A form may be on the stack more than once, never twice in a
// row; the stack holds weak references, so a form freed elsewhere drops out.

#include <QList>

class TComponent;
class TForm;
class TObject;

class TQvFormNavigation {
public:
  // Appends the form unless it is the top item already.
  static void PushFormNavHistory(TForm* form);
  static bool HasOpenScriptForm();
  // The form is the top item and another is below it.
  static bool ScriptFormCanGoBack(TForm* form);
  // Pops the form when it is on top, shows and raises the new top when that is another form,
  // then closes the form (its close handling runs).
  static void HandleBackNavigation(TForm* form);
  // Forms `owner` owns leave the stack, depth first from the last owned component.
  static void RemoveOwnedFormsFromNavStack(TComponent* owner);
  // Close handling: the form leaves its owner and the stack (forms it owns first), the
  // form-closed hook hears it, the action becomes "free"; when no stacked form is visible the
  // all-closed hook runs.
  static void ScriptFormCloseProc(TComponent* sender, int& action);
  // Clicks the top form's "BtnReloadForm"; false without one.
  static bool ReloadActiveFormData();

  // The handlers script forms get: back for the sender's owning form; the hardware back key
  // (137) on a form clears the key and goes back.
  static void DefaultBtnGoBackClickProc(TObject* sender);
  static void DefaultFormKeyDownProc(TObject* sender, quint16& key);

  static constexpr quint16 kHardwareBackKey = 137;

  static QList<TForm*> Stack();
  static void ClearForTesting();
};
