// TSkAnimatedImage: an animated picture control. GIF and WebP (animated or not) decode by
// Qt's image readers (those QMovie plays) into frames with their delays; Lottie JSON renders
// by librlottie frame by frame at the size it is shown. The format comes from the content, never from a file name.
//
// Untrusted data is capped before anything is decoded: kMaxAnimatedImageBytes of input,
// kMaxAnimatedFramePixels per frame, kMaxAnimatedFrames frames (kMaxLottieFrames for Lottie)
// and kMaxDecodedPixels over all decoded frames; over a cap, or for data that is none of the
// formats, loading raises EInvalidGraphic and the control keeps what it showed before.
// Lottie image assets that point at files are dropped: only embedded (data:) images render.
//
// Animation: Progress 0..1 is the time of one pass and picks the frame shown then (decoded
// frames by their delays, Lottie frames evenly; the last frame at 1). While Enabled, a loaded animation runs on the UI clock: Progress grows by elapsed time
// over the duration; with Loop it wraps, without it stops on the last frame, Running turns
// false and OnFinish fires. Setting Progress shows that frame at once (the way to show a
// fixed frame with Enabled false).
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/graphics/bitmap.h"

#include <memory>

class TStream;
class TSkAnimatedImage;

constexpr qint64 kMaxAnimatedImageBytes = qint64(32) << 20;
constexpr qint64 kMaxAnimatedFramePixels = qint64(4096) * 4096;
constexpr int kMaxAnimatedFrames = 1000;
constexpr int kMaxLottieFrames = 36000;
constexpr qint64 kMaxDecodedPixels = qint64(64) << 20;

enum class TSkAnimatedImageWrapMode { Fit, FitCrop, Original, OriginalCenter, Place, Stretch };
QV_ENUM(TSkAnimatedImageWrapMode, "Fit", "FitCrop", "Original", "OriginalCenter", "Place", "Stretch")

enum class TSkAnimatedImageFormat { None, GIF, WebP, Lottie };
QV_ENUM(TSkAnimatedImageFormat, "None", "GIF", "WebP", "Lottie")

// The animation of an animated image (its Animation property).
class TSkAnimatedImageAnimation : public TPersistent {
  QV_OBJECT(TSkAnimatedImageAnimation)
  explicit TSkAnimatedImageAnimation(TSkAnimatedImage* image = nullptr);
  ~TSkAnimatedImageAnimation() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  bool Loop() const { return FLoop; }
  void SetLoop(bool v) { FLoop = v; }
  double Progress() const { return FProgress; }
  void SetProgress(double v);
  // Speed factor of the clock (1 = real time).
  double Speed() const { return FSpeed; }
  void SetSpeed(double v) { FSpeed = v > 0 ? v : 1; }
  bool Running() const { return FClockId != 0; }
  // Seconds of one pass (0 when nothing is loaded).
  double Duration() const;
  void Start();
  void Stop();
  void Assign(const TPersistent* source) override;

  TNotifyEvent OnFinish;

private:
  friend class TSkAnimatedImage;
  void Frame(double now);
  TSkAnimatedImage* FImage;
  bool FEnabled = true, FLoop = true;
  double FProgress = 0, FSpeed = 1;
  int FClockId = 0;
  double FLastTick = -1;
};

class TSkAnimatedImage : public TControl {
  QV_OBJECT(TSkAnimatedImage)
  explicit TSkAnimatedImage(TComponent* AOwner = nullptr);
  ~TSkAnimatedImage() override;

  void LoadFromFile(const QString& fileName);
  void LoadFromStream(TStream* stream);
  void LoadFromData(const QByteArray& bytes);
  void Clear();

  TSkAnimatedImageAnimation* Animation() const { return FAnimation.get(); }
  void SetAnimation(TSkAnimatedImageAnimation* v) { FAnimation->Assign(v); }
  TSkAnimatedImageWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TSkAnimatedImageWrapMode v);
  // The loaded data (kept so form text can carry it).
  QByteArray Source() const { return FSource; }

  TSkAnimatedImageFormat Format() const;
  int FrameCount() const;
  // The frame Progress shows now.
  int CurrentFrame() const;
  // The natural size of the picture.
  QSize ImageSize() const;
  // The picture of the current frame as drawn at `size` (the natural size when empty).
  QImage FrameImage(QSize size = QSize()) const;
  // Where the picture is drawn, in own coordinates.
  QRectF ImageRect() const;

  void Paint(QPainter& painter) override;

  struct TDecoded;  // the decoded animation (internal)

private:
  friend class TSkAnimatedImageAnimation;
  void ProgressChanged();
  void Install(std::unique_ptr<TDecoded> decoded, const QByteArray& bytes);
  std::unique_ptr<TSkAnimatedImageAnimation> FAnimation;
  std::unique_ptr<TDecoded> FDecoded;
  QByteArray FSource;
  TSkAnimatedImageWrapMode FWrapMode = TSkAnimatedImageWrapMode::Fit;
  int FShownFrame = -1;
};

// Lottie JSON with the file references of its image assets dropped (embedded data: images
// stay); everything else is left byte for byte.
QByteArray WithoutFileAssets(const QByteArray& lottieJson);

// Decodes bytes under the caps (for the control and the fuzz target); raises EInvalidGraphic.
std::unique_ptr<TSkAnimatedImage::TDecoded> DecodeAnimatedImage(const QByteArray& bytes);
