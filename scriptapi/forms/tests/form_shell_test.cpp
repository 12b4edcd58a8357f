// A script form as "Create" builds it: size and place on the screen, the top bar and its
// buttons, the chevron's pixels, the bar letting clicks through, the update state.
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/form_chrome.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Builds script forms through TQvFormServices without a scripter and checks what the user would
// see and click. NewDemo gives a form still in its update state; ShowScriptForm ends that state,
// lays the form out once and puts it on the navigation stack, so pixels and positions are read
// after it. Grab and DarkestX turn the shown form into positions that can be compared, while real
// mouse events drive the bar and the back button. Closing only queues the freeing, which the main
// queue then carries out.
constexpr quint32 kChevron = 0xFF0F172A;

struct ShellFixture : ::testing::Test {
  void SetUp() override { TQvFormNavigation::ClearForTesting(); }
  void TearDown() override {
    // Hooks installed by the tests capture their local variables, so they are dropped here before
    // queued work runs.
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
    MainQueue::CheckSynchronize(0);
  }
};

TForm* NewDemo() {
  TForm* f = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
  // Set after creation, so the title label does not have this caption; a test below relies on
  // that.
  f->SetCaption(QStringLiteral("Demo"));
  return f;
}

QImage Grab(TForm* f) { return f->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The x of the darkest pixel of a row between x0 and x1.
int DarkestX(const QImage& img, int y, int x0, int x1) {
  // The start value is above the largest possible sum, 3 * 255 = 765, so the first pixel is always
  // taken. The strict comparison keeps the leftmost of equally dark pixels.
  int best = x0, bestV = 1 << 30;
  for (int x = x0; x <= x1; ++x) {
    const QRgb p = img.pixel(x, y);
    const int v = qRed(p) + qGreen(p) + qBlue(p);
    if (v < bestV) {
      bestV = v;
      best = x;
    }
  }
  return best;
}

QVariant Prop(TObject* o, const char* name) {
  // Reads by name through the type information, as text, so numbers and booleans compare as "52"
  // or "False".
  const Variant v = GetPropValue(o, QString::fromLatin1(name));
  return QVariant(VarToStr(v));
}
}  // namespace

TEST_F(ShellFixture, ShowsCentredWithTheChevronInTheIconBox) {
  TForm* f = NewDemo();
  f->Fill()->SetKind(TBrushKind::Solid);
  f->Fill()->SetColor(0xFFF3F4F6);
  TQvFormServices::ShowScriptForm(f);
  // Centred on a 1280 x 1024 screen: (1280 - 707) / 2 = 286.5 and (1024 - 760) / 2 = 132. The
  // tolerance of 1 takes up the half pixel.
  EXPECT_NEAR(f->Left(), 286, 1);
  EXPECT_NEAR(f->Top(), 132, 1);
  EXPECT_EQ(f->ClientWidth(), 707);
  EXPECT_EQ(f->ClientHeight(), 760);
  auto* icon = dynamic_cast<TControl*>(f->FindComponent(QStringLiteral("BtnGoBack")))->Controls(1);
  ASSERT_EQ(icon->Name(), QStringLiteral("ChromeIcon"));
  // A box of 24 centred in the 52 high bar starts at (52 - 24) / 2 = 14.
  EXPECT_EQ(icon->AbsoluteRect(), QRectF(14, 14, 24, 24));

  const QImage shot = Grab(f);
  ASSERT_EQ(shot.size(), QSize(707, 760));
  const int tip = DarkestX(shot, 26, 14, 38);
  EXPECT_GE(tip, 20);
  EXPECT_LE(tip, 25);
  EXPECT_EQ(shot.pixel(tip, 26), kChevron);
  // Rows 19 and 33 lie 7 above and below the tip's row 26. Their dark pixels sit further right
  // than the tip, so the chevron points left.
  for (int row : {19, 33}) {
    const int x = DarkestX(shot, row, 14, 38);
    EXPECT_GE(x, 27) << row;
    EXPECT_LE(x, 33) << row;
  }
  EXPECT_NE(shot.pixel(15, 26), kChevron);
  EXPECT_NE(shot.pixel(36, 26), kChevron);
  for (int x = 607; x < 707; x += 7)
    for (int y = 0; y < 52; y += 5) ASSERT_EQ(shot.pixel(x, y), 0xFFF3F4F6u) << x << "," << y;
  // No bar property changes here, so red at row 26 shows that the bar lets the form's fill
  // through.
  f->Fill()->SetColor(0xFFFF0000);
  const QImage red = Grab(f);
  EXPECT_EQ(red.pixel(350, 26), 0xFFFF0000u);
  EXPECT_EQ(red.pixel(350, 400), 0xFFFF0000u);
  TObject::Free(f);
}

TEST_F(ShellFixture, ChromePropertiesReadAsTheScriptSeesThem) {
  TForm* f = NewDemo();
  TComponent* bar = f->FindComponent(QStringLiteral("LytTopBar"));
  TComponent* back = f->FindComponent(QStringLiteral("BtnGoBack"));
  TComponent* menu = f->FindComponent(QStringLiteral("BtnFormMenu"));
  TComponent* title = f->FindComponent(QStringLiteral("LblFormTitle"));
  ASSERT_TRUE(bar && back && menu && title);
  EXPECT_EQ(Prop(bar, "Height"), QStringLiteral("52"));
  EXPECT_EQ(int(dynamic_cast<TControl*>(bar)->Align()), 17);  // MostTop
  EXPECT_EQ(Prop(back, "Hint"), QStringLiteral("Geri"));
  EXPECT_EQ(Prop(back, "Width"), QStringLiteral("52"));
  EXPECT_EQ(Prop(menu, "Visible"), QStringLiteral("False"));
  // Hidden and also 0 wide, so the menu button takes no room at the right end.
  EXPECT_EQ(Prop(menu, "Width"), QStringLiteral("0"));
  EXPECT_EQ(Prop(menu, "Hint"), QStringLiteral("Menu"));
  EXPECT_EQ(Prop(title, "Visible"), QStringLiteral("False"));
  // The title takes the caption the form had when it was made; the caption came later here.
  EXPECT_EQ(Prop(title, "Text"), QString());
  TObject::Free(f);
  // A null class falls back to TForm.
  TForm* g = TQvFormServices::FormCreateProc(nullptr, nullptr);
  EXPECT_EQ(g->ClassName(), QStringLiteral("TForm"));
  EXPECT_TRUE(g->FindComponent(QStringLiteral("QvSafeAreaTopSpacer")));
  EXPECT_FALSE(dynamic_cast<TControl*>(g->FindComponent(QStringLiteral("QvSafeAreaTopSpacer")))->Visible());
  EXPECT_FALSE(dynamic_cast<TControl*>(g->FindComponent(QStringLiteral("FormWaiting")))->Visible());
  EXPECT_FALSE(dynamic_cast<TControl*>(g->FindComponent(QStringLiteral("FormQvListView")))->Visible());
  EXPECT_FALSE(dynamic_cast<TControl*>(g->FindComponent(QStringLiteral("BtnFormPictureShare")))->Visible());
  TObject::Free(g);
}

TEST_F(ShellFixture, CreationReportsTheFormAndKeepsTheUpdateStateUntilShown) {
  QList<TObject*> created;
  GComponentCreatedHook.Install(this, [&](TObject* o) { created << o; });
  int shown = 0;
  GScriptFormShownHook.Install(this, [&] { ++shown; });
  TForm* f = NewDemo();
  // Just the form is reported, not the bar, buttons and other components built along with it.
  EXPECT_EQ(created, QList<TObject*>{f});
  EXPECT_TRUE(f->IsUpdating());
  auto* child = new TRectangle(f);
  child->SetParent(f);
  child->SetAlign(TAlignLayout::Client);
  // The count is taken after the child was added, so the one extra realign below belongs to
  // ShowScriptForm.
  const int before = f->RealignCount();
  TQvFormServices::ShowScriptForm(f);
  EXPECT_FALSE(f->IsUpdating());
  EXPECT_FALSE(child->IsUpdating());
  EXPECT_EQ(f->RealignCount(), before + 1);
  // The client area starts under the 52 high bar and keeps 760 - 52 = 708 of the height.
  EXPECT_EQ(child->AbsoluteRect(), QRectF(0, 52, 707, 708));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(TQvFormNavigation::Stack(), QList<TForm*>{f});
  TObject::Free(f);
}

TEST_F(ShellFixture, ExistingChromeOfTheRightClassIsReusedAndOfTheWrongClassFails) {
  TForm* pre = new TForm(nullptr);
  // The chrome is looked up by name: a TRectangle called "LytTopBar" is taken over, while a TLabel
  // of that name raises EInvalidCast.
  auto* bar = new TRectangle(pre);
  bar->SetName(QStringLiteral("LytTopBar"));
  EXPECT_NO_THROW(TQvFormChrome::PinFormChromeToTop(pre));
  TObject::Free(pre);

  TForm* wrong = new TForm(nullptr);
  auto* label = new TLabel(wrong);
  label->SetName(QStringLiteral("LytTopBar"));
  EXPECT_THROW(TQvFormChrome::PinFormChromeToTop(wrong), EInvalidCast);
  TObject::Free(wrong);
}

TEST_F(ShellFixture, AClickOnTheBarPassesToTheFormAndTheBackButtonGoesBack) {
  int closedAll = 0;
  GAllScriptFormsClosedHook.Install(this, [&] { ++closedAll; });
  TForm* f = NewDemo();
  int formDowns = 0;
  // The handler is a plain function with a data pointer, here the address of formDowns, which it
  // counts up.
  static_cast<TMethod&>(f->OnMouseDown) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
      &formDowns, [](void* d, TObject*, TMouseButton, TShiftState, float, float) { ++*static_cast<int*>(d); });
  TQvFormServices::ShowScriptForm(f);
  TWeakRef<TForm> ref(f);
  auto click = [&](QPoint pt) {
    QWidget* w = f->Peer()->childAt(pt);
    // Where no child widget lies under the point, the form's own widget gets the events.
    if (!w) w = f->Peer();
    const QPointF local = w->mapFrom(f->Peer(), QPointF(pt));
    QMouseEvent press(QEvent::MouseButtonPress, local, f->Peer()->mapToGlobal(QPointF(pt)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, f->Peer()->mapToGlobal(QPointF(pt)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  };
  // Inside the bar but right of the 52 wide back button, so the press has to reach the form's own
  // handler.
  click({400, 26});
  EXPECT_EQ(formDowns, 1);
  ASSERT_TRUE(ref.Get());
  click({26, 26});
  EXPECT_EQ(closedAll, 1);
  EXPECT_TRUE(ref.Get());  // freed only once the click has finished
  // The form may still be read here because its freeing waits in the main queue; after
  // CheckSynchronize f must not be touched.
  EXPECT_FALSE(f->Visible());
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(ref.Get());
}

TEST_F(ShellFixture, SafeAreaInsetsPadTheSidesAndBottomButNeverTheTop) {
  TForm* f = NewDemo();
  // The order is left, top, right, bottom: -5 is raised to 0, the top 30 is dropped, and 7 and 9
  // become padding.
  TQvFormChrome::ApplyScriptFormSafeAreaInsets(f, TRectF(-5, 30, 7, 9));
  EXPECT_EQ(f->Padding()->Left(), 0);
  EXPECT_EQ(f->Padding()->Top(), 0);
  EXPECT_EQ(f->Padding()->Right(), 7);
  EXPECT_EQ(f->Padding()->Bottom(), 9);
  auto* spacer = dynamic_cast<TRectangle*>(f->FindComponent(QStringLiteral("QvSafeAreaTopSpacer")));
  ASSERT_TRUE(spacer);
  EXPECT_EQ(spacer->Height(), 0);
  EXPECT_FALSE(spacer->Visible());
  EXPECT_EQ(spacer->Fill()->Color(), 0xFF0F172Au);
  TQvFormServices::ShowScriptForm(f);
  // The right inset narrows the bar to 707 - 7 = 700, and it still starts at the very top.
  EXPECT_EQ(dynamic_cast<TControl*>(f->FindComponent(QStringLiteral("LytTopBar")))->AbsoluteRect(), QRectF(0, 0, 700, 52));
  TObject::Free(f);
}
