// The Qt application the media tests run in (offscreen platform, the ffmpeg media back end
// unless one is chosen).
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class MediaEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
  }
  void TearDown() override { FApp.reset(); }

private:
  int FArgc = 1;
  char FName[12] = "mediatests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);
}  // namespace
