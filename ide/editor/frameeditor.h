// TFrameEditor: one syntax memo with the IDE's services around it: the breakpoint gutter and the
// line the debugger is paused at, hover evaluation while paused, the watch expression under the
// caret, find and replace, go to line, and the editor shortcuts. Lines given to and returned by
// the frame are 1-based editor lines.
#pragma once

#include "ide/editor/editorfindsession.h"
#include "ide/editor/editorservices.h"
#include "ide/editor/syntaxmemo.h"
#include "platform/ui/control.h"

#include <functional>
#include <memory>

class TEditorHoverBox;
class TFrmIDEFind;
class TIDEBreakpointList;
class TIDETheme;
class TLayout;
class TRectangle;
class QMenu;
class QAction;

class TFrameEditor : public TControl {
  QV_OBJECT(TFrameEditor)
  explicit TFrameEditor(TComponent* AOwner = nullptr);
  ~TFrameEditor() override;

  static constexpr int kHoverDelayMs = 300;

  TSyntaxMemo* Memo() const { return memo_; }
  // The editor background behind everything, and the layout (4-px margins) holding the memo.
  TRectangle* RectPad() const { return rectPad_; }
  TLayout* LytEditor() const { return lytEditor_; }

  // ---- binding and look ----
  void SetBreakpointSource(IEditorBreakpoints* AList, const QString& AUnitName);
  // The project's breakpoint list (not owned; nil and an empty name detach).
  void SetBreakpointSource(TIDEBreakpointList* AList, const QString& AUnitName);
  void SetBreakpointSource(std::nullptr_t, const QString& AUnitName) {
    SetBreakpointSource(static_cast<IEditorBreakpoints*>(nullptr), AUnitName);
  }
  // The workbench theme (not owned; nil stores nil and changes nothing). Its colour roles and
  // editor font size are copied, so a theme freed later leaves the colours as they were; the
  // host passes the theme's tab size through SetTabSize.
  void ApplyTheme(const TIDETheme* ATheme);
  void ApplyTheme(std::nullptr_t) { ApplyTheme(static_cast<const TIDETheme*>(nullptr)); }
  // The same from the editor's own colour roles (the stand-alone editor tool and tests).
  void ApplyTheme(const TEditorTheme* ATheme);
  // The workbench theme last applied, while it lives.
  const TIDETheme* Theme() const;
  void ApplyStrings();
  void SetTabSize(int ASize);
  int TabSize() const { return tabSize_; }

  // ---- content ----
  // Loads a unit's text (language guessed, empty undo history); no content-change event.
  void SetContent(const QString& AText);
  QString GetContent() const { return memo_->Text(); }
  QString SelectedText() const { return memo_->SelText(); }
  QString WatchExpression() const;
  bool ContentUpdating() const { return updating_; }
  // Bumped by every change of the text, so hosts need not read the whole text per keystroke.
  uint64_t ContentRevision() const { return memo_->ContentRevision(); }

  // ---- debugging ----
  void SetExecLine(int ALine);
  int ExecLine() const { return execLine_; }
  void ToggleBreakpointAtLine(int ALine);
  void ToggleBreakpointAtCaret() { ToggleBreakpointAtLine(memo_->CaretPos().Line + 1); }
  void InvalidateGutter() { RefreshMarkers(); }
  void SetHoverEnabled(bool AEnabled);
  void AcceptHoverResult(const QString& AExpr, const QString& AValue, const QString& AError);
  QString HoverText() const;
  bool HoverVisible() const;

  // ---- navigation and editing ----
  void GoToLine(int ALine, bool AFocus);
  void ShowGoToLine();
  void FocusMemo();
  void ReleaseMemoFocus();
  bool ViewAsFormEnabled() const { return viewAsFormEnabled_; }
  void SetViewAsFormEnabled(bool AValue);
  // The memo's context menu: "Add Watch" and, while enabled, "View as Form".
  QMenu* ContextMenu() const { return menu_.get(); }
  QAction* AddWatchAction() const { return miAddWatch_; }
  QAction* ViewAsFormAction() const { return miViewAsForm_; }
  void AutoIndentOnEnter() {}
  bool LineLooksLikeKeyword(int) const { return false; }
  void ToggleComment() { memo_->ToggleComment(); }
  void IndentSelection(bool AUnindent) { memo_->IndentSelection(AUnindent); }
  bool GoToMatchingBrace() { return memo_->GoToMatchingBrace(); }

  // ---- find and replace ----
  TEditorFindSession& Find() { return *find_; }
  // The find window (created by the first ShowFind, kept hidden after closing).
  TFrmIDEFind* FindWindow() const { return findDlg_; }
  // Takes the selection as find text, records it as the in-selection range, and shows the find
  // window (OnShowFind tells the host too).
  void ShowFind(bool AReplace);
  void FindNext(bool AWrap);
  void FindPrevious(bool AWrap);
  void ReplaceCurrent();
  void ReplaceAll();

  // ---- keys ----
  // The frame's shortcuts; a handled key is cleared and the result is true.
  bool HandleKey(quint16& AKey, QChar& AKeyChar, TShiftState AShift);

  // ---- events ----
  std::function<void()> OnContentChanged, OnViewAsForm, OnAddWatch;
  std::function<void(const QString& AExpr)> OnHoverEvaluate;
  std::function<void(quint16& AKey, QChar& AKeyChar, TShiftState AShift)> OnKeyDownHook;
  std::function<void(bool AReplace)> OnShowFind;
  std::function<void(const TEditorFindStatus&)> OnFindStatus;

 private:
  void RefreshMarkers();
  void MemoChanged();
  void GutterClick(int ALine, float AX);
  void PointerMove(float AX, float AY);
  void HoverTick();
  void HideHover();
  void UpdateFindStatus();
  void PullFindOptions();
  bool IsCallableAt(const QString& AWord, int ALine, int AEndCol) const;

  TRectangle* rectPad_ = nullptr;
  TLayout* lytEditor_ = nullptr;
  TSyntaxMemo* memo_ = nullptr;
  std::unique_ptr<TEditorFindSession> find_;
  IEditorBreakpoints* breakpoints_ = nullptr;
  std::unique_ptr<IEditorBreakpoints> listAdapter_;
  QString unitName_;
  const TEditorTheme* theme_ = nullptr;
  const TIDETheme* ideTheme_ = nullptr;
  TEditorTheme ownTheme_;
  int execLine_ = 0;
  int tabSize_ = 2;
  bool updating_ = false;
  bool hoverEnabled_ = false;
  bool viewAsFormEnabled_ = false;
  std::unique_ptr<QMenu> menu_;
  QAction* miAddWatch_ = nullptr;
  QAction* miViewAsForm_ = nullptr;
  std::unique_ptr<TEditorTimer> hoverTimer_;
  TEditorHoverBox* hoverBox_ = nullptr;
  TFrmIDEFind* findDlg_ = nullptr;
  QString hoverExpr_, hoverPending_;
  QPointF hoverPt_;
};

// The word (letters, digits, "_" and ".") around 0-based column ACol of AText, trimmed of full
// stops at both ends; a dotted path such as Form1.Button1.Caption comes whole.
QString EditorWordAt(const QString& AText, int ACol);
