// Small reflected host types for the engine's tests: an enumeration and its set, a record
// and a class.
#pragma once

#include "platform/typeinfo/builder.h"

enum TRvColor { rcRed, rcGreen, rcBlue };
QV_ENUM(TRvColor, "rcRed", "rcGreen", "rcBlue")
using TRvColors = TSet<TRvColor>;
QV_SET(TRvColors, TRvColor)

struct TRvPoint {
  double X = 0;
  double Y = 0;
};
QV_DECLARE_RECORD(TRvPoint)

class TRvThing : public TObject {
  QV_OBJECT(TRvThing)
  int Tag = 0;
};
