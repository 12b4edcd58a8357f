// The grid's option groups and its looks. Each group is a small persistent object so form
// text and scripts reach them by path ("Options.Editing.Enabled", "Appearance.FixedLayout.
// Fill.Color"); a change of any value tells the grid (OnChanged) to lay out and paint again.
#pragma once

#include "platform/component/component.h"
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/font.h"

#include <functional>
#include <memory>

// Keep the enumerators and the names in the QV_ENUM line below in the same order when adding a
// mode.
enum TKitGridSelectionMode { smNone, smSingleCell, smSingleRow, smSingleColumn };
QV_ENUM(TKitGridSelectionMode, "smNone", "smSingleCell", "smSingleRow", "smSingleColumn")
enum TKitGridSortingMode { gsmNone, gsmSingleColumn };
// The sorting property declares int(gsmNone), which is 0, as its default, so gsmNone has to remain
// the initial mode in both places.
QV_ENUM(TKitGridSortingMode, "gsmNone", "gsmSingleColumn")

// A group's values live in one struct V: copying it is the whole Assign.
template <class Self>
class TKitGridGroup : public TPersistent {
public:
  // For a group inside an owner this is filled in when the owner is constructed. Assigning another
  // handler to such a group cuts it off from the owner.
  std::function<void()> OnChanged;
  // Accepts only a source of the same group type. OnChanged lies outside V, so the target keeps
  // its own handler and never takes over the source's.
  void Assign(const TPersistent* source) override {
    if (auto* s = dynamic_cast<const Self*>(source)) {
      // The cast is valid because each group passes itself as Self; a class that names another
      // type there would break it.
      static_cast<Self*>(this)->V = s->V;
      // Reported without comparing, unlike Set, so assigning equal values still notifies.
      Changed();
      return;
    }
    TPersistent::Assign(source);
  }

protected:
  void Changed() {
    if (OnChanged) OnChanged();
  }
  // The common path of nearly all setters. The slot is written before the notification, so a
  // handler already reads the new value. Both arguments must have the same type T, or deduction
  // fails to compile.
  template <class T>
  void Set(T& slot, T v) {
    // Stops needless work, and also ends the loop when a handler sets the same value again.
    if (slot == v) return;
    slot = v;
    Changed();
  }
};

// The pattern for the groups that follow: the values sit in V, getters read it, and setters go
// through Set. A value kept outside V would be missed by Assign, and a direct write to V changes
// it without notifying.
class TKitGridEditingOptions : public TKitGridGroup<TKitGridEditingOptions> {
  QV_OBJECT(TKitGridEditingOptions)
  struct Values { bool Enabled = true; } V;
  bool Enabled() const { return V.Enabled; }
  void SetEnabled(bool v) { Set(V.Enabled, v); }
};

class TKitGridSortingOptions : public TKitGridGroup<TKitGridSortingOptions> {
  QV_OBJECT(TKitGridSortingOptions)
  struct Values { TKitGridSortingMode Mode = gsmNone; } V;
  TKitGridSortingMode Mode() const { return V.Mode; }
  void SetMode(TKitGridSortingMode v) { Set(V.Mode, v); }
};

// Holds only the DropDown flag, off at first; switching it notifies through Set like the other
// groups.
class TKitGridFilteringOptions : public TKitGridGroup<TKitGridFilteringOptions> {
  QV_OBJECT(TKitGridFilteringOptions)
  struct Values { bool DropDown = false; } V;
  bool DropDown() const { return V.DropDown; }
  void SetDropDown(bool v) { Set(V.DropDown, v); }
};

// The two margins are kept at zero or above by their setters. The limits apply only there: Assign
// copies V as it is, which is fine as long as the source was filled through its setters.
class TKitGridMouseOptions : public TKitGridGroup<TKitGridMouseOptions> {
  QV_OBJECT(TKitGridMouseOptions)
  struct Values {
    bool ColumnSizing = true, RowSizing = false, AutoSizeOnDblClick = true, TouchScrolling = false;
    float SizingMargin = 4, ClickMargin = 0;
  } V;
  bool ColumnSizing() const { return V.ColumnSizing; }
  void SetColumnSizing(bool v) { Set(V.ColumnSizing, v); }
  bool RowSizing() const { return V.RowSizing; }
  void SetRowSizing(bool v) { Set(V.RowSizing, v); }
  bool AutoSizeOnDblClick() const { return V.AutoSizeOnDblClick; }
  void SetAutoSizeOnDblClick(bool v) { Set(V.AutoSizeOnDblClick, v); }
  bool TouchScrolling() const { return V.TouchScrolling; }
  void SetTouchScrolling(bool v) { Set(V.TouchScrolling, v); }
  float SizingMargin() const { return V.SizingMargin; }
  // The limit is applied before the comparison: -3 becomes 0, and if 0 is already stored nothing
  // is reported.
  void SetSizingMargin(float v) { Set(V.SizingMargin, std::max(0.0f, v)); }
  float ClickMargin() const { return V.ClickMargin; }
  void SetClickMargin(float v) { Set(V.ClickMargin, std::max(0.0f, v)); }
};

// Starts with smSingleCell, not with the first enumerator, so the initial mode has to be written
// out here.
class TKitGridSelectionOptions : public TKitGridGroup<TKitGridSelectionOptions> {
  QV_OBJECT(TKitGridSelectionOptions)
  struct Values { TKitGridSelectionMode Mode = smSingleCell; } V;
  TKitGridSelectionMode Mode() const { return V.Mode; }
  void SetMode(TKitGridSelectionMode v) { Set(V.Mode, v); }
};

class TKitGridBandOptions : public TKitGridGroup<TKitGridBandOptions> {
  QV_OBJECT(TKitGridBandOptions)
  struct Values { bool Enabled = false; } V;
  bool Enabled() const { return V.Enabled; }
  void SetEnabled(bool v) { Set(V.Enabled, v); }
};

// The two flags are independent, and each change is reported separately.
class TKitGridScrollBarOptions : public TKitGridGroup<TKitGridScrollBarOptions> {
  QV_OBJECT(TKitGridScrollBarOptions)
  struct Values { bool ShowHorizontal = true, ShowVertical = true; } V;
  bool ShowHorizontal() const { return V.ShowHorizontal; }
  void SetShowHorizontal(bool v) { Set(V.ShowHorizontal, v); }
  bool ShowVertical() const { return V.ShowVertical; }
  void SetShowVertical(bool v) { Set(V.ShowVertical, v); }
};

class TKitGridColumnOptions : public TKitGridGroup<TKitGridColumnOptions> {
  QV_OBJECT(TKitGridColumnOptions)
  struct Values { bool Stretch = false; qint32 StretchColumn = -1; } V;
  // Stretch: StretchColumn (the last column when -1) takes the width the others leave.
  bool Stretch() const { return V.Stretch; }
  void SetStretch(bool v) { Set(V.Stretch, v); }
  qint32 StretchColumn() const { return V.StretchColumn; }
  // Anything below -1 becomes -1, so -7 also means the last column. There is no upper limit,
  // because the group does not know how many columns exist.
  void SetStretchColumn(qint32 v) { Set(V.StretchColumn, std::max(-1, v)); }
};

// Display and Open do not influence each other here: setting one leaves the other unchanged.
class TKitGridURLOptions : public TKitGridGroup<TKitGridURLOptions> {
  QV_OBJECT(TKitGridURLOptions)
  struct Values { bool Display = false, Open = false; } V;
  bool Display() const { return V.Display; }
  void SetDisplay(bool v) { Set(V.Display, v); }
  bool Open() const { return V.Open; }
  void SetOpen(bool v) { Set(V.Open, v); }
};

class TKitGridScrollingOptions : public TKitGridGroup<TKitGridScrollingOptions> {
  QV_OBJECT(TKitGridScrollingOptions)
  struct Values { bool PixelScrolling = false; } V;
  // False: scrolling stops on whole rows.
  bool PixelScrolling() const { return V.PixelScrolling; }
  void SetPixelScrolling(bool v) { Set(V.PixelScrolling, v); }
};

// Owns one object of each group for its whole life. It cannot be copied, because of the unique_ptr
// members; use Assign to transfer values.
class TKitGridOptions : public TPersistent {
  QV_OBJECT(TKitGridOptions)
  TKitGridOptions();
  ~TKitGridOptions() override;
  // The getters return pointers that this object still owns: callers must not delete them or keep
  // them after it is gone.
  TKitGridEditingOptions* Editing() const { return FEditing.get(); }
  TKitGridSortingOptions* Sorting() const { return FSorting.get(); }
  TKitGridFilteringOptions* Filtering() const { return FFiltering.get(); }
  TKitGridMouseOptions* Mouse() const { return FMouse.get(); }
  TKitGridSelectionOptions* Selection() const { return FSelection.get(); }
  TKitGridBandOptions* Bands() const { return FBands.get(); }
  TKitGridScrollBarOptions* ScrollBars() const { return FScrollBars.get(); }
  TKitGridColumnOptions* Columns() const { return FColumns.get(); }
  TKitGridURLOptions* URL() const { return FURL.get(); }
  TKitGridScrollingOptions* Scrolling() const { return FScrolling.get(); }
  void Assign(const TPersistent* source) override;
  // Must stay declared above the groups. They hold a reference to it, and members are destroyed in
  // reverse order, so the groups go first and the reference never outlives its target.
  std::function<void()> OnChanged;

private:
  std::unique_ptr<TKitGridEditingOptions> FEditing;
  std::unique_ptr<TKitGridSortingOptions> FSorting;
  std::unique_ptr<TKitGridFilteringOptions> FFiltering;
  std::unique_ptr<TKitGridMouseOptions> FMouse;
  std::unique_ptr<TKitGridSelectionOptions> FSelection;
  std::unique_ptr<TKitGridBandOptions> FBands;
  std::unique_ptr<TKitGridScrollBarOptions> FScrollBars;
  std::unique_ptr<TKitGridColumnOptions> FColumns;
  std::unique_ptr<TKitGridURLOptions> FURL;
  std::unique_ptr<TKitGridScrollingOptions> FScrolling;
};

// A fill or a stroke: its colour; 0 draws nothing.
class TKitGridBrush : public TKitGridGroup<TKitGridBrush> {
  QV_OBJECT(TKitGridBrush)
  struct Values { TAlphaColor Color = 0; } V;
  TAlphaColor Color() const { return V.Color; }
  void SetColor(TAlphaColor v) { Set(V.Color, v); }
};

// A setter call that changes the font goes up through the layout that owns it, like a brush
// colour.
class TKitGridFont : public TKitGridGroup<TKitGridFont> {
  QV_OBJECT(TKitGridFont)
  struct Values {
    // The same value as the default font argument of TKitGridLayout, whose constructor overwrites
    // this one.
    TAlphaColor Color = 0xFF141A24;
    float Size = 12;
    QString Name;
    TFontStyles Style;
  } V;
  TAlphaColor Color() const { return V.Color; }
  void SetColor(TAlphaColor v) { Set(V.Color, v); }
  float Size() const { return V.Size; }
  // Sizes are held between 1 and 200: 0 is stored as 1 and 500 as 200.
  void SetSize(float v) { Set(V.Size, std::clamp(v, 1.0f, 200.0f)); }
  QString Name() const { return V.Name; }
  void SetName(const QString& v) { Set(V.Name, v); }
  TFontStyles Style() const { return V.Style; }
  // Does the same as Set, but compares the styles by their masks; an equal mask returns without a
  // notification.
  void SetStyle(TFontStyles v) {
    if (v.Mask() == V.Style.Mask()) return;
    V.Style = v;
    Changed();
  }
};

// The look of one kind of cell: fill, stroke (the grid lines around it) and font.
class TKitGridLayout : public TPersistent {
  // Mind the argument order of the constructor: fill, font, stroke. All three have the same type,
  // so swapped colours compile without complaint.
  QV_OBJECT(TKitGridLayout)
  TKitGridLayout(TAlphaColor fill = 0xFFFFFFFF, TAlphaColor font = 0xFF141A24, TAlphaColor stroke = 0xFFD4DBE4);
  ~TKitGridLayout() override;
  TKitGridBrush* Fill() const { return FFill.get(); }
  TKitGridBrush* Stroke() const { return FStroke.get(); }
  TKitGridFont* Font() const { return FFont.get(); }
  void Assign(const TPersistent* source) override;
  // Called after a change in the fill, the stroke or the font. It is declared before them because
  // their handlers refer to it.
  std::function<void()> OnChanged;

private:
  std::unique_ptr<TKitGridBrush> FFill, FStroke;
  std::unique_ptr<TKitGridFont> FFont;
};

// Combines two brushes of its own with eight layouts. A single colour change passes from brush to
// layout to this object before it reaches the listener.
class TKitGridAppearance : public TPersistent {
  QV_OBJECT(TKitGridAppearance)
  TKitGridAppearance();
  ~TKitGridAppearance() override;
  // The grid's own background and border.
  TKitGridBrush* Fill() const { return FFill.get(); }
  TKitGridBrush* Stroke() const { return FStroke.get(); }
  // Each layout is a complete set of fill, stroke and font; nothing here falls back from one
  // layout to another.
  TKitGridLayout* FixedLayout() const { return FFixed.get(); }
  TKitGridLayout* NormalLayout() const { return FNormal.get(); }
  TKitGridLayout* SelectedLayout() const { return FSelected.get(); }
  TKitGridLayout* FocusedLayout() const { return FFocused.get(); }
  TKitGridLayout* BandLayout() const { return FBand.get(); }
  TKitGridLayout* GroupLayout() const { return FGroup.get(); }
  TKitGridLayout* SummaryLayout() const { return FSummary.get(); }
  TKitGridLayout* FixedSelectedLayout() const { return FFixedSelected.get(); }
  void Assign(const TPersistent* source) override;
  // The last step of the chain inside this class, referred to by all parts below, so it must be
  // declared before them.
  std::function<void()> OnChanged;

private:
  std::unique_ptr<TKitGridBrush> FFill, FStroke;
  // A layout added here also has to be created in the constructor, copied in Assign and registered
  // as a property.
  std::unique_ptr<TKitGridLayout> FFixed, FNormal, FSelected, FFocused, FBand, FGroup, FSummary, FFixedSelected;
};
