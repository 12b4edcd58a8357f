// The web engine's own code trips two sanitizer checks that are not ours: a sized-delete
// mismatch inside the engine, and allocations the engine and fontconfig keep until exit.
// Exactly those are switched off for this test program; everything else stays checked (the
// environment's ASAN_OPTIONS still apply on top). Plain builds ignore these hooks.
extern "C" {
__attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore\nleak:libfontconfig\n";
}
}
