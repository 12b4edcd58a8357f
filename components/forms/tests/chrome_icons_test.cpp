// The top-bar icons: the three dots by coverage, the tint keeping alpha, the chevron's shape.
#include "components/forms/chrome_icons.h"
#include "platform/ui/graphics/bitmap.h"

#include <gtest/gtest.h>

using namespace QvFormChromeIcons;

namespace {
quint32 Alpha(TAlphaColor c) { return c >> 24; }

// Half-transparent pixels pass through premultiplied storage: the colour may move by one.
::testing::AssertionResult NearColor(TAlphaColor got, TAlphaColor want) {
  for (int shift : {24, 16, 8, 0}) {
    const int g = int((got >> shift) & 0xFF), w = int((want >> shift) & 0xFF);
    if (std::abs(g - w) > (shift == 24 ? 0 : 1))
      return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
  }
  return ::testing::AssertionSuccess();
}

// The x of the most opaque pixel of a row, left of x = 48.
int DarkestX(const TBitmap& b, int y) {
  int best = -1;
  quint32 alpha = 0;
  for (int x = 0; x < 48; ++x)
    if (Alpha(b.Pixel(x, y)) > alpha) {
      alpha = Alpha(b.Pixel(x, y));
      best = x;
    }
  return best;
}
}  // namespace

TEST(ChromeIcons, MoreIconDotsTakeTheColourAlphaByCoverage) {
  TBitmap b;
  MakeMoreIcon(&b, 0x80112233);
  ASSERT_EQ(b.Width(), 64);
  ASSERT_EQ(b.Height(), 64);
  for (int cy : {16, 32, 48}) {
    EXPECT_TRUE(NearColor(b.Pixel(32, cy), 0x80112233u)) << cy;
    EXPECT_TRUE(NearColor(b.Pixel(31, cy - 1), 0x80112233u)) << cy;
  }
  // Pixel (37, 32): centre (37.5, 32.5), distance about 5.52, coverage 0 -> alpha 0.
  EXPECT_EQ(Alpha(b.Pixel(37, 32)), 0u);
  // Pixel (35, 31): distance 3.54 -> full.
  EXPECT_EQ(Alpha(b.Pixel(35, 31)), 0x80u);
  // Pixel (36, 29): centre (36.5, 29.5), distance sqrt(20.25+6.25)=5.148 -> coverage 0.352.
  EXPECT_EQ(Alpha(b.Pixel(36, 29)), quint32(std::lround(0.3522 * 128)));
  EXPECT_EQ(Alpha(b.Pixel(5, 5)), 0u);  // every pixel written, outside with alpha 0
  TBitmap* none = nullptr;
  MakeMoreIcon(none, 0xFF000000);  // nil: nothing
}

TEST(ChromeIcons, TintKeepsAlphaAndLeavesTransparentPixelsAlone) {
  TBitmap b(2, 1);
  TBitmapData d;
  ASSERT_TRUE(b.Map(TMapAccess::Write, d));
  d.SetPixel(0, 0, 0xC0AABBCC);
  d.SetPixel(1, 0, 0x00ABCDEF);
  b.Unmap(d);
  TintIconKeepAlpha(&b, 0xFF0F172A);
  EXPECT_TRUE(NearColor(b.Pixel(0, 0), 0xC00F172Au));
  EXPECT_EQ(Alpha(b.Pixel(1, 0)), 0u);  // untouched (the premultiplied store keeps no colour at alpha 0)
}

TEST(ChromeIcons, BackChevronPointsLeftWithItsTipNearTwenty) {
  TBitmap b;
  MakeBackIcon(&b, 0xFF0F172A);
  ASSERT_EQ(b.Width(), 64);
  ASSERT_EQ(b.Height(), 64);
  const int tip = DarkestX(b, 32);
  EXPECT_GE(tip, 18);
  EXPECT_LE(tip, 24);
  EXPECT_EQ(b.Pixel(tip, 32) & 0x00FFFFFFu, 0x0F172Au);
  EXPECT_EQ(Alpha(b.Pixel(tip, 32)), 0xFFu);
  // The arms end near x = 44 at y 12 and 53, leaning right from the tip.
  EXPECT_GT(Alpha(b.Pixel(43, 12)), 0x60u);
  EXPECT_GT(Alpha(b.Pixel(43, 53)), 0x60u);
  EXPECT_EQ(Alpha(b.Pixel(50, 32)), 0u);
  EXPECT_EQ(Alpha(b.Pixel(10, 32)), 0u);
  EXPECT_EQ(Alpha(b.Pixel(20, 10)), 0u);
  EXPECT_GT(DarkestX(b, 20), tip + 5);
  EXPECT_GT(DarkestX(b, 45), tip + 5);
  // Anti-aliased edges: some pixels are partly covered.
  int partial = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (quint32 a = Alpha(b.Pixel(x, y)); a > 0 && a < 255) ++partial;
  EXPECT_GT(partial, 20);
}
