// The navigation stack and the back paths, driven like a script: show, back, close.
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Fixture for the navigation stack, which is static and so outlives a test: it is cleared before
// and after each one. The hooks record which forms were closed and how often the last one went,
// and the forms are held by weak references because many tests let the close path free them.
struct Nav : ::testing::Test {
  int allClosed = 0;
  QList<TObject*> closed;
  void SetUp() override {
    TQvFormNavigation::ClearForTesting();
    GAllScriptFormsClosedHook.Install(this, [this] { ++allClosed; });
    GScriptFormClosedHook.Install(this, [this](TObject* f) { closed << f; });
  }
  void TearDown() override {
    // A form that the test has already freed, or that went with its owner, reads as null here and
    // is skipped.
    for (auto& r : made)
      if (TForm* f = r.Get()) TObject::Free(f);
    // Closed forms are freed from the main queue, so it is drained here while the hooks still
    // stand. The hooks capture this fixture and have to be gone before it is.
    MainQueue::CheckSynchronize(0);
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
  }
  std::vector<TWeakRef<TForm>> made;
  TForm* Make(TComponent* owner = nullptr) {
    TForm* f = TQvFormServices::FormCreateProc(TForm::StaticClass(), owner);
    made.emplace_back(f);
    return f;
  }
  static void Show(TForm* f) { TQvFormServices::ShowScriptForm(f); }
  static QList<TForm*> Stack() { return TQvFormNavigation::Stack(); }
};
}  // namespace

TEST_F(Nav, ShowingTwiceInARowPushesOnce) {
  TForm* a = Make();
  Show(a);
  Show(a);
  EXPECT_EQ(Stack(), QList<TForm*>{a});
}

TEST_F(Nav, ABAThenClosingALeavesB) {
  TForm *a = Make(), *b = Make();
  Show(a);
  Show(b);
  Show(a);
  // Only a repeat of the top form is dropped; a form further down is pushed again.
  EXPECT_EQ(Stack(), (QList<TForm*>{a, b, a}));
  TQvFormServices::HideScriptForm(a);
  // Closing takes out both entries of a, not just the top one, so {a, b, a} becomes {b}.
  EXPECT_EQ(Stack(), QList<TForm*>{b});
  EXPECT_EQ(closed, QList<TObject*>{a});
  EXPECT_EQ(allClosed, 0);  // b is still visible
  // The close only queues the free; the form goes when the queue runs.
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(made[0].Get());  // a form made by "Create" is freed when closed
}

TEST_F(Nav, BackFromTheOnlyFormClosesItAndEndsTheRunOnce) {
  TForm* a = Make();
  Show(a);
  // With one entry there is no earlier form to return to, yet the back call below still closes the
  // form.
  EXPECT_FALSE(TQvFormNavigation::ScriptFormCanGoBack(a));
  TQvFormNavigation::HandleBackNavigation(a);
  EXPECT_TRUE(Stack().isEmpty());
  EXPECT_EQ(allClosed, 1);
  EXPECT_FALSE(TQvFormNavigation::HasOpenScriptForm());
}

TEST_F(Nav, BackOnAFormBelowTheTopShowsTheTopAgain) {
  TForm *a = Make(), *b = Make();
  Show(a);
  Show(b);
  EXPECT_TRUE(TQvFormNavigation::ScriptFormCanGoBack(b));
  // Hide on the form itself bypasses the close path, so b stays on the stack while invisible.
  // Going back from a must remove a and make b visible again.
  b->Hide();
  TQvFormNavigation::HandleBackNavigation(a);
  EXPECT_EQ(Stack(), QList<TForm*>{b});
  EXPECT_TRUE(b->Visible());
  EXPECT_EQ(allClosed, 0);
}

TEST_F(Nav, BackFromTheTopShowsThePreviousForm) {
  TForm *a = Make(), *b = Make();
  Show(a);
  Show(b);
  a->Hide();
  TQvFormNavigation::HandleBackNavigation(b);
  EXPECT_EQ(Stack(), QList<TForm*>{a});
  EXPECT_TRUE(a->Visible());
}

// Here a owns b and d, and b owns c. Closing a has to take the whole tree off the stack.
TEST_F(Nav, OwnedFormsLeaveTheStackDepthFirst) {
  TForm* a = Make();
  TForm* b = Make(a);
  TForm* c = Make(b);
  TForm* d = Make(a);
  for (TForm* f : {a, b, c, d}) Show(f);
  // A second entry for b checks that owned forms lose all their entries too.
  Show(b);
  EXPECT_EQ(Stack(), (QList<TForm*>{a, b, c, d, b}));
  // The action is passed by reference: it goes in as caHide and must come back as caFree.
  int action = caHide;
  TQvFormNavigation::ScriptFormCloseProc(a, action);
  EXPECT_EQ(action, int(caFree));
  EXPECT_TRUE(Stack().isEmpty());
  EXPECT_EQ(a->Owner(), nullptr);
  // The closed hook hears of a alone, although the owned forms left the stack with it.
  EXPECT_EQ(closed, QList<TObject*>{a});
  EXPECT_EQ(allClosed, 1);
}

TEST_F(Nav, TheClosedFormLeavesItsOwnerSoItIsNotFreedTwice) {
  TForm* owner = new TForm(nullptr);
  TForm* a = Make(owner);
  Show(a);
  TQvFormServices::HideScriptForm(a);
  // The form leaves its owner during the close, before the queued free. The owner therefore no
  // longer lists it and cannot free it a second time.
  EXPECT_EQ(owner->ComponentCount(), 0);
  MainQueue::CheckSynchronize(0);
  TObject::Free(owner);
}

TEST_F(Nav, TheHardwareBackKeyGoesBackAndOtherKeysDoNot) {
  TForm *a = Make(), *b = Make();
  Show(a);
  Show(b);
  quint16 key = 13;
  QChar ch;
  b->OnKeyDown.Invoke(b, key, ch, TShiftState{});
  // The key is passed by reference: an unrelated key keeps its value, while the back key is set to
  // 0 to mark it as used.
  EXPECT_EQ(key, 13);
  EXPECT_EQ(Stack().size(), 2);
  key = TQvFormNavigation::kHardwareBackKey;
  b->OnKeyDown.Invoke(b, key, ch, TShiftState{});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Stack(), QList<TForm*>{a});
}

TEST_F(Nav, ReloadClicksTheTopFormsReloadButton) {
  EXPECT_FALSE(TQvFormNavigation::ReloadActiveFormData());
  TForm* a = Make();
  Show(a);
  // An open form without the button gives the same answer as no form at all.
  EXPECT_FALSE(TQvFormNavigation::ReloadActiveFormData());
  auto* reload = new TButton(a);
  // The button is owned by the form but has no parent; its component name is what identifies it.
  reload->SetName(QStringLiteral("BtnReloadForm"));
  int clicks = 0;
  reload->OnClick = TNotifyEvent::Make(&clicks, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  EXPECT_TRUE(TQvFormNavigation::ReloadActiveFormData());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Nav, TheMemberRunModalIsModalOnlyThroughTheModalPath) {
  TForm* a = Make();
  TWeakRef<TForm> ref(a);
  // The modal call below does not return until the form closes, so the close is queued beforehand
  // and runs inside the modal loop. Without it the test would hang.
  MainQueue::ForceQueue([ref] {
    if (TForm* f = ref.Get()) {
      EXPECT_TRUE(f->IsModal());
      TQvFormServices::HideScriptForm(f);
    }
  });
  TQvFormServices::ShowScriptFormModal(a);
  EXPECT_EQ(allClosed, 1);
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(ref.Get());
}

TEST_F(Nav, TheReflectionMethodsFormNamesUseTheShowAndClosePaths) {
  int shown = 0;
  GScriptFormShownHook.Install(this, [&shown] { ++shown; });
  TForm* a = Make();
  // Names match in any letter case, with or without the qv prefix. The result is true when the
  // name was handled, and false for other names or a null form.
  EXPECT_TRUE(TQvFormServices::RTMethodFormCase(a, QStringLiteral("qVsHoW")));
  EXPECT_TRUE(a->Visible());
  EXPECT_EQ(Stack(), QList<TForm*>{a});
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(TQvFormServices::RTMethodFormCase(a, QStringLiteral("BringToFront")));
  EXPECT_FALSE(TQvFormServices::RTMethodFormCase(nullptr, QStringLiteral("Show")));
  // The modal name shows modally and does not tell the shown hook.
  TForm* b = Make();
  TWeakRef<TForm> ref(b);
  bool wasModal = false;
  MainQueue::ForceQueue([ref, &wasModal] {
    if (TForm* f = ref.Get()) {
      wasModal = f->IsModal();
      EXPECT_TRUE(TQvFormServices::RTMethodFormCase(f, QStringLiteral("HIDE")));
    }
  });
  EXPECT_TRUE(TQvFormServices::RTMethodFormCase(b, QStringLiteral("runmodal")));
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Stack(), QList<TForm*>{a});
  EXPECT_TRUE(TQvFormServices::RTMethodFormCase(a, QStringLiteral("qvhide")));
  EXPECT_TRUE(Stack().isEmpty());
  // The modal form closed while a was still open, so the run ended once, with a.
  EXPECT_EQ(allClosed, 1);
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(ref.Get());
  EXPECT_FALSE(made[0].Get());
}

// A left click at a point of a shown form's client, sent to the widget under it.
static void ClickOn(TForm* f, QPoint pt) {
  QWidget* top = f->Peer();
  QWidget* w = top->childAt(pt);
  // childAt gives null where no child widget lies; the click then goes to the form's own widget.
  if (!w) w = top;
  const QPointF local = w->mapFrom(top, QPointF(pt));
  QMouseEvent press(QEvent::MouseButtonPress, local, top->mapToGlobal(QPointF(pt)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  // A release event lists the buttons still down after it, so the set is empty here while the
  // press names the left button.
  QMouseEvent release(QEvent::MouseButtonRelease, local, top->mapToGlobal(QPointF(pt)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST_F(Nav, ClickingTheBackChevronsWalksTheStackDownToTheEndOfTheRun) {
  TForm *a = Make(), *b = Make();
  Show(a);
  Show(b);
  ClickOn(b, {26, 26});
  EXPECT_EQ(Stack(), QList<TForm*>{a});
  EXPECT_TRUE(a->Visible());
  EXPECT_EQ(closed, QList<TObject*>{b});
  EXPECT_EQ(allClosed, 0);
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(made[1].Get());
  ClickOn(a, {400, 26});  // the bar beside the chevron is not the back button
  EXPECT_EQ(Stack(), QList<TForm*>{a});
  ClickOn(a, {26, 26});
  EXPECT_EQ(Stack(), QList<TForm*>());
  EXPECT_EQ(allClosed, 1);
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(made[0].Get());
}

TEST_F(Nav, AFormClosedInsideAModalLoopIsFreedWhileTheLoopRuns) {
  TForm *modal = Make(), *b = Make();
  TWeakRef<TForm> modalRef(modal), bRef(b);
  bool freedInside = false, stillModal = false;
  // Capturing locals by reference works because the modal call returns only after both queued
  // steps have run.
  MainQueue::ForceQueue([&] {
    Show(b);
    TQvFormServices::HideScriptForm(b);
    EXPECT_TRUE(bRef.Get());  // not yet: the close is still running
    // This step is queued after the free of b, so it sees the result while the modal form is still
    // open. It also closes that form, which is what ends the loop.
    MainQueue::ForceQueue([&] {
      freedInside = !bRef.Get();
      TForm* m = modalRef.Get();
      stillModal = m && m->IsModal();
      if (m) TQvFormServices::HideScriptForm(m);
    });
  });
  TQvFormServices::ShowScriptFormModal(modal);
  EXPECT_TRUE(freedInside);
  EXPECT_TRUE(stillModal);
  // The modal form's own free was queued by the last close and runs here, after the loop.
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(modalRef.Get());
}
