// Opening the selected project: its stored units listed, the main unit created when missing,
// then the IDE entered with the units as the project JSON.
#include "ide/cloud/apiparam.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "platform/rtl/exceptions.h"

namespace {
const QString kMainName = QStringLiteral("MAIN");
const QString kMainKind = QStringLiteral("WyxCode");
const QString kMainText = QStringLiteral("begin\r\nend.");

QString SelectedFirmGuid() { return AppContext().SelectedFirm().GUID; }
QString SelectedProjectGuid() { return AppContext().HasProject() ? AppContext().SelectedProject().GUID : QString(); }
}  // namespace

bool TFrmMain::HasMainUnit(const QList<TQuorvelParamItem>& AUnits)
{
  for (const TQuorvelParamItem& u : AUnits) {
    if (u.RecDeleted == 1)
      continue;
    const QString module = u.ModuleName.trimmed();
    if (module.compare(kModuleMain, Qt::CaseInsensitive) == 0)
      return true;
    if (module.isEmpty() && u.ParamName.trimmed().compare(kMainName, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

void TFrmMain::CancelPendingLoad()
{
  ++FLoadGen;
  FPendingOpenParams.clear();
}

void TFrmMain::LoadProjectAndOpenIDE()
{
  const QString firm = SelectedFirmGuid();
  const QString project = SelectedProjectGuid();
  if (firm.isEmpty() || project.isEmpty()) {
    AppToastService().Warning(Tr(QStringLiteral("Select a firm and project first.|Önce firma ve proje seçin.")));
    return;
  }
  AppToastService().Info(Tr(QStringLiteral("Loading project…|Proje yükleniyor…")));
  FLoadTicket = ++FLoadGen;
  const int ticket = FLoadTicket;
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Param().ListProjectScripts(
      firm, project,
      [this, alive, ticket](TObject*, const QList<TQuorvelParamItem>& AUnits) {
        if (alive.expired() || ticket != FLoadGen)
          return;
        if (HasMainUnit(AUnits))
          OpenProjectWithParams(AUnits);
        else
          CreateMainUnit(AUnits);
      },
      [this, alive, ticket](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired() && ticket == FLoadGen)
          AppToastService().Error(e.UserMessage());
      });
}

void TFrmMain::CreateMainUnit(const QList<TQuorvelParamItem>& AUnits)
{
  FPendingOpenParams = AUnits;
  AppToastService().Info(Tr(QStringLiteral("Creating MAIN…|MAIN oluşturuluyor…")));
  const int ticket = FLoadGen;
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Param().InsertUnit(
      SelectedFirmGuid(), SelectedProjectGuid(), kModuleMain, kMainName, kMainKind, kMainText,
      [this, alive, ticket](TObject*, const TQuorvelParamInsertResult& AResult) {
        if (alive.expired() || ticket != FLoadGen)
          return;
        TQuorvelParamItem main;
        main.ParamGuid = AResult.ParamGuid;
        main.ModuleName = kModuleMain;
        main.ParamName = kMainName;
        main.ValueStr = kMainKind;
        main.ValueText = kMainText;
        FPendingOpenParams.append(main);
        if (!AResult.Message.isEmpty())
          AppToastService().Success(AResult.Message);
        const QList<TQuorvelParamItem> units = std::move(FPendingOpenParams);
        FPendingOpenParams.clear();
        OpenProjectWithParams(units);
      },
      [this, alive, ticket](TObject*, const TQuorvelApiError& e) {
        if (alive.expired() || ticket != FLoadGen)
          return;
        AppToastService().Error(e.UserMessage());
        const QList<TQuorvelParamItem> units = std::move(FPendingOpenParams);
        FPendingOpenParams.clear();
        OpenProjectWithParams(units);  // opens without a main unit all the same
      });
}

void TFrmMain::OpenProjectWithParams(const QList<TQuorvelParamItem>& AUnits)
{
  QString text = TQuorvelApiParam::ParamsToJsonArray(AUnits);
  if (text.trimmed().isEmpty())
    text = QStringLiteral("[]");
  OpenIDEWithJSON(text);
}

void TFrmMain::OpenIDEWithJSON(const QString& AJson)
{
  ShutdownIDEEngine();
  if (!FNavigator)
    throw EInvalidOperation(QStringLiteral("Navigator is not available"));
  FLastOpenedJson = AJson;
  FNavigator->EnterIDE();
  if (!FNavigator->HasIDEForm())
    throw EInvalidOperation(QStringLiteral("IDE form is not available"));
  throw EInvalidOperation(QStringLiteral("TQuorvelIDE is not available yet"));
}

void TFrmMain::ShutdownIDEEngine()
{
  // No IDE engine is made in this build; only the pending load is dropped.
  CancelPendingLoad();
}
