// The browser tests' Qt application: the web tests' own (see webtestenv.h).
#include "platform/kit/web/testing/webtestenv.h"

namespace {
[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new TWebTestEnvironment("browsertests"));
}  // namespace
