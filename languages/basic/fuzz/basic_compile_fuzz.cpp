// Fuzz target: any bytes as the source of a Basic unit, parsed and compiled but never run.
// A compile error is an expected outcome; anything else escaping, a crash, a leak or a hang is
// a fault.
#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/vm/headless_machine.h"
#include "languages/basic/basic_unit.h"
#include "platform/rtl/exceptions.h"

#include <cstdint>
#include <cstdlib>

namespace {

TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

class FuzzHost : public TwsScriptHost {
public:
  TwsClasses Registry;
  TwsClasses* Classes() const override { return const_cast<TwsClasses*>(&Registry); }
  TwsMachineFactory MachineClass() const override { return &NewHeadless; }
  TwsScriptFactory NewScriptClass() const override { return &TwsBasicScript::Create; }
  bool OptionExplicit() const override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The matcher backtracks; very long inputs only slow the search down without reaching new code.
  if (size > 4096) return 0;
  FuzzHost host;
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
