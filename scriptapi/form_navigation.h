#pragma once
// The process-wide navigation stack of shown script forms and the close handling of every
// script form.

#include <QList>

class TComponent;
class TForm;

class TQvFormNavigation {
public:
  // Appends the form unless it is the top item already.
  static void PushFormNavHistory(TForm* form);
  static bool HasOpenScriptForm();
  static bool ScriptFormCanGoBack(TForm* form);
  // Pops the form when it is on top, shows the new top, then closes the form.
  static void HandleBackNavigation(TForm* form);
  // Close handling: the form leaves its owner and the stack (forms it owns first), the
  // form-closed hook hears it, the action becomes "free"; when no stacked form is visible the
  // all-closed hook runs.
  static void ScriptFormCloseProc(TComponent* sender, int& action);
  // Clicks the top form's "BtnReloadForm"; false without one.
  static bool ReloadActiveFormData();
  static QList<TForm*> Stack();
  static void ClearForTesting();
};
