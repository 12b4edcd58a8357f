// TGIFImage: a control that shows a GIF document and plays its frames with their own delays.
// The playback timer runs on the UI clock, so tests step it by hand.
#pragma once

#include "components/media/gifimagedata.h"
#include "components/media/scalechanged.h"
#include "platform/ui/control.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timer.h"

#include <memory>

class TGIFImage : public TControl, public TGIFImageDataOwner {
  QV_OBJECT(TGIFImage)
  explicit TGIFImage(TComponent* AOwner = nullptr);
  ~TGIFImage() override;

  static constexpr TAlphaColor kDesignFrameColor = 0xA0909090;

  void Play();
  void Stop();
  void LoadFromStream(TStream& AStream) { FGIFData->LoadFromStream(AStream); }
  void SaveToStream(TStream& AStream) const { FGIFData->SaveToStream(AStream); }
  void LoadFromFile(const QString& AFilename) { FGIFData->LoadFromFile(AFilename); }
  void SaveToFile(const QString& AFilename) const { FGIFData->SaveToFile(AFilename); }

  bool DisableInterpolation() const { return FDisableInterpolation; }
  void SetDisableInterpolation(bool v);
  bool AutoPlay() const { return FAutoPlay; }
  void SetAutoPlay(bool v) { FAutoPlay = v; }
  TImageWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TImageWrapMode v);
  float Speed() const { return FSpeed; }
  void SetSpeed(float v) { FSpeed = v < 0.1f ? 0.1f : v; }
  bool IsSpeedStored() const { return FSpeed != 1.0f; }
  // The scene's scale (device pixels per unit) when the control was created, else 1.
  float ScreenScale() const { return FScreenScale; }
  qint32 ScaleChangedId() const { return FScaleChangedId; }
  // The control takes no child controls: a form designer drops nothing into it.
  bool AcceptsControls() const { return false; }
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* v) { FBitmap->Assign(v); }
  TBrush* Fill() const { return FFill.get(); }
  void SetFill(TBrush* v) { FFill->Assign(v); }
  TGIFData* GIFData() const { return FGIFData.get(); }
  void SetGIFData(TGIFData* v) { FGIFData->Assign(v); }
  bool Loop() const { return FLoop; }
  void SetLoop(bool v) { FLoop = v; }
  qint32 ActiveFrame() const { return FActiveFrame; }
  void SetActiveFrame(qint32 v);
  bool IsPlaying() const { return FPlayer->Enabled(); }
  void SetIsPlaying(bool v);
  bool IsEmpty() const { return FGIFData->IsEmpty(); }
  // The playback timer's next interval in ms (0 while stopped).
  quint32 PlayInterval() const { return IsPlaying() ? FPlayer->Interval() : 0; }

  TNotifyEvent OnPlay, OnStop, OnChange;

  void DataChanged() override;
  void Loaded() override;
  void Paint(QPainter& painter) override;

  // How long rendering a frame took, in ms; tests replace it to make rendering "slow".
  static std::function<double()>& RenderTimer();

protected:
  virtual void DoPlay();
  virtual void DoStop();
  virtual void DoChange();
  void UpdatePeerVisibility() override;
  void VisibleChanged(bool visible);

private:
  void Tick();
  void ShowActiveFrame();
  QRectF ImageRect(const QRectF& r, const QTransform& device) const;

  bool FDisableInterpolation = false;
  qint32 FScaleChangedId = 0;
  bool FAutoPlay = true;
  TImageWrapMode FWrapMode = TImageWrapMode::Fit;
  float FSpeed = 1;
  float FScreenScale = 1;
  std::unique_ptr<TBitmap> FBitmap;
  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TGIFImageData> FGIFData;
  std::unique_ptr<TTimer> FPlayer;
  bool FLoop = true;
  qint32 FActiveFrame = 0;
  bool FWasVisible = true;
};

// Registers the media classes for form-text streaming (the document's "GIF" binary property);
// returns their names.
QStringList RegisterMediaClasses();
