/*
 * Turns GIF, WebP or Lottie bytes into a decoded picture, plays it and paints the current frame in
 * a control. Loading ends in DecodeAnimatedImage, which picks a decoder by content, and Install
 * then swaps the result in and restarts playback. The position is a single progress value from 0
 * to 1 held by the animation object: clock ticks advance it, and the control turns it into a frame
 * number and repaints when that number changes. The loaded bytes are kept next to the decoded form
 * so that form streaming can write them out again.
 */
#include "platform/kit/media/animatedimage.h"

#include "platform/objtext/objidents.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/graphics/uiclock.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <rlottie.h>

#include <algorithm>
#include <cmath>

// GIF and WebP fill Frames and Starts, which have one entry each per frame; Lottie fills the
// renderer and LottieFrames instead. Size and Duration are set for both kinds.
struct TSkAnimatedImage::TDecoded {
  TSkAnimatedImageFormat Format = TSkAnimatedImageFormat::None;
  QSize Size;
  // GIF and WebP: the frames and when each starts (seconds from the start).
  QList<QImage> Frames;
  QList<double> Starts;
  double Duration = 0;
  // Lottie: rendered on demand; the last rendering is kept.
  std::unique_ptr<rlottie::Animation> Lottie;
  int LottieFrames = 0;
  // The cache is mutable because rendering goes through a const reference. Frame numbers start at
  // 0, so -1 matches no request and the first one renders.
  mutable int CachedFrame = -1;
  mutable QSize CachedSize;
  mutable QImage Cached;

  int FrameCount() const { return Format == TSkAnimatedImageFormat::Lottie ? LottieFrames : int(Frames.size()); }
};

namespace {

[[noreturn]] void Fail(const QString& message) { throw EInvalidGraphic(message); }

bool IsGif(const QByteArray& b) { return b.startsWith("GIF87a") || b.startsWith("GIF89a"); }
// A RIFF file has a four-byte length between the "RIFF" mark and the form type, hence the type at
// offset 8 and the minimum of 12 bytes.
bool IsWebP(const QByteArray& b) { return b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP"; }
// The first character that is not blank decides; empty or all-blank data gives false.
bool LooksLikeJson(const QByteArray& b) {
  for (char c : b) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '{';
  }
  return false;
}

// The product is taken in 64 bits so that two large sides cannot overflow an int. An empty size is
// refused with the same error.
void CheckFramePixels(const QSize& s) {
  if (s.isEmpty() || qint64(s.width()) * s.height() > kMaxAnimatedFramePixels)
    Fail(QStringLiteral("Animated image frame too large (%1 x %2)").arg(s.width()).arg(s.height()));
}

std::unique_ptr<TSkAnimatedImage::TDecoded> DecodeMovie(const QByteArray& bytes, TSkAnimatedImageFormat format) {
  const QByteArray qtFormat = format == TSkAnimatedImageFormat::GIF ? "gif" : "webp";
  {
    // The header's size, before any pixel is decoded.
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    QImageReader reader(&probe, qtFormat);
    if (!reader.canRead()) Fail(QStringLiteral("Unsupported or invalid image data"));
    const QSize s = reader.size();
    // A reader may not know the size before decoding; the check on each frame below then covers
    // it.
    if (s.isValid()) CheckFramePixels(s);
  }
  // Frames are read one after the other, once: a looping animation is not replayed here.
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, qtFormat);
  // Qt takes this limit in megabytes. Four bytes per pixel are shifted down to whole MiB, and 1 is
  // added for the part cut off: 10,000,000 pixels would be 40,000,000 bytes, 38 whole MiB, so a
  // limit of 39.
  reader.setAllocationLimit(int(kMaxAnimatedFramePixels * 4 >> 20) + 1);
  auto d = std::make_unique<TSkAnimatedImage::TDecoded>();
  d->Format = format;
  qint64 pixels = 0;
  double at = 0;
  while (reader.canRead()) {
    const QImage frame = reader.read();
    // A frame that fails to decode ends the loop, and the frames read before it are kept. If it
    // was the first, the empty list is refused below.
    if (frame.isNull()) break;
    CheckFramePixels(frame.size());
    pixels += qint64(frame.width()) * frame.height();
    // Tested before the frame is added, so a file with exactly the allowed number of frames still
    // loads.
    if (d->Frames.size() >= kMaxAnimatedFrames)
      Fail(QStringLiteral("Animated image has too many frames (more than %1)").arg(kMaxAnimatedFrames));
    // This bounds the sum over all frames, since they are all held in memory at once; the size
    // check above bounds a single frame.
    if (pixels > kMaxDecodedPixels) Fail(QStringLiteral("Animated image too large to decode"));
    if (d->Size.isEmpty()) d->Size = frame.size();
    d->Frames << frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    d->Starts << at;
    // Browsers treat delays under 20 ms as 100 ms; so do we.
    int delay = reader.nextImageDelay();
    if (delay < 20) delay = 100;
    // The frame's start was stored before its own delay is added. Delays of 50, 10 and 200 ms give
    // starts of 0, 0.05 and 0.15 s and a duration of 0.35 s, the 10 having become 100.
    at += delay / 1000.0;
  }
  if (d->Frames.isEmpty()) Fail(QStringLiteral("Unsupported or invalid image data"));
  d->Duration = at;
  return d;
}

// ---- Lottie assets ----
// The renderer reads the members of shapes in the order written, so the text is edited in
// place instead of being written anew: only image assets that name files are replaced.

qsizetype SkipSpace(const QByteArray& s, qsizetype i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  return i;
}

// The end of the JSON value starting at `i` (the text is known to be valid JSON).
qsizetype SkipValue(const QByteArray& s, qsizetype i) {
  i = SkipSpace(s, i);
  if (i >= s.size()) return i;
  if (s[i] == '"') {
    for (++i; i < s.size(); ++i) {
      // A backslash takes the next character with it, so an escaped quote does not end the string.
      if (s[i] == '\\') ++i;
      else if (s[i] == '"') return i + 1;
    }
    return i;
  }
  if (s[i] == '{' || s[i] == '[') {
    int depth = 0;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '"') {
        // Strings are skipped whole, so brackets inside them do not change the depth. The 1 is
        // taken off because the loop steps forward again.
        i = SkipValue(s, i) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return i + 1;
      }
    }
    return i;
  }
  while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']') ++i;
  // A number, true, false or null ends before the delimiter, which is left for the caller to read.
  return i;
}

}  // namespace

// Copies the text up to the root's "assets" array, then goes through the array element by element,
// and copies the rest unchanged. A root without such an array returns the text as it came. The
// scanner does not validate, so the caller must have parsed the text successfully first.
QByteArray WithoutFileAssets(const QByteArray& text) {
  // Find the root's "assets" member.
  qsizetype i = SkipSpace(text, 0);
  if (i >= text.size() || text[i] != '{') return text;
  ++i;
  qsizetype arrayStart = -1;
  while (true) {
    i = SkipSpace(text, i);
    if (i >= text.size() || text[i] != '"') return text;
    const qsizetype keyEnd = SkipValue(text, i);
    // Drops both quotes: for "fr" the value is 4 characters long, and 2 are taken from just after
    // the first quote.
    const QByteArray key = text.mid(i + 1, keyEnd - i - 2);
    i = SkipSpace(text, keyEnd);
    if (i >= text.size() || text[i] != ':') return text;
    i = SkipSpace(text, i + 1);
    if (key == "assets") {
      arrayStart = i;
      break;
    }
    i = SkipSpace(text, SkipValue(text, i));
    // No comma after a member means the object is at its end, so there is no "assets" to edit.
    if (i >= text.size() || text[i] != ',') return text;
    ++i;
  }
  if (arrayStart >= text.size() || text[arrayStart] != '[') return text;
  QByteArray out = text.left(arrayStart + 1);
  i = arrayStart + 1;
  while (true) {
    const qsizetype start = SkipSpace(text, i);
    if (start >= text.size()) return text;
    if (text[start] == ']') {
      out += text.mid(start);
      return out;
    }
    const qsizetype end = SkipValue(text, start);
    QByteArray element = text.mid(start, end - start);
    const QJsonDocument doc = QJsonDocument::fromJson(element);
    // Elements without a "p" member, such as precompositions holding layers, are copied byte for
    // byte, which keeps the order of their shape members.
    if (doc.isObject() && doc.object().contains(QStringLiteral("p"))) {
      QJsonObject a = doc.object();
      const QString p = a.value(QStringLiteral("p")).toString();
      // An image embedded as a data URI keeps its "p"; any other value is a file name and is
      // emptied. So "u":"img/","p":"x.png","e":0 becomes "u":"","p":"","e":1.
      if (!p.startsWith(QStringLiteral("data:"))) {
        a.insert(QStringLiteral("p"), QString());
        a.insert(QStringLiteral("e"), 1);
      }
      a.insert(QStringLiteral("u"), QString());
      // QJsonObject writes its members sorted by key, so the original order is lost here. This is
      // acceptable for an image asset, but not for shapes.
      element = QJsonDocument(a).toJson(QJsonDocument::Compact);
    }
    out += element;
    // Blanks between elements are dropped while the commas are carried over, so the array keeps
    // its number of elements.
    i = SkipSpace(text, end);
    if (i < text.size() && text[i] == ',') {
      out += ',';
      ++i;
    }
  }
}

namespace {

// The JSON is parsed in full first, because the in-place edit relies on valid text, and the
// declared size is checked before the renderer sees the data.
std::unique_ptr<TSkAnimatedImage::TDecoded> DecodeLottie(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    Fail(QStringLiteral("Unsupported or invalid image data"));
  const QJsonObject root = doc.object();
  if (!root.contains(QStringLiteral("layers")) || !root.contains(QStringLiteral("fr")))
    Fail(QStringLiteral("Unsupported or invalid image data"));
  // toInt gives 0 for a missing or non-numeric member, and the size check then refuses the file.
  const QSize declared(root.value(QStringLiteral("w")).toInt(), root.value(QStringLiteral("h")).toInt());
  CheckFramePixels(declared);
  const QByteArray json = WithoutFileAssets(bytes);
  auto d = std::make_unique<TSkAnimatedImage::TDecoded>();
  d->Format = TSkAnimatedImageFormat::Lottie;
  // The final false turns off rlottie's model cache, so each load parses its own text.
  d->Lottie = rlottie::Animation::loadFromData(json.toStdString(), std::string(), std::string(), false);
  if (!d->Lottie) Fail(QStringLiteral("Unsupported or invalid image data"));
  size_t w = 0, h = 0;
  d->Lottie->size(w, h);
  // Each side is bounded before it is narrowed to int; the product is checked just after.
  if (w == 0 || h == 0 || w > size_t(kMaxAnimatedFramePixels) || h > size_t(kMaxAnimatedFramePixels)) Fail(QStringLiteral("Unsupported or invalid image data"));
  d->Size = QSize(int(w), int(h));
  CheckFramePixels(d->Size);
  const size_t frames = d->Lottie->totalFrame();
  const double rate = d->Lottie->frameRate();
  // Written as !(rate > 0) so that NaN fails too. The rate is the divisor for the duration: 90
  // frames at 30 per second last 3 s.
  if (frames == 0 || !(rate > 0) || !std::isfinite(rate)) Fail(QStringLiteral("Unsupported or invalid image data"));
  if (frames > size_t(kMaxLottieFrames))
    Fail(QStringLiteral("Animated image has too many frames (more than %1)").arg(kMaxLottieFrames));
  d->LottieFrames = int(frames);
  d->Duration = double(frames) / rate;
  return d;
}

// An empty size asks for the animation's own size. The result is remembered in the decoded data,
// so repainting the same frame at the same size does not render again.
QImage RenderLottie(const TSkAnimatedImage::TDecoded& d, int frame, QSize size) {
  if (size.isEmpty()) size = d.Size;
  if (qint64(size.width()) * size.height() > kMaxAnimatedFramePixels) size = d.Size.scaled(size, Qt::KeepAspectRatio);
  if (frame == d.CachedFrame && size == d.CachedSize) return d.Cached;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels.
  image.fill(Qt::transparent);
  // The surface points straight at the image's pixels, so the image must outlive the rendering.
  // rlottie writes premultiplied ARGB, which matches the image format, and needs the line length
  // in bytes.
  rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(size.width()), size_t(size.height()),
                           size_t(image.bytesPerLine()));
  d.Lottie->renderSync(size_t(frame), surface, true);
  d.CachedFrame = frame;
  d.CachedSize = size;
  // QImage shares its pixels until one holder writes, so keeping and returning it costs no copy.
  d.Cached = image;
  return image;
}

}  // namespace

// Returns a complete result or throws EInvalidGraphic, never null. The length is checked before
// any decoder runs.
std::unique_ptr<TSkAnimatedImage::TDecoded> DecodeAnimatedImage(const QByteArray& bytes) {
  if (bytes.size() > kMaxAnimatedImageBytes)
    Fail(QStringLiteral("Animated image data too large (more than %1 bytes)").arg(kMaxAnimatedImageBytes));
  if (IsGif(bytes)) return DecodeMovie(bytes, TSkAnimatedImageFormat::GIF);
  if (IsWebP(bytes)) return DecodeMovie(bytes, TSkAnimatedImageFormat::WebP);
  if (LooksLikeJson(bytes)) return DecodeLottie(bytes);
  Fail(QStringLiteral("Unsupported or invalid image data"));
}

// ---- animation ----

TSkAnimatedImageAnimation::TSkAnimatedImageAnimation(TSkAnimatedImage* image) : FImage(image) {}

// The clock's callback holds a bare pointer to this object, so the subscription must not outlive
// it.
TSkAnimatedImageAnimation::~TSkAnimatedImageAnimation() { TUIClock::Unsubscribe(FClockId); }

// Zero when nothing is loaded, which Start and Frame both take as nothing to play.
double TSkAnimatedImageAnimation::Duration() const { return FImage && FImage->FDecoded ? FImage->FDecoded->Duration : 0; }

void TSkAnimatedImageAnimation::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  if (v)
    Start();
  else
    Stop();
}

// NaN and infinities become 0 before the clamp, because clamp would let NaN through. The image is
// told only when the value really changes.
void TSkAnimatedImageAnimation::SetProgress(double v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, 0.0, 1.0);
  if (v == FProgress) return;
  FProgress = v;
  if (FImage) FImage->ProgressChanged();
}

// Does nothing while already running, with nothing loaded or with a single frame. Enabling the
// animation before a load is therefore harmless: Install calls Start again once there is data.
void TSkAnimatedImageAnimation::Start() {
  if (FClockId != 0 || Duration() <= 0) return;
  if (FImage && FImage->FDecoded && FImage->FDecoded->FrameCount() < 2) return;
  // A finished run that does not loop starts over; one stopped midway goes on from where it was.
  if (!FLoop && FProgress >= 1) SetProgress(0);
  // Makes the first tick only record the time, so the pause before it does not count as playing
  // time.
  FLastTick = -1;
  FClockId = TUIClock::Subscribe([this](double now) { Frame(now); });
}

void TSkAnimatedImageAnimation::Stop() {
  TUIClock::Unsubscribe(FClockId);
  FClockId = 0;
}

// Adds the elapsed share of the duration to the progress. With a duration of 2 s and speed 1, a
// tick 0.5 s after the last moves 0.9 to 1.15, which wraps to 0.15 when looping and otherwise ends
// at 1.
void TSkAnimatedImageAnimation::Frame(double now) {
  if (FLastTick < 0) {
    FLastTick = now;
    return;
  }
  const double d = Duration();
  if (d <= 0) {
    Stop();
    return;
  }
  double p = FProgress + (now - FLastTick) * FSpeed / d;
  FLastTick = now;
  if (p >= 1) {
    if (FLoop) {
      p = std::fmod(p, 1.0);
    } else {
      // The last frame is shown and the clock released before the event, so a handler may call
      // Start to play again. Nothing here is touched after the handler returns.
      SetProgress(1);
      Stop();
      OnFinish.Invoke(FImage);
      return;
    }
  }
  SetProgress(p);
}

// Enabled is set last, so that a start it causes already sees the copied loop, speed and progress.
// OnFinish is not copied.
void TSkAnimatedImageAnimation::Assign(const TPersistent* source) {
  if (auto* a = dynamic_cast<const TSkAnimatedImageAnimation*>(source)) {
    SetLoop(a->FLoop);
    SetSpeed(a->FSpeed);
    SetProgress(a->FProgress);
    SetEnabled(a->FEnabled);
    return;
  }
  TPersistent::Assign(source);
}

QV_CLASS(TSkAnimatedImageAnimation, TPersistent)
  .Property("Enabled", &TSkAnimatedImageAnimation::Enabled, &TSkAnimatedImageAnimation::SetEnabled).Published().Default(true)
  .Property("Loop", &TSkAnimatedImageAnimation::Loop, &TSkAnimatedImageAnimation::SetLoop).Published().Default(true)
  .Property("Progress", &TSkAnimatedImageAnimation::Progress, &TSkAnimatedImageAnimation::SetProgress).Published().Default(0.0)
  .Property("Speed", &TSkAnimatedImageAnimation::Speed, &TSkAnimatedImageAnimation::SetSpeed).Published().Default(1.0)
  .Property("Running", &TSkAnimatedImageAnimation::Running)
  .Property("Duration", &TSkAnimatedImageAnimation::Duration)
  .Property("OnFinish", &TSkAnimatedImageAnimation::OnFinish, &TSkAnimatedImageAnimation::OnFinish).Published()
  .Method("Start", &TSkAnimatedImageAnimation::Start)
  .Method("Stop", &TSkAnimatedImageAnimation::Stop)
QV_END_CLASS

// ---- control ----

TSkAnimatedImage::TSkAnimatedImage(TComponent* AOwner)
    : TControl(AOwner), FAnimation(std::make_unique<TSkAnimatedImageAnimation>(this)) {
  SetBounds(0, 0, 100, 100);
  Size()->SetPlatformDefault(true);
}

TSkAnimatedImage::~TSkAnimatedImage() {
  FAnimation->Stop();
  // Without its image the animation reports a duration of 0 and notifies nobody, so it cannot
  // reach the control during teardown.
  FAnimation->FImage = nullptr;
}

void TSkAnimatedImage::LoadFromFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
  if (f.size() > kMaxAnimatedImageBytes)
    Fail(QStringLiteral("Animated image data too large (more than %1 bytes)").arg(kMaxAnimatedImageBytes));
  // Reading one byte past the limit lets the decoder's length check catch a file that grew after
  // its size was tested.
  LoadFromData(f.read(kMaxAnimatedImageBytes + 1));
}

// Loads from the stream's current position to its end. A null stream is ignored and the current
// picture stays.
void TSkAnimatedImage::LoadFromStream(TStream* stream) {
  if (!stream) return;
  const qint64 left = stream->Size() - stream->Position();
  if (left > kMaxAnimatedImageBytes)
    Fail(QStringLiteral("Animated image data too large (more than %1 bytes)").arg(kMaxAnimatedImageBytes));
  LoadFromData(stream->ReadRemaining());
}

// Decoding finishes before Install is entered, so data that fails leaves the old picture and its
// playback as they were.
void TSkAnimatedImage::LoadFromData(const QByteArray& bytes) { Install(DecodeAnimatedImage(bytes), bytes); }

void TSkAnimatedImage::Install(std::unique_ptr<TDecoded> decoded, const QByteArray& bytes) {
  // The old subscription must go first, because Start returns at once while one exists.
  FAnimation->Stop();
  FDecoded = std::move(decoded);
  FSource = bytes;
  FShownFrame = -1;
  // Set directly instead of through SetProgress, which would call back into the control; the
  // repaint below covers the change.
  FAnimation->FProgress = 0;
  if (FAnimation->Enabled()) FAnimation->Start();
  Repaint();
}

// Enabled is left as it is, so the next load plays again if it was on.
void TSkAnimatedImage::Clear() {
  FAnimation->Stop();
  FDecoded.reset();
  FSource.clear();
  FAnimation->FProgress = 0;
  Repaint();
}

void TSkAnimatedImage::SetWrapMode(TSkAnimatedImageWrapMode v) {
  FWrapMode = v;
  Repaint();
}

TSkAnimatedImageFormat TSkAnimatedImage::Format() const { return FDecoded ? FDecoded->Format : TSkAnimatedImageFormat::None; }
int TSkAnimatedImage::FrameCount() const { return FDecoded ? FDecoded->FrameCount() : 0; }
QSize TSkAnimatedImage::ImageSize() const { return FDecoded ? FDecoded->Size : QSize(); }

// The frame for the current progress, or -1 with nothing loaded.
int TSkAnimatedImage::CurrentFrame() const {
  const int n = FrameCount();
  if (n == 0) return -1;
  // Lottie frames all last equally long. With 60 frames a progress of 0.5 gives frame 30, and a
  // progress of 1 would give 60, so it is held at 59.
  if (FDecoded->Format == TSkAnimatedImageFormat::Lottie) return std::min(n - 1, int(std::floor(FAnimation->Progress() * n)));
  // Decoded frames follow their own delays: the last one started by the time Progress means.
  const double t = FAnimation->Progress() * FDecoded->Duration;
  // Finds the first start after t and steps back one. With starts 0, 0.05 and 0.15 and a duration
  // of 0.35, a progress of 0.3 means 0.105 s and gives frame 1. The tiny addition keeps rounding
  // from missing a start that t falls on exactly.
  const auto it = std::upper_bound(FDecoded->Starts.begin(), FDecoded->Starts.end(), t + 1e-9);
  return std::clamp(int(it - FDecoded->Starts.begin()) - 1, 0, n - 1);
}

// Several ticks usually fall within one frame, so a repaint is asked for only when the frame
// number differs from the last one.
void TSkAnimatedImage::ProgressChanged() {
  const int f = CurrentFrame();
  if (f == FShownFrame) return;
  FShownFrame = f;
  Repaint();
}

// An empty size means the picture's own size. A decoded frame is stretched to the size asked for,
// while a Lottie frame keeps its proportions inside it.
QImage TSkAnimatedImage::FrameImage(QSize size) const {
  const int f = CurrentFrame();
  if (f < 0) return QImage();
  if (FDecoded->Format == TSkAnimatedImageFormat::Lottie) return RenderLottie(*FDecoded, f, size);
  const QImage& img = FDecoded->Frames[f];
  if (size.isEmpty() || size == img.size()) return img;
  return img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QRectF TSkAnimatedImage::ImageRect() const {
  const QSizeF b = ImageSize();
  const QRectF r = LocalRect();
  // Also keeps the divisions below from dividing by zero.
  if (b.isEmpty() || r.isEmpty()) return QRectF();
  auto centred = [&](QSizeF s) { return QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()); };
  switch (FWrapMode) {
    case TSkAnimatedImageWrapMode::Original: return QRectF(QPointF(0, 0), b);
    case TSkAnimatedImageWrapMode::OriginalCenter: return centred(b);
    case TSkAnimatedImageWrapMode::Stretch: return r;
    // The larger ratio fills the control and lets the rest overflow. A 200 x 100 image in a 100 x
    // 100 control stays 200 x 100 and loses 50 on each side; Fit takes the smaller ratio and shows
    // it at 100 x 50.
    case TSkAnimatedImageWrapMode::FitCrop: return centred(b * std::max(r.width() / b.width(), r.height() / b.height()));
    case TSkAnimatedImageWrapMode::Place:
      // Place never enlarges: an image that fits keeps its size, and a larger one is shrunk as in
      // Fit.
      if (b.width() <= r.width() && b.height() <= r.height()) return centred(b);
      [[fallthrough]];
    case TSkAnimatedImageWrapMode::Fit:
    default: return centred(b * std::min(r.width() / b.width(), r.height() / b.height()));
  }
}

void TSkAnimatedImage::Paint(QPainter& painter) {
  if (!FDecoded) return;
  const QRectF target = ImageRect();
  if (target.isEmpty()) return;
  painter.save();
  // Original, OriginalCenter and FitCrop can give a rectangle larger than the control.
  painter.setClipRect(LocalRect());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (FDecoded->Format == TSkAnimatedImageFormat::Lottie) {
    // Vector frames render at the size they are shown.
    const QSize px = target.size().toSize().boundedTo(QSize(4096, 4096));
    // A target that rounds to zero pixels is rendered at 1 x 1, because an empty size would mean
    // the full natural size. Above 4096 a side the rendering is scaled up to the target.
    painter.drawImage(target, FrameImage(px.isEmpty() ? QSize(1, 1) : px));
  } else {
    painter.drawImage(target, FrameImage());
  }
  painter.restore();
}

QV_CLASS(TSkAnimatedImage, TControl)
  .Factory(ComponentFactory<TSkAnimatedImage>())
  .Constructor("Create", [](TComponent* AOwner) { return new TSkAnimatedImage(AOwner); }).Params({"AOwner"})
  .Property("Animation", &TSkAnimatedImage::Animation, &TSkAnimatedImage::SetAnimation).Published()
  .Property("WrapMode", &TSkAnimatedImage::WrapMode, &TSkAnimatedImage::SetWrapMode).Published()
      .Default(int(TSkAnimatedImageWrapMode::Fit))
  .Property("FrameCount", &TSkAnimatedImage::FrameCount)
  .Method("LoadFromFile", &TSkAnimatedImage::LoadFromFile).Params({"AFileName"})
  .Method("Clear", &TSkAnimatedImage::Clear)
QV_END_CLASS

namespace {
// The loaded data travels in form text as "Data" binary.
[[maybe_unused]] const bool gStreamed = [] {
  // Runs during static initialisation; the constant exists only to make that happen.
  RegisterObjBinaryProperty(TSkAnimatedImage::StaticClass(),
                            TObjBinaryProperty{QStringLiteral("Data"),
                                               [](const TObject* o, QByteArray& data) {
                                                 auto* img = dynamic_cast<const TSkAnimatedImage*>(o);
                                                 // Returning false reports that there is no data when
                                                 // nothing is loaded.
                                                 if (!img || img->Source().isEmpty()) return false;
                                                 // These are the bytes as they were loaded, so saving
                                                 // a form does not encode the picture again.
                                                 data = img->Source();
                                                 return true;
                                               },
                                               [](TObject* o, const QByteArray& data) {
                                                 // Goes through the normal load, so streamed data
                                                 // meets the same limits and throws the same errors
                                                 // as a file.
                                                 if (auto* img = dynamic_cast<TSkAnimatedImage*>(o)) img->LoadFromData(data);
                                               }});
  return true;
}();
}  // namespace
