// A WyxPascal script builds Pro controls through the creation methods; the form is shown
// offscreen and checked at the same known points as the form built in C++.
#include "components/factories/tests/factories_test_support.h"

#include "components/pro/pro_basic.h"
#include "components/pro/pro_choice.h"
#include "components/pro/pro_listview.h"
#include "components/pro/pro_searchedit.h"
#include "scriptapi/registry/component_library.h"

#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <cstdlib>

namespace {

// Each colour channel is compared on its own and the bound is inclusive: with tol 24, a red of
// 0xCB (203) matches 227 but not 228. Alpha is left out of the comparison.
bool Near(QRgb a, QRgb b, int tol) {
  return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
         std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// QRect's right() and bottom() are the last pixels inside the rectangle, hence the <= in both
// loops: a 3 × 3 rectangle tests nine pixels. An empty rectangle gives false. The rectangle must
// lie inside the image, because pixel() is not valid outside it.
bool AnyNear(const QImage& img, const QRect& r, QRgb c, int tol) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Near(img.pixel(x, y), c, tol)) return true;
  return false;
}

class ProScreenshotScript : public TFactoryFixture {
protected:
  void SetUp() override {
    TFactoryFixture::SetUp();
    // The script names the Pro classes in its casts and variable declarations, so the library has
    // to be registered with S before RunValue.
    RegisterComponentLibrary(S);
    // The substitution holds for the whole process and must be in place before any text is laid
    // out.
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"));
  }
  QImage ShowAndGrab() {
    Form->Show();
    QElapsedTimer settle;  // looks set while animations were still on settle
    // Events are pumped for half a second instead of sleeping, since animations advance only while
    // the event loop runs. The script turns animations off for the button alone.
    settle.start();
    while (settle.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // One fixed pixel format keeps the exact colour comparisons independent of the format the
    // platform grabs in.
    return Form->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }
};

}  // namespace

TEST_F(ProScreenshotScript, ControlsBuiltByAScriptDrawAtTheSamePoints) {
  Form->SetBounds(0, 0, 1000, 780);
  // The pixel checks below depend on these positions. The switches get no size here, so their
  // points also depend on the default size. L2 is created before E because the last line binds it
  // as the search target. The second argument declares the script's variables.
  RunValue(
      "B := TQvProButton(F.AddNewProButton(F, 'Button1', 'OK'));\n"
      "B.AnimationsEnabled := False; B.Align := 0; B.Width := 100; B.Height := 30; B.qvSetPosition(240, 20);\n"
      "B.ProSettings.IsFill := True; B.ProSettings.IsTransparent := False;\n"
      "B.Selected := True;\n"
      "S1 := TQvProSwitch(F.AddNewProSwitch(F, 'Switch1'));\n"
      "S1.Align := 0; S1.qvSetPosition(20, 100); S1.IsChecked := True;\n"
      "S2 := TQvProSwitch(F.AddNewProSwitch(F, 'Switch2'));\n"
      "S2.Align := 0; S2.qvSetPosition(90, 100);\n"
      "R := TQvProRadioGroup(F.AddNewProRadioGroup(F, 'Radio1'));\n"
      "R.Align := 0; R.Width := 200; R.qvSetPosition(160, 100);\n"
      "R.AddItem('Bir'); R.AddItem('Iki'); R.AddItem('Uc'); R.ItemIndex := 1;\n"
      "L := TQvProListView(F.AddNewProListView(F, 'List1'));\n"
      "L.Align := 0; L.Width := 460; L.Height := 200; L.qvSetPosition(20, 560);\n"
      "L.AddItem('Ada Lovelace', 'Analyst', 'VIP', $FF4C6FFF);\n"
      "L2 := TQvProListView(F.AddNewProListView(F, 'List2'));\n"
      "L2.Align := 0; L2.Width := 480; L2.Height := 130; L2.qvSetPosition(500, 470);\n"
      "L2.AddItem('Ada Lovelace', 'Analyst', '', $FF10B981);\n"
      "E := TQvProSearchEdit(F.AddNewProSearchEdit(F, 'Search1', 'Ara...'));\n"
      "E.Align := 0; E.Width := 260; E.Height := 36; E.qvSetPosition(700, 20);\n"
      "E.TargetListView := L2;\n",
      "var B: TQvProButton; S1, S2: TQvProSwitch; R: TQvProRadioGroup; L, L2: TQvProListView;\n"
      "E: TQvProSearchEdit;\n");
  ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
  // The names are those passed to the creation methods. A missing component and one of the wrong
  // class both give null, so a single assertion covers both.
  auto* radio = dynamic_cast<TQvProRadioGroup*>(Form->FindComponent("Radio1"));
  auto* list = dynamic_cast<TQvProListView*>(Form->FindComponent("List1"));
  auto* list2 = dynamic_cast<TQvProListView*>(Form->FindComponent("List2"));
  auto* search = dynamic_cast<TQvProSearchEdit*>(Form->FindComponent("Search1"));
  ASSERT_TRUE(radio && list && list2 && search);
  ASSERT_EQ(list->Cards().size(), 1);

  QImage img = ShowAndGrab();
  EXPECT_EQ(img.pixel(246, 26), 0xFF2563EBu);  // the selected button
  // The two switches mirror each other: the checked one shows track at x + 10 and thumb at x + 36,
  // the unchecked one thumb at x + 14 and track at x + 40.
  EXPECT_EQ(img.pixel(20 + 10, 114), 0xFF4C6FFFu);
  EXPECT_EQ(img.pixel(20 + 36, 114), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(90 + 40, 114), 0xFFCBD5E1u);
  EXPECT_EQ(img.pixel(90 + 14, 114), 0xFFFFFFFFu);
  // The script sets only the width; the height follows from the items, 3 × 32 + 8 = 104.
  EXPECT_FLOAT_EQ(radio->Height(), 104);
  const QPointF dot = radio->InnerDot(1)->LocalToAbsolute(QPointF(4, 4));
  EXPECT_EQ(img.pixel(dot.toPoint()), 0xFF4C6FFFu);
  const QRect ring0 = radio->OuterRing(0)->AbsoluteRect().toAlignedRect();
  // The ring's stroke is thin and antialiased, so a 3 × 3 box on its left edge is searched with a
  // tolerance instead of testing one exact pixel.
  EXPECT_TRUE(AnyNear(img, QRect(ring0.left(), ring0.center().y() - 1, 3, 3), 0xFFCBD5E1, 24));
  const QRect c = list->Cards()[0]->AbsoluteRect().toAlignedRect();
  EXPECT_EQ(c, QRect(20 + 12, 560 + 12, 460 - 24, 72));
  EXPECT_EQ(img.pixel(c.left() + 13, c.top() + 36), 0xFF4C6FFFu);
  const QPointF badge = list->Cards()[0]->Badge->LocalToAbsolute(QPointF(6, 12));
  EXPECT_EQ(img.pixel(badge.toPoint()), LightenColor(0xFF4C6FFF, 232));

  // Typed into the search edit the script bound: the empty state is drawn in the middle.
  for (QChar ch : QStringLiteral("zzz")) {
    // The event carries its character as text with key code 0, and goes straight to the inner line
    // edit, so the test needs no keyboard focus.
    QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(search->Edit()->LineEdit(), &e);
  }
  QApplication::processEvents();
  EXPECT_EQ(list2->EmptyState()->Text(), QString::fromUtf8("Eşleşen kayıt bulunamadı"));
  // The earlier image predates the typing, so the form is grabbed again.
  img = Form->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRect l2 = list2->AbsoluteRect().toAlignedRect();
  EXPECT_TRUE(AnyNear(img, QRect(l2.center().x() - 130, l2.center().y() - 14, 260, 28), 0xFF64748B, 60));
}
