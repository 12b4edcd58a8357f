#pragma once
// The output panel: Messages (warnings and errors), Output (information and what scripts
// print), Last Error (a whole text the IDE form puts there) and two grids for the cloud query
// panel's results and table schemas. Double-click or Enter on a memo line hands the line back.

#include "ide/model/types.h"
#include "ide/workbench/kit/panelwait.h"
#include "platform/ui/stdctrls.h"

#include <QString>

#include <functional>

class TIDETheme;
class TKitButton;
class TKitGrid;
class TKitPageControl;
class TLayout;
class TMemo;
class TTabControl;
class TTabItem;
struct TCloudQueryTable;

using TIDEOutputLineEvent = std::function<void(TObject* Sender, const QString& ALine)>;

// Messages and Output keep this many lines; older ones leave from the top.
inline constexpr int kOutputMaxLines = 100000;

class TFrameOutput : public TFrame {
public:
  enum TPage { pgMessages, pgOutput, pgLastError, pgResults, pgSchema };

  explicit TFrameOutput(TComponent* AOwner = nullptr);
  ~TFrameOutput() override;

  // One time-stamped, prefixed line at the end of the kind's memo; its page is selected.
  void Append(TIDEMessageKind AKind, const QString& AText);
  // Empties Messages and Output.
  void Clear();
  void SetLastErrorText(const QString& AText);
  void ShowLastErrorTab();
  void ShowMessagesTab();
  void SetCloudTabsVisible(bool AVisible);
  void BeginQueryWait();
  void EndQueryWait();
  void BeginSchemaWait();
  void EndSchemaWait();
  void ShowQueryResult(const TCloudQueryTable& ATable);
  void ShowSchema(const TCloudQueryTable& ATable);
  void ClearQueryGrids();
  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);

  // What the Clear button does: clears what the active page shows.
  void ClearActivePage();
  // Raises OnActivateLine with the caret's line of the memo, trimmed, when it is not empty.
  void ActivateCaretLine(TMemo* AMemo);

  // The memo line cap (kOutputMaxLines; lowered by tests).
  int MaxLines() const { return FMaxLines; }
  void SetMaxLines(int AValue) { FMaxLines = AValue > 0 ? AValue : kOutputMaxLines; }

  TLayout* RootLayout = nullptr;
  TLayout* Header = nullptr;
  TKitButton* BtnClear = nullptr;
  TTabControl* TabsOutput = nullptr;
  TTabItem* TabMessages = nullptr;
  TTabItem* TabOutput = nullptr;
  TTabItem* TabLastError = nullptr;
  TMemo* MemoMessages = nullptr;
  TMemo* MemoOut = nullptr;
  TMemo* MemoLastError = nullptr;

  TKitPageControl* Pages() const { return FPages; }
  TKitGrid* ResultsGrid() const { return FResultsGrid; }
  TKitGrid* SchemaGrid() const { return FSchemaGrid; }
  const TIDEPanelWait& QueryWait() const { return FQueryWait; }
  const TIDEPanelWait& SchemaWait() const { return FSchemaWait; }

  TIDEOutputLineEvent OnActivateLine;

private:
  bool Usable(const TControl* AControl) const;
  void SelectPage(int AIndex);
  void ResetGrid(TKitGrid* AGrid);
  void FillGrid(TKitGrid* AGrid, const TCloudQueryTable& ATable);
  void BeginWait(TIDEPanelWait& AWait, int APage);
  void HookMemo(TMemo* AMemo);

  TKitPageControl* FPages = nullptr;
  TKitGrid* FResultsGrid = nullptr;
  TKitGrid* FSchemaGrid = nullptr;
  TIDEPanelWait FQueryWait;
  TIDEPanelWait FSchemaWait;
  TIDETheme* FTheme = nullptr;
  int FMaxLines = kOutputMaxLines;
};
