// A gesture's details are a described record: its fields by name, boxed and read back.
#include "platform/ui/uitypes.h"

#include <gtest/gtest.h>

// Looks up the record's type descriptor and checks its field names in order, then boxes a filled
// record. Single fields are read and written inside the box through that descriptor, and the whole
// is unboxed to see the outcome.
TEST(GestureEventInfo, IsDescribedFieldByField) {
  const TRecordTypeInfo* t = TTypeOf<TGestureEventInfo>::Get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Name(), QStringLiteral("TGestureEventInfo"));
  QStringList names;
  for (const TFieldInfo* f : t->Fields()) names << f->Name;
  EXPECT_EQ(names, QStringList({"GestureID", "Location", "Flags", "Angle", "InertiaVector", "Distance", "TapLocation"}));
  EXPECT_EQ(t->FindField(QStringLiteral("Location"))->Type, TTypeOf<TPointF>::Get());

  TGestureEventInfo info;
  info.GestureID = igZoom;
  info.Location = TPointF(12, 34);
  info.Flags = 1u << gfEnd;
  info.Distance = 80;
  TValue boxed = TTypeOf<TGestureEventInfo>::Box(info);
  EXPECT_EQ(TTypeOf<TPointF>::Unbox(t->FindField(QStringLiteral("Location"))->Read(boxed.RecordData())).Y, 34);
  // The write addresses the record inside the box, so unboxing must give 120 instead of 80, with
  // Flags and Location unchanged.
  t->FindField(QStringLiteral("Distance"))->Write(boxed.RecordData(), TTypeOf<qint32>::Box(120));
  const TGestureEventInfo back = TTypeOf<TGestureEventInfo>::Unbox(boxed);
  EXPECT_EQ(back.Distance, 120);
  EXPECT_EQ(back.Flags, 1u << gfEnd);
  EXPECT_FLOAT_EQ(back.Location.X, 12);
}
