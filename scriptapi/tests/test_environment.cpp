// The Qt application the script API tests run in (offscreen), with the script API started.
#include "scriptapi/tests/script_api_test_environment.h"

namespace {
[[maybe_unused]] const auto* gEnv =
    ::testing::AddGlobalTestEnvironment(new TScriptApiTestEnvironment("scriptapitests"));
} // namespace
