#include "runtime/core/qv_scripter.h"

#include "languages/basic/basic_unit.h"
#include "languages/wyxpascal/wyxobject_unit.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "runtime/core/lifecycle_form.h"

TQvScripter::TQvScripter() : TwsCustomScripter(nullptr, &TQvScripterMachine::Create) {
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
