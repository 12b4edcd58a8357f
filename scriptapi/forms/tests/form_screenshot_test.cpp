// What a script's first screen looks like on a 1280 x 1024 screen: "TForm.Create", a caption
// and "Show" from a WyxPascal unit, then the form's pixels (place, chevron, an empty right end
// of the top bar) and "SetFormColor" repainting bar and body.
#include "engine/scripter/tests/scripter_test_support.h"
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
constexpr quint32 kChevron = 0xFF0F172A;

const char* const kUnit =
    "var F: TForm;\n"
    "procedure Red;\nbegin\n  F.SetFormColor('#FF0000', '', 0);\nend;\n"
    "begin\n"
    "  F := TForm.Create(nil);\n"
    "  F.Caption := 'Demo';\n"
    "  F.Show;\n"
    "end.";

struct Screenshot : ::testing::Test {
  scriptertest::Pascal s;
  void SetUp() override {
    TQvFormNavigation::ClearForTesting();
    TQvCoreFormApi::RegisterCoreFormApi(s);
  }
  void TearDown() override {
    for (TForm* f : TQvFormNavigation::Stack()) TObject::Free(f);
    MainQueue::CheckSynchronize(0);
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
  }
};

QImage Grab(TForm* f) { return f->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The x of the darkest pixel of row y between x0 and x1.
int DarkestX(const QImage& img, int y, int x0, int x1) {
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
}  // namespace

TEST_F(Screenshot, TheFirstScreenOfAScriptIsCentredWithItsChevronAndTakesTheFormColour) {
  s.Run(QString::fromLatin1(kUnit));
  ASSERT_EQ(TQvFormNavigation::Stack().size(), 1);
  TForm* f = TQvFormNavigation::Stack().first();
  EXPECT_EQ(f->ClientWidth(), 707);
  EXPECT_EQ(f->ClientHeight(), 760);
  const QPoint client = f->Peer()->mapToGlobal(QPoint(0, 0));
  EXPECT_NEAR(client.x(), 286, 1);
  EXPECT_NEAR(client.y(), 132, 1);

  const QImage shot = Grab(f);
  ASSERT_EQ(shot.size(), QSize(707, 760));
  // The chevron in the icon box (14, 14)-(38, 38): its tip on row 26, its arms on 19 and 33.
  const int tip = DarkestX(shot, 26, 14, 38);
  EXPECT_GE(tip, 20);
  EXPECT_LE(tip, 25);
  EXPECT_EQ(shot.pixel(tip, 26), kChevron);
  for (int row : {19, 33}) {
    const int x = DarkestX(shot, row, 14, 38);
    EXPECT_GE(x, 27) << row;
    EXPECT_LE(x, 33) << row;
    EXPECT_EQ(shot.pixel(x, row), kChevron) << row;
  }
  EXPECT_NE(shot.pixel(15, 26), kChevron);
  EXPECT_NE(shot.pixel(36, 26), kChevron);
  // The menu button is hidden: the right 100 px of the bar are the form's colour alone.
  const QRgb body = shot.pixel(350, 400);
  for (int x = 607; x < 707; ++x)
    for (int y = 0; y < 52; ++y) ASSERT_EQ(shot.pixel(x, y), body) << x << "," << y;

  s.Main()->VirtualMachine()->ExecuteSubroutine(QStringLiteral("Red"));
  const QImage red = Grab(f);
  EXPECT_EQ(red.pixel(350, 26), 0xFFFF0000u);
  EXPECT_EQ(red.pixel(350, 400), 0xFFFF0000u);
  EXPECT_EQ(red.pixel(700, 5), 0xFFFF0000u);
  // The chevron stays on the red bar.
  EXPECT_EQ(red.pixel(DarkestX(red, 26, 14, 38), 26), kChevron);
}
