/*
 * Shows a web page over a form of the running program and takes it away again, driven by the
 * script calls Open and Close. Open normalises the address, removes the previous sheet, builds a
 * new one on a visible form and queues the navigation; Close and the back button free the sheet.
 * One global pointer tells which sheet is current, and the sheet's destructor clears it. Work put
 * on the main queue holds a weak reference and checks it against that pointer before acting.
 */
#include "services/network/factory/inapp_browser.h"

#include "components/native/native_controls.h"
#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "scriptapi/forms/form_chrome.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"
#include "services/network/browser/qvwebbrowser.h"

namespace {

// Does not own the sheet; the host form is its owner. The destructor resets it, so it is cleared
// however the sheet is freed.
TQvInAppSheet* GCurrentSheet = nullptr;

// Queued work can run after its sheet was freed, replaced by another Open or has begun to be
// destroyed; each of these gives false.
bool StillCurrent(const TWeakRef<TQvInAppSheet>& sheet) {
  TQvInAppSheet* s = sheet.Get();
  return s && s == GCurrentSheet && !s->ComponentState().Contains(csDestroying);
}

// The back button: the sheet goes once the click has been handled.
void BackClicked(void* data, TObject*) {
  // The button belongs to the sheet, so freeing the sheet here would destroy the button inside its
  // own click. The weak reference covers a Close or Open that comes before the queued call.
  TWeakRef<TQvInAppSheet> sheet(static_cast<TQvInAppSheet*>(data));
  MainQueue::ForceQueue([sheet] {
    if (StillCurrent(sheet)) TObject::Free(sheet.Get());
  });
}

void OpenProc(TwsVirtualMachine* m) { TQvInAppBrowserService::Open(TQuorvelRttiBridge::InputString(m, 0)); }
void CloseProc(TwsVirtualMachine*) { TQvInAppBrowserService::Close(); }

}  // namespace

TQvInAppSheet::TQvInAppSheet(TComponent* AOwner) : TLayout(AOwner) {}

TQvInAppSheet::~TQvInAppSheet() {
  // The comparison keeps a sheet that is not the current one from clearing the pointer to another.
  if (GCurrentSheet == this) GCurrentSheet = nullptr;
}

QV_CLASS(TQvInAppSheet, TLayout)
QV_END_CLASS

TQvInAppSheet* TQvInAppBrowserService::CurrentSheet() { return GCurrentSheet; }

TForm* TQvInAppBrowserService::HostForm() {
  // A hidden form (a runner keeps its main form hidden) never hosts the sheet: nobody would see it.
  if (TScreen* screen = ExistingScreen())
    if (TForm* active = screen->ActiveForm(); active && active->Visible()) return active;
  if (TApplication* app = Application())
    if (TForm* main = app->MainForm(); main && main->Visible()) return main;
  return nullptr;
}

void TQvInAppBrowserService::Open(const QString& url) {
  // Checked before Close, so a blank address leaves an open sheet in place.
  const QString address = QvNormalizeBrowserUrl(url);
  if (address.isEmpty()) return;
  Close();
  TForm* host = HostForm();
  if (!host) return;
  // A host without a solid fill has no single colour to copy, so the sheet falls back to opaque
  // white.
  const TAlphaColor background =
      host->Fill()->Kind() == TBrushKind::Solid ? host->Fill()->Color() : TAlphaColor(kDefaultBackground);

  auto* sheet = new TQvInAppSheet(host);
  sheet->SetParent(host);
  GCurrentSheet = sheet;
  sheet->SetAlign(TAlignLayout::Contents);
  sheet->Padding()->SetTop(host->Padding()->Top());  // the safe area
  sheet->BringToFront();

  auto* back = new TqvRectangle(sheet);
  back->SetParent(sheet);
  back->SetAlign(TAlignLayout::Contents);
  // The background lets clicks through, as it is there just to cover the form.
  back->SetHitTest(false);
  back->Fill()->SetKind(TBrushKind::Solid);
  back->Fill()->SetColor(background);
  back->Stroke()->SetKind(TBrushKind::None);
  back->SendToBack();

  auto* bar = new TqvRectangle(sheet);
  bar->SetName(QStringLiteral("LytTopBar"));
  bar->SetParent(sheet);
  auto* button = new TqvButton(sheet);
  button->SetName(QStringLiteral("BtnGoBack"));
  button->SetParent(bar);
  // The sheet, not the button, is passed as the event's data; BackClicked casts it back to that
  // type.
  static_cast<TMethod&>(button->OnClick) = TEventOf<TObject*>::Make(sheet, &BackClicked);
  TQvFormChrome::ApplyFormTopBarChrome(bar, button, nullptr, nullptr);
  // Coloured after the chrome call, so the host's background has the last word on the bar's fill.
  bar->Fill()->SetKind(TBrushKind::Solid);
  bar->Fill()->SetColor(background);

  auto* browser = new TQvWebBrowser(sheet);
  sheet->FBrowser = browser;
  browser->SetAlign(TAlignLayout::Client);
  // Stores the address without starting a load; the queued Navigate() below takes no argument and
  // relies on it.
  browser->SetURLWithoutNavigating(address);
  browser->SetParent(sheet);
  sheet->Realign();

  // The page loads once the sheet is complete and the caller has returned.
  TWeakRef<TQvInAppSheet> guard(sheet);
  // If Open runs twice before the queue does, the first task finds its sheet gone and the second
  // one navigates.
  MainQueue::ForceQueue([guard] {
    if (!StillCurrent(guard)) return;
    TQvWebBrowser* b = guard.Get()->Browser();
    if (b && !b->ComponentState().Contains(csDestroying)) b->Navigate();
  });
}

void TQvInAppBrowserService::Close() {
  if (GCurrentSheet) TObject::Free(GCurrentSheet);
}

// The script class must be defined before this runs; without it the call returns and adds nothing.
void TQvInAppBrowserService::RegisterTo(TwsCustomScripter& s) {
  TwsClass* cls = s.ClassByName(QStringLiteral("TQvInAppBrowser"));
  if (!cls) return;
  cls->DefineMethod(QStringLiteral("Open"), 1, tkNone, nullptr, QvProc<&OpenProc>(), false, 1,
                    QStringLiteral("AUrl:String"));
  cls->DefineMethod(QStringLiteral("Close"), 0, tkNone, nullptr, QvProc<&CloseProc>(), false, 0);
}
