/*
 * Loads GIF, WebP and Lottie data, most of it built in memory by the fixture functions, into an
 * animated image control and tells frames apart by reading single pixels. Tests that pick frames
 * by hand disable the animation first and then set Progress, so the clock has no part in them. The
 * tests of running playback hold a TUIClockScope and advance time themselves, which makes the
 * expected progress computable. The tests of refused input load a good three-frame picture first
 * and check that its frame count survives each failing load.
 */
#include "media_fixtures.h"

#include "platform/kit/media/animatedimage.h"
#include "platform/kit/media/mediaclasses.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/formtext.h"
#include "platform/ui/graphics/uiclock.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The order matters: the fixtures fill frame f with entry f, so the colour of one pixel gives the
// frame index, and the tests compare against kRGB[frame].
const QList<QRgb> kRGB = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// qRgb already sets alpha to 0xFF, so the pixel read back is given the same alpha and the
// comparison is about colour alone: 0x00FF0000 becomes 0xFFFF0000.
QRgb Opaque(QRgb c) { return c | 0xFF000000u; }

struct TFinished {
  int Count = 0;
  static void Handler(void* data, TObject*) { ++static_cast<TFinished*>(data)->Count; }
};

TEST(KitAnimatedImage, UnloadedOrFreedHoldsNoClock) {
  // The count is shared by the whole process, so the test compares with the value found here and
  // not with zero.
  const int before = TUIClock::SubscriberCount();
  {
    TSkAnimatedImage idle;  // enabled, but nothing to run
    EXPECT_FALSE(idle.Animation()->Running());
    idle.Animation()->Start();
    EXPECT_EQ(TUIClock::SubscriberCount(), before);
    TSkAnimatedImage running;
    running.LoadFromData(MakeGif(2, 2, kRGB));
    // Loading more than one frame starts the enabled animation without a call to Start, which
    // takes one subscription.
    EXPECT_EQ(TUIClock::SubscriberCount(), before + 1);
    running.Clear();
    EXPECT_EQ(TUIClock::SubscriberCount(), before);
    // Loaded once more so that the destructor at the end of this scope has a live subscription to
    // give back.
    running.LoadFromData(MakeGif(2, 2, kRGB));
  }
  EXPECT_EQ(TUIClock::SubscriberCount(), before);
}

TEST(KitAnimatedImage, GifFramesFollowProgress) {
  TSkAnimatedImage img;
  img.Animation()->SetEnabled(false);
  img.LoadFromData(MakeGif(8, 6, kRGB));
  EXPECT_EQ(img.Format(), TSkAnimatedImageFormat::GIF);
  ASSERT_EQ(img.FrameCount(), 3);
  EXPECT_EQ(img.ImageSize(), QSize(8, 6));
  // Three frames at the fixture's default of 10 hundredths of a second each.
  EXPECT_NEAR(img.Animation()->Duration(), 0.3, 1e-9);
  // Each frame owns a third of the progress range: 0.5 * 3 = 1.5 gives frame 1 and 0.99 * 3 = 2.97
  // gives frame 2. Progress 1 would work out as index 3, so it has to be held at the last frame.
  const struct { double Progress; int Frame; } cases[] = {{0, 0}, {0.5, 1}, {0.99, 2}, {1, 2}};
  for (const auto& c : cases) {
    img.Animation()->SetProgress(c.Progress);
    EXPECT_EQ(img.CurrentFrame(), c.Frame) << c.Progress;
    EXPECT_EQ(Opaque(img.FrameImage().pixel(4, 3)), kRGB[c.Frame]) << c.Progress;
  }
  // Shown in the control (Fit: scaled up and centred).
  img.SetBounds(0, 0, 80, 60);
  img.Animation()->SetProgress(0.5);
  const QImage shot = img.MakeScreenshot();
  // The 8 x 6 picture and the 80 x 60 control have the same proportions, so Fit scales by exactly
  // 10 and leaves no margin. That is why the image rectangle below equals the whole control.
  EXPECT_EQ(Opaque(shot.pixel(40, 30)), kRGB[1]);
  EXPECT_EQ(img.ImageRect(), QRectF(0, 0, 80, 60));
}

TEST(KitAnimatedImage, AnimatedWebPFramesFollowProgress) {
  TSkAnimatedImage img;
  img.Animation()->SetEnabled(false);
  img.LoadFromData(MakeAnimatedWebP(6, 4, kRGB, 100));
  EXPECT_EQ(img.Format(), TSkAnimatedImageFormat::WebP);
  ASSERT_EQ(img.FrameCount(), 3);
  EXPECT_EQ(img.ImageSize(), QSize(6, 4));
  EXPECT_NEAR(img.Animation()->Duration(), 0.3, 1e-9);
  for (int f = 0; f < 3; ++f) {
    // The added 0.1 gives about 0.1, 0.43 and 0.77, well inside each third, so rounding at a frame
    // boundary cannot change the result.
    img.Animation()->SetProgress(f / 3.0 + 0.1);
    EXPECT_EQ(Opaque(img.FrameImage().pixel(3, 2)), kRGB[f]) << f;
  }
}

TEST(KitAnimatedImage, RunsOnTheClockAndStopsOnTheLastFrameWithoutLoop) {
  TUIClockScope clock;
  TSkAnimatedImage img;
  TFinished finished;
  // The counter's address travels with the handler and comes back as its data argument.
  static_cast<TMethod&>(img.Animation()->OnFinish) = TEventOf<TObject*>::Make(&finished, &TFinished::Handler);
  img.Animation()->SetLoop(false);
  img.LoadFromData(MakeGif(4, 4, kRGB));
  EXPECT_TRUE(img.Animation()->Running());
  clock->StepFrames(1);  // the first frame only notes the start
  // Half of the 0.3 s pass, which lies in the middle frame's span from 0.1 s to 0.2 s.
  clock->Advance(0.15);
  EXPECT_EQ(img.CurrentFrame(), 1);
  // Goes far past the end in one call: without looping, progress must stop at exactly 1 and not
  // wrap.
  clock->Advance(1.0);
  EXPECT_FALSE(img.Animation()->Running());
  EXPECT_EQ(img.Animation()->Progress(), 1);
  EXPECT_EQ(img.CurrentFrame(), 2);
  EXPECT_EQ(finished.Count, 1);
  // More time after the end must not report the finish a second time.
  clock->Advance(1.0);
  EXPECT_EQ(finished.Count, 1);
  // Started again from the end: back to the start.
  img.Animation()->Start();
  EXPECT_EQ(img.Animation()->Progress(), 0);
  EXPECT_TRUE(img.Animation()->Running());
}

TEST(KitAnimatedImage, LoopWrapsAndDisabledStaysFixed) {
  TUIClockScope clock;
  TSkAnimatedImage img;
  img.LoadFromData(MakeGif(4, 4, kRGB));
  clock->StepFrames(1);
  clock->Advance(0.35);  // past one pass of 0.3 s
  EXPECT_TRUE(img.Animation()->Running());
  // 0.35 s is one pass plus 0.05 s, so progress is about 0.167. The tolerance of 0.06 amounts to
  // 18 ms of the 0.3 s, room for the clock advancing in steps.
  EXPECT_NEAR(img.Animation()->Progress(), 0.05 / 0.3, 0.06);
  img.Animation()->SetEnabled(false);
  EXPECT_FALSE(img.Animation()->Running());
  // A disabled animation still accepts a progress set by hand, and the clock must then leave it
  // alone. 0.7 * 3 = 2.1 selects frame 2.
  img.Animation()->SetProgress(0.7);
  clock->Advance(1);
  EXPECT_EQ(img.Animation()->Progress(), 0.7);
  EXPECT_EQ(img.CurrentFrame(), 2);
  img.Animation()->SetProgress(5);  // clamped
  EXPECT_EQ(img.Animation()->Progress(), 1);
}

TEST(KitAnimatedImage, LottieSquareMoves) {
  TSkAnimatedImage img;
  img.Animation()->SetEnabled(false);
  img.LoadFromData(MakeLottieSquare());
  EXPECT_EQ(img.Format(), TSkAnimatedImageFormat::Lottie);
  EXPECT_EQ(img.FrameCount(), 30);
  EXPECT_NEAR(img.Animation()->Duration(), 1.0, 1e-9);
  const QImage first = img.FrameImage();
  ASSERT_EQ(first.size(), QSize(64, 64));
  // The 16 pixel wide square is centred on x = 12 at the start and covers 4 to 20, so x = 52 is
  // still transparent. Alpha is part of this check, so the pixels are compared without Opaque.
  EXPECT_EQ(first.pixel(12, 32), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(first.pixel(52, 32)), 0);
  // Progress 1 shows frame 29, where the fixture's second keyframe has brought the centre to x =
  // 52.
  img.Animation()->SetProgress(1);
  const QImage last = img.FrameImage();
  EXPECT_EQ(last.pixel(52, 32), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(last.pixel(12, 32)), 0);
  // Drawn at the size shown.
  img.SetBounds(0, 0, 128, 128);
  // The control is twice the animation's 64 x 64, so the centre (52, 32) appears at (104, 64).
  EXPECT_EQ(img.MakeScreenshot().pixel(104, 64), 0xFFFF0000u);
}

TEST(KitAnimatedImage, WebPAndStreamsAndFiles) {
  QImage pic(5, 5, QImage::Format_RGB32);
  pic.fill(qRgb(0, 0, 255));
  QByteArray webp;
  QBuffer buf(&webp);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(pic.save(&buf, "WEBP", 100));
  TSkAnimatedImage img;
  TMemoryStream stream(webp);
  img.LoadFromStream(&stream);
  EXPECT_EQ(img.Format(), TSkAnimatedImageFormat::WebP);
  EXPECT_EQ(img.FrameCount(), 1);
  EXPECT_FALSE(img.Animation()->Running());  // one frame: nothing to run

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("anim.png"));  // the name does not decide
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(MakeGif(4, 4, kRGB));
  // Closing writes out what QFile still buffers, before the loader opens the same path.
  f.close();
  img.LoadFromFile(path);
  EXPECT_EQ(img.Format(), TSkAnimatedImageFormat::GIF);
  EXPECT_THROW(img.LoadFromFile(dir.filePath(QStringLiteral("missing.gif"))), EFOpenError);
  // The GIF loaded before the missing file is still there with its three frames.
  EXPECT_EQ(img.FrameCount(), 3);
}

TEST(KitAnimatedImage, BadDataAndCapsRaiseAndKeepThePicture) {
  TSkAnimatedImage img;
  img.LoadFromData(MakeGif(4, 4, kRGB));
  // The entries with embedded zero bytes need an explicit length, or the array would end at the
  // first zero. The two altered Lottie entries rely on the exact key order and spacing of
  // MakeLottieSquare: if the replaced text no longer matched, valid data would load and no
  // exception would come.
  const QList<QByteArray> bad = {
      QByteArray("\x89PNG\r\n\x1a\n", 8),                          // a format we do not animate
      QByteArray("hello"),                                         // nothing at all
      QByteArray("{\"fr\":30"),                                    // broken JSON
      QByteArray("{\"a\":1}"),                                     // JSON but no animation
      MakeGif(4, 4, kRGB).left(20),                                // cut short
      QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16),                     // an empty WebP
      MakeLottieSquare().replace("\"w\":64,\"h\":64", "\"w\":100000,\"h\":100000"),      // frame too large
      MakeLottieSquare().replace("\"op\":30,\"w\"", "\"op\":99999999,\"w\""),  // too many frames
      QByteArray(int(kMaxAnimatedImageBytes) + 1, 'G'),            // too many bytes
  };
  for (qsizetype i = 0; i < bad.size(); ++i) {
    EXPECT_THROW(img.LoadFromData(bad[i]), EInvalidGraphic) << i;
    EXPECT_EQ(img.FrameCount(), 3) << i;
  }
  QList<QRgb> many;
  // The loop includes the limit itself, so the list holds one frame more than allowed.
  for (int i = 0; i <= kMaxAnimatedFrames; ++i) many << kRGB[i % 3];
  EXPECT_THROW(img.LoadFromData(MakeGif(2, 2, many, 2, false)), EInvalidGraphic);
  QByteArray wide = MakeGif(4, 4, kRGB);  // a screen of 5000 x 4000 declared in the header
  // Bytes 6 to 9 of a GIF hold its width and height, low byte first: 5000 is 0x1388 and is stored
  // as 88 13. The frames themselves stay 4 x 4, so the declared size alone has to cause the
  // refusal.
  wide[6] = char(5000 & 0xFF);
  wide[7] = char(5000 >> 8);
  wide[8] = char(4000 & 0xFF);
  wide[9] = char(4000 >> 8);
  EXPECT_THROW(img.LoadFromData(wide), EInvalidGraphic);
  EXPECT_EQ(img.FrameCount(), 3);
}

TEST(KitAnimatedImage, LottieFileAssetsAreDropped) {
  QByteArray json = MakeLottieSquare();
  // Puts in three kinds of asset: an image named by folder and file, an image embedded as a data:
  // URI, and a group of layers. The first must lose its file reference, the second its folder but
  // not its data, and the third must stay as it is.
  json.replace(QByteArray("\"assets\":[]"),
               QByteArray("\"assets\":[{\"id\":\"i\",\"w\":8,\"h\":8,\"u\":\"../../../etc/\",\"p\":\"secret.png\",\"e\":0},"
                          "{\"id\":\"d\",\"w\":1,\"h\":1,\"u\":\"/x/\",\"p\":\"data:image/png;base64,AAAA\",\"e\":1},"
                          "{\"id\":\"c\",\"layers\":[{\"ty\":4,\"nm\":\"kept\"}]}]"));
  const QByteArray safe = WithoutFileAssets(json);
  EXPECT_FALSE(safe.contains("secret.png"));
  EXPECT_FALSE(safe.contains("etc/"));
  EXPECT_FALSE(safe.contains("/x/"));
  EXPECT_TRUE(safe.contains("data:image/png;base64,AAAA"));
  EXPECT_TRUE(safe.contains("{\"id\":\"c\",\"layers\":[{\"ty\":4,\"nm\":\"kept\"}]}"));  // byte for byte
  // The inserted asset has a "layers" list too, but that one starts with "ty". Searching for "ddd"
  // finds the animation's own list, and everything from there to the end must be unchanged.
  const qsizetype layers = json.indexOf("\"layers\":[{\"ddd\"");
  EXPECT_EQ(safe.mid(safe.indexOf("\"layers\":[{\"ddd\"")), json.mid(layers));
  EXPECT_EQ(WithoutFileAssets(MakeLottieSquare()), MakeLottieSquare());
  TSkAnimatedImage img;
  img.Animation()->SetEnabled(false);
  img.LoadFromData(json);
  // The cleaned animation still loads and draws its first frame, with the red square around (12,
  // 32).
  EXPECT_EQ(img.FrameImage().pixel(12, 32), 0xFFFF0000u);
}

TEST(KitAnimatedImage, FormTextCarriesTheData) {
  EXPECT_TRUE(RegisterKitMediaClasses().contains(QStringLiteral("TSkAnimatedImage")));
  TSkAnimatedImage img;
  img.SetName(QStringLiteral("Anim1"));
  // Looping is on by default, so switching it off gives the text a value that the reader must
  // restore.
  img.Animation()->SetLoop(false);
  img.LoadFromData(MakeGif(4, 4, kRGB));
  TFormText ft;
  const QString text = ft.Write(&img);
  EXPECT_TRUE(text.contains(QStringLiteral("Animation.Loop = False"))) << text.toStdString();
  TSkAnimatedImage back;
  TFormText reader;
  reader.Read(text, &back);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(u'\n').toStdString();
  // This control was given no data of its own, so its three frames can have come only from the
  // text.
  EXPECT_EQ(back.FrameCount(), 3);
  EXPECT_FALSE(back.Animation()->Loop());
}

}  // namespace
