/*
 * Shows one loading overlay over the active form while operations are waiting. BeginWait and
 * EndWait both go through Step, which moves to the main thread, changes FCount and lets
 * UpdateOverlay show or hide the controls; a begin first moves the overlay to the form in front.
 * The covered object owns the host and the host owns the rest, so the service only borrows its
 * pointers, and FWatch clears them when the host dies. Every BeginWait needs one EndWait, or the
 * overlay stays up.
 */
#include "ide/cloud/busyservice.h"

#include "ide/model/applib.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

// Hears the host's destruction (the covered form frees its children) so the service never
// touches a freed control.
class TBusyHostWatch : public TComponent {
public:
  explicit TBusyHostWatch(TAppBusyService& AService) : FService(AService) {}

protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override
  {
    TComponent::Notification(AComponent, AOperation);
    // Only the address is compared, as the host is already being destroyed. Watching the host is
    // enough, because it owns the other controls.
    if (AOperation == opRemove && AComponent == reinterpret_cast<TComponent*>(FService.FHost))
      FService.ForgetControls();
  }

private:
  TAppBusyService& FService;
};

namespace {
// The top byte is the opacity: 0x66 is 102 of 255, about 40%, so the form stays visible
// underneath.
constexpr TAlphaColor kScrimColor = 0x660A0E14;
constexpr TAlphaColor kCardStroke = 0xFFD4DBE4;
constexpr TAlphaColor kArcColor = 0xFF1F61B0;
constexpr TAlphaColor kLabelColor = 0xFF394556;
}  // namespace

TAppBusyService::TAppBusyService() : FWatch(std::make_unique<TBusyHostWatch>(*this)) {}

TAppBusyService::~TAppBusyService()
{
  // The program's end: the forms may be gone already, their children with them.
  if (FHost)
    FHost->RemoveFreeNotification(FWatch.get());
  ForgetControls();
}

void TAppBusyService::ForgetControls()
{
  FHost = nullptr;
  FScrim = nullptr;
  FCard = nullptr;
  FSpinner = nullptr;
  FSpinAni = nullptr;
  FLabel = nullptr;
}

bool TAppBusyService::Showing() const { return FHost && FHost->Visible(); }

void TAppBusyService::Attach(TFmxObject* AParent) { BuildOverlay(AParent); }

void TAppBusyService::Detach()
{
  // Forgets all pending waits; BuildOverlay saves the count around its call for this reason.
  FCount = 0;
  TLayout* host = FHost;
  ForgetControls();
  if (!host)
    return;
  host->RemoveFreeNotification(FWatch.get());
  // A host already being destroyed is left to whoever is freeing it; deleting it here would free
  // it twice.
  if (host->ComponentState().Contains(csDestroying))
    return;
  host->SetParent(nullptr);
  delete host;
}

void TAppBusyService::BuildOverlay(TFmxObject* AParent)
{
  // With no parent the present overlay stays where it is, and with the same parent it is reused.
  if (!AParent || (FHost && FHost->Parent() == AParent))
    return;
  // Pending waits survive a change of form: with 2 waits on one form and a third begun on another,
  // Detach sets 0, this puts back 2, and Step makes it 3.
  const int count = FCount;
  Detach();
  FCount = count;

  // Owned by the covered object, so that freeing the form frees the overlay with it (our controls
  // outlive a parent that does not own them); the watch tells the service.
  FHost = new TLayout(AParent);
  FHost->SetParent(AParent);
  FHost->SetAlign(TAlignLayout::Contents);
  // The host and the scrim take the mouse so that clicks do not reach the form; the card and its
  // contents do not, so clicks on them land on the scrim.
  FHost->SetHitTest(true);
  FHost->SetVisible(false);
  FHost->SetTabStop(false);
  FHost->FreeNotification(FWatch.get());

  FScrim = new TRectangle(FHost);
  FScrim->SetParent(FHost);
  FScrim->SetAlign(TAlignLayout::Contents);
  FScrim->Fill()->SetKind(TBrushKind::Solid);
  FScrim->Fill()->SetColor(kScrimColor);
  FScrim->Stroke()->SetKind(TBrushKind::None);
  FScrim->SetHitTest(true);

  FCard = new TRectangle(FHost);
  FCard->SetParent(FHost);
  FCard->SetAlign(TAlignLayout::Center);
  FCard->SetWidth(168);
  FCard->SetHeight(124);
  FCard->Fill()->SetKind(TBrushKind::Solid);
  FCard->Fill()->SetColor(TAlphaColors::White);
  FCard->Stroke()->SetKind(TBrushKind::Solid);
  FCard->Stroke()->SetColor(kCardStroke);
  FCard->SetXRadius(12);
  FCard->SetYRadius(12);
  FCard->SetHitTest(false);

  // The area takes 12 + 64 of the card's 124, which leaves 48 for the label, or 34 after its
  // bottom margin of 14.
  auto* spinnerArea = new TLayout(FHost);
  spinnerArea->SetParent(FCard);
  spinnerArea->SetAlign(TAlignLayout::Top);
  spinnerArea->SetHeight(64);
  spinnerArea->Margins()->SetTop(12);
  spinnerArea->SetHitTest(false);

  FSpinner = new TArc(FHost);
  FSpinner->SetParent(spinnerArea);
  FSpinner->SetAlign(TAlignLayout::Center);
  FSpinner->SetWidth(36);
  FSpinner->SetHeight(36);
  FSpinner->Fill()->SetKind(TBrushKind::None);
  FSpinner->Stroke()->SetKind(TBrushKind::Solid);
  FSpinner->Stroke()->SetColor(kArcColor);
  FSpinner->Stroke()->SetThickness(3);
  FSpinner->SetStartAngle(0);
  // The open quarter of the circle is what makes the rotation visible.
  FSpinner->SetEndAngle(270);
  FSpinner->SetHitTest(false);

  FSpinAni = new TFloatAnimation(FHost);
  FSpinAni->SetParent(FSpinner);
  FSpinAni->SetPropertyName(QStringLiteral("RotationAngle"));
  FSpinAni->SetStartValue(0);
  // 360 looks the same as 0, so the loop repeats without a jump.
  FSpinAni->SetStopValue(360);
  FSpinAni->SetDuration(0.85f);
  FSpinAni->SetLoop(true);
  FSpinAni->SetEnabled(false);

  FLabel = new TLabel(FHost);
  FLabel->SetParent(FCard);
  FLabel->SetAlign(TAlignLayout::Client);
  FLabel->Margins()->SetLeft(12);
  FLabel->Margins()->SetRight(12);
  FLabel->Margins()->SetBottom(14);
  // With no setting left to the style, the font size, colour and alignment set below take effect.
  FLabel->SetStyledSettings(TStyledSettings{});
  FLabel->TextSettings()->Font()->SetSize(13);
  FLabel->TextSettings()->SetFontColor(kLabelColor);
  FLabel->TextSettings()->SetHorzAlign(TTextAlign::Center);
  FLabel->TextSettings()->SetVertAlign(TTextAlign::Center);
  FLabel->SetHitTest(false);
}

void TAppBusyService::FollowActiveForm()
{
  TForm* target = Screen()->ActiveForm();
  if (!target || !target->Visible())
    target = ExistingApplication() ? ExistingApplication()->MainForm() : nullptr;
  BuildOverlay(target);
}

void TAppBusyService::UpdateOverlay()
{
  if (!FHost)
    return;
  const bool shown = FCount > 0;
  // Translated again on each update, so a language changed since the last one is picked up.
  FLabel->SetText(Tr(QStringLiteral("Loading…|Yükleniyor…")));
  FHost->SetVisible(shown);
  FHost->SetHitTest(shown);
  if (shown) {
    FHost->BringToFront();
    // Runs on every step that leaves waits pending, so the spinner starts again from angle 0 each
    // time, even after an EndWait.
    FSpinAni->Stop();
    FSpinner->SetRotationAngle(0);
    FSpinAni->SetEnabled(true);
    FSpinAni->Start();
  } else {
    FSpinAni->Stop();
    FSpinAni->SetEnabled(false);
  }
}

void TAppBusyService::Step(int ADelta)
{
  // A call from another thread is queued and returns before the count changes, so the steps need
  // no lock.
  if (!MainQueue::IsMainThread()) {
    MainQueue::Queue([this, ADelta] { Step(ADelta); });
    return;
  }
  // Only a begin may move the overlay; an end leaves it on its form. A surplus end at 0 is
  // ignored, so the next begin still brings the count to 1 and shows the overlay.
  if (ADelta > 0) {
    FollowActiveForm();
    ++FCount;
  } else if (FCount > 0) {
    --FCount;
  }
  UpdateOverlay();
}

void TAppBusyService::BeginWait() { Step(1); }

void TAppBusyService::EndWait() { Step(-1); }

TAppBusyService& AppBusyService()
{
  static TAppBusyService instance;
  return instance;
}
