// The profile panel the menu button opens: backdrop, slide on the stepped clock, avatar.
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/animation.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Fixture with one form made and shown through the form services, as a script would do it. The
// panel is not stored: Backdrop looks it up by component name on each call, so it gives null once
// the panel has been freed.
struct Panel : ::testing::Test {
  TForm* form = nullptr;
  void SetUp() override {
    TQvFormNavigation::ClearForTesting();
    form = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
    TQvFormServices::ShowScriptForm(form);
  }
  void TearDown() override {
    // The form goes first, then the queue is drained, so that nothing a test left queued runs in
    // the next one.
    TObject::Free(form);
    MainQueue::CheckSynchronize(0);
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
  }
  TRectangle* Backdrop() const {
    return dynamic_cast<TRectangle*>(form->FindComponent(QStringLiteral("QvUserProfilePanelBackdrop")));
  }
};

// Searches depth first for an exact text: a child is checked before its own children, the root
// itself is not checked, and null means no match.
TText* FindText(TFmxObject* root, const QString& text) {
  for (int i = 0; i < root->ChildrenCount(); ++i) {
    if (auto* t = dynamic_cast<TText*>(root->Children(i)); t && t->Text() == text) return t;
    if (TText* t = FindText(root->Children(i), text)) return t;
  }
  return nullptr;
}
}  // namespace

TEST_F(Panel, SlidesInFromTheRightEdgeIn022Seconds) {
  // The stepped clock has to be in place before the panel opens, so that the slide moves only when
  // frames are stepped.
  TUIClockScope clock;
  TQvFormServices::ShowUserProfilePanel(form, QStringLiteral("  ayşe  "), QStringLiteral("{G-1}"));
  TRectangle* backdrop = Backdrop();
  ASSERT_TRUE(backdrop);
  // Black with alpha 0x59, which is 89 of 255 or about 35 percent, so the form stays visible
  // behind the panel.
  EXPECT_EQ(backdrop->Fill()->Color(), 0x59000000u);
  EXPECT_EQ(backdrop->Align(), TAlignLayout::Contents);
  EXPECT_EQ(backdrop->AbsoluteRect(), QRectF(0, 0, 707, 760));
  auto* panel = dynamic_cast<TRectangle*>(backdrop->Controls(0));
  ASSERT_TRUE(panel);
  // The panel starts just outside the right edge at 707 and, being 280 wide, comes to rest at 707
  // - 280 = 427.
  EXPECT_EQ(panel->AbsoluteRect(), QRectF(707, 0, 280, 760));
  clock->StepFrames(7);
  // After 7 frames it must be strictly between both ends, which rules out a jump; after 17 it must
  // have arrived.
  EXPECT_GT(panel->Position()->X(), 427);
  EXPECT_LT(panel->Position()->X(), 707);
  clock->StepFrames(10);
  EXPECT_FLOAT_EQ(panel->Position()->X(), 427);

  // The avatar letter is the first letter of the trimmed name in upper case.
  TText* initial = FindText(panel, QStringLiteral("A"));
  ASSERT_TRUE(initial);
  auto* avatar = dynamic_cast<TRectangle*>(initial->Parent());
  EXPECT_EQ(avatar->Fill()->Color(), 0xFF6C5CE7u);
  // Centred in the panel: (280 - 72) / 2 = 104 on each side.
  EXPECT_EQ(avatar->AbsoluteRect(), QRectF(427 + 104, 70, 72, 72));
  EXPECT_EQ(initial->TextSettings()->FontColor(), 0xFFFFFFFFu);
  TText* name = FindText(panel, QStringLiteral("ayşe"));
  ASSERT_TRUE(name);
  // The name leaves a margin of 16 on both sides: 280 - 32 = 248.
  EXPECT_EQ(name->BoundsRect(), QRectF(16, 152, 248, 26));
  ASSERT_TRUE(FindText(panel, QStringLiteral("Kullanıcı GUID")));
  EXPECT_EQ(FindText(panel, QStringLiteral("Kullanıcı GUID"))->TextSettings()->FontColor(), 0xFF808080u);
  EXPECT_TRUE(FindText(panel, QStringLiteral("{G-1}")));

  // The drawn pixels are checked as well as the properties. The first point lies 5 below the
  // avatar's top edge, in its middle and above the letter; the second is plain panel near the left
  // edge.
  const QImage shot = form->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(427 + 140, 75), 0xFF6C5CE7u);
  EXPECT_EQ(shot.pixel(427 + 5, 400), 0xFFFFFFFFu);
}

TEST_F(Panel, ABlankNameShowsKullaniciAndReopeningReplacesThePanel) {
  TQvFormServices::ShowUserProfilePanel(form, QStringLiteral("   "), QString());
  TRectangle* first = Backdrop();
  ASSERT_TRUE(first);
  // A name of spaces trims to nothing, so the default name is shown and also supplies the letter
  // K.
  EXPECT_TRUE(FindText(first, QStringLiteral("Kullanıcı")));
  EXPECT_TRUE(FindText(first, QStringLiteral("K")));
  TWeakRef<TRectangle> old(first);
  TQvFormServices::ShowUserProfilePanel(form, QStringLiteral("bob"), QString());
  // The queue has not run since the second call, so the old panel was freed at once and not
  // deferred.
  EXPECT_FALSE(old.Get());
  int backdrops = 0;
  // Counting the components finds a leftover backdrop that a lookup by name could miss.
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (form->Components(i)->Name() == QLatin1String("QvUserProfilePanelBackdrop")) ++backdrops;
  EXPECT_EQ(backdrops, 1);
  EXPECT_TRUE(FindText(Backdrop(), QStringLiteral("B")));
}

TEST_F(Panel, TheCloseButtonAndTheBackdropDismissIt) {
  TQvFormServices::ShowUserProfilePanel(form, QStringLiteral("x"), QString());
  TWeakRef<TRectangle> ref(Backdrop());
  auto* panel = ref.Get()->Controls(0);
  TControl* close = nullptr;
  for (TControl* c : panel->ChildControls())
    if (auto* b = dynamic_cast<TButton*>(c); b && b->Text() == QLatin1String("X")) close = b;
  ASSERT_TRUE(close);
  // The button ends at 230 + 40 = 270, 10 short of the panel's right edge.
  EXPECT_EQ(close->BoundsRect(), QRectF(230, 10, 40, 40));
  close->Click();
  EXPECT_TRUE(ref.Get());  // freed after the click
  // The button being clicked is inside the panel, so freeing it now would destroy the button
  // during its own click. The panel is hidden first and freed when the queue runs.
  EXPECT_FALSE(ref.Get()->Visible());
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(ref.Get());
  TQvFormServices::ShowUserProfilePanel(form, QStringLiteral("x"), QString());
  TWeakRef<TRectangle> again(Backdrop());
  again.Get()->Click();
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(again.Get());
}

TEST_F(Panel, TheMenuButtonAsksTheProfileHook) {
  QList<TComponent*> asked;
  GShowUserProfileHook.Install(this, [&](TComponent* f) { asked << f; });
  auto* menu = dynamic_cast<TControl*>(form->FindComponent(QStringLiteral("BtnFormMenu")));
  // The menu button does not open the panel itself; it passes its form to the hook.
  menu->OnClick.Invoke(menu);
  EXPECT_EQ(asked, QList<TComponent*>{form});
}

TEST_F(Panel, RealClicksOnThePanelKeepItAndOnTheCloseButtonOrTheBackdropDismissIt) {
  TUIClockScope clock;
  // Sends a real press and release to the widget under the point, then drains the queue, so that a
  // dismissed panel is already freed when the next line looks.
  const auto click = [&](QPoint pt) {
    QWidget* top = form->Peer();
    QWidget* w = top->childAt(pt);
    if (!w) w = top;
    const QPointF local = w->mapFrom(top, QPointF(pt));
    QMouseEvent press(QEvent::MouseButtonPress, local, top->mapToGlobal(QPointF(pt)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, top->mapToGlobal(QPointF(pt)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    MainQueue::CheckSynchronize(0);
  };
  int backClicks = 0;
  auto* back = dynamic_cast<TControl*>(form->FindComponent(QStringLiteral("BtnGoBack")));
  // This replaces the button's own handler, so a click that gets through is counted and does not
  // close the form.
  back->OnClick = TNotifyEvent::Make(&backClicks, [](void* d, TObject*) { ++*static_cast<int*>(d); });

  TQvFormServices::ShowUserProfilePanel(form, QStringLiteral("x"), QString());
  // Twenty frames are enough to finish the slide; the click points below assume the panel rests at
  // 427.
  clock->StepFrames(20);
  TWeakRef<TRectangle> ref(Backdrop());
  // A click on the panel must not pass through to the backdrop behind it, which would dismiss it.
  click({427 + 140, 400});  // on the panel
  ASSERT_TRUE(ref.Get());
  // The middle of the close button: its offset 230, 10 in the panel plus half its size of 40.
  click({427 + 230 + 20, 10 + 20});  // its close button
  EXPECT_FALSE(ref.Get());

  TQvFormServices::ShowUserProfilePanel(form, QStringLiteral("x"), QString());
  clock->StepFrames(20);
  TWeakRef<TRectangle> again(Backdrop());
  click({26, 26});  // the backdrop covers the back button
  EXPECT_FALSE(again.Get());
  EXPECT_EQ(backClicks, 0);
  click({26, 26});  // gone: the back button is reached again
  EXPECT_EQ(backClicks, 1);
}
