// The Qt application the factory tests run in (offscreen), with the script API started.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "scriptapi/script_api.h"
#include "services/network/factory/init_services.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FactoryEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FData = std::make_unique<QTemporaryDir>();
    qputenv("QUORVEL_DATA_DIR", FData->path().toUtf8());
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
    QvInitScriptApi();
    QvInitServices();
  }
  void TearDown() override {
    MainQueue::CheckSynchronize(0);
    QvShutdownScriptApi();
    FApp.reset();
    FData.reset();
  }

private:
  int FArgc = 1;
  char FName[14] = "factorytests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
  std::unique_ptr<QTemporaryDir> FData;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new FactoryEnvironment);

}  // namespace
