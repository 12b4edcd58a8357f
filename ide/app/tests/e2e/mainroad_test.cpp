// The main road through the whole program, in-process and offscreen, against a local cloud seeded
// from seed.json: sign in with Enter, Continue on the firm page, double-click "Demo" on the
// project page, and the project opens into the IDE form: caption "Demo", the tab "MAIN - Code";
// a line typed into MAIN marks it dirty and Ctrl+S sends its code row once.
#include "driver.h"

#include "cloud/testing/localcloud.h"
#include "ide/app/quorvelidemain.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/firm.h"
#include "ide/cloud/pages/login.h"
#include "ide/cloud/pages/project.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/editor/frameeditor.h"
#include "ide/editor/syntaxmemo.h"
#include "ide/workbench/form/frmide.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kittabs.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kAcme = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kDemo = QStringLiteral("22222222-2222-4222-8222-222222222222");

// A fresh set of the program's folders, UTC, offscreen.
class TProgramEnvironment {
public:
  TProgramEnvironment()
  {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    for (const char* v : {"QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR", "QUORVEL_RUNTIME_DIR"})
      qputenv(v, (FDir.path() + QLatin1Char('/') + QString::fromLatin1(v)).toUtf8());
  }
  QString Path() const { return FDir.path(); }

private:
  QTemporaryDir FDir;
};

TFrmIDE* IDE() { return dynamic_cast<TFrmIDE*>(Application()->MainForm()); }

QString ActiveTabCaption()
{
  TFrmIDE* ide = IDE();
  if (!ide || !ide->Tabs())
    return QString();
  TKitTabSet* tabs = ide->Tabs()->Tabs();
  return tabs->TabIndex() >= 0 ? tabs->Tabs(tabs->TabIndex())->Caption() : QString();
}

// The bodies of the logged requests with that method and path (without "/services/").
QStringList Requests(const qvcloud::TLocalCloud& ACloud, const QString& AMethod, const QString& APath)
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

TEST(MainRoad, SignInContinueAndOpenDemo)
{
  TProgramEnvironment env;
  qvcloud::TLocalCloud cloud;
  ASSERT_TRUE(cloud.Start(QStringLiteral(QV_E2E_SEED))) << cloud.Error().toStdString();
  qputenv("QUORVEL_API_BASE_URL", cloud.BaseUrl().toUtf8());

  TFrmMain* shell = nullptr;
  QStringList saved;
  auto nav = [&]() -> TAppNavigator& { return *shell->Navigator(); };
  TE2EDriver driver;
  driver
      .Then(QStringLiteral("the sign-in page"),
            [&] { return shell && nav().HasCurrent() && nav().Current() == apLogin && nav().LoginPage(); },
            [&] {
              TFrameLogin* login = nav().LoginPage();
              TE2EDriver::TypeText(login->EdtEmail, QStringLiteral("dev@example.com"));
              TE2EDriver::TypeText(login->EdtPassword, QStringLiteral("Secret123"));
              TE2EDriver::PressKey(login->EdtPassword->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
            })
      .Then(QStringLiteral("the firm page with Acme selected"),
            [&] {
              TFrameFirm* firm = nav().FirmPage();
              return nav().Current() == apFirm && firm && !firm->IsBusy() && firm->CardOf(kAcme) &&
                     TE2EDriver::Reachable(firm->BtnContinue);
            },
            [&] { TE2EDriver::ClickAt(nav().FirmPage()->BtnContinue); })
      .Then(QStringLiteral("the project page with Demo"),
            [&] {
              TFrameProject* project = nav().ProjectPage();
              return nav().Current() == apProject && project && !project->IsBusy() && project->CardOf(kDemo) &&
                     TE2EDriver::Reachable(project->CardOf(kDemo));
            },
            [&] { TE2EDriver::DoubleClickAt(nav().ProjectPage()->CardOf(kDemo)); })
      .Then(QStringLiteral("the project handed to the IDE"), [&] { return !shell->LastOpenedJson().isEmpty(); })
      .Then(QStringLiteral("the IDE form shows Demo with MAIN active"), [&] {
        auto* ide = dynamic_cast<TFrmIDE*>(Application()->MainForm());
        if (!ide || !ide->Visible() || ide->Caption() != QLatin1String("Demo") || !ide->Tabs())
          return false;
        TKitTabSet* tabs = ide->Tabs()->Tabs();
        return tabs->TabIndex() >= 0 && tabs->Tabs(tabs->TabIndex())->Caption() == QLatin1String("MAIN - Code") &&
               !shell->Visible();
      },
            [&] {
              // Line 5 appended after line 4: End, Enter (the indent is kept), the call.
              cloud.ClearRequests();
              TFrameEditor* editor = IDE()->Editor();
              editor->GoToLine(4, true);
              QWidget* memo = editor->Memo()->Peer();
              TE2EDriver::PressKey(memo, Qt::Key_End);
              TE2EDriver::PressKey(memo, Qt::Key_Return, QStringLiteral("\r"));
              for (QChar c : QStringLiteral("QuorvelLog(s);"))
                TE2EDriver::PressKey(memo, 0, QString(c));
            })
      .Then(QStringLiteral("the tab marked dirty"), [&] { return ActiveTabCaption() == QLatin1String("*MAIN - Code"); },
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
            [&] { saved = Requests(cloud, QStringLiteral("PUT"), QStringLiteral("Params/Unit")); });
  SetQuorvelIDEStartHook([&](TFrmMain& AShell) {
    shell = &AShell;
    driver.Start();
  });
  char name[] = "QuorvelIDE";
  char* argv[] = {name, nullptr};
  int argc = 1;
  const int code = QuorvelIDEMain(argc, argv);
  SetQuorvelIDEStartHook({});

  EXPECT_TRUE(driver.Failures().isEmpty()) << driver.Failures().join(QStringLiteral("; ")).toStdString()
                                           << " after " << driver.Done().join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(code, 0);
  // Ctrl+S sent the code row once, with the new line.
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved[0], QStringLiteral(R"({"firmGuid":")") + kAcme + QStringLiteral(R"(","projectGuid":")") + kDemo +
                          QStringLiteral(R"(","moduleName":"PROJECT.SCRIPT","paramName":"MAIN","valueStr":"WyxCode",)"
                                         R"("paramGuid":"D1000000-0000-4000-8000-000000000001",)"
                                         R"("valueText":"var s: string;\r\nbegin\r\n  s := 'Hi';\r\n  s := s + '!';\r\n)"
                                         R"(  QuorvelLog(s);\r\n  Form1.Show;\r\nend.\r\n"})"));
}

}  // namespace
