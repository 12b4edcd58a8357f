#pragma once
// The engine descendants the runtime installs: the machine whose input query goes to the
// script API's dialog, and the form class of every form a script creates.

#include "engine/forms/script_form.h"
#include "engine/forms/scripter_machine.h"

class TQvScripterMachine : public TScripterMachine {
public:
  using TScripterMachine::TScripterMachine;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  // Records the machine as the one whose pause the debugger reports while it waits.
  void WaitWhilePaused() override;
  static TwsVirtualMachine* Create(TwsVirtualMachines& owner);
  // The innermost machine waiting in a pause (UI thread), or null.
  static TQvScripterMachine* WaitingMachine();
};

class TQvLifecycleScriptForm : public TScriptForm {
  QV_OBJECT(TQvLifecycleScriptForm)
  explicit TQvLifecycleScriptForm(TComponent* AOwner = nullptr) : TScriptForm(AOwner) {}

  // Every owned control other than the form gets the form as parent when it has none, is
  // made visible and opaque and brought to the front, in ownership order.
  void RevealChildControls();
  static const TScriptFormClass* Class();
  // A form unit's own instance: made as a script's "Create" makes a form of the machine's
  // current class (its run unit, the form text, the design events), without owner and without
  // joining the session's registry; the caller owns it.
  static TComponent* CreateUnitInstance(TwsVirtualMachine* machine);

protected:
  void DoShow() override;
  void DoClose(TCloseAction& action) override;
};
