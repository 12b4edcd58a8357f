// A small host for compiling units of a script language and running them on a headless
// machine, shared by the language tests.
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/members.h"
#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/vm/headless_machine.h"
#include "platform/rtl/exceptions.h"

#include <QString>
#include <functional>
#include <string>

namespace langtest {

inline TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

class Host : public TwsScriptHost {
public:
  explicit Host(TwsScriptFactory language) : Language(language) {}
  TwsClasses Registry;
  bool Explicit = true;
  TwsClasses* Classes() const override { return const_cast<TwsClasses*>(&Registry); }
  TwsMachineFactory MachineClass() const override { return &NewHeadless; }
  TwsScriptFactory NewScriptClass() const override { return Language; }
  TwsScriptFactory Language;
  bool OptionExplicit() const override { return Explicit; }
  // On, as the project runtime sets it.
  bool ShortEval = true;
  bool ShortBooleanEval() const override { return ShortEval; }
  TwsObjects* DefaultInstances() const override { return Instances; }
  TwsObjects* Instances = nullptr;
};

// One unit named "Main" of the language given, in its own scripter host.
template <class TUnit>
struct UnitOf {
  Host host;
  TwsScripts scripts{&host};
  TUnit* unit;
  UnitOf(const QString& source, TwsScriptFactory language)
      : host(language), unit(static_cast<TUnit*>(scripts.Add())) {
    unit->SetUnitName(QStringLiteral("Main"));
    unit->SetSourceText(source);
  }
  void Compile() { unit->Compile(); }
  Variant Run() { return unit->CurrentMachine()->ExecuteSubroutine(QString()); }
};

// "ok: <text of the result>", or the error's class and whole message.
template <class TUnit>
QString Outcome(UnitOf<TUnit>& u) {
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

// "<class>: <message>" of the exception the call throws, or "<nothing>".
inline std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return QString(e.ClassName() + ": " + e.Message()).toStdString();
  }
  return "<nothing>";
}

// Script files are kept with LF line breaks; the unit gets CR LF as an editor gives it.
inline QString ToCrLf(QString s) {
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

}  // namespace langtest
