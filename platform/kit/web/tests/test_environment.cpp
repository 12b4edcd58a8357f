// The web tests' Qt application (see webtestenv.h), noting the sandbox variable as the test
// program found it (the start function may set it).
#include "platform/kit/web/testing/webtestenv.h"

QByteArray gSandboxBefore;

namespace {
[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(
    new TWebTestEnvironment("webtests", [] { gSandboxBefore = qgetenv("QTWEBENGINE_DISABLE_SANDBOX"); }));
}  // namespace
