/*
 * Runs one image choice as a component owned by the host: an overlay card leads either to a live
 * camera panel or to the file dialog, and the result is written to the target bitmap. Camera
 * frames arrive on any thread, wait in a shared slot and are drawn from the main queue. Closing
 * goes through Finish, which hides the overlays and queues the session's own deletion. Code that
 * can outlive the session holds it by weak reference and tests that before use.
 */
#include "services/device/imagepicker/image_picker.h"

#include "platform/os/mainqueue.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/effect.h"
#include "platform/ui/shapes.h"
#include "services/device/imagepicker/camera_source.h"

#include <QtGlobal>

#include <algorithm>
#include <mutex>

namespace {

constexpr float kCardWidth = 430, kCardHeight = 354, kFormGap = 32;
constexpr float kPanelWidth = 620, kPanelHeight = 520;
const char* const kGalleryFilter = "Görsel dosyaları|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp|Tüm dosyalar|*.*";

using TAction = void (TQvImagePickerSession::*)();

// The action is a template argument, so the lambda captures nothing and the event carries just the
// session pointer as its data.
template <TAction A>
TNotifyEvent ActionEvent(TQvImagePickerSession* session) {
  return TNotifyEvent::Make(session, [](void* d, TObject*) { (static_cast<TQvImagePickerSession*>(d)->*A)(); });
}

TRectangle* AddRect(TComponent* owner, TFmxObject* parent, QRectF r, TAlphaColor fill, TAlphaColor stroke,
                    float radius, bool hasStroke = true) {
  auto* rect = new TRectangle(owner);
  rect->SetParent(parent);
  rect->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
  rect->SetXRadius(radius);
  rect->SetYRadius(radius);
  rect->Fill()->SetKind(TBrushKind::Solid);
  rect->Fill()->SetColor(fill);
  if (hasStroke) {
    rect->Stroke()->SetKind(TBrushKind::Solid);
    rect->Stroke()->SetColor(stroke);
    rect->Stroke()->SetThickness(1);
  } else {
    rect->Stroke()->SetKind(TBrushKind::None);
  }
  return rect;
}

TLabel* AddLabel(TComponent* owner, TControl* parent, const QString& text, QRectF r, float size, bool bold,
                 TAlphaColor color) {
  auto* label = new TLabel(owner);
  label->SetParent(parent);
  // A rectangle with zero width and height means "fill the parent"; button captions and icons use
  // this.
  if (r.isNull()) label->SetAlign(TAlignLayout::Client);
  else label->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
  label->SetStyledSettings(TStyledSettings{});
  // Labels ignore the mouse, so a click on the text reaches the clickable rectangle beneath it.
  label->SetHitTest(false);
  label->SetText(text);
  label->TextSettings()->Font()->SetSize(size);
  if (bold) label->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  label->TextSettings()->SetFontColor(color);
  label->TextSettings()->SetHorzAlign(TTextAlign::Center);
  label->TextSettings()->SetVertAlign(TTextAlign::Center);
  return label;
}

TRectangle* AddClickable(TComponent* owner, TFmxObject* parent, QRectF r, TAlphaColor fill, TAlphaColor stroke,
                         float radius, bool hasStroke, TNotifyEvent onClick) {
  TRectangle* rect = AddRect(owner, parent, r, fill, stroke, radius, hasStroke);
  rect->SetCursor(crHandPoint);
  rect->OnClick = onClick;
  return rect;
}

void AddRowContent(TComponent* owner, TRectangle* row, TAlphaColor circleFill, const QString& icon,
                   TAlphaColor iconColor, const QString& title, TAlphaColor titleColor, const QString& subtitle,
                   TAlphaColor subtitleColor) {
  auto* circle = new TCircle(owner);
  circle->SetParent(row);
  circle->SetBounds(14, 10, 44, 44);
  circle->Fill()->SetKind(TBrushKind::Solid);
  circle->Fill()->SetColor(circleFill);
  circle->Stroke()->SetKind(TBrushKind::None);
  circle->SetHitTest(false);
  AddLabel(owner, circle, icon, QRectF(), 23, false, iconColor);
  // The text starts at 72 and leaves 16 free on the right. A 382 wide row gives 294, so the text
  // ends at 366.
  const float w = row->Width() - 88;
  AddLabel(owner, row, title, QRectF(72, 10, w, 24), 15, true, titleColor);
  AddLabel(owner, row, subtitle, QRectF(72, 34, w, 20), 11, false, subtitleColor);
}

// The client size of the control the session shows itself on.
QSizeF HostSize(TComponent* owner) {
  // An owner that is no control has no size to read. The fallback of 462 by 386 leaves the card
  // its full 430 by 354 after the gap is taken off.
  if (auto* c = dynamic_cast<TControl*>(owner)) return QSizeF(c->Width(), c->Height());
  return QSizeF(kCardWidth + kFormGap, kCardHeight + kFormGap);
}

TLayout* AddOverlay(TComponent* owner, TComponent* host) {
  auto* overlay = new TLayout(owner);
  if (auto* parent = dynamic_cast<TFmxObject*>(host)) overlay->SetParent(parent);
  overlay->SetAlign(TAlignLayout::Contents);
  overlay->BringToFront();
  return overlay;
}

}  // namespace

// The latest camera frame waiting for the UI thread; at most one hand-over is queued.
struct TQvImagePickerSession::TFrameSlot {
  std::mutex Mutex;
  QImage Latest;
  // Set when a hand-over is queued and cleared when it runs. Read and written under Mutex, like
  // Latest.
  bool Pending = false;
};

TQvImagePickerSession::TQvImagePickerSession(TComponent* AOwner, TImage* ATarget)
    : TComponent(AOwner), FTarget(ATarget), FFrames(std::make_shared<TFrameSlot>()) {
  // Asks the target to report its destruction, which Notification turns into a null FTarget.
  if (FTarget) FTarget->FreeNotification(this);
}

TQvImagePickerSession::~TQvImagePickerSession() {
  // The camera stops first, so no further hand-over can be queued after the removal below. The
  // slot's address is the key under which hand-overs were queued.
  StopCamera();
  MainQueue::RemoveQueuedEvents(FFrames.get());
  if (FTarget) FTarget->RemoveFreeNotification(this);
}

void TQvImagePickerSession::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation != opRemove) return;
  if (AComponent == FTarget) FTarget = nullptr;
  // The card lives inside the overlay, so its pointer is dropped together with the overlay's. The
  // camera panel's pointers follow the same rule.
  if (AComponent == FOverlay) FOverlay = nullptr, FCard = nullptr;
  if (AComponent == FCameraOverlay) FCameraOverlay = nullptr, FCameraPanel = nullptr, FCameraPreview = nullptr;
  if (AComponent == FCameraPreview) FCameraPreview = nullptr;
}

void TQvImagePickerSession::Start() {
  if (!FTarget) throw EArgumentNilException(QStringLiteral("ImageChooser: hedef görsel boş olamaz."));
  BuildChooser();
}

void TQvImagePickerSession::BuildChooser() {
  const QSizeF host = HostSize(Owner());
  FOverlay = AddOverlay(this, Owner());
  FOverlay->FreeNotification(this);
  // Covers the whole host, so a click beside the card cancels. The arrow cursor replaces the hand
  // that AddClickable sets.
  auto* dim = AddClickable(this, FOverlay, QRectF(), 0x990B1220, 0, 0, false, ActionEvent<&TQvImagePickerSession::Cancel>(this));
  dim->SetCursor(crDefault);
  dim->SetAlign(TAlignLayout::Contents);

  // Keeps 16 free on each side of a narrow host: a width of 300 gives a card of 268 at x = 16,
  // while 600 gives the full 430 at x = 85.
  const float w = std::min(kCardWidth, float(host.width()) - kFormGap);
  FCard = AddRect(this, FOverlay, QRectF((host.width() - w) / 2, (host.height() - kCardHeight) / 2, w, kCardHeight),
                  0xFFFCFCFD, 0xFFF0F2F5, 28);
  FCard->SetAlign(TAlignLayout::Center);
  auto* shadow = new TShadowEffect(this);
  shadow->SetParent(FCard);
  shadow->SetDistance(12);
  shadow->SetDirection(90);
  shadow->SetSoftness(0.55f);
  shadow->SetOpacity(0.35f);

  AddRect(this, FCard, QRectF(w / 2 - 22, 12, 44, 5), 0xFFD0D5DD, 0, 3, false)->SetHitTest(false);
  AddLabel(this, FCard, QStringLiteral("Görsel seçin"), QRectF(26, 32, w - 52, 34), 23, true, 0xFF172033);
  AddLabel(this, FCard, QStringLiteral("Kamera veya galeriden bir kaynak seçin."), QRectF(26, 68, w - 52, 26), 13,
           false, 0xFF667085);

  TRectangle* camera = AddClickable(this, FCard, QRectF(24, 106, w - 48, 64), 0xFF2563EB, 0xFF2563EB, 18, true,
                                    ActionEvent<&TQvImagePickerSession::OpenCamera>(this));
  AddRowContent(this, camera, 0x33FFFFFF, QStringLiteral("◉"), 0xFFFFFFFF, QStringLiteral("Kamerayı aç"), 0xFFFFFFFF,
                QStringLiteral("Yeni bir fotoğraf çekin"), 0xFFDCE7FF);
  TRectangle* gallery = AddClickable(this, FCard, QRectF(24, 180, w - 48, 64), 0xFFFFFFFF, 0xFFD9DEE8, 18, true,
                                     ActionEvent<&TQvImagePickerSession::OpenGallery>(this));
  AddRowContent(this, gallery, 0xFFEAF2FF, QStringLiteral("▣"), 0xFF2563EB, QStringLiteral("Galeriden seç"),
                0xFF172033, QStringLiteral("Cihazınızdaki bir görseli kullanın"), 0xFF667085);
  TRectangle* cancel = AddClickable(this, FCard, QRectF(24, 268, w - 48, 52), 0xFFF2F4F7, 0, 13, false,
                                    ActionEvent<&TQvImagePickerSession::Cancel>(this));
  AddLabel(this, cancel, QStringLiteral("İptal"), QRectF(), 14, false, 0xFF475467);
}

void TQvImagePickerSession::BuildCameraPanel() {
  const QSizeF host = HostSize(Owner());
  FCameraOverlay = AddOverlay(this, Owner());
  FCameraOverlay->FreeNotification(this);
  AddRect(this, FCameraOverlay, QRectF(), 0xD9000000, 0, 0, false)->SetAlign(TAlignLayout::Contents);

  const float w = std::min(kPanelWidth, float(host.width()) - kFormGap);
  // The height shrinks as well, unlike the chooser card's. A 500 by 400 host gives a panel of 468
  // by 368.
  const float h = std::min(kPanelHeight, float(host.height()) - kFormGap);
  FCameraPanel = AddRect(this, FCameraOverlay, QRectF((host.width() - w) / 2, (host.height() - h) / 2, w, h),
                         0xFF111827, 0xFF344054, 22);
  FCameraPanel->SetAlign(TAlignLayout::Center);
  AddLabel(this, FCameraPanel, QStringLiteral("Kamera"), QRectF(22, 14, w - 44, 32), 18, true, 0xFFFFFFFF);

  FCameraPreview = new TImage(this);
  FCameraPreview->SetParent(FCameraPanel);
  // The 136 is 54 above the preview and 82 below it. With h = 520 the preview ends at 438 and the
  // capture button starts at 452.
  FCameraPreview->SetBounds(18, 54, w - 36, h - 136);
  FCameraPreview->SetWrapMode(TImageWrapMode::Fit);
  FCameraPreview->SetHitTest(false);
  FCameraPreview->FreeNotification(this);

  TRectangle* capture = AddClickable(this, FCameraPanel, QRectF(w / 2 - 88, h - 68, 176, 48), 0xFF2563EB, 0, 24,
                                     false, ActionEvent<&TQvImagePickerSession::Capture>(this));
  AddLabel(this, capture, QStringLiteral("◉  Fotoğraf çek"), QRectF(), 14, true, 0xFFFFFFFF);
  TRectangle* close = AddClickable(this, FCameraPanel, QRectF(w - 58, 12, 40, 36), 0xFF344054, 0, 18, false,
                                   ActionEvent<&TQvImagePickerSession::Cancel>(this));
  AddLabel(this, close, QStringLiteral("×"), QRectF(), 20, false, 0xFFFFFFFF);
}

void TQvImagePickerSession::FreeCameraPanel() {
  if (TLayout* o = FCameraOverlay) {
    // The members are cleared before the overlay is freed, so nothing called during its
    // destruction can reach the dying panel through them.
    FCameraOverlay = nullptr;
    FCameraPanel = nullptr;
    FCameraPreview = nullptr;
    TObject::Free(o);
  }
}

void TQvImagePickerSession::Cancel() {
  StopCamera();
  Finish();
}

void TQvImagePickerSession::OpenCamera() {
  // Ignores a repeated request while a panel is already up or the session is closing; a second
  // panel would overwrite the pointers to the first.
  if (FFinishing || FCameraOverlay) return;
  if (FOverlay) FOverlay->SetVisible(false);
  BuildCameraPanel();
  try {
    FDesktopCamera = QvCreateCameraSource();
    FCameraActive = true;
    // The handler shares ownership of the slot, so a frame still being delivered has valid storage
    // even when the session is gone.
    std::shared_ptr<TFrameSlot> slot = FFrames;
    TWeakRef<TQvImagePickerSession> self(this);
    FDesktopCamera->Start([slot, self](const QImage& frame) {
      std::lock_guard lock(slot->Mutex);
      slot->Latest = frame;
      // With a hand-over already queued, replacing Latest is enough. If three frames arrive before
      // the main thread runs, one call is queued and it shows the third, so a slow UI doesn't
      // build up a backlog.
      if (slot->Pending) return;
      slot->Pending = true;
      // Controls belong to the main thread, so the worker queues the drawing instead of doing it.
      // The session is looked up there, when the call runs.
      MainQueue::ForceQueue([slot, self] {
        if (TQvImagePickerSession* s = self.Get()) s->FrameArrived();
        else {
          std::lock_guard l(slot->Mutex);
          slot->Pending = false;
        }
      }, slot.get());
    });
  } catch (const Exception& e) {
    // The source may have failed halfway, so it is stopped before its panel goes. The chooser is
    // visible again before the message appears, and the session stays open for another choice.
    StopCamera();
    if (FOverlay) FOverlay->SetVisible(true);
    FreeCameraPanel();
    DialogService::ShowMessage(QStringLiteral("Kamera açılamadı: ") + e.Message());
  } catch (const std::exception& e) {
    StopCamera();
    if (FOverlay) FOverlay->SetVisible(true);
    FreeCameraPanel();
    DialogService::ShowMessage(QStringLiteral("Kamera açılamadı: ") + QString::fromUtf8(e.what()));
  }
}

void TQvImagePickerSession::FrameArrived() {
  QImage frame;
  {
    // The frame is taken out under the lock and drawn after it, so the camera thread isn't held up
    // by painting. Clearing Pending lets the next frame queue a new hand-over.
    std::lock_guard lock(FFrames->Mutex);
    frame = std::move(FFrames->Latest);
    FFrames->Latest = QImage();
    FFrames->Pending = false;
  }
  // A hand-over queued before the camera stopped can still run afterwards; it ends here.
  if (!FCameraActive || !FCameraPreview || frame.isNull()) return;
  try {
    FCameraPreview->Bitmap()->SetImage(frame);
    FCameraPreview->Repaint();
  } catch (const Exception&) {
    // A frame the bitmap cannot take is dropped; the next one may fit.
  }
}

void TQvImagePickerSession::Capture() {
  // Without a frame yet, or with the target gone, nothing is copied and the session simply closes.
  if (FTarget && FCameraPreview && !FCameraPreview->Bitmap()->IsEmpty()) FTarget->Bitmap()->Assign(FCameraPreview->Bitmap());
  StopCamera();
  Finish();
}

void TQvImagePickerSession::OpenGallery() {
  if (FFinishing) return;
  if (FOverlay) FOverlay->SetVisible(false);
  TFileDialogRequest request;
  request.Title = QStringLiteral("Görsel seç");
  request.Filter = QString::fromUtf8(kGalleryFilter);
  request.MustExist = true;
  // The dialog runs its own loop: the form, and with it the session, may be freed meanwhile.
  TWeakRef<TQvImagePickerSession> self(this);
  QString fileName;
  bool chosen = false;
  try {
    chosen = DialogService::OpenFile(request, fileName);
  } catch (...) {
    // The dialog may have failed after the session was freed, so even the error path checks before
    // touching it.
    if (self.Get()) Finish();
    throw;
  }
  // Once the session is gone no member may be read, not even to find the target.
  if (!self.Get()) return;
  TWeakRef<TImage> target(FTarget);
  // Freed in every case, also when the file cannot be loaded.
  Finish();
  if (chosen && target.Get()) target.Get()->Bitmap()->LoadFromFile(fileName);
}

void TQvImagePickerSession::StopCamera() {
  // Cleared first, so hand-overs already queued ignore their frame. Stop may wait for a running
  // frame handler; that handler takes just the slot's mutex and queues, so it doesn't wait for
  // this thread in turn.
  FCameraActive = false;
  if (FDesktopCamera) {
    FDesktopCamera->Stop();
    FDesktopCamera.reset();
  }
}

void TQvImagePickerSession::Finish() {
  // Lets repeated closing actions, such as two quick clicks, queue a single deletion.
  if (FFinishing) return;
  FFinishing = true;
  if (FOverlay) FOverlay->SetVisible(false);
  if (FCameraOverlay) FCameraOverlay->SetVisible(false);
  TWeakRef<TQvImagePickerSession> self(this);
  // The usual caller is a click on a control the session owns, and deleting at once would destroy
  // that control inside its own handler. The weak reference covers a host that frees the session
  // before the queue runs.
  MainQueue::ForceQueue([self] {
    if (TQvImagePickerSession* s = self.Get()) TObject::Free(s);
  });
}

TQvImagePickerSession* StartImageChooser(TComponent* AOwner, TImage* ATarget) {
  if (!AOwner) throw EArgumentNilException(QStringLiteral("ImageChooser: sahip form boş olamaz."));
  auto* session = new TQvImagePickerSession(AOwner, ATarget);
  try {
    session->Start();
  } catch (...) {
    // The constructor has already attached the session to its owner, so a failed start would
    // otherwise leave it there until the owner is destroyed.
    TObject::Free(session);
    throw;
  }
  return session;
}

QV_CLASS(TQvImagePickerSession, TComponent)
QV_END_CLASS
