// The Qt application the workspace tests run in (offscreen platform).
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Creates one application before the first test and destroys it after the last; the platform is
// set first because Qt reads it during construction.
class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        FApp = std::make_unique<QvApplication>(FArgc, FArgv);
        MainQueue::SetMainThread();
    }
    void TearDown() override { FApp.reset(); }

private:
    // Qt needs argc and argv to stay valid as long as the application, so they are members
    // declared before FApp.
    int FArgc = 1;
    char FName[16] = "workspacetests";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<QvApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new UiEnvironment);
} // namespace
