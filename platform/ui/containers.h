// Containers that place their children themselves: tab control, expander, grid, flow and
// scaled layouts, and the splitter that resizes its neighbour.
#pragma once

#include "platform/ui/stdctrls.h"

class TTabControl;

class TTabItem : public TTextControl {
  QV_OBJECT(TTabItem)
  explicit TTabItem(TComponent* AOwner = nullptr);
  bool IsSelected() const;
  TTabControl* TabControl() const;
  QString DefaultStyleLookupName() const override { return QStringLiteral("tabitemstyle"); }
};

// Tab items share the area under a strip of their titles; only the active one shows.
class TTabControl : public TStyledControl {
  QV_OBJECT(TTabControl)
  explicit TTabControl(TComponent* AOwner = nullptr);
  int TabCount() const;
  TTabItem* Tabs(int index) const;
  qint32 TabIndex() const { return FTabIndex; }
  void SetTabIndex(qint32 v);
  TTabItem* ActiveTab() const { return FTabIndex >= 0 && FTabIndex < TabCount() ? Tabs(FTabIndex) : nullptr; }
  void SetActiveTab(TTabItem* tab);
  TTabItem* Add(const QString& text);
  float TabHeight() const { return FTabHeight; }
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void Loaded() override;
  TNotifyEvent OnChange;

protected:
  QRectF AlignArea() const override;
  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;
  void DoRealigned() override;

private:
  QRectF TabRect(int index) const;
  void UpdateTabs();
  qint32 FTabIndex = -1;
  float FTabHeight = 30;
};

// A header with a title that shows or hides the content below it.
class TExpander : public TTextControl {
  QV_OBJECT(TExpander)
  explicit TExpander(TComponent* AOwner = nullptr);
  bool IsExpanded() const { return FIsExpanded; }
  void SetIsExpanded(bool v);
  float HeaderHeight() const { return 25; }
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  TNotifyEvent OnExpandedChanged;

protected:
  QRectF AlignArea() const override;

private:
  bool FIsExpanded = true;
  float FExpandedHeight = 0;
};

// Children in cells of ItemWidth x ItemHeight, row by row (or column by column).
class TGridLayout : public TControl {
  QV_OBJECT(TGridLayout)
  explicit TGridLayout(TComponent* AOwner = nullptr);
  float ItemWidth() const { return FItemWidth; }
  void SetItemWidth(float v);
  float ItemHeight() const { return FItemHeight; }
  void SetItemHeight(float v);
  TOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOrientation v);

protected:
  void DoRealigned() override;

private:
  float FItemWidth = 64, FItemHeight = 64;
  TOrientation FOrientation = TOrientation::Horizontal;
};

enum class TFlowJustify { Left, Right, Center, Justify };
QV_ENUM(TFlowJustify, "Left", "Right", "Center", "Justify")
enum class TFlowDirection { LeftToRight, RightToLeft };
QV_ENUM(TFlowDirection, "LeftToRight", "RightToLeft")

// Children side by side in their own sizes, wrapping to a new line where the width ends.
// Each line is placed by Justify (the last one by JustifyLastLine); Justify spreads the free
// room between the children. RightToLeft fills each line from the right.
class TFlowLayout : public TControl {
  QV_OBJECT(TFlowLayout)
  explicit TFlowLayout(TComponent* AOwner = nullptr);
  float HorizontalGap() const { return FHGap; }
  void SetHorizontalGap(float v);
  float VerticalGap() const { return FVGap; }
  void SetVerticalGap(float v);
  TFlowJustify Justify() const { return FJustify; }
  void SetJustify(TFlowJustify v);
  TFlowJustify JustifyLastLine() const { return FJustifyLastLine; }
  void SetJustifyLastLine(TFlowJustify v);
  TFlowDirection FlowDirection() const { return FFlowDirection; }
  void SetFlowDirection(TFlowDirection v);

protected:
  void DoRealigned() override;

private:
  void PlaceLine(const QList<TControl*>& line, float y, float used, bool last);
  float FHGap = 0, FVGap = 0;
  TFlowJustify FJustify = TFlowJustify::Left, FJustifyLastLine = TFlowJustify::Left;
  TFlowDirection FFlowDirection = TFlowDirection::LeftToRight;
};

// Children designed for OriginalWidth x OriginalHeight, scaled to the layout's size.
class TScaledLayout : public TControl {
  QV_OBJECT(TScaledLayout)
  explicit TScaledLayout(TComponent* AOwner = nullptr);
  float OriginalWidth() const { return FOriginalWidth; }
  void SetOriginalWidth(float v);
  float OriginalHeight() const { return FOriginalHeight; }
  void SetOriginalHeight(float v);

protected:
  void DoRealigned() override;

private:
  float FOriginalWidth = 50, FOriginalHeight = 50;
};

// Dragging it resizes the aligned sibling before it (not below MinSize).
class TSplitter : public TStyledControl {
  QV_OBJECT(TSplitter)
  explicit TSplitter(TComponent* AOwner = nullptr);
  float MinSize() const { return FMinSize; }
  void SetMinSize(float v) { FMinSize = std::max(0.0f, v); }
  // The neighbour a drag resizes: the previous visible sibling with the same alignment side.
  TControl* Target() const;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  // A press that became a drag stops resizing: later moves leave the target's size.
  void PressTakenByDrag() override;
  void Paint(QPainter& painter) override;

private:
  bool Vertical() const;
  float FMinSize = 20;
  bool FDragging = false;
  QPointF FDownAbs;
  float FStartSize = 0;
};
