// The wired window as it shows: a bound "Demo" form at 1280 x 760, captured with MakeScreenshot,
// colours read at points taken from the controls' geometry and the editor's line height.
#include "formfixture.h"

#include "ide/cloud/quorvelapi.h"
#include "ide/designer/designer.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/editor/frameeditor.h"
#include "ide/editor/syntaxmemo.h"
#include "ide/model/appcontext.h"
#include "ide/model/project.h"
#include "ide/model/theme.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "platform/kit/kittabs.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/shapes.h"

#include <QImage>

#include <cstdio>
#include <string>

namespace {

const char kFirm[] = "F1000000-0000-4000-8000-00000000000B";
const char kProject[] = "E1000000-0000-4000-8000-0000000000B1";

std::string Hex(TAlphaColor AColor)
{
  char text[16];
  std::snprintf(text, sizeof text, "$%08X", unsigned(AColor));
  return text;
}

}  // namespace

class FormShots : public FormFixture {
protected:
  void SetUp() override
  {
    FormFixture::SetUp();
    qputenv("QUORVEL_RUNNER_PATH", QV_RUNNER_BINARY);
    MainQueue::SetMainThread();
    AppContext().SetLanguage(QStringLiteral("en"));
    AppContext().SelectFirm(TAppFirm{QString::fromLatin1(kFirm), QStringLiteral("Acme"), {}, {}});
    TAppProject project;
    project.GUID = QString::fromLatin1(kProject);
    project.FirmGUID = QString::fromLatin1(kFirm);
    project.Name = QStringLiteral("Demo");
    AppContext().SelectProject(project);
    // The project's last-error request goes to a closed local port and fails at once.
    QuorvelApiClient().SetBaseUrl(QStringLiteral("https://127.0.0.1:9/services/"));
  }

  void TearDown() override
  {
    if (FForm) FForm->Detach();
    FormFixture::TearDown();
    AppContext().ClearProject();
    AppContext().ClearFirm();
    qunsetenv("QUORVEL_RUNNER_PATH");
  }

  // The form shown at 1280 x 760 and bound to "Demo", MAIN active in the code view.
  TFrmIDE* ShowDemo()
  {
    TFrmIDE* f = Form();
    f->SetBounds(0, 0, 1280, 760);
    f->Show();
    BindDemo();
    Engine()->Scripter()->SetFirmGuid(QString::fromLatin1(kFirm));
    Engine()->Scripter()->SetProjectGuid(QString::fromLatin1(kProject));
    Engine()->Scripter()->SetProjectName(QStringLiteral("Demo"));
    PumpEvents();
    return f;
  }

  void Shoot()
  {
    PumpEvents();
    FShot = FForm->MakeScreenshot().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(FShot.size(), QSize(1280, 760));
  }
  // The colour at a point in form coordinates.
  TAlphaColor At(QPointF APoint) const { return TAlphaColor(FShot.pixel(int(APoint.x()), int(APoint.y()))); }
  // A point in the memo's own coordinates, in form coordinates.
  QPointF InMemo(float AX, float AY) const
  {
    const TSyntaxMemo* m = FForm->Editor()->Memo();
    return m->AbsoluteRect().topLeft() + QPointF(AX, AY);
  }
  // The vertical middle of an editor line (1-based), in the memo's coordinates.
  float LineMiddle(int ALine) const
  {
    const TSyntaxMemo* m = FForm->Editor()->Memo();
    return TSyntaxMemo::kTopMargin + (float(ALine) - 0.5f) * m->LineH() - m->ScrollY();
  }
  bool WaitFor(const std::function<bool()>& ACondition) { return MainQueue::PumpUntil(ACondition, 20000, 10); }

  QImage FShot;
};

TEST_F(FormShots, ToolbarAndActiveTab)
{
  TFrmIDE* f = ShowDemo();
  Shoot();
  const QRectF bar = f->LytToolbarHost->AbsoluteRect();
  const QRectF actions = f->Toolbar()->LytActions->AbsoluteRect();
  // Between the bar's left edge and the centred action group only the bar's own fill shows.
  EXPECT_EQ(Hex(At(QPointF((bar.left() + actions.left()) / 2, bar.center().y()))), "$FFFFFFFF");
  TKitTabSet* tabs = f->Tabs()->Tabs();
  ASSERT_GE(tabs->TabIndex(), 0);
  const QRectF tab = tabs->TabRect(tabs->TabIndex()).translated(tabs->AbsoluteRect().topLeft());
  EXPECT_EQ(Hex(At(QPointF(tab.left() + 3, tab.center().y()))), "$FFE9EDF2");
}

TEST_F(FormShots, EditorGutterBreakpointAndExecBar)
{
  TFrmIDE* f = ShowDemo();
  ASSERT_EQ(f->ViewMode(), vmCode);
  ASSERT_EQ(Engine()->Project()->ActiveIndex(), 0);
  TSyntaxMemo* memo = f->Editor()->Memo();
  ASSERT_GT(memo->LineH(), 0);
  ASSERT_GT(memo->Height(), 12 * memo->LineH());
  f->Editor()->ToggleBreakpointAtLine(4);  // a gutter click on MAIN line 4

  // Below the last line: the editor's and the gutter's plain fills. The editor frame paints the
  // memo in the theme's colours: background EditorBackground, gutter PanelAlt (the memo's own
  // light preset, $FFF0F2F5, is what an editor without a theme shows).
  const float empty = LineMiddle(10);
  const float textX = memo->TextLeft() + (memo->Width() - memo->TextLeft()) * 0.75f;
  Shoot();
  EXPECT_EQ(Hex(At(InMemo(textX, empty))), "$FFFAFBFC");
  EXPECT_EQ(Hex(At(InMemo(memo->GutterWidth() / 2, empty))), "$FFE9EDF2");
  EXPECT_EQ(memo->Colors().GutterBg, Engine()->Theme()->PanelAlt());
  // The breakpoint dot's centre.
  EXPECT_EQ(Hex(At(InMemo(9, LineMiddle(4)))), "$FFE5484D");

  // Debug runs Demo in the runner up to the breakpoint.
  f->ToolbarDebugClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return f->Caption() == QStringLiteral("Demo (Paused)"); })) << f->Caption().toStdString();
  ASSERT_EQ(f->Editor()->ExecLine(), 4);
  Shoot();
  // The exec bar is the theme's Accent in the themed editor (the memo's preset is $FF3B82F6).
  for (int x = 0; x <= 2; ++x)
    EXPECT_EQ(Hex(At(InMemo(float(x) + 0.5f, LineMiddle(4)))), "$FF1F61B0") << "x " << x;
  EXPECT_EQ(memo->Colors().ExecHighlight, Engine()->Theme()->Accent());
  // The dot stays on the paused line; the lines around it carry no bar.
  EXPECT_EQ(Hex(At(InMemo(9, LineMiddle(4)))), "$FFE5484D");
  EXPECT_EQ(Hex(At(InMemo(1, LineMiddle(3)))), "$FFE9EDF2");
  EXPECT_EQ(Hex(At(InMemo(1, LineMiddle(5)))), "$FFE9EDF2");
  f->ToolbarStopClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return f->Caption() == QStringLiteral("Demo"); })) << f->Caption().toStdString();
}

TEST_F(FormShots, SelectedButtonHandles)
{
  TFrmIDE* f = ShowDemo();
  f->ActivateUnit(f, 1);
  f->ChangeViewMode(f, vmDesign);
  ASSERT_EQ(f->ViewMode(), vmDesign);
  TControl* button = f->Designer()->PlaceControl(QStringLiteral("TqvButton"), {40, 40}, Engine()->Catalog());
  ASSERT_TRUE(button);
  f->DesignView()->HookControls();
  f->DesignerChanged(f->DesignView());
  f->Designer()->SelectControl(button);
  f->DesignView()->RefreshSelection();
  Shoot();
  int seen = 0;
  for (int i = 0; i < 8; ++i) {
    TRectangle* h = f->DesignView()->HandleAt(i);
    ASSERT_TRUE(h) << i;
    if (!ShownInForm(h)) continue;
    ++seen;
    EXPECT_EQ(Hex(At(h->AbsoluteRect().center())), "$FF1A4E8F") << "handle " << i;
  }
  EXPECT_EQ(seen, 8);
}

TEST_F(FormShots, DarkThemeRepaintsTheEditor)
{
  TFrmIDE* f = ShowDemo();
  TSyntaxMemo* memo = f->Editor()->Memo();
  Engine()->Theme()->SetDarkMode(true);
  f->OptionsThemeChanged(nullptr);  // as the options dialog does
  Shoot();
  const float empty = LineMiddle(10);
  EXPECT_EQ(Hex(At(InMemo(memo->TextLeft() + (memo->Width() - memo->TextLeft()) * 0.75f, empty))), "$FF0F141C");
  // Back to light, stored as well, so the next form of this process starts light.
  Engine()->Theme()->SetDarkMode(false);
  f->OptionsThemeChanged(nullptr);
  Shoot();
  EXPECT_EQ(Hex(At(InMemo(memo->GutterWidth() / 2, empty))), "$FFE9EDF2");
}

// The editor takes its roles from the IDE theme: gutter PanelAlt, gutter text TextMuted, exec bar
// Accent, in both kinds.
TEST_F(FormShots, EditorRolesFollowTheIDEThemeInBothKinds)
{
  TFrmIDE* f = ShowDemo();
  TSyntaxMemo* memo = f->Editor()->Memo();
  const float empty = LineMiddle(10);
  for (bool dark : {false, true}) {
    Engine()->Theme()->SetDarkMode(dark);
    f->OptionsThemeChanged(nullptr);
    Shoot();
    EXPECT_EQ(Hex(At(InMemo(memo->GutterWidth() / 2, empty))), Hex(Engine()->Theme()->PanelAlt())) << dark;
    EXPECT_EQ(Hex(memo->Colors().GutterText), Hex(Engine()->Theme()->TextMuted())) << dark;
    EXPECT_EQ(Hex(memo->Colors().ExecHighlight), Hex(Engine()->Theme()->Accent())) << dark;
  }
  Engine()->Theme()->SetDarkMode(false);
  f->OptionsThemeChanged(nullptr);
}
