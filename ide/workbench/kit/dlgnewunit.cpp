/*
 * Builds two modal dialogs in code, one for naming a new or renamed unit and one for editor
 * options. The unit dialog gathers its results in public fields when OK is accepted and then sets
 * the modal result, so the caller reads the fields after the dialog closes. The options dialog
 * works live: each combo change is written to the bound theme or announced through an event at
 * once, and closing it undoes nothing. Its handlers share the FBinding flag, which is raised while
 * code rather than the user moves a combo. BindTheme must run before the theme, font and tab
 * combos have any effect.
 */
#include "ide/workbench/kit/dlgnewunit.h"

#include "ide/model/applib.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/edits.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

namespace {

// The form is passed as owner whatever the visual parent is, so a control can sit inside a panel
// and still belong to the form.
template <class T>
T* Place(TForm* AForm, TFmxObject* AParent, float AX, float AY, float AW, float AH) {
  auto* c = new T(AForm);
  c->SetParent(AParent);
  c->SetBounds(AX, AY, AW, AH);
  return c;
}

// The 8 pixel margins above and below match the bar: in the 44 high panel they leave 44 - 8 - 8 =
// 28, the height both callers pass.
TKitButton* BarButton(TForm* AForm, TFmxObject* AParent, float AW, float AH, float ARightMargin) {
  auto* b = new TKitButton(AForm);
  b->SetParent(AParent);
  b->SetAlign(TAlignLayout::Right);
  b->SetWidth(AW);
  b->SetHeight(AH);
  b->Margins()->SetAll(4, 8, ARightMargin, 8);
  return b;
}

// The method is a template argument, not a captured value, so the lambda captures nothing and the
// form travels in the data pointer. Each handler thus becomes its own small function.
template <void (TFrmIDENewUnit::*M)()>
TNotifyEvent NewUnitEvent(TFrmIDENewUnit* AForm) {
  return TNotifyEvent::Make(AForm, [](void* d, TObject*) { (static_cast<TFrmIDENewUnit*>(d)->*M)(); });
}


}  // namespace

// ---- new unit ----

TFrmIDENewUnit::TFrmIDENewUnit(TComponent* AOwner) : TForm(AOwner) {
  SetFormPosition(poOwnerFormCenter);
  SetClientWidth(320);
  SetClientHeight(210);
  LblName = Place<TLabel>(this, this, 16, 16, 120, 17);
  EdtName = Place<TEdit>(this, this, 16, 40, 288, 22);
  EdtName->SetTabOrder(0);
  RadioCode = Place<TRadioButton>(this, this, 16, 78, 280, 19);
  RadioClass = Place<TRadioButton>(this, this, 16, 104, 280, 19);
  RadioForm = Place<TRadioButton>(this, this, 16, 130, 280, 19);
  int order = 1;
  for (TRadioButton* r : {RadioCode, RadioClass, RadioForm}) {
    // The shared group name makes the three buttons exclude one another; tab orders 1 to 3 follow
    // the edit's 0.
    r->SetGroupName(QStringLiteral("UnitKind"));
    r->SetTabOrder(order++);
  }
  // The tags record the kind of each button, but BtnOKClick decides by the checked states. A new
  // kind therefore needs a branch there as well as a tag here.
  RadioCode->SetTag(ukCode);
  RadioClass->SetTag(ukClass);
  RadioForm->SetTag(ukForm);
  RadioCode->SetIsChecked(true);
  PanelButtons = new TPanel(this);
  PanelButtons->SetParent(this);
  PanelButtons->SetAlign(TAlignLayout::Bottom);
  PanelButtons->SetHeight(44);
  BtnCancel = BarButton(this, PanelButtons, 84, 28, 8);
  BtnOK = BarButton(this, PanelButtons, 84, 28, 4);
  BtnOK->OnClick = NewUnitEvent<&TFrmIDENewUnit::BtnOKClick>(this);
  BtnCancel->OnClick = NewUnitEvent<&TFrmIDENewUnit::BtnCancelClick>(this);
  // Enter confirms and Esc cancels anywhere on the form, before any control sees them.
  static_cast<TMethod&>(OnKeyDown) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
        auto* f = static_cast<TFrmIDENewUnit*>(d);
        // Enter goes through the same check as the OK button. With a blank name the dialog stays
        // open, yet the key is still consumed below.
        if (key == VirtualKeys::vkReturn) f->BtnOKClick();
        else if (key == VirtualKeys::vkEscape) f->BtnCancelClick();
        else return;
        // Zeroing both the key and the character marks the stroke as used; other keys return
        // earlier and go on to the focused control untouched.
        key = 0;
        ch = QChar(0);
      });
  ApplyStrings();
}

// The caption depends on FRenameMode, so this must run again after the mode changes, as
// PrepareRename does.
void TFrmIDENewUnit::ApplyStrings() {
  SetCaption(FRenameMode ? Tr(QStringLiteral("Rename unit|Birimi yeniden adlandır")) : Tr(QStringLiteral("New unit|Yeni birim")));
  LblName->SetText(Tr(QStringLiteral("Unit Name|Birim İsmi")));
  RadioCode->SetText(Tr(QStringLiteral("Quorvel Code|Quorvel Kod")));
  RadioClass->SetText(Tr(QStringLiteral("Quorvel Class|Quorvel Class")));
  RadioForm->SetText(Tr(QStringLiteral("Quorvel Form|Quorvel Form")));
  BtnOK->SetText(Tr(QStringLiteral("OK|Tamam")));
  BtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
}

// A null theme leaves the current look. The theme is used only during the call and not kept, so a
// later theme change needs another call. Each button is prepared before it is painted; OK alone
// gets the true flag.
void TFrmIDENewUnit::ApplyTheme(TIDETheme* ATheme) {
  if (!ATheme) return;
  PaintForm(ATheme, this);
  PaintLabel(ATheme, LblName, false);
  PaintEdit(ATheme, EdtName);
  KitPrepareButton(BtnOK);
  KitPrepareButton(BtnCancel);
  PaintButton(ATheme, BtnOK, true);
  PaintButton(ATheme, BtnCancel, false);
}

// Switches the dialog to renaming for good, as nothing here sets the mode back. The flag comes
// first because ApplyStrings picks the caption from it.
void TFrmIDENewUnit::PrepareRename(const QString& ACurrentName) {
  FRenameMode = true;
  for (TRadioButton* r : {RadioCode, RadioClass, RadioForm}) r->SetVisible(false);
  // With the radio buttons hidden the form can shrink: the edit ends at 40 + 22 = 62 and the 44
  // high button bar starts at 118 - 44 = 74, leaving a gap of 12.
  SetClientHeight(118);
  EdtName->SetText(ACurrentName);
  ApplyStrings();
}

// Publishes the results and closes. The name is trimmed, so "  Main " becomes "Main", and a blank
// one returns with the dialog open and the results unchanged. In rename mode FileKind is not
// touched and should not be read as the unit's kind.
void TFrmIDENewUnit::BtnOKClick() {
  const QString name = EdtName->Text().trimmed();
  if (name.isEmpty()) return;
  if (!FRenameMode) {
    if (RadioForm->IsChecked()) FileKind = ukForm;
    else if (RadioClass->IsChecked()) FileKind = ukClass;
    else if (RadioCode->IsChecked()) FileKind = ukCode;
    else return;
  }
  // The fields are filled before the modal result is set, so they are complete when the dialog
  // ends.
  IsOK = true;
  UnitName = name;
  SetModalResult(mrOk);
}

void TFrmIDENewUnit::BtnCancelClick() {
  IsOK = false;
  SetModalResult(mrCancel);
}

// ---- options ----

constexpr int TFrmIDEOptions::kFontSizes[];
// These two lines only redeclare the arrays whose values stand in the class. Since C++17, which
// std::size needs anyway, the in-class declarations are already definitions.
constexpr int TFrmIDEOptions::kAutosaveSeconds[];

TFrmIDEOptions::TFrmIDEOptions(TComponent* AOwner) : TForm(AOwner) {
  SetFormPosition(poOwnerFormCenter);
  SetClientWidth(320);
  SetClientHeight(220);
  Fill()->SetKind(TBrushKind::Solid);
  Fill()->SetColor(0xFF1B1E27);
  // The background is created before the other controls and ignores the mouse, so it stays behind
  // them and takes no clicks. Its fixed colour holds until PaintSelf has a theme to paint with.
  RectBg = new TRectangle(this);
  RectBg->SetParent(this);
  RectBg->SetAlign(TAlignLayout::Contents);
  RectBg->Fill()->SetColor(0xFF1B1E27);
  RectBg->Stroke()->SetKind(TBrushKind::None);
  RectBg->SetHitTest(false);
  LblTheme = Place<TLabel>(this, this, 20, 24, 160, 17);
  LblFontSize = Place<TLabel>(this, this, 20, 60, 160, 17);
  LblTab = Place<TLabel>(this, this, 20, 96, 160, 17);
  LblAutosave = Place<TLabel>(this, this, 20, 132, 160, 17);
  ComboTheme = Place<TComboBox>(this, this, 190, 20, 110, 22);
  ComboFontSize = Place<TComboBox>(this, this, 190, 56, 110, 22);
  ComboTabSize = Place<TComboBox>(this, this, 190, 92, 110, 22);
  ComboAutosave = Place<TComboBox>(this, this, 190, 128, 110, 22);
  int order = 0;
  for (TComboBox* c : {ComboTheme, ComboFontSize, ComboTabSize, ComboAutosave}) c->SetTabOrder(order++);
  BtnClose = Place<TKitButton>(this, this, 216, 174, 84, 30);
  // Tab and font sizes are plain numbers, so these lists are filled once here; the theme and
  // autosave lists hold translated words and are filled by ApplyStrings.
  for (int i = 1; i <= 8; ++i) ComboTabSize->Items()->Add(QString::number(i));
  for (int s : kFontSizes) ComboFontSize->Items()->Add(QString::number(s));
  ComboTheme->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDEOptions*>(d)->ThemeChanged(); });
  ComboFontSize->OnChange =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDEOptions*>(d)->FontSizeChanged(); });
  ComboTabSize->OnChange =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDEOptions*>(d)->TabSizeChanged(); });
  ComboAutosave->OnChange =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDEOptions*>(d)->AutosaveChanged(); });
  BtnClose->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrmIDEOptions*>(d)->SetModalResult(mrOk); });
  static_cast<TMethod&>(OnKeyDown) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
        // Esc closes with mrOk just like the button, since every change has already been applied
        // and there is nothing to cancel.
        if (key != VirtualKeys::vkEscape) return;
        key = 0;
        ch = QChar(0);
        static_cast<TFrmIDEOptions*>(d)->SetModalResult(mrOk);
      });
  ApplyStrings();
}

void TFrmIDEOptions::ApplyStrings() {
  SetCaption(Tr(QStringLiteral("Options|Seçenekler")));
  LblTheme->SetText(Tr(QStringLiteral("Theme|Tema")));
  LblFontSize->SetText(Tr(QStringLiteral("Editor Font Size|Editör Yazı Boyutu")));
  LblTab->SetText(Tr(QStringLiteral("Tab Size|Sekme Boyutu")));
  LblAutosave->SetText(Tr(QStringLiteral("Local Autosave|Yerel Otomatik Kayıt")));
  // The earlier flag value is saved and later restored instead of being cleared, so a call made
  // while a binding is in progress does not lift the outer guard.
  const bool was = FBinding;
  FBinding = true;  // refilling the lists is no user choice
  auto refill = [](TComboBox* c, const QStringList& items) {
    // Clearing the list would lose the selection, so its index is carried over: Dark at index 1
    // stays chosen under its new label. On the first fill there is none, and -1 is kept.
    const int keep = c->ItemIndex();
    c->Items()->Clear();
    for (const QString& s : items) c->Items()->Add(s);
    c->SetItemIndex(keep >= 0 && keep < items.size() ? keep : -1);
  };
  refill(ComboTheme, {Tr(QStringLiteral("Light|Açık")), Tr(QStringLiteral("Dark|Koyu"))});
  // The order must match kAutosaveSeconds, because only the index links a label to its seconds:
  // index 2 is both "1 min" and 60.
  refill(ComboAutosave, {Tr(QStringLiteral("Off|Kapalı")), Tr(QStringLiteral("30 sec|30 sn")), Tr(QStringLiteral("1 min|1 dk")),
                         Tr(QStringLiteral("2 min|2 dk"))});
  FBinding = was;
  BtnClose->SetText(Tr(QStringLiteral("OK|Tamam")));
}

// Shows the theme's values without writing any back. The pointer is kept for the change handlers,
// so the theme must outlive its use here; passing null turns the theme, font and tab handlers into
// no-ops.
void TFrmIDEOptions::BindTheme(TIDETheme* ATheme) {
  FTheme = ATheme;
  if (!ATheme) return;
  FBinding = true;
  ComboTheme->SetItemIndex(ATheme->DarkMode() ? 1 : 0);
  // Item 0 is tab size 1, so a size of 4 selects index 3; TabSizeChanged adds the 1 back.
  ComboTabSize->SetItemIndex(ATheme->TabSize() - 1);
  // Picks the first listed size that is not smaller than the theme's, or the last one if none is:
  // 15 shows as 16, 20 as 18. The theme keeps its own value until the user chooses another.
  int font = int(std::size(kFontSizes)) - 1;
  for (int i = 0; i < int(std::size(kFontSizes)); ++i)
    if (kFontSizes[i] >= ATheme->EditorFontSize()) {
      font = i;
      break;
    }
  ComboFontSize->SetItemIndex(font);
  FBinding = false;
  PaintSelf();
}

void TFrmIDEOptions::PaintSelf() {
  if (!FTheme) return;
  PaintForm(FTheme, this);
  PaintRect(FTheme, RectBg, FTheme->Panel(), false);
  for (TLabel* l : {LblTheme, LblFontSize, LblTab, LblAutosave}) PaintLabel(FTheme, l, false);
  KitPrepareButton(BtnClose);
  PaintButton(FTheme, BtnClose, true);
}

// No selection yields 0, the same as Off.
int TFrmIDEOptions::AutosaveSeconds() const {
  const int i = ComboAutosave->ItemIndex();
  return i >= 0 && i < int(std::size(kAutosaveSeconds)) ? kAutosaveSeconds[i] : 0;
}

// Rounds up to a listed interval, with the last as the ceiling: 45 selects 60, 500 selects 120,
// and zero or less selects Off. The guard keeps OnAutosaveChanged from firing for a value set by
// code.
void TFrmIDEOptions::SetAutosaveSeconds(int ASeconds) {
  int pick = int(std::size(kAutosaveSeconds)) - 1;
  for (int i = 0; i < int(std::size(kAutosaveSeconds)); ++i)
    if (kAutosaveSeconds[i] >= ASeconds) {
      pick = i;
      break;
    }
  FBinding = true;
  ComboAutosave->SetItemIndex(pick);
  FBinding = false;
}

// The theme is changed first, then this dialog repaints from it, and listeners are told last, so
// they read the new value.
void TFrmIDEOptions::ThemeChanged() {
  if (FBinding || !FTheme || ComboTheme->ItemIndex() < 0) return;
  FTheme->SetDarkMode(ComboTheme->ItemIndex() == 1);
  PaintSelf();
  OnThemeChanged.Invoke(this);
}

void TFrmIDEOptions::FontSizeChanged() {
  const int i = ComboFontSize->ItemIndex();
  if (FBinding || !FTheme || i < 0 || i >= int(std::size(kFontSizes))) return;
  FTheme->SetEditorFontSize(kFontSizes[i]);
  PaintSelf();
  OnThemeChanged.Invoke(this);
}

void TFrmIDEOptions::TabSizeChanged() {
  const int i = ComboTabSize->ItemIndex();
  if (FBinding || !FTheme || i < 0) return;
  FTheme->SetTabSize(i + 1);
  PaintSelf();
  OnThemeChanged.Invoke(this);
}

// Autosave is not part of the theme, so this works without one; the listener fetches the value
// through AutosaveSeconds.
void TFrmIDEOptions::AutosaveChanged() {
  if (FBinding) return;
  OnAutosaveChanged.Invoke(this);
}
