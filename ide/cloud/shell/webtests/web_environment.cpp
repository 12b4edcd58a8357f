// The application the shell's web test runs in: offscreen, prepared by the kit's start function
// (as QuorvelIDE is), with fresh data and configuration folders.
//
// The web engine's own code trips two sanitizer checks that are not ours: a sized-delete
// mismatch inside the engine, and blocks the engine and fontconfig keep until exit. Exactly
// those are switched off for this program; everything else stays checked.
#include "platform/kit/web/testing/webtestenv.h"

extern "C" {
__attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore\nleak:libfontconfig\n";
}
}

namespace {
[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new TWebTestEnvironment("shellwebtests"));
}  // namespace
