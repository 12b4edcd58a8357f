/*
 * Adds a magnifier, state-dependent colours and live filtering to the Pro edit. Mouse and focus
 * events record a flag and then call UpdateSearchVisual, which works out the border and icon
 * colours from all the states together, so the order of events does not matter to the result. Text
 * changes go through FilterTarget, which hands the current text to the linked list view if there
 * still is one.
 */
#include "components/pro/pro_searchedit.h"

#include "components/pro/pro_choice.h"
#include "components/pro/pro_listview.h"
#include "platform/ui/graphics/pathdata.h"
#include "platform/ui/stdctrls.h"

namespace {
const char* const kMagnifier =
    "M 10.5 3 C 6.358 3 3 6.358 3 10.5 C 3 14.642 6.358 18 10.5 18 C 12.048 18 13.486 17.531 14.682 16.728 "
    "L 19.977 22.023 L 22.023 19.977 L 16.728 14.682 C 17.531 13.486 18 12.048 18 10.5 C 18 6.358 14.642 3 10.5 3 Z "
    "M 10.5 5.75 C 13.124 5.75 15.25 7.876 15.25 10.5 C 15.25 13.124 13.124 15.25 10.5 15.25 C 7.876 15.25 5.75 "
    "13.124 5.75 10.5 C 5.75 7.876 7.876 5.75 10.5 5.75 Z";
}

TQvProSearchEdit::TQvProSearchEdit(TComponent* AOwner) : TQvProEdit(AOwner) {
  SetTextPrompt(QStringLiteral("Ara..."));
  Edit()->Margins()->SetLeft(4);
  Edit()->Margins()->SetRight(12);
  using TMouseHandler = void (*)(void*, TObject*);
  // The inner edit reports to the same flag as DoMouseEnter and DoMouseLeave of the frame, so
  // whichever control reports last decides whether the whole edit counts as hovered.
  const TMouseHandler enter = [](void* s, TObject*) {
    auto* e = static_cast<TQvProSearchEdit*>(s);
    e->FSearchHovered = true;
    e->UpdateSearchVisual();
  };
  const TMouseHandler leave = [](void* s, TObject*) {
    auto* e = static_cast<TQvProSearchEdit*>(s);
    e->FSearchHovered = false;
    e->UpdateSearchVisual();
  };
  Edit()->OnMouseEnter = TNotifyEvent::Make(this, enter);
  Edit()->OnMouseLeave = TNotifyEvent::Make(this, leave);
  FSearchIconSlot = new TLayout(this);
  FSearchIconSlot->SetParent(this);
  FSearchIconSlot->SetAlign(TAlignLayout::Left);
  FSearchIconSlot->SetWidth(22);
  FSearchIconSlot->Margins()->SetLeft(4);
  // Hit testing is off for both the slot and the icon, so the magnifier does not take mouse events
  // away from the edit.
  FSearchIconSlot->SetHitTest(false);
  FSearchIcon = new TPath(this);
  FSearchIcon->SetParent(FSearchIconSlot);
  FSearchIcon->SetAlign(TAlignLayout::Center);
  FSearchIcon->SetBounds(0, 0, 14, 14);
  FSearchIcon->SetWrapMode(TPathWrapMode::Fit);
  FSearchIcon->Fill()->SetKind(TBrushKind::Solid);
  FSearchIcon->Fill()->SetColor(kQvProSearchIdleIcon);
  FSearchIcon->Stroke()->SetKind(TBrushKind::None);
  FSearchIcon->SetHitTest(false);
  FSearchIcon->Data()->SetData(QString::fromLatin1(kMagnifier));
  UpdateSearchVisual();
}

void TQvProSearchEdit::SetTargetListView(TQvProListView* v) {
  // The link is weak, so the list view is not owned here. Filtering at once brings a newly linked
  // list in step with text that was typed before.
  FTargetListView = TWeakRef<TQvProListView>(v);
  FilterTarget();
}

void TQvProSearchEdit::FilterTarget() {
  if (TQvProListView* lv = FTargetListView.Get()) lv->Filter(Text());
}

void TQvProSearchEdit::ApplySettings() {
  // The base runs first so that the search colours have the last word on the border.
  TQvProEdit::ApplySettings();
  UpdateSearchVisual();
}

void TQvProSearchEdit::UpdateErrorState() {
  TQvProEdit::UpdateErrorState();
  UpdateSearchVisual();
}

void TQvProSearchEdit::UpdateSearchVisual() {
  // The icon is made late in the constructor; a call that arrives before then has nothing to
  // colour yet.
  if (!FSearchIcon) return;
  TAlphaColor icon = kQvProSearchIdleIcon;
  if (HasError() || FSearchFocused || FSearchHovered) {
    Stroke()->SetKind(TBrushKind::Solid);
    Stroke()->SetThickness(1);
    // An error outranks focus, and focus outranks hover. An edit that is only hovered gets the
    // pale hover border, but its icon already takes the accent colour.
    const TAlphaColor border = HasError()        ? kQvProErrorColor
                               : FSearchFocused ? kQvProAccentColor
                                                : kQvProSearchHoverBorder;
    icon = HasError() ? kQvProErrorColor : kQvProAccentColor;
    AnimateColorTo(QStringLiteral("Stroke.Color"), this, border);
  } else if (ProSettings()->BorderWidth() <= 0) {
    Stroke()->SetKind(TBrushKind::None);
  } else {
    // Back at rest, the width comes from the settings again, because the active states above force
    // a thickness of 1.
    Stroke()->SetKind(TBrushKind::Solid);
    Stroke()->SetThickness(float(ProSettings()->BorderWidth()));
    AnimateColorTo(QStringLiteral("Stroke.Color"), this, ProSettings()->BorderColor());
  }
  AnimateColorTo(QStringLiteral("Fill.Color"), FSearchIcon, icon);
}

void TQvProSearchEdit::DoMouseEnter() {
  TQvProEdit::DoMouseEnter();
  FSearchHovered = true;
  UpdateSearchVisual();
}

void TQvProSearchEdit::DoMouseLeave() {
  TQvProEdit::DoMouseLeave();
  FSearchHovered = false;
  UpdateSearchVisual();
}

void TQvProSearchEdit::InnerEnter() {
  // The flag changes before the base handler runs, so a repaint made from there would already see
  // the new focus state.
  FSearchFocused = true;
  UpdateSearchVisual();
  TQvProEdit::InnerEnter();
}

void TQvProSearchEdit::InnerExit() {
  FSearchFocused = false;
  UpdateSearchVisual();
  TQvProEdit::InnerExit();
}

void TQvProSearchEdit::InnerChange() {
  TQvProEdit::InnerChange();
  FilterTarget();
}

void TQvProSearchEdit::InnerChangeTracking() {
  TQvProEdit::InnerChangeTracking();
  FilterTarget();
}

QV_CLASS(TQvProSearchEdit, TQvProEdit)
  .Factory(ComponentFactory<TQvProSearchEdit>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProSearchEdit(AOwner); }).Params({"AOwner"})
  .Property("qvBarcodeReader", &TQvProSearchEdit::qvBarcodeReader, &TQvProSearchEdit::SetqvBarcodeReader).Published().Default(false)
  .Property("TargetListView", &TQvProSearchEdit::TargetListView, &TQvProSearchEdit::SetTargetListView).Published()
  .Property("SearchIcon", &TQvProSearchEdit::SearchIcon, nullptr).Published().Stored(false)
QV_END_CLASS
