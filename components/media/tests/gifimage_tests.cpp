/*
 * Drives the GIF image control through playback, painting and form streaming without waiting for
 * real time. A TUIClockScope replaces the clock and is created before the image, so it outlives
 * it; tests step it by hand and then read ActiveFrame and the bitmap. The test animations give
 * each frame, or each pixel, its own colour, so one sampled pixel tells what is shown. Painting
 * goes into a QImage cleared to 0, where alpha 0 means that nothing was drawn.
 */
#include "components/media/gifimage.h"
#include "gif_writers.h"

#include "platform/rtl/streams.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/graphics/uiclock.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

using namespace giftest;

namespace {

// Three 2×2 frames of one colour each (red, green, blue) with delays 100, 200 and 300 ms.
QByteArray ThreeFrames(int d0 = 10, int d1 = 20, int d2 = 30) {
  // Delays are in hundredths of a second, so 10 means 100 ms. Frame i is filled with palette index
  // i, which is what lets kFrameColour be indexed by the frame number.
  GifSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.globalPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const int delays[3] = {d0, d1, d2};
  for (int i = 0; i < 3; ++i) {
    FrameSpec f;
    f.width = 2, f.height = 2, f.disposal = 1, f.delay = delays[i];
    f.pixels = std::vector<quint8>(4, quint8(i));
    spec.frames.push_back(f);
  }
  return EncodeWithGiflib(spec);
}

const QRgb kFrameColour[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

void LoadBytes(TGIFImage& image, const QByteArray& bytes) {
  TMemoryStream in(bytes);
  image.LoadFromStream(in);
}

// Rendering takes no time in these tests unless one says otherwise.
struct RenderTime {
  // RenderTimer is static and so shared by all images; it replaces the measured rendering time
  // with a fixed one. The destructor sets it to null and does not bring back an earlier value, so
  // two of these should not be nested.
  explicit RenderTime(double ms) { TGIFImage::RenderTimer() = [ms] { return ms; }; }
  ~RenderTime() { TGIFImage::RenderTimer() = nullptr; }
};

struct Events {
  int plays = 0, stops = 0, changes = 0;
  // Each event gets the address of its own counter as context, and Count adds one to whatever it
  // is handed. Attach has to come before the call whose events are to be counted.
  void Attach(TGIFImage& image) {
    image.OnPlay = TNotifyEvent::Make(&plays, &Count);
    image.OnStop = TNotifyEvent::Make(&stops, &Count);
    image.OnChange = TNotifyEvent::Make(&changes, &Count);
  }
  static void Count(void* counter, TObject*) { ++*static_cast<int*>(counter); }
  void Unused() {
  }
};

}  // namespace

TEST(GifImage, Defaults) {
  TGIFImage image;
  EXPECT_TRUE(image.AutoPlay());
  EXPECT_TRUE(image.Loop());
  EXPECT_EQ(image.WrapMode(), TImageWrapMode::Fit);
  EXPECT_FLOAT_EQ(image.Speed(), 1.0f);
  EXPECT_FALSE(image.IsSpeedStored());
  EXPECT_EQ(image.ActiveFrame(), 0);
  EXPECT_FALSE(image.IsPlaying());
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_EQ(image.Fill()->Kind(), TBrushKind::None);
  EXPECT_EQ(image.Fill()->Color(), 0xFFFFFFFFu);
  EXPECT_EQ(TGIFImage::kDesignFrameColor, 0xA0909090u);
  // Speed divides the delay, so 0 is raised to 0.1. That differs from the default of 1, and the
  // property now counts as one to be stored.
  image.SetSpeed(0);
  EXPECT_FLOAT_EQ(image.Speed(), 0.1f);
  EXPECT_TRUE(image.IsSpeedStored());
}

TEST(GifImage, LoadShowsFrameZeroStopped) {
  TUIClockScope clock;
  RenderTime fast(0);
  TGIFImage image;
  Events ev;
  ev.Attach(image);
  LoadBytes(image, ThreeFrames());
  EXPECT_EQ(ev.changes, 1);
  EXPECT_FALSE(image.IsPlaying());
  EXPECT_EQ(image.ActiveFrame(), 0);
  ASSERT_FALSE(image.Bitmap()->IsEmpty());
  EXPECT_EQ(image.Bitmap()->Image().pixel(0, 0), kFrameColour[0]);
  // AutoPlay is on by default, but loading from a stream in code does not start playback; the
  // frame must stay put while time passes.
  clock->Advance(1);
  EXPECT_EQ(image.ActiveFrame(), 0);
}

TEST(GifImage, FramesAdvanceByTheirDelays) {
  TUIClockScope clock;
  RenderTime fast(0);
  TGIFImage image;
  LoadBytes(image, ThreeFrames());
  image.Play();
  ASSERT_TRUE(image.IsPlaying());
  EXPECT_EQ(image.PlayInterval(), 100u);  // frame 0 is shown for its own delay
  // (frames to step, active frame after them): 100 ms, 200 ms, 300 ms, then back to frame 0.
  const struct { int frames, active; } steps[] = {{5, 0}, {1, 1}, {11, 1}, {1, 2}, {17, 2}, {1, 0}, {5, 0}, {1, 1}};
  // The counts fit 60 steps a second: 100 ms takes 6 steps, 200 ms takes 12 and 300 ms takes 18.
  // Each wait is split into all but the last step and the last one, so a frame that changes a step
  // early or late is caught. The list continues past the wrap to show that frame 0 gets its full
  // 100 ms again.
  for (const auto& s : steps) {
    clock->StepFrames(s.frames);
    EXPECT_EQ(image.ActiveFrame(), s.active) << "after " << s.frames << " more frames";
    EXPECT_EQ(image.Bitmap()->Image().pixel(1, 1), kFrameColour[s.active]);
  }
  EXPECT_TRUE(image.IsPlaying());
}

TEST(GifImage, WithoutLoopStopsOnTheLastFrameAndPlayRestarts) {
  TUIClockScope clock;
  RenderTime fast(0);
  TGIFImage image;
  Events ev;
  ev.Attach(image);
  // A delay of 1 is 10 ms, shorter than one clock step, so each step moves on by one frame and 30
  // steps are more than enough to reach the end.
  LoadBytes(image, ThreeFrames(1, 1, 1));
  image.SetLoop(false);
  image.Play();
  EXPECT_EQ(ev.plays, 1);
  clock->StepFrames(30);
  EXPECT_FALSE(image.IsPlaying());
  EXPECT_EQ(ev.stops, 1);
  EXPECT_EQ(image.ActiveFrame(), 2);
  EXPECT_EQ(image.Bitmap()->Image().pixel(0, 0), kFrameColour[2]);
  // Starting again from the last frame rewinds first. The bitmap must show frame 0 at once, before
  // the clock takes another step.
  image.Play();
  EXPECT_TRUE(image.IsPlaying());
  EXPECT_EQ(image.ActiveFrame(), 0);
  EXPECT_EQ(image.Bitmap()->Image().pixel(0, 0), kFrameColour[0]);
  clock->StepFrames(1);
  EXPECT_EQ(image.ActiveFrame(), 1);
}

TEST(GifImage, StopAndPlayRules) {
  TUIClockScope clock;
  RenderTime fast(0);
  TGIFImage image;
  Events ev;
  ev.Attach(image);
  image.Stop();  // stopped already: still heard
  EXPECT_EQ(ev.stops, 1);
  image.Play();  // empty: nothing
  EXPECT_EQ(ev.plays, 0);

  GifSpec one;
  one.width = one.height = 1;
  one.globalPalette = {{1, 2, 3}, {4, 5, 6}};
  FrameSpec f;
  f.width = f.height = 1, f.pixels = {0};
  one.frames = {f};
  LoadBytes(image, EncodeWithGiflib(one));
  image.Play();  // one frame never plays
  EXPECT_FALSE(image.IsPlaying());

  LoadBytes(image, ThreeFrames());
  image.SetIsPlaying(true);
  EXPECT_TRUE(image.IsPlaying());
  EXPECT_EQ(ev.plays, 1);
  image.Play();  // playing already
  EXPECT_EQ(ev.plays, 1);
  clock->StepFrames(6);
  EXPECT_EQ(image.ActiveFrame(), 1);
  image.SetIsPlaying(false);
  // The first stop came from the call on the idle image. A count of 2 therefore also shows that
  // the two loads in between fired no stop event.
  EXPECT_EQ(ev.stops, 2);
  clock->StepFrames(60);
  EXPECT_EQ(image.ActiveFrame(), 1);
  LoadBytes(image, ThreeFrames());  // a new document rewinds
  EXPECT_EQ(image.ActiveFrame(), 0);
}

TEST(GifImage, IntervalsFollowSpeedAndRenderTime) {
  const struct { const char* name; float speed; double renderMs; int delay1; quint32 interval; } cases[] = {
      {"speed 1", 1, 0, 20, 200}, {"speed 2 halves", 2, 0, 20, 100}, {"speed 0 reads 0.1", 0, 0, 1, 100},
      {"slow render of a 65 ms frame", 1, 80, 0, 1}, {"render time is taken off", 1, 30, 10, 70}};
  // The interval is the delay divided by the speed, less the render time, and at least 1. A delay
  // of 10 with 30 ms of rendering gives 100 - 30 = 70; a delay of 0 reads as 65 ms, and 80 ms of
  // rendering would make it negative, so it becomes 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TUIClockScope clock;
    RenderTime render(c.renderMs);
    TGIFImage image;
    LoadBytes(image, ThreeFrames(1, c.delay1, 1));
    image.SetSpeed(c.speed);
    image.Play();
    // Stepping ends as soon as frame 1 appears, because PlayInterval then belongs to that frame
    // and another step could already leave it. The bound of 60 keeps a stuck player from looping
    // for ever.
    for (int i = 0; i < 60 && image.ActiveFrame() == 0; ++i) clock->StepFrames(1);
    ASSERT_EQ(image.ActiveFrame(), 1);
    EXPECT_EQ(image.PlayInterval(), c.interval);
  }
}

TEST(GifImage, ActiveFrameIsClampedAndShown) {
  TGIFImage image;
  LoadBytes(image, ThreeFrames());
  const struct { int set, active; } cases[] = {{1, 1}, {7, 2}, {-3, 0}, {2, 2}};
  for (const auto& c : cases) {
    // Values outside the range are moved to the nearest frame: 7 becomes 2 and -3 becomes 0. The
    // bitmap follows at once, although nothing is playing.
    image.SetActiveFrame(c.set);
    EXPECT_EQ(image.ActiveFrame(), c.active);
    EXPECT_EQ(image.Bitmap()->Image().pixel(0, 0), kFrameColour[c.active]);
  }
}

TEST(GifImage, HidingStopsAndShowingAutoPlays) {
  TUIClockScope clock;
  TGIFImage image;
  LoadBytes(image, ThreeFrames());
  image.Play();
  image.SetVisible(false);
  EXPECT_FALSE(image.IsPlaying());
  image.SetVisible(true);
  EXPECT_TRUE(image.IsPlaying());
  // The image is hidden again before AutoPlay is switched off, so that the next SetVisible(true)
  // is a real change and could start playback.
  image.SetVisible(false);
  image.SetAutoPlay(false);
  image.SetVisible(true);
  EXPECT_FALSE(image.IsPlaying());
}

TEST(GifImage, FormTextRoundTripAutoPlays) {
  TUIClockScope clock;
  const QByteArray bytes = ThreeFrames();
  QString text;
  {
    TForm form;
    // The form owns the image and deletes it at the end of this block; only the text is carried
    // over to the second form.
    auto* image = new TGIFImage(&form);
    image->SetName(QStringLiteral("Gif1"));
    image->SetParent(&form);
    image->SetSpeed(2);
    LoadBytes(*image, bytes);
    image->SetActiveFrame(1);
    TFormText ft;
    text = ft.Write(&form);
  }
  EXPECT_TRUE(text.contains(QStringLiteral("GIFData.GIF = {"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Speed = 2"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("ActiveFrame = 1"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("IsPlaying"))) << text.toStdString();

  TForm form;
  TFormText ft;
  ft.Read(text, &form);
  EXPECT_TRUE(ft.Errors.isEmpty()) << ft.Errors.join('\n').toStdString();
  auto* image = dynamic_cast<TGIFImage*>(form.FindComponent(QStringLiteral("Gif1")));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GIFData()->Bytes().Bytes(), bytes);
  // Loading data rewinds to frame 0 on its own, so finding 1 here means that the stored frame
  // outlasted the data load. The clock has not been stepped, hence playback has not moved it
  // either.
  EXPECT_EQ(image->ActiveFrame(), 1);
  EXPECT_EQ(image->Bitmap()->Image().pixel(0, 0), kFrameColour[1]);
  EXPECT_TRUE(image->IsPlaying());  // loaded visible with AutoPlay
  // The image is playing by now, yet the text comes out the same as from the stopped one.
  EXPECT_EQ(TFormText().Write(&form), text);
}

namespace {

// A 4×2 picture of eight colours: row 0 indices 0..3, row 1 indices 4..7.
QByteArray EightColours() {
  GifSpec spec;
  spec.width = 4;
  spec.height = 2;
  spec.globalPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
                        {255, 0, 255}, {0, 255, 255}, {128, 128, 128}, {255, 255, 255}};
  FrameSpec f;
  f.width = 4, f.height = 2, f.pixels = {0, 1, 2, 3, 4, 5, 6, 7};
  spec.frames = {f};
  return EncodeWithGiflib(spec);
}

// A negative index stands for a point where nothing is drawn and gives the value of the cleared
// canvas. The other values repeat the palette of EightColours in the same order.
QRgb Colour(int index) {
  const QRgb c[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF, 0xFF808080, 0xFFFFFFFF};
  return index < 0 ? 0u : c[index];
}

}  // namespace

TEST(GifImage, PaintsEachWrapMode) {
  const QByteArray bytes = EightColours();
  // (mode, point in the 40×30 control, palette index seen there or -1 for nothing drawn).
  const struct { TImageWrapMode mode; int x, y, index; } cases[] = {
      {TImageWrapMode::Original, 0, 0, 0},  {TImageWrapMode::Original, 3, 1, 7}, {TImageWrapMode::Original, 10, 10, -1},
      {TImageWrapMode::Fit, 5, 2, -1},      {TImageWrapMode::Fit, 5, 7, 0},      {TImageWrapMode::Fit, 35, 22, 7},
      {TImageWrapMode::Stretch, 5, 5, 0},   {TImageWrapMode::Stretch, 35, 25, 7}, {TImageWrapMode::Stretch, 15, 20, 5},
      {TImageWrapMode::Tile, 4, 2, 0},      {TImageWrapMode::Tile, 39, 29, 7},   {TImageWrapMode::Tile, 6, 1, 6},
      {TImageWrapMode::Center, 18, 14, 0},  {TImageWrapMode::Center, 21, 15, 7}, {TImageWrapMode::Center, 17, 14, -1},
      {TImageWrapMode::Place, 18, 14, 0},   {TImageWrapMode::Place, 21, 15, 7},  {TImageWrapMode::Place, 22, 14, -1},
  };
  // Fit scales by min(40/4, 30/2) = 10 to 40×20 and starts at y 5, so (5, 2) is empty. Stretch
  // makes each pixel 10×15, so (15, 20) is column 1 of row 1, index 5. Tile takes remainders: (6,
  // 1) is column 2 of row 1, index 6. Center starts at (18, 14), and Place does the same for a
  // picture that fits.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " at " << c.x << "," << c.y);
    TGIFImage image;
    image.SetBounds(0, 0, 40, 30);
    // Smoothing would blend neighbouring colours in the enlarged modes, and the exact comparisons
    // below would fail.
    image.SetDisableInterpolation(true);
    image.SetWrapMode(c.mode);
    LoadBytes(image, bytes);
    QImage canvas(40, 30, QImage::Format_ARGB32);
    canvas.fill(0);
    {
      // The painter lives in its own block so that it has finished with the canvas before pixels
      // are read.
      QPainter p(&canvas);
      image.Paint(p);
    }
    EXPECT_EQ(canvas.pixel(c.x, c.y), Colour(c.index));
  }
}

TEST(GifImage, FillPaintsUnderThePicture) {
  TGIFImage image;
  image.SetBounds(0, 0, 40, 30);
  image.SetWrapMode(TImageWrapMode::Center);
  image.Fill()->SetKind(TBrushKind::Solid);
  image.Fill()->SetColor(0xFF102030);
  LoadBytes(image, EightColours());
  QImage canvas(40, 30, QImage::Format_ARGB32);
  canvas.fill(0);
  {
    QPainter p(&canvas);
    image.Paint(p);
  }
  // The centred picture covers x 18 to 21 and y 14 to 15, so this point shows the fill alone,
  // while the next check shows the picture on top of it.
  EXPECT_EQ(canvas.pixel(1, 1), 0xFF102030u);
  EXPECT_EQ(canvas.pixel(18, 14), Colour(0));
}

TEST(GifImage, DesignTimeShowsAFrameAndNeverPlays) {
  TUIClockScope clock;
  TGIFImage image;
  image.SetBounds(0, 0, 40, 30);
  image.SetDesigning(true);
  LoadBytes(image, ThreeFrames());
  image.Play();
  EXPECT_FALSE(image.IsPlaying());
  QImage canvas(40, 30, QImage::Format_ARGB32);
  canvas.fill(0);
  {
    QPainter p(&canvas);
    image.Paint(p);
  }
  // The dashed frame runs down the left edge, beside the fitted picture (x 5 .. 35).
  int framed = 0;
  for (int y = 0; y < 30; ++y)
    if (qAlpha(canvas.pixel(0, y)) > 0) {
      ++framed;
      EXPECT_EQ(qRed(canvas.pixel(0, y)), qGreen(canvas.pixel(0, y))) << y;  // grey
    }
  // The limits are loose on purpose: the count only has to show that there are dashes and gaps,
  // not how long they are.
  EXPECT_GT(framed, 5);
  EXPECT_LT(framed, 30);  // dashed, not solid
  EXPECT_EQ(canvas.pixel(20, 15), kFrameColour[0]);

  TGIFImage running;
  running.SetBounds(0, 0, 40, 30);
  LoadBytes(running, ThreeFrames());
  QImage plain(40, 30, QImage::Format_ARGB32);
  plain.fill(0);
  {
    QPainter p(&plain);
    running.Paint(p);
  }
  EXPECT_EQ(plain.pixel(0, 10), 0u);  // no frame when running
}

// The design frame belongs to the designer's surface: a locked control and a screenshot show none.
TEST(GifImage, NoDesignFrameWhenLockedOrInAScreenshot) {
  TGIFImage image;
  image.SetBounds(0, 0, 40, 30);
  image.SetDesigning(true);
  LoadBytes(image, ThreeFrames());
  // Counts the rows whose leftmost pixel was painted. The 2×2 picture is fitted to 30×30 from x 5,
  // so column 0 can only be touched by the design frame. The image is captured by reference, so
  // each call sees its current state.
  const auto framedRows = [&] {
    QImage canvas(40, 30, QImage::Format_ARGB32);
    canvas.fill(0);
    {
      QPainter p(&canvas);
      image.Paint(p);
    }
    int framed = 0;
    for (int y = 0; y < 30; ++y) framed += qAlpha(canvas.pixel(0, y)) > 0;
    return framed;
  };
  EXPECT_GT(framedRows(), 5);
  image.SetLocked(true);
  EXPECT_EQ(framedRows(), 0);
  image.SetLocked(false);
  const QImage shot = image.MakeScreenshot();
  ASSERT_EQ(shot.width(), 40);
  for (int y = 0; y < 30; ++y) EXPECT_EQ(qAlpha(shot.pixel(0, y)), 0) << y;
  // The mark that painting goes to another surface must be gone after the screenshot, or the
  // designer would lose its frame from then on; the last check confirms that it is back.
  EXPECT_FALSE(TControl::PaintingElsewhere());
  EXPECT_GT(framedRows(), 5);
}

TEST(GifImage, LoadedHiddenOrWithoutAutoPlayStaysStopped) {
  const struct { const char* name; const char* extra; bool playing; } cases[] = {
      {"visible with AutoPlay", "", true},
      {"hidden", "    Visible = False\r\n", false},
      {"AutoPlay off", "    AutoPlay = False\r\n", false},
  };
  TGIFImage source;
  LoadBytes(source, ThreeFrames());
  QString hex;
  for (char c : source.GIFData()->Bytes().Bytes().toHex().toUpper()) hex += QChar(c);
  // Each case adds one line to the same form text, placed before the GIF data. Visibility and
  // AutoPlay are therefore known when the data arrives, and playback starts only if both allow it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TUIClockScope clock;
    const QString text = QStringLiteral("object Form1: TForm\r\n  object Gif1: TGIFImage\r\n") +
                         QString::fromUtf8(c.extra) + QStringLiteral("    GIFData.GIF = {") + hex +
                         QStringLiteral("}\r\n  end\r\nend\r\n");
    TForm form;
    TFormText ft;
    ft.Read(text, &form);
    EXPECT_TRUE(ft.Errors.isEmpty()) << ft.Errors.join('\n').toStdString();
    auto* image = dynamic_cast<TGIFImage*>(form.FindComponent(QStringLiteral("Gif1")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GIFData()->FrameCount(), 3);
    EXPECT_EQ(image->IsPlaying(), c.playing);
  }
}

namespace {

// Counts repaint requests and passes them on, so the control behaves as usual while being watched.
struct CountingRepaints : TGIFImage {
  using TGIFImage::TGIFImage;
  void Repaint() override {
    ++repaints;
    TGIFImage::Repaint();
  }
  int repaints = 0;
};

QImage PaintAt(TGIFImage& image, int w, int h, qreal deviceScale) {
  // The canvas is sized in device pixels, but the painter works in units: 40×30 at scale 2 makes
  // an 80×60 image. Callers that use pixel() therefore read device positions.
  QImage canvas(int(w * deviceScale), int(h * deviceScale), QImage::Format_ARGB32);
  canvas.setDevicePixelRatio(deviceScale);
  canvas.fill(0);
  QPainter p(&canvas);
  image.Paint(p);
  return canvas;
}

}  // namespace

TEST(GifImage, ScaleChangesRepaintUntilDestroyed) {
  // Compared with the count at the start and not with 0, as other subscribers may exist by then.
  const int before = TScaleChangedMessage::SubscriberCount();
  {
    TForm form(nullptr);
    CountingRepaints image(&form);
    EXPECT_GT(image.ScaleChangedId(), 0);
    EXPECT_EQ(TScaleChangedMessage::SubscriberCount(), before + 1);
    EXPECT_FLOAT_EQ(image.ScreenScale(), float(form.Peer()->devicePixelRatioF()));
    EXPECT_FALSE(image.AcceptsControls());
    const int repaints = image.repaints;
    TScaleChangedMessage::Send();
    EXPECT_EQ(image.repaints, repaints + 1);
  }
  EXPECT_EQ(TScaleChangedMessage::SubscriberCount(), before);
  TScaleChangedMessage::Send();  // nobody left to hear it
  // An image without a form has no window to ask, so its scale is 1.
  TGIFImage loose;
  EXPECT_FLOAT_EQ(loose.ScreenScale(), 1.0f);
}

TEST(GifImage, DrawsOnDevicePixels) {
  const QByteArray bytes = EightColours();
  TGIFImage image;
  image.SetDisableInterpolation(true);
  LoadBytes(image, bytes);
  image.SetBounds(0, 0, 40, 30);
  // At two device pixels a unit, Original and Tile put one bitmap pixel on one device pixel.
  image.SetWrapMode(TImageWrapMode::Original);
  QImage twice = PaintAt(image, 40, 30, 2);
  EXPECT_EQ(twice.pixel(3, 1), Colour(7));
  EXPECT_EQ(twice.pixel(2, 0), Colour(2));
  // The bitmap is four pixels wide and ends at device column 3. Had it been drawn in units, it
  // would cover eight columns and this point would be coloured.
  EXPECT_EQ(twice.pixel(4, 0), 0u);
  EXPECT_EQ(twice.pixel(0, 2), 0u);
  image.SetWrapMode(TImageWrapMode::Tile);
  twice = PaintAt(image, 40, 30, 2);
  EXPECT_EQ(twice.pixel(4, 0), Colour(0));
  // The last device pixel: 79 leaves 3 when divided by 4 and 59 leaves 1 when divided by 2, which
  // is index 7.
  EXPECT_EQ(twice.pixel(79, 59), Colour(7));
  // Fit in 41 × 30: the picture is 41 × 20.5 from y 4.75; its edges land on whole pixels.
  image.SetBounds(0, 0, 41, 30);
  image.SetWrapMode(TImageWrapMode::Fit);
  const QImage once = PaintAt(image, 41, 30, 1);
  // The edges at 4.75 and 25.25 round to 5 and 25, so rows 5 to 24 are covered. Rows 4 and 25 must
  // stay empty, with no half-transparent border.
  EXPECT_EQ(once.pixel(20, 4), 0u);
  EXPECT_EQ(once.pixel(0, 5), Colour(0));
  EXPECT_EQ(once.pixel(40, 24), Colour(7));
  EXPECT_EQ(once.pixel(20, 25), 0u);
}
