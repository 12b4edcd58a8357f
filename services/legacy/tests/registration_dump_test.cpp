// What registration steps 5 (JSON), 6 (crypto), 7 (location, SetupComponent) and 9 (data
// access, all twelve parts) add to a fresh scripter once the service start-up ran, compared
// with fixtures written from the registration (tests/data/step_N.txt). QV_WRITE_FIXTURES=1
// rewrites them.
#include "scriptapi/registry/registration_dump.h"
#include "scriptapi/script_registry.h"

#include "runtime/core/qv_scripter.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class ServiceStepDumps : public ::testing::TestWithParam<int> {};

TEST_P(ServiceStepDumps, EqualTheFixture) {
  TQvScripter s;
  const QString before = QvRegistrationDump(s);
  for (const TQvRegistrationStep& step : TQvScriptRegistry::Steps())
    if (step.Number == GetParam()) step.Run(s);
  const QString dump = QvRegistrationDiff(before, QvRegistrationDump(s));
  const QString path = QStringLiteral(QV_TEST_DATA_DIR "/step_%1.txt").arg(GetParam());
  if (qEnvironmentVariableIsSet("QV_WRITE_FIXTURES")) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(dump.toUtf8());
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
  const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
  const QStringList got = dump.split(u'\n');
  for (qsizetype i = 0; i < qMax(expected.size(), got.size()); ++i)
    ASSERT_EQ((i < got.size() ? got[i] : QStringLiteral("<end>")).toStdString(),
              (i < expected.size() ? expected[i] : QStringLiteral("<end>")).toStdString())
        << "line " << i + 1 << " of " << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, ServiceStepDumps, ::testing::Values(5, 6, 7, 9),
                         [](const auto& info) { return "step" + std::to_string(info.param); });

}  // namespace
