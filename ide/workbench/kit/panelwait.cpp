/*
 * Lays a dimmed, click-catching layer over a panel while it is busy, with a turning arc and a
 * caption that changes on a timer. Build creates the controls once and leaves them hidden;
 * SetActive then shows and restarts them, or hides and stops them. The timer calls Advance on the
 * pulse object, which holds the caption index and writes the text. AOwner owns the host layout and
 * the host owns the rest, so they are freed together.
 */
#include "ide/workbench/kit/panelwait.h"

#include "ide/model/applib.h"
#include "platform/ui/animation.h"
#include "platform/ui/formtext.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timer.h"

QString WaitCaption(int AIndex) {
  switch (AIndex) {
    case 1: return Tr(QStringLiteral("Still working…|Hâlâ çalışıyor…"));
    case 2: return Tr(QStringLiteral("Please wait…|Lütfen bekleyin…"));
    case 3: return Tr(QStringLiteral("Working on it…|Üzerinde çalışılıyor…"));
    default: return Tr(QStringLiteral("Loading…|Yükleniyor…"));
  }
}

// Stores the label and rewinds the index without touching the text; Reset or ApplyCurrent writes
// it.
void TIDEPanelWaitPulse::Bind(TLabel* ACaption) {
  FCaption = ACaption;
  FIndex = 0;
}

void TIDEPanelWaitPulse::Reset() {
  FIndex = 0;
  ApplyCurrent();
}

void TIDEPanelWaitPulse::ApplyCurrent() {
  if (FCaption) FCaption->SetText(WaitCaption(FIndex));
}

void TIDEPanelWaitPulse::Advance() {
  // Wraps from the last caption to the first: index 3 gives (3 + 1) % 4 = 0. WaitCaption needs a
  // case for each index below kWaitCaptionCount, or the default text is repeated.
  FIndex = (FIndex + 1) % kWaitCaptionCount;
  ApplyCurrent();
}

void TIDEPanelWait::Build(TComponent* AOwner, TControl* AParent) {
  // A second call keeps the overlay already built, even when other arguments are given.
  if (Host || !AOwner || !AParent) return;
  Host = new TLayout(AOwner);
  SetInternalChild(Host);
  Host->SetParent(AParent);
  Host->SetAlign(TAlignLayout::Contents);
  Host->SetHitTest(true);
  Host->SetVisible(false);
  Host->SetTabStop(false);

  auto* dim = new TRectangle(Host);
  dim->SetParent(Host);
  dim->SetAlign(TAlignLayout::Contents);
  dim->Fill()->SetKind(TBrushKind::Solid);
  dim->Fill()->SetColor(kWaitDimColor);
  dim->Stroke()->SetKind(TBrushKind::None);
  dim->SetHitTest(true);

  auto* box = new TLayout(Host);
  box->SetParent(Host);
  box->SetAlign(TAlignLayout::Center);
  box->SetBounds(0, 0, kWaitBoxWidth, kWaitBoxHeight);
  // The box and what it holds take no hits, so a click on the arc or caption is left to the dimmed
  // layer and the host.
  box->SetHitTest(false);

  auto* strip = new TLayout(Host);
  strip->SetParent(box);
  strip->SetAlign(TAlignLayout::Top);
  strip->SetHeight(32);
  strip->SetHitTest(false);

  auto* arc = new TArc(Host);
  arc->SetParent(strip);
  arc->SetAlign(TAlignLayout::Center);
  arc->SetBounds(0, 0, 28, 28);
  arc->Fill()->SetKind(TBrushKind::None);
  arc->Stroke()->SetKind(TBrushKind::Solid);
  arc->Stroke()->SetColor(kWaitArcColor);
  arc->Stroke()->SetThickness(3);
  arc->SetStartAngle(0);
  // Three quarters of a circle: the open quarter is what makes the rotation visible.
  arc->SetEndAngle(270);
  arc->SetHitTest(false);

  Caption = new TLabel(Host);
  Caption->SetParent(box);
  Caption->SetAlign(TAlignLayout::Client);
  Caption->SetStyledSettings(TStyledSettings{});
  Caption->SetWordWrap(true);
  Caption->Font()->SetSize(12);
  Caption->SetFontColor(0xFFFFFFFF);
  Caption->TextSettings()->SetHorzAlign(TTextAlign::Center);
  Caption->TextSettings()->SetVertAlign(TTextAlign::Center);
  Caption->SetHitTest(false);

  SpinAni = new TFloatAnimation(Host);
  SpinAni->SetParent(arc);
  SpinAni->SetPropertyName(QStringLiteral("RotationAngle"));
  SpinAni->SetStartValue(0);
  // 360 degrees looks the same as 0, so the loop has no visible jump; one turn takes
  // kWaitSpinSeconds.
  SpinAni->SetStopValue(360);
  SpinAni->SetDuration(kWaitSpinSeconds);
  SpinAni->SetLoop(true);
  SpinAni->SetEnabled(false);

  Pulse = new TIDEPanelWaitPulse(Host);
  Pulse->Bind(Caption);
  // Gives the label its first text while the host is still hidden.
  Pulse->Reset();

  Ticker = new TTimer(Host);
  Ticker->SetInterval(kWaitCaptionMs);
  Ticker->SetEnabled(false);
  // The pulse is the handler's data. Host owns both timer and pulse, so the pointer must not
  // outlive that pair.
  Ticker->OnTimer = TNotifyEvent::Make(Pulse, [](void* data, TObject*) { static_cast<TIDEPanelWaitPulse*>(data)->Advance(); });
}

void TIDEPanelWait::SetActive(bool AActive) {
  if (!Host) return;
  if (AActive) {
    Host->SetVisible(true);
    Host->SetHitTest(true);
    Host->BringToFront();
    // Each activation begins with caption 0, also when the overlay is already showing.
    if (Pulse) Pulse->Reset();
    if (Ticker) {
      Ticker->SetEnabled(false);  // the cycle starts again from now
      Ticker->SetEnabled(true);
    }
    if (SpinAni) {
      // Stopped first, so that activating twice starts the turn again.
      SpinAni->Stop();
      SpinAni->SetEnabled(true);
      SpinAni->Start();
    }
  } else {
    Host->SetVisible(false);
    Host->SetHitTest(false);
    // A hidden overlay must not go on ticking and animating in the background.
    if (Ticker) Ticker->SetEnabled(false);
    if (SpinAni) {
      SpinAni->Stop();
      SpinAni->SetEnabled(false);
    }
  }
}

void TIDEPanelWait::ApplyStrings() {
  // The index is kept, so a language change in the middle of a wait translates the caption on show
  // rather than going back to the first.
  if (Pulse) Pulse->ApplyCurrent();
  else if (Caption) Caption->SetText(WaitCaption(0));
}

// The host's visibility is the whole state; no separate flag has to be kept in step. False before
// Build.
bool TIDEPanelWait::Active() const { return Host && Host->Visible(); }
