// The Qt application the web tests run in: offscreen, prepared by the start function, with
// the data folder (the web profile's home) in a temporary folder.
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

// The sandbox variable as the test program found it (the start function may set it).
QByteArray gSandboxBefore;

namespace {
class WebEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FData = std::make_unique<QTemporaryDir>();
    qputenv("QUORVEL_DATA_DIR", FData->path().toLocal8Bit());
    gSandboxBefore = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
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
  char FName[10] = "webtests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QTemporaryDir> FData;
  std::unique_ptr<QvApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new WebEnvironment);
}  // namespace
