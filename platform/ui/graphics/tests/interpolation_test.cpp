/*
 * Checks the easing functions at fixed points: a parameterised test runs over a table with one row
 * per curve, and two plain tests cover the enum numbering and the shape of single curves. A row
 * holds just the eased-in value at the midpoint, because the Out value follows from it and the end
 * values are common to the whole table. Test names come from the enum's type information, so a row
 * needs no label of its own.
 */
#include "platform/ui/graphics/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct EaseCase {
  TInterpolationType Kind;
  double InAtHalf;  // the eased-in value at t = 0.5
};
}  // namespace

class Interpolation : public ::testing::TestWithParam<EaseCase> {};

// Every curve starts at 0 and ends at 1 in each direction; at the midpoint In gives the
// curve's own value, Out its mirror and InOut one half.
TEST_P(Interpolation, EndsAndMidpoint) {
  const EaseCase& c = GetParam();
  for (TAnimationType type : {TAnimationType::In, TAnimationType::Out, TAnimationType::InOut}) {
    EXPECT_DOUBLE_EQ(InterpolateValue(0, c.Kind, type), 0);
    EXPECT_DOUBLE_EQ(InterpolateValue(1, c.Kind, type), 1);
    // Input outside 0..1 is held to the nearer end: -1 gives 0 and 2 gives 1, also for curves that
    // overshoot inside the range.
    EXPECT_DOUBLE_EQ(InterpolateValue(-1, c.Kind, type), 0);
    EXPECT_DOUBLE_EQ(InterpolateValue(2, c.Kind, type), 1);
  }
  EXPECT_NEAR(InterpolateValue(0.5, c.Kind, TAnimationType::In), c.InAtHalf, 1e-6);
  // Out is the mirror 1 - In(1 - t), which at t = 0.5 needs just the In value: Quadratic gives
  // 0.25 eased in and 0.75 eased out.
  EXPECT_NEAR(InterpolateValue(0.5, c.Kind, TAnimationType::Out), 1 - c.InAtHalf, 1e-6);
  EXPECT_NEAR(InterpolateValue(0.5, c.Kind, TAnimationType::InOut), 0.5, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, Interpolation,
    ::testing::Values(EaseCase{TInterpolationType::Linear, 0.5}, EaseCase{TInterpolationType::Quadratic, 0.25},
                      EaseCase{TInterpolationType::Cubic, 0.125}, EaseCase{TInterpolationType::Quartic, 0.0625},
                      EaseCase{TInterpolationType::Quintic, 0.03125},
                      EaseCase{TInterpolationType::Sinusoidal, 1 - std::sqrt(0.5)},
                      EaseCase{TInterpolationType::Exponential, 0.03125},
                      EaseCase{TInterpolationType::Circular, 1 - std::sqrt(0.75)},
                      EaseCase{TInterpolationType::Elastic, -0.015625},
                      EaseCase{TInterpolationType::Back, -0.0876975}, EaseCase{TInterpolationType::Bounce, 0.234375}),
    [](const auto& info) { return TTypeOf<TInterpolationType>::Get()->NameOf(int(info.param.Kind)).toStdString(); });

TEST(InterpolationOrdinals, MatchThePlatform) {
  EXPECT_EQ(int(TAnimationType::In), 0);
  EXPECT_EQ(int(TAnimationType::Out), 1);
  EXPECT_EQ(int(TAnimationType::InOut), 2);
  EXPECT_EQ(int(TInterpolationType::Linear), 0);
  EXPECT_EQ(int(TInterpolationType::Sinusoidal), 5);
  EXPECT_EQ(int(TInterpolationType::Bounce), 10);
  EXPECT_EQ(InterpolationFromOrdinal(8), TInterpolationType::Elastic);
  // Ordinals run from 0 to 10, so 11 and -1 are both out of range and fall back to Linear;
  // animation types fall back to In in the same way.
  EXPECT_EQ(InterpolationFromOrdinal(11), TInterpolationType::Linear);
  EXPECT_EQ(InterpolationFromOrdinal(-1), TInterpolationType::Linear);
  EXPECT_EQ(AnimationTypeFromOrdinal(2), TAnimationType::InOut);
  EXPECT_EQ(AnimationTypeFromOrdinal(3), TAnimationType::In);
}

TEST(InterpolationShape, OvershootAndMonotony) {
  // Back dips below 0 early when eased in; the polynomials rise steadily.
  EXPECT_LT(InterpolateValue(0.2, TInterpolationType::Back, TAnimationType::In), 0);
  EXPECT_GT(InterpolateValue(0.8, TInterpolationType::Back, TAnimationType::Out), 1);
  double last = 0;
  for (int i = 1; i <= 20; ++i) {
    const double v = InterpolateValue(i / 20.0, TInterpolationType::Cubic, TAnimationType::InOut);
    EXPECT_GE(v, last);
    last = v;
  }
  // Plain linear blending: 10 + (20 - 10) * 0.25 = 12.5.
  EXPECT_DOUBLE_EQ(InterpolateSingle(10, 20, 0.25), 12.5);
}
