// The Qt application the factory tests run in (offscreen, ready for the web engine), with the
// script API and the services started.
#include "platform/kit/web/webstart.h"
#include "scriptapi/tests/script_api_test_environment.h"
#include "services/network/factory/init_services.h"

namespace {
// Before the application exists: the web engine's start settings.
class WebPreparation : public ::testing::Environment {
public:
  void SetUp() override { QvPrepareWebAndMedia(); }
};
[[maybe_unused]] const auto* gWeb = ::testing::AddGlobalTestEnvironment(new WebPreparation);
[[maybe_unused]] const auto* gEnv =
    ::testing::AddGlobalTestEnvironment(new TScriptApiTestEnvironment("factorytests", [] { QvInitServices(); }));
}  // namespace
