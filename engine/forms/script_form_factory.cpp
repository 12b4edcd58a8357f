/*
 * Picks the form class for the unit a machine is running, lets that class build the form, and
 * installs the user-interface defaults during static initialisation.
 */
#include "engine/forms/script_form_factory.h"

#include "engine/forms/script_form.h"
#include "engine/forms/scripter_machine.h"
#include "engine/scripter/scripter.h"
#include "engine/values/messages.h"
#include "platform/rtl/exceptions.h"

TComponent* TFMXScriptFormFactory::CreateScriptForm(TComponent* owner, TwsVirtualMachine* machine) {
  // A null machine, or a script without a custom scripter, falls through to the default form
  // class.
  auto* unit = machine ? dynamic_cast<TwsScript*>(machine->Script()) : nullptr;
  auto* scripter = unit ? dynamic_cast<TwsCustomScripter*>(unit->Scripter()) : nullptr;
  const TScriptFormClass* cls = scripter ? scripter->ScriptFormClass() : DefaultScriptFormClass();
  if (!cls || !cls->InheritsFromScriptForm || !cls->CreateFromScript)
    throw EAssertionFailed(QLatin1String(wsmsg::SAssertionFailure));
  return cls->CreateFromScript(owner, machine);
}

namespace {

TwsVirtualMachine* NewScripterMachine(TwsVirtualMachines& owner) { return new TScripterMachine(owner); }

}  // namespace

void wsInitScriptForms() {
  // The engine keeps this object's address, so it is static; repeated calls register the same one.
  static TFMXScriptFormFactory factory;
  SetDefaultMachineClass(&NewScripterMachine);
  SetDefaultScriptFormClass(TScriptForm::Class());
  SetScriptFormFactory(&factory);
}

namespace {
[[maybe_unused]] const bool kInitialized = (wsInitScriptForms(), true);
}  // namespace
