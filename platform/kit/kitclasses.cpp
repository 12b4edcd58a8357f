/*
 * Collects the class info of the kit's controls and of their option and item classes, and returns
 * their names as one list. Calling StaticClass() on a class refers to its code, so the linker has
 * to keep that code even if nothing else in the program uses it. The optional QR, chart, media and
 * web parts come in through macros set beside their includes, and their names go after the core
 * ones in that fixed order.
 */
#include "platform/kit/kitclasses.h"

#include "platform/kit/kitbutton.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitgridadapter.h"
#include "platform/kit/kithtmltext.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kitradiogroup.h"
#include "platform/kit/kittabs.h"
#include "platform/kit/kittreeview.h"
#include "platform/typeinfo/classinfo.h"

#if defined(QV_HAVE_QV_KIT_QR) && __has_include("platform/kit/qr/qrclasses.h")
#include "platform/kit/qr/qrclasses.h"
// Set only when the build turns the part on and its header is found. The function below tests this
// macro alone, so the call cannot be compiled without the include that declares it.
#define QV_KIT_QR_CLASSES 1
#endif
#if defined(QV_HAVE_QV_KIT_CHART) && __has_include("platform/kit/chart/chartclasses.h")
#include "platform/kit/chart/chartclasses.h"
#define QV_KIT_CHART_CLASSES 1
#endif
#if defined(QV_HAVE_QV_KIT_MEDIA) && __has_include("platform/kit/media/mediaclasses.h")
#include "platform/kit/media/mediaclasses.h"
#define QV_KIT_MEDIA_CLASSES 1
#endif
#if defined(QV_HAVE_QV_KIT_WEB) && __has_include("platform/kit/web/webclasses.h")
#include "platform/kit/web/webclasses.h"
#define QV_KIT_WEB_CLASSES 1
#endif

QStringList QvRegisterKitClasses() {
  // The table is kept by hand: a class that is not listed here is neither referred to by this
  // function nor named in its result.
  const TClassInfo* classes[] = {
      TKitButton::StaticClass(),          TKitWaitingIndicator::StaticClass(), TKitEdit::StaticClass(),
      TKitMemo::StaticClass(),            TKitRadioGroupTitle::StaticClass(),  TKitRadioGroup::StaticClass(),
      TKitHTMLText::StaticClass(),        TKitListBoxItem::StaticClass(),      TKitListBoxTree::StaticClass(),
      TKitListBox::StaticClass(),         TKitTabSetTabSize::StaticClass(),    TKitTabSetLayout::StaticClass(),
      TKitTabSetTab::StaticClass(),       TKitTabSet::StaticClass(),           TKitPageWheelBlocker::StaticClass(),
      TKitPageControlContainer::StaticClass(), TKitPageControlPages::StaticClass(), TKitPageControl::StaticClass(),
      TKitGridEditingOptions::StaticClass(), TKitGridSortingOptions::StaticClass(), TKitGridFilteringOptions::StaticClass(),
      TKitGridMouseOptions::StaticClass(), TKitGridSelectionOptions::StaticClass(), TKitGridBandOptions::StaticClass(),
      TKitGridScrollBarOptions::StaticClass(), TKitGridColumnOptions::StaticClass(), TKitGridURLOptions::StaticClass(),
      TKitGridScrollingOptions::StaticClass(), TKitGridOptions::StaticClass(), TKitGridBrush::StaticClass(),
      TKitGridFont::StaticClass(),        TKitGridLayout::StaticClass(),       TKitGridAppearance::StaticClass(),
      TKitGrid::StaticClass(),            TKitGridDatabaseAdapter::StaticClass(),
      TKitTreeNode::StaticClass(),        TKitTreeColumn::StaticClass(),       TKitTreeView::StaticClass(),
  };
  QStringList names;
  for (const TClassInfo* c : classes) names << c->Name();
#ifdef QV_KIT_QR_CLASSES
  // The optional names are appended, so building a part in or out leaves the positions of the core
  // names as they are.
  names << RegisterKitQrClasses();
#endif
#ifdef QV_KIT_CHART_CLASSES
  names << RegisterKitChartClasses();
#endif
#ifdef QV_KIT_MEDIA_CLASSES
  names << RegisterKitMediaClasses();
#endif
#ifdef QV_KIT_WEB_CLASSES
  names << RegisterKitWebClasses();
#endif
  return names;
}
