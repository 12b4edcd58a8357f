// The pack's list box: items with a text in the HTML subset, a tag, a data string and
// Enabled; one selected item (ItemIndex, -1 none); a fixed item height; an optional header;
// reorder and drag modes; colours. Items are drawn by an inner view (TreeView) that fills
// the area under the header and has mouse and key events of its own, so handlers meant for
// the whole list are set on both (KitSetListMouseEvents). Only the visible items paint.
#pragma once

#include "platform/kit/kithtml.h"
#include "platform/kit/kitscrollbar.h"
#include "platform/ui/stdctrls.h"

#include <memory>
#include <vector>

class TKitListBox;

class TKitListBoxItem : public TPersistent {
  QV_OBJECT(TKitListBoxItem)
  explicit TKitListBoxItem(TKitListBox* list = nullptr) : FList(list) {}
  QString Text() const { return FText; }
  void SetText(const QString& v);
  qint64 Tag() const { return FTag; }
  void SetTag(qint64 v) { FTag = v; }
  QString DataString() const { return FDataString; }
  void SetDataString(const QString& v) { FDataString = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  qint32 Index() const;
  // The laid-out text (made on first paint, again after a change).
  TKitHtmlDocument* Document(const QFont& font, QColor color, qreal width);

private:
  friend class TKitListBox;
  TKitListBox* FList;
  QString FText, FDataString;
  qint64 FTag = 0;
  bool FEnabled = true;
  std::unique_ptr<TKitHtmlDocument> FDoc;
  QColor FDocColor;
  qreal FDocWidth = -2;
};

enum class TKitDragDropMode { ddmNone, ddmMove, ddmCopy };
QV_ENUM(TKitDragDropMode, "ddmNone", "ddmMove", "ddmCopy")

// The inner view: paints the items and takes the clicks on them.
class TKitListBoxTree : public TControl {
  QV_OBJECT(TKitListBoxTree)
  explicit TKitListBoxTree(TKitListBox* list = nullptr);
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;
  void DblClick() override;

  // The vertical scroll bar as it is now.
  const TKitScrollBar& ScrollBar() const;

private:
  TKitListBox* FList;
  qint32 FPressed = -1;
  bool FDragging = false, FBarDragging = false;
  mutable TKitScrollBar FBar;
};

// procedure(Sender: TObject; Index: Integer)
struct TKitListItemEvent : TEventOf<TObject*, qint32> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitListItemEvent")); }
  static TKitListItemEvent Make(void* data, Handler handler) {
    TKitListItemEvent e;
    static_cast<TMethod&>(e) = TEventOf::Make(data, handler);
    return e;
  }
};

class TKitListBox : public TStyledControl {
  QV_OBJECT(TKitListBox)
  explicit TKitListBox(TComponent* AOwner = nullptr);
  ~TKitListBox() override;

  qint32 Count() const { return qint32(FItems.size()); }
  // EListError outside 0 .. Count - 1.
  TKitListBoxItem* Items(qint32 index) const;
  TKitListBoxItem* AddItem(const QString& text);
  TKitListBoxItem* InsertItem(qint32 index, const QString& text);
  void Delete(qint32 index);
  void Clear();
  // Moves an item to another place (the selection follows it).
  void MoveItem(qint32 from, qint32 to);
  qint32 IndexOfTag(qint64 tag) const;

  qint32 ItemIndex() const { return FItemIndex; }
  // Out of range becomes -1. Fires OnChange when it changes.
  void SetItemIndex(qint32 v);
  TKitListBoxItem* Selected() const { return FItemIndex >= 0 ? FItems[size_t(FItemIndex)].get() : nullptr; }

  // 0: each item as high as its text; otherwise every item this high.
  float FixedItemHeight() const { return FFixedItemHeight; }
  void SetFixedItemHeight(float v);
  bool ShowHeader() const { return FShowHeader; }
  void SetShowHeader(bool v);
  QString HeaderText() const { return FHeaderText; }
  void SetHeaderText(const QString& v);
  float HeaderHeight() const { return FHeaderHeight; }
  void SetHeaderHeight(float v);
  bool AllowReorder() const { return FAllowReorder; }
  void SetAllowReorder(bool v) { FAllowReorder = v; }
  TKitDragDropMode DragDropMode() const { return FDragDropMode; }
  void SetDragDropMode(TKitDragDropMode v) { FDragDropMode = v; }
  bool ShowFocus() const { return FShowFocus; }
  void SetShowFocus(bool v);
  // True: no focus mark on the focused item, whatever ShowFocus says.
  bool DisableFocusEffect() const { return FNoFocusEffect; }
  void SetDisableFocusEffect(bool v);
  float FontSize() const { return FFontSize; }
  void SetFontSize(float v);

  TAlphaColor FillColor() const { return FColors[0]; }
  void SetFillColor(TAlphaColor v) { SetColour(0, v); }
  TAlphaColor StrokeColor() const { return FColors[1]; }
  void SetStrokeColor(TAlphaColor v) { SetColour(1, v); }
  TAlphaColor ItemFillColor() const { return FColors[2]; }
  void SetItemFillColor(TAlphaColor v) { SetColour(2, v); }
  TAlphaColor ItemStrokeColor() const { return FColors[3]; }
  void SetItemStrokeColor(TAlphaColor v) { SetColour(3, v); }
  TAlphaColor ItemFontColor() const { return FColors[4]; }
  void SetItemFontColor(TAlphaColor v) { SetColour(4, v); }
  TAlphaColor SelectedFillColor() const { return FColors[5]; }
  void SetSelectedFillColor(TAlphaColor v) { SetColour(5, v); }
  TAlphaColor SelectedFontColor() const { return FColors[6]; }
  void SetSelectedFontColor(TAlphaColor v) { SetColour(6, v); }
  TAlphaColor HeaderFillColor() const { return FColors[7]; }
  void SetHeaderFillColor(TAlphaColor v) { SetColour(7, v); }

  // The inner view that draws the items.
  TKitListBoxTree* TreeView() const { return FTree; }
  // The item under a point of the list's own coordinates, or -1.
  qint32 ItemAtPoint(float x, float y) const;
  // An item's rectangle in the inner view's coordinates (scrolled).
  QRectF ItemRect(qint32 index) const;
  float ScrollOffset() const { return FScroll; }
  void SetScrollOffset(float v);
  void ScrollToItem(qint32 index);
  float ContentHeight() const;

  void BeginUpdate() override;
  void EndUpdate() override;
  void Paint(QPainter& painter) override;
  void Resize() override;
  void Loaded() override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;

  // True when a point of the list's own coordinates lies on the shown header.
  bool HeaderAtPoint(float x, float y) const;

  TNotifyEvent OnChange;
  // A left click on the shown header (pressed and released there).
  TNotifyEvent OnHeaderClick;
  TKitListItemEvent OnItemClick, OnItemDblClick;
  // Fired after an item was moved by a drag (the reorder mode).
  TNotifyEvent OnReorder;

private:
  friend class TKitListBoxTree;
  friend class TKitListBoxItem;
  void SetColour(int slot, TAlphaColor v);
  void ItemsChanged();
  void Relayout() const;
  float ItemHeightOf(qint32 index) const;
  QFont ItemFont() const;
  std::vector<std::unique_ptr<TKitListBoxItem>> FItems;
  mutable std::vector<float> FTops;  // item tops, one more than the items (the end)
  mutable bool FLayoutDirty = true;
  TKitListBoxTree* FTree = nullptr;
  qint32 FItemIndex = -1;
  float FFixedItemHeight = 0, FHeaderHeight = 24, FScroll = 0, FFontSize = 12;
  bool FShowHeader = false, FAllowReorder = false, FShowFocus = true;
  qint32 FLoadedIndex = -2;  // -2: no index read yet
  bool FNoFocusEffect = false, FHeaderPressed = false;
  QString FHeaderText;
  TKitDragDropMode FDragDropMode = TKitDragDropMode::ddmNone;
  TAlphaColor FColors[8] = {0xFFFFFFFF, 0xFFD4DBE4, 0xFFFFFFFF, 0, 0xFF141A24, 0xFF1F61B0, 0xFFFFFFFF, 0xFFF4F6F8};
};
