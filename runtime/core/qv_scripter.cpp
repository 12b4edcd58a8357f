#include "runtime/core/qv_scripter.h"

#include "languages/basic/basic_unit.h"
#include "languages/libraries/standard_libraries.h"
#include "languages/wyxpascal/wyxobject_unit.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "runtime/core/lifecycle_form.h"

namespace {

// The languages' libraries join the process list before the first scripter exists.
TwsScriptFactory StartLanguages() {
  static const bool started = [] {
    wsRegisterStandardLibraries();
    return true;
  }();
  (void)started;
  return nullptr;
}

} // namespace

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
