// The Qt application the runtime tests run in (offscreen), with the script API linked.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "scriptapi/script_registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RuntimeEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Has to precede the application's construction, because Qt chooses its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
    QvInstallScriptApiLink();
  }
  void TearDown() override {
    MainQueue::CheckSynchronize(0);
    FApp.reset();
  }

private:
  // Members rather than locals of SetUp: a Qt application keeps referring to argc and argv while
  // it lives. Declared before FApp, they are also destroyed after it.
  int FArgc = 1;
  char FName[13] = "runtimetests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

} // namespace
