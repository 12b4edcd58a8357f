#pragma once
// The image picker: StartImageChooser shows a chooser over the owner form (camera or
// gallery); the camera shows a live panel with a capture button, the gallery the open dialog;
// the picture chosen lands in the target image's bitmap. The session belongs to the form, so
// closing the form frees an unfinished session and everything it showed.

#include "platform/component/weakref.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/stdctrls.h"

#include <memory>

QV_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);

class TQvCameraSource;
class TRectangle;

class TQvImagePickerSession : public TComponent {
  QV_OBJECT(TQvImagePickerSession)
  TQvImagePickerSession(TComponent* AOwner, TImage* ATarget);
  ~TQvImagePickerSession() override;

  // Builds and shows the chooser and returns at once.
  void Start();

  // The parts shown (null when absent), for the host and tests.
  TLayout* Overlay() const { return FOverlay; }
  TLayout* CameraOverlay() const { return FCameraOverlay; }
  TImage* CameraPreview() const { return FCameraPreview; }
  TRectangle* Card() const { return FCard; }
  TRectangle* CameraPanel() const { return FCameraPanel; }
  // The actions the chooser's and the panel's controls take.
  void Cancel();
  void OpenCamera();
  void Capture();
  void OpenGallery();

  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  void BuildChooser();
  void BuildCameraPanel();
  void StopCamera();
  void FreeCameraPanel();
  // Hides what the session shows and frees it from the main queue once the current handler
  // has returned.
  void Finish();
  void FrameArrived();

  TImage* FTarget;
  TLayout* FOverlay = nullptr;
  TLayout* FCameraOverlay = nullptr;
  TRectangle* FCard = nullptr;
  TRectangle* FCameraPanel = nullptr;
  TImage* FCameraPreview = nullptr;
  std::unique_ptr<TQvCameraSource> FDesktopCamera;
  bool FCameraActive = false;
  bool FFinishing = false;
  struct TFrameSlot;
  std::shared_ptr<TFrameSlot> FFrames;
};

// Raises EArgumentNilException for a nil owner ("ImageChooser: sahip form boş olamaz.") or
// target ("ImageChooser: hedef görsel boş olamaz."); otherwise starts a session owned by
// `AOwner`.
TQvImagePickerSession* StartImageChooser(TComponent* AOwner, TImage* ATarget);
