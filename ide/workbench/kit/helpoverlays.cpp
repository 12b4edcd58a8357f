/*
 * Shows the shortcut reference and the About card as overlays on a form. The Show routines resolve
 * a component to its form, find or create the overlay there, hide the other one, fill in the texts
 * and only then bring it to the top. The form's component list is the only record of the overlays,
 * so no pointer to them is stored here. The shortcut overlay builds its search edit and grid on
 * first showing and refills the grid as the search text changes. HandleHelpKeys is the keyboard
 * entry and passes Esc and Enter to whichever overlay is visible.
 */
#include "ide/workbench/kit/helpoverlays.h"

#include "ide/model/applib.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/shortcuts.h"
#include "ide/workbench/kit/version.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitgrid.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"

namespace {

// Adds a label to the top-aligned stack in the overlay's content area, with ABottom as the gap
// below it.
TLabel* AddLine(TIDEModalOverlay* AOwner, float AHeight, float AFontSize, bool ABold, quint32 AColor, float ABottom) {
  auto* l = new TLabel(AOwner);
  l->SetParent(AOwner->LytContent);
  l->SetAlign(TAlignLayout::Top);
  l->SetHeight(AHeight);
  l->Margins()->SetBottom(ABottom);
  // Only the font family is still taken from the style; size, weight and colour are left out of
  // the set so that the values given below hold.
  l->SetStyledSettings(TStyledSettings{TStyledSetting::Family});
  l->Font()->SetSize(AFontSize);
  if (ABold) l->Font()->SetStyle(TFontStyles{fsBold});
  l->SetFontColor(AColor);
  return l;
}

// Works for both overlays because the data pointer is the overlay that wired the button.
void OkClick(void* data, TObject*) { static_cast<TIDEModalOverlay*>(data)->HideModal(); }

// Searches the components the form owns, not its visual children. It finds overlays because
// EnsureOverlay creates them with the form as owner.
template <class T>
T* FindOverlay(TForm* AForm) {
  if (!AForm) return nullptr;
  for (int i = 0; i < AForm->ComponentCount(); ++i)
    if (auto* o = dynamic_cast<T*>(AForm->Components(i))) return o;
  return nullptr;
}

template <class T>
T* EnsureOverlay(TForm* AForm) {
  if (!AForm) return nullptr;
  if (T* o = FindOverlay<T>(AForm)) return o;
  auto* o = new T(AForm);
  o->SetParent(AForm);
  o->SetAlign(TAlignLayout::Contents);
  // A new overlay starts hidden, so callers can fill it before ShowOnTop and a mere lookup shows
  // nothing.
  o->SetVisible(false);
  return o;
}

}  // namespace

// ---- shortcut reference ----

TFrameHelpText::TFrameHelpText(TComponent* AOwner) : TIDEModalOverlay(AOwner, 560, 560) {
  LblTitle->SetText(QStringLiteral("Keyboard shortcuts"));
  // The designed search edit; the prepared one takes its place.
  FSearchDesigned = new TEdit(this);
  FSearchDesigned->SetParent(LytContent);
  FSearchDesigned->SetAlign(TAlignLayout::Top);
  FSearchDesigned->SetHeight(28);
  FSearchDesigned->Margins()->SetBottom(8);
  GridShortcuts = new TKitGrid(this);
  GridShortcuts->SetParent(LytContent);
  GridShortcuts->SetAlign(TAlignLayout::Client);
  GridShortcuts->Margins()->SetBottom(12);
  BtnOk = AddBarButton(120);
  BtnOk->OnClick = TNotifyEvent::Make(this, &OkClick);
}

// Connects or removes the callback that colours section rows. It is removed while rows are being
// rebuilt, because it looks rows up in FSectionRows, which then may not match the grid.
void TFrameHelpText::AttachCellColours(bool AOn) {
  if (!AOn) {
    GridShortcuts->OnGetCellLayout = {};
    return;
  }
  static_cast<TMethod&>(GridShortcuts->OnGetCellLayout) = TEventOf<TObject*, qint32, qint32, TAlphaColor&, TAlphaColor&>::Make(
      this, [](void* d, TObject*, qint32, qint32 row, TAlphaColor& fill, TAlphaColor& font) {
        auto* f = static_cast<TFrameHelpText*>(d);
        // A row outside the grid keeps the colours passed in.
        if (row < 0 || row >= f->GridShortcuts->RowCount()) return;
        const TShortcutCellColors c = ShortcutCellColors(row, f->FSectionRows);
        fill = c.Fill;
        font = c.Font;
      });
}

// One-time setup, guarded by FPrepared in the caller; a second run would create another search
// edit. It leaves just the header row and no cell colours, so a Refill must follow.
void TFrameHelpText::PrepareGrid() {
  FPrepared = true;
  FSectionRows.clear();
  FSearch = new TKitEdit(this);
  KitReplaceControl(FSearch, FSearchDesigned);
  KitSizeEdit(FSearch);
  KitStyleEdit(FSearch);
  // Every edit of the search text filters the grid again at once.
  FSearch->OnChangeTracking = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameHelpText*>(d)->Refill(); });
  // The property grid's two columns, the second filling the rest; row 0 is the fixed header.
  AttachCellColours(false);
  KitStylePropertyGrid(GridShortcuts);
  GridShortcuts->SetFixedRows(1);
  GridShortcuts->ScrollTo(0, 0);
  GridShortcuts->SetRowCount(1);
  KitPaintPropertyGrid(GridShortcuts);
}

// Does nothing before PrepareGrid. The filter call receives FSectionRows along with the grid, so
// the section positions belong to the filtered rows and not to the full list.
void TFrameHelpText::Refill() {
  if (!FPrepared) return;
  AttachCellColours(false);
  try {
    FillShortcutGridFiltered(GridShortcuts, FSearch ? FSearch->Text() : QString(), FSectionRows);
  } catch (...) {
    // The colours are connected again even when filling fails, and the error still goes on to the
    // caller.
    AttachCellColours(true);
    throw;
  }
  AttachCellColours(true);
}

void TFrameHelpText::ShowShortcutsReference() {
  LblTitle->SetText(Tr(QStringLiteral("Keyboard shortcuts|Klavye kısayolları")));
  if (!FPrepared) PrepareGrid();
  // Each showing starts with an empty filter. The explicit Refill fills the grid even if clearing
  // an already empty edit reports no change.
  FSearch->SetText(QString());
  Refill();
  BtnOk->SetText(Tr(QStringLiteral("OK|Tamam")));
  KitStyleButton(BtnOk, true);
  SetCardSize(560, 560);
}

void TFrameHelpText::ApplyStrings() {
  BtnOk->SetText(Tr(QStringLiteral("OK|Tamam")));
  KitStyleButton(BtnOk, true);
  // The search edit exists only after ShowShortcutsReference has prepared the grid, so calling
  // this earlier sets no prompt.
  if (FSearch) FSearch->SetTextPrompt(Tr(QStringLiteral("Search shortcuts...|Kısayol ara...")));
}

// Enter closes the overlay like its OK button. Returning false while hidden lets the key go on to
// the next candidate.
bool TFrameHelpText::HandleEnter() {
  if (!Visible()) return false;
  HideModal();
  return true;
}

// ---- About ----

TFrameAbout::TFrameAbout(TComponent* AOwner) : TIDEModalOverlay(AOwner, 480, 280) {
  LblTitle->Margins()->SetBottom(16);
  LblIdeVersion = AddLine(this, 22, 14, false, 0xFF374151, 4);
  LblKernelVersion = AddLine(this, 22, 14, false, 0xFF374151, 16);
  LblTagline = AddLine(this, 22, 13, false, 0xFF6B7280, 4);
  LblCopyright = AddLine(this, 22, 13, false, 0xFF6B7280, 20);
  BtnOk = AddBarButton(96);
  BtnOk->OnClick = TNotifyEvent::Make(this, &OkClick);
}

void TFrameAbout::ApplyStrings() {
  LblTitle->SetText(Tr(QStringLiteral("About Quorvel IDE|Quorvel IDE Hakkında")));
  BtnOk->SetText(Tr(QStringLiteral("OK|Tamam")));
  KitStyleButton(BtnOk, true);
}

void TFrameAbout::BindVersions() {
  LblIdeVersion->SetText(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")) + QStringLiteral("  ") + IdeVersionText());
  LblKernelVersion->SetText(Tr(QStringLiteral("Quorvel Kernel|Quorvel Kernel")) + QStringLiteral("  ") +
                            KernelVersionText());
  LblTagline->SetText(ProductTagline());
  LblCopyright->SetText(CopyrightText());
}

bool TFrameAbout::HandleEnter() {
  if (!Visible()) return false;
  HideModal();
  return true;
}

// ---- routing ----

TForm* HelpOwnerForm(TComponent* AComponent) {
  for (TComponent* c = AComponent; c; c = c->Owner())
    if (auto* f = dynamic_cast<TForm*>(c)) return f;
  if (TApplication* app = ExistingApplication()) return app->MainForm();
  return nullptr;
}

TFrameHelpText* FindHelpTextOverlay(TForm* AForm) { return FindOverlay<TFrameHelpText>(AForm); }
TFrameAbout* FindAboutOverlay(TForm* AForm) { return FindOverlay<TFrameAbout>(AForm); }
TFrameHelpText* EnsureHelpTextOverlay(TForm* AForm) { return EnsureOverlay<TFrameHelpText>(AForm); }
TFrameAbout* EnsureAboutOverlay(TForm* AForm) { return EnsureOverlay<TFrameAbout>(AForm); }

// Overlays are only looked up, not created. AKeep is left as it is, and passing null would hide
// both.
void HideOtherHelpOverlays(TForm* AForm, TIDEModalOverlay* AKeep) {
  if (!AForm) return;
  TIDEModalOverlay* both[] = {FindHelpTextOverlay(AForm), FindAboutOverlay(AForm)};
  for (TIDEModalOverlay* o : both)
    if (o && o != AKeep && o->Visible()) o->HideModal();
}

// ShowShortcutsReference must come before ApplyStrings, because it creates the search edit whose
// prompt ApplyStrings sets. Without a form the request is dropped.
void ShowShortcutsHelp(TComponent* AComponent) {
  TForm* form = HelpOwnerForm(AComponent);
  if (!form) return;
  TFrameHelpText* help = EnsureHelpTextOverlay(form);
  HideOtherHelpOverlays(form, help);
  help->ShowShortcutsReference();
  help->ApplyStrings();
  help->ShowOnTop();
}

void ShowAboutOverlay(TComponent* AComponent) {
  TForm* form = HelpOwnerForm(AComponent);
  if (!form) return;
  TFrameAbout* about = EnsureAboutOverlay(form);
  HideOtherHelpOverlays(form, about);
  about->ApplyStrings();
  about->BindVersions();
  about->ShowOnTop();
}

// Uses the find routines, so pressing Esc on a form that never showed help creates nothing. The
// first overlay to accept the key ends the search.
bool HelpOverlaysHandleEscape(TComponent* AComponent) {
  TForm* form = HelpOwnerForm(AComponent);
  if (!form) return false;
  if (TFrameHelpText* h = FindHelpTextOverlay(form); h && h->HandleEscape()) return true;
  if (TFrameAbout* a = FindAboutOverlay(form); a && a->HandleEscape()) return true;
  return false;
}

bool HelpOverlaysHandleEnter(TComponent* AComponent) {
  TForm* form = HelpOwnerForm(AComponent);
  if (!form) return false;
  if (TFrameHelpText* h = FindHelpTextOverlay(form); h && h->HandleEnter()) return true;
  if (TFrameAbout* a = FindAboutOverlay(form); a && a->HandleEnter()) return true;
  return false;
}

bool HandleHelpKeys(TComponent* AComponent, quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  bool handled = false;
  const bool ctrl = AShift.Contains(ssCtrl);
  // Either the typed character or the key code is enough, so the shortcut still works when Ctrl
  // leaves no usable character.
  if (ctrl && (AKeyChar == QLatin1Char('/') || AKey == 0xBF /* the / ? key */)) {
    ShowShortcutsHelp(AComponent);
    // Ctrl+/ counts as handled even if no form was found to show the help on.
    handled = true;
  } else if (AKey == VirtualKeys::vkEscape) {
    handled = HelpOverlaysHandleEscape(AComponent);
  } else if (AKey == VirtualKeys::vkReturn) {
    handled = HelpOverlaysHandleEnter(AComponent);
  }
  // When no overlay took Esc or Enter, both values stay intact so the form can use them for
  // itself.
  if (handled) {
    AKey = 0;
    AKeyChar = QChar(0);
  }
  return handled;
}
