// Easing for animations: Robert Penner's equations, each eased in, out or both ways.
// The ordinals are the platform's: TAnimationType In 0, Out 1, InOut 2; TInterpolationType
// Linear 0 ... Bounce 10.
#pragma once

#include "platform/typeinfo/builder.h"
#include "platform/ui/graphics/alphacolor.h"

enum class TAnimationType { In, Out, InOut };
QV_ENUM(TAnimationType, "In", "Out", "InOut")

enum class TInterpolationType {
  Linear,
  Quadratic,
  Cubic,
  Quartic,
  Quintic,
  Sinusoidal,
  Exponential,
  Circular,
  Elastic,
  Back,
  Bounce
};
QV_ENUM(TInterpolationType, "Linear", "Quadratic", "Cubic", "Quartic", "Quintic", "Sinusoidal", "Exponential",
        "Circular", "Elastic", "Back", "Bounce")

// The eased progress for a linear progress `t` (0 .. 1, clamped): 0 at 0 and 1 at 1 for every
// kind; Elastic and Back overshoot in between.
double InterpolateValue(double t, TInterpolationType interpolation, TAnimationType type);
// start + (stop - start) * t.
inline double InterpolateSingle(double start, double stop, double t) { return start + (stop - start) * t; }
// An ordinal out of range (a script passes integers) is Linear / In.
TInterpolationType InterpolationFromOrdinal(qint64 ordinal);
TAnimationType AnimationTypeFromOrdinal(qint64 ordinal);
