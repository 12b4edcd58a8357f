// The Qt application the shell tests run in: offscreen, one 1920 x 1080 screen at 96 dpi, the
// controls' default font pinned to DejaVu Sans.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics/font.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class ShellEnvironment : public ::testing::Environment {
public:
  void SetUp() override
  {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QV_TEST_DATA_DIR "/offscreen_1920x1080.json");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
    TFont::SetDefaultFamily(QStringLiteral("DejaVu Sans"));
  }
  void TearDown() override { FApp.reset(); }

private:
  int FArgc = 1;
  char FName[12] = "shelltests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);
}  // namespace
