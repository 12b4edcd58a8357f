/*
 * Tests the location manager against a small NMEA recording written to a temporary directory. The
 * environment sets up one application and the main thread for the whole run; the fixture points
 * QUORVEL_LOCATION_NMEA at the recording and afterwards restores the variable, the permission
 * answer and the number settings, which are process-wide and would leak into later tests.
 */
#include "services/device/location/location_manager.h"
#include "services/device/location/permissions.h"

#include "platform/os/mainqueue.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Lets gtest print a QString in failure messages. It is found through the argument's namespace, so
// it stands outside the anonymous one.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

class LocationEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
  }
  void TearDown() override {
    MainQueue::CheckSynchronize(0);
    FApp.reset();
  }

private:
  // The application keeps a reference to argc and uses argv during its life, so both are members
  // and not locals of SetUp.
  int FArgc = 1;
  char FName[14] = "locationtests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

[[maybe_unused]] const auto* gEnv = ::testing::AddGlobalTestEnvironment(new LocationEnvironment);

// Frames an NMEA sentence: the checksum is the XOR of the bytes between "$" and "*", as two
// uppercase hex digits, so a sum of 10 is written "0A".
QByteArray Sentence(const QByteArray& body) {
  quint8 sum = 0;
  for (char c : body) sum ^= quint8(c);
  return '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// A recording of one fix at 41.01 N, 28.97 E.
class Location : public ::testing::Test {
protected:
  void SetUp() override {
    QFile f(FDir.filePath("fix.nmea"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int s = 0; s < 3; ++s) {
      const QByteArray t = "1200" + QByteArray::number(s).rightJustified(2, '0') + ".00";
      // NMEA writes degrees and minutes together: 4100.6000 is 41 degrees and 0.6 minutes, 0.6 /
      // 60 = 0.01, hence 41.01; 02858.2000 is 28 + 58.2 / 60 = 28.97.
      f.write(Sentence("GPGGA," + t + ",4100.6000,N,02858.2000,E,1,08,0.9,100.0,M,0.0,M,,"));
      f.write(Sentence("GPRMC," + t + ",A,4100.6000,N,02858.2000,E,0.0,0.0,271226,,,A"));
    }
    f.close();
    FOldNmea = qgetenv("QUORVEL_LOCATION_NMEA");
    qputenv("QUORVEL_LOCATION_NMEA", f.fileName().toUtf8());
  }
  void TearDown() override {
    QvSetLocationPermissionAnswerForTesting(std::nullopt);
    // A null value means the variable was not set before, which differs from set but empty.
    if (FOldNmea.isNull()) qunsetenv("QUORVEL_LOCATION_NMEA");
    else qputenv("QUORVEL_LOCATION_NMEA", FOldNmea);
    ResetFormatSettings();
  }
  QTemporaryDir FDir;
  QByteArray FOldNmea;
};

TEST(LocationWithoutSource, AnswersZeroAtOnce) {
  const QByteArray old = qgetenv("QUORVEL_LOCATION_NMEA");
  qunsetenv("QUORVEL_LOCATION_NMEA");
  TQvLocationManager m(false);
  EXPECT_EQ(m.GetLocationInfo(), "0|0");
  EXPECT_FALSE(m.HasSensor());
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(m.FetchLocationBlocking_BG(5000), "0|0");
  // Far below the timeout of 5000 ms, so the answer can't have come from the wait running out.
  EXPECT_LT(t.elapsed(), 1000);
  if (!old.isNull()) qputenv("QUORVEL_LOCATION_NMEA", old);
}

TEST_F(Location, ReplayedFixUsesTheNumberSettingsAndStopsTheSensor) {
  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = u',';
  SetFormatSettings(fs);
  TQvLocationManager m(false);
  EXPECT_EQ(m.FetchLocationBlocking_BG(10000), "41,01|28,97");
  EXPECT_EQ(m.GetLocationInfo(), "41,01|28,97");
  EXPECT_FALSE(m.SensorRunning());
  // The fix itself stopped the sensor, which also clears the wish to have it running.
  EXPECT_FALSE(m.Active());
  // A second start replays again.
  EXPECT_EQ(m.FetchLocationBlocking_BG(10000), "41,01|28,97");
}

TEST_F(Location, DeniedGivesZeroLimitedCountsAsGranted) {
  QvSetLocationPermissionAnswerForTesting(TQvPermissionStatus::Denied);
  TQvLocationManager denied(false);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(denied.FetchLocationBlocking_BG(5000), "0|0");
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_FALSE(denied.PermissionGranted());
  EXPECT_FALSE(denied.SensorRunning());
  QvSetLocationPermissionAnswerForTesting(TQvPermissionStatus::Limited);
  TQvLocationManager limited(false);
  const QString fix = limited.FetchLocationBlocking_BG(10000);
  EXPECT_TRUE(limited.PermissionGranted());
  // This test leaves the number settings alone, so either decimal separator is accepted.
  EXPECT_TRUE(fix == "41.01|28.97" || fix == "41,01|28,97") << fix.toStdString();
}

} // namespace
