// What the data-access step registers (the parts this library fills), compared with a
// fixture written from the registration table (tests/data/step_9.txt). QV_WRITE_FIXTURES=1
// rewrites it.
#include "scriptapi/registry/registration_dump.h"
#include "services/data/legacy_data_access_registry.h"

#include "runtime/core/qv_scripter.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(DataAccessDump, EqualsTheFixture) {
  TQvScripter s;
  const QString before = QvRegistrationDump(s);
  TQvLegacyDataAccessRegistry::RegisterTo(s);
  const QString dump = QvRegistrationDiff(before, QvRegistrationDump(s));
  const QString path = QStringLiteral(QV_TEST_DATA_DIR "/step_9.txt");
  if (qEnvironmentVariableIsSet("QV_WRITE_FIXTURES")) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(dump.toUtf8());
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
  const QStringList got = dump.split(u'\n');
  for (qsizetype i = 0; i < qMax(expected.size(), got.size()); ++i)
    ASSERT_EQ((i < got.size() ? got[i] : QStringLiteral("<end>")).toStdString(),
              (i < expected.size() ? expected[i] : QStringLiteral("<end>")).toStdString())
        << "line " << i + 1;
}

}  // namespace
