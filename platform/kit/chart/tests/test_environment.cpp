// The Qt application the chart tests (DejaVu Sans pinned) run in (offscreen platform).
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <memory>

namespace {
class ChartEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Set before the application is built, since Qt chooses its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  }
  void TearDown() override { FApp.reset(); }

private:
  // Qt uses argc and argv for the application's lifetime, so they are members declared before
  // FApp.
  int FArgc = 1;
  char FName[8] = "charts";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

// GoogleTest takes ownership and deletes the environment.
[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new ChartEnvironment);
}  // namespace
