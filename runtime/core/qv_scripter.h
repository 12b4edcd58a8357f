#pragma once
// The scripter every runtime creates: the engine's scripter with both language options on and
// the language of each new code unit picked from its text.

#include "engine/scripter/scripter.h"
#include "runtime/core/language_detection.h"

class TQvScripter : public TwsCustomScripter {
public:
  TQvScripter();
  static TQvScriptLanguage DetectLanguage(const QString& sourceCode) { return Qv::DetectLanguage(sourceCode); }
  // A new unit of the detected language with the text; the caller names it.
  TwsScript* AddScript(const QString& sourceCode);
  static TwsScriptFactory FactoryOf(TQvScriptLanguage language);
  TwsScriptFactory NewScriptClass() const override;
  // A script form answers with its unit's script class, so that untyped variables reach the
  // form's routines, variables, components and properties by late binding.
  QString ScriptClassNameOf(void* object) const override;
  // A breakpoint reached in a unit other than the current one (a routine of a form instance's
  // run unit called from another unit) makes that unit current, so the pause is reported there.
  void DoBreakpointStop(TwsScript* script) override;
};
