/*
 * Sends the firm and project requests and turns the JSON replies into TAppFirm and TAppProject
 * records. A request method builds a body or path, hands it to FClient with a lambda, and that
 * lambda forwards the reply to the matching Done method. The Done method calls ReadReply first,
 * then raises either the error event or the success event, and an event that was left empty is
 * skipped. The parsers accept several spellings of each member and fill in the firm id from the
 * request when a record lacks it.
 */
#include "ide/cloud/apifirm.h"

#include "ide/cloud/apireaders.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/applog.h"
#include "platform/json/json.h"

#include <QRegularExpression>

namespace {

using Names = QStringList;

// Names is a QStringList, so call sites can write their aliases as an inline braced list.
QString Pick(const JsonObject* o, const Names& names) { return JsonFirstStrOf(o, names); }

// Success events get this text, so their message is not empty even when the service sent none.
QString MessageOrOk(const QString& AMessage) { return AMessage.isEmpty() ? QStringLiteral("ok") : AMessage; }

// This has to be a macro, because QStringLiteral needs the literal itself at compile time and
// can't take a function argument.
#define QS QStringLiteral

}  // namespace

// The whole text must be the id: 36 characters bare, or 38 with both braces. A single brace,
// surrounding blanks or a trailing newline make it fail. DeleteProject relies on this before it
// puts the ids into a request path.
bool IsGuidText(const QString& AText)
{
  // Static, so the pattern is compiled once. \A and \z are used because $ would also match just
  // before a final newline.
  static const QRegularExpression re(
      QS("\\A(?:\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}|"
         "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\\z"));
  return re.match(AText).hasMatch();
}

// Text members are tried under the aliases listed here. ParseFirmList uses the resulting GUID to
// decide whether a lone object is a firm at all.
TAppFirm ParseFirm(const JsonObject* o)
{
  TAppFirm f;
  f.GUID = Pick(o, {QS("Firm_GUID"), QS("firmGuid"), QS("FirmGuid"), QS("GUID"), QS("guid")});
  f.Name = Pick(o, {QS("Firm_Name"), QS("firmName"), QS("FirmName")});
  f.ActivationCode = Pick(o, {QS("Firm_Activation_Code"), QS("firmActivationCode")});
  f.PackageType = Pick(o, {QS("Firm_Package_Type"), QS("firmPackageType")});
  // When the text read gives nothing, the package type is read as an integer and written as
  // digits, so a value of 3 becomes "3". The field is therefore never left empty, and with no
  // usable value it becomes "0".
  if (f.PackageType.isEmpty())
    f.PackageType = QString::number(JsonIntField(o, QS("Firm_Package_Type"), 0));
  return f;
}

// A null array gives an empty list. Elements that aren't objects are skipped, so the result can be
// shorter than the array and its indexes needn't match.
QList<TAppFirm> ParseFirmArray(const JsonArray* AArray)
{
  QList<TAppFirm> out;
  // The null test is part of the loop condition and must stay ahead of the Count call.
  for (qsizetype i = 0; AArray && i < AArray->Count(); ++i)
    if (const JsonObject* o = AArray->At(i)->AsObject())
      out.append(ParseFirm(o));
  return out;
}

// Accepts three reply shapes, tried in this order: data as an array, data as an object holding an
// array under a known name, and data as a single firm object. Anything else gives an empty list,
// not an error.
QList<TAppFirm> ParseFirmList(const JsonValue* AReply, const JsonArray* AData)
{
  if (AData)
    return ParseFirmArray(AData);
  const JsonObject* reply = AReply ? AReply->AsObject() : nullptr;
  const JsonObject* data = reply ? reply->GetObject(QS("data")) : nullptr;
  if (!data)
    return {};
  // The first name that is present decides. If "items" exists but isn't an array, "firms" and
  // "list" are not looked at and the object is read as a single firm.
  for (const QString& name : {QS("items"), QS("firms"), QS("list")}) {
    if (const JsonValue* v = data->Find(name)) {
      if (const JsonArray* a = v->AsArray())
        return ParseFirmArray(a);
      break;
    }
  }
  // An object without a GUID isn't taken for a firm. Without this test, a data object holding
  // other members would show up as one blank firm.
  const TAppFirm one = ParseFirm(data);
  if (one.GUID.isEmpty())
    return {};
  return {one};
}

namespace {

// The project record's fields and their alias names, in order of preference.
enum TProjectField {
  // These values are indexes into the rows of ProjectNames, so both lists must keep the same
  // order. pfGuid is 0 and matches the first row, and pfLastError is 17 and matches the
  // eighteenth. A field added in the middle of one list must go to the same place in the other, or
  // every later field reads the wrong member.
  pfGuid, pfFirm, pfName, pfTitle, pfActivation, pfCategory, pfCategoryEn, pfCategoryTr, pfUnits, pfMembers,
  pfRecDate, pfRecUpdate, pfType, pfIsTable, pfDisk, pfTraffic, pfCharCount, pfLastError
};

// Builds the table on the first call and returns the same object afterwards, so parsing many
// projects doesn't rebuild the alias lists.
const TJsonNameSlots& ProjectNames()
{
  static const TJsonNameSlots names({
      {u"Project_GUID", u"projectGuid", u"ProjectGuid"},
      {u"Firm_GUID", u"firmGuid", u"FirmGuid"},
      {u"Project_Name", u"projectName", u"ProjectName"},
      {u"Project_Title", u"projectTitle"},
      {u"Project_Activation_Code", u"projectActivationCode"},
      {u"Category_GUID", u"categoryGuid"},
      {u"Category_NameEn", u"Category_Name_En", u"categoryNameEn", u"CategoryNameEn"},
      {u"Category_NameTr", u"Category_Name_Tr", u"categoryNameTr", u"CategoryNameTr"},
      {u"Units", u"units"},
      {u"Members", u"members"},
      {u"Rec_Date", u"recDate"},
      {u"Rec_UpDate", u"Rec_Update", u"recUpdate"},
      {u"ProjectType", u"projectType"},
      {u"IsTable", u"isTable"},
      {u"StorageBytes", u"storageBytes", u"Disk", u"DiskSpace", u"DiskUsage", u"Project_Disk", u"disk", u"diskSpace",
       u"diskUsage", u"projectDisk"},
      {u"TrafficBytes", u"trafficBytes", u"Traffic", u"TrafficUsage", u"BandWidth", u"Bandwidth", u"Project_Traffic",
       u"traffic", u"trafficUsage", u"bandWidth", u"projectTraffic"},
      {u"TotalCharCount", u"totalCharCount"},
      {u"LastErrorDateTime", u"lastErrorDateTime"},
  });
  return names;
}

// Reads one record through the scratch vector v, which the caller owns and may reuse for the next
// record. The vector holds plain pointers to JSON values, so it must not be used once the document
// is gone.
TAppProject ReadProject(const JsonObject* o, const QString& AFirmGuid, std::vector<const JsonValue*>& v)
{
  const TJsonNameSlots& names = ProjectNames();
  // This must run before the lookups below, because they work from v and not from o.
  names.Read(o, v);
  TAppProject p;
  p.GUID = names.FirstText(v, pfGuid);
  p.FirmGUID = names.FirstText(v, pfFirm);
  // A record that doesn't name its firm gets the id the caller asked with, while an id in the
  // record itself takes precedence.
  if (p.FirmGUID.isEmpty())
    p.FirmGUID = AFirmGuid;
  p.Name = names.FirstText(v, pfName);
  p.Title = names.FirstText(v, pfTitle);
  p.ActivationCode = names.FirstText(v, pfActivation);
  p.CategoryGUID = names.FirstText(v, pfCategory);
  p.CategoryNameEn = names.FirstText(v, pfCategoryEn);
  p.CategoryNameTr = names.FirstText(v, pfCategoryTr);
  // Numbers and flags take the raw JSON value and convert it, with the last argument as the
  // fallback. Text fields use FirstText instead.
  p.Units = JsonValueInt(names.FirstPresent(v, pfUnits), 0);
  p.Members = JsonValueInt(names.FirstPresent(v, pfMembers), 0);
  p.RecDate = names.FirstText(v, pfRecDate);
  p.RecUpdate = names.FirstText(v, pfRecUpdate);
  p.ProjectType = names.FirstText(v, pfType);
  p.IsTable = JsonValueBool(names.FirstPresent(v, pfIsTable), false);
  // Byte counts need 64 bits: 3 GiB is 3,221,225,472, which is above the 2,147,483,647 limit of a
  // 32-bit int.
  p.DiskBytes = JsonValueInt64(names.FirstPresent(v, pfDisk), 0);
  p.TrafficBytes = JsonValueInt64(names.FirstPresent(v, pfTraffic), 0);
  p.TotalCharCount = JsonValueInt64(names.FirstPresent(v, pfCharCount), 0);
  p.LastErrorDateTime = names.FirstText(v, pfLastError);
  return p;
}

}  // namespace

// Reads a single record with a scratch vector of its own. ParseProjectArray shares one vector over
// all its records instead.
TAppProject ParseProject(const JsonObject* o, const QString& AFirmGuid)
{
  std::vector<const JsonValue*> values;
  return ReadProject(o, AFirmGuid, values);
}

// Treats a null array and elements that aren't objects as ParseFirmArray does. AFirmGuid is the
// fallback firm for each record.
QList<TAppProject> ParseProjectArray(const JsonArray* AArray, const QString& AFirmGuid)
{
  QList<TAppProject> out;
  if (!AArray)
    return out;
  // Count is an upper bound here, since skipped elements leave the list shorter.
  out.reserve(AArray->Count());
  // Declared outside the loop so that its storage can be reused from one record to the next.
  std::vector<const JsonValue*> values;
  for (qsizetype i = 0; i < AArray->Count(); ++i)
    if (const JsonObject* o = AArray->At(i)->AsObject())
      out.append(ReadProject(o, AFirmGuid, values));
  return out;
}

// ---- Firm

void TQuorvelApiFirm::List(TQuorvelFirmListSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  // The lambda holds this as a plain pointer, so the sub-client must still exist when the reply
  // arrives. The events are copied in, since the parameters are gone by then.
  FClient->GetJson(QS("Firms"), true, [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
    ListDone(ASuccess, AError, ok, status, text, json);
  });
}

void TQuorvelApiFirm::ListDone(const TQuorvelFirmListSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError,
                               bool AOk, int AStatus, const QString& AText, const JsonValue* AJson)
{
  // Success is judged from the transport flag and the JSON together, so the flag alone must not be
  // used to choose the branch.
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Firms"), AJson, AStatus, AText));
    return;
  }
  // The whole reply is passed along with reply.Data, because ParseFirmList has to look inside data
  // when it is an object and not an array.
  const QList<TAppFirm> firms = ParseFirmList(AJson, reply.Data);
  LogInfo(QStringLiteral("Firms list: %1 item(s)").arg(firms.size()));
  if (ASuccess)
    ASuccess(this, firms);
}

// Both strings are sent exactly as given, with no trimming or checking here.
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

// The reply text is left unnamed because it isn't used. The error is built with the fixed text
// "Update failed" in the place where ListDone passes the reply text.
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
  // Trimmed once, so the id in the body and the id kept for the completion are the same.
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
  // Trims again because this method is public and can be called directly with an untrimmed id. A
  // reply without a data array gives an empty project list and still counts as success.
  if (ASuccess)
    ASuccess(this, ParseProjectArray(reply.Data, AFirmGuid.trimmed()));
}

void TQuorvelApiProject::AddNewProject(const QString& AFirmGuid, const QString& AProjectName,
                                       TQuorvelProjectSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  // Both trimmed values are sent and also kept for AddNewProjectDone, which uses them to fill gaps
  // in the reply.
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

// Builds the new project from the first data object and completes it from the request.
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
  // With no data object in the reply, a request for firm " F1 " and name " Demo " still succeeds,
  // giving FirmGUID "F1", Name "Demo" and an empty GUID. A handler that needs the new id must test
  // for that.
  TAppProject project;
  if (const JsonObject* first = FirstDataObject(reply.Data))
    project = ParseProject(first, AFirmGuid.trimmed());
  // ParseProject already applies this fallback, but it doesn't run when there is no data object.
  if (project.FirmGUID.isEmpty())
    project.FirmGUID = AFirmGuid.trimmed();
  if (project.Name.isEmpty())
    project.Name = AProjectName.trimmed();
  if (ASuccess)
    ASuccess(this, project);
}

// Sent as a PUT, with the join group and visibility passed on unchecked. The reply goes to
// MessageDone, which DeleteProject also uses.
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

// The ids become part of the path and not of a body, which is why this method checks them while
// the others don't.
void TQuorvelApiProject::DeleteProject(const QString& AFirmGuid, const QString& AProjectGuid,
                                       TQuorvelProjectMessageSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  // Checked first because a bad id raises AError from right here, without going through FClient.
  TQuorvelApiClient::CheckUiThread();
  // Built before the ids are checked because the error below also reports it as its endpoint.
  const QString resource = QS("Projects/") + AFirmGuid + QLatin1Char('/') + AProjectGuid;
  // Nothing is trimmed, so an id with a leading blank is refused. A braced id passes and goes into
  // the path with its braces. On refusal AError runs before this method returns, with status 0
  // because no request was made.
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

// The caller supplies the endpoint and the fallback text, since those are all that differ between
// an update and a delete.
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

// Keeps the entries in reply order and skips elements that aren't objects.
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
  // A successful reply with no data array leaves this empty, and the success event still runs with
  // the empty list.
  QList<TQuorvelProjectLastError> items;
  for (qsizetype i = 0; reply.Data && i < reply.Data->Count(); ++i) {
    if (const JsonObject* o = reply.Data->At(i)->AsObject())
      items.append({JsonFirstStrOf(o, {QS("projectError"), QS("ProjectError")}),
                    JsonFirstStrOf(o, {QS("projectDateTime"), QS("ProjectDateTime")})});
  }
  if (ASuccess)
    ASuccess(this, items);
}
