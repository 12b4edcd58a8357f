// The Qt application the script form tests run in: offscreen, one 1280 x 1024 screen at
// 96 dpi, fonts pinned.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics/font.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class UiEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QV_TEST_DATA_DIR "/offscreen_1280x1024.json");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
    TFont::SetDefaultFamily(QStringLiteral("DejaVu Sans"));
  }
  void TearDown() override { FApp.reset(); }

private:
  int FArgc = 1;
  char FName[8] = "fmtests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new UiEnvironment);
}  // namespace
