// Freeing and moving controls: the tree, the peers and the focus afterwards, and the order in
// which a freed tree's controls go.
#include "platform/component/weakref.h"
#include "platform/ui/controlpeer.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {
// Logs "<name>:<parent seen>" when it goes and counts its exits.
class TProbe : public TControl {
public:
  TProbe(TComponent* owner, TFmxObject* parent, const QString& name, QStringList* log) : TControl(owner), FLog(log) {
    SetName(name);
    SetCanFocus(true);
    SetBounds(0, 0, 40, 20);
    if (parent) SetParent(parent);
  }
  ~TProbe() override {
    if (FLog) *FLog << Name() + QLatin1Char(':') + (Parent() ? Parent()->Name() : QStringLiteral("-"));
  }
  void DoExit() override {
    if (FLog) *FLog << Name() + QStringLiteral(".exit");
    TControl::DoExit();
  }
  QStringList* FLog;
};

// The control whose peer holds the application's focus ("-" for none, "?" for a widget that is
// no control's).
QString FocusOwner() {
  QWidget* w = QApplication::focusWidget();
  if (!w) return QStringLiteral("-");
  for (; w; w = w->parentWidget())
    if (auto* peer = dynamic_cast<TControlPeer*>(w); peer && peer->Control()) return peer->Control()->Name();
  return QStringLiteral("?");
}

std::string Joined(const QStringList& log) { return log.join(QLatin1Char(' ')).toStdString(); }

// A probe that owns an inner part (a child it owns itself, like a style's shapes).
class TProbeWithPart : public TProbe {
public:
  TProbeWithPart(TComponent* owner, TFmxObject* parent, const QString& name, QStringList* log)
      : TProbe(owner, parent, name, log) {
    Part = new TProbe(this, this, name + QStringLiteral("Part"), log);
  }
  TProbe* Part;
};
}  // namespace

TEST(ControlTeardown, AFreedTreeGoesChildrenFirstAndEachSeesItsParentGone) {
  // Owned by the form in creation order, as a reader makes them: parents before children.
  // Deleted (a form on the stack) or freed (BeforeDestruction marks every owned component).
  for (const bool viaFree : {false, true}) {
    QStringList log;
    auto* form = new TForm;
    form->SetName(QStringLiteral("F"));
    auto* a = new TProbe(form, form, QStringLiteral("A"), &log);
    auto* a1 = new TProbeWithPart(form, a, QStringLiteral("A1"), &log);
    new TProbe(form, a1, QStringLiteral("A1x"), &log);
    new TProbe(form, a, QStringLiteral("A2"), &log);
    new TProbe(form, form, QStringLiteral("B"), &log);
    if (viaFree)
      TObject::Free(form);
    else
      delete form;
    EXPECT_EQ(Joined(log), std::string("B:- A2:A A1x:A1 A1:A A1Part:- A:-")) << (viaFree ? "Free" : "delete");
  }
}

TEST(ControlTeardown, FreeingAControlOwnedByItsFormFromItsParentsDestructorLeavesNothingBehind) {
  QStringList log;
  TForm form;
  form.SetName(QStringLiteral("F"));
  form.Show();
  auto* panel = new TProbe(nullptr, &form, QStringLiteral("P"), &log);  // freed by hand
  auto* owned = new TProbeWithPart(&form, panel, QStringLiteral("C"), &log);
  auto* elsewhere = new TProbe(nullptr, panel, QStringLiteral("E"), &log);  // owned by nobody
  TWeakRef<TControl> weakOwned(owned), weakPart(owned->Part);
  QPointer<QWidget> ownedPeer(owned->Peer()), elsewherePeer(elsewhere->Peer());
  TObject::Free(panel);
  // The form's control stays (its owner is alive), out of the tree; so does the unowned one.
  ASSERT_TRUE(weakOwned.IsAlive());
  EXPECT_TRUE(weakPart.IsAlive());
  EXPECT_EQ(owned->Parent(), nullptr);
  EXPECT_EQ(owned->Peer()->parentWidget(), nullptr);
  EXPECT_FALSE(owned->Peer()->isVisible());
  EXPECT_EQ(elsewhere->Parent(), nullptr);
  ASSERT_TRUE(elsewherePeer);
  EXPECT_EQ(elsewherePeer->parentWidget(), nullptr);
  EXPECT_EQ(owned->Part->Parent(), owned);
  EXPECT_EQ(owned->Part->Peer()->parentWidget(), owned->Peer());
  EXPECT_EQ(Joined(log), std::string("P:F"));
  // Parented again, it shows in its new place.
  owned->SetParent(&form);
  EXPECT_EQ(owned->Peer()->parentWidget(), form.Peer());
  EXPECT_TRUE(owned->Peer()->isVisible());
  TObject::Free(elsewhere);
  EXPECT_FALSE(elsewherePeer);
  TObject::Free(owned);
  EXPECT_FALSE(weakPart.IsAlive());
  EXPECT_FALSE(ownedPeer);
  EXPECT_TRUE(form.Peer()->findChildren<QWidget*>().isEmpty());
}

TEST(ControlTeardown, APartFreedInsideItsOwnersDestructorSeesNoParent) {
  QStringList log;
  TForm form;
  form.SetName(QStringLiteral("F"));
  auto* c = new TProbeWithPart(nullptr, &form, QStringLiteral("C"), &log);
  auto* inner = new TProbe(c, c->Part, QStringLiteral("Inner"), &log);  // owned by C, under its part
  TWeakRef<TControl> weakInner(inner);
  TObject::Free(c);
  EXPECT_FALSE(weakInner.IsAlive());
  EXPECT_EQ(Joined(log), std::string("C:F Inner:CPart CPart:-"));
  EXPECT_EQ(form.ChildrenCount(), 0);
  EXPECT_TRUE(form.Peer()->findChildren<QWidget*>().isEmpty());
}

TEST(ControlTeardown, FreeingTheFocusedControlMovesTheFocusOnAsHidingItWould) {
  QStringList log;
  TForm form;
  form.SetName(QStringLiteral("F"));
  form.SetBounds(0, 0, 300, 200);
  form.Show();
  QApplication::setActiveWindow(form.Peer());
  auto* panel = new TProbe(&form, &form, QStringLiteral("P"), &log);
  panel->SetCanFocus(false);
  panel->SetBounds(0, 0, 200, 100);
  auto* a = new TProbe(&form, panel, QStringLiteral("A"), &log);
  auto* b = new TProbe(&form, panel, QStringLiteral("B"), &log);
  auto* c = new TProbe(&form, &form, QStringLiteral("C"), &log);
  b->Position()->SetY(40);
  c->Position()->SetY(120);
  for (TControl* x : {static_cast<TControl*>(a), static_cast<TControl*>(b), static_cast<TControl*>(c)}) {
    static_cast<TMethod&>(x->OnEnter) = TNotifyEvent::Make(&log, [](void* d, TObject* s) {
      static_cast<QStringList*>(d)->append(static_cast<TComponent*>(s)->Name() + QStringLiteral(".OnEnter"));
    });
    static_cast<TMethod&>(x->OnExit) = TNotifyEvent::Make(&log, [](void* d, TObject* s) {
      static_cast<QStringList*>(d)->append(static_cast<TComponent*>(s)->Name() + QStringLiteral(".OnExit"));
    });
  }
  a->SetFocus();
  ASSERT_TRUE(a->IsFocused());
  log.clear();
  TObject::Free(a);
  // A control being freed fires no exit (a handler would meet it half gone); the next one
  // hears it gets the focus.
  EXPECT_EQ(Joined(log), std::string("A:P B.OnEnter"));
  EXPECT_EQ(FocusOwner().toStdString(), "B");
  log.clear();
  // The focus inside a freed parent: the child it leaves behind (owned by the form) loses it.
  TObject::Free(panel);
  EXPECT_EQ(Joined(log), std::string("P:F B.exit B.OnExit C.OnEnter"));
  EXPECT_EQ(FocusOwner().toStdString(), "C");
  log.clear();
  b->SetParent(&form);
  b->SetFocus();
  TObject::Free(c);
  EXPECT_EQ(FocusOwner().toStdString(), "B");
}

TEST(ControlTeardown, FreeingAFocusedEditInsideAFreedFormLeavesNoFocus) {
  auto* form = new TForm;
  form->SetBounds(0, 0, 300, 200);
  form->Show();
  QApplication::setActiveWindow(form->Peer());
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* edit = new TEdit(form);
  edit->SetParent(panel);
  QStringList log;
  static_cast<TMethod&>(edit->OnExit) = TNotifyEvent::Make(&log, [](void* d, TObject*) {
    static_cast<QStringList*>(d)->append(QStringLiteral("exit"));
  });
  edit->SetFocus();
  ASSERT_TRUE(edit->LineEdit()->hasFocus());
  TObject::Free(form);
  EXPECT_TRUE(log.isEmpty());  // the edit was on its way out with the form
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
              std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                           [](QWidget* w) { return w->isVisible(); }));
}

TEST(ControlTeardown, MovingBetweenShownAndHiddenParentsKeepsVisibilityGeometryAndOrder) {
  TForm shown, hidden;
  shown.SetBounds(0, 0, 300, 200);
  hidden.SetBounds(0, 0, 300, 200);
  shown.Show();
  QList<TControl*> cs;
  for (int i = 0; i < 3; ++i) {
    auto* c = new TControl(&hidden);
    c->SetBounds(10 + i, 20, 50, 30);
    c->SetParent(&hidden);
    cs << c;
  }
  cs[1]->SetVisible(false);
  for (TControl* c : cs) c->SetParent(&shown);
  EXPECT_TRUE(cs[0]->Peer()->isVisible());
  EXPECT_FALSE(cs[1]->Peer()->isVisible());
  EXPECT_TRUE(cs[2]->Peer()->isVisible());
  EXPECT_EQ(cs[2]->Peer()->geometry(), QRect(12, 20, 50, 30));
  EXPECT_EQ(shown.Peer()->childAt(30, 30), cs[2]->Peer());
  for (TControl* c : cs) c->SetParent(&hidden);
  EXPECT_FALSE(cs[0]->Peer()->isVisible());
  EXPECT_FALSE(cs[0]->Peer()->isHidden());  // shown inside a hidden window
  EXPECT_TRUE(cs[1]->Peer()->isHidden());
  EXPECT_EQ(hidden.Peer()->childAt(30, 30), cs[2]->Peer());
}
