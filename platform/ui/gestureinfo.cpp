// The description of a gesture's details, so scripts and event bindings can read and write them.
#include "platform/ui/uitypes.h"

QV_RECORD(TGestureEventInfo)
  .Field("GestureID", &TGestureEventInfo::GestureID)
  .Field("Location", &TGestureEventInfo::Location)
  .Field("Flags", &TGestureEventInfo::Flags)
  .Field("Angle", &TGestureEventInfo::Angle)
  .Field("InertiaVector", &TGestureEventInfo::InertiaVector)
  .Field("Distance", &TGestureEventInfo::Distance)
  .Field("TapLocation", &TGestureEventInfo::TapLocation)
QV_END_RECORD
