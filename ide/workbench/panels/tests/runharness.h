#pragma once
// A window of the panels wired to a run the way the IDE form wires them: log lines into the
// output (an error also selects Messages), every report through UpdateRunState into the
// toolbar, the Debug and the Session panels, paused locations and panel jumps through the
// source jump into the unit tabs. The run is a script service or a recorded run's replay: both
// answer the same questions.

#include "ide/model/document.h"
#include "ide/model/directives.h"
#include "ide/model/project.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/workbench/panels/framedebug.h"
#include "ide/workbench/panels/framedebugsession.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "ide/workbench/sourcejump/sourcejump.h"
#include "platform/ui/form.h"

#include <functional>

// Main and the form unit Form1 with its Greet procedure, a breakpoint on Form1's QuorvelLog line.
inline void BuildGreetProject(TIDEProject& AProject)
{
  TIDEDocument* main = AProject.AddDocument();
  main->Name = QStringLiteral("Project1");
  main->ModName = QStringLiteral("PROJECT.SCRIPT");
  SetEditorCodeText(main, QStringLiteral("begin\r\n  Form1.Greet;\r\nend.\r\n"));
  TIDEDocument* form = AProject.AddDocument();
  form->Name = QStringLiteral("Form1");
  form->Kind = ukForm;
  SetEditorCodeText(form, QStringLiteral("procedure Greet;\r\nbegin\r\n  QuorvelLog('greet');\r\nend;\r\n\r\nbegin\r\nend.\r\n"));
  form->ContentDes().Add(QStringLiteral("object Form1: TForm1"));
  form->ContentDes().Add(QStringLiteral("  Caption = 'Form1'"));
  form->ContentDes().Add(QStringLiteral("end"));
  AProject.OpenDocument(0);
  AProject.SetActiveIndex(0);
  AProject.Breakpoints().Toggle(QStringLiteral("Form1"), 3);
}

struct TRunHarness {
  TIDEProject Project;
  TForm Form;
  TFrameToolbar* Toolbar = nullptr;
  TFrameUnitTabs* Tabs = nullptr;
  TFrameOutput* Output = nullptr;
  TFrameDebug* Debug = nullptr;
  TFrameDebugSession* Session = nullptr;
  // Where the code editor stands: the last jump's target (the exec line of a pause).
  TIDEJumpTarget Editor;
  int Jumps = 0;
  struct {
    QString Unit;
    int Line = 0;
    bool Kernel = false;
  } LastJump;

  std::function<bool()> IsRunning = [] { return false; };
  std::function<bool()> IsPaused = [] { return false; };
  std::function<bool()> IsDebugging = [] { return false; };
  std::function<TQvDebugState()> LastDebugState = [] { return TQvDebugState(); };
  std::function<qint64()> ProcessHandle = [] { return qint64(0); };

  explicit TRunHarness(std::unique_ptr<TIDEProcessFacts> AFacts = nullptr)
  {
    BuildGreetProject(Project);
    Form.SetBounds(0, 0, 1280, 760);
    Toolbar = new TFrameToolbar(&Form);
    Toolbar->SetParent(&Form);
    Toolbar->SetAlign(TAlignLayout::Top);
    Tabs = new TFrameUnitTabs(&Form);
    Tabs->SetParent(&Form);
    Tabs->SetAlign(TAlignLayout::Top);
    Output = new TFrameOutput(&Form);
    Output->SetParent(&Form);
    Output->SetAlign(TAlignLayout::Bottom);
    Debug = new TFrameDebug(&Form);
    Debug->SetParent(&Form);
    Debug->SetAlign(TAlignLayout::Left);
    Session = new TFrameDebugSession(&Form, std::move(AFacts));
    Session->SetParent(&Form);
    Session->SetAlign(TAlignLayout::Right);
    Toolbar->ApplyStrings();
    Output->ApplyStrings();
    Debug->ApplyStrings();
    Session->ApplyStrings();

    Debug->BindBreakpoints(&Project.Breakpoints());
    Debug->SetWatchExpressions({QStringLiteral("s"), QStringLiteral("x")});
    Debug->SetEditorLineMapper([this](const QString& AUnit, int ALine) {
      int line = ALine;
      return TIDEScripterService::EditorLocation(&Project, AUnit, ALine, nullptr, &line) ? line : ALine;
    });
    Debug->OnJump = [this](TObject*, const QString& AUnit, int ALine, bool AKernel) {
      LastJump = {AUnit, ALine, AKernel};
      TIDEJumpTarget t;
      if (ResolveDebugJump(&Project, AUnit, ALine, AKernel, t))
        JumpTo(t);
    };
    Output->OnActivateLine = [this](TObject*, const QString& ALine) {
      TIDEJumpTarget t;
      if (ResolveOutputLine(&Project, ALine, t))
        JumpTo(t);
    };
    Session->OnQueryProcess = [this](TObject*, bool& ARunning, TIDEProcessHandle& AProcess) {
      ARunning = IsRunning();
      AProcess = ARunning ? ProcessHandle() : 0;
    };
    Tabs->Rebuild(&Project);
    UpdateRunState();
  }

  void JumpTo(const TIDEJumpTarget& ATarget)
  {
    ++Jumps;
    Project.OpenDocument(ATarget.DocumentIndex);
    Project.SetActiveIndex(ATarget.DocumentIndex);
    Tabs->Rebuild(&Project);
    Editor = ATarget;
  }

  void UpdateRunState()
  {
    const bool paused = IsPaused();
    const bool running = paused || IsRunning();
    Toolbar->ApplySession(running, paused, IsDebugging());
    Debug->ApplySession(running, paused, LastDebugState());
    Session->ApplySession(running, paused);
  }

  // Installs the run's callbacks and questions (a TIDEScripterService or a TRunReplay).
  template <class TRun>
  void Bind(TRun& ARun)
  {
    IsRunning = [&ARun] { return ARun.IsRunning(); };
    IsPaused = [&ARun] { return ARun.IsPaused(); };
    IsDebugging = [&ARun] { return ARun.IsDebugging(); };
    LastDebugState = [&ARun] { return ARun.LastDebugState(); };
    ProcessHandle = [&ARun] { return ARun.RunnerProcessHandle(); };
    ARun.OnLog = [this](TIDEMessageKind AKind, const QString& AText) {
      Output->Append(AKind, AText);
      if (AKind == mkError)
        Output->ShowMessagesTab();
    };
    ARun.OnRunnerExit = [this] { UpdateRunState(); };
    ARun.OnDebugRunning = [this] { UpdateRunState(); };
    ARun.OnDebugPaused = [this](const TQvDebugState& AState) {
      TIDEJumpTarget t;
      if (ResolveDebugJump(&Project, AState.UnitName, AState.Line, true, t))
        JumpTo(t);
      UpdateRunState();
    };
    ARun.OnDebugEvaluated = [](const QString&, const QString&, const QString&) {};
    UpdateRunState();
  }

  // The texts of a kit list's items, in order.
  template <class TList>
  static QStringList Texts(TList* AList)
  {
    QStringList out;
    for (int i = 0; i < AList->Count(); ++i)
      out << AList->Items(i)->Text();
    return out;
  }
};
