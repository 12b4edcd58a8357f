/*
 * Registers the grid's option and appearance classes with their published properties, and builds
 * the object trees behind them. Each owner creates its groups once and hooks their OnChanged to
 * its own, so a change deep in the tree climbs level by level to whoever listens at the top.
 * Handlers are looked up when a change happens, so the listener may be attached after
 * construction. Assign walks the same tree and copies values group by group, leaving the objects
 * and their hooks in place.
 */
#include "platform/kit/kitgridoptions.h"

// Builds one boolean property from a naming pattern: for N = RowSizing it registers "RowSizing"
// with the getter RowSizing and the setter SetRowSizing. A class used with it must have both
// methods under exactly these names.
#define QV_BOOL(C, N, D) .Property(#N, &C::N, &C::Set##N).Published().Default(D)

// The defaults stated in these registrations repeat the initial values in each group's Values
// struct in the header, for example 4 for SizingMargin and -1 for StretchColumn. Change both
// places together, or the declared default no longer describes a new object.
QV_CLASS(TKitGridEditingOptions, TPersistent)
  QV_BOOL(TKitGridEditingOptions, Enabled, true)
QV_END_CLASS

QV_CLASS(TKitGridSortingOptions, TPersistent)
  .Property("Mode", &TKitGridSortingOptions::Mode, &TKitGridSortingOptions::SetMode).Published().Default(int(gsmNone))
QV_END_CLASS

QV_CLASS(TKitGridFilteringOptions, TPersistent)
  QV_BOOL(TKitGridFilteringOptions, DropDown, false)
QV_END_CLASS

QV_CLASS(TKitGridMouseOptions, TPersistent)
  QV_BOOL(TKitGridMouseOptions, ColumnSizing, true)
  QV_BOOL(TKitGridMouseOptions, RowSizing, false)
  QV_BOOL(TKitGridMouseOptions, AutoSizeOnDblClick, true)
  QV_BOOL(TKitGridMouseOptions, TouchScrolling, false)
  .Property("SizingMargin", &TKitGridMouseOptions::SizingMargin, &TKitGridMouseOptions::SetSizingMargin).Published().Default(4.0)
  .Property("ClickMargin", &TKitGridMouseOptions::ClickMargin, &TKitGridMouseOptions::SetClickMargin).Published().Default(0.0)
QV_END_CLASS

QV_CLASS(TKitGridSelectionOptions, TPersistent)
  .Property("Mode", &TKitGridSelectionOptions::Mode, &TKitGridSelectionOptions::SetMode).Published().Default(int(smSingleCell))
QV_END_CLASS

QV_CLASS(TKitGridBandOptions, TPersistent)
  QV_BOOL(TKitGridBandOptions, Enabled, false)
QV_END_CLASS

QV_CLASS(TKitGridScrollBarOptions, TPersistent)
  QV_BOOL(TKitGridScrollBarOptions, ShowHorizontal, true)
  QV_BOOL(TKitGridScrollBarOptions, ShowVertical, true)
QV_END_CLASS

QV_CLASS(TKitGridColumnOptions, TPersistent)
  QV_BOOL(TKitGridColumnOptions, Stretch, false)
  .Property("StretchColumn", &TKitGridColumnOptions::StretchColumn, &TKitGridColumnOptions::SetStretchColumn).Published().Default(-1)
QV_END_CLASS

QV_CLASS(TKitGridURLOptions, TPersistent)
  QV_BOOL(TKitGridURLOptions, Display, false)
  QV_BOOL(TKitGridURLOptions, Open, false)
QV_END_CLASS

QV_CLASS(TKitGridScrollingOptions, TPersistent)
  QV_BOOL(TKitGridScrollingOptions, PixelScrolling, false)
QV_END_CLASS

namespace {
// Creates a group whose changes are passed on to the owner's handler. The target must outlive the
// group, because the lambda keeps a reference to it.
template <class T>
std::unique_ptr<T> Group(std::function<void()>& target) {
  auto g = std::make_unique<T>();
  // Captured by reference, not copied: target is still empty while the owner is being constructed,
  // and a copy would stay empty after a listener is attached.
  g->OnChanged = [&target] {
    // Without a listener the change is simply not passed on; calling an empty std::function would
    // throw.
    if (target) target();
  };
  return g;
}
}  // namespace

// OnChanged can be handed out here because it is declared before the groups in the class, so it is
// already constructed when the first initializer runs. A new group needs an entry here, a line in
// Assign and a registered property.
TKitGridOptions::TKitGridOptions()
    : FEditing(Group<TKitGridEditingOptions>(OnChanged)), FSorting(Group<TKitGridSortingOptions>(OnChanged)),
      FFiltering(Group<TKitGridFilteringOptions>(OnChanged)), FMouse(Group<TKitGridMouseOptions>(OnChanged)),
      FSelection(Group<TKitGridSelectionOptions>(OnChanged)), FBands(Group<TKitGridBandOptions>(OnChanged)),
      FScrollBars(Group<TKitGridScrollBarOptions>(OnChanged)), FColumns(Group<TKitGridColumnOptions>(OnChanged)),
      FURL(Group<TKitGridURLOptions>(OnChanged)), FScrolling(Group<TKitGridScrollingOptions>(OnChanged)) {}

TKitGridOptions::~TKitGridOptions() = default;

// Copies values into the existing groups instead of swapping the objects, so pointers handed out
// by the getters stay valid. The handler of this object is not touched.
void TKitGridOptions::Assign(const TPersistent* source) {
  auto* s = dynamic_cast<const TKitGridOptions*>(source);
  // A source of another type, or null, fails the cast and is left to the base class.
  if (!s) return TPersistent::Assign(source);
  // Each group reports its own change, even when the values were equal, so one call raises
  // OnChanged ten times, and a listener can run while later groups still hold old values.
  FEditing->Assign(s->FEditing.get());
  FSorting->Assign(s->FSorting.get());
  FFiltering->Assign(s->FFiltering.get());
  FMouse->Assign(s->FMouse.get());
  FSelection->Assign(s->FSelection.get());
  FBands->Assign(s->FBands.get());
  FScrollBars->Assign(s->FScrollBars.get());
  FColumns->Assign(s->FColumns.get());
  FURL->Assign(s->FURL.get());
  FScrolling->Assign(s->FScrolling.get());
}

// The groups are registered with a getter only: callers change values inside a group but cannot
// replace the group itself.
QV_CLASS(TKitGridOptions, TPersistent)
  .Property("Editing", &TKitGridOptions::Editing).Published()
  .Property("Sorting", &TKitGridOptions::Sorting).Published()
  .Property("Filtering", &TKitGridOptions::Filtering).Published()
  .Property("Mouse", &TKitGridOptions::Mouse).Published()
  .Property("Selection", &TKitGridOptions::Selection).Published()
  .Property("Bands", &TKitGridOptions::Bands).Published()
  .Property("ScrollBars", &TKitGridOptions::ScrollBars).Published()
  .Property("Columns", &TKitGridOptions::Columns).Published()
  .Property("URL", &TKitGridOptions::URL).Published()
  .Property("Scrolling", &TKitGridOptions::Scrolling).Published()
QV_END_CLASS

QV_CLASS(TKitGridBrush, TPersistent)
  .Property("Color", &TKitGridBrush::Color, &TKitGridBrush::SetColor).As("TAlphaColor").Published()
QV_END_CLASS

QV_CLASS(TKitGridFont, TPersistent)
  .Property("Color", &TKitGridFont::Color, &TKitGridFont::SetColor).As("TAlphaColor").Published()
  .Property("Size", &TKitGridFont::Size, &TKitGridFont::SetSize).Published()
  .Property("Name", &TKitGridFont::Name, &TKitGridFont::SetName).Published().Default("")
  .Property("Style", &TKitGridFont::Style, &TKitGridFont::SetStyle).Published().Default(0)
QV_END_CLASS

TKitGridLayout::TKitGridLayout(TAlphaColor fill, TAlphaColor font, TAlphaColor stroke)
    : FFill(Group<TKitGridBrush>(OnChanged)), FStroke(Group<TKitGridBrush>(OnChanged)), FFont(Group<TKitGridFont>(OnChanged)) {
  // Written straight into V rather than through SetColor, so building a layout reports no change.
  // These starting colours differ from layout to layout, which is why they come in as arguments.
  FFill->V.Color = fill;
  FStroke->V.Color = stroke;
  FFont->V.Color = font;
}

TKitGridLayout::~TKitGridLayout() = default;

// Works like the options' Assign, with three notifications, one for each part.
void TKitGridLayout::Assign(const TPersistent* source) {
  auto* s = dynamic_cast<const TKitGridLayout*>(source);
  if (!s) return TPersistent::Assign(source);
  FFill->Assign(s->FFill.get());
  FStroke->Assign(s->FStroke.get());
  FFont->Assign(s->FFont.get());
}

QV_CLASS(TKitGridLayout, TPersistent)
  .Property("Fill", &TKitGridLayout::Fill).Published()
  .Property("Stroke", &TKitGridLayout::Stroke).Published()
  .Property("Font", &TKitGridLayout::Font).Published()
QV_END_CLASS

namespace {
// The counterpart of Group for layouts, which need colours at construction. It adds a level to the
// chain: a brush notifies its layout, and the layout notifies the target. No stroke is passed, so
// every layout made here starts with the constructor's default stroke.
std::unique_ptr<TKitGridLayout> MakeLayout(std::function<void()>& target, TAlphaColor fill, TAlphaColor font) {
  auto l = std::make_unique<TKitGridLayout>(fill, font);
  l->OnChanged = [&target] {
    if (target) target();
  };
  return l;
}
}  // namespace

// The selected and focused layouts start with the same colours but are separate objects, so
// changing one leaves the other as it is.
TKitGridAppearance::TKitGridAppearance()
    : FFill(Group<TKitGridBrush>(OnChanged)), FStroke(Group<TKitGridBrush>(OnChanged)),
      FFixed(MakeLayout(OnChanged, 0xFFF4F6F8, 0xFF141A24)), FNormal(MakeLayout(OnChanged, 0xFFFFFFFF, 0xFF141A24)),
      FSelected(MakeLayout(OnChanged, 0xFF1F61B0, 0xFFFFFFFF)), FFocused(MakeLayout(OnChanged, 0xFF1F61B0, 0xFFFFFFFF)),
      FBand(MakeLayout(OnChanged, 0xFFF7F9FB, 0xFF141A24)), FGroup(MakeLayout(OnChanged, 0xFF6E93C3, 0xFFFFFFFF)),
      FSummary(MakeLayout(OnChanged, 0xFFB9C5D5, 0xFF141A24)), FFixedSelected(MakeLayout(OnChanged, 0xFFB0C4DE, 0xFF141A24)) {
  // These two brushes belong to the appearance itself, not to a layout. A new brush has colour 0,
  // so both need a starting colour here.
  FFill->V.Color = 0xFFFFFFFF;
  FStroke->V.Color = 0xFFD4DBE4;
}

TKitGridAppearance::~TKitGridAppearance() = default;

// Two brushes with one notification each and eight layouts with three each make 26 calls of
// OnChanged for one Assign. A listener that does costly work should expect such a burst.
void TKitGridAppearance::Assign(const TPersistent* source) {
  auto* s = dynamic_cast<const TKitGridAppearance*>(source);
  if (!s) return TPersistent::Assign(source);
  FFill->Assign(s->FFill.get());
  FStroke->Assign(s->FStroke.get());
  FFixed->Assign(s->FFixed.get());
  FNormal->Assign(s->FNormal.get());
  FSelected->Assign(s->FSelected.get());
  FFocused->Assign(s->FFocused.get());
  FBand->Assign(s->FBand.get());
  FGroup->Assign(s->FGroup.get());
  FSummary->Assign(s->FSummary.get());
  FFixedSelected->Assign(s->FFixedSelected.get());
}

// The published names carry the suffix Layout, while the fields behind them do not: "BandLayout"
// reads FBand.
QV_CLASS(TKitGridAppearance, TPersistent)
  .Property("Fill", &TKitGridAppearance::Fill).Published()
  .Property("Stroke", &TKitGridAppearance::Stroke).Published()
  .Property("FixedLayout", &TKitGridAppearance::FixedLayout).Published()
  .Property("NormalLayout", &TKitGridAppearance::NormalLayout).Published()
  .Property("SelectedLayout", &TKitGridAppearance::SelectedLayout).Published()
  .Property("FocusedLayout", &TKitGridAppearance::FocusedLayout).Published()
  .Property("BandLayout", &TKitGridAppearance::BandLayout).Published()
  .Property("GroupLayout", &TKitGridAppearance::GroupLayout).Published()
  .Property("SummaryLayout", &TKitGridAppearance::SummaryLayout).Published()
  .Property("FixedSelectedLayout", &TKitGridAppearance::FixedSelectedLayout).Published()
QV_END_CLASS
