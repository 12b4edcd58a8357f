/*
 * Provides two modal dialogs laid out in code: one collects a text, options and a scope for a find
 * in files, the other filters the units of a project and lets the user pick one. Neither searches
 * files nor opens a unit; they only record an answer. Prepare resets a dialog for a showing, and
 * afterwards IsOK tells whether it was accepted, with the accessors or DocIndex giving the
 * details. Since Prepare clears IsOK and only the accepting handlers set it, closing the window in
 * another way counts as a cancel.
 */
#include "ide/workbench/kit/dlgfind.h"

#include "ide/model/applib.h"
#include "ide/model/document.h"
#include "ide/model/project.h"
#include "ide/model/types.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"
#include "platform/ui/stdctrls.h"

namespace {

// Creates a control with the form as both owner and parent. The default tab order of -1 means none
// is assigned, which is how the labels are placed.
template <class T>
T* Place(TForm* AForm, float AX, float AY, float AW, float AH, int ATabOrder = -1) {
  auto* c = new T(AForm);
  c->SetParent(AForm);
  c->SetBounds(AX, AY, AW, AH);
  if (ATabOrder >= 0) c->SetTabOrder(ATabOrder);
  return c;
}

TPanel* ButtonBar(TForm* AForm) {
  auto* p = new TPanel(AForm);
  p->SetParent(AForm);
  p->SetAlign(TAlignLayout::Bottom);
  p->SetHeight(42);
  return p;
}

// Adds a button to the right side of the bar. The vertical margins fit the bar made by ButtonBar:
// 42 less 8 above and 8 below leaves the button height of 26.
TKitButton* BarButton(TForm* AForm, TPanel* ABar, float ARightMargin, int ATabOrder) {
  auto* b = new TKitButton(AForm);
  b->SetParent(ABar);
  b->SetAlign(TAlignLayout::Right);
  b->SetWidth(80);
  b->SetHeight(26);
  b->Margins()->SetAll(4, 8, ARightMargin, 8);
  b->SetTabOrder(ATabOrder);
  return b;
}

// Sizes the client area and not the outer window, so the fixed coordinates used with Place hold
// whatever the window frame takes.
void DialogFrame(TForm* AForm, float AW, float AH) {
  AForm->SetFormPosition(poOwnerFormCenter);
  AForm->SetClientWidth(AW);
  AForm->SetClientHeight(AH);
}

using TKeyHandler = TEventOf<TObject*, quint16&, QChar&, TShiftState>;

// The key events pass both values by reference, so clearing them here marks the keystroke as used
// up. The character has to go as well as the key code.
void Consume(quint16& AKey, QChar& AChar) {
  AKey = 0;
  AChar = QChar(0);
}

}  // namespace

// ---- find in files ----

TFrmIDEFindInFiles::TFrmIDEFindInFiles(TComponent* AOwner) : TForm(AOwner) {
  // The controls below are placed by hand for this size: 440 less a margin of 16 on each side
  // gives the edit width of 408. The button bar takes 42 of the 300 height, leaving 258, and the
  // last radio button ends at 226 + 22 = 248.
  DialogFrame(this, 440, 300);
  LblFind = Place<TLabel>(this, 16, 16, 120, 17);
  EdtFind = Place<TEdit>(this, 16, 36, 408, 26, 0);
  LblOptions = Place<TLabel>(this, 16, 76, 200, 17);
  ChkCase = Place<TCheckBox>(this, 16, 98, 400, 22, 1);
  ChkWholeWord = Place<TCheckBox>(this, 16, 122, 400, 22, 2);
  LblWhere = Place<TLabel>(this, 16, 156, 200, 17);
  RadioProject = Place<TRadioButton>(this, 16, 178, 400, 22, 3);
  RadioOpen = Place<TRadioButton>(this, 16, 202, 400, 22, 4);
  RadioCurrent = Place<TRadioButton>(this, 16, 226, 400, 22, 5);
  // The shared group name makes the three buttons exclude each other. The project scope is checked
  // at the start, in line with the fallback in Scope.
  for (TRadioButton* r : {RadioProject, RadioOpen, RadioCurrent}) r->SetGroupName(QStringLiteral("Scope"));
  RadioProject->SetIsChecked(true);
  PanelButtons = ButtonBar(this);
  // Tab orders start again at 0 because the parent of these buttons is the bar and not the form.
  BtnCancel = BarButton(this, PanelButtons, 12, 1);
  BtnFind = BarButton(this, PanelButtons, 4, 0);
  BtnFind->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDEFindInFiles*>(d)->BtnFindClick(); });
  BtnCancel->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDEFindInFiles*>(d)->BtnCancelClick(); });
  // Esc cancels anywhere on the form; in the edit Enter finds.
  static_cast<TMethod&>(OnKeyDown) = TKeyHandler::Make(this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
    if (key != VirtualKeys::vkEscape) return;
    Consume(key, ch);
    static_cast<TFrmIDEFindInFiles*>(d)->BtnCancelClick();
  });
  static_cast<TMethod&>(EdtFind->OnKeyDown) =
      TKeyHandler::Make(this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
        if (key != VirtualKeys::vkReturn) return;
        Consume(key, ch);
        static_cast<TFrmIDEFindInFiles*>(d)->BtnFindClick();
      });
  // The edit takes the focus once the window can give it.
  OnShow = TNotifyEvent::Make(this, [](void* d, TObject*) {
    auto* f = static_cast<TFrmIDEFindInFiles*>(d);
    // Prepare makes the same attempt, but it can run before the window is shown, when focus is not
    // yet possible.
    if (f->EdtFind->CanFocusNow()) f->EdtFind->SetFocus();
    f->EdtFind->SelectAll();
  });
  ApplyStrings();
}

// Each literal holds the English and the Turkish text around a bar, and Tr picks one. Prepare
// calls this again, so a language change between two showings is picked up.
void TFrmIDEFindInFiles::ApplyStrings() {
  SetCaption(Tr(QStringLiteral("Find in Files|Dosyalarda Bul")));
  LblFind->SetText(Tr(QStringLiteral("Text to find|Aranacak metin")));
  LblOptions->SetText(Tr(QStringLiteral("Options|Seçenekler")));
  ChkCase->SetText(Tr(QStringLiteral("Case sensitive|Büyük/küçük harf duyarlı")));
  ChkWholeWord->SetText(Tr(QStringLiteral("Whole words only|Yalnızca tam sözcük")));
  LblWhere->SetText(Tr(QStringLiteral("Where|Kapsam")));
  RadioProject->SetText(Tr(QStringLiteral("Search all files in project|Projedeki tüm dosyalar")));
  RadioOpen->SetText(Tr(QStringLiteral("Search all open files|Açık tüm dosyalar")));
  RadioCurrent->SetText(Tr(QStringLiteral("Search in current file|Geçerli dosya")));
  BtnFind->SetText(Tr(QStringLiteral("Find|Bul")));
  BtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
}

void TFrmIDEFindInFiles::ApplyTheme(TIDETheme* ATheme) {
  if (!ATheme) return;
  PaintForm(ATheme, this);
  for (TLabel* l : {LblFind, LblOptions, LblWhere}) PaintLabel(ATheme, l, false);
  PaintEdit(ATheme, EdtFind);
  KitPrepareButton(BtnFind);
  KitPrepareButton(BtnCancel);
  PaintButton(ATheme, BtnFind, true);
  PaintButton(ATheme, BtnCancel, false);
}

// Resets the answer but keeps what the user set before: an empty AFind leaves the previous text in
// place, and the options and the scope are not touched. The text ends up selected, so typing
// replaces it.
void TFrmIDEFindInFiles::Prepare(const QString& AFind) {
  IsOK = false;
  ApplyStrings();
  if (!AFind.isEmpty()) EdtFind->SetText(AFind);
  if (EdtFind->CanFocusNow()) EdtFind->SetFocus();
  EdtFind->SelectAll();
}

QString TFrmIDEFindInFiles::FindText() const { return EdtFind->Text(); }
bool TFrmIDEFindInFiles::CaseSensitive() const { return ChkCase->IsChecked(); }
bool TFrmIDEFindInFiles::WholeWords() const { return ChkWholeWord->IsChecked(); }

// The two narrower scopes are tested first, so the whole project is also the answer if no button
// is checked.
TIDEFindInFilesScope TFrmIDEFindInFiles::Scope() const {
  if (RadioCurrent->IsChecked()) return ffsCurrentFile;
  if (RadioOpen->IsChecked()) return ffsOpenFiles;
  return ffsProject;
}

void TFrmIDEFindInFiles::BtnFindClick() {
  // A text of spaces only leaves the dialog open. Trimming serves this test alone; FindText
  // returns the text with its spaces, so " a " stays " a ".
  if (EdtFind->Text().trimmed().isEmpty()) return;
  IsOK = true;
  SetModalResult(mrOk);
}

void TFrmIDEFindInFiles::BtnCancelClick() {
  IsOK = false;
  SetModalResult(mrCancel);
}

// ---- unit search ----

TFrmIDESearchUnits::TFrmIDESearchUnits(TComponent* AOwner) : TForm(AOwner) {
  DialogFrame(this, 520, 420);
  PanelButtons = ButtonBar(this);
  BtnCancel = BarButton(this, PanelButtons, 12, 1);
  BtnOK = BarButton(this, PanelButtons, 4, 0);
  EdtSearch = new TEdit(this);
  EdtSearch->SetParent(this);
  EdtSearch->SetAlign(TAlignLayout::Top);
  EdtSearch->Margins()->SetAll(12, 12, 12, 0);
  EdtSearch->SetHeight(28);
  EdtSearch->SetTabOrder(0);
  // Aligned to the client area, the list takes whatever the bar below and the edit above leave
  // free.
  LstUnits = new TListBox(this);
  LstUnits->SetParent(this);
  LstUnits->SetAlign(TAlignLayout::Client);
  LstUnits->Margins()->SetAll(12, 8, 12, 4);
  LstUnits->SetTabOrder(1);
  // Each change of the text while typing refills the list, and each change of the selection
  // decides whether OK is enabled.
  EdtSearch->OnChangeTracking =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDESearchUnits*>(d)->FillUnitList(); });
  LstUnits->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDESearchUnits*>(d)->UpdateOk(); });
  LstUnits->OnDblClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDESearchUnits*>(d)->AcceptSelection(); });
  BtnOK->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDESearchUnits*>(d)->AcceptSelection(); });
  BtnCancel->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDESearchUnits*>(d)->CancelSelection(); });
  // Enter accepts and Esc cancels anywhere; Down in the search edit moves to the list.
  static_cast<TMethod&>(OnKeyDown) = TKeyHandler::Make(this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
    // Moving down into the list is meant for the search edit only, which has its own handler;
    // elsewhere the key is left untouched.
    if (key == VirtualKeys::vkDown) return;
    if (static_cast<TFrmIDESearchUnits*>(d)->HandleKey(key, nullptr)) ch = QChar(0);
  });
  static_cast<TMethod&>(EdtSearch->OnKeyDown) =
      TKeyHandler::Make(this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
        auto* f = static_cast<TFrmIDESearchUnits*>(d);
        if (f->HandleKey(key, f->EdtSearch)) ch = QChar(0);
      });
  OnShow = TNotifyEvent::Make(this, [](void* d, TObject*) {
    auto* f = static_cast<TFrmIDESearchUnits*>(d);
    if (f->EdtSearch->CanFocusNow()) f->EdtSearch->SetFocus();
  });
  ApplyStrings();
}

// Handles the keys shared by the form and the search edit, and returns true with AKey cleared when
// it used one; the handlers then clear the character too. ASource is the edit, or null when the
// form calls. Enter counts as used even if nothing is selected, in which case AcceptSelection does
// nothing and the dialog stays open.
bool TFrmIDESearchUnits::HandleKey(quint16& AKey, TControl* ASource) {
  if (AKey == VirtualKeys::vkReturn) {
    AKey = 0;
    AcceptSelection();
    return true;
  }
  if (AKey == VirtualKeys::vkEscape) {
    AKey = 0;
    CancelSelection();
    return true;
  }
  // With an empty list the key is not taken and the focus stays in the edit.
  if (AKey == VirtualKeys::vkDown && ASource == EdtSearch && LstUnits->Count() > 0) {
    AKey = 0;
    LstUnits->SetFocus();
    // A row that is already selected stays selected, so this Down only moves the focus.
    if (LstUnits->ItemIndex() < 0) LstUnits->SetItemIndex(0);
    return true;
  }
  return false;
}

void TFrmIDESearchUnits::ApplyStrings() {
  SetCaption(Tr(QStringLiteral("Search for units|Birim ara")));
  EdtSearch->SetTextPrompt(Tr(QStringLiteral("Search|Ara")));
  BtnOK->SetText(Tr(QStringLiteral("OK|Tamam")));
  BtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
}

void TFrmIDESearchUnits::ApplyTheme(TIDETheme* ATheme) {
  if (!ATheme) return;
  // Kept because FillUnitList paints the list again after each refill. The theme must therefore
  // live as long as the dialog can still refill its list.
  FTheme = ATheme;
  PaintForm(ATheme, this);
  PaintEdit(ATheme, EdtSearch);
  PaintListBox(ATheme, LstUnits);
  KitPrepareButton(BtnOK);
  KitPrepareButton(BtnCancel);
  PaintButton(ATheme, BtnOK, true);
  PaintButton(ATheme, BtnCancel, false);
}

// Readies the dialog for a project. The project and the active index are stored before the edit is
// cleared, because clearing can trigger OnChangeTracking and with it FillUnitList, which reads
// both.
void TFrmIDESearchUnits::Prepare(TIDEProject* AProject, int AActiveIndex) {
  IsOK = false;
  DocIndex = -1;
  FProject = AProject;
  FActiveIndex = AActiveIndex;
  ApplyStrings();
  EdtSearch->SetText(QString());
  // Needed even though clearing the edit can refill the list: if the edit was already empty, its
  // text does not change and the new project would not be listed.
  FillUnitList();
  if (EdtSearch->CanFocusNow()) EdtSearch->SetFocus();
}

// Rebuilds the list from the project, keeping units whose name or kind caption contains the
// trimmed search text; a blank text keeps them all. Without a project the list ends up empty and
// OK disabled.
void TFrmIDESearchUnits::FillUnitList() {
  LstUnits->BeginUpdate();
  LstUnits->Clear();
  int highlight = -1;
  if (FProject) {
    // Locale-free upper case on both sides: "main" finds "MAIN" under every interface language.
    const QString s = AnsiUpperCase(EdtSearch->Text().trimmed());
    for (int i = 0; i < FProject->Count(); ++i) {
      const TIDEDocument* doc = FProject->GetDocument(i);
      if (!doc) continue;
      const QString kind = UnitKindCaption(doc->Kind);
      if (!s.isEmpty() && !AnsiUpperCase(doc->Name).contains(s) && !AnsiUpperCase(kind).contains(s)) continue;
      auto* item = new TListBoxItem(LstUnits);
      item->SetText(QStringLiteral("%1 (%2)").arg(doc->Name, kind));
      // The tag carries the index in the project, since filtering makes it differ from the row. If
      // only document 3 matches, it sits in row 0 with tag 3.
      item->SetTag(i);
      item->SetParent(LstUnits);
      // The item has just been added, so the last row is its row.
      if (i == FActiveIndex) highlight = LstUnits->Count() - 1;
    }
  }
  LstUnits->EndUpdate();
  // Selects the active unit if it passed the filter and the first match otherwise, so Enter can
  // accept straight after typing.
  if (LstUnits->Count() > 0) LstUnits->SetItemIndex(highlight >= 0 ? highlight : 0);
  // The items are new and have not been painted yet; this is skipped as long as no theme was
  // given.
  if (FTheme) PaintListBox(FTheme, LstUnits);
  // Called directly so that OK matches the new list whether or not the refill raised OnChange.
  UpdateOk();
}

// Translates the selected row back into a project index through its tag; -1 means no row is
// selected.
int TFrmIDESearchUnits::SelectedDocIndex() const {
  const TListBoxItem* item = LstUnits->Selected();
  return item ? int(item->Tag()) : -1;
}

void TFrmIDESearchUnits::UpdateOk() { BtnOK->SetEnabled(LstUnits->ItemIndex() >= 0); }

// The common end of Enter, double click and OK. Without a selected row it returns early, leaving
// the dialog open and DocIndex at the -1 set by Prepare.
void TFrmIDESearchUnits::AcceptSelection() {
  const int index = SelectedDocIndex();
  if (index < 0) return;
  DocIndex = index;
  IsOK = true;
  SetModalResult(mrOk);
}

void TFrmIDESearchUnits::CancelSelection() {
  IsOK = false;
  // Cleared too, so a caller that looks only at DocIndex finds no unit after a cancel.
  DocIndex = -1;
  SetModalResult(mrCancel);
}
