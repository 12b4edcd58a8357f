// The panel wait overlay: captions on the stepped clock, restart, language, clicks, painting.

#include "ide/workbench/kit/panelwait.h"

#include "kit_test_util.h"
#include "platform/ui/animation.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/stdctrls.h"

#include <QtMath>
#include <gtest/gtest.h>

namespace {

// Runs the wait overlay on a clock that moves only when a test advances it, so caption changes and
// the arc's turn happen at exact times. Build must come first and puts a hidden host over Area;
// SetActive then shows it and starts the captions, or hides it and stops them. Below is a button
// under the overlay, used to see whether clicks get through. Wait is declared last and so is
// destroyed before the form and the clock it works with.
struct WaitFixture : ::testing::Test {
  TKitTestData Data;
  TUIClockScope Clock;
  TForm Form;
  TLayout* Area = nullptr;
  TButton* Below = nullptr;
  TIDEPanelWait Wait;
  void SetUp() override {
    Form.SetBounds(0, 0, 400, 300);
    Form.Fill()->SetKind(TBrushKind::Solid);
    Form.Fill()->SetColor(0xFFFFFFFF);
    Area = new TLayout(&Form);
    Area->SetParent(&Form);
    Area->SetAlign(TAlignLayout::Contents);
    Below = new TButton(&Form);
    Below->SetParent(Area);
    Below->SetBounds(10, 10, 80, 30);
    Form.Show();
  }
  // Gives an empty string while there is no caption, so it can be called before Build.
  QString Text() const { return Wait.Caption ? Wait.Caption->Text() : QString(); }
};

TEST_F(WaitFixture, SetActiveBeforeBuildDoesNothingAndBuildNeedsBothArguments) {
  Wait.SetActive(true);
  EXPECT_EQ(Wait.Host, nullptr);
  Wait.Build(nullptr, Area);
  Wait.Build(&Form, nullptr);
  EXPECT_EQ(Wait.Host, nullptr);
  Wait.Build(&Form, Area);
  TLayout* host = Wait.Host;
  Wait.Build(&Form, Area);  // again: the same overlay
  EXPECT_EQ(Wait.Host, host);
  EXPECT_FALSE(host->Visible());
  // The first caption is already set by Build, before the overlay is ever shown.
  EXPECT_EQ(Text(), QStringLiteral("Loading…"));
}

TEST_F(WaitFixture, CaptionsCycleEveryTwoPointTwoSecondsAndRestartOnShow) {
  Wait.Build(&Form, Area);
  Wait.SetActive(true);
  // The first text is repeated at the end, so four steps cover the whole cycle and its wrap.
  const char* const expected[] = {"Loading…", "Still working…", "Please wait…", "Working on it…", "Loading…"};
  EXPECT_EQ(Text(), QString::fromUtf8(expected[0]));
  for (int step = 1; step <= 4; ++step) {
    Clock->Advance(2.2);
    EXPECT_EQ(Text(), QString::fromUtf8(expected[step])) << step;
  }
  Clock->Advance(2.2);
  EXPECT_EQ(Text(), QString::fromUtf8(expected[1]));
  Wait.SetActive(false);
  // Five seconds is more than two intervals, so a cycle still running would have changed the text.
  Clock->Advance(5);
  EXPECT_EQ(Text(), QString::fromUtf8(expected[1]));  // hidden: the cycle stands still
  Wait.SetActive(true);
  EXPECT_EQ(Text(), QString::fromUtf8(expected[0]));
  // If the hidden 5 seconds still counted, their remainder of 0.6 plus 2.0 would pass 2.2 and
  // switch the caption.
  Clock->Advance(2.0);
  EXPECT_EQ(Text(), QString::fromUtf8(expected[0]));  // the interval counts from the new start
  Clock->Advance(0.3);
  EXPECT_EQ(Text(), QString::fromUtf8(expected[1]));
}

TEST_F(WaitFixture, TurkishApplyStringsKeepsTheCycle) {
  Wait.Build(&Form, Area);
  Wait.SetActive(true);
  // Two intervals take 4.4 seconds, so 4.5 lands on the third caption with 0.1 already spent.
  Clock->Advance(4.5);
  EXPECT_EQ(Text(), QStringLiteral("Please wait…"));
  Data.SetLanguage(QStringLiteral("tr"));
  Wait.ApplyStrings();
  EXPECT_EQ(Text(), QStringLiteral("Lütfen bekleyin…"));
  // The total is 6.7, just past the third change at 6.6: translating neither restarted the cycle
  // nor moved it.
  Clock->Advance(2.2);
  EXPECT_EQ(Text(), QStringLiteral("Üzerinde çalışılıyor…"));
}

TEST_F(WaitFixture, ClicksDoNotReachTheAreaBelow) {
  Wait.Build(&Form, Area);
  EXPECT_EQ(Form.ObjectAtPoint(QPointF(20, 20)), Below);
  Wait.SetActive(true);
  TControl* hit = Form.ObjectAtPoint(QPointF(20, 20));
  ASSERT_NE(hit, nullptr);
  EXPECT_NE(hit, Below);
  // The hit is a child of the host and not the host itself.
  EXPECT_EQ(hit->ParentControl(), Wait.Host);
  Wait.SetActive(false);
  EXPECT_EQ(Form.ObjectAtPoint(QPointF(20, 20)), Below);
}

TEST_F(WaitFixture, DimLayerBoxAndASpinningThreeQuarterArc) {
  Wait.Build(&Form, Area);
  Wait.SetActive(true);
  Form.Show();
  // The arc's centre: the 220 x 80 box in the middle, the arc in its 32-high top strip.
  const QPointF centre(200, 150 - 40 + 16);
  // Samples one point in the middle of each quadrant, at 45, 135, 225 and 315 degrees and radius
  // 12.5. A three-quarter arc covers three of the four.
  auto onArc = [&](const QImage& img) {
    QList<bool> hits;
    for (int q = 0; q < 4; ++q) {
      const double a = qDegreesToRadians(45.0 + 90.0 * q);
      const QPoint p(qRound(centre.x() + 12.5 * std::cos(a)), qRound(centre.y() + 12.5 * std::sin(a)));
      hits << NearColor(img.pixel(p), 0xFF1F61B0, 40);
    }
    return hits;
  };
  const QImage first = Form.MakeScreenshot();
  EXPECT_TRUE(NearColor(first.pixel(5, 290), 0xFF9D9FA1)) << std::hex << first.pixel(5, 290);
  const QList<bool> a = onArc(first);
  EXPECT_EQ(a.count(true), 3);
  // One turn takes 0.85 seconds, so this also stays well short of the next caption.
  Clock->Advance(0.85 / 4);  // a quarter turn
  const QList<bool> b = onArc(Form.MakeScreenshot());
  EXPECT_EQ(b.count(true), 3);
  EXPECT_NE(a, b);  // the gap moved
}

}  // namespace
