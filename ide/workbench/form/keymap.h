// The IDE window's keyboard map: which key press does what, tried rule by rule in a fixed
// order, the first rule that applies deciding. The map knows nothing of the window: it asks its
// host where the focus is, what is shown, and hands the host the actions. A consumed key has
// its key code and character cleared.
#pragma once

#include "ide/model/types.h"
#include "platform/ui/uitypes.h"

#include <QChar>

// Where the key is going.
enum TIDEKeyFocus {
  kfOther,       // the window itself or a control that takes no text (lists, trees, buttons)
  kfCodeEditor,  // the code editor's memo
  kfDfmEditor,   // the form-text editor's memo
  kfSqlMemo,     // the cloud query frame's SQL memo
  kfPanelText,   // a text field of another panel: filters, Git texts, inspector editors, size edits
};

// A visible overlay and the focus (rule 4).
enum TIDEOverlayFocus {
  ofNone,       // no overlay is shown
  ofOwnField,   // the focus is on one of the overlay's own controls: the key goes there
  ofUnder,      // the focus is on a control the overlay covers: the key is swallowed
  ofElsewhere,  // the overlay covers one panel and the focus is outside it
};

struct TIDEKeyState {
  TIDEViewMode ViewMode = vmCode;
  TIDEKeyFocus Focus = kfOther;
  TIDEOverlayFocus Overlay = ofNone;
  // The design surface's size edits or an inspector editor have the focus (rule 25).
  bool DesignEditFocused = false;
  // The SQL panel is shown or its memo focused.
  bool CloudQueryActive = false;
  // The workspace (editors and design surface) is shown, not covered by the Git page.
  bool WorkspaceShown = true;
  bool HasDesignSurface = true;
};

enum TIDEKeyCommand {
  kcShortcutReference,
  kcToggleComment,  // in the editor that has the focus (code, form text or SQL)
  kcRunQuery,
  kcTableSchema,
  kcFindInFiles,
  kcSaveAll,
  kcStopRun,
  kcSave,
  kcOptions,
  kcRunOrContinue,
  kcStepOver,
  kcStepInto,
  kcCompile,
  kcUnitSearch,
  kcViewAsText,
  kcToggleCodeDesign,
  kcDesignUndo,
  kcDesignRedo,
  kcFocusInspector,
};

class IIDEKeyHost {
public:
  virtual ~IIDEKeyHost() = default;
  virtual TIDEKeyState KeyState() const = 0;
  // Esc (Enter) to the shortcut reference, About and the other overlays in their order; true
  // when one of them took it.
  virtual bool KeyEscapeToOverlays() = 0;
  virtual bool KeyEnterToOverlays() = 0;
  // The visible editor's own shortcuts (the form-text editor when shown, else the code editor).
  virtual bool KeyToVisibleEditor(quint16& AKey, QChar& AKeyChar, TShiftState AShift) = 0;
  // True when something was deleted.
  virtual bool KeyDeleteSelected() = 0;
  // True when the inspector closed its open colour editor.
  virtual bool KeyInspectorEscape() = 0;
  // The design surface's keyboard; it consumes by clearing the key.
  virtual void KeyToDesignSurface(quint16& AKey, QChar& AKeyChar, TShiftState AShift) = 0;
  virtual void KeyCommand(TIDEKeyCommand ACommand) = 0;
};

namespace IDEKeys {
constexpr quint16 kEnter = 13, kEsc = 27, kDelete = 46, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kA = 65,
                  kC = 67, kD = 68, kF = 70, kS = 83, kV = 86, kX = 88, kY = 89, kZ = 90, kF1 = 112, kF5 = 116,
                  kF7 = 118, kF8 = 119, kF9 = 120, kF11 = 122, kF12 = 123, kComma = 188, kSlash = 191;
}  // namespace IDEKeys

// Runs the rules on one key press. Returns the number of the rule that decided (1..27); a
// consumed key comes back with AKey 0 and AKeyChar null, a key left alone untouched.
int ProcessIDEKey(IIDEKeyHost& AHost, quint16& AKey, QChar& AKeyChar, TShiftState AShift);
