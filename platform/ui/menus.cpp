/*
 * Turns a tree of menu items into a Qt menu, and separately shows a panel that closes on a press
 * outside it. Each menu Popup fires OnPopup, clears the one QMenu it keeps and rebuilds it from
 * the children; a click then goes from the Qt action through a weak reference to Click and
 * OnClick. The panel opens and closes through SetIsOpen, which keeps an application-wide event
 * filter installed only while the panel is open.
 */
#include "platform/ui/menus.h"

#include "platform/component/weakref.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

// ---- TMenuItem ----

int TMenuItem::ItemsCount() const {
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (dynamic_cast<TMenuItem*>(Children(i))) ++n;
  return n;
}

// Children of other types are passed over without being counted: with item A, another object and
// item B as children, Items(1) gives B. A negative or too large index matches nothing and reaches
// the throw.
TMenuItem* TMenuItem::Items(int index) const {
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* m = dynamic_cast<TMenuItem*>(Children(i)); m && n++ == index) return m;
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  if (FAutoCheck) FIsChecked = !FIsChecked;
  OnClick.Invoke(this);
}

// ---- TPopupMenu ----

TPopupMenu::TPopupMenu(TComponent* AOwner) : TFmxObject(AOwner) {}
// Defined here, where QMenu is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TPopupMenu::~TPopupMenu() = default;

int TPopupMenu::ItemsCount() const {
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (dynamic_cast<TMenuItem*>(Children(i))) ++n;
  return n;
}

TMenuItem* TPopupMenu::Items(int index) const {
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* m = dynamic_cast<TMenuItem*>(Children(i)); m && n++ == index) return m;
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TPopupMenu::Build(QMenu* menu, TFmxObject* parent) {
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    auto* item = dynamic_cast<TMenuItem*>(parent->Children(i));
    // A hidden item is left out together with its sub-items, as the recursion below is not reached
    // for it.
    if (!item || !item->Visible()) continue;
    if (item->Text() == QLatin1String("-")) {
      menu->addSeparator();
      continue;
    }
    // An item with sub-items only opens its sub-menu: nothing connects it to Click, so its own
    // OnClick does not fire from this menu.
    if (item->ItemsCount() > 0) {
      QMenu* sub = menu->addMenu(item->Text());
      sub->setEnabled(item->Enabled());
      Build(sub, item);
      continue;
    }
    QAction* a = menu->addAction(item->Text());
    a->setEnabled(item->Enabled());
    // A checked item must be checkable even without AutoCheck, because Qt ignores setChecked on an
    // action that is not. Qt flips the action's own mark on a click, but the item's IsChecked
    // stays the source for the next Build.
    a->setCheckable(item->AutoCheck() || item->IsChecked());
    a->setChecked(item->IsChecked());
    if (!item->ShortCut().isEmpty()) a->setShortcut(QKeySequence(item->ShortCut()));
    // The item may be freed while the menu still holds its action, so the lambda keeps a weak
    // reference and does nothing once the item is gone.
    TWeakRef<TMenuItem> ref(item);
    QObject::connect(a, &QAction::triggered, menu, [ref] {
      TMenuItem* m = ref.Get();
      if (!m) return;
      // OnClick runs program code, and an exception must not travel through Qt's signal delivery,
      // so it is handed to the application here.
      try {
        m->Click();
      } catch (...) {
        Application()->HandleException(m, std::current_exception());
      }
    });
  }
}

QMenu* TPopupMenu::Menu() {
  if (!FMenu) FMenu = std::make_unique<QMenu>();
  return FMenu.get();
}

void TPopupMenu::Popup(float x, float y) {
  // Fired before the rebuild, so a handler can still add, hide or change items and have them show
  // in this very menu.
  OnPopup.Invoke(this);
  QMenu* m = Menu();
  m->clear();
  Build(m, this);
  m->popup(QPoint(qRound(x), qRound(y)));
}

void TPopupMenu::CloseMenu() {
  if (FMenu) FMenu->close();
}

bool TPopupMenu::IsOpen() const { return FMenu && FMenu->isVisible(); }

// ---- TPopup ----

namespace {
// Closes the popup on a press outside it, anywhere in the program.
class TOutsidePress : public QObject {
public:
  explicit TOutsidePress(TPopup* popup) : FPopup(popup) {}
  // Every path returns false, so the press still reaches the widget it was meant for, even when it
  // closes the popup.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress) return false;
    TPopup* p = FPopup.Get();
    // An application-wide filter also sees events sent to objects that are not widgets, such as
    // windows; the cast leaves those out.
    auto* w = qobject_cast<QWidget*>(watched);
    if (!p || !w || !p->IsOpen()) return false;
    if (w == p->Peer() || p->Peer()->isAncestorOf(w)) return false;
    try {
      p->ClosePopup();
    } catch (...) {
      Application()->HandleException(p, std::current_exception());
    }
    return false;
  }

private:
  TWeakRef<TPopup> FPopup;
};
}  // namespace

TPopup::TPopup(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 120, 100);
  Size()->SetPlatformDefault(true);
  SetVisible(false);
}

TPopup::~TPopup() {
  // The watcher has no QObject parent, so the popup owns it and must delete it. Leaving the free
  // notification of the target in place would let the target call a popup that no longer exists.
  if (FWatcher) {
    qApp->removeEventFilter(FWatcher);
    delete FWatcher;
  }
  if (FTarget) FTarget->RemoveFreeNotification(this);
}

void TPopup::SetPlacementTarget(TControl* v) {
  if (FTarget) FTarget->RemoveFreeNotification(this);
  FTarget = v;
  if (v) v->FreeNotification(this);
}

// Clears the pointer when the target is freed before the popup, so that neither SetIsOpen nor the
// destructor touches a dead control.
void TPopup::Notification(TComponent* AComponent, TOperation operation) {
  TStyledControl::Notification(AComponent, operation);
  if (operation == opRemove && AComponent == FTarget) FTarget = nullptr;
}

void TPopup::SetIsOpen(bool v) {
  // Repeated calls with the same state fire no events. The flag is set before any handler runs, so
  // a handler that reads IsOpen or calls ClosePopup sees the new state.
  if (v == FIsOpen) return;
  FIsOpen = v;
  if (v) {
    if (FTarget && ParentControl()) {
      // The target's bottom-left corner goes through absolute coordinates because target and popup
      // may have different parents. With a shared parent and no scaling, a target at (10, 20) of
      // height 22 puts the popup at (10, 42).
      const QPointF at = ParentControl()->AbsoluteToLocal(FTarget->LocalToAbsolute(QPointF(0, FTarget->Height())));
      SetBounds(float(at.x()), float(at.y()), Width(), Height());
    }
    BringToFront();
    SetVisible(true);
    if (!FWatcher) FWatcher = new TOutsidePress(this);
    qApp->installEventFilter(FWatcher);
    OnPopup.Invoke(this);
  } else {
    if (FWatcher) qApp->removeEventFilter(FWatcher);
    SetVisible(false);
    OnClosePopup.Invoke(this);
  }
}

void TPopup::Paint(QPainter& painter) {
  painter.fillRect(LocalRect(), Qt::white);
  painter.setPen(QPen(QColor(0xAD, 0xAD, 0xAD), 1));
  // The 1-wide pen is centred on its path, so the half-pixel inset keeps the border inside: at
  // width 120 the side lines run at 0.5 and 119.5.
  painter.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- registration ----

QV_CLASS(TMenuItem, TFmxObject)
  .Factory(ComponentFactory<TMenuItem>())
  .Constructor("Create", [](TComponent* AOwner) { return new TMenuItem(AOwner); }).Params({"AOwner"})
  .Property("Text", &TMenuItem::Text, &TMenuItem::SetText).Published().Default("")
  .Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Published().Default(true)
  .Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Published().Default(true)
  .Property("IsChecked", &TMenuItem::IsChecked, &TMenuItem::SetIsChecked).Published().Default(false)
  .Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Published().Default(false)
  .Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Published().Default("")
  .Property("OnClick", &TMenuItem::OnClick, &TMenuItem::OnClick).Published()
  .Property("ItemsCount", &TMenuItem::ItemsCount)
  .IndexedProperty("Items", &TMenuItem::Items).Params({"Index"})
  .Method("Click", &TMenuItem::Click)
QV_END_CLASS

QV_CLASS(TPopupMenu, TFmxObject)
  .Factory(ComponentFactory<TPopupMenu>())
  .Constructor("Create", [](TComponent* AOwner) { return new TPopupMenu(AOwner); }).Params({"AOwner"})
  .Property("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::OnPopup).Published()
  .Property("ItemsCount", &TPopupMenu::ItemsCount)
  .IndexedProperty("Items", &TPopupMenu::Items).Params({"Index"})
  .Method("Popup", &TPopupMenu::Popup).Params({"X", "Y"})
  .Method("CloseMenu", &TPopupMenu::CloseMenu)
QV_END_CLASS

QV_CLASS(TPopup, TStyledControl)
  .Factory(ComponentFactory<TPopup>())
  .Constructor("Create", [](TComponent* AOwner) { return new TPopup(AOwner); }).Params({"AOwner"})
  .Property("Visible", &TPopup::Visible, &TPopup::SetVisible).Published().Default(false)
  .Property("IsOpen", &TPopup::IsOpen, &TPopup::SetIsOpen).Published().Default(false)
  .Property("PlacementTarget", &TPopup::PlacementTarget, &TPopup::SetPlacementTarget).Published()
  .Property("OnPopup", &TPopup::OnPopup, &TPopup::OnPopup).Published()
  .Property("OnClosePopup", &TPopup::OnClosePopup, &TPopup::OnClosePopup).Published()
  .Method("Popup", &TPopup::Popup)
  .Method("ClosePopup", &TPopup::ClosePopup)
QV_END_CLASS
