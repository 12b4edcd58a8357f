// The Qt application the editor's tests run in (offscreen platform), with the font set pinned.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class EditorTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QvApplication>(argc_, argv_);
    MainQueue::SetMainThread();
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[12] = "editortests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QvApplication> app_;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new EditorTestEnvironment);
}  // namespace
