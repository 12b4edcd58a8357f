// The Qt application the browser tests run in: offscreen, prepared for the web engine, with the
// data folder (the web profile's home) in a temporary folder.
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {
class BrowserEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FData = std::make_unique<QTemporaryDir>();
    qputenv("QUORVEL_DATA_DIR", FData->path().toLocal8Bit());
    QvPrepareWebAndMedia();
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
  }
  void TearDown() override {
    FApp.reset();
    FData.reset();
  }

private:
  int FArgc = 1;
  char FName[14] = "browsertests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QTemporaryDir> FData;
  std::unique_ptr<QvApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new BrowserEnvironment);
}  // namespace
