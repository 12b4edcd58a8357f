#pragma once
// The Session panel: a process monitor that every 750 ms shows whether the runner runs or is
// paused, the IDE's own memory and heap, and the runner's memory and processor load.

#include "ide/workbench/panels/processfacts.h"
#include "platform/ui/stdctrls.h"

#include <functional>
#include <memory>

class TIDETheme;
class TLabel;
class TLayout;
class TRectangle;
class TTimer;

using TIDEDebugProcessQuery = std::function<void(TObject* Sender, bool& ARunning, TIDEProcessHandle& AProcess)>;

class TFrameDebugSession : public TFrame {
public:
  static constexpr quint32 kRefreshIntervalMs = 750;
  static constexpr quint32 kIdleBarColor = 0xFFD1D5DB;

  // AFacts: the process facts to read (the system's when empty).
  explicit TFrameDebugSession(TComponent* AOwner = nullptr, std::unique_ptr<TIDEProcessFacts> AFacts = nullptr);
  ~TFrameDebugSession() override;

  void SetMonitorActive(bool AActive);
  void ApplySession(bool ARunning, bool APaused);
  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);
  // One refresh of every line (also what the timer's tick does).
  void RefreshStats();
  void ResetCpuBaseline();

  bool MonitorActive() const;

  TRectangle* RectBg = nullptr;
  TLayout* RootLayout = nullptr;
  TLabel* LblTitle = nullptr;
  TLayout* LytProcess = nullptr;
  TRectangle* RectProcess = nullptr;
  TRectangle* RectSessionBar = nullptr;
  TLabel* LblProcess = nullptr;
  TLabel* LblStatus = nullptr;
  TLabel* LblIdeRam = nullptr;
  TLabel* LblIdeHeap = nullptr;
  TLabel* LblScriptRam = nullptr;
  TLabel* LblScriptCpu = nullptr;
  TTimer* Timer = nullptr;

  TIDEDebugProcessQuery OnQueryProcess;

private:
  void PaintState();

  std::unique_ptr<TIDEProcessFacts> FFacts;
  TIDETheme* FTheme = nullptr;
  int FProcessors = 1;
  bool FRunning = false;
  bool FPaused = false;
  // The processor-time sample.
  quint64 FKernel = 0;
  quint64 FUser = 0;
  quint64 FTick = 0;
  TIDEProcessHandle FSampled = 0;
  bool FSampleValid = false;
};
