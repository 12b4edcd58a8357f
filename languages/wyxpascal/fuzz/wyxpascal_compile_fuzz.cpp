// Fuzz target: any bytes as the source of a WyxPascal unit, parsed and compiled but never run.
#include "languages/common/fuzz/compile_one.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzcompile::CompileOne(data, size, &TwsWyxPascalScript::Create);
}
