/*
 * Builds a column of text lines in code and fills it from two sources: the process facts object it
 * owns and the OnQueryProcess callback that names the watched process. The timer, ApplySession and
 * switching the monitor on lead to RefreshStats, which rewrites the figures and ends in PaintState
 * for the colours. Processor load needs two readings, so the previous one stays in FKernel, FUser,
 * FTick and FSampled between refreshes. ResetCpuBaseline drops it when the process changes or
 * ends, or when monitoring starts again.
 */
#include "ide/workbench/panels/framedebugsession.h"

#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/rtl/format.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"

namespace {

constexpr double kBytesPerMB = 1048576.0;
constexpr quint64 kTicksPerMs = 10000;  // 100-nanosecond units in a millisecond

template <typename T>
T* Make(TComponent* AOwner, TFmxObject* AParent, const char* AName)
{
  auto* c = new T(AOwner);
  c->SetName(QString::fromLatin1(AName));
  c->SetParent(AParent);
  return c;
}

TLabel* Line(TComponent* AOwner, TFmxObject* AParent, const char* AName, const char* AText, float AHeight)
{
  auto* l = Make<TLabel>(AOwner, AParent, AName);
  l->SetAlign(TAlignLayout::Top);
  l->SetHeight(AHeight);
  l->SetText(QString::fromUtf8(AText));
  return l;
}

QString MBText(double AValue) { return FormatFloat(QStringLiteral("0.0"), AValue) + QStringLiteral(" MB"); }

// APair holds both languages split by a bar, so "Status|Durum" with the value "Running" reads
// "Status:  Running" in English.
QString Labelled(const char* APair, const QString& AValue)
{
  return Tr(QString::fromUtf8(APair)) + QStringLiteral(":  ") + AValue;
}

} // namespace

TFrameDebugSession::TFrameDebugSession(TComponent* AOwner, std::unique_ptr<TIDEProcessFacts> AFacts)
    : TFrame(AOwner), FFacts(AFacts ? std::move(AFacts) : CreateSystemProcessFacts())
{
  RectBg = Make<TRectangle>(this, this, "RectBg");
  RectBg->SetAlign(TAlignLayout::Contents);
  RootLayout = Make<TLayout>(this, this, "RootLayout");
  RootLayout->SetAlign(TAlignLayout::Client);
  for (auto set : {&TBounds::SetLeft, &TBounds::SetTop, &TBounds::SetRight, &TBounds::SetBottom})
    (RootLayout->Padding()->*set)(6);
  LblTitle = Line(this, RootLayout, "LblTitle", "Session", 18);
  LblTitle->SetVisible(false);
  LytProcess = Make<TLayout>(this, RootLayout, "LytProcess");
  LytProcess->SetAlign(TAlignLayout::Top);
  // The bar (3), the heading (18), five lines of 16 and the padding above and below (6 + 6) make
  // 113. A further line needs another 16 here or it will not fit.
  LytProcess->SetHeight(3 + 18 + 5 * 16 + 12);
  LytProcess->Padding()->SetLeft(8);
  LytProcess->Padding()->SetTop(6);
  LytProcess->Padding()->SetRight(8);
  LytProcess->Padding()->SetBottom(6);
  RectProcess = Make<TRectangle>(this, LytProcess, "RectProcess");
  RectProcess->SetAlign(TAlignLayout::Contents);
  RectProcess->SetXRadius(6);
  RectProcess->SetYRadius(6);
  RectSessionBar = Make<TRectangle>(this, LytProcess, "RectSessionBar");
  RectSessionBar->SetAlign(TAlignLayout::Top);
  RectSessionBar->SetHeight(3);
  RectSessionBar->Fill()->SetKind(TBrushKind::Solid);
  RectSessionBar->Fill()->SetColor(kIdleBarColor);
  RectSessionBar->Stroke()->SetKind(TBrushKind::None);
  LblProcess = Line(this, LytProcess, "LblProcess", "Process", 18);
  LblStatus = Line(this, LytProcess, "LblStatus", "Status: --", 16);
  LblIdeRam = Line(this, LytProcess, "LblIdeRam", "IDE RAM: --", 16);
  LblIdeHeap = Line(this, LytProcess, "LblIdeHeap", "IDE heap: --", 16);
  LblScriptRam = Line(this, LytProcess, "LblScriptRam", "Script RAM: --", 16);
  LblScriptCpu = Line(this, LytProcess, "LblScriptCpu", "Script CPU: --", 16);

  // At least 1, because RefreshStats divides by it.
  FProcessors = qMax(1, FFacts->ProcessorCount());
  Timer = new TTimer(this);
  // The timer stays off until SetMonitorActive(true), so a panel nobody watches costs nothing.
  Timer->SetEnabled(false);
  Timer->SetInterval(kRefreshIntervalMs);
  Timer->OnTimer = TNotifyEvent::Make(this, [](void* AData, TObject*) {
    static_cast<TFrameDebugSession*>(AData)->RefreshStats();
  });
  // Replaces the "--" texts with real IDE figures at once. OnQueryProcess is not set yet, so the
  // script reads as not running.
  ApplySession(false, false);
}

TFrameDebugSession::~TFrameDebugSession() = default;

bool TFrameDebugSession::MonitorActive() const { return Timer->Enabled(); }

// Switching on drops the old sample first: otherwise the first load would be averaged over the
// time the monitor was off. The refresh that follows takes a new baseline, so the load shows "-"
// until a later tick.
void TFrameDebugSession::SetMonitorActive(bool AActive)
{
  Timer->SetEnabled(AActive);
  if (AActive) {
    ResetCpuBaseline();
    RefreshStats();
  }
}

void TFrameDebugSession::ApplySession(bool ARunning, bool APaused)
{
  FRunning = ARunning;
  // Paused counts only within a run, so FPaused implies FRunning and PaintState may test it first.
  FPaused = ARunning && APaused;
  RefreshStats();
}

void TFrameDebugSession::ApplyStrings()
{
  LblTitle->SetText(Tr(QStringLiteral("Session|Oturum")));
  LblProcess->SetText(Tr(QStringLiteral("Process|Süreç")));
  // The value lines mix label and figure in one text, so they are rebuilt in the new language by a
  // refresh with the unchanged state.
  ApplySession(FRunning, FPaused);
}

void TFrameDebugSession::ApplyTheme(TIDETheme* ATheme)
{
  FTheme = ATheme;
  if (!ATheme)
    return;
  PaintRect(ATheme, RectBg, ATheme->Panel(), false);
  PaintRect(ATheme, RectProcess, ATheme->PanelAlt(), false);
  LblTitle->SetVisible(false);
  PaintLabel(ATheme, LblProcess, true);
  for (TLabel* l : {LblStatus, LblIdeRam, LblIdeHeap, LblScriptRam, LblScriptCpu})
    PaintLabel(ATheme, l, false);
  // Must come last: the loop above has just given LblStatus the plain label look, and this puts
  // the state's colour and weight back.
  PaintState();
}

void TFrameDebugSession::ResetCpuBaseline()
{
  FKernel = FUser = FTick = 0;
  FSampled = 0;
  FSampleValid = false;
}

// Whether a process runs comes from the callback, while paused comes from the last ApplySession.
// With no callback set, the script lines show "-" and only the IDE's figures are read.
void TFrameDebugSession::RefreshStats()
{
  bool running = false;
  TIDEProcessHandle process = 0;
  if (OnQueryProcess)
    OnQueryProcess(this, running, process);

  const char* state = !running ? "Not running|Çalışmıyor" : FPaused ? "Paused|Duraklatıldı" : "Running|Çalışıyor";
  LblStatus->SetText(Labelled("Status|Durum", Tr(QString::fromUtf8(state))));
  LblIdeRam->SetText(Labelled("IDE RAM|IDE RAM", MBText(FFacts->OwnMemoryMB())));
  LblIdeHeap->SetText(Labelled("IDE heap|IDE yığını", MBText(FFacts->OwnHeapMB())));
  LblScriptRam->SetText(Labelled("Script RAM|Betik RAM",
                                 running ? MBText(double(FFacts->WorkingSetBytes(process)) / kBytesPerMB) : QStringLiteral("-")));

  // Processor load between two samples, as a share of the whole machine.
  bool haveLoad = false;
  double load = 0;
  if (running && process > 0) {
    // Times of two different processes cannot be subtracted, so a new handle starts from an empty
    // baseline.
    if (process != FSampled)
      ResetCpuBaseline();
    quint64 kernel = 0, user = 0;
    const quint64 tick = FFacts->TickMs();
    if (FFacts->ProcessTimes(process, kernel, user)) {
      // A load needs an earlier sample and a clock that has moved on; two refreshes within one
      // tick give none.
      if (FSampleValid && tick > FTick) {
        // The counters are unsigned: one that went backwards counts as 0 instead of wrapping to a
        // huge difference.
        const quint64 busy = (kernel > FKernel ? kernel - FKernel : 0) + (user > FUser ? user - FUser : 0);
        const quint64 wall = (tick - FTick) * kTicksPerMs;
        if (wall != 0) {
          // With 4 processors, 750 ms apart, wall is 7,500,000 units. A busy time of 3,000,000 is
          // 40% of one processor and so 10% of the machine.
          load = double(busy) * 100.0 / double(wall) / double(FProcessors);
          haveLoad = true;
        }
      }
      // Stored even when no load came out, as that is how the first sample is made. If
      // ProcessTimes fails, the old sample stays and the next load covers the longer span.
      FKernel = kernel;
      FUser = user;
      FTick = tick;
      FSampled = process;
      FSampleValid = true;
    }
  } else {
    ResetCpuBaseline();
  }
  LblScriptCpu->SetText(Labelled("Script CPU|Betik CPU",
                                 haveLoad ? FormatFloat(QStringLiteral("0.0"), load) + u'%' : QStringLiteral("-")));
  PaintState();
}

void TFrameDebugSession::PaintState()
{
  if (!FTheme) {
    RectSessionBar->Fill()->SetColor(kIdleBarColor);
    return;
  }
  RectSessionBar->Fill()->SetColor(FPaused ? FTheme->Accent() : FRunning ? FTheme->Success() : FTheme->Border());
  if (FRunning) {
    SetControlTextColor(LblStatus, FPaused ? FTheme->Accent() : FTheme->Success());
    // Colour and style are left out of the list, so the style no longer supplies them and the
    // colour and bold set here take effect.
    LblStatus->SetStyledSettings(TStyledSettings{TStyledSetting::Family, TStyledSetting::Size, TStyledSetting::Other});
    LblStatus->Font()->SetStyle(TFontStyles{fsBold});
  } else {
    // Undoes the running look: the label gets the theme's colour again and loses its bold.
    PaintLabel(FTheme, LblStatus, true);
    LblStatus->Font()->SetStyle(TFontStyles{});
  }
}
