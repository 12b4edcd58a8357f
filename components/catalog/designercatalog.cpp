/*
 * Holds the built-in table of designer components and registers their classes for streaming.
 * BuildDesignerCatalog turns the fixed rows into a list with the class pointers filled in.
 * RegisterDesignerCatalogClasses passes that list, and then the classes from DesignerPartClasses,
 * to RegisterClassForStreaming. That function can be called repeatedly for the same class, so
 * other code may register single classes before or after the full pass.
 */
#include "components/catalog/designercatalog.h"

#include "components/catalog/standins.h"
#include "components/pro/pro_basic.h"
#include "components/pro/pro_choice.h"
#include "components/pro/pro_combo.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_dateedit.h"
#include "components/pro/pro_edit.h"
#include "components/pro/pro_listview.h"
#include "components/pro/pro_searchedit.h"
#include "platform/ui/colorctrls.h"
#include "platform/ui/form.h"

namespace {

// A row stores a function that returns the class, not the class itself, so the table can be set up
// without calling any StaticClass. The initialisers go by position, with the container flag ahead
// of the design-guide flag: {true, false, 160, 120} is a container without a guide. Swapping the
// two would still compile.
struct TRow {
  const TClassInfo* (*Class)();
  bool CanParent;
  bool DesignGuide;
  float Width;
  float Height;
};

// Gives each component type a plain function with the signature that TRow::Class needs. Naming a
// type in the table is enough to create its function.
template <class T>
const TClassInfo* ClassOf() { return T::StaticClass(); }

// The table, in palette order. Every row with a design guide is also a container.
const TRow kRows[] = {
    {&ClassOf<TButton>, false, false, 100, 32},
    {&ClassOf<TLabel>, false, false, 100, 32},
    {&ClassOf<TEdit>, false, false, 100, 32},
    {&ClassOf<TPanel>, true, false, 160, 120},
    {&ClassOf<TCheckBox>, false, false, 120, 28},
    {&ClassOf<TRadioButton>, false, false, 120, 28},
    {&ClassOf<TTrackBar>, false, false, 150, 28},
    {&ClassOf<TProgressBar>, false, false, 150, 24},
    {&ClassOf<TSwitch>, false, false, 80, 28},
    {&ClassOf<TArcDial>, false, false, 80, 80},
    {&ClassOf<TRectangle>, true, false, 160, 120},
    {&ClassOf<TCircle>, false, false, 80, 80},
    {&ClassOf<TImage>, false, false, 120, 120},
    {&ClassOf<TPath>, false, false, 120, 80},
    {&ClassOf<TMemo>, false, false, 200, 120},
    {&ClassOf<TDateEdit>, false, false, 140, 32},
    {&ClassOf<TListBox>, false, false, 160, 160},
    {&ClassOf<TComboBox>, false, false, 140, 32},
    {&ClassOf<TLayout>, true, true, 160, 120},
    {&ClassOf<TScrollBox>, true, true, 200, 160},
    {&ClassOf<TVertScrollBox>, true, true, 200, 160},
    {&ClassOf<THorzScrollBox>, true, true, 200, 120},
    {&ClassOf<TqvButton>, false, false, 100, 32},
    {&ClassOf<TqvLabel>, false, false, 100, 32},
    {&ClassOf<TqvEdit>, false, false, 100, 32},
    {&ClassOf<TQvPanel>, true, false, 160, 120},
    {&ClassOf<TqvRectangle>, true, false, 160, 120},
    {&ClassOf<TQvCircle>, false, false, 80, 80},
    {&ClassOf<TQvImage>, false, false, 120, 120},
    {&ClassOf<TQvMemo>, false, false, 200, 120},
    {&ClassOf<TQvDateEdit>, false, false, 140, 32},
    {&ClassOf<TqvComboBox>, false, false, 140, 32},
    {&ClassOf<TQvCheckBox>, false, false, 120, 28},
    {&ClassOf<TQvRadioButton>, false, false, 120, 28},
    {&ClassOf<TqvSwitch>, false, false, 80, 28},
    {&ClassOf<TQvNumberBox>, false, false, 100, 32},
    {&ClassOf<TSearchBox>, false, false, 140, 32},
    {&ClassOf<TQvExpander>, true, false, 200, 120},
    {&ClassOf<TQvLayout>, true, true, 160, 120},
    {&ClassOf<TQvScaledLayout>, true, true, 160, 120},
    {&ClassOf<TQvMenuFrame>, true, true, 160, 120},
    {&ClassOf<TQVGridLayout>, true, true, 200, 160},
    {&ClassOf<TQvFlowLayout>, true, true, 200, 120},
    {&ClassOf<TQvVertScrollBox>, true, true, 200, 160},
    {&ClassOf<TQvHorzScrollBox>, true, true, 200, 120},
    {&ClassOf<TQvFramedScrollBox>, true, true, 200, 160},
    {&ClassOf<TqvListView>, false, false, 200, 200},
    {&ClassOf<TqvStringGrid>, false, false, 240, 160},
    {&ClassOf<TQvPageControl>, true, false, 240, 180},
    {&ClassOf<TQvPageControlContainer>, true, true, 220, 140},
    {&ClassOf<TQvRadioGroup>, false, false, 160, 100},
    {&ClassOf<TQvHTMLText>, false, false, 200, 80},
    {&ClassOf<TQvSyntaxMemo>, false, false, 240, 160},
    {&ClassOf<TQvQRCodeGenerator>, false, false, 120, 120},
    {&ClassOf<TQvChart>, false, false, 240, 160},
    {&ClassOf<TQvAnimatedImage>, false, false, 120, 120},
    {&ClassOf<TQvWebBrowser>, false, false, 240, 180},
    {&ClassOf<TQvProPanel>, true, false, 160, 120},
    {&ClassOf<TQvProLabel>, false, false, 100, 32},
    {&ClassOf<TQvProButton>, false, false, 100, 32},
    {&ClassOf<TQvProEdit>, false, false, 140, 32},
    {&ClassOf<TQvProSearchEdit>, false, false, 160, 32},
    {&ClassOf<TQvProDateEdit>, false, false, 140, 32},
    {&ClassOf<TQvProSwitch>, false, false, 80, 28},
    {&ClassOf<TQvProRadioGroup>, false, false, 160, 100},
    {&ClassOf<TQvProListView>, false, false, 200, 200},
    {&ClassOf<TQvProListViewDesignerPanel>, true, false, 200, 80},
    {&ClassOf<TQvProImage>, false, false, 120, 120},
    {&ClassOf<TQVProMemo>, false, false, 200, 120},
    {&ClassOf<TQVProWebBrowser>, false, false, 240, 180},
    {&ClassOf<TQVProComboBox>, false, false, 140, 32},
    {&ClassOf<TQVProGrid>, false, false, 240, 160},
};

// Shared by the whole process and never cleared here, so the full registration pass runs once.
bool gCatalogRegistered = false;

}  // namespace

// Each call builds a new list that belongs to the caller, in the same order as the table. This is
// where the class functions of the rows are called.
std::vector<TQvDesignerComponentInfo> BuildDesignerCatalog() {
  std::vector<TQvDesignerComponentInfo> rows;
  rows.reserve(std::size(kRows));
  // The braces fill TQvDesignerComponentInfo by position, so its members must keep the order
  // class, container, design guide, width, height.
  for (const TRow& r : kRows) rows.push_back({r.Class(), r.CanParent, r.DesignGuide, r.Width, r.Height});
  return rows;
}

// Null and classes not derived from TPersistent are ignored without an error, so callers can pass
// lookup results without checking them first.
void RegisterClassForStreaming(const TClassInfo* cls) {
  if (!cls || !cls->InheritsFrom(TPersistent::StaticClass())) return;
  try {
    // A name already in the registry is left alone, even if it belongs to another class. This also
    // makes repeated calls harmless.
    if (GetClass(cls->ClassName())) return;
    RegisterClass(cls);
  } catch (...) {
    // A registry that refuses the class leaves the name to whoever holds it; streaming then
    // reports the class as unknown where a text names it.
  }
}

void RegisterDesignerCatalogClasses() {
  // The flag goes first: a class whose registration re-enters here sees the work as done.
  if (gCatalogRegistered) return;
  gCatalogRegistered = true;
  // Registers every row of the table, including those that a catalog may leave out of its own
  // list, so texts that name them can still be streamed. A class refused in this pass is not tried
  // again here, because the flag stays set.
  for (const TQvDesignerComponentInfo& row : BuildDesignerCatalog()) RegisterClassForStreaming(row.CompClass);
  for (const TClassInfo* cls : DesignerPartClasses()) RegisterClassForStreaming(cls);
}

// These classes have no row in the table, so the loop over the rows would miss them. A class that
// must be streamed but should not be offered as a component of its own belongs in this list.
QList<const TClassInfo*> DesignerPartClasses() {
  return {TListBoxItem::StaticClass(), TStringColumn::StaticClass()};
}
