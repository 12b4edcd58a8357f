// The IDE window's keyboard map: the rules against a recording host (one table per rule group),
// then real key presses on a bound IDE form.
#include "ide/workbench/form/keymap.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <ostream>

using namespace IDEKeys;

namespace {

class TRecordingKeyHost : public IIDEKeyHost {
public:
  TIDEKeyState State;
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
  void KeyToDesignSurface(quint16& AKey, QChar&, TShiftState) override {
    Calls << QStringLiteral("surface");
    if (SurfaceTakes) AKey = 0;
  }
  void KeyCommand(TIDEKeyCommand ACommand) override { Calls << QStringLiteral("cmd%1").arg(int(ACommand)); }
};

QString Cmd(TIDEKeyCommand c) { return QStringLiteral("cmd%1").arg(int(c)); }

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

void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.Name; }

TShiftState Mods(int m) {
  TShiftState s;
  if (m & 1) s.Include(ssShift);
  if (m & 2) s.Include(ssAlt);
  if (m & 4) s.Include(ssCtrl);
  return s;
}

class KeyMapRules : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(KeyMapRules, DecideInOrder) {
  const TKeyCase& c = GetParam();
  TRecordingKeyHost host;
  host.State.ViewMode = c.Mode;
  host.State.Focus = c.Focus;
  host.State.Overlay = c.Overlay;
  host.State.WorkspaceShown = !(c.Setup & hsNoWorkspace);
  host.State.CloudQueryActive = c.Setup & hsCloudActive;
  host.State.DesignEditFocused = c.Setup & hsDesignEdit;
  host.EscTaken = c.Setup & hsEscTaken;
  host.EnterTaken = c.Setup & hsEnterTaken;
  host.EditorTakes = c.Setup & hsEditorTakes;
  host.Deletes = c.Setup & hsDeletes;
  host.InspectorEsc = c.Setup & hsInspectorEsc;
  host.SurfaceTakes = c.Setup & hsSurfaceTakes;
  quint16 key = c.Key;
  QChar ch = c.Char ? QChar(c.Char) : QChar();
  const int rule = ProcessIDEKey(host, key, ch, Mods(c.Mods));
  EXPECT_EQ(rule, c.Rule);
  if (c.Consumed) {
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(ch.isNull());
  } else {
    EXPECT_EQ(key, c.Key);
    EXPECT_EQ(ch, c.Char ? QChar(c.Char) : QChar());
  }
  QString calls = QString::fromLatin1(c.Calls);
  for (int i = 0; i <= int(kcFocusInspector); ++i)
    calls.replace(QStringLiteral("{%1}").arg(i), Cmd(TIDEKeyCommand(i)));
  EXPECT_EQ(host.Calls.join(QLatin1Char(',')), calls);
}

std::string CaseName(const ::testing::TestParamInfo<TKeyCase>& info) { return info.param.Name; }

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
INSTANTIATE_TEST_SUITE_P(Design, KeyMapRules, ::testing::ValuesIn(kDesignCases), CaseName);

}  // namespace
