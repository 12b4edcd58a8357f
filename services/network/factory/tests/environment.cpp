// The Qt application the factory tests run in (offscreen), with the script API and the services
// started.
#include "scriptapi/tests/script_api_test_environment.h"
#include "services/network/factory/init_services.h"

namespace {
[[maybe_unused]] const auto* gEnv =
    ::testing::AddGlobalTestEnvironment(new TScriptApiTestEnvironment("factorytests", [] { QvInitServices(); }));
}  // namespace
