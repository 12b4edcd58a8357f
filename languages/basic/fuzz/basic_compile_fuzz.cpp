// Fuzz target: any bytes as the source of a Basic unit, parsed and compiled but never run.
// A compile error is an expected outcome; anything else escaping, a crash, a leak or a hang is
// a fault.
#include "languages/basic/basic_unit.h"
#include "languages/common/fuzz/compile_one.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzcompile::CompileOne(data, size, &TwsBasicScript::Create);
}
