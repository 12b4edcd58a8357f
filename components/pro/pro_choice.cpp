/*
 * Builds a sliding switch and a list of radio rows out of plain shapes, each showing one stored
 * value. Clicks and assignments from code go through the same setter, which ignores an equal
 * value, stores a new one, updates the shapes and then fires the event, so a handler sees the
 * finished state. The radio group ties its parts together by index: an item's position is also its
 * row's tag and its place in the ring and dot lists.
 */
#include "components/pro/pro_choice.h"

#include "platform/ui/animation.h"
#include "platform/ui/graphics/cursor.h"
#include "platform/ui/stdctrls.h"

// ---- TQvProSwitch ----

TQvProSwitch::TQvProSwitch(TComponent* AOwner) : TQvProVisualControl(AOwner) {
  SetHitTest(true);
  SetCursor(crHandPoint);
  SetBounds(Position()->X(), Position()->Y(), kQvProSwitchTrackWidth, kQvProSwitchTrackHeight);
  Fill()->SetKind(TBrushKind::None);
  Stroke()->SetKind(TBrushKind::None);
  FTrack = new TRectangle(this);
  FTrack->SetParent(this);
  FTrack->SetAlign(TAlignLayout::None);
  FTrack->SetBounds(0, 0, kQvProSwitchTrackWidth, kQvProSwitchTrackHeight);
  FTrack->SetHitTest(false);
  FTrack->Stroke()->SetKind(TBrushKind::None);
  FTrack->Fill()->SetKind(TBrushKind::Solid);
  // A corner radius of half the height makes the track's ends round.
  FTrack->SetXRadius(kQvProSwitchTrackHeight / 2);
  FTrack->SetYRadius(kQvProSwitchTrackHeight / 2);
  FThumb = new TCircle(this);
  // As a child of the track, the thumb is positioned relative to it and moves along when Resize
  // centres the track.
  FThumb->SetParent(FTrack);
  FThumb->SetAlign(TAlignLayout::None);
  FThumb->SetBounds(kQvProSwitchThumbInset, kQvProSwitchThumbInset, kQvProSwitchThumbSize, kQvProSwitchThumbSize);
  FThumb->SetHitTest(false);
  FThumb->Fill()->SetKind(TBrushKind::Solid);
  FThumb->Fill()->SetColor(0xFFFFFFFF);
  FThumb->Stroke()->SetKind(TBrushKind::None);
  FPartsReady = true;
  ApplySettings();
}

void TQvProSwitch::SetIsChecked(bool v) {
  if (v == FIsChecked) return;
  FIsChecked = v;
  UpdateLook();
  OnSwitch.Invoke(this);
}

void TQvProSwitch::UpdateLook() {
  if (!FTrack || !FThumb) return;
  // For example, a track 44 wide with a thumb of 18 and an inset of 3 puts the thumb at 44 - 18 -
  // 3 = 23 when on, and at 3 when off.
  const float x = FIsChecked ? FTrack->Width() - FThumb->Width() - kQvProSwitchThumbInset : kQvProSwitchThumbInset;
  AnimateColorTo(QStringLiteral("Fill.Color"), FTrack, FIsChecked ? kQvProAccentColor : kQvProMutedColor);
  // Needed without animations too: a slide still running would move the thumb away from the
  // position set directly.
  StopPropertyAnimations(FThumb, QStringLiteral("Position.X"));
  if (AnimationsEnabled())
    TAnimator::AnimateFloat(FThumb, QStringLiteral("Position.X"), x, kQvProSwitchSlideSeconds);
  else
    FThumb->Position()->SetX(x);
}

void TQvProSwitch::ApplySettings() {
  TQvProVisualControl::ApplySettings();
  // Taken off again after the base has applied the settings, so that only the track and thumb are
  // seen.
  Fill()->SetKind(TBrushKind::None);
  Stroke()->SetKind(TBrushKind::None);
  Resize();
  UpdateLook();
}

void TQvProSwitch::Resize() {
  TQvProVisualControl::Resize();
  // The track keeps its size and is centred vertically: in a control 40 high, a track of 24 sits
  // at Y 8. The check covers a resize caused by SetBounds in the constructor, before the track
  // exists.
  if (FTrack) FTrack->Position()->SetPoint(0, (Height() - FTrack->Height()) / 2);
}

void TQvProSwitch::Click() {
  TQvProVisualControl::Click();
  SetIsChecked(!FIsChecked);
}

// ---- TQvProRadioGroup ----

TQvProRadioGroup::TQvProRadioGroup(TComponent* AOwner) : TQvProVisualControl(AOwner) {
  FPartsReady = true;
  ApplySettings();
}

void TQvProRadioGroup::AddItem(const QString& text) {
  const int i = FItems.Add(text);
  auto* row = new TLayout(this);
  row->SetParent(this);
  row->SetAlign(TAlignLayout::Top);
  row->SetHeight(kQvProRadioRowHeight);
  // The tag carries the item's index to RowClicked. Only the row takes hits; ring, dot and caption
  // let them through, so a click on them selects the item too.
  row->SetTag(i);
  row->SetHitTest(true);
  row->SetCursor(crHandPoint);
  row->OnClick = TNotifyEvent::Make(this, &TQvProRadioGroup::RowClicked);
  auto* ring = new TCircle(this);
  ring->SetParent(row);
  ring->SetAlign(TAlignLayout::Left);
  ring->SetBounds(0, 0, 18, 18);
  ring->Margins()->SetLeft(4);
  ring->SetHitTest(false);
  ring->Fill()->SetKind(TBrushKind::None);
  ring->Stroke()->SetKind(TBrushKind::Solid);
  ring->Stroke()->SetThickness(1.6f);
  ring->Stroke()->SetColor(kQvProMutedColor);
  auto* dot = new TCircle(this);
  dot->SetParent(ring);
  dot->SetAlign(TAlignLayout::Center);
  dot->SetBounds(0, 0, 8, 8);
  dot->SetHitTest(false);
  dot->SetVisible(false);
  dot->Fill()->SetKind(TBrushKind::Solid);
  dot->Fill()->SetColor(kQvProAccentColor);
  dot->Stroke()->SetKind(TBrushKind::None);
  auto* caption = new TText(this);
  caption->SetParent(row);
  caption->SetAlign(TAlignLayout::Client);
  caption->Margins()->SetLeft(10);
  caption->SetHitTest(false);
  caption->SetText(text);
  TTextSettings* ts = caption->TextSettings();
  ts->SetHorzAlign(TTextAlign::Leading);
  ts->SetVertAlign(TTextAlign::Center);
  ts->Font()->SetSize(13);
  ts->SetFontColor(0xFF0F172A);
  // The ring and dot lists must grow together, because UpdateMarks uses one index for both.
  FRows << row;
  FOuterRings << ring;
  FInnerDots << dot;
  SetHeight(FItems.Count() * kQvProRadioRowHeight + 8);
  // Covers an index set before its item existed: with ItemIndex already 2, the third item added is
  // marked here, without OnChange.
  UpdateMarks();
}

void TQvProRadioGroup::RowClicked(void* self, TObject* sender) {
  if (auto* row = dynamic_cast<TComponent*>(sender))
    static_cast<TQvProRadioGroup*>(self)->SetItemIndex(qint32(row->Tag()));
}

// The index is not checked against the items: -1, or a number with no row, is stored and leaves
// all rows unmarked.
void TQvProRadioGroup::SetItemIndex(qint32 v) {
  if (v == FItemIndex) return;
  FItemIndex = v;
  UpdateMarks();
  OnChange.Invoke(this);
}

void TQvProRadioGroup::UpdateMarks() {
  for (int i = 0; i < FOuterRings.size(); ++i) {
    const bool marked = i == FItemIndex;
    FOuterRings[i]->Stroke()->SetColor(marked ? kQvProAccentColor : kQvProMutedColor);
    FInnerDots[i]->SetVisible(marked);
  }
}

// ---- reflection ----

QV_CLASS(TQvProSwitch, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProSwitch>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProSwitch(AOwner); }).Params({"AOwner"})
  .Property("IsChecked", &TQvProSwitch::IsChecked, &TQvProSwitch::SetIsChecked).Published().Default(false)
  .Property("OnSwitch", &TQvProSwitch::OnSwitch, &TQvProSwitch::OnSwitch).Published()
QV_END_CLASS

QV_CLASS(TQvProRadioGroup, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProRadioGroup>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProRadioGroup(AOwner); }).Params({"AOwner"})
  .Property("ItemIndex", &TQvProRadioGroup::ItemIndex, &TQvProRadioGroup::SetItemIndex).Published().Default(-1)
  .Property("OnChange", &TQvProRadioGroup::OnChange, &TQvProRadioGroup::OnChange).Published()
  .Method("AddItem", &TQvProRadioGroup::AddItem).Params({"AText"})
QV_END_CLASS
