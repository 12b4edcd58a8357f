// What the desktop does not have: clear errors, zero readings.
#include "platform/ui/desktop.h"

#include <gtest/gtest.h>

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
