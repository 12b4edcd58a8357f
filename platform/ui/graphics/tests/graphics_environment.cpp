// The Qt application the drawing tests run in (offscreen platform), with text measured in
// DejaVu Sans.
#include "platform/ui/graphics/font.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {
class GraphicsEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QGuiApplication>(FArgc, FArgv);
    TFont::SetDefaultFamily(QStringLiteral("DejaVu Sans"));
  }
  void TearDown() override { FApp.reset(); }

private:
  int FArgc = 1;
  char FName[16] = "graphicstests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QGuiApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);
}  // namespace
