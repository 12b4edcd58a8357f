// A scripter with the standard libraries for the system library's tests: one WyxPascal unit
// named "Main" on a headless machine.
#pragma once

#include "engine/scripter/scripter.h"
#include "engine/vm/headless_machine.h"
#include "languages/libraries/standard_libraries.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/rtl/exceptions.h"

#include <QString>

namespace systest {

inline TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

// Script files are kept with LF line breaks; the unit gets CR LF as an editor gives it.
inline QString ToCrLf(QString s) {
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

struct Script {
  TwsScripter scripter{(wsRegisterStandardLibraries(), &TwsWyxPascalScript::Create), &NewHeadless};

  explicit Script(const QString& source) {
    TwsScript* unit = scripter.CurrentScript();
    unit->SetUnitName(QStringLiteral("Main"));
    unit->SetSourceText(ToCrLf(source));
  }
  TwsHeadlessMachine& Machine() { return *static_cast<TwsHeadlessMachine*>(scripter.CurrentScript()->CurrentMachine()); }
  Variant Run() {
    scripter.Compile();
    return scripter.Execute();
  }
  // "ok: <text of the result>", or the error's class and whole message.
  QString Outcome() {
    try {
      scripter.Compile();
    } catch (const Exception& e) {
      return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    try {
      return QStringLiteral("ok: ") + VarToStr(scripter.Execute());
    } catch (const Exception& e) {
      return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
  }
};

}  // namespace systest
