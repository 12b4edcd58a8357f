// Each registration step's additions to a fresh scripter, compared with a fixture written from
// the registration tables (tests/data/step_N.txt). QV_WRITE_FIXTURES=1 rewrites the files.
#include "scriptapi/registry/registration_dump.h"
#include "scriptapi/tests/script_api_test_support.h"

#include <QFile>

namespace {

// Isolates what one registration step adds: StepDump dumps a new scripter, runs just the step with
// the given number and returns the difference. The test compares it line by line with the stored
// file and fills the shorter side with "<end>", so a missing or extra line fails at its position.
QString StepDump(int number) {
  TQvScripter s;
  const QString before = QvRegistrationDump(s);
  for (const auto& step : TQvScriptRegistry::Steps())
    if (step.Number == number) step.Run(s);
  return QvRegistrationDiff(before, QvRegistrationDump(s));
}

class StepDumps : public ::testing::TestWithParam<int> {};

TEST_P(StepDumps, EqualTheFixture) {
  const QString path = QStringLiteral(QV_TEST_DATA_DIR "/step_%1.txt").arg(GetParam());
  const QString dump = StepDump(GetParam());
  if (qEnvironmentVariableIsSet("QV_WRITE_FIXTURES")) {
    // The inner block closes the file, and so flushes it, before it is opened again for reading; a
    // rewritten fixture then goes through the same comparison.
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(dump.toUtf8());
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
  const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
  const QStringList got = dump.split(u'\n');
  for (qsizetype i = 0; i < qMax(expected.size(), got.size()); ++i) {
    ASSERT_EQ(i < got.size() ? got[i] : QStringLiteral("<end>"), i < expected.size() ? expected[i] : QStringLiteral("<end>"))
        << "line " << i + 1 << " of " << path.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, StepDumps, ::testing::Values(4, 8, 10, 11, 12, 13, 14, 16, 17),
                         [](const auto& info) { return "step" + std::to_string(info.param); });

} // namespace
