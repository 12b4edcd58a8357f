/*
 * Fills a searchable list with the catalog's class names and lets the user pick one with a press
 * or drag it out with a preview picture. Rebuild stores the catalog, and FillList rereads it on
 * each change of the search text. A left press selects a row, announces it through OnClassPicked
 * and arms a drag; a move past the threshold then starts it. During the drag the frame's tag
 * string carries the class name, and the picture comes from a short-lived instance of the class.
 */
#include "ide/designer/views/framepalette.h"

#include "ide/designer/componentcatalog.h"
#include "ide/designer/views/designinput.h"
#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitlistbox.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"

#include <QWidget>
#include <cmath>
#include <memory>

namespace {

// The lambdas capture nothing; the palette travels as the data pointer and comes back as d. The
// method pair is assigned through the TMethod base because Make's result is another type than
// TMouseEvent.
TMouseEvent MouseHandler(TFramePalette* f, bool down) {
  TMouseEvent e;
  if (down)
    static_cast<TMethod&>(e) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
        f, [](void* d, TObject* s, TMouseButton b, TShiftState sh, float x, float y) {
          static_cast<TFramePalette*>(d)->ListMouseDown(s, b, sh, x, y);
        });
  else
    static_cast<TMethod&>(e) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
        f, [](void* d, TObject* s, TMouseButton b, TShiftState sh, float x, float y) {
          static_cast<TFramePalette*>(d)->ListMouseUp(s, b, sh, x, y);
        });
  return e;
}

TMouseMoveEvent MoveHandler(TFramePalette* f) {
  TMouseMoveEvent e;
  static_cast<TMethod&>(e) = TEventOf<TObject*, TShiftState, float, float>::Make(
      f, [](void* d, TObject* s, TShiftState sh, float x, float y) { static_cast<TFramePalette*>(d)->ListMouseMove(s, sh, x, y); });
  return e;
}

void SetMarginsOf(TControl* c, float l, float t, float r, float b) {
  c->Margins()->SetLeft(l);
  c->Margins()->SetTop(t);
  c->Margins()->SetRight(r);
  c->Margins()->SetBottom(b);
}

// Each side is judged alone: a width below 8 takes the default width while a height of 40 stays
// 40, so the picture never gets a zero or negative size.
QImage Placeholder(int w, int h) {
  QImage image(w < 8 ? kPalettePlaceholderWidth : w, h < 8 ? kPalettePlaceholderHeight : h, QImage::Format_ARGB32);
  image.fill(QColor::fromRgba(kPalettePlaceholderColor));
  return image;
}

}  // namespace

TFramePalette::TFramePalette(TComponent* AOwner) : TFrame(AOwner) {
  SetBounds(0, 0, 220, 400);
  FLytRoot = new TLayout(this);
  FLytRoot->SetParent(this);
  FLytRoot->SetAlign(TAlignLayout::Client);
  FLblTitle = new TLabel(this);
  FLblTitle->SetParent(FLytRoot);
  FLblTitle->SetAlign(TAlignLayout::Top);
  FLblTitle->SetHeight(22);
  SetMarginsOf(FLblTitle, 8, 8, 8, 0);
  FLblTitle->SetText(QStringLiteral("Objects"));
  FEdtSearch = new TEdit(this);
  FEdtSearch->SetParent(FLytRoot);
  FEdtSearch->SetAlign(TAlignLayout::Top);
  FEdtSearch->SetHeight(32);
  SetMarginsOf(FEdtSearch, 6, 4, 6, 4);
  FLstPalette = new TListBox(this);
  FLstPalette->SetParent(FLytRoot);
  FLstPalette->SetAlign(TAlignLayout::Client);
  SetMarginsOf(FLstPalette, 4, 4, 4, 4);

  FSearch = new TKitEdit(this);
  // After the two swaps the rest of the class works only with FSearch and FList, not with the
  // plain controls they replace.
  KitReplaceControl(FSearch, FEdtSearch);
  FSearch->SetHeight(28);
  FSearch->OnChangeTracking = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFramePalette*>(d)->FillList(); });

  FList = new TKitListBox(this);
  KitReplaceControl(FList, FLstPalette);
  FList->SetShowHeader(false);
  FList->SetAllowReorder(false);
  FList->SetDragDropMode(TKitDragDropMode::ddmNone);
  FList->SetFixedItemHeight(28);
  FList->SetShowFocus(true);
  FList->OnItemClick = TKitListItemEvent::Make(
      this, [](void* d, TObject*, qint32) { static_cast<TFramePalette*>(d)->OnClassPicked.Invoke(static_cast<TFramePalette*>(d)); });
  // Both the list and its inner tree view get the handlers, so the sender can be either one and
  // coordinates must be converted before use.
  for (TControl* c : {static_cast<TControl*>(FList), static_cast<TControl*>(FList->TreeView())}) {
    if (!c) continue;
    c->OnMouseDown = MouseHandler(this, true);
    c->OnMouseUp = MouseHandler(this, false);
    c->OnMouseMove = MoveHandler(this);
  }
}

TFramePalette::~TFramePalette() = default;

// The catalog is borrowed, not owned, and is read again by later searches and previews, so it must
// stay alive until another Rebuild replaces it. Null empties the list.
void TFramePalette::Rebuild(TIDEComponentCatalog* ACatalog) {
  FCatalog = ACatalog;
  FillList();
}

void TFramePalette::ApplyStrings() {
  FLblTitle->SetText(Tr(QStringLiteral("Palette|Bileşenler")));
  FSearch->SetTextPrompt(Tr(QStringLiteral("Search...|Ara...")));
}

void TFramePalette::ApplyTheme(TIDETheme* ATheme) {
  FTheme = ATheme;
  // A null theme is stored but leaves the present colours as they are.
  if (!ATheme) return;
  PaintLabel(ATheme, FLblTitle, true);
  PaintEdit(ATheme, FSearch);
  // The Kit list box takes the theme's roles directly.
  FList->SetFillColor(ATheme->Panel());
  FList->SetStrokeColor(ATheme->Border());
  FList->SetItemFillColor(ATheme->Panel());
  FList->SetItemFontColor(ATheme->Text());
  FList->SetSelectedFillColor(ATheme->Accent());
  FList->SetSelectedFontColor(TIDETheme::kWhite);
  FList->SetHeaderFillColor(ATheme->PanelAlt());
}

void TFramePalette::ClearSelection() {
  FList->SetItemIndex(-1);
}

// The data string wins over the visible text. An index out of range, such as the -1 set by
// ClearSelection, gives an empty name, which SelectedClassName passes on.
QString TFramePalette::ItemClassName(int AIndex) const {
  if (AIndex < 0 || AIndex >= FList->Count()) return QString();
  const TKitListBoxItem* item = FList->Items(AIndex);
  return item->DataString().isEmpty() ? item->Text() : item->DataString();
}

QString TFramePalette::SelectedClassName() const {
  return ItemClassName(FList->ItemIndex());
}

QStringList TFramePalette::ListedClassNames() const {
  QStringList names;
  for (int i = 0; i < FList->Count(); ++i) names << ItemClassName(i);
  return names;
}

void TFramePalette::FillList() {
  FList->BeginUpdate();
  FList->Clear();
  if (FCatalog) {
    // Case and outer spaces are ignored and a match may sit anywhere in the name: " BUT " becomes
    // "but" and finds "TButton". A blank filter keeps every class.
    const QString filter = FSearch->Text().toLower().trimmed();
    for (int i = 0; i < FCatalog->Count(); ++i) {
      const QString name = FCatalog->GetItem(i)->CompClassName();
      if (!filter.isEmpty() && !name.toLower().contains(filter)) continue;
      FList->AddItem(name)->SetDataString(name);
    }
  }
  FList->EndUpdate();
}

QPointF TFramePalette::ToAbsolute(TObject* Sender, float X, float Y) const {
  auto* c = dynamic_cast<TControl*>(Sender);
  return c ? c->LocalToAbsolute(QPointF(X, Y)) : QPointF(X, Y);
}

void TFramePalette::ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState, float X, float Y) {
  // Disarming comes first, so a press with another button or on an empty area also cancels what an
  // earlier press had armed.
  FDragReady = false;
  FDragItem = -1;
  if (Button != mbLeft) return;
  const QPointF abs = ToAbsolute(Sender, X, Y);
  // The point goes through absolute coordinates because the sender may be the tree view, while
  // ItemAtPoint is asked in the list's own space.
  const QPointF inList = FList->AbsoluteToLocal(abs);
  const int index = FList->ItemAtPoint(float(inList.x()), float(inList.y()));
  if (index < 0) return;
  FDragItem = index;
  FList->SetItemIndex(index);
  OnClassPicked.Invoke(this);
  FDragStart = abs;
  // Armed last, once the row, the start point and the pick handler are done; ListMouseMove ignores
  // moves until then.
  FDragReady = true;
}

void TFramePalette::ListMouseMove(TObject* Sender, TShiftState Shift, float X, float Y) {
  if (FDragging || !FDragReady || !Shift.Contains(ssLeft)) return;
  const QPointF abs = ToAbsolute(Sender, X, Y);
  // The axes are tested separately and not as a distance: the drag waits while both offsets are
  // below the threshold, and one reaching it is enough.
  if (std::abs(abs.x() - FDragStart.x()) < kPaletteDragThreshold &&
      std::abs(abs.y() - FDragStart.y()) < kPaletteDragThreshold)
    return;
  StartDrag();
}

void TFramePalette::ListMouseUp(TObject*, TMouseButton, TShiftState, float, float) {
  FDragReady = false;
  FDragItem = -1;
}

void TFramePalette::StartDrag() {
  if (FDragging) return;
  // The index is copied before the armed state is cleared, then checked against the count again,
  // since the list may have been refilled since the press.
  const int index = FDragItem;
  FDragReady = false;
  FDragItem = -1;
  if (index < 0 || index >= FList->Count() || !FList->ParentForm()) return;
  FList->SetItemIndex(index);
  OnClassPicked.Invoke(this);
  const QString cls = ItemClassName(index);
  SetTagString(cls);
  QImage image = MakePreview(cls);
  if (image.isNull()) image = Placeholder(kPalettePlaceholderWidth, kPalettePlaceholderHeight);
  FDragging = true;
  // A widget still holding Qt's mouse grab from the press would keep receiving the mouse events,
  // so it is released before the drag begins.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  // Resets the flag and tag on normal return and on an exception alike; a flag left set would
  // block every later drag.
  struct TCleanUp {
    TFramePalette* F;
    ~TCleanUp() {
      F->FDragging = false;
      F->SetTagString(QString());
    }
  } cleanUp{this};
  try {
    RunDesignDrag(this, image);
  } catch (...) {
    // The drag's end is the clean-up above; the error stays with the drag.
  }
}

QImage TFramePalette::MakePreview(const QString& AClassName) const {
  const QString name = AClassName.trimmed();
  int w = kPalettePlaceholderWidth, h = kPalettePlaceholderHeight;
  const TClassInfo* cls = nullptr;
  if (FCatalog && !name.isEmpty()) {
    if (const TIDEComponentInfo* info = FCatalog->Find(name)) {
      // Rounds to whole pixels; in the default rounding mode a half goes to the even side, so 22.5
      // gives 22.
      w = int(std::nearbyint(info->DefaultWidth()));
      h = int(std::nearbyint(info->DefaultHeight()));
    }
    cls = FCatalog->Resolve(name);
  }
  QImage image;
  if (cls && cls->InheritsFrom(TControl::StaticClass())) {
    try {
      std::unique_ptr<TObject> obj(cls->CreateInstance(nullptr));
      if (auto* c = dynamic_cast<TControl*>(obj.get())) {
        // In design state: the preview starts no engine, timer or load of its own.
        c->SetDesigning(true);
        c->SetBounds(-2000, -2000, float(w), float(h));
        // Sample text drops the leading T and adds 1: "TButton" shows "Button1". TEdit has its own
        // branch for controls that are not a TTextControl.
        if (name.size() > 1 && name.startsWith(QLatin1Char('T'))) {
          const QString text = name.mid(1) + QLatin1Char('1');
          if (auto* t = dynamic_cast<TTextControl*>(c))
            t->SetText(text);
          else if (auto* e = dynamic_cast<TEdit*>(c))
            e->SetText(text);
        }
        // Declared after obj, so it runs first: the control leaves the palette before it is
        // destroyed, even when the screenshot throws.
        struct TUnparent {
          TControl* C;
          ~TUnparent() { C->SetParent(nullptr); }
        } unparent{c};
        // The control is parented here only for the screenshot, at -2000, -2000 to keep it out of
        // view. The const_cast is needed because this method is const; the child is removed again
        // before it returns.
        c->SetParent(const_cast<TFramePalette*>(this));
        c->SetVisible(true);
        if (c->Width() >= 1 && c->Height() >= 1) image = c->MakeScreenshot();
      }
    } catch (...) {
      image = QImage();
    }
  }
  // Unknown, non-visual, failing or empty classes all end here, with a placeholder in the
  // catalog's size where one was found.
  if (image.isNull() || image.width() < 1 || image.height() < 1) image = Placeholder(w, h);
  return image;
}
