/*
 * Draws codes through the control and reads its screenshots back with ZXing, so encoding, scaling
 * and painting are checked together by a separate decoder. Other tests check the pixel geometry,
 * how often OnGetQRCode fires and the round trip through form text. TFired stands at the receiving
 * end of the event and keeps the count and the last bitmap size.
 */
#include "platform/kit/qr/qrclasses.h"
#include "platform/kit/qr/qrcode.h"
#include "platform/ui/formtext.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QImage>

namespace {

// Reads the QR code in an image back with ZXing; empty when none is found.
QString Decode(const QImage& shot) {
  const QImage img = shot.convertToFormat(QImage::Format_RGB32);
  // Format_RGB32 lies in memory as B, G, R, X on little-endian hosts, hence BGRX. The view only
  // borrows the pixels, so img must live until the read is done.
  ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::BGRX, int(img.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  const ZXing::Result r = ZXing::ReadBarcode(view, hints);
  if (!r.isValid()) return QString();
  return QString::fromStdString(r.text());
}

struct TFired {
  int Count = 0;
  QSize Size;
  // The data pointer is the TFired given to Make, so that object must be alive whenever the event
  // fires.
  static void Handler(void* data, TObject*, TBitmap* bmp) {
    auto* f = static_cast<TFired*>(data);
    ++f->Count;
    f->Size = QSize(bmp->Width(), bmp->Height());
  }
};

TEST(KitQRCode, GrabDecodesUnicodeText) {
  TKitWXQRCode qr;
  qr.SetBounds(0, 0, 240, 240);
  // The umlauts take two UTF-8 bytes each and the euro sign three, so a wrong conversion would
  // show in the decoded text.
  const QString text = QStringLiteral("https://example.com/\u00e4\u00f6\u00fc \u20ac");
  qr.SetText(text);
  EXPECT_EQ(Decode(qr.MakeScreenshot()), text);
}

TEST(KitQRCode, GrabDecodesThousandCharacters) {
  TKitWXQRCode qr;
  qr.SetBounds(0, 0, 600, 600);
  QString text;
  for (int i = 0; text.size() < 1000; ++i) text += QChar(u'a' + i % 26);
  qr.SetText(text);
  ASSERT_GT(qr.ModuleCount(), 0);
  // Even the largest code, 177 + 8 modules a side, gets 600 / 185 = 3 pixels per module here.
  EXPECT_GE(qr.ModulePixels(), 2);
  EXPECT_EQ(Decode(qr.MakeScreenshot()), text);
}

TEST(KitQRCode, ModulesAreWholePixelsWithQuietZoneAndCentred) {
  TKitWXQRCode qr;
  qr.SetBounds(0, 0, 101, 130);
  qr.SetText(QStringLiteral("hello"));
  const int n = qr.ModuleCount();
  ASSERT_EQ(n, 21);  // version 1 holds five bytes at level M
  const int k = qr.ModulePixels();
  // The shorter side decides: 101 / 29 = 3, so the drawn code is 87 pixels square.
  EXPECT_EQ(k, 101 / (n + 8));
  const QRectF r = qr.CodeRect();
  EXPECT_EQ(r.width(), k * (n + 8));
  EXPECT_EQ(r.left(), std::floor((101 - r.width()) / 2));
  // Height leaves 130 - 87 = 43 pixels, and half of that, 21.5, goes down to 21; the left offset
  // is exactly 7.
  EXPECT_EQ(r.top(), std::floor((130 - r.height()) / 2));
  // The quiet zone is background; the finder pattern's corner module is dark.
  const QImage shot = qr.MakeScreenshot();
  const QPoint o = r.topLeft().toPoint();
  // Pixel (k, k) is in the quiet zone's second module. The code begins at module 4, and testing
  // its first and last pixel shows that the module fills its whole square.
  EXPECT_EQ(shot.pixel(o.x() + k, o.y() + k), 0xFFFFFFFFu);
  EXPECT_EQ(shot.pixel(o.x() + 4 * k, o.y() + 4 * k), 0xFF000000u);
  EXPECT_EQ(shot.pixel(o.x() + 5 * k - 1, o.y() + 5 * k - 1), 0xFF000000u);
}

TEST(KitQRCode, OnGetQRCodeFiresOncePerChange) {
  TKitWXQRCode qr;
  qr.SetBounds(0, 0, 200, 200);
  TFired fired;
  static_cast<TMethod&>(qr.OnGetQRCode) = TEventOf<TObject*, TBitmap*>::Make(&fired, &TFired::Handler);
  qr.SetText(QStringLiteral("one"));
  EXPECT_EQ(fired.Count, 1);
  EXPECT_EQ(fired.Size.width(), qr.QRCodeBitmap()->Width());
  qr.SetText(QStringLiteral("one"));  // unchanged
  EXPECT_EQ(fired.Count, 1);
  qr.SetText(QStringLiteral("two"));
  EXPECT_EQ(fired.Count, 2);
  qr.SetLevel(TKitQRCodeLevel::qrlHigh);
  EXPECT_EQ(fired.Count, 3);
  qr.SetForegroundColor(0xFF1F61B0);
  EXPECT_EQ(fired.Count, 4);
  // 201 / 29 is still 6 pixels per module, as at 200; 400 / 29 gives 13 and so a new drawing.
  qr.SetBounds(0, 0, 201, 201);  // same module size: nothing new is drawn
  EXPECT_EQ(fired.Count, 4);
  qr.SetBounds(0, 0, 400, 400);
  EXPECT_EQ(fired.Count, 5);
}

TEST(KitQRCode, EmptyAndOversizedTextDrawNothingAndFireNothing) {
  TKitWXQRCode qr;
  qr.SetBounds(0, 0, 200, 200);
  TFired fired;
  static_cast<TMethod&>(qr.OnGetQRCode) = TEventOf<TObject*, TBitmap*>::Make(&fired, &TFired::Handler);
  // The text is already empty, so the setter returns before it encodes.
  qr.SetText(QString());
  const QString huge(4000, QChar(u'\u00e4'));  // 8,000 UTF-8 bytes: beyond version 40
  qr.SetText(huge);
  EXPECT_EQ(fired.Count, 0);
  EXPECT_EQ(qr.ModuleCount(), 0);
  EXPECT_TRUE(qr.QRCodeBitmap()->IsEmpty());
  const QImage shot = qr.MakeScreenshot();
  // Not even the background colour is painted without a code: the middle stays transparent.
  EXPECT_EQ(qAlpha(shot.pixel(100, 100)), 0);
  qr.SetText(QStringLiteral("fits"));
  EXPECT_EQ(fired.Count, 1);
  qr.SetText(QString());
  EXPECT_TRUE(qr.QRCodeBitmap()->IsEmpty());
  EXPECT_EQ(fired.Count, 1);
}

TEST(KitQRCode, StreamsAsFormTextAndRegistered) {
  EXPECT_TRUE(RegisterKitQrClasses().contains(QStringLiteral("TKitWXQRCode")));
  TKitWXQRCode qr;
  qr.SetName(QStringLiteral("QR1"));
  qr.SetText(QStringLiteral("abc"));
  qr.SetLevel(TKitQRCodeLevel::qrlHigh);
  TFormText ft;
  const QString text = ft.Write(&qr);
  EXPECT_TRUE(text.contains(QStringLiteral("Text = 'abc'"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Level = qrlHigh"))) << text.toStdString();
  // The colours still have their declared defaults, so they are left out of the text.
  EXPECT_FALSE(text.contains(QStringLiteral("ForegroundColor"))) << text.toStdString();
  // Read back: the code is made once, when loading ends.
  TKitWXQRCode back;
  TFired fired;
  // The handler is attached before reading, so an event fired too early, while properties arrive,
  // would raise the count.
  static_cast<TMethod&>(back.OnGetQRCode) = TEventOf<TObject*, TBitmap*>::Make(&fired, &TFired::Handler);
  TFormText reader;
  reader.Read(text, &back);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(u'\n').toStdString();
  EXPECT_EQ(back.Text(), QStringLiteral("abc"));
  EXPECT_EQ(back.Level(), TKitQRCodeLevel::qrlHigh);
  EXPECT_EQ(fired.Count, 1);
  EXPECT_EQ(back.ModuleCount(), qr.ModuleCount());
}

}  // namespace
