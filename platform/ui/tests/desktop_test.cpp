// What the desktop does not have: clear errors, zero readings.
#include "platform/ui/desktop.h"

#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"

#include <gtest/gtest.h>

// Checks how the desktop stands in for mobile features: the share sheet and camera actions raise
// EInvalidOperation when executed, while the sensors can be switched on but read zero. Motion
// readings and sensor events come from the ForTest calls, which let handlers be tested without a
// device.
TEST(Desktop, ShareAndCameraActionsSayTheyAreNotHereSensorsReadZero) {
  TShowShareSheetAction share;
  try {
    share.Execute();
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The share sheet is not available on this platform"));
  }
  TTakePhotoFromCameraAction camera;
  EXPECT_THROW(camera.Execute(), EInvalidOperation);
  TAction plain;
  int runs = 0;
  plain.OnExecute = TNotifyEvent::Make(&runs, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  // A plain action with a handler still runs, so the error belongs to the two special actions.
  EXPECT_TRUE(plain.Execute());
  EXPECT_EQ(runs, 1);
  TLocationSensor gps;
  gps.SetActive(true);
  EXPECT_EQ(gps.Latitude(), 0);
  EXPECT_EQ(gps.Longitude(), 0);
}

TEST(Desktop, MotionSensorReadsZeroUntilATestGivesReadings) {
  TMotionSensor motion;
  EXPECT_EQ(motion.AccelerationX(), 0);
  motion.SetReadingsForTest(1.5, -2, 9.8);
  EXPECT_EQ(motion.AccelerationX(), 1.5);
  EXPECT_EQ(motion.AccelerationY(), -2);
  EXPECT_EQ(motion.AccelerationZ(), 9.8);
}

TEST(Desktop, SensorEventsArePublishedAndReachTheirHandlersOnlyFromTheTestSeams) {
  TMotionSensor motion;
  for (const char* name : {"OnSensorChoosing", "OnStateChanged"}) {
    // Looked up by name in the type information, where an event counts as a property with a type
    // of its own.
    const TPropertyInfo* p = motion.ClassType()->FindProperty(QString::fromLatin1(name));
    ASSERT_NE(p, nullptr) << name;
    EXPECT_TRUE(p->IsWritable()) << name;
  }
  EXPECT_EQ(motion.ClassType()->FindProperty(QStringLiteral("OnSensorChoosing"))->Type->Name(),
            QStringLiteral("TSensorChoosingEvent"));
  EXPECT_EQ(motion.ClassType()->FindProperty(QStringLiteral("OnStateChanged"))->Type->Name(), QStringLiteral("TNotifyEvent"));
  EXPECT_EQ(motion.ChooseSensorForTest(3), 0);  // no handler: the first sensor
  struct Seen {
    qint32 count = -1, states = 0;
  } seen;
  motion.OnSensorChoosing = TSensorChoosingEvent{};
  // The handler is assigned through the TMethod base, because Make returns a TEventOf and not a
  // TSensorChoosingEvent.
  static_cast<TMethod&>(motion.OnSensorChoosing) =
      TEventOf<TObject*, qint32, qint32&>::Make(&seen, [](void* d, TObject*, qint32 count, qint32& chosen) {
        static_cast<Seen*>(d)->count = count;
        chosen = count - 1;
      });
  motion.OnStateChanged = TNotifyEvent::Make(&seen, [](void* d, TObject*) { ++static_cast<Seen*>(d)->states; });
  motion.SetActive(true);
  // Still -1, the starting value: switching the sensor on did not call the handler.
  EXPECT_EQ(seen.count, -1);
  EXPECT_EQ(seen.states, 0);
  // The handler answers through its reference parameter: with 3 sensors it picks index 3 - 1 = 2.
  EXPECT_EQ(motion.ChooseSensorForTest(3), 2);
  EXPECT_EQ(seen.count, 3);
  motion.StateChangedForTest();
  EXPECT_EQ(seen.states, 1);
}
