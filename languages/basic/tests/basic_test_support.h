// A small host for compiling Basic units and running them on a headless machine.
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/members.h"
#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/vm/headless_machine.h"
#include "languages/basic/basic_unit.h"
#include "platform/rtl/exceptions.h"

#include <QString>

namespace basictest {

inline TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

class Host : public TwsScriptHost {
public:
  TwsClasses Registry;
  bool Explicit = true;
  bool ShortEval = true;
  TwsClasses* Classes() const override { return const_cast<TwsClasses*>(&Registry); }
  TwsMachineFactory MachineClass() const override { return &NewHeadless; }
  TwsScriptFactory NewScriptClass() const override { return &TwsBasicScript::Create; }
  bool OptionExplicit() const override { return Explicit; }
  bool ShortBooleanEval() const override { return ShortEval; }
  TwsObjects* DefaultInstances() const override { return Instances; }
  TwsObjects* Instances = nullptr;
};

// One unit named "Main" in its own scripter host.
struct Unit {
  Host host;
  TwsScripts scripts{&host};
  TwsBasicScript* unit = static_cast<TwsBasicScript*>(scripts.Add());
  explicit Unit(const QString& source) {
    unit->SetUnitName(QStringLiteral("Main"));
    unit->SetSourceText(source);
  }
  void Compile() { unit->Compile(); }
  Variant Run() { return unit->CurrentMachine()->ExecuteSubroutine(QString()); }
};

// "ok: <text of the result>", or the error's class and whole message.
inline QString Outcome(Unit& u) {
  try {
    u.Compile();
  } catch (const Exception& e) {
    return e.ClassName() + QStringLiteral(": ") + e.Message();
  }
  try {
    return QStringLiteral("ok: ") + VarToStr(u.Run());
  } catch (const Exception& e) {
    return e.ClassName() + QStringLiteral(": ") + e.Message();
  }
}

// Script files are kept with LF line breaks; the unit gets CR LF as an editor gives it.
inline QString ToCrLf(QString s) {
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

}  // namespace basictest
