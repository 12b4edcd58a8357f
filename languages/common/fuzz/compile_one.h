// The body of the compile fuzz targets: any bytes as the source of a unit of one language,
// parsed and compiled but never run. A compile error is an expected outcome; anything else
// escaping, a crash, a leak or a hang is a fault.
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/vm/headless_machine.h"
#include "platform/rtl/exceptions.h"

#include <cstdint>
#include <cstdlib>

namespace fuzzcompile {

inline TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

class FuzzHost : public TwsScriptHost {
public:
  TwsClasses Registry;
  TwsClasses* Classes() const override { return const_cast<TwsClasses*>(&Registry); }
  TwsMachineFactory MachineClass() const override { return &NewHeadless; }
  explicit FuzzHost(TwsScriptFactory language) : Language(language) {}
  TwsScriptFactory Language;
  TwsScriptFactory NewScriptClass() const override { return Language; }
  bool OptionExplicit() const override { return true; }
};

inline int CompileOne(const uint8_t* data, size_t size, TwsScriptFactory language) {
  // The matcher backtracks; very long inputs only slow the search down without reaching new code.
  if (size > 4096) return 0;
  FuzzHost host(language);
  TwsScripts scripts(&host);
  TwsScript* unit = scripts.Add();
  unit->SetUnitName(QStringLiteral("Fuzz"));
  unit->SetSourceText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
  try {
    unit->Compile();
  } catch (const Exception&) {
    // Compile errors (and the internal errors of features not built yet) are results.
  }
  return 0;
}

}  // namespace fuzzcompile

