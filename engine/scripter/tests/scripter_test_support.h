// What the scripter-level tests share: the text of what a call throws, a headless machine
// factory and a scripter of WyxPascal units.
#pragma once

#include "engine/scripter/scripter.h"
#include "engine/vm/headless_machine.h"
#include "languages/common/tests/language_test_host.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <QString>

namespace scriptertest {

using langtest::Thrown;

inline TwsVirtualMachine* NewMachine(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

// A scripter of WyxPascal units; the first unit is "Main".
class Pascal : public TwsScripter {
public:
  Pascal() : TwsScripter(&TwsWyxPascalScript::Create, &NewMachine) { CurrentScript()->SetUnitName("Main"); }
  TwsScript* Unit(const QString& name, const QString& source) {
    return AddScript(name, source, &TwsWyxPascalScript::Create);
  }
  TwsScript* Main() { return Scripts().GetItem(0); }
  Variant Run(const QString& source) {
    SetCurrentScript(Main());
    Main()->SetSourceText(source);
    Compile();
    return Execute();
  }
};

}  // namespace scriptertest
