// A small host for compiling WyxPascal units and running them on a headless machine.
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/members.h"
#include "engine/values/errors.h"
#include "engine/vm/headless_machine.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/rtl/exceptions.h"

#include <QString>

namespace wyxtest {

inline TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

class Host : public TwsScriptHost {
public:
  TwsClasses Registry;
  bool Explicit = true;
  TwsClasses* Classes() const override { return const_cast<TwsClasses*>(&Registry); }
  TwsMachineFactory MachineClass() const override { return &NewHeadless; }
  TwsScriptFactory NewScriptClass() const override { return Language; }
  TwsScriptFactory Language = &TwsWyxPascalScript::Create;
  bool OptionExplicit() const override { return Explicit; }
  // On, as the project runtime sets it.
  bool ShortEval = true;
  bool ShortBooleanEval() const override { return ShortEval; }
  TwsObjects* DefaultInstances() const override { return Instances; }
  TwsObjects* Instances = nullptr;
};

// One unit named "Main" in its own scripter host; WyxPascal unless another language is given.
struct Unit {
  Host host;
  TwsScripts scripts{&host};
  TwsWyxPascalScript* unit;
  explicit Unit(const QString& source, TwsScriptFactory language = &TwsWyxPascalScript::Create)
      : unit((host.Language = language, static_cast<TwsWyxPascalScript*>(scripts.Add()))) {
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

}  // namespace wyxtest
