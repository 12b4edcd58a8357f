// A small host for compiling Basic units and running them on a headless machine.
#pragma once

#include "languages/basic/basic_unit.h"
#include "languages/common/tests/language_test_host.h"

namespace basictest {

using langtest::Host;
using langtest::NewHeadless;
using langtest::Outcome;
using langtest::ToCrLf;

// One unit named "Main" in its own scripter host.
struct Unit : langtest::UnitOf<TwsBasicScript> {
  explicit Unit(const QString& source) : UnitOf(source, &TwsBasicScript::Create) {}
};

}  // namespace basictest
