#include "ide/workbench/form/keymap.h"

using namespace IDEKeys;

namespace {

struct TKeyPress {
  quint16& Key;
  QChar& Char;
  bool Ctrl, Alt, Shift;

  bool Plain() const { return !Ctrl && !Alt && !Shift; }
  int Consume(int ARule) {
    Key = 0;
    Char = QChar();
    return ARule;
  }
};

bool IsArrow(quint16 AKey) { return AKey >= kLeft && AKey <= kDown; }

}  // namespace

int ProcessIDEKey(IIDEKeyHost& AHost, quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  TKeyPress k{AKey, AKeyChar, AShift.Contains(ssCtrl), AShift.Contains(ssAlt), AShift.Contains(ssShift)};
  const TIDEKeyState s = AHost.KeyState();
  const bool inEditor = s.Focus == kfCodeEditor || s.Focus == kfDfmEditor || s.Focus == kfSqlMemo;
  const bool covered = s.Overlay == ofOwnField || s.Overlay == ofUnder;

  // 1. Ctrl+/ comments in the editor that has the focus (unless an overlay covers it), anywhere
  // else it opens the shortcut reference.
  if (k.Ctrl && !k.Shift && !k.Alt && (k.Key == kSlash || k.Char == u'/')) {
    AHost.KeyCommand(inEditor && !covered ? kcToggleComment : kcShortcutReference);
    return k.Consume(1);
  }
  // 2, 3. Esc and Enter close or answer what is shown over the window.
  if (k.Key == kEsc && AHost.KeyEscapeToOverlays()) return k.Consume(2);
  if (k.Key == kEnter && k.Plain() && AHost.KeyEnterToOverlays()) return k.Consume(3);
  // 4. An overlay takes its own keys; what it covers gets none.
  if (s.Overlay == ofUnder) return k.Consume(4);
  if (s.Overlay != ofNone) return 4;
  // 5, 6. The SQL panel.
  if (k.Key == kF5 && k.Plain() && s.Focus == kfSqlMemo) {
    AHost.KeyCommand(kcRunQuery);
    return k.Consume(5);
  }
  if (k.Key == kF1 && k.Alt && !k.Ctrl && !k.Shift && s.CloudQueryActive) {
    AHost.KeyCommand(kcTableSchema);
    return k.Consume(6);
  }
  // 7. The visible editor's own shortcuts, unless the key is typed into another panel.
  const bool panelText = s.Focus == kfPanelText;
  if ((s.ViewMode == vmCode || s.ViewMode == vmDesignCode) && s.Focus != kfSqlMemo && !panelText &&
      s.WorkspaceShown && AHost.KeyToVisibleEditor(AKey, AKeyChar, AShift)) {
    AKey = 0;
    AKeyChar = QChar();
    return 7;
  }
  // 8..19. Commands of the whole window.
  struct TRule {
    int Number;
    bool Applies;
    TIDEKeyCommand Command;
  };
  const TRule commands[] = {
      {8, k.Key == kF && k.Ctrl && k.Shift && !k.Alt, kcFindInFiles},
      {9, k.Key == kS && k.Ctrl && k.Shift, kcSaveAll},
      {10, k.Key == kF5 && k.Shift, kcStopRun},
      {11, k.Key == kS && k.Ctrl, kcSave},
      {12, k.Ctrl && !k.Alt && (k.Key == kComma || k.Char == u','), kcOptions},
      {13, k.Key == kF9 && k.Plain(), kcRunOrContinue},
      {14, k.Key == kF8 && k.Plain(), kcStepOver},
      {15, k.Key == kF7 && k.Plain(), kcStepInto},
      {16, k.Key == kF9 && k.Ctrl, kcCompile},
      {17, k.Key == kF12 && k.Ctrl && !k.Shift && !k.Alt, kcUnitSearch},
      {18, k.Key == kF12 && k.Alt && !k.Ctrl && !k.Shift, kcViewAsText},
      {19, k.Key == kF12 && k.Plain(), kcToggleCodeDesign},
  };
  for (const TRule& r : commands)
    if (r.Applies) {
      AHost.KeyCommand(r.Command);
      return k.Consume(r.Number);
    }
  // 20..26. The designer; keys typed into another panel's text field stay there. The
  // inspector's own editors still close on Esc (rule 24).
  const bool design = s.ViewMode == vmDesign;
  const bool plainEsc = k.Key == kEsc && k.Plain();
  if (!panelText) {
    if (design && k.Key == kZ && k.Ctrl) {
      AHost.KeyCommand(kcDesignUndo);
      return k.Consume(20);
    }
    if (design && k.Key == kY && k.Ctrl) {
      AHost.KeyCommand(kcDesignRedo);
      return k.Consume(21);
    }
    if (design && k.Key == kDelete && k.Plain()) return AHost.KeyDeleteSelected() ? k.Consume(22) : 22;
    if (k.Key == kF11 && k.Plain()) {
      AHost.KeyCommand(kcFocusInspector);
      return k.Consume(23);
    }
  }
  if ((!panelText || s.DesignEditFocused) && design && s.HasDesignSurface && plainEsc && AHost.KeyInspectorEscape())
    return k.Consume(24);
  if (panelText) return 27;
  if (design && s.DesignEditFocused) return 25;
  const bool letter = k.Ctrl && !k.Alt &&
                      (k.Key == kA || k.Key == kC || k.Key == kX || k.Key == kV || k.Key == kD);
  if (design && s.HasDesignSurface && (plainEsc || letter || (IsArrow(k.Key) && !k.Alt))) {
    AHost.KeyToDesignSurface(AKey, AKeyChar, AShift);
    if (AKey == 0) AKeyChar = QChar();
    return 26;
  }
  return 27;
}
