// A small host for compiling WyxPascal units and running them on a headless machine.
#pragma once

#include "languages/common/tests/language_test_host.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

namespace wyxtest {

using langtest::Host;
using langtest::NewHeadless;
using langtest::Outcome;

// One unit named "Main" in its own scripter host; WyxPascal unless another language is given.
struct Unit : langtest::UnitOf<TwsWyxPascalScript> {
  explicit Unit(const QString& source, TwsScriptFactory language = &TwsWyxPascalScript::Create)
      : UnitOf(source, language) {}
};

}  // namespace wyxtest
