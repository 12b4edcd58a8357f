// A scripter of WyxPascal units on a headless machine, for running scripts that use the
// math library, with the outcome as one line of text.
#pragma once

#include "engine/scripter/scripter.h"
#include "engine/values/conversions.h"
#include "engine/vm/headless_machine.h"
#include "languages/libraries/math_library.h"
#include "languages/libraries/standard_libraries.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fpenv.h"

#include <QString>
#include <QStringList>

namespace mathtest {

inline TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

// A scripter of WyxPascal units whose current unit is "Main"; the standard libraries are
// listed for the process first, so a uses clause finds "Math".
class Scripter : public TwsScripter {
public:
  Scripter() : TwsScripter((wsRegisterStandardLibraries(), &TwsWyxPascalScript::Create), &NewHeadless) {
    CurrentScript()->SetUnitName(QStringLiteral("Main"));
  }
};

// Script files are kept with LF line breaks; the unit gets CR LF as an editor gives it.
inline QString ToCrLf(QString s) {
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// The result as text; the elements of an array (a vector literal such as [a, b]) joined by ",".
inline QString ResultText(const Variant& v) {
  if (!VarIsArray(v)) return VarToScriptStr(v);
  QStringList parts;
  for (qint32 i = VarArrayLowBound(v, 1); i <= VarArrayHighBound(v, 1); ++i) parts << VarToScriptStr(VarArrayGet(v, {i}));
  return parts.join(u',');
}

// Compiles and runs `source` as the unit "Main" of `s`: "ok: " and the result as text, or the
// error's class and whole message. The thread's floating-point environment is as before.
inline QString Outcome(Scripter& s, const QString& source) {
  const FpEnvSaver saved;
  s.CurrentScript()->SetSourceText(ToCrLf(source));
  try {
    s.Compile();
  } catch (const Exception& e) {
    return e.ClassName() + QStringLiteral(": ") + e.Message();
  }
  try {
    return QStringLiteral("ok: ") + ResultText(s.Execute());
  } catch (const Exception& e) {
    return e.ClassName() + QStringLiteral(": ") + e.Message();
  }
}

inline QString Outcome(const QString& source) {
  Scripter s;
  return Outcome(s, source);
}

}  // namespace mathtest
