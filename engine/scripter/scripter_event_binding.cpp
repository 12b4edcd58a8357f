// The scripter's side of event binding: its broker and the event-property translations. The
// binding itself lives in engine/events, which installs its hooks at start-up.
#include "engine/scripter/scripter.h"

namespace {

// Keeps one table of hooks shared by all scripters and routes their event work through it.
// CreateEventBroker asks the table for a broker, then switches event support on, which points the
// two translation events at the hooks with the scripter as their data. TranslateEventRead and
// TranslateEventWrite call through those events. The hooks must be set before that, because the
// events hold copies and pick up a later table only when support is switched off and on.
TwsEventBindingHooks& Hooks() {
  static TwsEventBindingHooks hooks;
  return hooks;
}

}  // namespace

void TwsCustomScripter::SetEventBindingHooks(const TwsEventBindingHooks& hooks) { Hooks() = hooks; }

void TwsCustomScripter::FreeEventBroker::operator()(TwsScripterEventBroker* broker) const {
  if (broker && Hooks().FreeBroker) Hooks().FreeBroker(broker);
}

void TwsCustomScripter::CreateEventBroker() {
  if (Hooks().CreateBroker) FEventBroker.reset(Hooks().CreateBroker(this));
  // Event support is on from construction: install its translations.
  FEventSupport = false;
  // With the flag still true, this call would return early and install nothing.
  SetEventSupport(true);
}

void TwsCustomScripter::SetEventSupport(bool v) {
  if (v == FEventSupport) return;
  FEventSupport = v;
  // Getter and setter are installed as a pair: if either hook is absent both events are cleared,
  // though FEventSupport stays true.
  if (v && Hooks().Getter && Hooks().Setter) {
    OnTranslateMethodGetter = TTranslateMethodGetterProc{Hooks().Getter, this};
    OnTranslateMethodSetter = TTranslateMethodSetterProc{Hooks().Setter, this};
  } else {
    OnTranslateMethodGetter = TTranslateMethodGetterProc{};
    OnTranslateMethodSetter = TTranslateMethodSetterProc{};
  }
}

bool TwsCustomScripter::TranslateEventRead(TwsVirtualMachine* machine, TObject* instance,
                                           const TPropertyInfo* propInfo, Variant& value) {
  // False tells the caller that no translation ran and that value is untouched.
  if (!OnTranslateMethodGetter.Assigned()) return false;
  OnTranslateMethodGetter(machine, instance, propInfo, value);
  return true;
}

bool TwsCustomScripter::TranslateEventWrite(TwsVirtualMachine* machine, TObject* instance,
                                            const TPropertyInfo* propInfo, const Variant& value) {
  if (!OnTranslateMethodSetter.Assigned()) return false;
  OnTranslateMethodSetter(machine, instance, propInfo, value);
  return true;
}

void TwsCustomScripter::UnsetScriptEvents(TwsScript* script, bool all) {
  if (FEventBroker && script && Hooks().UnsetScriptEvents) Hooks().UnsetScriptEvents(FEventBroker.get(), script, all);
}
