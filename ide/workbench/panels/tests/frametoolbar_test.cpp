/*
 * Checks the toolbar's layout, captions, icons, colours and button states against tables of
 * expected values. A new bar has its designed widths and no icons; ApplyStrings or ApplyTheme adds
 * the icons and widens the buttons, so measurements depend on which calls came before.
 * ApplySession then sets enablement, hints and the colour of Stop from three flags. The button
 * table is shared by the layout and language tests, and the session table feeds one parameterised
 * test.
 */
#include "ide/workbench/panels/frametoolbar.h"

#include "ide/model/appcontext.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/svgicon.h"
#include "ide/workbench/panels/tests/panels_test_util.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"

#include <gtest/gtest.h>

namespace {

// Sets the shared language for one block. The destructor goes back to English, not to the earlier
// language, and runs even when a failed ASSERT leaves the test early.
struct TLanguageScope {
  explicit TLanguageScope(const char* ALang) { AppContext().SetLanguage(QString::fromLatin1(ALang)); }
  ~TLanguageScope() { AppContext().SetLanguage(QStringLiteral("en")); }
};

struct TButtonRow {
  const char* Name;
  // Pointer to the getter, so one loop can reach each button of whichever bar the test has built.
  TKitButton* (TFrameToolbar::*Get)() const;
  // Width before an icon is added; a button with an icon becomes 22 wider.
  float Width;
  const char* Designed;
  const char* English;
  const char* Turkish;
  const char* Icon;  // null: none
  // True for the icons that stay white, those of Run and Stop; the others take the text colour.
  bool White;
};

// The language button names the language a click would switch to, so it reads TR in English and EN
// in Turkish. It is also the only row without an icon.
const TButtonRow kRows[] = {
    {"BtnCompile", &TFrameToolbar::BtnCompile, 80, "Compile", "Compile", "Derle", "gear", false},
    {"BtnRun", &TFrameToolbar::BtnRun, 80, "Run", "Run", "Çalıştır", "play", true},
    {"BtnDebug", &TFrameToolbar::BtnDebug, 88, "Debug", "Debug", "Hata Ayıkla", "bug", false},
    {"BtnContinue", &TFrameToolbar::BtnContinue, 88, "Continue", "Continue", "Devam", "forward", false},
    {"BtnStop", &TFrameToolbar::BtnStop, 72, "Stop", "Stop", "Durdur", "stop", true},
    {"BtnStepOver", &TFrameToolbar::BtnStepOver, 96, "Step Over", "Step Over", "Adım Atla", "share", false},
    {"BtnStepInto", &TFrameToolbar::BtnStepInto, 96, "Step Into", "Step Into", "İçine Gir", "arrow-down", false},
    {"BtnSave", &TFrameToolbar::BtnSave, 68, "Save", "Save", "Kaydet", "floppy-disk", false},
    {"BtnSaveAll", &TFrameToolbar::BtnSaveAll, 96, "Save All", "Save All", "Tümünü Kaydet", "clone", false},
    {"BtnView", &TFrameToolbar::BtnView, 88, "View", "View", "Görünüm", "table-columns", false},
    {"BtnLanguage", &TFrameToolbar::BtnLanguage, 52, "TR", "TR", "EN", nullptr, false},
};

TEST(FrameToolbar, BuildsTheDesignedBar)
{
  TFrameToolbar bar;
  EXPECT_EQ(bar.Width(), 1100);
  EXPECT_EQ(bar.Height(), 52);
  EXPECT_EQ(bar.LytRoot->Name(), QStringLiteral("LytRoot"));
  EXPECT_FALSE(bar.LytCenter->HitTest());
  EXPECT_FALSE(bar.LytActions->HitTest());
  for (const TButtonRow& row : kRows) {
    SCOPED_TRACE(row.Name);
    TKitButton* b = (bar.*row.Get)();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name(), QString::fromLatin1(row.Name));
    EXPECT_EQ(b->Width(), row.Width);
    EXPECT_EQ(b->Text(), QString::fromUtf8(row.Designed));
    EXPECT_EQ(b->Margins()->Left(), 4);
    EXPECT_EQ(b->Margins()->Top(), 10);
    EXPECT_EQ(b->Icon(), nullptr);
  }
  // The seven buttons from Compile to Step Into are 600 wide together; their margins and the
  // separator make up the rest.
  EXPECT_EQ(bar.ActionGroupWidth(), 669);
  EXPECT_EQ(bar.LytActions->Width(), 669);
  EXPECT_EQ(bar.SepDebug->Width(), 1);
  EXPECT_FALSE(bar.SepDebug->HitTest());
  // A new bar already shows the idle state, before any call to ApplySession.
  EXPECT_TRUE(bar.BtnCompile()->Enabled());
  EXPECT_TRUE(bar.BtnRun()->Enabled());
  EXPECT_FALSE(bar.BtnContinue()->Enabled());
  EXPECT_FALSE(bar.BtnStop()->Enabled());
  EXPECT_FALSE(bar.BtnStepOver()->Enabled());
  EXPECT_FALSE(bar.BtnStepInto()->Enabled());

  // Laid out: the group centred on the whole bar, the right-hand group in table order.
  bar.Realign();
  bar.LytRoot->Realign();
  bar.LytCenter->Realign();
  bar.LytActions->Realign();
  // The group is centred on the full 1100, giving 215.5, and not on the space left beside the
  // right-hand buttons.
  EXPECT_FLOAT_EQ(bar.LytActions->Position()->X(), (1100 - 669) / 2.0f);
  EXPECT_LT(bar.BtnCompile()->Position()->X(), bar.BtnRun()->Position()->X());
  EXPECT_LT(bar.BtnDebug()->Position()->X(), bar.SepDebug->Position()->X());
  EXPECT_LT(bar.SepDebug->Position()->X(), bar.BtnContinue()->Position()->X());
  EXPECT_LT(bar.BtnStepOver()->Position()->X(), bar.BtnStepInto()->Position()->X());
  EXPECT_LT(bar.BtnSave()->Position()->X(), bar.BtnSaveAll()->Position()->X());
  EXPECT_LT(bar.BtnSaveAll()->Position()->X(), bar.BtnView()->Position()->X());
  EXPECT_LT(bar.BtnView()->Position()->X(), bar.BtnLanguage()->Position()->X());
  // Left edge plus the width of 52 plus a margin of 4 must meet the right end of the bar.
  EXPECT_FLOAT_EQ(bar.BtnLanguage()->Position()->X() + 52 + 4, 1100);
}

TEST(FrameToolbar, StringsIconsAndWidthInBothLanguages)
{
  for (const bool turkish : {false, true}) {
    SCOPED_TRACE(turkish ? "tr" : "en");
    TLanguageScope lang(turkish ? "tr" : "en");
    TFrameToolbar bar;
    bar.ApplyStrings();
    bar.ApplyStrings();  // icons widen a button only once
    for (const TButtonRow& row : kRows) {
      SCOPED_TRACE(row.Name);
      TKitButton* b = (bar.*row.Get)();
      EXPECT_EQ(b->Text(), QString::fromUtf8(turkish ? row.Turkish : row.English));
      EXPECT_TRUE(b->TextVisible());
      TIDESvgIcon* icon = GetControlIcon(b);
      if (!row.Icon) {
        EXPECT_EQ(icon, nullptr);
        // Without an icon there is nothing to make room for, so the width stays at 52.
        EXPECT_EQ(b->Width(), row.Width);
        continue;
      }
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(b->Icon(), icon);
      EXPECT_EQ(b->Width(), row.Width + 22);
      // No theme has been applied yet, so the icons that are not white have a fixed dark colour.
      EXPECT_EQ(icon->OverrideColor(), row.White ? 0xFFFFFFFFu : 0xFF141A24u);
    }
    // Each of the seven buttons in the group grew by 22: 669 + 7 * 22 = 823.
    EXPECT_EQ(bar.LytActions->Width(), 823);
    EXPECT_TRUE(bar.BtnStop()->ShowHint());
    EXPECT_EQ(bar.BtnLanguage()->Hint(), turkish ? QStringLiteral("Dili değiştir") : QStringLiteral("Switch language"));
    EXPECT_EQ(bar.BtnContinue()->Hint(),
              turkish ? QStringLiteral("Duraklatılmış betiği devam ettir (F9). Kesme noktasından sonra açılır.")
                      : QStringLiteral("Continue a paused script (F9). Enabled after a breakpoint."));
    EXPECT_EQ(bar.BtnView()->Hint(), turkish ? QStringLiteral("Panelleri göster veya gizle.")
                                             : QStringLiteral("Show or hide panels."));
  }
}

TEST(FrameToolbar, ThemePaintsPrimaryRunAndStop)
{
  for (const TIDEThemeKind kind : {tkLight, tkDark}) {
    SCOPED_TRACE(int(kind));
    TIDETheme theme;
    theme.SetKind(kind);
    TFrameToolbar bar;
    bar.ApplyTheme(nullptr);  // remembered, nothing painted
    EXPECT_EQ(GetControlIcon(bar.BtnRun()), nullptr);
    bar.ApplyTheme(&theme);
    // ApplyStrings was not called here: ApplyTheme alone also creates the icons and widens the
    // group.
    EXPECT_EQ(bar.LytActions->Width(), 823);
    EXPECT_EQ(bar.SepDebug->Fill()->Color(), theme.Border());
    EXPECT_EQ(bar.BtnRun()->FontColorNormal(), 0xFFFFFFFFu);
    // Stop is white before the first ApplySession too; an idle session then gives it the theme's
    // text colour.
    EXPECT_EQ(bar.BtnStop()->FontColorNormal(), 0xFFFFFFFFu);
    EXPECT_EQ(bar.BtnCompile()->FontColorNormal(), theme.Text());
    EXPECT_EQ(bar.BtnLanguage()->FontColorNormal(), theme.Text());
    EXPECT_EQ(GetControlIcon(bar.BtnCompile())->OverrideColor(), theme.Text());
    EXPECT_EQ(GetControlIcon(bar.BtnRun())->OverrideColor(), 0xFFFFFFFFu);

    // Stop is primary only while running.
    bar.ApplySession(false, false, false);
    EXPECT_EQ(bar.BtnStop()->FontColorNormal(), theme.Text());
    EXPECT_EQ(bar.BtnRun()->FontColorNormal(), 0xFFFFFFFFu);
    bar.ApplySession(true, false, false);
    EXPECT_EQ(bar.BtnStop()->FontColorNormal(), 0xFFFFFFFFu);
    // Changing the session recolours and enables buttons but must not widen them again.
    EXPECT_EQ(bar.LytActions->Width(), 823);
  }
}

// The first three flags go into ApplySession; the other four and the hints are what the bar must
// show afterwards. Steps covers both step buttons.
struct TSessionCase {
  const char* Name;
  bool Running, Paused, Debugging;
  bool Compile, Stop, Continue, Steps;
  const char* RunHint;
  const char* CompileHint;
  const char* DebugHint;
};

class ToolbarSession : public ::testing::TestWithParam<TSessionCase> {};

TEST_P(ToolbarSession, EnablementAndHints)
{
  const TSessionCase& c = GetParam();
  TFrameToolbar bar;
  bar.ApplyStrings();
  // Setting all three flags first means that the second call has to switch things off as well as
  // on. A button that was only ever enabled would pass without it.
  bar.ApplySession(true, true, true);  // a run before, so every state is reached from another
  bar.ApplySession(c.Running, c.Paused, c.Debugging);
  EXPECT_EQ(bar.BtnCompile()->Enabled(), c.Compile);
  EXPECT_EQ(bar.BtnStop()->Enabled(), c.Stop);
  EXPECT_EQ(bar.BtnContinue()->Enabled(), c.Continue);
  EXPECT_EQ(bar.BtnStepOver()->Enabled(), c.Steps);
  EXPECT_EQ(bar.BtnStepInto()->Enabled(), c.Steps);
  // These stay enabled in each state. Run works during a run too, where it means a restart, as its
  // hint says.
  for (TKitButton* b : {bar.BtnRun(), bar.BtnDebug(), bar.BtnSave(), bar.BtnSaveAll(), bar.BtnView(),
                        bar.BtnLanguage()})
    EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
  EXPECT_EQ(bar.BtnRun()->Hint(), QString::fromUtf8(c.RunHint));
  EXPECT_EQ(bar.BtnCompile()->Hint(), QString::fromUtf8(c.CompileHint));
  EXPECT_EQ(bar.BtnDebug()->Hint(), QString::fromUtf8(c.DebugHint));
}

// The choice between idle and busy text follows the running flag alone; stale paused or debugging
// flags keep the idle text.
const char kRunIdle[] = "Run the script.";
const char kRunBusy[] = "Stop the current run and start again.";
const char kCompileIdle[] = "Compile without running.";
const char kCompileBusy[] = "Compile is unavailable while the script is running.";
const char kDebugIdle[] = "Open the debug pane and run.";
const char kDebugBusy[] = "Restart with the debug pane open.";

// Stepping needs a run with debugging, paused or not; Continue needs a run that is paused. The
// lambda turns each Name into part of the test name, so names must be unique and contain no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    States, ToolbarSession,
    ::testing::Values(
        TSessionCase{"Idle", false, false, false, true, false, false, false, kRunIdle, kCompileIdle, kDebugIdle},
        TSessionCase{"Running", true, false, false, false, true, false, false, kRunBusy, kCompileBusy, kDebugBusy},
        TSessionCase{"Debugging", true, false, true, false, true, false, true, kRunBusy, kCompileBusy, kDebugBusy},
        TSessionCase{"PausedDebugging", true, true, true, false, true, true, true, kRunBusy, kCompileBusy,
                     kDebugBusy},
        // Paused or debugging without a run enables nothing of the run.
        TSessionCase{"StaleFlags", false, true, true, true, false, false, false, kRunIdle, kCompileIdle,
                     kDebugIdle}),
    [](const ::testing::TestParamInfo<TSessionCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(FrameToolbar, SessionHintsInTurkish)
{
  TLanguageScope lang("tr");
  TFrameToolbar bar;
  // ApplyStrings is not called, so ApplySession itself must write the hints in the current
  // language.
  bar.ApplySession(true, false, false);
  EXPECT_EQ(bar.BtnRun()->Hint(), QStringLiteral("Çalışanı durdurup yeniden başlat."));
  EXPECT_EQ(bar.BtnCompile()->Hint(), QStringLiteral("Betik çalışırken derleme kullanılamaz."));
  // Going back to idle has to replace the busy hints, not just leave them in place.
  bar.ApplySession(false, false, false);
  EXPECT_EQ(bar.BtnRun()->Hint(), QStringLiteral("Betiği çalıştır."));
  EXPECT_EQ(bar.BtnDebug()->Hint(), QStringLiteral("Hata ayıklama panelini aç ve çalıştır."));
}

} // namespace
