/*
 * Builds a drop-down chooser from a caption, a drawn chevron and a popup panel, and keeps its
 * border in step with error, focus and hover. A click on the control rebuilds the rows and opens
 * the popup; a click on a row goes through RowClick to the UI queue and from there to
 * SetItemIndex, which updates the caption and raises OnChange. FItems and FValues are parallel
 * lists, and FItemIndex points into both. Border changes meet in UpdateComboBorder, which reads
 * the flags kept by the mouse and focus handlers.
 */
#include "components/pro/pro_combo.h"

#include "components/pro/pro_choice.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/graphics/cursor.h"
#include "platform/ui/graphics/pathdata.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

#include <algorithm>

namespace {
constexpr TAlphaColor kRowColor = 0xFFFFFFFF;
constexpr TAlphaColor kChosenRowColor = 0xFFEFF3FF;
constexpr TAlphaColor kHoverRowColor = 0xFFF1F5F9;
constexpr TAlphaColor kTextColor = 0xFF0F172A;
constexpr TAlphaColor kHoverBorderColor = 0xFFC7D2FE;
}  // namespace

TQVProComboBox::TQVProComboBox(TComponent* AOwner) : TQvProVisualControl(AOwner) {
  SetHitTest(true);
  SetCanFocus(true);
  SetTabStop(true);
  SetCursor(crHandPoint);
  // The slot, the chevron and the caption take no hits, so a click on them reaches the combo box
  // itself.
  auto* slot = new TLayout(this);
  slot->SetParent(this);
  slot->SetAlign(TAlignLayout::Right);
  slot->SetWidth(30);
  slot->SetHitTest(false);
  FChevron = new TPath(this);
  FChevron->SetParent(slot);
  FChevron->SetAlign(TAlignLayout::Center);
  FChevron->SetBounds(0, 0, 12, 8);
  FChevron->SetWrapMode(TPathWrapMode::Fit);
  FChevron->Data()->SetData(QStringLiteral("M 1 1 L 6 6 L 11 1"));
  FChevron->Fill()->SetKind(TBrushKind::None);
  FChevron->Stroke()->SetKind(TBrushKind::Solid);
  FChevron->Stroke()->SetColor(0xFF64748B);
  FChevron->Stroke()->SetThickness(1.6f);
  FChevron->SetHitTest(false);
  FValueText = new TText(this);
  FValueText->SetParent(this);
  FValueText->SetAlign(TAlignLayout::Client);
  FValueText->Margins()->SetLeft(10);
  FValueText->Margins()->SetRight(30);
  FValueText->SetHitTest(false);
  FPopup = new TPopup(this);
  FPopup->SetParent(this);
  FPopup->SetVisible(false);
  FPopup->SetPlacementTarget(this);
  FListPanel = new TRectangle(FPopup);
  FListPanel->SetParent(FPopup);
  FListPanel->SetAlign(TAlignLayout::Client);
  FListPanel->SetHitTest(true);
  FListPanel->Fill()->SetKind(TBrushKind::Solid);
  FListPanel->Fill()->SetColor(0xFFFFFFFF);
  FListPanel->Stroke()->SetKind(TBrushKind::Solid);
  FListPanel->Stroke()->SetColor(kQvProMutedColor);
  FListPanel->Stroke()->SetThickness(1);
  FListPanel->SetXRadius(8);
  FListPanel->SetYRadius(8);
  // The base constructor's ApplySettings could not reach this class's overrides, so it is run
  // again now that the parts exist. UpdateComboBorder does nothing until the flag is set.
  FPartsReady = true;
  ApplySettings();
}

// The index is stored first because Text() reads it. Setting the current index again raises no
// event; a different one does, also when set from code: with three items, 7 clears the caption and
// still raises OnChange.
void TQVProComboBox::SetItemIndex(qint32 v) {
  if (v == FItemIndex) return;
  FItemIndex = v;
  FValueText->SetText(Text());
  OnChange.Invoke(this);
}

// Both lists grow together, so one index finds a caption and its value. Rows already built are
// left alone until the next opening.
void TQVProComboBox::AddItem(const QString& text, const QString& value) {
  FItems.Add(text);
  FValues.Add(value);
}

QString TQVProComboBox::ValueByIndex(qint32 i) const {
  return i >= 0 && i < FValues.Count() ? FValues.Strings(i) : QString();
}

QString TQVProComboBox::ItemByIndex(qint32 i) const {
  return i >= 0 && i < FItems.Count() ? FItems.Strings(i) : QString();
}

// Styles only the closed face; the rows get a fixed text size and colour in RebuildRows.
void TQVProComboBox::ApplyContentSettings() {
  if (!FValueText) return;
  const TQvProSettings* s = ProSettings();
  TTextSettings* ts = FValueText->TextSettings();
  ts->SetFontColor(s->FontColor());
  ApplyFontSettings(ts->Font(), s);
  ts->SetHorzAlign(QvFontAlignToTextAlign(s->FontHorzAlign()));
  ts->SetVertAlign(QvFontAlignToTextAlign(s->FontVertAlign()));
}

void TQVProComboBox::Click() {
  TQvProVisualControl::Click();
  // The inherited click has already run, so items added during it are counted here. With no items
  // the popup stays shut.
  if (FItems.Count() == 0) return;
  if (FPopup->IsOpen()) {
    FPopup->ClosePopup();
    return;
  }
  RebuildRows();
  // Three items give a height of 3 * 36 + 4 = 112; twenty are capped at eight rows, 8 * 36 + 4 =
  // 292.
  const int shown = std::min(FItems.Count(), kQvProComboVisibleRows);
  FPopup->SetBounds(FPopup->Position()->X(), FPopup->Position()->Y(), Width(), shown * kQvProComboRowHeight + 4);
  FPopup->Popup();
}

// Frees the panel's children from the last to the first before adding new ones, so nothing but
// rows may be parented to the panel.
void TQVProComboBox::RebuildRows() {
  while (FListPanel->ChildrenCount() > 0) TObject::Free(FListPanel->Children(FListPanel->ChildrenCount() - 1));
  using TEnterLeave = void (*)(void*, TObject*);
  // The handlers capture nothing, as they must convert to plain function pointers; the combo box
  // comes in as self and the row as sender. FItemIndex is read when the mouse moves, so the chosen
  // row keeps its colour.
  const TEnterLeave enter = [](void* self, TObject* sender) {
    auto* row = dynamic_cast<TRectangle*>(sender);
    if (row && row->Tag() != static_cast<TQVProComboBox*>(self)->FItemIndex) row->Fill()->SetColor(kHoverRowColor);
  };
  const TEnterLeave leave = [](void* self, TObject* sender) {
    auto* row = dynamic_cast<TRectangle*>(sender);
    if (row && row->Tag() != static_cast<TQVProComboBox*>(self)->FItemIndex) row->Fill()->SetColor(kRowColor);
  };
  for (int i = 0; i < FItems.Count(); ++i) {
    auto* row = new TRectangle(FListPanel);
    row->SetParent(FListPanel);
    row->SetAlign(TAlignLayout::Top);
    row->SetHeight(kQvProComboRowHeight);
    // The tag carries the item index to the hover handlers and to RowClick.
    row->SetTag(i);
    row->SetHitTest(true);
    row->SetCursor(crHandPoint);
    row->Stroke()->SetKind(TBrushKind::None);
    row->Fill()->SetKind(TBrushKind::Solid);
    row->Fill()->SetColor(i == FItemIndex ? kChosenRowColor : kRowColor);
    row->OnMouseEnter = TNotifyEvent::Make(this, enter);
    row->OnMouseLeave = TNotifyEvent::Make(this, leave);
    row->OnClick = TNotifyEvent::Make(this, &TQVProComboBox::RowClick);
    auto* caption = new TText(row);
    caption->SetParent(row);
    caption->SetAlign(TAlignLayout::Client);
    caption->Margins()->SetLeft(12);
    caption->SetHitTest(false);
    caption->SetText(FItems.Strings(i));
    TTextSettings* ts = caption->TextSettings();
    ts->SetHorzAlign(TTextAlign::Leading);
    ts->SetVertAlign(TTextAlign::Center);
    ts->Font()->SetSize(13);
    ts->SetFontColor(kTextColor);
  }
}

// The row is freed by the next rebuild, so the choice is applied after the click returns; it
// does nothing once the combo box is gone.
void TQVProComboBox::RowClick(void* self, TObject* sender) {
  auto* row = dynamic_cast<TComponent*>(sender);
  if (!row) return;
  TWeakRef<TQVProComboBox> combo(static_cast<TQVProComboBox*>(self));
  // Copied out now, because the row may be gone when the queued call runs.
  const qint32 index = qint32(row->Tag());
  MainQueue::ForceQueue([combo, index] {
    TQVProComboBox* c = combo.Get();
    if (!c) return;
    // The close comes before the index change, so OnChange handlers run after it. Clicking the row
    // already chosen just closes the popup.
    c->FPopup->ClosePopup();
    c->SetItemIndex(index);
  });
}

// The base starts its own border animation and handles the error caption; UpdateComboBorder must
// come second so that its colour replaces the base's.
void TQVProComboBox::UpdateErrorState() {
  TQvProVisualControl::UpdateErrorState();
  UpdateComboBorder();
}

// Error wins over focus, focus over hover, and hover over the settings. A border 2 wide becomes 1
// wide while hovered and returns to 2 afterwards; with width 0 the line disappears again once no
// state holds.
void TQVProComboBox::UpdateComboBorder() {
  if (!FPartsReady) return;
  const TQvProSettings* s = ProSettings();
  if (HasError() || FFocused || FComboHovered) {
    Stroke()->SetKind(TBrushKind::Solid);
    Stroke()->SetThickness(1);
    AnimateColorTo(QStringLiteral("Stroke.Color"), this,
                   HasError() ? kQvProErrorColor : FFocused ? kQvProAccentColor : kHoverBorderColor);
  } else if (s->BorderWidth() <= 0) {
    Stroke()->SetKind(TBrushKind::None);
  } else {
    Stroke()->SetKind(TBrushKind::Solid);
    Stroke()->SetThickness(float(s->BorderWidth()));
    AnimateColorTo(QStringLiteral("Stroke.Color"), this, s->BorderColor());
  }
}

void TQVProComboBox::DoMouseEnter() {
  TQvProVisualControl::DoMouseEnter();
  // The flag has to change before UpdateComboBorder, which reads it; the leave and focus handlers
  // keep the same order.
  FComboHovered = true;
  UpdateComboBorder();
}

void TQVProComboBox::DoMouseLeave() {
  TQvProVisualControl::DoMouseLeave();
  FComboHovered = false;
  UpdateComboBorder();
}

void TQVProComboBox::DoEnter() {
  TQvProVisualControl::DoEnter();
  FFocused = true;
  UpdateComboBorder();
}

void TQVProComboBox::DoExit() {
  TQvProVisualControl::DoExit();
  FFocused = false;
  UpdateComboBorder();
}

void TQVProComboBox::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  // Plain Tab jumps to the control given to SetNextFocus, and clearing key and keyChar marks the
  // press as used. Shift+Tab, or a target that was never set or has been destroyed, falls through
  // to the inherited handling.
  if (key == VirtualKeys::vkTab && !shift.Contains(ssShift)) {
    if (TControl* next = FNextFocus.Get()) {
      next->SetFocus();
      key = 0;
      keyChar = QChar(0);
      return;
    }
  }
  TQvProVisualControl::KeyDown(key, keyChar, shift);
}

// ---- reflection ----

QV_CLASS(TQVProComboBox, TQvProVisualControl)
  .Factory(ComponentFactory<TQVProComboBox>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQVProComboBox(AOwner); }).Params({"AOwner"})
  .Property("ItemIndex", &TQVProComboBox::ItemIndex, &TQVProComboBox::SetItemIndex).Published().Default(-1)
  .Property("Text", &TQVProComboBox::Text, nullptr).Published().Stored(false)
  .Property("OnChange", &TQVProComboBox::OnChange, &TQVProComboBox::OnChange).Published()
  .Method("AddItem", &TQVProComboBox::AddItem).Params({"AText", "AValue"})
  .Method("ValueByIndex", &TQVProComboBox::ValueByIndex).Params({"AIndex"})
  .Method("ItemByIndex", &TQVProComboBox::ItemByIndex).Params({"AIndex"})
  .Method("SetNextFocus", &TQVProComboBox::SetNextFocus).Params({"AControl"})
QV_END_CLASS
