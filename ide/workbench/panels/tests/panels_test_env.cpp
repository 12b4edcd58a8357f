// The Qt application the panels' tests run in (offscreen), with the fonts pinned.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <QFont>
#include <gtest/gtest.h>

#include <memory>

namespace {
class PanelsEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Qt reads the platform name when the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    MainQueue::SetMainThread();
  }
  void TearDown() override { FApp.reset(); }

private:
  // QApplication keeps references to these arguments, so they are members declared before FApp and
  // outlive it.
  int FArgc = 1;
  char FName[8] = "panels";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

// GoogleTest takes ownership of the environment.
[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new PanelsEnvironment);
}  // namespace
