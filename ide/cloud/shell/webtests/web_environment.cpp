// The application the shell's web test runs in: offscreen, prepared by the kit's start function
// (as QuorvelIDE is), with fresh data and configuration folders.
//
// The web engine's own code trips two sanitizer checks that are not ours: a sized-delete
// mismatch inside the engine, and blocks the engine and fontconfig keep until exit. Exactly
// those are switched off for this program; everything else stays checked.
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

extern "C" {
__attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore\nleak:libfontconfig\n";
}
}

namespace {
class ShellWebEnvironment : public ::testing::Environment {
public:
  void SetUp() override
  {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FData = std::make_unique<QTemporaryDir>();
    FConfig = std::make_unique<QTemporaryDir>();
    qputenv("QUORVEL_DATA_DIR", FData->path().toLocal8Bit());
    qputenv("QUORVEL_CONFIG_DIR", FConfig->path().toLocal8Bit());
    QvPrepareWebAndMedia();
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
  }
  void TearDown() override
  {
    FApp.reset();
    FConfig.reset();
    FData.reset();
  }

private:
  int FArgc = 1;
  char FName[16] = "shellwebtests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QTemporaryDir> FData, FConfig;
  std::unique_ptr<QvApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new ShellWebEnvironment);
}  // namespace
