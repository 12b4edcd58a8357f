#pragma once
// The Qt application a web test program runs in: offscreen, prepared by the start function,
// with fresh data (the web profile's home) and configuration folders. A test program adds it
// once: `::testing::AddGlobalTestEnvironment(new TWebTestEnvironment("name"))`.
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TWebTestEnvironment : public ::testing::Environment {
public:
  // `beforeStart` runs after the data folder is set and before the start function.
  explicit TWebTestEnvironment(QByteArray name, std::function<void()> beforeStart = {})
      : FName(std::move(name)), FBeforeStart(std::move(beforeStart)) {}
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FData = std::make_unique<QTemporaryDir>();
    FConfig = std::make_unique<QTemporaryDir>();
    qputenv("QUORVEL_DATA_DIR", FData->path().toLocal8Bit());
    qputenv("QUORVEL_CONFIG_DIR", FConfig->path().toLocal8Bit());
    if (FBeforeStart) FBeforeStart();
    QvPrepareWebAndMedia();
    FArgv[0] = FName.data();
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
  }
  void TearDown() override {
    FApp.reset();
    FConfig.reset();
    FData.reset();
  }

private:
  QByteArray FName;
  std::function<void()> FBeforeStart;
  int FArgc = 1;
  char* FArgv[2] = {nullptr, nullptr};
  std::unique_ptr<QTemporaryDir> FData, FConfig;
  std::unique_ptr<QvApplication> FApp;
};
