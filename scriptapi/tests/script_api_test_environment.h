#pragma once
// The Qt application a script API test program runs in (offscreen), with its own data folder and
// the script API started; a program that needs more started after it passes that as AStartMore.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "scriptapi/script_api.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class TScriptApiTestEnvironment : public ::testing::Environment {
public:
  explicit TScriptApiTestEnvironment(std::string AName, std::function<void()> AStartMore = {})
      : FName(std::move(AName)), FStartMore(std::move(AStartMore)) {}

  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FData = std::make_unique<QTemporaryDir>();
    qputenv("QUORVEL_DATA_DIR", FData->path().toUtf8());
    FArgv[0] = FName.data();
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
    QvInitScriptApi();
    if (FStartMore)
      FStartMore();
  }
  void TearDown() override {
    MainQueue::CheckSynchronize(0);
    QvShutdownScriptApi();
    FApp.reset();
    FData.reset();
  }

private:
  std::string FName;
  std::function<void()> FStartMore;
  int FArgc = 1;
  char* FArgv[2] = {nullptr, nullptr};
  std::unique_ptr<QvApplication> FApp;
  std::unique_ptr<QTemporaryDir> FData;
};
