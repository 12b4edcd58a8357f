/*
 * Runs the script cases of the data folder against their expected logs, and checks that start-up
 * filled the registration steps it is responsible for.
 */
#include "services/legacy/data_services.h"
#include "services/json/testing/script_run.h"

#include <ctime>

namespace {

[[maybe_unused]] const auto* gEnv =
    ::testing::AddGlobalTestEnvironment(new TQvServiceTestEnvironment([] { QvInitDataServices(); }));

class DataScript : public ::testing::TestWithParam<QString> {};

TEST_P(DataScript, MatchesExpectedLog) {
  // Date normalisation reads local time: the cases run three hours ahead of UTC.
  const QByteArray oldTz = qgetenv("TZ");
  qputenv("TZ", "Europe/Istanbul");
  // Makes the C library take up the changed TZ; the second call, after the restore, keeps later
  // tests from running in Istanbul time.
  tzset();
  QvCheckScriptCase(QStringLiteral(QV_TEST_DATA_DIR "/scripts"), GetParam());
  if (oldTz.isNull()) qunsetenv("TZ");
  else qputenv("TZ", oldTz);
  tzset();
}

// The case name becomes the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DataScript, ::testing::ValuesIn(QvScriptCases(QStringLiteral(QV_TEST_DATA_DIR "/scripts"))),
                         [](const auto& info) { return info.param.toStdString(); });

TEST(DataServices, StartUpFillsItsSteps) {
  for (int n : {5, 6, 7, 9}) {
    for (const TQvRegistrationStep& step : TQvScriptRegistry::Steps()) {
      if (step.Number == n) {
        EXPECT_FALSE(step.IsStandIn) << n;
      }
    }
  }
}

} // namespace
