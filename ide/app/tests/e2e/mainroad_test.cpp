// The whole program, in-process and offscreen, against a local cloud seeded from seed.json.
// The main road: sign in with Enter, Continue on the firm page, double-click "Demo" on the project
// page, and the project opens into the IDE form (caption "Demo", the tab "MAIN - Code"); a line
// typed into MAIN marks it dirty and Ctrl+S sends its code row once; F9 runs it in the built
// runner ("[Script] Hi!"), Shift+F5 stops it; the toolbar's language switch re-texts the shell
// too; Back returns to the project page. Debugging from a gutter breakpoint; Git from the Git
// page; a palette button placed on Form1. Leaving: SIGTERM with an
// unsaved edit writes the drafts and ends with 0; an exception escaping the entry ends with 1.
// A crash: a child program edits MAIN with drafts every second and is killed; the restart offers
// the edit back and restores it.
#include "programrun.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace e2e;

const QString kMainAfterEdit = QStringLiteral(
    R"(var s: string;\r\nbegin\r\n  s := 'Hi';\r\n  s := s + '!';\r\n  QuorvelLog(s);\r\n  Form1.Show;\r\nend.\r\n)");

TEST_F(MainRoad, SignInOpenDemoEditAndSaveMain)
{
  QStringList saved, runFiles;
  AddOpeningSteps();
  AddEditMainSteps();
  FDriver
      .Then(QStringLiteral("Ctrl+S"), {},
            [&] {
              AppToastService().ClearHistory();
              TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), Qt::Key_S, QStringLiteral("\x13"),
                                   Qt::ControlModifier);
            })
      .Then(QStringLiteral("MAIN saved"), [&] {
        for (const TAppToastService::TRecord& r : AppToastService().History())
          if (r.Text == QLatin1String("Unit \"MAIN\" saved."))
            return ActiveTabCaption() == QLatin1String("MAIN - Code");
        return false;
      },
            [&] {
              saved = Requests(FCloud, QStringLiteral("PUT"), QStringLiteral("Params/Unit"));
              TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), Qt::Key_F9);
            })
      // Run: the runner prints the script's log line; Shift+F5 stops it.
      .Then(QStringLiteral("the run's output"),
            [&] { return IDE()->Output()->MemoOut->Text().contains(QLatin1String("[Script] Hi!")); },
            [&] {
              TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), Qt::Key_F5, QString(), Qt::ShiftModifier);
            })
      .Then(QStringLiteral("the run stopped"),
            [&] {
              const QString all = IDE()->Output()->MemoOut->Text() + IDE()->Output()->MemoMessages->Text();
              return all.contains(QLatin1String("Script process stopped.")) &&
                     IDE()->Caption() == QLatin1String("Demo") && !RunnerAlive(FEnv.Path());
            },
            [&] {
              runFiles = QDir(DataDir() + QStringLiteral("/run")).entryList(QDir::Files | QDir::NoDotAndDotDot);
              TE2EDriver::ClickAt(IDE()->Toolbar()->BtnLanguage());
            })
      // The toolbar's language switch re-texts the shell as well (its crumbs and language button).
      .Then(QStringLiteral("Turkish everywhere"),
            [&] {
              return FShell->LblCrumbFirms->Text() == QLatin1String("Firmalar") &&
                     FShell->BtnLanguage->Text() == QLatin1String("EN");
            },
            [&] { TE2EDriver::ClickAt(IDE()->Toolbar()->BtnLanguage()); })
      .Then(QStringLiteral("English again"), [&] { return FShell->LblCrumbFirms->Text() == QLatin1String("Firms"); },
            [&] { TE2EDriver::ClickAt(IDE()->BtnBack); })
      // Back with nothing unsaved: the project page, no question.
      .Then(QStringLiteral("the project page again"), [&] {
        return Nav().Current() == apProject && FShell->Visible() && Application()->MainForm() == FShell;
      });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(runFiles.isEmpty()) << runFiles.join(',').toStdString();
  // Ctrl+S sent the code row once, with the new line.
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0], QStringLiteral(R"({"firmGuid":")") + kAcme + QStringLiteral(R"(","projectGuid":")") + kDemo +
                          QStringLiteral(R"(","moduleName":"PROJECT.SCRIPT","paramName":"MAIN","valueStr":"WyxCode",)"
                                         R"("paramGuid":"D1000000-0000-4000-8000-000000000001","valueText":")") +
                          kMainAfterEdit + QStringLiteral(R"("})"));
}

TEST_F(MainRoad, SigtermWithAnUnsavedEditWritesTheDraftsAndEndsCleanly)
{
  SetSettingsAutosaveSeconds(60);  // drafts on: written when the window is deactivated
  AddOpeningSteps();
  AddEditMainSteps();
  FDriver.Then(QStringLiteral("SIGTERM"), {}, [] { ::raise(SIGTERM); });
  FDriver.Then(QStringLiteral("the loop ends"), [] { return false; }, {}, 20000);  // the signal ends it
  EXPECT_EQ(Run(), 0);
  const QByteArray drafts = ReadFile(ProjectDraftsPath(kAcme, kDemo));
  EXPECT_TRUE(drafts.contains("QuorvelLog(s);")) << drafts.constData();
  const QByteArray log = ReadFile(AppLogPath());
  EXPECT_TRUE(log.contains("Quorvel IDE shutting down")) << log.constData();
  EXPECT_TRUE(QFile::exists(WindowJsonPath()));
}

TEST_F(MainRoad, AnExceptionEscapingTheEntryIsLoggedAndEndsWithOne)
{
  SetQuorvelIDEStartHook([](TFrmMain&) { throw EInvalidOperation(QStringLiteral("boom at start")); });
  char name[] = "QuorvelIDE";
  char* argv[] = {name, nullptr};
  int argc = 1;
  testing::internal::CaptureStderr();
  const int code = QuorvelIDEMain(argc, argv);
  const std::string err = testing::internal::GetCapturedStderr();
  SetQuorvelIDEStartHook({});
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("Unhandled exception: boom at start"), std::string::npos) << err;
  EXPECT_TRUE(ReadFile(AppLogPath()).contains("[ERROR] Unhandled exception: boom at start"));
}

// A click into the code editor's gutter at a line (the breakpoint zone at its left edge).
void ClickGutter(TFrameEditor* AEditor, int ALine)
{
  TSyntaxMemo* memo = AEditor->Memo();
  const QPointF p(4, TSyntaxMemo::kTopMargin + (ALine - 0.5) * memo->LineH());
  QWidget* peer = memo->Peer();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, p, peer->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(peer, &e);
  }
}

QStringList ListTexts(TKitListBox* AList)
{
  QStringList out;
  for (int i = 0; AList && i < AList->Count(); ++i)
    out << AList->Items(i)->Text();
  return out;
}

// Debugging the edited MAIN: a breakpoint from the gutter (stored in debug.json), the debug run pausing on it
// with its stack, Compile off and Continue, Stop and the two steps on, a watch added from the Debug panel ("s = 'Hi'"), a
// step over ("s = 'Hi!'"), continue to the output, stop.
TEST_F(MainRoad, DebugStopsOnAGutterBreakpointStepsAndContinues)
{
  // Answers the watch dialog.
  struct TWatchAnswer : TDialogAnswerer {
    void ShowMessage(const QString&) override {}
    TModalResult MessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override { return mrCancel; }
    bool InputQuery(const QString&, const QString&, QString& AValue) override
    {
      AValue = QStringLiteral("s");
      return true;
    }
    bool OpenFile(const QString&, const QString&, QString&) override { return false; }
  } answers;
  QByteArray debugJson;
  QElapsedTimer continued;
  bool again = false;
  AddOpeningSteps();
  AddEditMainSteps();  // line 5 logs s
  FDriver
      .Then(QStringLiteral("the gutter"), {}, [&] { ClickGutter(IDE()->Editor(), 4); })
      .Then(QStringLiteral("the breakpoint listed"),
            [&] { return ListTexts(IDE()->Debug()->BreakpointList()) == QStringList{QStringLiteral("MAIN : 4")}; },
            [&] {
              debugJson = ReadFile(DebugStateFilePath(kAcme, kDemo));
              TE2EDriver::ClickAt(IDE()->Toolbar()->BtnDebug());
            })
      .Then(QStringLiteral("paused on line 4"),
            [&] {
              return IDE()->Caption() == QLatin1String("Demo (Paused)") &&
                     ListTexts(IDE()->Debug()->CallStackList()).value(0) == QLatin1String("Main : 4");
            },
            [&] {
              TFrameToolbar* bar = IDE()->Toolbar();
              EXPECT_FALSE(bar->BtnCompile()->Enabled());
              for (TKitButton* b : {bar->BtnContinue(), bar->BtnStop(), bar->BtnStepOver(), bar->BtnStepInto()})
                EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
              DialogService::SetAnswerer(&answers);  // the watch dialog answers "s"
              TE2EDriver::ClickAt(IDE()->Debug()->BtnAddWatch);
            })
      .Then(QStringLiteral("the watch"),
            [&] { return ListTexts(IDE()->Debug()->WatchList()).contains(QStringLiteral("s = 'Hi'")); },
            [&] {
              DialogService::SetAnswerer(nullptr);
              TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), Qt::Key_F8);
            })
      .Then(QStringLiteral("stepped to line 5"),
            [&] {
              return IDE()->Caption() == QLatin1String("Demo (Paused)") &&
                     ListTexts(IDE()->Debug()->CallStackList()).value(0) == QLatin1String("Main : 5") &&
                     ListTexts(IDE()->Debug()->WatchList()).contains(QStringLiteral("s = 'Hi!'"));
            },
            [&] {
              continued.start();
              TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), Qt::Key_F9);
            })
      .Then(QStringLiteral("running on to the output"),
            [&] {
              // A known fault of the engine's debugger: breakpoints set again while paused re-arm
              // the current line, so the first continue can stop there once more. One more F9.
              if (!again && continued.elapsed() > 1500 && IDE()->Caption() == QLatin1String("Demo (Paused)")) {
                again = true;
                TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), Qt::Key_F9);
              }
              return IDE()->Caption() == QLatin1String("Demo (Running)") &&
                     IDE()->Output()->MemoOut->Text().contains(QLatin1String("[Script] Hi!"));
            },
            [&] { TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), Qt::Key_F5, QString(), Qt::ShiftModifier); })
      .Then(QStringLiteral("stopped"), [&] {
        const QString all = IDE()->Output()->MemoOut->Text() + IDE()->Output()->MemoMessages->Text();
        return IDE()->Caption() == QLatin1String("Demo") && !RunnerAlive(FEnv.Path()) &&
               all.contains(QLatin1String("[Script] Hi!")) && all.contains(QLatin1String("Script process stopped."));
      });
  EXPECT_EQ(Run(), 0);
  DialogService::SetAnswerer(nullptr);
  EXPECT_EQ(debugJson, QByteArray("\xEF\xBB\xBF{\"Breakpoints\":[{\"UnitName\":\"MAIN\",\"Line\":4}],\"Watches\":[]}"));
}

// git in a folder, its output trimmed.
QString Git(const QString& AFolder, const QStringList& AArgs)
{
  QProcess git;
  git.start(QStringLiteral("git"), QStringList{QStringLiteral("-C"), AFolder} + AArgs);
  git.waitForFinished(30000);
  return QString::fromUtf8(git.readAllStandardOutput()).trimmed();
}

// Version control from the IDE: Git enabled for the project, MAIN edited and saved (exported into
// the workspace), staged and committed with a message; the commit is the workspace's last, by
// "Quorvel IDE", holding the saved text.
TEST_F(MainRoad, GitEnableSaveStageAndCommit)
{
  qputenv("GIT_CONFIG_GLOBAL", "/dev/null");  // only what the IDE writes into the workspace counts
  qputenv("GIT_CONFIG_NOSYSTEM", "1");
  const QString workspace = ProjectWorkspaceDir(kAcme, kDemo);
  auto activity = [&](TIDEActivityView AView) { return IDE()->ActivityBar()->Button(AView); };
  AddOpeningSteps();
  FDriver
      .Then(QStringLiteral("the Git page"), [&] { return TE2EDriver::Reachable(activity(avVersionControl)); },
            [&] { TE2EDriver::ClickAt(activity(avVersionControl)); })
      .Then(QStringLiteral("Enable Git"), [&] { return TE2EDriver::Reachable(IDE()->VersionControl()->BtnEnable()); },
            [&] { TE2EDriver::ClickAt(IDE()->VersionControl()->BtnEnable()); })
      .Then(QStringLiteral("Git enabled"),
            [&] { return IDE()->VersionControl()->LytMain()->Visible() && QFileInfo::exists(workspace + QStringLiteral("/.git")); },
            [&] { TE2EDriver::ClickAt(activity(avUnits)); });
  AddEditMainSteps();
  FDriver
      .Then(QStringLiteral("Ctrl+S"), {},
            [&] {
              AppToastService().ClearHistory();
              TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), Qt::Key_S, QStringLiteral("\x13"),
                                   Qt::ControlModifier);
            })
      .Then(QStringLiteral("saved"), [&] { return ActiveTabCaption() == QLatin1String("MAIN - Code"); },
            [&] { TE2EDriver::ClickAt(activity(avVersionControl)); })
      .Then(QStringLiteral("Stage"), [&] { return TE2EDriver::Reachable(IDE()->VersionControl()->BtnStage()); },
            [&] {
              TE2EDriver::ClickAt(IDE()->VersionControl()->BtnStage());
              TE2EDriver::TypeText(IDE()->VersionControl()->EdtCommitMsg(), QStringLiteral("Edit main"));
            })
      .Then(QStringLiteral("Commit"), [&] { return TE2EDriver::Reachable(IDE()->VersionControl()->BtnCommit()); },
            [&] { TE2EDriver::ClickAt(IDE()->VersionControl()->BtnCommit()); })
      .Then(QStringLiteral("committed"), [&] {
        return Git(workspace, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}) ==
               QLatin1String("Edit main");
      });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Git(workspace, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s|%an")}),
            "Edit main|Quorvel IDE");
  EXPECT_FALSE(Git(workspace, {QStringLiteral("grep"), QStringLiteral("-l"), QStringLiteral("QuorvelLog(s);"),
                               QStringLiteral("HEAD")})
                   .isEmpty());
}

// Designing Form1: its item in the units list opens the designer; the palette's TqvButton placed
// by a click at (40, 40) of the form shows its bounds; a double-click writes its OnClick handler,
// a line typed into it and Ctrl+S send the code row, then the form text with the event line.
TEST_F(MainRoad, DesignPlacesAButtonWritesItsHandlerAndSavesForm1)
{
  // The shown units list and Form1's item in it.
  auto UnitsList = [&]() -> TKitListBox* {
    for (TFrameUnits* units : {IDE()->Units(), IDE()->UnitsRight()})
      if (units && units->List() && units->List()->Count() > 0 && TE2EDriver::Reachable(units->List()))
        return units->List();
    return nullptr;
  };
  auto UnitItem = [&]() -> int {
    TKitListBox* list = UnitsList();
    for (int i = 0; list && i < list->Count(); ++i)
      if (list->Items(i)->Text().contains(QLatin1String("Form1")))
        return i;
    return -1;
  };
  AddOpeningSteps();
  FDriver
      .Then(QStringLiteral("Form1 in the units list"), [&] { return UnitItem() >= 0; },
            [&] {
              TKitListBox* list = UnitsList();
              TE2EDriver::ClickAtPoint(list, list->ItemRect(UnitItem()).center());
            })
      .Then(QStringLiteral("the designer with the palette"),
            [&] {
              return IDE()->DesignView() && IDE()->DesignView()->Visible() && IDE()->Palette() &&
                     IDE()->Palette()->ListedClassNames().contains(QLatin1String("TqvButton")) &&
                     TE2EDriver::Reachable(IDE()->Palette()->List());
            },
            [&] {
              TKitListBox* list = IDE()->Palette()->List();
              const int item = int(IDE()->Palette()->ListedClassNames().indexOf(QLatin1String("TqvButton")));
              TE2EDriver::ClickAtPoint(list, list->ItemRect(item).center());
            })
      .Then(QStringLiteral("TqvButton picked"),
            [&] { return IDE()->DesignView()->PendingClass() == QLatin1String("TqvButton"); },
            [&] { TE2EDriver::ClickAtPoint(IDE()->Designer()->Surface(), QPointF(40, 40)); })
      .Then(QStringLiteral("placed"),
            [&] {
              return IDE()->DesignView()->StatusLabel()->Text() == QLatin1String("L=40 T=40 W=100 H=32") &&
                     IDE()->Designer()->Selected();
            },
            [&] { TE2EDriver::DoubleClickAt(IDE()->Designer()->Selected()); })
      // A double-click writes the handler and shows it in the code.
      .Then(QStringLiteral("the handler in the code"),
            [&] {
              TFrameEditor* editor = IDE()->Editor();
              return editor->Visible() &&
                     editor->GetContent().contains(QLatin1String("procedure qvButton1OnClick(Sender: TObject);"));
            },
            [&] {
              QWidget* memo = IDE()->Editor()->Memo()->Peer();
              TE2EDriver::PressKey(memo, Qt::Key_Down);
              TE2EDriver::PressKey(memo, Qt::Key_End);
              TE2EDriver::PressKey(memo, Qt::Key_Return, QStringLiteral("\r"));
              for (QChar c : QStringLiteral("QuorvelLog('clicked');"))
                TE2EDriver::PressKey(memo, 0, QString(c));
              AppToastService().ClearHistory();
              TE2EDriver::PressKey(memo, Qt::Key_S, QStringLiteral("\x13"), Qt::ControlModifier);
            })
      .Then(QStringLiteral("Form1 saved"), [&] {
        for (const TAppToastService::TRecord& r : AppToastService().History())
          if (r.Text == QLatin1String("Unit \"Form1\" saved."))
            return true;
        return false;
      });
  EXPECT_EQ(Run(), 0);
  // The code row first, then the form text with the button and its event line.
  const QStringList rows = Requests(FCloud, QStringLiteral("PUT"), QStringLiteral("Params/Unit"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows[0].contains(R"("paramName":"Form1",)")) << rows[0].toStdString();
  EXPECT_TRUE(rows[0].contains("QuorvelLog('clicked');")) << rows[0].toStdString();
  EXPECT_TRUE(rows[1].contains(R"("paramName":"Form1.dfm",)")) << rows[1].toStdString();
  const int object = int(rows[1].indexOf(QLatin1String(R"(  object qvButton1: TqvButton\r\n)")));
  EXPECT_GE(object, 0) << rows[1].toStdString();
  EXPECT_GT(rows[1].indexOf(QLatin1String(R"(    OnClick = qvButton1OnClick\r\n)")), object) << rows[1].toStdString();
}

// The crash test's first program: signs in (remembered), opens Demo, edits MAIN and waits, with
// drafts every second, until the parent kills it. Only runs as that child.
TEST_F(ProgramRun, ChildOfTheCrashTest)
{
  if (!qEnvironmentVariableIsSet(kChildVariable))
    GTEST_SKIP() << "runs as the child of AfterACrashTheUnsavedEditIsOfferedBack";
  AddOpeningSteps();
  AddEditMainSteps();
  FDriver.Then(QStringLiteral("killed by the parent"), [] { return false; }, {}, 120000);
  Run();
}

TEST_F(MainRoad, AfterACrashTheUnsavedEditIsOfferedBack)
{
  SetSettingsAutosaveSeconds(1);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
              {QStringLiteral("--gtest_filter=ProgramRun.ChildOfTheCrashTest")});
  ASSERT_TRUE(child.waitForStarted(10000));
  const QString drafts = ProjectDraftsPath(kAcme, kDemo);
  QElapsedTimer t;
  t.start();
  while (!ReadFile(drafts).contains("QuorvelLog(s);") && t.elapsed() < 60000 && child.state() == QProcess::Running)
    child.waitForReadyRead(50);
  ASSERT_TRUE(ReadFile(drafts).contains("QuorvelLog(s);")) << child.readAll().constData();
  ::kill(pid_t(child.processId()), SIGKILL);
  child.waitForFinished(10000);

  // The restart: the remembered session leads to the firm page; opening Demo offers the draft.
  AddOpeningSteps(false);
  FDriver
      .Then(QStringLiteral("the restore offer"),
            [&] {
              TFrameConfirmModal* offer = IDE()->EnsureConfirmModal();
              return offer->Visible() && offer->LblMessage->Text().startsWith(QLatin1String("Found unsaved changes in 1 unit(s)"));
            },
            [&] {
              AppToastService().ClearHistory();
              TE2EDriver::ClickAt(IDE()->EnsureConfirmModal()->BtnConfirm);
            })
      .Then(QStringLiteral("the edit back"), [&] {
        bool toast = false;
        for (const TAppToastService::TRecord& r : AppToastService().History())
          toast = toast || r.Text == QLatin1String("Restored 1 unsaved unit(s).");
        return toast && IDE()->Editor()->GetContent().contains(QLatin1String("  QuorvelLog(s);")) &&
               ActiveTabCaption() == QLatin1String("*MAIN - Code");
      });
  EXPECT_EQ(Run(), 0);
}

}  // namespace
