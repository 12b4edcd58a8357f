/*
 * Gives workbench controls their fixed behaviour and measurements, mostly in one batch between
 * BeginUpdate and EndUpdate. Buttons are also coloured here, by the painters with the shared theme
 * from IDETheme. The property grid and the edit take literal colours instead, so they follow no
 * theme until a painter is run on them. The list, tree, page control and tab set presets set no
 * colours and leave those to the painters.
 */
#include "ide/workbench/kit/kitchrome.h"

#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittreeview.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <memory>

TKitPageWheelBlocker* KitPageWheelBlocker() { return TKitPageWheelBlocker::Shared(); }

TIDETheme* IDETheme() {
  // One theme serves the whole program, and callers must not delete the pointer. Buttons styled
  // here keep it as the data of their mouse handlers.
  static const std::unique_ptr<TIDETheme> theme = std::make_unique<TIDETheme>();
  return theme.get();
}

void KitReplaceControl(TControl* ARuntime, TControl* ADesigned) {
  if (!ARuntime || !ADesigned) return;
  ARuntime->SetParent(ADesigned->Parent());
  ARuntime->SetAlign(ADesigned->Align());
  ARuntime->Margins()->Assign(ADesigned->Margins());
  // Bounds are copied for Align None alone; under any other Align the size is not taken over. This
  // has to run before the designed control shrinks below: one at (10, 20) sized 100 x 30 hands on
  // those numbers and itself ends at (10, 20) sized 0 x 0.
  if (ADesigned->Align() == TAlignLayout::None) ARuntime->SetBounds(ADesigned->Position()->X(), ADesigned->Position()->Y(),
                                                                    ADesigned->Width(), ADesigned->Height());
  ADesigned->SetVisible(false);
  ADesigned->SetHitTest(false);
  // Align is cleared before the bounds are set, since an aligned control gets its size from the
  // layout and would not keep 0 x 0.
  ADesigned->SetAlign(TAlignLayout::None);
  ADesigned->SetBounds(ADesigned->Position()->X(), ADesigned->Position()->Y(), 0, 0);
}

TRectangle* KitCreateToolSeparator(TComponent* AOwner, TFmxObject* AParent, TAlignLayout AAlign) {
  auto* r = new TRectangle(AOwner);
  r->SetParent(AParent);
  r->SetAlign(AAlign);
  r->SetWidth(1);
  r->SetHitTest(false);
  // The side margins make the separator take 13 of the bar's width (6 + 1 + 6), and the 14 above
  // and below shorten it: aligned Left in a bar 48 high, the line is 20 high.
  r->Margins()->SetAll(6, 14, 6, 14);
  r->Stroke()->SetKind(TBrushKind::None);
  r->Fill()->SetKind(TBrushKind::Solid);
  return r;
}

void KitStyleButton(TCustomButton* ABtn, bool APrimary) {
  if (!ABtn) return;
  ABtn->SetCanFocus(false);
  PaintButton(IDETheme(), ABtn, APrimary);
}

void KitStyleButton(TKitButton* ABtn, bool APrimary) {
  if (!ABtn) return;
  // Preparing adds what PaintButton does not set: visible text, hints, no focus and the scaling
  // centre.
  KitPrepareButton(ABtn);
  PaintButton(IDETheme(), ABtn, APrimary);
}

void KitStyleListBox(TKitListBox* AList) {
  if (!AList) return;
  AList->SetShowHeader(false);
  AList->SetAllowReorder(false);
  AList->SetDragDropMode(TKitDragDropMode::ddmNone);
  AList->SetFixedItemHeight(28);
  AList->SetShowFocus(true);
}

void KitSetListMouseEvents(TKitListBox* AList, TMouseEvent AMouseDown, TMouseMoveEvent AMouseMove, TMouseEvent AMouseUp) {
  if (!AList) return;
  // Both controls get the same handlers, replacing earlier ones, so the sender can be the list box
  // or its inner view and a handler must not assume which.
  for (TControl* c : {static_cast<TControl*>(AList), static_cast<TControl*>(AList->TreeView())}) {
    if (!c) continue;
    c->OnMouseDown = AMouseDown;
    c->OnMouseMove = AMouseMove;
    c->OnMouseUp = AMouseUp;
  }
}

void KitSetListKeyDown(TKitListBox* AList, TKeyEvent AKeyDown) {
  if (!AList) return;
  AList->OnKeyDown = AKeyDown;
  if (AList->TreeView()) AList->TreeView()->OnKeyDown = AKeyDown;
}

void KitStyleTreeView(TKitTreeView* ATree) {
  if (!ATree) return;
  ATree->BeginUpdate();
  // A column is added when there is none, so styling the same tree again does not pile up columns.
  if (ATree->ColumnCount() == 0) ATree->AddColumn();
  ATree->SetStretchColumns(true);
  ATree->SetHeaderTopSize(0);
  ATree->SetHeaderBottomSize(0);
  ATree->SetShowNodeLines(true);
  ATree->SetDragDropMode(TKitDragDropMode::ddmMove);
  ATree->EndUpdate();
}

void KitStylePropertyGrid(TKitGrid* AGrid) {
  if (!AGrid) return;
  AGrid->BeginUpdate();
  AGrid->SetFixedRows(0);
  AGrid->SetFixedColumns(0);
  AGrid->SetColumnCount(2);
  // Rows are reset to none, so this preset has to run before the grid is filled.
  AGrid->SetRowCount(0);
  TKitGridOptions* o = AGrid->Options();
  o->Editing()->SetEnabled(false);
  o->Sorting()->SetMode(gsmNone);
  o->Filtering()->SetDropDown(false);
  o->Mouse()->SetColumnSizing(true);
  o->Mouse()->SetSizingMargin(8);
  o->Mouse()->SetAutoSizeOnDblClick(false);
  o->ScrollBars()->SetShowHorizontal(false);
  o->Columns()->SetStretch(true);
  o->Columns()->SetStretchColumn(1);
  o->URL()->SetDisplay(false);
  o->URL()->SetOpen(false);
  AGrid->SetDefaultRowHeight(22);
  AGrid->SetColumnWidths(0, 120);
  AGrid->SetColumnWidths(1, 140);
  AGrid->EndUpdate();
  // Stretching runs after the batch is closed and the widths are set. The 140 of column 1 is just
  // a starting width: in a grid 400 wide, column 0 keeps 120 and column 1 gets about 280.
  AGrid->StretchColumns();
}

void KitPaintPropertyGrid(TKitGrid* AGrid) {
  if (!AGrid) return;
  AGrid->BeginUpdate();
  TKitGridAppearance* a = AGrid->Appearance();
  a->Fill()->SetColor(0xFFFFFFFF);
  a->Stroke()->SetColor(0xFFD4DBE4);
  a->NormalLayout()->Fill()->SetColor(0xFFFFFFFF);
  a->NormalLayout()->Font()->SetColor(0xFF141A24);
  // Selected and focused cells look alike, so moving the focus within a selection changes no
  // colour.
  for (TKitGridLayout* l : {a->SelectedLayout(), a->FocusedLayout()}) {
    l->Fill()->SetColor(0xFF1F61B0);
    l->Font()->SetColor(0xFFFFFFFF);
  }
  AGrid->EndUpdate();
}

void KitSizeEdit(TKitEdit* AEdit) {
  if (AEdit) AEdit->SetHeight(28);
}

void KitStyleEdit(TKitEdit* AEdit) {
  if (AEdit) AEdit->SetTextColor(0xFF141A24);
}

void KitStylePageControl(TKitPageControl* ATabs) {
  if (!ATabs) return;
  ATabs->BeginUpdate();
  ATabs->SetTabTopMargin(4);
  ATabs->SetCloseMode(tcmNone);
  ATabs->SetInsertMode(timNone);
  ATabs->SetShowTabListButton(false);
  ATabs->SetKeyboardEditing(false);
  ATabs->SetAllowReorder(false);
  ATabs->SetSelectByWheel(false);
  ATabs->SetBlockWheel(true);
  // This replaces a wheel handler the page control already had.
  ATabs->OnMouseWheel = KitPageWheelBlocker()->Event();
  ATabs->EndUpdate();
}

void KitStyleTabSet(TKitTabSet* ATabs) {
  if (!ATabs) return;
  ATabs->BeginUpdate();
  ATabs->SetInsertMode(timNone);
  ATabs->SetCloseMode(tcmTabs);
  ATabs->SetCloseAction(tcaNone);
  ATabs->SetShowTabListButton(false);
  ATabs->SetKeyboardEditing(false);
  ATabs->SetAllowReorder(false);
  // PaintTabs sets the same shape, rounding, overlap, slope and spacing again. A value changed in
  // one place must be changed in the other, or the next painting undoes it.
  ATabs->SetTabShape(tsRound);
  ATabs->SetRounding(6);
  ATabs->SetOverlap(0);
  ATabs->SetSlope(0);
  ATabs->SetSpacing(4);
  // Every tab shows its close button, also the tabs the owner adds later.
  ATabs->SetNewTabsShowCloseButton(true);
  // The default set above is for new tabs, so the tabs already present are switched one by one.
  for (qint32 i = 0; i < ATabs->TabCount(); ++i) ATabs->Tabs(i)->SetShowCloseButton(true);
  ATabs->EndUpdate();
}

void KitPrepareButton(TKitButton* ABtn) {
  if (!ABtn) return;
  ABtn->SetTextVisible(true);
  ABtn->SetShowHint(true);
  ABtn->SetCanFocus(false);
  ABtn->SetDisableFocusEffect(true);
  ABtn->SetCursor(crHandPoint);
  // The centre is given as fractions of the button's size, so 0.5 stays the middle at any width or
  // height.
  ABtn->RotationCenter()->SetX(0.5f);
  ABtn->RotationCenter()->SetY(0.5f);
}

// AOwner becomes the owner and AParent the visual parent. The button leaves here without theme
// colours or hover handlers; those come from PaintButton.
TKitButton* KitCreateToolButton(TComponent* AOwner, TFmxObject* AParent, TAlignLayout AAlign, float AWidth,
                                const QString& ACaption) {
  auto* b = new TKitButton(AOwner);
  b->SetParent(AParent);
  b->SetAlign(AAlign);
  b->SetWidth(AWidth);
  b->SetText(ACaption);
  b->Margins()->SetAll(4, 10, 4, 10);
  KitPrepareButton(b);
  return b;
}
