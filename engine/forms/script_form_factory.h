// The factory the engine creates script forms through, and the user-interface start-up that
// makes TScripterMachine, TScriptForm and this factory the engine's defaults.
#pragma once

#include "engine/scripter/script_objects.h"

class TFMXScriptFormFactory : public TScriptFormFactory {
public:
  // The form, through the scripter's form class's CreateFromScript. A form class that does
  // not derive from TScriptForm fails with EAssertionFailed "Assertion failure".
  TComponent* CreateScriptForm(TComponent* owner, TwsVirtualMachine* machine) override;
};

// Sets the defaults (idempotent; the forms library does it at start-up, a host may call it
// before creating its scripter to be sure): the default machine class, DefaultScriptFormClass
// and the form factory.
void wsInitScriptForms();
