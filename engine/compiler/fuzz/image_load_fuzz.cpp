// Fuzz target: any bytes as a compiled-code image, loaded into a unit and bound to its
// machine, never run. A refused image is an expected outcome (an engine exception); a crash,
// a sanitizer report, a leak or a hang is a fault.
#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/vm/headless_machine.h"
#include "platform/rtl/exceptions.h"

#include <cstdint>
#include <cstdlib>

namespace {

TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

class FuzzHost : public TwsScriptHost {
public:
  FuzzHost() {
    // A few entries, so that class references have something to find and to miss.
    Registry.Add(QStringLiteral("TFirst"));
    Registry.Add(QStringLiteral("TSecond"));
  }
  TwsClasses Registry;
  TwsClasses* Classes() const override { return const_cast<TwsClasses*>(&Registry); }
  TwsMachineFactory MachineClass() const override { return &NewHeadless; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  FuzzHost host;
  TwsScripts scripts(&host);
  TwsScript* unit = scripts.Add();
  unit->SetUnitName(QStringLiteral("Fuzz"));
  try {
    unit->LoadCodeFromStream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    unit->CurrentMachine()->SolveAbsoluteAddressing();
    // Writing a loaded unit's image again must work as well.
    (void)unit->WriteCompiledCode();
  } catch (const Exception&) {
    // Refused images and bindings are results.
  }
  return 0;
}
