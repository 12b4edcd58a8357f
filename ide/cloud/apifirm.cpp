#include "ide/cloud/apifirm.h"

#include "ide/cloud/apireaders.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/applog.h"
#include "platform/json/json.h"

#include <QRegularExpression>

namespace {

using Names = QStringList;

QString Pick(const JsonObject* o, const Names& names) { return JsonFirstStrOf(o, names); }

int IntOfFirstPresent(const JsonObject* o, const QString& a, const QString& b)
{
  if (o->Contains(a))
    return JsonIntField(o, a, 0);
  return JsonIntField(o, b, 0);
}

bool BoolOfFirstPresent(const JsonObject* o, const QString& a, const QString& b)
{
  if (o->Contains(a))
    return JsonBoolField(o, a, false);
  return JsonBoolField(o, b, false);
}

QString MessageOrOk(const QString& AMessage) { return AMessage.isEmpty() ? QStringLiteral("ok") : AMessage; }

#define QS QStringLiteral

}  // namespace

bool IsGuidText(const QString& AText)
{
  static const QRegularExpression re(
      QS("\\A(?:\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}|"
         "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\\z"));
  return re.match(AText).hasMatch();
}

TAppFirm ParseFirm(const JsonObject* o)
{
  TAppFirm f;
  f.GUID = Pick(o, {QS("Firm_GUID"), QS("firmGuid"), QS("FirmGuid"), QS("GUID"), QS("guid")});
  f.Name = Pick(o, {QS("Firm_Name"), QS("firmName"), QS("FirmName")});
  f.ActivationCode = Pick(o, {QS("Firm_Activation_Code"), QS("firmActivationCode")});
  f.PackageType = Pick(o, {QS("Firm_Package_Type"), QS("firmPackageType")});
  if (f.PackageType.isEmpty())
    f.PackageType = QString::number(JsonIntField(o, QS("Firm_Package_Type"), 0));
  return f;
}

QList<TAppFirm> ParseFirmArray(const JsonArray* AArray)
{
  QList<TAppFirm> out;
  for (qsizetype i = 0; AArray && i < AArray->Count(); ++i)
    if (const JsonObject* o = AArray->At(i)->AsObject())
      out.append(ParseFirm(o));
  return out;
}

QList<TAppFirm> ParseFirmList(const JsonValue* AReply, const JsonArray* AData)
{
  if (AData)
    return ParseFirmArray(AData);
  const JsonObject* reply = AReply ? AReply->AsObject() : nullptr;
  const JsonObject* data = reply ? reply->GetObject(QS("data")) : nullptr;
  if (!data)
    return {};
  for (const QString& name : {QS("items"), QS("firms"), QS("list")}) {
    if (const JsonValue* v = data->Find(name)) {
      if (const JsonArray* a = v->AsArray())
        return ParseFirmArray(a);
      break;
    }
  }
  const TAppFirm one = ParseFirm(data);
  if (one.GUID.isEmpty())
    return {};
  return {one};
}

TAppProject ParseProject(const JsonObject* o, const QString& AFirmGuid)
{
  TAppProject p;
  p.GUID = Pick(o, {QS("Project_GUID"), QS("projectGuid"), QS("ProjectGuid")});
  p.FirmGUID = Pick(o, {QS("Firm_GUID"), QS("firmGuid"), QS("FirmGuid")});
  if (p.FirmGUID.isEmpty())
    p.FirmGUID = AFirmGuid;
  p.Name = Pick(o, {QS("Project_Name"), QS("projectName"), QS("ProjectName")});
  p.Title = Pick(o, {QS("Project_Title"), QS("projectTitle")});
  p.ActivationCode = Pick(o, {QS("Project_Activation_Code"), QS("projectActivationCode")});
  p.CategoryGUID = Pick(o, {QS("Category_GUID"), QS("categoryGuid")});
  p.CategoryNameEn = Pick(o, {QS("Category_NameEn"), QS("Category_Name_En"), QS("categoryNameEn"), QS("CategoryNameEn")});
  p.CategoryNameTr = Pick(o, {QS("Category_NameTr"), QS("Category_Name_Tr"), QS("categoryNameTr"), QS("CategoryNameTr")});
  p.Units = IntOfFirstPresent(o, QS("Units"), QS("units"));
  p.Members = IntOfFirstPresent(o, QS("Members"), QS("members"));
  p.RecDate = Pick(o, {QS("Rec_Date"), QS("recDate")});
  p.RecUpdate = Pick(o, {QS("Rec_UpDate"), QS("Rec_Update"), QS("recUpdate")});
  p.ProjectType = Pick(o, {QS("ProjectType"), QS("projectType")});
  p.IsTable = BoolOfFirstPresent(o, QS("IsTable"), QS("isTable"));
  p.DiskBytes = JsonFirstInt64Of(o,
                                 {QS("StorageBytes"), QS("storageBytes"), QS("Disk"), QS("DiskSpace"), QS("DiskUsage"),
                                  QS("Project_Disk"), QS("disk"), QS("diskSpace"), QS("diskUsage"), QS("projectDisk")},
                                 0);
  p.TrafficBytes = JsonFirstInt64Of(o,
                                    {QS("TrafficBytes"), QS("trafficBytes"), QS("Traffic"), QS("TrafficUsage"),
                                     QS("BandWidth"), QS("Bandwidth"), QS("Project_Traffic"), QS("traffic"),
                                     QS("trafficUsage"), QS("bandWidth"), QS("projectTraffic")},
                                    0);
  p.TotalCharCount = JsonFirstInt64Of(o, {QS("TotalCharCount"), QS("totalCharCount")}, 0);
  p.LastErrorDateTime = Pick(o, {QS("LastErrorDateTime"), QS("lastErrorDateTime")});
  return p;
}

QList<TAppProject> ParseProjectArray(const JsonArray* AArray, const QString& AFirmGuid)
{
  QList<TAppProject> out;
  if (!AArray)
    return out;
  out.reserve(AArray->Count());
  for (qsizetype i = 0; i < AArray->Count(); ++i)
    if (const JsonObject* o = AArray->At(i)->AsObject())
      out.append(ParseProject(o, AFirmGuid));
  return out;
}

// ---- Firm

void TQuorvelApiFirm::List(TQuorvelFirmListSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  FClient->GetJson(QS("Firms"), true, [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
    ListDone(ASuccess, AError, ok, status, text, json);
  });
}

void TQuorvelApiFirm::ListDone(const TQuorvelFirmListSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError,
                               bool AOk, int AStatus, const QString& AText, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Firms"), AJson, AStatus, AText));
    return;
  }
  const QList<TAppFirm> firms = ParseFirmList(AJson, reply.Data);
  LogInfo(QStringLiteral("Firms list: %1 item(s)").arg(firms.size()));
  if (ASuccess)
    ASuccess(this, firms);
}

void TQuorvelApiFirm::UpdateFirm(const QString& AFirmGuid, const QString& AFirmName,
                                 TQuorvelFirmMessageSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("firmGuid"), AFirmGuid);
  body->AddString(QS("firmName"), AFirmName);
  FClient->PostJson(QS("Firms/UpdateFirm"), std::move(body), true,
                    [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                      UpdateFirmDone(ASuccess, AError, ok, status, text, json);
                    });
}

void TQuorvelApiFirm::UpdateFirmDone(const TQuorvelFirmMessageSuccessEvent& ASuccess,
                                     const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus, const QString&,
                                     const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Firms/UpdateFirm"), AJson, AStatus, QS("Update failed")));
    return;
  }
  if (ASuccess)
    ASuccess(this, TQuorvelFirmMessageResult{MessageOrOk(reply.Message)});
}

// ---- Project

void TQuorvelApiProject::ListByFirm(const QString& AFirmGuid, TQuorvelProjectListSuccessEvent ASuccess,
                                    TQuorvelApiErrorEvent AError)
{
  const QString firm = AFirmGuid.trimmed();
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("firmGuid"), firm);
  FClient->PostJson(QS("Projects/GetProjectsByFirm"), std::move(body), true,
                    [this, firm, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                      ListByFirmDone(firm, ASuccess, AError, ok, status, text, json);
                    });
}

void TQuorvelApiProject::ListByFirmDone(const QString& AFirmGuid, const TQuorvelProjectListSuccessEvent& ASuccess,
                                        const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus,
                                        const QString& AText, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Projects/GetProjectsByFirm"), AJson, AStatus, AText));
    return;
  }
  if (ASuccess)
    ASuccess(this, ParseProjectArray(reply.Data, AFirmGuid.trimmed()));
}

void TQuorvelApiProject::AddNewProject(const QString& AFirmGuid, const QString& AProjectName,
                                       TQuorvelProjectSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  const QString firm = AFirmGuid.trimmed();
  const QString name = AProjectName.trimmed();
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("firmGuid"), firm);
  body->AddString(QS("projectName"), name);
  FClient->PostJson(QS("Projects/AddNewProject"), std::move(body), true,
                    [this, firm, name, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                      AddNewProjectDone(firm, name, ASuccess, AError, ok, status, text, json);
                    });
}

void TQuorvelApiProject::AddNewProjectDone(const QString& AFirmGuid, const QString& AProjectName,
                                           const TQuorvelProjectSuccessEvent& ASuccess,
                                           const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus,
                                           const QString&, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Projects/AddNewProject"), AJson, AStatus, QS("Create failed")));
    return;
  }
  TAppProject project;
  if (const JsonObject* first = FirstDataObject(reply.Data))
    project = ParseProject(first, AFirmGuid.trimmed());
  if (project.FirmGUID.isEmpty())
    project.FirmGUID = AFirmGuid.trimmed();
  if (project.Name.isEmpty())
    project.Name = AProjectName.trimmed();
  if (ASuccess)
    ASuccess(this, project);
}

void TQuorvelApiProject::UpdateProject(const QString& AFirmGuid, const QString& AProjectGuid,
                                       const QString& AProjectName, TQuorvelProjectMessageSuccessEvent ASuccess,
                                       TQuorvelApiErrorEvent AError, const QString& AProjectJoinGroup,
                                       int AProjectVisibility)
{
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("firmGuid"), AFirmGuid);
  body->AddString(QS("projectGuid"), AProjectGuid);
  body->AddString(QS("projectName"), AProjectName);
  body->AddString(QS("projectJoinGroup"), AProjectJoinGroup);
  body->AddInteger(QS("projectVisibility"), AProjectVisibility);
  FClient->PutJson(QS("Projects/UpdateProject"), std::move(body), true,
                   [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                     MessageDone(QS("Projects/UpdateProject"), QS("Update failed"), ASuccess, AError, ok, status, text,
                                 json);
                   });
}

void TQuorvelApiProject::DeleteProject(const QString& AFirmGuid, const QString& AProjectGuid,
                                       TQuorvelProjectMessageSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  TQuorvelApiClient::CheckUiThread();
  const QString resource = QS("Projects/") + AFirmGuid + QLatin1Char('/') + AProjectGuid;
  if (!IsGuidText(AFirmGuid) || !IsGuidText(AProjectGuid)) {
    if (AError)
      AError(this, TQuorvelApiError::Make(resource, QS("Invalid firm or project id"), 0));
    return;
  }
  FClient->DeleteJson(resource, true,
                      [this, resource, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                        MessageDone(resource, QS("Delete failed"), ASuccess, AError, ok, status, text, json);
                      });
}

void TQuorvelApiProject::MessageDone(const QString& AEndpoint, const QString& AFallback,
                                     const TQuorvelProjectMessageSuccessEvent& ASuccess,
                                     const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus, const QString&,
                                     const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(AEndpoint, AJson, AStatus, AFallback));
    return;
  }
  if (ASuccess)
    ASuccess(this, TQuorvelProjectMessageResult{MessageOrOk(reply.Message)});
}

void TQuorvelApiProject::GetProjectLastError(const QString& AFirmGuid, const QString& AProjectGuid,
                                             TQuorvelProjectLastErrorSuccessEvent ASuccess,
                                             TQuorvelApiErrorEvent AError)
{
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("firmGuid"), AFirmGuid);
  body->AddString(QS("projectGuid"), AProjectGuid);
  FClient->PostJson(
      QS("Projects/GetProjectLastError"), std::move(body), true,
      [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
        LastErrorDone(ASuccess, AError, ok, status, text, json);
      },
      false);
}

void TQuorvelApiProject::LastErrorDone(const TQuorvelProjectLastErrorSuccessEvent& ASuccess,
                                       const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus,
                                       const QString& AText, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Projects/GetProjectLastError"), AJson, AStatus, AText));
    return;
  }
  QList<TQuorvelProjectLastError> items;
  for (qsizetype i = 0; reply.Data && i < reply.Data->Count(); ++i) {
    if (const JsonObject* o = reply.Data->At(i)->AsObject())
      items.append({JsonFirstStrOf(o, {QS("projectError"), QS("ProjectError")}),
                    JsonFirstStrOf(o, {QS("projectDateTime"), QS("ProjectDateTime")})});
  }
  if (ASuccess)
    ASuccess(this, items);
}
