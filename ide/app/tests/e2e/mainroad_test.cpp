// The main road through the whole program, in-process and offscreen, against a local cloud seeded
// from seed.json: sign in with Enter, Continue on the firm page, double-click "Demo" on the
// project page, and the project opens into the IDE form.
#include "driver.h"

#include "cloud/testing/localcloud.h"
#include "ide/app/quorvelidemain.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/firm.h"
#include "ide/cloud/pages/login.h"
#include "ide/cloud/pages/project.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "platform/kit/kitbutton.h"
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

// The request paths the cloud logged, in order, without "/services/".
QStringList RequestPaths(const qvcloud::TLocalCloud& ACloud)
{
  QStringList out;
  const std::unique_ptr<JsonObject> log = ACloud.Requests();
  if (!log)
    return out;
  const JsonArray* items = log->GetArray(QStringLiteral("requests"));
  for (qsizetype i = 0; items && i < items->Count(); ++i)
    if (const JsonObject* r = items->At(i)->AsObject()) {
      const QString path = r->GetString(QStringLiteral("path"));
      if (path.startsWith(QLatin1String("/services/")))
        out << path.mid(10);
    }
  return out;
}

TEST(MainRoad, SignInContinueAndOpenDemo)
{
  TProgramEnvironment env;
  qvcloud::TLocalCloud cloud;
  ASSERT_TRUE(cloud.Start(QStringLiteral(QV_E2E_SEED))) << cloud.Error().toStdString();
  qputenv("QUORVEL_API_BASE_URL", cloud.BaseUrl().toUtf8());

  TFrmMain* shell = nullptr;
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
      // Until the IDE form is part of the program, opening ends at its factory, with the error
      // shown by the exception bridge and the shell still the main form.
      .Then(QStringLiteral("the IDE form refused"), [&] {
        for (const TAppToastService::TRecord& r : AppToastService().History())
          if (r.Kind == atkError && r.Text.contains(QLatin1String("TFrmIDE is not available yet")))
            return Application()->MainForm() == shell;
        return false;
      });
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
  const QStringList paths = RequestPaths(cloud);
  ASSERT_GE(paths.size(), 2);
  EXPECT_EQ(paths[0], "Auth/Login");
  EXPECT_TRUE(paths.contains("Firms"));
  EXPECT_TRUE(paths.contains("Projects/GetProjectsByFirm") || paths.join(',').contains("Projects/"))
      << paths.join(',').toStdString();
  EXPECT_EQ(paths.count("Params/ListofFirmProjectParams"), 2) << paths.join(',').toStdString();
}

}  // namespace
