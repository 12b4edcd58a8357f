// The IDE window's keyboard map: the rules against a recording host (one table per rule group),
// then real key presses on a bound IDE form.
#include "formfixture.h"
#include "ide/workbench/form/keymap.h"

#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/designer/componentcatalog.h"
#include "ide/designer/designer.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/designer/views/frameinspector.h"
#include "ide/designer/views/framepalette.h"
#include "ide/editor/frameeditor.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/model/commands.h"
#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "ide/model/jsonio.h"
#include "ide/model/project.h"
#include "ide/model/theme.h"
#include "ide/workbench/form/frmide.h"
#include "ide/workbench/kit/alertmodal.h"
#include "ide/workbench/kit/helpoverlays.h"
#include "ide/workbench/kit/idedialogs.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frameunits.h"
#include "platform/component/weakref.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittabs.h"
#include "platform/rtl/testing/qstring_printer.h"
#include "platform/ui/edits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <ostream>

using namespace IDEKeys;

namespace {

// Plays the window for ProcessIDEKey without any UI: what each question answers comes from the
// flags, and what was asked, in which order, ends up in Calls. A case can therefore check that a
// rule was reached and that the rules behind it were not.
class TRecordingKeyHost : public IIDEKeyHost {
public:
  // Set by the test before the key is processed; KeyState hands out a copy, so the rules cannot
  // change it.
  TIDEKeyState State;
  // A flag decides the answer, not whether the question is recorded. A declined question still
  // shows in Calls, as in DeleteNothingSelected, which expects "delete" and an unconsumed key.
  bool EscTaken = false, EnterTaken = false, EditorTakes = false, Deletes = false, InspectorEsc = false,
       SurfaceTakes = false;
  QStringList Calls;

  TIDEKeyState KeyState() const override { return State; }
  bool KeyEscapeToOverlays() override {
    Calls << QStringLiteral("esc-overlays");
    return EscTaken;
  }
  bool KeyEnterToOverlays() override {
    Calls << QStringLiteral("enter-overlays");
    return EnterTaken;
  }
  // Taking a key means both clearing key and character and returning true. When the flag is off
  // neither is touched, so later rules still see the key: Ctrl+S in code view gives "editor" first
  // and the save command after it.
  bool KeyToVisibleEditor(quint16& AKey, QChar& AKeyChar, TShiftState) override {
    Calls << QStringLiteral("editor");
    if (EditorTakes) {
      AKey = 0;
      AKeyChar = QChar();
    }
    return EditorTakes;
  }
  bool KeyDeleteSelected() override {
    Calls << QStringLiteral("delete");
    return Deletes;
  }
  bool KeyInspectorEscape() override {
    Calls << QStringLiteral("inspector-esc");
    return InspectorEsc;
  }
  // Unlike the questions above this one returns nothing; the surface shows that it took the key by
  // zeroing AKey. The character stays as it was, which is why the rows that expect the surface to
  // consume a key carry no character.
  void KeyToDesignSurface(quint16& AKey, QChar&, TShiftState) override {
    Calls << QStringLiteral("surface");
    if (SurfaceTakes) AKey = 0;
  }
  // Commands are recorded by their enum value, so reordering TIDEKeyCommand changes what the
  // tables must expect.
  void KeyCommand(TIDEKeyCommand ACommand) override { Calls << QStringLiteral("cmd%1").arg(int(ACommand)); }
};

// Has to spell a command exactly as KeyCommand records it, since the expected and the recorded
// strings are compared as text.
QString Cmd(TIDEKeyCommand c) { return QStringLiteral("cmd%1").arg(int(c)); }

// Bits for TKeyCase::Setup, combined with |. hsEditorTakes | hsNoWorkspace is 4 + 64 = 68: an
// editor that would take the key, on a window whose workspace is hidden. A new flag needs the next
// free power of two and a line in DecideInOrder.
enum THostSetup {
  hsNone = 0,
  hsEscTaken = 1,
  hsEnterTaken = 2,
  hsEditorTakes = 4,
  hsDeletes = 8,
  hsInspectorEsc = 16,
  hsSurfaceTakes = 32,
  hsNoWorkspace = 64,
  hsCloudActive = 128,
  hsDesignEdit = 256,
};

// One key press, the window state it meets and the expected outcome. Rule and Consumed are
// separate on purpose: a rule can decide a key and still leave it alone, as rule 22 does for
// Delete with nothing selected, and that ends the search just the same.
struct TKeyCase {
  const char* Name;
  quint16 Key;
  char16_t Char;
  int Mods;  // 1 Shift, 2 Alt, 4 Ctrl
  TIDEViewMode Mode;
  TIDEKeyFocus Focus;
  TIDEOverlayFocus Overlay;
  int Setup;
  int Rule;
  bool Consumed;
  const char* Calls;  // comma separated; commands as cmdN
};

// GoogleTest finds this by argument lookup and prints the case name in a failure message instead
// of the raw bytes of the struct.
void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.Name; }

// Turns the table's bits into a shift state that starts empty. 5 has bits 1 and 4 set and becomes
// Shift plus Ctrl.
TShiftState Mods(int m) {
  TShiftState s;
  if (m & 1) s.Include(ssShift);
  if (m & 2) s.Include(ssAlt);
  if (m & 4) s.Include(ssCtrl);
  return s;
}

class KeyMapRules : public ::testing::TestWithParam<TKeyCase> {};

// Runs one table row: a fresh host is set up from the row, the key goes through the rules once,
// then the rule number, the key's fate and the recorded calls are compared. Since the host is
// local, no calls carry over from another row.
TEST_P(KeyMapRules, DecideInOrder) {
  const TKeyCase& c = GetParam();
  TRecordingKeyHost host;
  host.State.ViewMode = c.Mode;
  host.State.Focus = c.Focus;
  host.State.Overlay = c.Overlay;
  // The one inverted bit: the workspace counts as shown unless a row says otherwise, so rows with
  // hsNone describe the ordinary window.
  host.State.WorkspaceShown = !(c.Setup & hsNoWorkspace);
  host.State.CloudQueryActive = c.Setup & hsCloudActive;
  host.State.DesignEditFocused = c.Setup & hsDesignEdit;
  host.EscTaken = c.Setup & hsEscTaken;
  host.EnterTaken = c.Setup & hsEnterTaken;
  host.EditorTakes = c.Setup & hsEditorTakes;
  host.Deletes = c.Setup & hsDeletes;
  host.InspectorEsc = c.Setup & hsInspectorEsc;
  host.SurfaceTakes = c.Setup & hsSurfaceTakes;
  // ProcessIDEKey changes key and character in place, so it gets copies; the row's own values are
  // needed below to see whether a declined key came back unchanged.
  quint16 key = c.Key;
  QChar ch = c.Char ? QChar(c.Char) : QChar();
  const int rule = ProcessIDEKey(host, key, ch, Mods(c.Mods));
  EXPECT_EQ(rule, c.Rule);
  // There is no half-consumed key. Either both key and character are cleared, or both come out
  // exactly as they went in; a rule that cleared just one of them would fail here.
  if (c.Consumed) {
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(ch.isNull());
  } else {
    EXPECT_EQ(key, c.Key);
    EXPECT_EQ(ch, c.Char ? QChar(c.Char) : QChar());
  }
  QString calls = QString::fromLatin1(c.Calls);
  // Expands the {N} placeholders, so "editor,{18}" becomes "editor,cmd18". The closing brace keeps
  // {1} from matching inside {18}. The loop ends at kcFocusInspector; a command with a higher
  // value would stay unexpanded and the comparison would fail until the bound is raised.
  for (int i = 0; i <= int(kcFocusInspector); ++i)
    calls.replace(QStringLiteral("{%1}").arg(i), Cmd(TIDEKeyCommand(i)));
  // Compares the whole sequence, so an extra question fails a row as surely as a missing one. An
  // empty Calls means that the host was asked nothing at all.
  EXPECT_EQ(host.Calls.join(QLatin1Char(',')), calls);
}

// GoogleTest appends this to the test's name, so names must be unique within a table and consist
// of letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<TKeyCase>& info) { return info.param.Name; }

// The same bits that Mods reads: C | S is 4 + 1 = 5, Ctrl with Shift.
constexpr int S = 1, A = 2, C = 4;

// Rules 1 to 4: help, overlays.
const TKeyCase kOverlayCases[] = {
    {"CtrlSlashInCodeComments", kSlash, 0, C, vmCode, kfCodeEditor, ofNone, hsNone, 1, true, "{1}"},
    {"CtrlSlashCharInFormText", 0, u'/', C, vmDesignCode, kfDfmEditor, ofNone, hsNone, 1, true, "{1}"},
    {"CtrlSlashInSqlComments", kSlash, 0, C, vmCode, kfSqlMemo, ofNone, hsNone, 1, true, "{1}"},
    {"CtrlSlashElsewhereOpensReference", kSlash, 0, C, vmDesign, kfOther, ofNone, hsNone, 1, true, "{0}"},
    {"CtrlSlashInFilterOpensReference", kSlash, 0, C, vmCode, kfPanelText, ofNone, hsNone, 1, true, "{0}"},
    {"CtrlSlashUnderOverlayOpensReference", kSlash, 0, C, vmCode, kfCodeEditor, ofUnder, hsNone, 1, true, "{0}"},
    {"CtrlShiftSlashIsNoShortcut", kSlash, 0, C | S, vmDesign, kfOther, ofNone, hsNone, 27, false, ""},
    {"PlainSlashIsTyped", kSlash, u'/', 0, vmDesign, kfOther, ofNone, hsNone, 27, false, ""},
    {"EscTakenByOverlay", kEsc, 0, S, vmCode, kfCodeEditor, ofUnder, hsEscTaken, 2, true, "esc-overlays"},
    {"EnterAnswersOverlay", kEnter, 0, 0, vmCode, kfCodeEditor, ofUnder, hsEnterTaken, 3, true,
     "enter-overlays"},
    {"ShiftEnterNotToOverlay", kEnter, 0, S, vmCode, kfCodeEditor, ofUnder, hsEnterTaken, 4, true, ""},
    {"F9UnderOverlaySwallowed", kF9, 0, 0, vmCode, kfCodeEditor, ofUnder, hsNone, 4, true, ""},
    {"TypingUnderOverlaySwallowed", 0, u'x', 0, vmCode, kfCodeEditor, ofUnder, hsEditorTakes, 4, true, ""},
    {"OverlayFieldGetsItsKeys", 0, u'x', 0, vmCode, kfPanelText, ofOwnField, hsNone, 4, false, ""},
    {"OverlayFieldGetsF9", kF9, 0, 0, vmCode, kfPanelText, ofOwnField, hsNone, 4, false, ""},
    {"PanelOverlayLeavesOthersAlone", kF9, 0, 0, vmCode, kfCodeEditor, ofElsewhere, hsNone, 4, false, ""},
};
// Ctrl+/ is decided before the overlays, so it opens the reference even under one. After that rule
// 4 ends the matter for every remaining key while an overlay is up: with the focus under the
// overlay the key is swallowed, with the focus in the overlay's own field or elsewhere it is left
// alone. ShiftEnterNotToOverlay expects no calls although the host would take Enter, so
// Shift+Enter must not even ask the overlay.
INSTANTIATE_TEST_SUITE_P(Overlays, KeyMapRules, ::testing::ValuesIn(kOverlayCases), CaseName);

// Rules 5 to 7: SQL panel and the visible editor.
const TKeyCase kEditorCases[] = {
    {"F5InSqlRunsQuery", kF5, 0, 0, vmCode, kfSqlMemo, ofNone, hsNone, 5, true, "{2}"},
    {"AltF1Schema", kF1, 0, A, vmCode, kfOther, ofNone, hsCloudActive, 6, true, "{3}"},
    {"AltF1WithoutSqlPanel", kF1, 0, A, vmDesign, kfOther, ofNone, hsNone, 27, false, ""},
    {"TabGoesToEditor", 9, 0, 0, vmCode, kfCodeEditor, ofNone, hsEditorTakes, 7, true, "editor"},
    {"FormTextEditorToo", 9, 0, 0, vmDesignCode, kfDfmEditor, ofNone, hsEditorTakes, 7, true, "editor"},
    {"EditorLeavesKeyThenSave", kS, 0, C, vmCode, kfCodeEditor, ofNone, hsNone, 11, true, "editor,{7}"},
    {"TabInFilterStaysThere", 9, 0, 0, vmCode, kfPanelText, ofNone, hsEditorTakes, 27, false, ""},
    {"TabInSqlNotToEditor", 9, 0, 0, vmCode, kfSqlMemo, ofNone, hsEditorTakes, 27, false, ""},
    {"NoEditorWhileGitPageShown", 9, 0, 0, vmCode, kfOther, ofNone, hsEditorTakes | hsNoWorkspace, 27, false,
     ""},
    {"NoEditorInDesign", 9, 0, 0, vmDesign, kfOther, ofNone, hsEditorTakes, 27, false, ""},
};
// The visible editor is asked before the window commands, hence "editor" in front of many code
// view rows. The rows with hsEditorTakes and an empty Calls pin down when it must not be asked:
// focus in a panel field or the SQL memo, workspace hidden, or design view.
INSTANTIATE_TEST_SUITE_P(Editor, KeyMapRules, ::testing::ValuesIn(kEditorCases), CaseName);

// Rules 8 to 19: window commands.
const TKeyCase kCommandCases[] = {
    {"CtrlShiftFFindInFiles", kF, 0, C | S, vmDesign, kfOther, ofNone, hsNone, 8, true, "{4}"},
    {"CtrlShiftAltFNothing", kF, 0, C | S | A, vmDesign, kfOther, ofNone, hsNone, 27, false, ""},
    {"CtrlShiftSSaveAll", kS, 0, C | S, vmDesign, kfOther, ofNone, hsNone, 9, true, "{5}"},
    {"ShiftF5Stops", kF5, 0, S, vmDesign, kfOther, ofNone, hsNone, 10, true, "{6}"},
    {"CtrlSSaves", kS, 0, C, vmDesign, kfOther, ofNone, hsNone, 11, true, "{7}"},
    {"CtrlSInFilterSaves", kS, 0, C, vmCode, kfPanelText, ofNone, hsNone, 11, true, "{7}"},
    {"CtrlCommaOptions", kComma, 0, C, vmDesign, kfOther, ofNone, hsNone, 12, true, "{8}"},
    {"CtrlCommaCharOptions", 0, u',', C, vmDesign, kfOther, ofNone, hsNone, 12, true, "{8}"},
    {"CtrlAltCommaNothing", kComma, 0, C | A, vmDesign, kfOther, ofNone, hsNone, 27, false, ""},
    {"F9Runs", kF9, 0, 0, vmDesign, kfOther, ofNone, hsNone, 13, true, "{9}"},
    {"F8Steps", kF8, 0, 0, vmDesign, kfOther, ofNone, hsNone, 14, true, "{10}"},
    {"F7StepsInto", kF7, 0, 0, vmDesign, kfOther, ofNone, hsNone, 15, true, "{11}"},
    {"CtrlF9Compiles", kF9, 0, C, vmDesign, kfOther, ofNone, hsNone, 16, true, "{12}"},
    {"CtrlF12UnitSearch", kF12, 0, C, vmDesign, kfOther, ofNone, hsNone, 17, true, "{13}"},
    {"AltF12ViewAsText", kF12, 0, A, vmCode, kfCodeEditor, ofNone, hsNone, 18, true, "editor,{14}"},
    {"F12Toggles", kF12, 0, 0, vmDesign, kfOther, ofNone, hsNone, 19, true, "{15}"},
    {"ShiftF12Nothing", kF12, 0, S, vmDesign, kfOther, ofNone, hsNone, 27, false, ""},
    {"SCharWithoutKeyCodeNoSave", 0, u's', C, vmDesign, kfOther, ofNone, hsNone, 27, false, ""},
};
// Modifiers must match exactly: Ctrl+Shift+F finds, the same with Alt does nothing. The comma is
// accepted as a key code or as a character, but the letter s without its key code does not save.
// These rows mostly use design view, where the editor is not asked first.
INSTANTIATE_TEST_SUITE_P(Commands, KeyMapRules, ::testing::ValuesIn(kCommandCases), CaseName);

// Rules 20 to 27: the designer.
const TKeyCase kDesignCases[] = {
    {"CtrlZUndoes", kZ, 0, C, vmDesign, kfOther, ofNone, hsNone, 20, true, "{16}"},
    {"CtrlYRedoes", kY, 0, C, vmDesign, kfOther, ofNone, hsNone, 21, true, "{17}"},
    {"CtrlZInCodeIsEditors", kZ, 0, C, vmCode, kfCodeEditor, ofNone, hsNone, 27, false, "editor"},
    {"CtrlZInFilterStays", kZ, 0, C, vmDesign, kfPanelText, ofNone, hsNone, 27, false, ""},
    {"DeleteDeletes", kDelete, 0, 0, vmDesign, kfOther, ofNone, hsDeletes, 22, true, "delete"},
    {"DeleteNothingSelected", kDelete, 0, 0, vmDesign, kfOther, ofNone, hsNone, 22, false, "delete"},
    {"DeleteInPaletteFilterStays", kDelete, 0, 0, vmDesign, kfPanelText, ofNone, hsDeletes, 27, false, ""},
    {"F11FocusesInspector", kF11, 0, 0, vmCode, kfOther, ofNone, hsNone, 23, true, "editor,{18}"},
    {"EscClosesColourEditor", kEsc, 0, 0, vmDesign, kfOther, ofNone, hsInspectorEsc, 24, true,
     "esc-overlays,inspector-esc"},
    {"EscInInspectorEditor", kEsc, 0, 0, vmDesign, kfPanelText, ofNone, hsInspectorEsc | hsDesignEdit, 24, true,
     "esc-overlays,inspector-esc"},
    {"ArrowInInspectorEditorStays", kLeft, 0, 0, vmDesign, kfPanelText, ofNone, hsDesignEdit | hsSurfaceTakes,
     27, false, ""},
    {"ArrowInInspectorListStays", kLeft, 0, 0, vmDesign, kfOther, ofNone, hsDesignEdit | hsSurfaceTakes, 25,
     false, ""},
    {"ArrowMovesControl", kLeft, 0, 0, vmDesign, kfOther, ofNone, hsSurfaceTakes, 26, true, "surface"},
    {"ShiftArrowResizes", kDown, 0, S, vmDesign, kfOther, ofNone, hsSurfaceTakes, 26, true, "surface"},
    {"AltArrowNotToSurface", kDown, 0, A, vmDesign, kfOther, ofNone, hsSurfaceTakes, 27, false, ""},
    {"CtrlCCopies", kC, 0, C, vmDesign, kfOther, ofNone, hsSurfaceTakes, 26, true, "surface"},
    {"CtrlDDuplicates", kD, 0, C, vmDesign, kfOther, ofNone, hsSurfaceTakes, 26, true, "surface"},
    {"SurfaceDeclines", kA, 0, C, vmDesign, kfOther, ofNone, hsNone, 26, false, "surface"},
    {"EscToSurface", kEsc, 0, 0, vmDesign, kfOther, ofNone, hsSurfaceTakes, 26, true,
     "esc-overlays,inspector-esc,surface"},
    {"CtrlBIsNothing", 66, 0, C, vmDesign, kfOther, ofNone, hsSurfaceTakes, 27, false, ""},
    {"ArrowInCodeModeNotSurface", kLeft, 0, 0, vmCode, kfOther, ofNone, hsSurfaceTakes, 27, false, "editor"},
};
// Escape in design view shows the full chain: overlays decline, the inspector is asked, and the
// surface gets it last. Rule 25 sits between the two and stops keys while an inspector editor has
// the focus, so an arrow there never reaches the surface even though hsSurfaceTakes is set. Ctrl+B
// shows that the surface is not offered every key.
INSTANTIATE_TEST_SUITE_P(Design, KeyMapRules, ::testing::ValuesIn(kDesignCases), CaseName);

// ---------------------------------------------------------------- on a bound IDE form

// What the dialogs would answer, without windows.
class TScriptedDialogs : public TIDEDialogAnswerer {
public:
  // These two asks are not scripted: whoever reaches them gets an empty answer and no window
  // opens.
  std::optional<TIDENewUnitAnswer> AskNewUnit(TComponent*, TIDETheme*) override { return std::nullopt; }
  std::optional<QString> AskRenameUnit(TComponent*, TIDETheme*, const QString&) override { return std::nullopt; }
  // Acts like a user who changes options while the dialog is open. Each value is written before
  // its callback is invoked, so a handler that reads the theme or the request finds the new value
  // already there.
  void ShowOptions(TComponent*, TIDEOptionsRequest& ARequest) override {
    ++OptionsShown;
    // A request without a theme is still counted as shown, but nothing is switched and no theme
    // callback runs.
    if (DarkInOptions && ARequest.Theme) {
      ARequest.Theme->SetDarkMode(true);
      ARequest.OnThemeChanged.Invoke(nullptr);
    }
    // A negative value leaves autosave alone; 0 is a real setting and would be passed on.
    if (AutosaveInOptions >= 0) {
      ARequest.AutosaveSeconds = AutosaveInOptions;
      ARequest.OnAutosaveChanged.Invoke(nullptr);
    }
  }
  // Keeps the text the form proposes, then gives the scripted answer. Find is empty by default, so
  // a test that does not set it gets no search.
  std::optional<TIDEFindInFilesAnswer> AskFindInFiles(TComponent*, TIDETheme*, const QString& AInitial) override {
    FindInitial = AInitial;
    return Find;
  }
  // Notes which unit the form said was active before answering, so a test can check both what was
  // passed in and what the form did with the answer.
  std::optional<int> AskUnit(TComponent*, TIDETheme*, TIDEProject*, int AActiveIndex) override {
    UnitAskedWithActive = AActiveIndex;
    return Unit;
  }

  int OptionsShown = 0;
  bool DarkInOptions = false;
  int AutosaveInOptions = -1;
  QString FindInitial;
  std::optional<TIDEFindInFilesAnswer> Find;
  // Starts at -1, so a test that expects no unit search can check that the value is still there.
  int UnitAskedWithActive = -1;
  std::optional<int> Unit;
};

// Several tests depend on the exact layout: the second line is "begin" with five letters, which
// puts its end at caret {1, 5}, the third is an indented statement, and "begin" occurs once, which
// the search test counts.
const char* const kMainCode = "var s: string;\r\nbegin\r\n  s := 'Hi';\r\n  s := s + '!';\r\n  Form1.Show;\r\nend.\r\n";

// The demo project with a third unit, on a shown form.
class FormKeys : public FormFixture {
protected:
  // Builds the project on its own, hands it over as JSON and then works on the copy the engine
  // loaded, so pointers into source are not the documents under test. Settings and toasts are
  // cleared and the dialog answerer is installed before the bind, so that nothing from an earlier
  // test is picked up and no real dialog can open.
  void SetUp() override {
    FormFixture::SetUp();
    ResetSettingsForTesting();
    AppToastService().ClearHistory();
    // The earlier answerer is kept for TearDown. Dialogs is a member of this fixture, so it must
    // be uninstalled before the fixture goes away.
    FPrevious = IDEDialogs::SetAnswerer(&Dialogs);
    TIDEProject source;
    AddUnit(source, QStringLiteral("MAIN"), ukCode, QString::fromLatin1(kMainCode));
    TIDEDocument* form = AddUnit(source, QStringLiteral("Form1"), ukForm, DemoForm1Code());
    // A form unit has its design text beside its code; without this the unit would be a form with
    // nothing to load.
    form->ContentDes().SetText(DemoForm1FormText());
    AddUnit(source, QStringLiteral("Unit2"), ukCode, QStringLiteral("begin\r\n  // two\r\nend.\r\n"));
    Form()->SetBounds(0, 0, 1280, 760);
    Form()->Show();
    BindDemo(ProjectToJson(&source));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests and helpers can
    // use the engine and its project without checking them again.
    ASSERT_TRUE(Engine() && Engine()->Project());
    ASSERT_EQ(Engine()->Project()->Count(), 3);
    // Sets the active unit in the model first and reloads the window after it, so each test begins
    // with MAIN in the code editor.
    Engine()->Project()->SetActiveIndex(0);
    FForm->ReloadUI();
    // Press works with the window's focus widget, so the window is activated and its pending
    // events are run before the test starts.
    FForm->Peer()->activateWindow();
    PumpEvents();
  }
  // The form is detached while the scripted answerer is still in place. Settings are reset last,
  // so that a stored dark theme or autosave time does not reach the next test.
  void TearDown() override {
    DetachForm();
    IDEDialogs::SetAnswerer(FPrevious);
    FormFixture::TearDown();
    ResetSettingsForTesting();
  }

  // The project creates the document and this fills it in. Ids are made from the name: "Form1"
  // gives "G-Form1" for the code and, for a form, "G-Form1-dfm" for the design. Two units of the
  // same name would share their ids, so names must differ.
  static TIDEDocument* AddUnit(TIDEProject& AProject, const QString& AName, TIDEUnitKind AKind, const QString& ACode) {
    TIDEDocument* doc = AProject.AddDocument();
    doc->Name = AName;
    doc->ModName = AName.toUpper();
    doc->Kind = AKind;
    doc->GuidCod = QStringLiteral("G-") + AName;
    if (AKind == ukForm) doc->GuidDes = QStringLiteral("G-") + AName + QStringLiteral("-dfm");
    doc->ContentCod().SetText(ACode);
    return doc;
  }
  TIDEDocument* Doc(int AIndex) const { return Engine()->Project()->GetDocument(AIndex); }
  int ActiveIndex() const { return Engine()->Project()->ActiveIndex(); }
  QString CodeText() const { return FForm->Editor()->GetContent(); }

  // Focuses the control and sends a key press and its release to the widget that took the focus,
  // as the window system would.
  void Press(TControl* AFocus, int AQtKey, Qt::KeyboardModifiers AMods = Qt::NoModifier, const QString& AText = {}) {
    // The window is the fallback target when no widget inside it has the focus.
    QWidget* target = FForm->Peer();
    if (!AFocus) {
      // The key goes to the window itself.
      if (QWidget* w = FForm->Peer()->focusWidget()) w->clearFocus();
    } else {
      // The memo takes the focus as a widget (a click would give it).
      if (AFocus->CanFocus())
        AFocus->SetFocus();
      else
        AFocus->Peer()->setFocus(Qt::OtherFocusReason);
      // Lets the focus change settle before it is read back. The widget that ends up with the
      // focus can be a child of the control's own widget, and the key has to go there.
      QApplication::processEvents();
      if (QWidget* w = FForm->Peer()->focusWidget()) target = w;
    }
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    QKeyEvent down(QEvent::KeyPress, AQtKey, AMods, AText);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, AQtKey, AMods, AText);
    QApplication::sendEvent(target, &up);
    // Runs work that the key queued, so the caller's checks see the final state.
    QApplication::processEvents();
  }
  // Gives the focus to the code memo first, even when an overlay is in front of it. The overlay
  // tests rely on this to aim keys at the code below.
  void PressInEditor(int AQtKey, Qt::KeyboardModifiers AMods = Qt::NoModifier, const QString& AText = {}) {
    Press(FForm->Editor()->Memo(), AQtKey, AMods, AText);
  }
  // The key map's answer for a key the window gets with the focus where it is.
  bool Consumed(quint16 AKey, TShiftState AShift = {}, QChar AChar = {}) {
    // This is no dry run: ProcessKeyDown carries out whatever the key is mapped to. The key counts
    // as consumed when both copies come back cleared.
    quint16 key = AKey;
    QChar ch = AChar;
    // Keys for a memo are mapped by the memo's route.
    TObject* sender = FForm.get();
    // Without an active memo the cast gives null and the form stays the sender.
    if (auto* memo = dynamic_cast<TSyntaxMemo*>(FForm->ActiveControl())) sender = memo;
    FForm->ProcessKeyDown(sender, key, ch, AShift);
    return key == 0 && ch.isNull();
  }
  // Looks for the exact text anywhere in the history, however old. A test that expects the same
  // toast a second time has to clear the history in between.
  bool HasToast(const QString& AText) const {
    for (const auto& r : AppToastService().History())
      if (r.Text == AText) return true;
    return false;
  }
  // Needs the form loaded in the designer. The control is placed directly rather than by a mouse
  // click, so the surface is then told to hook it and the form to record the change, which also
  // marks the unit dirty. The buttons are named qvButton1, qvButton2 and so on.
  TControl* PlaceButton() {
    TControl* b = FForm->Designer()->PlaceControl(QStringLiteral("TqvButton"), {40, 40}, Engine()->Catalog());
    FForm->DesignView()->HookControls();
    FForm->DesignerChanged(FForm->DesignView());
    return b;
  }

  TScriptedDialogs Dialogs;

private:
  TIDEDialogAnswerer* FPrevious = nullptr;
};

TEST_F(FormKeys, LoadingUnitsMarksNothingDirtyAndUndoStaysInTheUnit) {
  EXPECT_EQ(CodeText(), QString::fromLatin1(kMainCode));
  EXPECT_FALSE(Doc(0)->IsDirty());
  // Row and column count from 0: row 1 is "begin" and column 5 its end, so the typed x gives
  // "beginx".
  FForm->Editor()->Memo()->SetCaretPos({1, 5});
  PressInEditor(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  EXPECT_TRUE(CodeText().startsWith(QStringLiteral("var s: string;\r\nbeginx")));
  EXPECT_TRUE(Doc(0)->IsDirty());
  // The document already has the typed text while the unit is still open, without a save or a
  // switch.
  EXPECT_TRUE(EditorCodeText(Doc(0)).contains(QStringLiteral("beginx")));

  FForm->ActivateUnit(FForm->Units(), 2);
  EXPECT_EQ(ActiveIndex(), 2);
  EXPECT_EQ(CodeText(), QStringLiteral("begin\r\n  // two\r\nend.\r\n"));
  EXPECT_FALSE(Doc(2)->IsDirty());
  // Ctrl+Z right after the switch must find nothing to undo here. If the edit in MAIN or the
  // loading of Unit2 were in the undo history, this text would change or become empty.
  PressInEditor(Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
  EXPECT_EQ(CodeText(), QStringLiteral("begin\r\n  // two\r\nend.\r\n"));
  EXPECT_FALSE(Doc(2)->IsDirty());

  // Switching back shows the edited text, not the one first loaded, because the edit lives in the
  // document.
  FForm->TabsTabChange(FForm.get(), 0);
  EXPECT_TRUE(CodeText().contains(QStringLiteral("beginx")));
  EXPECT_EQ(FForm->ViewMode(), vmCode);
}

// Walks Form1 from design to code, form text, design, code and design again, and checks at the end
// that showing a unit in another way does not count as an edit. MAIN, which has just code, stays
// where it is.
TEST_F(FormKeys, F12AndAltF12SwitchTheViewsOfAFormUnitOnly) {
  PressInEditor(Qt::Key_F12);
  EXPECT_EQ(FForm->ViewMode(), vmCode);  // a code unit has no design
  FForm->ActivateUnit(FForm->Units(), 1);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);  // a form opens on its design
  Press(nullptr, Qt::Key_F12);
  ASSERT_EQ(FForm->ViewMode(), vmCode);
  EXPECT_TRUE(FForm->Editor()->Visible());
  EXPECT_FALSE(FForm->DesignView()->Visible());
  PressInEditor(Qt::Key_F12, Qt::AltModifier);
  EXPECT_EQ(FForm->ViewMode(), vmDesignCode);
  EXPECT_TRUE(FForm->DfmEditor()->Visible());
  EXPECT_FALSE(FForm->Editor()->Visible());
  EXPECT_TRUE(FForm->DfmEditor()->GetContent().startsWith(QStringLiteral("object Form1: TForm1")));
  Press(FForm->DfmEditor()->Memo(), Qt::Key_F12, Qt::AltModifier);
  EXPECT_EQ(FForm->ViewMode(), vmDesign);
  EXPECT_TRUE(FForm->DesignView()->Visible());
  EXPECT_FALSE(FForm->DfmEditor()->Visible());
  Press(nullptr, Qt::Key_F12);
  EXPECT_EQ(FForm->ViewMode(), vmCode);
  Press(nullptr, Qt::Key_F12);
  EXPECT_EQ(FForm->ViewMode(), vmDesign);
  EXPECT_FALSE(Doc(1)->IsDirty());
  // The mode is remembered per unit.
  FForm->ActivateUnit(FForm->Units(), 0);
  EXPECT_EQ(FForm->ViewMode(), vmCode);
  FForm->ActivateUnit(FForm->Units(), 1);
  EXPECT_EQ(FForm->ViewMode(), vmDesign);
}

struct TViewKeyCase {
  const char* Name;
  int Unit;  // 0 MAIN (code), 1 Form1
  TIDEViewMode From;
  bool Alt;  // Alt+F12, else F12
  TIDEViewMode To;
};

void PrintTo(const TViewKeyCase& c, std::ostream* os) { *os << c.Name; }

// Adds the parameter through WithParamInterface because FormKeys already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class FormViewKeys : public FormKeys, public ::testing::WithParamInterface<TViewKeyCase> {};

TEST_P(FormViewKeys, SwitchTheView) {
  const TViewKeyCase& c = GetParam();
  FForm->ActivateUnit(FForm.get(), c.Unit);
  FForm->ChangeViewMode(FForm.get(), c.From);
  // Checks the starting point, so a wrong result after the key is not blamed on the key. A code
  // unit ends up in vmCode whatever mode was asked for.
  ASSERT_EQ(FForm->ViewMode(), c.Unit == 0 ? vmCode : c.From);
  Press(nullptr, Qt::Key_F12, c.Alt ? Qt::AltModifier : Qt::NoModifier);
  EXPECT_EQ(FForm->ViewMode(), c.To);
  // The three panes share one place, so exactly the one that belongs to the mode may be visible.
  EXPECT_EQ(FForm->Editor()->Visible(), c.To == vmCode);
  EXPECT_EQ(FForm->DesignView()->Visible(), c.To == vmDesign);
  EXPECT_EQ(FForm->DfmEditor()->Visible(), c.To == vmDesignCode);
  EXPECT_FALSE(Doc(c.Unit)->IsDirty());
}

// F12 swaps code and design and leads from the form text to the design. Alt+F12 leads to the form
// text from either of the others and from there to the design. A code unit ignores both.
const TViewKeyCase kViewKeyCases[] = {
    {"CodeUnitF12", 0, vmCode, false, vmCode},
    {"CodeUnitAltF12", 0, vmCode, true, vmCode},
    {"FormCodeF12", 1, vmCode, false, vmDesign},
    {"FormDesignF12", 1, vmDesign, false, vmCode},
    {"FormTextF12", 1, vmDesignCode, false, vmDesign},
    {"FormCodeAltF12", 1, vmCode, true, vmDesignCode},
    {"FormDesignAltF12", 1, vmDesign, true, vmDesignCode},
    {"FormTextAltF12", 1, vmDesignCode, true, vmDesign},
};
INSTANTIATE_TEST_SUITE_P(Views, FormViewKeys, ::testing::ValuesIn(kViewKeyCases),
                         [](const ::testing::TestParamInfo<TViewKeyCase>& i) { return std::string(i.param.Name); });

TEST_F(FormKeys, CtrlSlashCommentsInTheEditorAndOpensTheReferenceElsewhere) {
  FForm->Editor()->Memo()->SetCaretPos({2, 0});
  PressInEditor(Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("/"));
  // Either place for the comment mark is accepted, before the indentation or after it.
  EXPECT_TRUE(CodeText().contains(QStringLiteral("\r\n//  s := 'Hi';")) || CodeText().contains(QStringLiteral("\r\n  // s := 'Hi';")))
      << CodeText().toStdString();
  // The overlay need not exist before it is first opened, so a null result counts as not shown.
  TFrameHelpText* help = FindHelpTextOverlay(FForm.get());
  EXPECT_TRUE(!help || !help->Visible());

  // The filter is a text field but no code editor, so the same key now opens the reference instead
  // of commenting a line.
  Press(FForm->Units()->EdtFilter, Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("/"));
  help = FindHelpTextOverlay(FForm.get());
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->Visible());
  Press(nullptr, Qt::Key_Escape);
  EXPECT_FALSE(help->Visible());
}

TEST_F(FormKeys, KeysTypedIntoAPanelFieldStayThere) {
  const QString before = CodeText();
  Press(FForm->Units()->EdtFilter, Qt::Key_Tab);
  EXPECT_EQ(CodeText(), before);  // no indented hidden code
  PressInEditor(Qt::Key_Tab);
  EXPECT_NE(CodeText(), before);  // the editor's own Tab indents

  FForm->ActivateUnit(FForm->Units(), 1);
  FForm->ChangeViewMode(FForm.get(), vmDesign);
  TControl* button = PlaceButton();
  ASSERT_TRUE(button);
  FForm->Designer()->SelectControl(button);
  FForm->DesignView()->RefreshSelection();
  // The loop takes the first TEdit among the palette's components as its filter field; a TEdit
  // created before it would be picked instead.
  TEdit* filter = nullptr;
  for (int i = 0; i < FForm->Palette()->ComponentCount() && !filter; ++i)
    filter = dynamic_cast<TEdit*>(FForm->Palette()->Components(i));
  ASSERT_TRUE(filter);
  // The same key is sent twice with the button selected both times. In the filter it may edit just
  // the filter's text; sent to the window it deletes the button.
  Press(filter, Qt::Key_Delete);
  EXPECT_TRUE(FForm->Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1")));
  Press(nullptr, Qt::Key_Delete);
  EXPECT_FALSE(FForm->Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1")));
  EXPECT_TRUE(Doc(1)->IsDirty());
  // Nothing selected: Delete is left alone.
  EXPECT_FALSE(Consumed(IDEKeys::kDelete));
}

TEST_F(FormKeys, EditorKeysNeedTheWorkspaceShown) {
  const QString before = CodeText();
  // The view mode alone does not decide: the unit is in code view throughout, yet the window's Tab
  // must not indent code that the version control page hides.
  FForm->ActivityChange(FForm.get(), avVersionControl);
  ASSERT_TRUE(FForm->GitHost() && FForm->GitHost()->Visible());
  Press(nullptr, Qt::Key_Tab);
  EXPECT_EQ(CodeText(), before);
  FForm->ActivityChange(FForm.get(), avUnits);
  Press(nullptr, Qt::Key_Tab);
  EXPECT_NE(CodeText(), before);  // with the workspace back, the window's Tab goes to the editor
}

TEST_F(FormKeys, ArrowsInAnInspectorEditorNeverMoveTheControl) {
  FForm->ActivateUnit(FForm->Units(), 1);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);
  TControl* button = PlaceButton();
  ASSERT_TRUE(button);
  FForm->Designer()->SelectControl(button);
  FForm->DesignView()->RefreshSelection();
  const float x = button->Position()->X();
  Press(nullptr, Qt::Key_Right);  // the design keyboard nudges the selection
  EXPECT_GT(button->Position()->X(), x);
  // Measured after the nudge, so that the later comparison shows whether the keys sent to the
  // inspector's edit moved the button any further.
  const float moved = button->Position()->X();
  const int row = FForm->Inspector()->PropertyRow(QStringLiteral("Text"));
  ASSERT_GE(row, 0);
  FForm->Inspector()->OpenEditor(row);
  ASSERT_TRUE(FForm->Inspector()->OverlayEdit());
  // Left and Delete both mean something to the design surface. With the focus in the inspector's
  // edit they belong to its text, so the button keeps its place and still exists.
  Press(FForm->Inspector()->OverlayEdit(), Qt::Key_Left);
  Press(FForm->Inspector()->OverlayEdit(), Qt::Key_Delete);
  EXPECT_EQ(button->Position()->X(), moved);
  EXPECT_TRUE(FForm->Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1")));
}

TEST_F(FormKeys, StructureNodesPickedInCodeViewFindTheirControlsAgain) {
  FForm->ActivateUnit(FForm.get(), 1);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);
  TControl* button = PlaceButton();
  ASSERT_TRUE(button);
  // Turns null once the control is freed, which makes the reload visible. After StructureSelect
  // the plain pointer must not be used any more; the test goes on with the designer's selection.
  TWeakRef<TControl> old(button);
  Press(nullptr, Qt::Key_F12);
  ASSERT_EQ(FForm->ViewMode(), vmCode);
  // The structure still lists the button; picking it reloads the design, which frees the control
  // the tree held: the one with its name is selected.
  FForm->StructureSelect(FForm.get(), button);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);
  TControl* now = FForm->Designer()->Selected();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->Name(), QStringLiteral("qvButton1"));
  EXPECT_FALSE(old);  // the control the tree held was freed by the reload

  // Delete from the tree in code view removes what was selected, not nothing.
  Press(nullptr, Qt::Key_F12);
  ASSERT_EQ(FForm->ViewMode(), vmCode);
  FForm->DesignerDelete(FForm.get());
  EXPECT_EQ(FForm->ViewMode(), vmDesign);
  EXPECT_FALSE(FForm->Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1")));
  EXPECT_TRUE(Doc(1)->IsDirty());
}

TEST_F(FormKeys, CtrlSSavesFromTheEditorAndFromAPanelField) {
  QList<int> saved;
  // Records the index of the unit to save instead of saving it.
  Engine()->Commands()->OnSave = [&saved](int AIndex) { saved << AIndex; };
  // Ctrl+S arrives with control character 0x13, 19, S being the 19th letter. If the key were not
  // consumed this text could be typed into the memo, hence the check that the code is unchanged.
  PressInEditor(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
  EXPECT_EQ(saved, QList<int>{0});
  EXPECT_EQ(CodeText(), QString::fromLatin1(kMainCode));  // nothing typed
  // The recorder does not report a finished save, so the busy state is cleared by hand before the
  // next one is asked for.
  FForm->SetPersistBusy(false);
  Press(FForm->Units()->EdtFilter, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
  EXPECT_EQ(saved.size(), 2);
  EXPECT_TRUE(FForm->Units()->EdtFilter->Text().isEmpty());
}

TEST_F(FormKeys, PaletteInspectorAndAccessLeadWhereTheyShould) {
  FForm->ActivateUnit(FForm.get(), 1);
  Press(nullptr, Qt::Key_F12);
  ASSERT_EQ(FForm->ViewMode(), vmCode);
  // A palette class picked in code view arms the design surface and shows it.
  const int item = FForm->Palette()->ListedClassNames().indexOf(QStringLiteral("TqvButton"));
  ASSERT_GE(item, 0);
  // Selecting the item does not stand for a click here, so the pick itself is reported to the form
  // in the next step. The index from ListedClassNames is used as the list's item index, so both
  // must keep the same order.
  FForm->Palette()->List()->SetItemIndex(item);
  FForm->PaletteClassPicked(FForm->Palette());
  EXPECT_EQ(FForm->ViewMode(), vmDesign);
  EXPECT_EQ(FForm->DesignView()->PendingClass(), QStringLiteral("TqvButton"));
  // Disarms the surface again, so the steps below start without a class waiting to be placed.
  FForm->DesignView()->ClearPendingClass();

  // An event created in the inspector jumps to its new handler in the code.
  TControl* button = PlaceButton();
  ASSERT_TRUE(button);
  FForm->Designer()->SelectControl(button);
  FForm->DesignView()->RefreshSelection();
  const int row = FForm->Inspector()->EventRow(QStringLiteral("OnClick"));
  ASSERT_GE(row, 0);
  // The handler's name is the control's name followed by the event's: qvButton1 and OnClick give
  // qvButton1OnClick.
  FForm->Inspector()->BindEventHandler(row, true);
  EXPECT_EQ(FForm->ViewMode(), vmCode);
  EXPECT_TRUE(EditorCodeText(Doc(1)).contains(QStringLiteral("procedure qvButton1OnClick(Sender: TObject);")));

  // Access from the design surface shows the form's access snippet.
  Press(nullptr, Qt::Key_F12);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);
  FForm->DesignerAccess(FForm->DesignView());
  ASSERT_TRUE(FForm->SnippetModal());
  EXPECT_TRUE(FForm->SnippetModal()->Visible());
}

TEST_F(FormKeys, InspectorChangesReachTheDocument) {
  FForm->ActivateUnit(FForm.get(), 1);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);
  TControl* button = PlaceButton();
  ASSERT_TRUE(button);
  // Placing the button has already marked the unit dirty; without this the checks below would pass
  // whatever InspectorChanged does.
  Doc(1)->ClearDirty();
  // Changes the control behind the inspector's back. It is InspectorChanged that has to write the
  // new width into the unit's form text.
  button->SetWidth(150);
  FForm->InspectorChanged(FForm.get());
  EXPECT_TRUE(Doc(1)->IsDirty());
  EXPECT_TRUE(Doc(1)->ContentDes().Text().contains(QStringLiteral("Width = 150"))) << Doc(1)->ContentDes().Text().toStdString();
  // A change the design surface reports goes through the design session likewise.
  Doc(1)->ClearDirty();
  // Nothing has changed since the last call, yet the unit becomes dirty again: the report itself
  // counts, not a comparison of the texts.
  FForm->DesignerChanged(FForm.get());
  EXPECT_TRUE(Doc(1)->IsDirty());
}

TEST_F(FormKeys, TypingInTheFormTextMarksTheUnitDirty) {
  FForm->ActivateUnit(FForm.get(), 1);
  Press(nullptr, Qt::Key_F12, Qt::AltModifier);
  ASSERT_EQ(FForm->ViewMode(), vmDesignCode);
  EXPECT_FALSE(Doc(1)->IsDirty());  // loading the text changed nothing
  // The start of the second line, just inside the object's header, so the typed line becomes one
  // of the form's own properties.
  FForm->DfmEditor()->Memo()->SetCaretPos({1, 0});
  // Typed one character at a time, as a user would. The \r is sent as the Return key, which pushes
  // the old line down; the other characters go as text with key code 0.
  for (QChar c : QStringLiteral("  Tag = 7\r"))
    Press(FForm->DfmEditor()->Memo(), c == u'\r' ? int(Qt::Key_Return) : 0, Qt::NoModifier, QString(c));
  EXPECT_TRUE(Doc(1)->IsDirty());
  EXPECT_TRUE(Doc(1)->ContentDes().Text().contains(QStringLiteral("Tag = 7"))) << Doc(1)->ContentDes().Text().toStdString();
  // Going to the design loads the typed text, so the new value arrives in the live form.
  Press(FForm->DfmEditor()->Memo(), Qt::Key_F12, Qt::AltModifier);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);
  EXPECT_EQ(FForm->Designer()->EditForm()->Tag(), 7);
}

TEST_F(FormKeys, DesignUndoAndRedoAnswerWithoutHistory) {
  FForm->ActivateUnit(FForm->Units(), 1);
  FForm->ChangeViewMode(FForm.get(), vmDesign);
  Press(nullptr, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(HasToast(QStringLiteral("Nothing to undo.")));
  Press(nullptr, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(HasToast(QStringLiteral("Nothing to redo.")));
  // Records the state that undo returns to. PlaceButton does not do this itself, so without the
  // call Ctrl+Z would have no step to take back.
  FForm->DesignBeforeEdit(FForm->DesignView());
  ASSERT_TRUE(PlaceButton());
  Press(nullptr, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(FForm->Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1")));
  Press(nullptr, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(FForm->Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1")));

  // Another unit in between: the form's history is gone, the button stays.
  FForm->DesignBeforeEdit(FForm->DesignView());
  TControl* second = PlaceButton();
  ASSERT_TRUE(second);
  FForm->ActivateUnit(FForm->Units(), 0);
  FForm->ActivateUnit(FForm->Units(), 1);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);
  // "Nothing to undo." is already in the history from the start of this test; without clearing it
  // the next check would pass without a new toast.
  AppToastService().ClearHistory();
  Press(nullptr, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(HasToast(QStringLiteral("Nothing to undo.")));
  // The second button is qvButton2, because the redo above brought qvButton1 back.
  EXPECT_TRUE(FForm->Designer()->EditForm()->FindComponent(QStringLiteral("qvButton2")));
}

TEST_F(FormKeys, DoubleClickedButtonGetsOneClickHandler) {
  FForm->ActivateUnit(FForm->Units(), 1);
  FForm->ChangeViewMode(FForm.get(), vmDesign);
  TControl* button = PlaceButton();
  ASSERT_TRUE(button);
  FForm->Designer()->SelectControl(button);
  FForm->DesignerDefaultEvent(FForm->DesignView());
  EXPECT_EQ(FForm->ViewMode(), vmCode);
  const QString proc = QStringLiteral("procedure qvButton1OnClick(Sender: TObject);");
  EXPECT_EQ(EditorCodeText(Doc(1)).count(proc), 1) << EditorCodeText(Doc(1)).toStdString();
  // The link from control and event to the handler is kept in the unit's events content, apart
  // from the code, so both are checked.
  EXPECT_EQ(GetEventBinding(&Doc(1)->ContentEvents(), QStringLiteral("qvButton1"), QStringLiteral("OnClick")),
            QStringLiteral("qvButton1OnClick"));
  EXPECT_TRUE(Doc(1)->IsDirty());

  Press(nullptr, Qt::Key_F12);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);
  // Going through code view and back can rebuild the form, so the button is looked up by name and
  // the earlier pointer is not used again.
  TControl* again = dynamic_cast<TControl*>(FForm->Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1")));
  ASSERT_TRUE(again);
  FForm->Designer()->SelectControl(again);
  // The second call finds the handler that is already bound and must not add another, so the count
  // stays at 1.
  FForm->DesignerDefaultEvent(FForm->DesignView());
  EXPECT_EQ(EditorCodeText(Doc(1)).count(proc), 1);
}

TEST_F(FormKeys, OverlayTakesItsKeysAndSwallowsThoseBelow) {
  TFrameConfirmModal* confirm = FForm->EnsureConfirmModal();
  ASSERT_TRUE(confirm);
  confirm->ShowAsk(QStringLiteral("Question"), QStringLiteral("Sure?"), QStringLiteral("Yes"));
  ASSERT_TRUE(confirm->Visible());
  const QString before = CodeText();
  // The focus is put into the memo under the modal on purpose: both a plain letter and Tab, which
  // the editor would otherwise take, have to be swallowed.
  PressInEditor(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  PressInEditor(Qt::Key_Tab);
  EXPECT_EQ(CodeText(), before);
  // Swallowed rather than run: F9 counts as consumed, and the question is still open afterwards.
  EXPECT_TRUE(Consumed(IDEKeys::kF9));
  EXPECT_TRUE(confirm->Visible());
  // Enter answers the modal although the memo has the focus. Once it is closed, typing reaches the
  // code again.
  PressInEditor(Qt::Key_Return);
  EXPECT_FALSE(confirm->Visible());
  PressInEditor(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  EXPECT_NE(CodeText(), before);
}

TEST_F(FormKeys, SnippetAndAlertKeepTheirOwnKeys) {
  TFrameSnippetModal* snippet = FForm->EnsureSnippetModal();
  ASSERT_TRUE(snippet);
  snippet->ShowSnippet(QStringLiteral("Access"), QStringLiteral("Form1.Show;"));
  ASSERT_TRUE(snippet->Visible());
  TShiftState ctrl;
  ctrl.Include(ssCtrl);
  // Its text field gets Ctrl+A and Ctrl+C; the code editor under it gets nothing.
  snippet->MemoSnippet->Peer()->setFocus(Qt::OtherFocusReason);
  PumpEvents();
  // With the focus in the modal's own field these keys come back untouched, so the field can
  // handle them itself.
  EXPECT_FALSE(Consumed(IDEKeys::kA, ctrl));
  EXPECT_FALSE(Consumed(IDEKeys::kC, ctrl));
  const QString before = CodeText();
  // PressInEditor moves the focus from the modal's field to the memo below, so the same modal now
  // swallows the keys instead of leaving them.
  PressInEditor(Qt::Key_Delete);
  PressInEditor(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(CodeText(), before);
  PressInEditor(Qt::Key_Escape);
  EXPECT_FALSE(snippet->Visible());

  TFrameAlertModal* alert = FForm->EnsureAlertModal();
  ASSERT_TRUE(alert);
  alert->ShowOk(QStringLiteral("Script exception"), QStringLiteral("Boom"));
  PressInEditor(Qt::Key_F12, Qt::AltModifier);
  EXPECT_EQ(FForm->ViewMode(), vmCode);
  Press(nullptr, Qt::Key_Return);
  EXPECT_FALSE(alert->Visible());
  alert->ShowOk(QStringLiteral("Script exception"), QStringLiteral("Boom"));
  // Shift does not keep Escape from the overlay, whereas Shift+Enter is not passed to it, as the
  // rule table shows.
  Press(nullptr, Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_FALSE(alert->Visible());
}

// Both keys are really run here. Without a session to step through they must still be consumed, so
// that nothing behind the key map handles them, and the code must not change.
TEST_F(FormKeys, F8AndF7WithoutADebugSessionAreSwallowed) {
  EXPECT_TRUE(Consumed(IDEKeys::kF8));
  EXPECT_TRUE(Consumed(IDEKeys::kF7));
  EXPECT_EQ(CodeText(), QString::fromLatin1(kMainCode));
}

TEST_F(FormKeys, OptionsDarkRepaintsAndIsStored) {
  Dialogs.DarkInOptions = true;
  Dialogs.AutosaveInOptions = 7;
  Press(nullptr, Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(","));
  EXPECT_EQ(Dialogs.OptionsShown, 1);
  EXPECT_TRUE(Engine()->Theme()->DarkMode());
  EXPECT_EQ(Engine()->Theme()->EditorBackground(), 0xFF0F141Cu);
  // The theme knowing the new colour is not enough; the open editor must have taken it over too.
  EXPECT_EQ(FForm->Editor()->Memo()->Colors().Background, 0xFF0F141Cu);
  EXPECT_TRUE(SettingsDarkTheme());
  EXPECT_EQ(SettingsAutosaveSeconds(), 7);
  QFile f(DataDir() + QStringLiteral("/settings.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Searches the raw file, so it also depends on the JSON being written without spaces around the
  // colon.
  EXPECT_TRUE(f.readAll().contains("\"theme\":\"dark\""));
}

TEST_F(FormKeys, LanguageButtonSwitchesAndTellsTheShell) {
  // Starts in upper case to show that case does not matter for the switch: one click leads to
  // "tr", the next to a lower case "en".
  AppContext().SetLanguage(QStringLiteral("EN"));
  int told = 0;
  // The event keeps a plain pointer to told, and the callback adds one for each call.
  FForm->FOnLanguageChanged = TNotifyEvent::Make(&told, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  FForm->ToolbarLanguageClick(FForm.get());
  EXPECT_EQ(AppContext().Language(), QStringLiteral("tr"));
  EXPECT_EQ(told, 1);
  FForm->ToolbarLanguageClick(FForm.get());
  EXPECT_EQ(AppContext().Language(), QStringLiteral("en"));
  EXPECT_EQ(told, 2);
}

TEST_F(FormKeys, FindInFilesWritesHitsAndEndsOnTheOutputPage) {
  Dialogs.Find = TIDEFindInFilesAnswer{QStringLiteral("begin"), false, true, ffsProject};
  FForm->Editor()->Memo()->SelectAll();
  Press(FForm->Editor()->Memo(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("F"));
  EXPECT_FALSE(Dialogs.FindInitial.isEmpty());
  // The selected text is what the form offers as the first search text, though the scripted answer
  // then searches for "begin".
  EXPECT_EQ(Dialogs.FindInitial, FForm->Editor()->SelectedText());
  const QString out = FForm->Output()->MemoOut->Text();
  EXPECT_TRUE(out.contains(QStringLiteral("--- Find in Files: \"begin\" ---"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("Unit MAIN line 2: begin")));
  EXPECT_TRUE(out.contains(QStringLiteral("Unit Form1 line 1: begin")));
  EXPECT_TRUE(out.contains(QStringLiteral("Unit Unit2 line 1: begin")));
  EXPECT_TRUE(out.contains(QStringLiteral("3 match(es) found.")));
  // The search ends on the page that has something to read: the output page when there are hits,
  // the messages page when there are none.
  EXPECT_EQ(FForm->Output()->Pages()->ActivePageIndex(), int(TFrameOutput::pgOutput));

  FForm->SearchInFiles(QStringLiteral("BEGINX"), false, false, 0);
  EXPECT_TRUE(FForm->Output()->MemoMessages->Text().contains(QStringLiteral("No matches found.")));
  EXPECT_EQ(FForm->Output()->Pages()->ActivePageIndex(), int(TFrameOutput::pgMessages));

  // Stored lines: the form's directive line is not part of its stored code.
  // Whole words, case and scope.
  FForm->Output()->Clear();
  // Whole words are on, so "Begi" does not match inside "begin". The output is cleared before each
  // search, otherwise the earlier "No matches found." would satisfy the check.
  FForm->SearchInFiles(QStringLiteral("Begi"), false, true, 0);
  EXPECT_TRUE(FForm->Output()->MemoMessages->Text().contains(QStringLiteral("No matches found.")));
  FForm->Output()->Clear();
  // Here case matters and the units spell the word in lower case, so there is no hit.
  FForm->SearchInFiles(QStringLiteral(" Begin "), true, false, 0);
  EXPECT_TRUE(FForm->Output()->MemoMessages->Text().contains(QStringLiteral("No matches found.")));
  FForm->Output()->Clear();
  // Scope 2 leaves a single hit where the whole project, scope 0, has one in each of three units.
  FForm->SearchInFiles(QStringLiteral("begin"), false, false, 2);
  EXPECT_TRUE(FForm->Output()->MemoOut->Text().contains(QStringLiteral("1 match(es) found.")));

  // At 500 hits the search stops, without a summary.
  TIDEDocument* big = Engine()->Project()->AddDocument();
  big->Name = QStringLiteral("Big");
  big->ModName = QStringLiteral("BIG");
  big->Kind = ukCode;
  QStringList lines;
  for (int i = 0; i < 600; ++i) lines << QStringLiteral("begin end;");
  big->ContentCod().SetText(lines.join(QStringLiteral("\r\n")));
  FForm->Output()->Clear();
  FForm->SearchInFiles(QStringLiteral("begin"), false, false, 0);
  // The three older units come first and use up 3 of the 500 hits, which leaves 497 of the 600
  // lines in Big.
  EXPECT_EQ(FForm->Output()->MemoOut->Text().count(QStringLiteral("Unit Big line ")), 497);
  EXPECT_TRUE(FForm->Output()->MemoMessages->Text().contains(QStringLiteral("Search stopped after 500 matches.")));
  EXPECT_FALSE(FForm->Output()->MemoOut->Text().contains(QStringLiteral("match(es) found.")));
  EXPECT_EQ(FForm->Output()->Pages()->ActivePageIndex(), int(TFrameOutput::pgOutput));
}

TEST_F(FormKeys, UnitSearchOpensTheChosenUnit) {
  // The dialog answers with index 2, so Unit2 must open, while the form is expected to have passed
  // 0, MAIN, as the active unit.
  Dialogs.Unit = 2;
  Press(nullptr, Qt::Key_F12, Qt::ControlModifier);
  EXPECT_EQ(Dialogs.UnitAskedWithActive, 0);
  EXPECT_EQ(ActiveIndex(), 2);
  EXPECT_EQ(CodeText(), QStringLiteral("begin\r\n  // two\r\nend.\r\n"));
}

TEST_F(FormKeys, FormTextThatDoesNotLoadOpensAsText) {
  // The value of Width opens a parenthesis that is never closed, so the text cannot be read as a
  // form.
  Doc(1)->ContentDes().SetText(QStringLiteral("object Form1: TForm1\r\n  Width = (\r\nend"));
  FForm->ActivateUnit(FForm->Units(), 1);
  FForm->ChangeViewMode(FForm.get(), vmDesign);
  EXPECT_TRUE(FForm->Output()->MemoMessages->Text().contains(QStringLiteral("Failed to load form DFM (Form1)")));
  // The form text is shown instead of an empty design, so the user can repair it. The unit must
  // stay clean: a failed load may not replace or mark the text.
  EXPECT_EQ(FForm->ViewMode(), vmDesignCode);
  EXPECT_TRUE(FForm->Output()->MemoMessages->Text().contains(QStringLiteral("Failed to load form DFM (Form1)")));
  EXPECT_TRUE(FForm->DfmEditor()->Visible());
  EXPECT_FALSE(FForm->DesignView()->Visible());
  EXPECT_TRUE(FForm->DfmEditor()->GetContent().contains(QStringLiteral("Width = (")));
  EXPECT_FALSE(Doc(1)->IsDirty());
}

// Before Bind and after Detach every key finds its target missing and changes nothing.
class FormKeysUnbound : public FormFixture {};

// Sends every listed key with all eight modifier combinations to a form without a project, first
// never bound, then bound and detached. That is 18 x 8 = 144 less the 4 skipped F5 combinations,
// so 140 key presses a round.
TEST_F(FormKeysUnbound, EveryKeyIsSafe) {
  TScriptedDialogs dialogs;
  dialogs.DarkInOptions = true;
  // This fixture does not install an answerer, so the test does it and puts the old one back at
  // the end, before the local dialogs object is gone.
  TIDEDialogAnswerer* previous = IDEDialogs::SetAnswerer(&dialogs);
  TFrmIDE* form = Form();
  form->Show();
  const quint16 keys[] = {IDEKeys::kF12, IDEKeys::kF9, IDEKeys::kF8, IDEKeys::kF7, IDEKeys::kF5, IDEKeys::kF11,
                          IDEKeys::kF1, IDEKeys::kS, IDEKeys::kF, IDEKeys::kZ, IDEKeys::kY, IDEKeys::kDelete,
                          IDEKeys::kEsc, IDEKeys::kEnter, IDEKeys::kLeft, IDEKeys::kComma, IDEKeys::kSlash, 9};
  for (int round = 0; round < 2; ++round) {
    for (quint16 k : keys)
      for (int mods = 0; mods < 8; ++mods) {
        if (k == IDEKeys::kF5 && (mods & 4)) continue;  // the editor's Add Watch asks for an expression
        // Declared inside the loop because ProcessKeyDown may clear them; each combination needs
        // its full key again.
        quint16 key = k;
        QChar ch;
        TShiftState shift;
        if (mods & 1) shift.Include(ssShift);
        if (mods & 2) shift.Include(ssAlt);
        if (mods & 4) shift.Include(ssCtrl);
        // An exception is turned into a failure that names the combination, and the loop goes on,
        // so one run lists all failing keys.
        try {
          form->ProcessKeyDown(form, key, ch, shift);
        } catch (...) {
          ADD_FAILURE() << "key " << k << " mods " << mods << " round " << round;
        }
      }
    // None of the view keys may have left a mode behind; without a unit the form stays in code
    // view.
    EXPECT_EQ(form->ViewMode(), vmCode);
    EXPECT_EQ(dialogs.UnitAskedWithActive, -1);  // no unit search without a project
    // Bound once, then detached: the same again.
    BindDemo();
    DetachForm();
  }
  IDEDialogs::SetAnswerer(previous);
}

}  // namespace
