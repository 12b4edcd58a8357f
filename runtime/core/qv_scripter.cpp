/*
 * Sets up the engine's scripter for the supported languages and adapts how it picks a language,
 * names a form's class and reports a breakpoint. Creating the first scripter also performs the
 * process-wide language start-up. Where an override has no better answer of its own, it falls back
 * to the engine's.
 */
#include "runtime/core/qv_scripter.h"

#include "engine/compiler/script_info.h"
#include "engine/forms/script_form.h"
#include "engine/forms/script_form_factory.h"
#include "engine/values/host_objects.h"
#include "engine/values/reflected_objects.h"
#include "languages/basic/basic_unit.h"
#include "languages/libraries/standard_libraries.h"
#include "languages/wyxpascal/wyxobject_unit.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "runtime/core/lifecycle_form.h"

namespace {

// The languages' libraries join the process list, and the form defaults are set, before the
// first scripter exists.
TwsScriptFactory StartLanguages() {
  // A function-local static runs its initializer once, so later scripters skip the registration.
  static const bool started = [] {
    wsRegisterStandardLibraries();
    // The user-interface defaults: machine class, script form class and the form factory.
    wsInitScriptForms();
    return true;
  }();
  (void)started;
  return nullptr;
}

} // namespace

// The call sits in the base class's argument list so that the libraries are registered before the
// base constructor runs.
TQvScripter::TQvScripter() : TwsCustomScripter(StartLanguages(), &TQvScripterMachine::Create) {
  SetOptionExplicit(true);
  SetShortBooleanEval(true);
}

TwsScriptFactory TQvScripter::FactoryOf(TQvScriptLanguage language) {
  switch (language) {
    case slWyxPascal:
      return &TwsWyxPascalScript::Create;
    case slBasic:
      return &TwsBasicScript::Create;
    case slWyxObject:
      break;
  }
  // WyxObject and any value outside the enumeration end here, so the result is never null.
  return &TwsWyxScript::Create;
}

TwsScript* TQvScripter::AddScript(const QString& sourceCode) {
  return TwsCustomScripter::AddScript(QString(), sourceCode, FactoryOf(DetectLanguage(sourceCode)));
}

// The language an AddScript call asked for; otherwise WyxObject.
TwsScriptFactory TQvScripter::NewScriptClass() const {
  if (TwsScriptFactory f = TwsCustomScripter::NewScriptClass()) return f;
  return &TwsWyxScript::Create;
}

QString TQvScripter::ScriptClassNameOf(void* object) const {
  static const TwsHostClass* const formClass = wsHostClassOf(TScriptForm::StaticClass());
  const TwsHostClass* cls = object ? TwsLiveObjects::ClassOf(object) : nullptr;
  // The object arrives as a bare void pointer. Its host class must be known to descend from the
  // form class before the cast below is valid; null and other objects get the engine's answer.
  if (!cls || !formClass || !cls->InheritsFrom(formClass)) return TwsCustomScripter::ScriptClassNameOf(object);
  auto* form = dynamic_cast<TScriptForm*>(static_cast<TObject*>(object));
  TwsScript* run = form ? form->GetRunScript() : nullptr;
  // A form without a run script, or one run by another scripter, is not described by this
  // scripter's units.
  if (!run || run->Scripter() != this) return TwsCustomScripter::ScriptClassNameOf(object);
  return run->ScriptInfo().ScriptClassName();
}

void TQvScripter::DoBreakpointStop(TwsScript* script) {
  // The switch precedes the base call, so the engine handles the stop with the new current script
  // in place.
  if (script && script->Scripter() == this && script != CurrentScript()) SetCurrentScript(script);
  TwsCustomScripter::DoBreakpointStop(script);
}
