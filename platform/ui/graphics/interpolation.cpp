/*
 * Computes eased animation progress. InterpolateValue clamps the ends and derives the three easing
 * directions from the single ease-in form in EaseIn, by mirroring or halving it. The two ordinal
 * converters make integers from outside usable as its enum arguments.
 */
#include "platform/ui/graphics/interpolation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The ease-in form of each curve, for t in 0 .. 1 (Penner's equations with b = 0, c = 1, d = 1).
double EaseIn(double t, TInterpolationType kind) {
  using std::numbers::pi;
  switch (kind) {
    case TInterpolationType::Linear: return t;
    case TInterpolationType::Quadratic: return t * t;
    case TInterpolationType::Cubic: return t * t * t;
    case TInterpolationType::Quartic: return t * t * t * t;
    case TInterpolationType::Quintic: return t * t * t * t * t;
    case TInterpolationType::Sinusoidal: return 1 - std::cos(t * pi / 2);
    // The power alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to 0.
    case TInterpolationType::Exponential: return t <= 0 ? 0 : std::pow(2, 10 * (t - 1));
    case TInterpolationType::Circular: return 1 - std::sqrt(std::max(0.0, 1 - t * t));
    case TInterpolationType::Elastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      const double p = 0.3, s = p / 4;
      const double u = t - 1;
      return -(std::pow(2, 10 * u) * std::sin((u - s) * (2 * pi) / p));
    }
    case TInterpolationType::Back: {
      const double s = 1.70158;
      // Dips below zero before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
      return t * t * ((s + 1) * t - s);
    }
    case TInterpolationType::Bounce: {
      // Penner's bounce is defined eased out; eased in is its mirror.
      double u = 1 - t, out;
      // Four parabolas joined end to end; each later branch shifts u to the middle of its arc. For
      // t = 0.5, u = 0.5 takes the second arc: 0.015625 + 0.75 = 0.765625, so the result is
      // 0.234375.
      if (u < 1 / 2.75) {
        out = 7.5625 * u * u;
      } else if (u < 2 / 2.75) {
        u -= 1.5 / 2.75;
        out = 7.5625 * u * u + 0.75;
      } else if (u < 2.5 / 2.75) {
        u -= 2.25 / 2.75;
        out = 7.5625 * u * u + 0.9375;
      } else {
        u -= 2.625 / 2.75;
        out = 7.5625 * u * u + 0.984375;
      }
      return 1 - out;
    }
  }
  return t;
}

}  // namespace

double InterpolateValue(double t, TInterpolationType interpolation, TAnimationType type) {
  // Written negated so that NaN also gives 0.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  switch (type) {
    case TAnimationType::In: return EaseIn(t, interpolation);
    case TAnimationType::Out: return 1 - EaseIn(1 - t, interpolation);
    case TAnimationType::InOut:
      // Each half runs a full curve at double speed and half height, meeting at 0.5. Quadratic at
      // t = 0.75 gives 1 - 0.25 / 2 = 0.875.
      return t < 0.5 ? EaseIn(2 * t, interpolation) / 2 : 1 - EaseIn(2 - 2 * t, interpolation) / 2;
  }
  return t;
}

TInterpolationType InterpolationFromOrdinal(qint64 ordinal) {
  // Checked before the cast, because EaseIn and kin switch on the enum; -1 and 11 both become
  // Linear.
  if (ordinal < 0 || ordinal > qint64(TInterpolationType::Bounce)) return TInterpolationType::Linear;
  return TInterpolationType(ordinal);
}

TAnimationType AnimationTypeFromOrdinal(qint64 ordinal) {
  if (ordinal < 0 || ordinal > qint64(TAnimationType::InOut)) return TAnimationType::In;
  return TAnimationType(ordinal);
}
