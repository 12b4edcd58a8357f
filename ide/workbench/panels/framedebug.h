#pragma once
// The Debug panel: the call stack of a paused run, the project's breakpoints and the watch
// expressions with their values. It edits the watch list and hands unit locations back to the
// IDE form. List texts are escaped: the list boxes draw markup and values come from scripts.

#include "platform/ui/stdctrls.h"
#include "runtime/core/script_runtime.h"

#include <QStringList>

#include <functional>

class TIDEBreakpointList;
class TIDETheme;
class TKitButton;
class TKitListBox;
class TLabel;
class TLayout;
class TListBox;
class TMenuItem;
class TPopupMenu;
class TRectangle;
class TSplitter;

// AKernelLine: the line is the runner's (stored) line, not an editor line.
using TIDEBreakpointJump = std::function<void(TObject* Sender, const QString& AUnitName, int ALine, bool AKernelLine)>;
using TIDEWatchesChanged = std::function<void(TObject* Sender)>;
// The editor line a frame's runner line shows as (the IDE form sets it; none keeps the line).
using TIDEEditorLineMapper = std::function<int(const QString& AUnitName, int ARunnerLine)>;

class TFrameDebug : public TFrame {
public:
  explicit TFrameDebug(TComponent* AOwner = nullptr);
  ~TFrameDebug() override;

  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);
  void ApplySession(bool ARunning, bool APaused, const TQvDebugState& AState);
  void BindBreakpoints(TIDEBreakpointList* AList);
  void RebuildBreakpoints();
  QStringList WatchExpressions() const { return FWatches; }
  void SetWatchExpressions(const QStringList& AExprs);
  void AddWatchExpression(const QString& AExpr);
  void SetEditorLineMapper(TIDEEditorLineMapper AMapper);

  // The watch dialog for the watch at AIndex (-1: a new watch).
  void EditWatch(int AIndex);
  void RemoveSelectedWatch();
  // The list actions of the panel.
  void CallStackActivate();
  void BreakpointActivate();
  void BreakpointDelete();
  // Enter, Delete and Insert for a list; true (key consumed) when the list handles the key.
  bool ListKey(TKitListBox* AList, quint16 AKey);
  // The right button released over the watches list (AX, AY in the list's own coordinates):
  // selects the watch there, or keeps the selection, and opens the context menu at the pointer.
  void WatchContextMenu(float AX, float AY);
  // The watches' context menu (Add, Edit, Remove Watch), built on first need.
  TPopupMenu* WatchMenu();
  TMenuItem* MnuAddWatch() { WatchMenu(); return FMnuAdd; }
  TMenuItem* MnuEditWatch() { WatchMenu(); return FMnuEdit; }
  TMenuItem* MnuRemoveWatch() { WatchMenu(); return FMnuRemove; }

  TRectangle* RectBg = nullptr;
  TLayout* RootLayout = nullptr;
  TLabel* LblTitle = nullptr;
  TLayout* LytCallStack = nullptr;
  TLabel* LblCallStack = nullptr;
  TListBox* ListCallStack = nullptr;
  TSplitter* SplitCall = nullptr;
  TLayout* LytBreakpoints = nullptr;
  TLabel* LblBreakpoints = nullptr;
  TListBox* ListBreakpoints = nullptr;
  TSplitter* SplitWatches = nullptr;
  TLayout* LytWatches = nullptr;
  TLayout* LytWatchesHeader = nullptr;
  TLabel* LblWatches = nullptr;
  TButton* BtnAddWatch = nullptr;
  TButton* BtnRemoveWatch = nullptr;
  TListBox* ListWatches = nullptr;

  // The call-stack and watches blocks keep their heights (140, or where a splitter left them)
  // while the panel has room for them and the breakpoints; in a smaller panel they shrink so no
  // block covers another, and the breakpoints keep a share. Runs on every resize.
  void FitBlocks();

  TKitListBox* CallStackList() const { return FCallStack; }
  TKitListBox* BreakpointList() const { return FBreakpoints; }
  TKitListBox* WatchList() const { return FWatchList; }

  TIDEBreakpointJump OnJump;
  TIDEWatchesChanged OnWatchesChanged;

private:
  void RebuildSessionLists();
  void RebuildAll();
  void WatchesChanged();
  int SelectedIndex(TKitListBox* AList, int ACount) const;
  int IndexOfWatch(const QString& AExpr) const;
  // The list a key or mouse event came from (the list or its inner view).
  TKitListBox* ListOf(TObject* ASender) const;

  TKitListBox* FCallStack = nullptr;
  TKitListBox* FBreakpoints = nullptr;
  TKitListBox* FWatchList = nullptr;
  TPopupMenu* FWatchMenu = nullptr;
  TMenuItem* FMnuAdd = nullptr;
  TMenuItem* FMnuEdit = nullptr;
  TMenuItem* FMnuRemove = nullptr;
  TIDEBreakpointList* FBreakpointList = nullptr;
  TIDEEditorLineMapper FLineMapper;
  QStringList FWatches;
  bool FRunning = false;
  bool FPaused = false;
  TQvDebugState FState;
  QVector<TQvDebugFrame> FFrames;
  TIDETheme* FTheme = nullptr;
  // The heights the blocks are meant to have, and those FitBlocks gave them last.
  float FCallStackWanted = 0;
  float FWatchesWanted = 0;
  float FCallStackShown = 0;
  float FWatchesShown = 0;
  bool FFitting = false;
};
