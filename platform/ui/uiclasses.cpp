/*
 * Collects the class descriptions of the UI controls, items, dialogs, effects and other components
 * in one table and returns their names. Naming each class here makes the program refer to its
 * code, which is what pulls that code out of a static library. The includes above the function
 * serve this table, since StaticClass can only be called on a fully declared class.
 */
#include "platform/ui/uiclasses.h"

#include "platform/ui/animation.h"
#include "platform/ui/brushobject.h"
#include "platform/ui/calendar.h"
#include "platform/ui/colorctrls.h"
#include "platform/ui/comboedit.h"
#include "platform/ui/containers.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edits.h"
#include "platform/ui/effect.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/lists.h"
#include "platform/ui/menus.h"
#include "platform/ui/numberbox.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timer.h"
#include "platform/ui/treeview.h"

// Holds no state of its own: each call builds the table and the name list again, and the caller
// gets its own list.
QStringList RegisterUiClasses() {
  // A new UI class needs an entry here and its header included above; a class used only from form
  // text might otherwise not be linked in. The array takes its size from the entries, so there is
  // no count to update.
  const TClassInfo* classes[] = {
      TControl::StaticClass(),         TForm::StaticClass(),           TLayout::StaticClass(),
      TPanel::StaticClass(),           TToolBar::StaticClass(),        TFrame::StaticClass(),
      TLabel::StaticClass(),           TButton::StaticClass(),         TSpeedButton::StaticClass(),
      TCheckBox::StaticClass(),        TRadioButton::StaticClass(),    TSwitch::StaticClass(),
      TProgressBar::StaticClass(),     TTrackBar::StaticClass(),       TImage::StaticClass(),
      TEdit::StaticClass(),            TSearchBox::StaticClass(),      TMemo::StaticClass(),
      TComboBox::StaticClass(),        TRectangle::StaticClass(),      TEllipse::StaticClass(),
      TCircle::StaticClass(),          TArc::StaticClass(),            TLine::StaticClass(),
      TPath::StaticClass(),            TText::StaticClass(),           TPaintBox::StaticClass(),
      TShadowEffect::StaticClass(),    TFloatAnimation::StaticClass(), TColorAnimation::StaticClass(),
      TBitmapAnimation::StaticClass(), TBitmapListAnimation::StaticClass(), TTimer::StaticClass(),
      TScrollBox::StaticClass(),       TVertScrollBox::StaticClass(),  THorzScrollBox::StaticClass(),
      TFramedScrollBox::StaticClass(), TFramedVertScrollBox::StaticClass(), TListBox::StaticClass(),
      TListBoxItem::StaticClass(),     TListView::StaticClass(),       TGrid::StaticClass(),
      TStringGrid::StaticClass(),      TColumn::StaticClass(),         TStringColumn::StaticClass(),
      TTabControl::StaticClass(),      TTabItem::StaticClass(),        TExpander::StaticClass(),
      TGridLayout::StaticClass(),      TFlowLayout::StaticClass(),     TScaledLayout::StaticClass(),
      TSplitter::StaticClass(),        TTreeView::StaticClass(),       TTreeViewItem::StaticClass(),
      TPopupMenu::StaticClass(),       TMenuItem::StaticClass(),       TPopup::StaticClass(),
      TOpenDialog::StaticClass(),      TSaveDialog::StaticClass(),     TColorPanel::StaticClass(),
      TComboColorBox::StaticClass(),   TArcDial::StaticClass(),        TAction::StaticClass(),
      TShowShareSheetAction::StaticClass(), TTakePhotoFromCameraAction::StaticClass(),
      TTakePhotoFromLibraryAction::StaticClass(), TActionList::StaticClass(), TLocationSensor::StaticClass(),
      TMotionSensor::StaticClass(),    TOrientationSensor::StaticClass(), TBindingsList::StaticClass(),
      TBindSourceDB::StaticClass(),    TLinkListControlToField::StaticClass(), TGestureManager::StaticClass(),
      TStyleBook::StaticClass(),       TNumberBox::StaticClass(),      TComboEdit::StaticClass(),
      TDateEdit::StaticClass(),        TCalendar::StaticClass(),
      TBrushObject::StaticClass(),
  };
  QStringList names;
  // Names come out in table order, with no sorting or removal of duplicates. Inserting an entry in
  // the middle therefore shifts the names after it, and listing a class twice would return its
  // name twice.
  for (const TClassInfo* c : classes) names << c->Name();
  return names;
}
