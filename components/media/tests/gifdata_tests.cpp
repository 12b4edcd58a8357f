/*
 * Checks GIF loading, composing and saving, from raw bytes to single pixels. Input comes either
 * from a GifSpec encoded by giflib or from RawGif, which writes block by block and can therefore
 * also produce malformed files. Load feeds the bytes to a new TGIFData; the tests then read frame
 * fields and palette indices through GetFrame, or compose pictures with Render and compare ARGB
 * values. Tests that expect a load to throw create the object themselves, because Load would lose
 * it with the exception. Delays go in as hundredths of a second and come out as milliseconds.
 */
#include "components/media/gifdata.h"
#include "components/media/gifimagedata.h"
#include "gif_writers.h"

#include <gtest/gtest.h>

#include "platform/rtl/variant.h"
#include "platform/typeinfo/rtti.h"

#include <QTemporaryDir>

#include <random>

using namespace giftest;

namespace {

// The position in this list is the palette index used in the pixel lists: 0 red, 1 green, 2 blue,
// 3 white. Four entries fill a GIF colour table exactly, since its length has to be a power of
// two.
std::vector<Rgb> FourColours() { return {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}; }

// The stream is local and ends with this call, so the returned object must answer later queries
// and saves from what it took in while loading. An exception from LoadFromStream passes through to
// the test.
std::unique_ptr<TGIFData> Load(const QByteArray& bytes) {
  auto gif = std::make_unique<TGIFData>();
  TMemoryStream in(bytes);
  gif->LoadFromStream(in);
  return gif;
}

QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y); }

// The 4×4 animation: frame 0 red/green stripes, frame 1 interlaced and transparent on index 0
// with blue in its centre, frame 2 a white corner pixel.
GifSpec ThreeFrames() {
  GifSpec spec;
  spec.width = 4;
  spec.height = 4;
  spec.globalPalette = FourColours();
  FrameSpec f0;
  f0.width = 4, f0.height = 4, f0.disposal = 1, f0.delay = 0;
  f0.pixels = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  FrameSpec f1;
  // Rows 1 and 2 of this frame are alike, so the interlaced file order 0, 2, 1, 3 gives the same
  // picture as the plain one. A wrong row order would go unnoticed here; InterlacedRowOrder is the
  // test that pins it.
  f1.width = 4, f1.height = 4, f1.disposal = 2, f1.delay = 7, f1.transIndex = 0, f1.interlaced = true;
  f1.pixels = {0, 0, 0, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 0, 0, 0};
  FrameSpec f2;
  f2.width = 1, f2.height = 1, f2.disposal = 1, f2.delay = 10;
  f2.pixels = {3};
  spec.frames = {f0, f1, f2};
  return spec;
}

// Stands in for the control that holds the image data and counts its notifications, so a test can
// tell one change from none or from several.
class CountingOwner : public TGIFImageDataOwner {
public:
  void DataChanged() override { ++changes; }
  int changes = 0;
};

}  // namespace

TEST(GifData, ThreeFrameAnimation) {
  const QByteArray bytes = EncodeWithGiflib(ThreeFrames());
  auto gifOwned = Load(bytes);
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 3);
  // A graphic control block with delay 0 reads as 65 ms, while other values are multiplied by ten:
  // 7 gives 70 and 10 gives 100.
  EXPECT_EQ(gif.GetFrame(0)->Delay(), 65);
  EXPECT_EQ(gif.GetFrame(1)->Delay(), 70);
  EXPECT_EQ(gif.GetFrame(2)->Delay(), 100);
  EXPECT_EQ(gif.GetFrame(0)->Disposal(), dmLeave);
  EXPECT_EQ(gif.GetFrame(1)->Disposal(), dmRestoreBackground);
  EXPECT_TRUE(gif.GetFrame(1)->HasTransparency());
  EXPECT_EQ(gif.GetFrame(1)->TransIndex(), 0);
  // Transparency is carried by the palette: the entry at the transparent index has alpha 0, so the
  // shift leaves 0 whatever its colour is.
  EXPECT_EQ(gif.GetFrame(1)->PaletteEntry(0) >> 24, 0u);

  QImage frame0, frame1;
  gif.Render(0, frame0);
  gif.Render(1, frame1);
  ASSERT_EQ(frame1.size(), QSize(4, 4));
  EXPECT_EQ(Pixel(frame1, 0, 0), 0xFFFF0000u);  // frame 0 through the transparent pixels
  EXPECT_EQ(Pixel(frame1, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(frame1, 1, 1), 0xFF0000FFu);
  EXPECT_EQ(Pixel(frame1, 2, 2), 0xFF0000FFu);
  // Frame 1 painted blue at this point, so green here proves that the first picture does not share
  // pixels with the one rendered later.
  EXPECT_EQ(Pixel(frame0, 1, 1), 0xFF00FF00u);  // the earlier result is not changed

  // This object has just shown frame 1, while the second one below jumps from frame 0 straight to
  // frame 2. The jump must still apply frame 1 and its disposal in between, or the two pictures
  // would differ.
  QImage afterOne;
  gif.Render(2, afterOne);
  auto otherOwned = Load(bytes);
  TGIFData& other = *otherOwned;
  QImage afterZero, dummy;
  other.Render(0, dummy);
  other.Render(2, afterZero);
  EXPECT_EQ(afterOne, afterZero);
  // Frame 1 is cleared away to transparent (it has transparency); frame 2 paints one pixel.
  EXPECT_EQ(Pixel(afterOne, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(afterOne, 1, 1) >> 24, 0u);

  // Saving returns the loaded bytes exactly, even after rendering; nothing is encoded anew.
  TMemoryStream out;
  gif.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), bytes);
}

// Only the code size byte of the middle frame is bad; its codes are written for size 2. The three
// delays tell the frames apart: 10 and 30 remain, so the middle frame was dropped and its data
// blocks were still stepped over to reach the third.
TEST(GifData, CodeSizesOutsideTwoToNineDropTheFrame) {
  for (int bad : {12, 1, 10, 0, 255}) {
    SCOPED_TRACE(bad);
    RawGif raw;
    // In the flag byte 0x80 announces a global table and the low three bits n give 2^(n+1)
    // entries, so 0x81 goes with Palette(4). The two must agree, or the loader would take palette
    // bytes for blocks.
    raw.Header(2, 2, 0x81).Palette(4);
    raw.Gce(0, 1).Descriptor(0, 0, 2, 2).ImageData(2, LzwLiteral(2, {1, 1, 1, 1}));
    raw.Gce(0, 2).Descriptor(0, 0, 2, 2).ImageData(bad, LzwLiteral(2, {2, 2, 2, 2}));
    raw.Gce(0, 3).Descriptor(0, 0, 2, 2).ImageData(2, LzwLiteral(2, {3, 3, 3, 3}));
    raw.Trailer();
    auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
    ASSERT_EQ(gif.FrameCount(), 2);
    EXPECT_EQ(gif.GetFrame(0)->Delay(), 10);
    EXPECT_EQ(gif.GetFrame(1)->Delay(), 30);
    EXPECT_EQ(gif.GetFrame(1)->Index(1, 1), 3);
  }
}

TEST(GifData, AllValidCodeSizesDecode) {
  // Size 9 is accepted although a palette index needs no more than 8 bits. The pixels repeat after
  // 2^size values: size 2 gives 0 to 3 over and over, and from size 6 on the 64 pixels are simply
  // 0 to 63.
  for (int size = 2; size <= 9; ++size) {
    SCOPED_TRACE(size);
    std::vector<quint8> pixels;
    for (int i = 0; i < 64; ++i) pixels.push_back(quint8(i % (1 << size)));
    RawGif raw;
    raw.Header(8, 8, 0x80 | 7).Palette(256);
    raw.Descriptor(0, 0, 8, 8).ImageData(size, LzwLiteral(size, pixels)).Trailer();
    auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
    ASSERT_EQ(gif.FrameCount(), 1);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(gif.GetFrame(0)->Index(i % 8, i / 8), pixels[size_t(i)]);
  }
}

// The table fills up and the encoder goes on at 12 bits without a clear code.
TEST(GifData, FullTableWithDeferredClear) {
  // The seed is fixed and the generator's sequence is set by the C++ standard, so both images are
  // the same on each run and a failing pixel number can be found again.
  std::mt19937 random(5);
  for (int colours : {4, 256}) {
    SCOPED_TRACE(colours);
    const int minCode = colours == 4 ? 2 : 8;
    std::vector<quint8> pixels(160 * 150);
    // The range shrinks with the position: for 256 colours the divisors 1, 2 and 3 give values
    // below 256, 128 and 85, for 4 colours below 4, 2 and 1. The result stays inside the palette
    // in both cases.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = quint8(random() % unsigned(colours / (i % 3 + 1)));
    RawGif raw;
    raw.Header(160, 150, 0x80 | (minCode - 1)).Palette(colours);
    raw.Descriptor(0, 0, 160, 150).ImageData(minCode, LzwDeferredClear(minCode, pixels)).Trailer();
    int w = 0, h = 0;
    std::vector<GiflibFrame> theirs;
    // giflib decodes the hand-written stream first. If it disagrees with the input the test ends
    // here, so a mismatch further down can be put down to the loader and not to LzwDeferredClear.
    ASSERT_TRUE(DecodeWithGiflib(raw.Data(), w, h, theirs));
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].pixels, pixels);  // the writer is right
    auto gifOwned = Load(raw.Data());
    ASSERT_EQ(gifOwned->FrameCount(), 1);
    const TGIFFrame& frame = *gifOwned->GetFrame(0);
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(frame.Index(int(i % 160), int(i / 160)), pixels[i]) << i;
  }
}

// The arguments of Gce are disposal, delay and an optional transparent index. A frame without the
// block has delay 0 and no disposal, which differs from a block that says 0: that one reads as 65
// ms. The last frame follows one with disposal 7 and a transparent index but must inherit neither.
TEST(GifData, DelaysAndGraphicControl) {
  RawGif raw;
  raw.Header(1, 1, 0x80).Palette(2);
  raw.Descriptor(0, 0, 1, 1).ImageData(2, LzwLiteral(2, {1}));  // no GCE
  raw.Gce(3, 0).Descriptor(0, 0, 1, 1).ImageData(2, LzwLiteral(2, {1}));
  raw.Gce(7, 7, 1).Descriptor(0, 0, 1, 1).ImageData(2, LzwLiteral(2, {1}));
  raw.Descriptor(0, 0, 1, 1).ImageData(2, LzwLiteral(2, {1}));  // the GCE applied once only
  raw.Trailer();
  auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 4);
  EXPECT_EQ(gif.GetFrame(0)->Delay(), 0);
  EXPECT_FALSE(gif.GetFrame(0)->HasTransparency());
  EXPECT_EQ(gif.GetFrame(1)->Delay(), 65);
  EXPECT_EQ(gif.GetFrame(1)->Disposal(), dmRestorePrevious);
  EXPECT_EQ(gif.GetFrame(2)->Delay(), 70);
  EXPECT_EQ(gif.GetFrame(2)->Disposal(), dmReserved7);
  EXPECT_TRUE(gif.GetFrame(2)->HasTransparency());
  EXPECT_EQ(gif.GetFrame(2)->TransIndex(), 1);
  EXPECT_EQ(gif.GetFrame(3)->Delay(), 0);
  EXPECT_EQ(gif.GetFrame(3)->Disposal(), dmNoRemoval);
}

TEST(GifData, TruncatedFrameKeepsIndexZero) {
  // Eight pixels of index 1 fill rows 0 and 1 of the 4×4 frame and then the data stops. The frame
  // is kept, and the rows that were not reached hold index 0.
  const QByteArray codes = LzwLiteral(2, std::vector<quint8>(8, 1), false);
  RawGif raw;
  raw.Header(4, 4, 0x81).Palette(4);
  raw.Descriptor(0, 0, 4, 4).ImageData(2, codes, false);  // ends in the middle of the frame
  auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(gif.GetFrame(0)->Index(x, y), y < 2 ? 1 : 0) << x << "," << y;
  // The stored bytes stay as short as they came in; the missing rows are not written back.
  EXPECT_EQ(gif.Bytes().Bytes(), raw.Data());
}

TEST(GifData, JunkBetweenBlocksIsSkipped) {
  RawGif raw;
  raw.Header(2, 2, 0x80).Palette(2);
  // None of these six bytes is 0x21, 0x2C or 0x3B, the values that open an extension, an image or
  // the trailer. Other junk put here has to avoid them too, or the frame count may change.
  raw.Bytes("junk\x01\x02");
  // The zero byte separates the graphic control block from the image it would apply to. Had the
  // block been carried over, its delay of 5 would show up as 50 ms.
  raw.Gce(0, 5).Byte(0x00);
  raw.Descriptor(0, 0, 2, 2).ImageData(2, LzwLiteral(2, {1, 0, 0, 1})).Trailer();
  auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 1);
  EXPECT_EQ(gif.GetFrame(0)->Index(0, 0), 1);
  EXPECT_EQ(gif.GetFrame(0)->Index(1, 0), 0);
  // The loader looked for a block marker again after the junk, so the extension was forgotten.
  EXPECT_EQ(gif.GetFrame(0)->Delay(), 0);
}

TEST(GifData, ExtensionsAreReadAndPassedOver) {
  RawGif raw;
  raw.Header(2, 1, 0x80).Palette(2);
  // The loop block, a comment, a second application block and a bare plain-text label.
  raw.Byte(0x21).Byte(0xFF).Byte(11).Bytes("NETSCAPE2.0").Bytes(QByteArray("\x03\x01\x05\x00\x00", 5));
  // The second sub-block holds a comma and a semicolon, the bytes that open an image and end the
  // file, so the loader has to go by the lengths and not search for markers. The literal is split
  // because a hex escape would otherwise swallow the letters abc as digits, and the length is
  // given because of the zero at the end.
  raw.Byte(0x21).Byte(0xFE).Bytes(QByteArray("\x03" "abc\x02" ",;\x00", 8));
  raw.Byte(0x21).Byte(0xFF).Byte(11).Bytes("XMP DataXMP").Bytes(QByteArray("\x02!,\x00", 4));
  // This label comes without the 0x21 in front, and its two data bytes are both image markers.
  // Taking either for a descriptor would spoil the frame count or the delay checked below.
  raw.Byte(0x01).Bytes(QByteArray("\x02\x2c\x2c\x00", 4));
  raw.Gce(0, 4);
  raw.Descriptor(0, 0, 2, 1).ImageData(2, LzwLiteral(2, {1, 1})).Trailer();
  auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 1);
  EXPECT_EQ(gif.GetFrame(0)->Delay(), 40);
}

// The screen is 4×3, so a left edge up to 5 and a top edge up to 4 are accepted. Two of the five
// descriptors are dropped, which makes frames 0, 1 and 2 the third, fourth and fifth written here.
TEST(GifData, FramePlacementAndClamps) {
  RawGif raw;
  raw.Header(4, 3, 0x81).Palette(4);
  raw.Descriptor(6, 0, 1, 1).ImageData(2, LzwLiteral(2, {1}));  // left > width + 1: dropped
  raw.Descriptor(0, 5, 1, 1).ImageData(2, LzwLiteral(2, {1}));  // top > height + 1: dropped
  raw.Descriptor(5, 4, 1, 1).ImageData(2, LzwLiteral(2, {2}));  // at width + 1: kept, off screen
  // A width and height of 0 stand for the whole screen, hence 4 × 3 = 12 pixels of data.
  raw.Descriptor(0, 0, 0, 0).ImageData(2, LzwLiteral(2, std::vector<quint8>(12, 3)));
  // The width of 900 is cut to the screen's 4 before decoding, so two rows need 8 pixels and not
  // 1800.
  raw.Descriptor(0, 0, 900, 2).ImageData(2, LzwLiteral(2, std::vector<quint8>(8, 1)));
  raw.Trailer();
  auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 3);
  EXPECT_EQ(gif.GetFrame(0)->Left(), 5);
  EXPECT_EQ(gif.GetFrame(1)->Width(), 4);
  EXPECT_EQ(gif.GetFrame(1)->Height(), 3);
  EXPECT_EQ(gif.GetFrame(2)->Width(), 4);
  EXPECT_EQ(gif.GetFrame(2)->Height(), 2);
  QImage picture;
  gif.Render(0, picture);  // nothing of the off-screen frame is drawn
  EXPECT_EQ(picture.size(), QSize(4, 3));
}

TEST(GifData, FramesOverTheEdgeAreClipped) {
  RawGif raw;
  raw.Header(4, 2, 0x81).Palette(4);
  raw.Descriptor(0, 0, 4, 2).ImageData(2, LzwLiteral(2, std::vector<quint8>(8, 1)));
  // This frame spans columns 3 to 5 and rows 1 to 2, but the screen ends at column 3 and row 1.
  // One of its six pixels is visible, at (3, 1). The neighbours checked below must keep index 1,
  // so the hidden pixels may not wrap into another row.
  raw.Descriptor(3, 1, 3, 2).ImageData(2, LzwLiteral(2, std::vector<quint8>(6, 2)));
  raw.Trailer();
  auto gifOwned = Load(raw.Data());
  ASSERT_EQ(gifOwned->FrameCount(), 2);
  QImage picture;
  gifOwned->Render(1, picture);
  ASSERT_EQ(picture.size(), QSize(4, 2));
  EXPECT_EQ(Pixel(picture, 3, 1), gifOwned->GlobalPaletteEntry(2));
  EXPECT_EQ(Pixel(picture, 2, 1), gifOwned->GlobalPaletteEntry(1));
  EXPECT_EQ(Pixel(picture, 3, 0), gifOwned->GlobalPaletteEntry(1));
}

// A code that is not in the table yet is a decoding error: the frame is dropped.
TEST(GifData, CodesNotInTheTableDropTheFrame) {
  // With a minimum code size of 2, codes 0 to 3 are pixels, 4 clears the table and 5 ends the
  // data, so 6 is the first code the table can gain. The streams are written by hand because they
  // must break that order.
  for (const QByteArray& codes : {QByteArray("\x3c", 1), QByteArray("\xcc\x01", 2)}) {
    RawGif raw;
    raw.Header(2, 1, 0x81).Palette(4);
    raw.Descriptor(0, 0, 2, 1).ImageData(2, codes);
    raw.Descriptor(0, 0, 2, 1).ImageData(2, LzwLiteral(2, {3, 3}));
    raw.Trailer();
    auto gifOwned = Load(raw.Data());
    ASSERT_EQ(gifOwned->FrameCount(), 1);
    EXPECT_EQ(gifOwned->GetFrame(0)->Index(0, 0), 3);
  }
}

TEST(GifData, SyntheticPaletteWithoutColourTables) {
  RawGif raw;
  // Without the 0x80 flag no table follows the header, yet the low bits still count: 4 gives 2^5 =
  // 32 entries, which the loader fills with colours of its own. Asking for entry 32, one past the
  // end, returns 0 and does not throw.
  raw.Header(1, 1, 0x04);  // no global table, 32 entries
  raw.Descriptor(0, 0, 1, 1).ImageData(5, LzwLiteral(5, {18})).Trailer();
  auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 1);
  EXPECT_EQ(gif.PaletteLength(), 32);
  EXPECT_EQ(gif.GetFrame(0)->PaletteEntry(18), 0xFF2424AAu);
  EXPECT_EQ(gif.GetFrame(0)->PaletteEntry(7), 0xFF006DFFu);
  EXPECT_EQ(gif.GetFrame(0)->PaletteEntry(32), 0u);
}

TEST(GifData, LocalPaletteAndTransparentIndex) {
  RawGif raw;
  // Palette(count, base) writes entry i as (base + i, 2i, 3i). Base 100 therefore gives 0x640000
  // for global entry 0, and base 7 gives 0x070000 and 0x080203 for the local table, so the checks
  // can tell which table was used.
  raw.Header(2, 1, 0x80).Palette(2, 100);
  raw.Gce(0, 1, 1).Descriptor(0, 0, 2, 1, 0x80).Palette(2, 7);
  raw.ImageData(2, LzwLiteral(2, {0, 1})).Trailer();
  auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 1);
  EXPECT_TRUE(gif.GetFrame(0)->HasLocalPal());
  EXPECT_EQ(gif.GetFrame(0)->PaletteEntry(0), 0xFF070000u);
  // Entry 1 is the transparent one: its alpha is cleared but the colour 8, 2, 3 remains.
  EXPECT_EQ(gif.GetFrame(0)->PaletteEntry(1), 0x00080203u);
  EXPECT_EQ(gif.GlobalPaletteEntry(0), 0xFF640000u);
}

TEST(GifData, InterlacedRowOrder) {
  RawGif raw;
  raw.Header(1, 8, 0x82).Palette(8);
  // The frame is one pixel wide and each pixel holds its own row number in the file, so reading a
  // picture row tells which file row landed there. Picture row 6, for example, is the fourth in
  // the file and holds 3.
  raw.Descriptor(0, 0, 1, 8, 0x40).ImageData(3, LzwLiteral(3, {0, 1, 2, 3, 4, 5, 6, 7})).Trailer();
  auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 1);
  const int fileRowOf[8] = {0, 4, 2, 5, 1, 6, 3, 7};  // rows 0,4,2,6,1,3,5,7 in file order
  for (int y = 0; y < 8; ++y) EXPECT_EQ(gif.GetFrame(0)->Index(0, y), fileRowOf[y]) << y;
}

TEST(GifData, SizeLimits) {
  RawGif huge;
  // 65535 × 300 is 19,660,500 pixels, over the default limit although the file is only a few bytes
  // long. The size is refused from the header, but the bytes are kept.
  huge.Header(65535, 300, 0).Trailer();
  TGIFData gif;
  TMemoryStream in(huge.Data());
  try {
    gif.LoadFromStream(in);
    FAIL();
  } catch (const EGIFImageError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("GIF image too large"));
  }
  EXPECT_EQ(gif.Bytes().Bytes(), huge.Data());

  // All frames together over the limit: the frames read so far stay.
  RawGif many;
  many.Header(10, 7, 0x80).Palette(2);
  for (int i = 0; i < 3; ++i) many.Descriptor(0, 0, 10, 7).ImageData(2, LzwLiteral(2, std::vector<quint8>(70, 1)));
  many.Trailer();
  TGIFData limited;
  // The second limit counts the pixels of the frames together. Each frame has 70, so two make 140
  // and fit under 150, while the third would bring 210 and makes the load throw.
  limited.SetLimits(70000, 150);
  TMemoryStream in2(many.Data());
  EXPECT_THROW(limited.LoadFromStream(in2), EGIFImageError);
  EXPECT_EQ(limited.FrameCount(), 2);
  EXPECT_FALSE(limited.IsEmpty());

  RawGif flat;
  flat.Header(5, 0, 0).Trailer();
  TGIFData none;
  TMemoryStream in3(flat.Data());
  try {
    none.LoadFromStream(in3);
    FAIL();
  } catch (const EGIFImageError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("GIF logical screen has no size."));
  }
}

TEST(GifData, NotGifIsKeptNotRejected) {
  static const char raw[] = "GIF89a\x05\x00\x04\x00 plain text, not a picture \x2c\x3b at all.";
  // The explicit length is needed because the text contains zero bytes, at which a plain C string
  // would end; the 1 taken off is the closing zero of the literal.
  const QByteArray text(raw, sizeof raw - 1);
  auto gifOwned = Load(text);
  TGIFData& gif = *gifOwned;
  EXPECT_EQ(gif.Header().ScreenWidth, 5);
  EXPECT_FALSE(gif.IsEmpty());
  TMemoryStream out;
  gif.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), text);

  // An empty stream loads without an exception and leaves an empty object. Rendering from it
  // resets the caller's picture to null, so an old image is not left standing.
  auto emptyOwned = Load(QByteArray());
  TGIFData& empty = *emptyOwned;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.FrameCount(), 0);
  QImage picture(3, 3, QImage::Format_ARGB32);
  empty.Render(0, picture);
  EXPECT_TRUE(picture.isNull());
  EXPECT_THROW(empty.GetFrame(0), EArgumentOutOfRangeException);
  EXPECT_THROW(gif.GetFrame(-1), EArgumentOutOfRangeException);
}

TEST(GifData, AssignNotifiesOnlyOnChange) {
  const QByteArray bytes = EncodeWithGiflib(ThreeFrames());
  auto sourceOwned = Load(bytes);
  TGIFData& source = *sourceOwned;
  CountingOwner owner;
  // The target keeps a pointer to the owner and reports to it, so the owner is declared first and
  // outlives it.
  TGIFImageData target(&owner);
  target.Assign(&source);
  EXPECT_EQ(target.FrameCount(), 3);
  const int afterLoad = owner.changes;
  EXPECT_EQ(afterLoad, 1);  // one notification per load
  // The contents are equal already, so this second assignment must stay silent.
  target.Assign(&source);
  EXPECT_EQ(owner.changes, afterLoad);
  EXPECT_TRUE(target.EqualsTo(&source));

  // The argument is the value to compare with. Data is written when it differs from that value:
  // equal contents are left out, and an empty object is written against a filled one, as it would
  // otherwise come back with the other's picture.
  EXPECT_TRUE(source.ShouldWriteBinary(nullptr));
  EXPECT_FALSE(source.ShouldWriteBinary(&target));
  TGIFData empty;
  EXPECT_FALSE(empty.ShouldWriteBinary(nullptr));
  EXPECT_TRUE(empty.ShouldWriteBinary(&source));
  EXPECT_EQ(TGIFData::BinaryPropertyName(), QStringLiteral("GIF"));
  // A load that fails still ends in one notification; clearing sends one.
  TMemoryStream junk(QByteArray("GIF89a\x00\x00", 8));
  EXPECT_THROW(target.LoadFromStream(junk), EGIFImageError);
  EXPECT_EQ(owner.changes, afterLoad + 1);
  target.Clear();
  EXPECT_EQ(owner.changes, afterLoad + 2);
}

TEST(GifData, FilesRoundTrip) {
  QTemporaryDir dir;
  const QByteArray bytes = EncodeWithGiflib(ThreeFrames());
  auto gifOwned = Load(bytes);
  TGIFData& gif = *gifOwned;
  const QString path = dir.filePath(QStringLiteral("anim.gif"));
  gif.SaveToFile(path);
  TGIFData again;
  again.LoadFromFile(path);
  EXPECT_TRUE(again.EqualsTo(&gif));
  EXPECT_EQ(again.FrameCount(), 3);
  EXPECT_THROW(again.LoadFromFile(dir.filePath(QStringLiteral("missing.gif"))), EFOpenError);
}

TEST(GifData, DisposalColoursFollowEachStep) {
  // Frame 0 (background index 1 = green) is cleared after it is shown; frame 1 has a
  // different local table and draws one pixel; frame 1 restores the previous picture.
  RawGif raw;
  // The last argument is the background index, 1. Cleared areas get that index looked up in the
  // table of the frame being drawn: for frame 1 this is the local table with base 50, whose entry
  // 1 is (51, 2, 3) or 0x330203.
  raw.Header(2, 1, 0x80, 1).Palette(2);  // entries RGB(0,0,0), RGB(1,2,3)
  raw.Gce(2, 1).Descriptor(0, 0, 1, 1).ImageData(2, LzwLiteral(2, {0}));
  raw.Gce(3, 1).Descriptor(1, 0, 1, 1, 0x80).Palette(2, 50).ImageData(2, LzwLiteral(2, {0}));
  raw.Gce(0, 1).Descriptor(1, 0, 1, 1).ImageData(2, LzwLiteral(2, {0}));
  raw.Trailer();
  auto gifOwned = Load(raw.Data());
  TGIFData& gif = *gifOwned;
  ASSERT_EQ(gif.FrameCount(), 3);
  QImage p0, p1, p2;
  gif.Render(0, p0);
  gif.Render(1, p1);
  gif.Render(2, p2);
  EXPECT_EQ(Pixel(p0, 0, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(p1, 0, 0), 0xFF330203u);  // cleared to frame 1's background (its own table)
  EXPECT_EQ(Pixel(p1, 1, 0), 0xFF320000u);
  EXPECT_EQ(Pixel(p2, 0, 0), 0xFF330203u);  // frame 1 left no trace
  EXPECT_EQ(Pixel(p2, 1, 0), 0xFF000000u);
  // A new object goes straight to frame 2 and must work through both disposals by itself to reach
  // the same picture.
  auto freshOwned = Load(raw.Data());
  TGIFData& fresh = *freshOwned;
  QImage direct;
  fresh.Render(2, direct);
  EXPECT_EQ(direct, p2);
}

// Random animations: rendering in any order gives the same pictures, and where giflib reads
// the file with every frame on screen our frames equal its frames.
TEST(GifData, GeneratedAnimationsAgreeWithGiflib) {
  std::mt19937 random(20261226);
  // Both ends of the range are included. The seed is fixed, but the distribution's algorithm is
  // left to the standard library, so the animations may differ between platforms.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    GifSpec spec;
    spec.width = pick(1, 24);
    spec.height = pick(1, 24);
    const int globalColours = pick(0, 1) ? 1 << pick(1, 8) : 0;
    for (int i = 0; i < globalColours; ++i) spec.globalPalette.push_back({quint8(pick(0, 255)), quint8(i), 9});
    spec.background = globalColours ? pick(0, globalColours - 1) : 0;
    const int frames = pick(1, 8);
    for (int n = 0; n < frames; ++n) {
      FrameSpec f;
      f.width = pick(1, spec.width);
      f.height = pick(1, spec.height);
      f.left = pick(0, spec.width - f.width);
      f.top = pick(0, spec.height - f.height);
      f.interlaced = pick(0, 3) == 0;
      // A frame must have some colour table, so a local one is forced when there is no global one;
      // otherwise about one frame in three gets one.
      if (globalColours == 0 || pick(0, 2) == 0) {
        const int local = 1 << pick(1, 8);
        for (int i = 0; i < local; ++i) f.localPalette.push_back({quint8(i), quint8(pick(0, 255)), 77});
      }
      const int colours = f.localPalette.empty() ? globalColours : int(f.localPalette.size());
      f.hasGce = pick(0, 5) != 0;
      f.disposal = pick(0, 7);
      f.delay = pick(0, 3) * 5;
      f.transIndex = pick(0, 1) ? pick(0, colours - 1) : -1;
      // The inner pick sets a random ceiling for each pixel, which favours low indices and gives
      // runs for the compressor. The minimum with colours - 1 keeps the index inside the palette.
      for (int i = 0; i < f.width * f.height; ++i) f.pixels.push_back(quint8(pick(0, std::min(colours - 1, pick(1, 255)))));
      spec.frames.push_back(f);
    }
    const QByteArray bytes = EncodeWithGiflib(spec);
    auto gifOwned = Load(bytes);
  TGIFData& gif = *gifOwned;

    int w = 0, h = 0;
    std::vector<GiflibFrame> expected;
    ASSERT_TRUE(DecodeWithGiflib(bytes, w, h, expected));
    ASSERT_EQ(gif.FrameCount(), int(expected.size()));
    for (int n = 0; n < gif.FrameCount(); ++n) {
      const TGIFFrame& ours = *gif.GetFrame(n);
      const GiflibFrame& theirs = expected[size_t(n)];
      ASSERT_EQ(ours.Left(), theirs.left);
      ASSERT_EQ(ours.Top(), theirs.top);
      ASSERT_EQ(ours.Width(), theirs.width);
      ASSERT_EQ(ours.Height(), theirs.height);
      for (int i = 0; i < theirs.width * theirs.height; ++i)
        ASSERT_EQ(ours.Index(i % theirs.width, i / theirs.width), theirs.pixels[size_t(i)]) << "pixel " << i;
      for (size_t c = 0; c < theirs.palette.size(); ++c) {
        // giflib's colours are compared as they are except at the transparent index, where our
        // entry has its alpha cleared.
        const quint32 want = int(c) == theirs.transIndex ? (theirs.palette[c] & 0x00FFFFFFu) : theirs.palette[c];
        ASSERT_EQ(ours.PaletteEntry(int(c)), want) << "colour " << c;
      }
      ASSERT_EQ(ours.HasTransparency(), theirs.hasGce && theirs.transIndex >= 0);
      ASSERT_EQ(int(ours.Disposal()), theirs.hasGce ? theirs.disposal : 0);
      ASSERT_EQ(ours.Delay(), !theirs.hasGce ? 0 : theirs.delay == 0 ? 65 : theirs.delay * 10);
    }

    // Reference pictures: each comes from an object that has rendered nothing before, so no
    // earlier state can influence it.
    std::vector<QImage> fresh;
    for (int n = 0; n < gif.FrameCount(); ++n) {
      auto singleOwned = Load(bytes);
  TGIFData& single = *singleOwned;
      QImage picture;
      single.Render(n, picture);
      fresh.push_back(picture);
    }
    for (int step = 0; step < 3 * gif.FrameCount(); ++step) {
      // The first pass goes through the frames in order, then twice as many steps jump at random,
      // backwards and to the same frame included. This catches a composed picture that is wrongly
      // carried from one call to the next.
      const int n = step < gif.FrameCount() ? step : pick(0, gif.FrameCount() - 1);
      QImage picture;
      gif.Render(n, picture);
      ASSERT_EQ(picture, fresh[size_t(n)]) << "frame " << n << " at step " << step;
    }
  }
}

TEST(GifData, RegisteredForScriptsAndStreaming) {
  const TClassInfo* cls = FindClass(QStringLiteral("TGIFData"));
  ASSERT_NE(cls, nullptr);
  // The class is found by name and created without its type being known here. The instance belongs
  // to the caller, hence the unique_ptr.
  std::unique_ptr<TObject> object(cls->CreateInstance());
  auto* gif = dynamic_cast<TGIFData*>(object.get());
  ASSERT_NE(gif, nullptr);
  TMemoryStream in(EncodeWithGiflib(ThreeFrames()));
  gif->LoadFromStream(in);
  EXPECT_EQ(VarToInt(GetPropValue(gif, QStringLiteral("FrameCount"))), 3);
  EXPECT_NE(FindClass(QStringLiteral("TGIFImageData")), nullptr);
}
