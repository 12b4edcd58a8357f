// A script form as the runtime builds it: the chrome bar with its back button, a client
// layout of the usual controls; grabbed offscreen with the fonts pinned.
#include "platform/ui/animation.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/font.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/grid.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {
// Builds a form with a top bar and a stack of controls, then checks its layout, pixels, clicks and
// an animation. The ScriptForm constructor does all the setup and shows the form, so a test starts
// with a finished window and reads its controls and click counters. StripChromeButton runs as the
// back button's style handler and clears the look's shapes, leaving the form's colour around the
// icon. The expected boxes and pixel positions all follow from the sizes set in that constructor.
constexpr TAlphaColor kIcon = 0xFF0F172A, kBack = 0xFFF3F4F6;

// The chrome buttons' apply-style handler, as the runtime sets it: every part of the look
// (and all below it) loses its fill and stroke and hides; the plate and the icon stay.
void StripChromeButton(void*, TObject* sender) {
  // A std::function lets the lambda call itself. The flag top is true just for the button's direct
  // children: a plate or icon there is skipped with its whole subtree, while one found deeper
  // still loses its brushes but is not hidden.
  std::function<void(TFmxObject*, bool)> strip = [&](TFmxObject* parent, bool top) {
    for (int i = 0; i < parent->ChildrenCount(); ++i) {
      TFmxObject* child = parent->Children(i);
      const bool keep = child->Name() == QLatin1String("ChromeIcon") || child->Name() == QLatin1String("ChromePlate");
      if (top && keep) continue;
      if (auto* shape = dynamic_cast<TShape*>(child)) {
        shape->Fill()->SetKind(TBrushKind::None);
        shape->Stroke()->SetKind(TBrushKind::None);
      }
      if (auto* control = dynamic_cast<TControl*>(child); control && !keep) control->SetVisible(false);
      strip(child, false);
    }
  };
  // These casts are unchecked, so the handler may be attached only to TFmxObject descendants.
  strip(static_cast<TFmxObject*>(static_cast<TComponent*>(sender)), true);
}

// The form is passed to the constructor and the visual parent is set separately, so a control can
// sit deep in the tree while the form stays its owner argument.
template <class T>
T* Make(TForm& form, TFmxObject* parent, const char* name) {
  auto* c = new T(&form);
  c->SetName(QString::fromLatin1(name));
  c->SetParent(parent);
  return c;
}

using uitest::ClickAt;

// The handlers set in the constructor carry this as their data pointer, so a ScriptForm must stay
// where it was built and not be copied or moved.
struct ScriptForm {
  TForm form;
  TRectangle* bar;
  TButton* back;
  TCircle* plate;
  TImage* icon;
  TLayout* client;
  TEdit* edit;
  TMemo* memo;
  TComboBox* combo;
  TCheckBox* check;
  TSwitch* sw;
  TListView* list;
  TStringGrid* grid;
  int backClicks = 0, formDowns = 0;

  ScriptForm() {
    // Latin text in DejaVu Sans, Chinese in WenQuanYi Micro Hei: the same glyphs on every machine.
    TFont::SetDefaultFamily(QStringLiteral("DejaVu Sans"));
    // Font substitutions belong to the whole process, while several tests build a ScriptForm; the
    // static initialiser registers this one once.
    static const bool pinned = [] {
      QFont::insertSubstitution(QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"));
      return true;
    }();
    (void)pinned;
    form.SetName(QStringLiteral("ScriptForm1"));
    form.SetClientWidth(707);
    form.SetClientHeight(760);
    form.SetFormPosition(poScreenCenter);
    form.Fill()->SetKind(TBrushKind::Solid);
    form.Fill()->SetColor(kBack);
    static_cast<TMethod&>(form.OnMouseDown) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
        this, [](void* d, TObject*, TMouseButton, TShiftState, float, float) { ++static_cast<ScriptForm*>(d)->formDowns; });

    bar = Make<TRectangle>(form, &form, "LytTopBar");
    bar->SetAlign(TAlignLayout::MostTop);
    bar->SetHeight(52);
    // With hit testing off, a press on the empty bar falls through to the form and counts in
    // formDowns.
    bar->SetHitTest(false);
    // Colour 0 has zero alpha, so the form's kBack shows through the bar.
    bar->Fill()->SetColor(0);
    bar->Stroke()->SetKind(TBrushKind::None);
    bar->SetSides(TSides{TSide::Bottom});

    back = Make<TButton>(form, bar, "BtnGoBack");
    back->SetCanFocus(false);
    back->SetAlign(TAlignLayout::Left);
    back->SetWidth(52);
    // Margins of 7 above and below leave 52 - 14 = 38 for the button's height.
    back->Margins()->SetAll(0, 7, 0, 7);
    // Set ahead of the style name, so the handler is in place whenever the look is applied.
    back->OnApplyStyleLookup = TNotifyEvent::Make(this, &StripChromeButton);
    back->SetStyleLookup(QStringLiteral("buttonstyle"));
    back->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { ++static_cast<ScriptForm*>(d)->backClicks; });
    plate = Make<TCircle>(form, back, "ChromePlate");
    plate->SetHitTest(false);
    plate->SetAlign(TAlignLayout::Center);
    // Centring sets the final place: x is (52 - 40) / 2 = 6, and y is (38 - 40) / 2 = -1 inside
    // the button, which starts at 7, so 6 on the form. The plate is taller than the button.
    plate->SetBounds(0, 0, 40, 40);
    plate->Fill()->SetKind(TBrushKind::None);
    plate->Stroke()->SetKind(TBrushKind::None);
    icon = Make<TImage>(form, back, "ChromeIcon");
    icon->SetHitTest(false);
    icon->SetAlign(TAlignLayout::Center);
    icon->SetBounds(0, 0, 24, 24);
    icon->SetWrapMode(TImageWrapMode::Fit);
    icon->Bitmap()->SetSize(24, 24);
    icon->Bitmap()->Clear(kIcon);
    icon->BringToFront();

    client = Make<TLayout>(form, &form, "LytClient");
    client->SetAlign(TAlignLayout::Client);
    edit = Make<TEdit>(form, client, "Edit1");
    edit->SetAlign(TAlignLayout::Top);
    memo = Make<TMemo>(form, client, "Memo1");
    memo->SetAlign(TAlignLayout::Top);
    combo = Make<TComboBox>(form, client, "ComboBox1");
    combo->SetAlign(TAlignLayout::Top);
    check = Make<TCheckBox>(form, client, "CheckBox1");
    check->SetAlign(TAlignLayout::Top);
    check->SetText(QStringLiteral("Beni hatırla"));
    sw = Make<TSwitch>(form, client, "Switch1");
    // The switch keeps its own width but still uses up a band of the layout: it ends at 215 + 35 =
    // 250, where the list begins.
    sw->SetAlign(TAlignLayout::TopLeft);
    list = Make<TListView>(form, client, "FormQvListView");
    list->SetAlign(TAlignLayout::Top);
    list->SetHeight(200);
    for (int i = 0; i < 5; ++i) list->AddItem()->SetText(QStringLiteral("Satır %1 中文").arg(i));
    grid = Make<TStringGrid>(form, client, "Grid1");
    // The grid takes what the others leave: 760 - 450 = 310 high.
    grid->SetAlign(TAlignLayout::Client);
    form.Show();
  }
};
}  // namespace

TEST(ScriptForm, BuildsItsBoxesAndPaintsTheChrome) {
  ScriptForm f;
  EXPECT_EQ(f.form.Width(), 707);
  EXPECT_EQ(f.form.Height(), 760);
  struct Box {
    TControl* c;
    QRectF r;
  } boxes[] = {
      {f.bar, {0, 0, 707, 52}},          {f.back, {0, 7, 52, 38}},        {f.plate, {6, 6, 40, 40}},
      {f.icon, {14, 14, 24, 24}},        {f.client, {0, 52, 707, 708}},   {f.edit, {0, 52, 707, 22}},
      {f.memo, {0, 74, 707, 100}},       {f.combo, {0, 174, 707, 22}},    {f.check, {0, 196, 707, 19}},
      {f.sw, {0, 215, 78, 35}},          {f.list, {0, 250, 707, 200}},    {f.grid, {0, 450, 707, 310}},
  };
  for (const Box& b : boxes) EXPECT_EQ(b.c->AbsoluteRect(), b.r) << b.c->Name().toStdString();

  // RGB32 reads back with full alpha, so pixels compare directly with the opaque constants.
  const QImage shot = f.form.Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(707, 760));
  EXPECT_EQ(shot.pixel(26, 26), kIcon | 0xFF000000u);  // the icon in the middle of the back button
  // Inside the back button, outside its 40 x 40 plate: the handler took the button's face off.
  for (QPoint p : {QPoint(2, 26), QPoint(49, 26), QPoint(26, 9), QPoint(1, 8)}) EXPECT_EQ(shot.pixel(p), kBack) << p.x() << "," << p.y();
  EXPECT_EQ(shot.pixel(400, 26), kBack);               // the transparent bar shows the form
  EXPECT_EQ(shot.pixel(400, 240), kBack);              // beside the switch
  EXPECT_EQ(shot.pixel(60, 238) != kBack, true);       // the switch's track
}

TEST(ScriptForm, ChineseTextDrawsInThePinnedFallbackFont) {
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")));
  ScriptForm f;
  EXPECT_TRUE(QFont::substitutes(QStringLiteral("DejaVu Sans")).contains(QStringLiteral("WenQuanYi Micro Hei"), Qt::CaseInsensitive));
  const QRect row(0, 250, 707, 40);  // the first row of the list
  const QImage with = f.form.Peer()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
  // The same text without its Chinese part, so pixels that differ between the two grabs come from
  // those glyphs.
  f.list->Item(0)->SetText(QStringLiteral("Satır 0 "));
  f.list->Repaint();
  const QImage without = f.form.Peer()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(with.size(), without.size());
  int changed = 0;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) changed += with.pixel(x, y) != without.pixel(x, y);
  EXPECT_GT(changed, 20);  // the two Chinese glyphs left ink (no empty boxes of a missing font either way)
}

TEST(ScriptForm, ClicksPassTheBarToTheFormAndTheButtonTakesItsOwn) {
  ScriptForm f;
  // The point lies on the icon and plate, which both ignore the mouse, so the button below them
  // gets the click.
  ClickAt(f.form, {26, 26});
  EXPECT_EQ(f.backClicks, 1);
  ClickAt(f.form, {400, 26});  // the bar does not take the mouse
  EXPECT_EQ(f.backClicks, 1);
  // One in total: the earlier click on the button did not reach the form's handler as well.
  EXPECT_EQ(f.formDowns, 1);
}

TEST(ScriptForm, ASteppedPositionXAnimationLands) {
  // Declared before the form, so the clock scope outlives the form and its animation.
  TUIClockScope clock;
  ScriptForm f;
  auto* panel = Make<TRectangle>(f.form, &f.form, "DrawerPanel");
  panel->SetBounds(707, 0, 280, 760);
  auto* a = new TFloatAnimation(&f.form);
  a->SetParent(panel);
  a->SetPropertyName(QStringLiteral("Position.X"));
  a->SetStartValue(707);
  a->SetStopValue(707 - 280);
  a->SetDuration(0.22f);
  a->Start();
  // Seven frames must fall short of the 0.22 s duration, and the seventeen reached below must
  // cover it, when X rests at 707 - 280 = 427.
  clock->StepFrames(7);
  EXPECT_GT(panel->Position()->X(), 427);
  EXPECT_LT(panel->Position()->X(), 707);
  clock->StepFrames(10);
  EXPECT_FLOAT_EQ(panel->Position()->X(), 427);
  EXPECT_EQ(panel->AbsoluteRect(), QRectF(427, 0, 280, 760));
}
