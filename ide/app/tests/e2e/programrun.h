#pragma once
// What the end-to-end tests share: the program's folders, the program run in this process and
// driven by steps (ProgramRun), the same with a local cloud of its own seeded from seed.json
// (MainRoad), and small readers of the window and the cloud's request log.
#include "driver.h"

#include "cloud/testing/localcloud.h"
#include "ide/app/quorvelidemain.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/firm.h"
#include "ide/cloud/pages/login.h"
#include "ide/cloud/pages/project.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/model/apiconfig.h"
#include "ide/model/apppaths.h"
#include "ide/model/workspacedir.h"
#include "ide/model/project.h"
#include "ide/model/runhost/quorvelide.h"
#include "ide/editor/frameeditor.h"
#include "ide/editor/syntaxmemo.h"
#include "ide/workbench/form/debugstate.h"
#include "ide/designer/designer.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/designer/views/framepalette.h"
#include "ide/workbench/form/frmide.h"
#include "ide/workspace/versioncontrol.h"
#include "ide/workbench/panels/framedebug.h"
#include "ide/workbench/panels/activitybar.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frameunits.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kittabs.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/edits.h"
#include "platform/kit/kitlistbox.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace e2e {

const QString kAcme = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kDemo = QStringLiteral("22222222-2222-4222-8222-222222222222");

// Set for a test's own child process (the crash test's editing program).
constexpr char kChildVariable[] = "QV_E2E_CHILD";

// A fresh set of the program's folders, UTC, offscreen.
class TProgramEnvironment {
public:
  TProgramEnvironment()
  {
    if (qEnvironmentVariableIsSet(kChildVariable)) {  // a child of a test: the parent's folders
      FPath = qEnvironmentVariable("QUORVEL_DATA_DIR").section(QLatin1Char('/'), 0, -2);
      return;
    }
    FPath = FDir.path();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    for (const char* v : {"QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR", "QUORVEL_RUNTIME_DIR"})
      qputenv(v, (FDir.path() + QLatin1Char('/') + QString::fromLatin1(v)).toUtf8());
  }
  QString Path() const { return FPath; }

private:
  QTemporaryDir FDir;
  QString FPath;
};

inline TFrmIDE* IDE() { return dynamic_cast<TFrmIDE*>(Application()->MainForm()); }

inline QString ActiveTabCaption()
{
  TFrmIDE* ide = IDE();
  if (!ide || !ide->Tabs())
    return QString();
  TKitTabSet* tabs = ide->Tabs()->Tabs();
  return tabs->TabIndex() >= 0 ? tabs->Tabs(tabs->TabIndex())->Caption() : QString();
}

// The bodies of the logged requests with that method and path (without "/services/").
inline QStringList Requests(const qvcloud::TLocalCloud& ACloud, const QString& AMethod, const QString& APath)
{
  QStringList out;
  const std::unique_ptr<JsonObject> log = ACloud.Requests();
  const JsonArray* items = log ? log->GetArray(QStringLiteral("requests")) : nullptr;
  for (qsizetype i = 0; items && i < items->Count(); ++i)
    if (const JsonObject* r = items->At(i)->AsObject())
      if (r->GetString(QStringLiteral("method")) == AMethod &&
          r->GetString(QStringLiteral("path")) == QStringLiteral("/services/") + APath)
        out << r->GetString(QStringLiteral("body"));
  return out;
}

inline QByteArray ReadFile(const QString& APath)
{
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A live runner started for this test's data folder (its environment names the folder).
inline bool RunnerAlive(const QString& AFolder)
{
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    entry.toLongLong(&number);
    if (!number)
      continue;
    const QString base = QStringLiteral("/proc/") + entry;
    if (!ReadFile(base + QStringLiteral("/cmdline")).startsWith(QByteArray(QV_RUNNER_BINARY)))
      continue;
    const QByteArray stat = ReadFile(base + QStringLiteral("/stat"));
    const int close = stat.lastIndexOf(')');
    if (close > 0 && close + 2 < stat.size() && stat[close + 2] == 'Z')
      continue;
    if (ReadFile(base + QStringLiteral("/environ")).contains(AFolder.toUtf8()))
      return true;
  }
  return false;
}

// The program in this process, driven by steps; the cloud is the caller's.
class ProgramRun : public ::testing::Test {
protected:
  TAppNavigator& Nav() const { return *FShell->Navigator(); }

  // Sign in with Enter (or the remembered session), Continue, double-click Demo: the IDE form shows
  // it with MAIN active.
  void AddOpeningSteps(bool ASignIn = true)
  {
    if (ASignIn)
      FDriver.Then(QStringLiteral("the sign-in page"),
              [&] { return FShell && Nav().HasCurrent() && Nav().Current() == apLogin && Nav().LoginPage(); },
              [&] {
                TFrameLogin* login = Nav().LoginPage();
                TE2EDriver::TypeText(login->EdtEmail, QStringLiteral("dev@example.com"));
                TE2EDriver::TypeText(login->EdtPassword, QStringLiteral("Secret123"));
                TE2EDriver::PressKey(login->EdtPassword->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
              });
    FDriver
        .Then(QStringLiteral("the firm page with Acme selected"),
              [&] {
                TFrameFirm* firm = Nav().FirmPage();
                return Nav().Current() == apFirm && firm && !firm->IsBusy() && firm->CardOf(kAcme) &&
                       TE2EDriver::Reachable(firm->BtnContinue);
              },
              [&] { TE2EDriver::ClickAt(Nav().FirmPage()->BtnContinue); })
        .Then(QStringLiteral("the project page with Demo"),
              [&] {
                TFrameProject* project = Nav().ProjectPage();
                return Nav().Current() == apProject && project && !project->IsBusy() && project->CardOf(kDemo) &&
                       TE2EDriver::Reachable(project->CardOf(kDemo));
              },
              [&] { TE2EDriver::DoubleClickAt(Nav().ProjectPage()->CardOf(kDemo)); })
        .Then(QStringLiteral("the project handed to the IDE"), [&] { return !FShell->LastOpenedJson().isEmpty(); })
        .Then(QStringLiteral("the IDE form shows Demo with MAIN active"), [&] {
          TFrmIDE* ide = IDE();
          return ide && ide->Visible() && ide->Caption() == QLatin1String("Demo") &&
                 ActiveTabCaption() == QLatin1String("MAIN - Code") && !FShell->Visible();
        });
  }

  // Line 5 appended after line 4 through the editor's keys: End, Enter (the indent is kept), the
  // call; the tab shows the unit dirty.
  void AddEditMainSteps()
  {
    FDriver
        .Then(QStringLiteral("the code editor"), [&] { return IDE() && IDE()->Editor(); },
              [&] {
                TFrameEditor* editor = IDE()->Editor();
                editor->GoToLine(4, true);
                QWidget* memo = editor->Memo()->Peer();
                TE2EDriver::PressKey(memo, Qt::Key_End);
                TE2EDriver::PressKey(memo, Qt::Key_Return, QStringLiteral("\r"));
                for (QChar c : QStringLiteral("QuorvelLog(s);"))
                  TE2EDriver::PressKey(memo, 0, QString(c));
              })
        .Then(QStringLiteral("the tab marked dirty"), [&] { return ActiveTabCaption() == QLatin1String("*MAIN - Code"); });
  }

  int Run()
  {
    SetQuorvelIDEStartHook([&](TFrmMain& AShell) {
      FShell = &AShell;
      FDriver.Start(AShell.Peer());
    });
    char name[] = "QuorvelIDE";
    char* argv[] = {name, nullptr};
    int argc = 1;
    const int code = QuorvelIDEMain(argc, argv);
    SetQuorvelIDEStartHook({});
    FShell = nullptr;
    EXPECT_TRUE(FDriver.Failures().isEmpty()) << FDriver.Failures().join(QStringLiteral("; ")).toStdString()
                                              << " after " << FDriver.Done().join(QStringLiteral(", ")).toStdString();
    return code;
  }

  TProgramEnvironment FEnv;
  TFrmMain* FShell = nullptr;
  TE2EDriver FDriver;
};

// With a local cloud of its own, seeded from seed.json.
class MainRoad : public ProgramRun {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FCloud.Start(QStringLiteral(QV_E2E_SEED))) << FCloud.Error().toStdString();
    qputenv("QUORVEL_API_BASE_URL", FCloud.BaseUrl().toUtf8());
    qputenv("QUORVEL_RUNNER_PATH", QV_RUNNER_BINARY);
  }
  qvcloud::TLocalCloud FCloud;
};

}  // namespace e2e
