/*
 * Exercises bitmaps from resizing and pixel access through encoding, files and streams to choosing
 * among several resolutions. Pictures are built in memory by two helpers or written to a temporary
 * directory, so no image files need to accompany the tests. Several tests check twice: that a bad
 * request raises, and that the bitmap still holds what it had before.
 */
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/canvas.h"
#include "platform/ui/graphics/multiresbitmap.h"
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

namespace {

// A failed write is recorded without stopping, and the caller then receives whatever bytes were
// produced. The format is added to the message because several tests share this helper.
QByteArray Encode(const QImage& img, const char* format) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, format);
  EXPECT_TRUE(w.write(img)) << format;
  return out;
}

// Red in columns 0 to 5 and blue in 6 to 15. The unequal parts would reveal a mirrored picture.
QImage Sample() {
  QImage img(16, 8, QImage::Format_ARGB32);
  img.fill(QColor(0, 0, 255));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
  return img;
}

}  // namespace

TEST(Bitmap, SizeAndLimits) {
  TBitmap b;
  EXPECT_TRUE(b.IsEmpty());
  b.SetSize(30, 20);
  EXPECT_EQ(b.Width(), 30);
  EXPECT_EQ(b.Height(), 20);
  EXPECT_EQ(b.Pixel(3, 3), 0u);  // new pixels are transparent
  EXPECT_THROW(b.SetSize(kMaxBitmapSide + 1, 1), EBitmapSizeTooBig);
  EXPECT_THROW(b.SetSize(10000, 10000), EBitmapSizeTooBig);
  EXPECT_THROW(b.SetSize(-1, 5), EArgumentOutOfRangeException);
  EXPECT_EQ(b.Width(), 30);  // unchanged after the errors
  // Zero by zero is a valid size and makes the bitmap empty again, unlike the negative width
  // above.
  b.SetSize(0, 0);
  EXPECT_TRUE(b.IsEmpty());
  int changes = 0;
  b.OnChange = [&] { ++changes; };
  b.SetSize(4, 4);
  b.Clear(TAlphaColors::Red);
  // One notification for the resize and one for the fill.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(b.Pixel(2, 2), TAlphaColors::Red);
}

TEST(Bitmap, MapGivesStraightColours) {
  TBitmap b(4, 4);
  b.Clear(0x80FF0000);  // half-transparent red
  TBitmapData d;
  ASSERT_TRUE(b.Map(TMapAccess::ReadWrite, d));
  EXPECT_EQ(d.Width, 4);
  EXPECT_NEAR(int(d.GetPixel(1, 1) >> 24), 0x80, 1);
  // Premultiplied storage would show red as about 0x80 here instead of 0xFF.
  EXPECT_EQ(d.GetPixel(1, 1) & 0x00FFFFFF, 0x00FF0000u);  // not premultiplied
  d.SetPixel(0, 0, 0x4000FF00);
  b.Unmap(d);
  // Unmap also clears the caller's pointer, so the structure can be reused for the next Map.
  EXPECT_EQ(d.Data, nullptr);
  const TAlphaColor p = b.Pixel(0, 0);
  EXPECT_EQ(p >> 24, 0x40u);
  // At alpha 0x40 a premultiplied channel has only about 64 steps, so a trip through such storage
  // may shift the colour by a few units; the tolerance allows for that.
  EXPECT_NEAR(int((p >> 8) & 0xFF), 0xFF, 3);
  // Read access changes nothing.
  ASSERT_TRUE(b.Map(TMapAccess::Read, d));
  // The write lands in the mapped data, but Unmap must not carry it back to the bitmap after read
  // access.
  d.SetPixel(3, 3, 0xFFFFFFFF);
  b.Unmap(d);
  EXPECT_NE(b.Pixel(3, 3), 0xFFFFFFFFu);
  TBitmap empty;
  EXPECT_FALSE(empty.Map(TMapAccess::Read, d));
}

// Multiplying by alpha 0 would turn every colour to black, so these checks hold only if pixels are
// kept with straight alpha along the whole way.
TEST(Bitmap, FullyTransparentPixelsKeepTheirColour) {
  TBitmap b(3, 1);
  b.Clear(0x0000FF00);  // transparent green
  EXPECT_EQ(b.Pixel(2, 0), 0x0000FF00u);
  TBitmapData d;
  ASSERT_TRUE(b.Map(TMapAccess::Write, d));
  EXPECT_EQ(d.GetPixel(1, 0), 0x0000FF00u);
  d.SetPixel(0, 0, 0x00123456);
  b.Unmap(d);
  EXPECT_EQ(b.Pixel(0, 0), 0x00123456u);
  ASSERT_TRUE(b.Map(TMapAccess::Read, d));
  EXPECT_EQ(d.GetPixel(0, 0), 0x00123456u);
  b.Unmap(d);
  // Through PNG and a copy as well.
  TBitmap back;
  back.LoadFromData(b.SaveToData("PNG"));
  EXPECT_EQ(back.Pixel(0, 0), 0x00123456u);
  TBitmap copy;
  copy.Assign(&back);
  EXPECT_EQ(copy.Pixel(0, 0), 0x00123456u);
  // This format stores colour unmultiplied, which is what lets the values above survive.
  EXPECT_EQ(copy.Image().format(), QImage::Format_ARGB32);
}

class BitmapFormat : public ::testing::TestWithParam<const char*> {};

TEST_P(BitmapFormat, LoadsFromData) {
  const QByteArray format = GetParam();
  // Image writers are plugins in Qt and may be absent, so a missing one skips the case instead of
  // failing it.
  if (!QImageWriter::supportedImageFormats().contains(format)) GTEST_SKIP() << "no writer for " << GetParam();
  TBitmap b;
  b.LoadFromData(Encode(Sample(), format.constData()));
  EXPECT_EQ(b.Width(), 16);
  EXPECT_EQ(b.Height(), 8);
  // Both columns lie well away from the colour edge at 6, where lossy formats blend red and blue.
  const TAlphaColor left = b.Pixel(1, 3), right = b.Pixel(13, 3);
  // A threshold instead of an exact value leaves room for lossy compression.
  EXPECT_GT(int((left >> 16) & 0xFF), 200) << "red column";
  EXPECT_GT(int(right & 0xFF), 200) << "blue";
}

// The last argument names each case after its format, so a failure shows "png" or "webp" and not
// an index.
INSTANTIATE_TEST_SUITE_P(Formats, BitmapFormat, ::testing::Values("png", "bmp", "jpg", "webp"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Bitmap, LoadsGifAndSvg) {
  // A 1 x 1 GIF with a single red pixel.
  static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                      0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                      0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  TBitmap g;
  g.LoadFromData(QByteArray(reinterpret_cast<const char*>(gif), sizeof(gif)));
  EXPECT_EQ(g.Width(), 1);
  EXPECT_EQ(g.Pixel(0, 0), TAlphaColors::Red);

  TBitmap s;
  s.LoadFromData("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                 "<rect x='0' y='0' width='20' height='20' fill='#00ff00'/></svg>");
  EXPECT_EQ(s.Width(), 40);
  EXPECT_EQ(s.Height(), 20);
  EXPECT_EQ(s.Pixel(5, 5), TAlphaColors::Lime);
  // Outside the green rectangle the canvas must stay transparent, not be filled with a background.
  EXPECT_EQ(s.Pixel(35, 5), 0u);
}

TEST(Bitmap, BadDataIsOneClearErrorAndChangesNothing) {
  TBitmap b(3, 3);
  b.Clear(TAlphaColors::Red);
  QByteArray png = Encode(Sample(), "png");
  // No bytes, plain text, half a PNG and broken SVG must all end in the same message. The bitmap
  // is shared by the rounds, so each also proves that the previous contents survived.
  for (const QByteArray& bad : {QByteArray(), QByteArray("not a picture at all"), png.left(png.size() / 2),
                                QByteArray("<svg><unclosed")}) {
    try {
      b.LoadFromData(bad);
      ADD_FAILURE() << "no error for " << bad.size() << " bytes";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unsupported or invalid image data"));
    }
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Pixel(1, 1), TAlphaColors::Red);
  }
}

TEST(Bitmap, OversizedPicturesAreRefusedBeforeDecoding) {
  // A PNG header claiming 20000 x 20000 pixels.
  QByteArray png = Encode(QImage(1, 1, QImage::Format_ARGB32), "png");
  // In a PNG the width fills bytes 16 to 19 and the height 20 to 23, highest byte first; 0x4E20 is
  // 20000.
  png[16] = 0; png[17] = 0; png[18] = char(0x4E); png[19] = char(0x20);
  png[20] = 0; png[21] = 0; png[22] = char(0x4E); png[23] = char(0x20);
  TBitmap b;
  EXPECT_THROW(b.LoadFromData(png), Exception);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(Bitmap, SavesByExtensionAndStreams) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TBitmap b;
  b.SetImage(Sample());
  for (const char* ext : {"png", "jpg", "jpeg", "bmp"}) {
    const QString path = dir.filePath(QStringLiteral("out.") + QLatin1String(ext));
    b.SaveToFile(path, 93);
    QImageReader r(path);
    // Qt reports "jpeg" for files saved under either JPEG extension, so "jpg" is mapped before
    // comparing. The format is detected from the saved file, not taken from the bitmap.
    EXPECT_EQ(r.format(), QByteArray(ext) == "jpeg" ? QByteArray("jpeg") : QByteArray(ext) == "jpg" ? QByteArray("jpeg") : QByteArray(ext));
    TBitmap back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Width(), 16);
  }
  EXPECT_THROW(b.SaveToFile(dir.filePath(QStringLiteral("out.xyz"))), EInvalidGraphic);
  // The refusal must also leave no empty file behind.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.xyz"))));
  EXPECT_THROW(b.LoadFromFile(dir.filePath(QStringLiteral("missing.png"))), EFOpenError);

  TMemoryStream ms;
  b.SaveToStream(&ms);
  // Saving leaves the position behind the written data, so it is rewound before loading.
  ms.SetPosition(0);
  TBitmap fromStream;
  fromStream.LoadFromStream(&ms);
  EXPECT_EQ(fromStream.Pixel(0, 0), b.Pixel(0, 0));
}

TEST(Bitmap, ThumbnailsKeepTheAspectRatio) {
  TBitmap b(200, 100);
  b.Clear(TAlphaColors::Red);
  // The caller owns the returned bitmap. The tighter side decides the factor: 64 / 200 = 0.32
  // against 64 / 100 = 0.64, so 200 x 100 becomes 64 x 32.
  std::unique_ptr<TBitmap> t(b.CreateThumbnail(64, 64));
  EXPECT_EQ(t->Width(), 64);
  EXPECT_EQ(t->Height(), 32);
  EXPECT_EQ(t->Pixel(30, 15), TAlphaColors::Red);
  // An empty source yields an empty bitmap, not null, so the result can be used unchecked.
  std::unique_ptr<TBitmap> none(TBitmap().CreateThumbnail(64, 64));
  EXPECT_TRUE(none->IsEmpty());
}

TEST(MultiResBitmap, PicksTheBestScale) {
  TMultiResBitmap m;
  m.Bitmaps(1)->SetSize(10, 10);
  m.Bitmaps(2)->SetSize(20, 20);
  m.Add(3);  // empty: never chosen
  EXPECT_EQ(m.Count(), 3);
  EXPECT_EQ(m.BitmapForScale(1)->Width(), 10);
  // No item has scale 1.5, so the next larger one, 2, is taken.
  EXPECT_EQ(m.BitmapForScale(1.5f)->Width(), 20);
  // Nothing reaches 4, so the largest filled item wins; that is 2, because the item of scale 3 has
  // no pixels.
  EXPECT_EQ(m.BitmapForScale(4)->Width(), 20);
  EXPECT_EQ(m.ItemByScale(2)->Width(), 20);
  EXPECT_EQ(m.ItemByScale(5), nullptr);
  EXPECT_THROW(m.Add(0), EArgumentOutOfRangeException);
  TMultiResBitmap copy;
  copy.Assign(&m);
  // The copy also includes the empty item, so the count stays 3.
  EXPECT_EQ(copy.Count(), m.Count());
  EXPECT_EQ(copy.BitmapForScale(2)->Width(), 20);
}
