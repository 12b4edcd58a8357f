/*
 * Shows an animated GIF in a control: a timer steps through the frames, the active one is rendered
 * into a bitmap, and Paint places that bitmap by the wrap mode. Play starts the timer, and each
 * Tick moves FActiveFrame on, shows that frame and sets the interval for the next. New data stops
 * playback and returns to frame 0, while showing or hiding the control can start or stop it.
 * During loading, the frame index is only stored and nothing is rendered; Loaded then brings the
 * display up to date.
 */
#include "components/media/gifimage.h"

#include "platform/objtext/objidents.h"
#include "platform/rtl/streams.h"
#include "platform/ui/form.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The playback timer: its tick is the control's.
class TGIFPlayer : public TTimer {
public:
  explicit TGIFPlayer(std::function<void()> tick) : TTimer(nullptr), FTick(std::move(tick)) {}

protected:
  void DoOnTimer() override { FTick(); }

private:
  std::function<void()> FTick;
};

// The scale of the scene the control is created in: the owner's form window (the owner
// itself when it is a form); 1 without one.
float SceneScale(TComponent* owner) {
  auto* control = dynamic_cast<TControl*>(owner);
  if (!control) return 1;
  TControl* scene = dynamic_cast<TForm*>(control) ? control : control->ParentForm();
  if (!scene || !scene->Peer()) return 1;
  const double scale = scene->Peer()->devicePixelRatioF();
  return scale > 0 ? float(scale) : 1.0f;
}

// The rectangle with its edges moved to the nearest device pixels (as the painter maps it);
// left as it is under a rotation or shear.
QRectF SnapToDevice(const QRectF& r, const QTransform& device) {
  // Each edge is rounded by itself, so the size can change slightly: at a scale of 1.5, a right
  // edge at 101 maps to 151.5, rounds to 152 and comes back as 101.33.
  if (device.type() > QTransform::TxScale || !device.isInvertible()) return r;
  const QRectF d = device.mapRect(r);
  const QRectF snapped(QPointF(std::round(d.left()), std::round(d.top())),
                       QPointF(std::round(d.right()), std::round(d.bottom())));
  return device.inverted().mapRect(snapped);
}

}  // namespace

// One function shared by all controls. When set, its result in milliseconds replaces the measured
// render time in Tick, which makes the intervals predictable.
std::function<double()>& TGIFImage::RenderTimer() {
  static std::function<double()> timer;
  return timer;
}

TGIFImage::TGIFImage(TComponent* AOwner)
    : TControl(AOwner),
      FBitmap(std::make_unique<TBitmap>()),
      FFill(std::make_unique<TBrush>(TBrushKind::None, 0xFFFFFFFF)),
      FGIFData(std::make_unique<TGIFImageData>(this)),
      FPlayer(std::make_unique<TGIFPlayer>([this] { Tick(); })) {
  RegisterMediaClasses();
  FPlayer->SetEnabled(false);
  FFill->OnChanged = [this] { Repaint(); };
  FBitmap->OnChange = [this] { Repaint(); };
  FWasVisible = Visible();
  SetBounds(0, 0, 100, 100);
  FScreenScale = SceneScale(AOwner);
  FScaleChangedId = TScaleChangedMessage::Subscribe([this] { Repaint(); });
}

TGIFImage::~TGIFImage() {
  // The message, the timer and the change handlers all call into this object, so they are cut off
  // before its members are destroyed.
  TScaleChangedMessage::Unsubscribe(FScaleChangedId);
  FPlayer->SetEnabled(false);
  FBitmap->OnChange = nullptr;
  FFill->OnChanged = nullptr;
}

void TGIFImage::SetDisableInterpolation(bool v) {
  if (v == FDisableInterpolation) return;
  FDisableInterpolation = v;
  Repaint();
}

void TGIFImage::SetWrapMode(TImageWrapMode v) {
  if (v == FWrapMode) return;
  FWrapMode = v;
  Repaint();
}

void TGIFImage::Play() {
  if (IsDesigning() || IsPlaying() || IsEmpty() || FGIFData->FrameCount() < 2) return;
  // The first tick comes after the shown frame's own delay, so frame 0 is shown for its time.
  int frame = std::clamp(FActiveFrame, 0, FGIFData->FrameCount() - 1);
  if (!FLoop && frame == FGIFData->FrameCount() - 1) {
    // Played to the end before: start over from the first frame.
    FActiveFrame = frame = 0;
    ShowActiveFrame();
  }
  const TGIFData::TGIFFrame* f = FGIFData->GetFrame(frame);
  const double delay = f ? f->Delay() : 0;
  // A speed of 2 turns a delay of 100 ms into 50. The minimum of 1 covers frames whose delay is 0.
  FPlayer->SetInterval(quint32(std::max<qint64>(1, std::llround(delay / FSpeed))));
  FPlayer->SetEnabled(true);
  DoPlay();
}

// OnStop is invoked even if nothing was playing; SetIsPlaying and VisibleChanged check that before
// they call this.
void TGIFImage::Stop() {
  FPlayer->SetEnabled(false);
  DoStop();
}

void TGIFImage::SetIsPlaying(bool v) {
  if (v == IsPlaying()) return;
  if (v)
    Play();
  else
    Stop();
}

void TGIFImage::Tick() {
  const int count = FGIFData->FrameCount();
  // The index is clamped before the step. With 3 frames, 2 leads to 3, which is past the end: a
  // looping control goes to 0, any other stops.
  const int next = std::max(0, std::min(FActiveFrame, count - 1)) + 1;
  if (next >= count) {
    if (!FLoop) {
      // The last frame stays shown and active; a later Play starts over from frame 0.
      FPlayer->SetEnabled(false);
      DoStop();
      return;
    }
    FActiveFrame = 0;
  } else {
    FActiveFrame = next;
  }
  QElapsedTimer watch;
  watch.start();
  ShowActiveFrame();
  // The render time comes off the frame's delay to keep the pace: a delay of 100 ms with 20 spent,
  // at speed 2, gives an interval of 40. A render slower than the delay gives the minimum of 1.
  const double took = RenderTimer() ? RenderTimer()() : double(watch.nsecsElapsed()) / 1e6;
  const TGIFData::TGIFFrame* f = FGIFData->GetFrame(FActiveFrame);
  const double delay = f ? f->Delay() : 0;
  FPlayer->SetInterval(quint32(std::max<qint64>(1, std::llround((delay - took) / FSpeed))));
}

void TGIFImage::ShowActiveFrame() {
  QImage picture;
  FGIFData->Render(FActiveFrame, picture);
  FBitmap->SetImage(picture);
  Repaint();
}

void TGIFImage::SetActiveFrame(qint32 v) {
  // The frames may not have been read yet, so the value is kept as it is and Loaded clamps it.
  if (IsLoading()) {
    FActiveFrame = v;
    return;
  }
  const int count = FGIFData->FrameCount();
  FActiveFrame = count > 0 ? std::clamp(v, 0, count - 1) : 0;
  if (count > 0) ShowActiveFrame();
}

// Disables the timer directly, so OnStop is not invoked, and does not consult AutoPlay. A document
// without frames shrinks the bitmap to nothing, so that the old picture does not stay. During
// loading only OnChange is invoked.
void TGIFImage::DataChanged() {
  if (!IsLoading()) {
    FPlayer->SetEnabled(false);
    FActiveFrame = 0;
    if (FGIFData->FrameCount() > 0)
      ShowActiveFrame();
    else {
      FBitmap->SetSize(0, 0);
      Repaint();
    }
  }
  DoChange();
}

void TGIFImage::Loaded() {
  TControl::Loaded();
  // Taken over here so that the visibility just loaded is not reported later as a change, which
  // would render the frame again and could start playback.
  FWasVisible = Visible();
  if (IsEmpty() || FGIFData->FrameCount() == 0) return;
  FActiveFrame = std::clamp(FActiveFrame, 0, FGIFData->FrameCount() - 1);
  ShowActiveFrame();
  if (Visible() && FAutoPlay) Play();
}

void TGIFImage::UpdatePeerVisibility() {
  TControl::UpdatePeerVisibility();
  if (Visible() != FWasVisible) {
    FWasVisible = Visible();
    VisibleChanged(FWasVisible);
  }
}

// Hiding stops playback; showing starts it again only with AutoPlay, from the frame where it
// stopped unless Play has to start over.
void TGIFImage::VisibleChanged(bool visible) {
  if (IsLoading()) return;
  if (visible) {
    if (IsEmpty() || FGIFData->FrameCount() == 0) return;
    FActiveFrame = std::clamp(FActiveFrame, 0, FGIFData->FrameCount() - 1);
    ShowActiveFrame();
    if (FAutoPlay) Play();
  } else if (IsPlaying()) {
    Stop();
  }
}

void TGIFImage::DoPlay() { OnPlay.Invoke(this); }
void TGIFImage::DoStop() { OnStop.Invoke(this); }
void TGIFImage::DoChange() { OnChange.Invoke(this); }

// Where the frame goes in the local rectangle r; `device` maps local units to device pixels.
QRectF TGIFImage::ImageRect(const QRectF& r, const QTransform& device) const {
  // The size b allows for the bitmap's own scale: 200 pixels at a scale of 2 count as 100. Center,
  // Original and Tile use the plain pixel counts instead.
  const double scale = FBitmap->BitmapScale() > 0 ? FBitmap->BitmapScale() : 1;
  const QSizeF b(FBitmap->Width() / scale, FBitmap->Height() / scale);
  if (b.isEmpty()) return QRectF();
  auto centred = [&](QSizeF s) {
    return SnapToDevice(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                        device);
  };
  switch (FWrapMode) {
    case TImageWrapMode::Original:
    case TImageWrapMode::Tile: {
      // One bitmap pixel on one device pixel.
      const double sx = std::abs(device.m11()) > 0 ? std::abs(device.m11()) : 1;
      const double sy = std::abs(device.m22()) > 0 ? std::abs(device.m22()) : 1;
      // At a device scale of 2, a bitmap 100 pixels wide gets 50 local units and so covers 100
      // device pixels.
      return SnapToDevice(QRectF(r.topLeft(), QSizeF(FBitmap->Width() / sx, FBitmap->Height() / sy)), device);
    }
    case TImageWrapMode::Stretch: return r;
    case TImageWrapMode::Center: return centred(QSizeF(FBitmap->Width(), FBitmap->Height()));
    case TImageWrapMode::Place:
      // A frame that fits keeps its size; a larger one is shrunk by the Fit case.
      if (b.width() <= r.width() && b.height() <= r.height()) return centred(b);
      [[fallthrough]];
    case TImageWrapMode::Fit:
    default: {
      // The smaller ratio keeps the whole frame inside: 200 × 50 in 100 × 100 gives k = 0.5 and a
      // picture of 100 × 25. The empty check above rules out a division by zero.
      const double k = std::min(r.width() / b.width(), r.height() / b.height());
      return centred(b * k);
    }
  }
}

void TGIFImage::Paint(QPainter& painter) {
  const QRectF r = LocalRect();
  const double opacity = AbsoluteOpacity();
  painter.save();
  // The brush takes the opacity itself, so the fill comes before the painter's opacity is lowered;
  // the other way round it would be applied twice.
  if (FFill->Kind() != TBrushKind::None) painter.fillRect(r, FFill->ToQBrush(r, opacity));
  if (!FBitmap->IsEmpty()) {
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !FDisableInterpolation);
    const QImage& image = FBitmap->Image();
    const QRectF dest = ImageRect(r, painter.deviceTransform());
    if (FWrapMode == TImageWrapMode::Tile) {
      // Tiles are drawn pixel for pixel, so smoothing is off whatever FDisableInterpolation says.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      painter.setClipRect(r, Qt::IntersectClip);
      // A step of 0 would keep the loops from ending.
      if (dest.width() > 0 && dest.height() > 0)
        for (double y = r.top(); y < r.bottom(); y += dest.height())
          for (double x = r.left(); x < r.right(); x += dest.width())
            painter.drawImage(QRectF(QPointF(x, y), dest.size()), image);
    } else if (FWrapMode == TImageWrapMode::Original) {
      painter.setClipRect(r, Qt::IntersectClip);
      painter.drawImage(dest, image);
    } else {
      painter.drawImage(dest, image);
    }
  }
  painter.restore();
  // The design frame marks the bounds on the designer's own surface only: not on a locked
  // control, not in a screenshot.
  if (IsDesigning() && !Locked() && !PaintingElsewhere()) {
    painter.save();
    QPen pen{QColor::fromRgba(kDesignFrameColor)};
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half a unit inwards keeps the pen, one unit wide, within the bounds.
    painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
  }
  TControl::Paint(painter);
}

QStringList RegisterMediaClasses() {
  // The static is initialised once, so every constructor can call this and the property is still
  // registered a single time.
  static const bool done = [] {
    RegisterObjBinaryProperty(
        TGIFData::StaticClass(),
        TObjBinaryProperty{TGIFData::BinaryPropertyName(),
                           [](const TObject* o, QByteArray& data) {
                             auto* gif = dynamic_cast<const TGIFData*>(o);
                             // There is no ancestor to compare with here, so only an empty
                             // document is left out.
                             if (!gif || !gif->ShouldWriteBinary(nullptr)) return false;
                             data = gif->Bytes().Bytes();
                             return true;
                           },
                           [](TObject* o, const QByteArray& data) {
                             if (auto* gif = dynamic_cast<TGIFData*>(o)) {
                               TMemoryStream in(data);
                               gif->ReadBinary(in);
                             }
                           }});
    return true;
  }();
  (void)done;
  return {QStringLiteral("TGIFImage")};
}

// Bitmap is marked as not stored, since ShowActiveFrame can render it again from GIFData.
QV_CLASS(TGIFImage, TControl)
  .Factory(ComponentFactory<TGIFImage>())
  .Constructor("Create", [](TComponent* AOwner) { return new TGIFImage(AOwner); }).Params({"AOwner"})
  .Property("DisableInterpolation", &TGIFImage::DisableInterpolation, &TGIFImage::SetDisableInterpolation).Published().Default(false)
  .Property("AutoPlay", &TGIFImage::AutoPlay, &TGIFImage::SetAutoPlay).Published().Default(true)
  .Property("WrapMode", &TGIFImage::WrapMode, &TGIFImage::SetWrapMode).Published().Default(int(TImageWrapMode::Fit))
  .Property("Speed", &TGIFImage::Speed, &TGIFImage::SetSpeed).Published().StoredWhen(&TGIFImage::IsSpeedStored)
  .Property("Bitmap", &TGIFImage::Bitmap, &TGIFImage::SetBitmap).Stored(false)
  .Property("Fill", &TGIFImage::Fill, &TGIFImage::SetFill).Published()
  .Property("GIFData", &TGIFImage::GIFData, &TGIFImage::SetGIFData).Published()
  .Property("Loop", &TGIFImage::Loop, &TGIFImage::SetLoop).Published().Default(true)
  .Property("ActiveFrame", &TGIFImage::ActiveFrame, &TGIFImage::SetActiveFrame).Published().Default(0)
  .Property("IsPlaying", &TGIFImage::IsPlaying, &TGIFImage::SetIsPlaying).Published().Stored(false)
  .Property("IsEmpty", &TGIFImage::IsEmpty)
  .Property("OnPlay", &TGIFImage::OnPlay, &TGIFImage::OnPlay).Published()
  .Property("OnStop", &TGIFImage::OnStop, &TGIFImage::OnStop).Published()
  .Property("OnChange", &TGIFImage::OnChange, &TGIFImage::OnChange).Published()
  .Method("Play", &TGIFImage::Play)
  .Method("Stop", &TGIFImage::Stop)
  .Method("LoadFromFile", &TGIFImage::LoadFromFile).Params({"AFilename"})
  .Method("SaveToFile", &TGIFImage::SaveToFile).Params({"AFilename"})
QV_END_CLASS
