/*
 * Lists, inserts, updates and deletes a project's parameter records, which also hold its scripts.
 * Both list operations go through SendList and ListDone, and the three unit operations go through
 * SendUnit and UnitDone, so body layout and error handling sit in one place for each group.
 * ListProjectScripts chains two list requests, normalizes both results and delivers them as one
 * list. ParamsToJsonArray works the other way and writes records back as JSON text.
 */
#include "ide/cloud/apiparam.h"

#include "ide/cloud/apireaders.h"
#include "ide/cloud/quorvelapi.h"
#include "platform/json/json.h"

#define QS QStringLiteral

namespace {

// Each resource name serves both the request and its error report, so the two can't drift apart.
const QString kListResource = QS("Params/ListofFirmProjectParams");
const QString kUnitResource = QS("Params/Unit");

// The first spelling that is present decides, even when its value is null. For example, a null
// "Rec_Deleted" beside a "recDeleted" of 1 gives 0. With none of them present the record counts as
// not deleted.
int RecDeletedOf(const JsonObject* o)
{
  for (const QString& name : {QS("Rec_Deleted"), QS("rec_Deleted"), QS("recDeleted")}) {
    const JsonValue* v = o->Find(name);
    if (!v)
      continue;
    // Null is settled here as 0, without moving on to the next spelling.
    if (v->IsNull())
      return 0;
    return JsonIntField(o, name, 0);
  }
  return 0;
}

}  // namespace

TQuorvelParamItem ParseParamItem(const JsonObject* o)
{
  TQuorvelParamItem p;
  p.ParamGuid = JsonFirstStrOf(o, {QS("Param_GUID"), QS("PARAM_GUID"), QS("paramGuid"), QS("ParamGuid")});
  p.ModuleName = JsonFirstStrOf(o, {QS("Module_Name"), QS("MODULE_NAME"), QS("moduleName"), QS("ModuleName")});
  p.ParamName = JsonFirstStrOf(o, {QS("Param_Name"), QS("PARAM_NAME"), QS("paramName"), QS("ParamName")});
  p.ValueStr = JsonFirstStrOf(o, {QS("Value_Str"), QS("VALUE_STR"), QS("valueStr")});
  p.ValueText = JsonFirstStrOf(o, {QS("Value_Text"), QS("VALUE_TEXT"), QS("valueText")});
  p.RecDeleted = RecDeletedOf(o);
  return p;
}

// A null array gives an empty list, and elements that aren't objects are dropped.
QList<TQuorvelParamItem> ParseParamArray(const JsonArray* AArray)
{
  QList<TQuorvelParamItem> out;
  for (qsizetype i = 0; AArray && i < AArray->Count(); ++i)
    if (const JsonObject* o = AArray->At(i)->AsObject())
      out.append(ParseParamItem(o));
  return out;
}

// Changes the list in place so that later code can compare module names exactly. Names that differ
// from the two known modules only in case or outer blanks get the constant's spelling, and other
// modules are only trimmed.
void NormalizeScriptParams(QList<TQuorvelParamItem>& AParams)
{
  for (TQuorvelParamItem& p : AParams) {
    p.ModuleName = p.ModuleName.trimmed();
    p.ParamName = p.ParamName.trimmed();
    if (p.ModuleName.compare(kModuleMain, Qt::CaseInsensitive) == 0) {
      p.ModuleName = kModuleMain;
      // Runs after trimming, so a blank name counts as empty. In the main module, "", " main " and
      // "Main" all become "MAIN", while any other name is kept. Unit names are never replaced,
      // since they tell the units apart.
      if (p.ParamName.isEmpty() || p.ParamName.compare(QLatin1String("MAIN"), Qt::CaseInsensitive) == 0)
        p.ParamName = QS("MAIN");
    } else if (p.ModuleName.compare(kModuleUnit, Qt::CaseInsensitive) == 0) {
      p.ModuleName = kModuleUnit;
    }
  }
}

// A null object is allowed and gives a result that carries only the message. UnitDone then sees an
// empty ParamGuid and decides what that means.
TQuorvelParamInsertResult ParseParamInsertResult(const JsonObject* o, const QString& AMessage)
{
  TQuorvelParamInsertResult r;
  r.Message = AMessage;
  if (!o)
    return r;
  r.ParamGuid = JsonFirstStrOf(o, {QS("PARAM_GUID"), QS("Param_GUID"), QS("paramGuid")});
  // Tests for presence and not for a nonzero value, so a RESULT_ID of 0 is kept and the other
  // spelling isn't read.
  r.ResultId = o->Contains(QS("RESULT_ID")) ? JsonIntField(o, QS("RESULT_ID"), 0) : JsonIntField(o, QS("Result_ID"), 0);
  r.Description = JsonFirstStrOf(o, {QS("Description"), QS("description")});
  return r;
}

// Leaves out records whose RecDeleted is exactly 1; a value such as 2 is still written. If every
// record is left out, the result is an empty array.
QString TQuorvelApiParam::ParamsToJsonArray(const QList<TQuorvelParamItem>& AParams)
{
  JsonArray array;
  for (const TQuorvelParamItem& p : AParams) {
    if (p.RecDeleted == 1)
      continue;
    // The new object belongs to the array, so it is filled in place and not freed here.
    JsonObject* o = array.AddObject();
    o->AddString(QS("Param_GUID"), p.ParamGuid);
    o->AddString(QS("Module_Name"), p.ModuleName);
    o->AddString(QS("Param_Name"), p.ParamName);
    o->AddString(QS("Value_Str"), p.ValueStr);
    o->AddString(QS("Value_Text"), p.ValueText);
    o->AddInteger(QS("Rec_Deleted"), p.RecDeleted);
  }
  return WriteJson(array, JsonStyle::Escaped);
}

// Strings go out as given. ListProjectScripts trims its ids before calling this, while
// ListofFirmProjectParams passes them through unchanged.
void TQuorvelApiParam::SendList(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                                const QString& AParamName, TQuorvelParamListSuccessEvent ASuccess,
                                TQuorvelApiErrorEvent AError)
{
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("firmGuid"), AFirmGuid);
  body->AddString(QS("projectGuid"), AProjectGuid);
  body->AddString(QS("moduleName"), AModuleName);
  body->AddString(QS("paramName"), AParamName);
  FClient->PostJson(kListResource, std::move(body), true,
                    [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                      ListDone(ASuccess, AError, ok, status, text, json);
                    });
}

void TQuorvelApiParam::ListofFirmProjectParams(const QString& AFirmGuid, const QString& AProjectGuid,
                                               const QString& AModuleName, const QString& AParamName,
                                               TQuorvelParamListSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  SendList(AFirmGuid, AProjectGuid, AModuleName, AParamName, std::move(ASuccess), std::move(AError));
}

void TQuorvelApiParam::ListDone(const TQuorvelParamListSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError,
                                bool AOk, int AStatus, const QString& AText, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(kListResource, AJson, AStatus, AText));
    return;
  }
  // Records marked as deleted are delivered too, so a handler that doesn't want them must test
  // RecDeleted.
  if (ASuccess)
    ASuccess(this, ParseParamArray(reply.Data));
}

// Asks for the main module first and for the units only after that succeeded. If either request
// fails, AError runs and no partial list is delivered, so a failure on the units also discards the
// main scripts already received.
void TQuorvelApiParam::ListProjectScripts(const QString& AFirmGuid, const QString& AProjectGuid,
                                          TQuorvelParamListSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  const QString firm = AFirmGuid.trimmed();
  const QString project = AProjectGuid.trimmed();
  SendList(
      firm, project, kModuleMain, QString(),
      [this, firm, project, ASuccess, AError](TObject*, const QList<TQuorvelParamItem>& AMain) {
        // The event passes a const list, so a copy is needed before it can be normalized.
        QList<TQuorvelParamItem> main = AMain;
        NormalizeScriptParams(main);
        SendList(
            firm, project, kModuleUnit, QString(),
            [main, ASuccess](TObject* ASender, const QList<TQuorvelParamItem>& AUnits) {
              QList<TQuorvelParamItem> units = AUnits;
              NormalizeScriptParams(units);
              if (ASuccess)
                ASuccess(ASender, main + units);
            },
            AError);
      },
      AError);
}

// Builds one body for all three verbs and picks the HTTP method at the end.
void TQuorvelApiParam::SendUnit(TUnitVerb AVerb, const QString& AFirmGuid, const QString& AProjectGuid,
                                const QString& AModuleName, const QString& AParamName, const QString& AValueStr,
                                const QString& AParamGuid, const QString& AValueText,
                                TQuorvelParamInsertSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("firmGuid"), AFirmGuid.trimmed());
  body->AddString(QS("projectGuid"), AProjectGuid.trimmed());
  body->AddString(QS("moduleName"), AModuleName.trimmed());
  body->AddString(QS("paramName"), AParamName.trimmed());
  body->AddString(QS("valueStr"), AValueStr.trimmed());
  // A new unit has no id yet, so an insert leaves the member out instead of sending it empty.
  if (AVerb != TUnitVerb::Insert)
    body->AddString(QS("paramGuid"), AParamGuid.trimmed());
  // Not trimmed, unlike the fields above, so leading and trailing blanks and line breaks in the
  // text survive.
  body->AddString(QS("valueText"), AValueText);
  const bool insert = AVerb == TUnitVerb::Insert;
  const QString fallback = insert                       ? QS("Unit insert failed")
                           : AVerb == TUnitVerb::Update ? QS("Unit update failed")
                                                        : QS("Unit delete failed");
  // Kept apart from the body, which is moved away below, so that UnitDone can still report the id.
  const QString guid = AParamGuid.trimmed();
  auto done = [this, insert, guid, fallback, ASuccess, AError](bool ok, int status, const QString& text,
                                                               const JsonValue* json) {
    UnitDone(insert, guid, fallback, ASuccess, AError, ok, status, text, json);
  };
  // Only one case runs, so body is moved just once. The delete needs the call that carries a body,
  // because its ids travel there and not in the path.
  switch (AVerb) {
  case TUnitVerb::Insert: FClient->PostJson(kUnitResource, std::move(body), true, done); break;
  case TUnitVerb::Update: FClient->PutJson(kUnitResource, std::move(body), true, done); break;
  case TUnitVerb::Delete: FClient->DeleteJsonWithBody(kUnitResource, std::move(body), true, done); break;
  }
}

// Passes an empty id, which SendUnit doesn't send for an insert.
void TQuorvelApiParam::InsertUnit(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                                  const QString& AParamName, const QString& AValueStr, const QString& AValueText,
                                  TQuorvelParamInsertSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  SendUnit(TUnitVerb::Insert, AFirmGuid, AProjectGuid, AModuleName, AParamName, AValueStr, QString(), AValueText,
           std::move(ASuccess), std::move(AError));
}

void TQuorvelApiParam::UpdateUnit(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                                  const QString& AParamName, const QString& AValueStr, const QString& AParamGuid,
                                  const QString& AValueText, TQuorvelParamInsertSuccessEvent ASuccess,
                                  TQuorvelApiErrorEvent AError)
{
  SendUnit(TUnitVerb::Update, AFirmGuid, AProjectGuid, AModuleName, AParamName, AValueStr, AParamGuid, AValueText,
           std::move(ASuccess), std::move(AError));
}

void TQuorvelApiParam::DeleteUnit(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                                  const QString& AParamName, const QString& AValueStr, const QString& AParamGuid,
                                  const QString& AValueText, TQuorvelParamInsertSuccessEvent ASuccess,
                                  TQuorvelApiErrorEvent AError)
{
  SendUnit(TUnitVerb::Delete, AFirmGuid, AProjectGuid, AModuleName, AParamName, AValueStr, AParamGuid, AValueText,
           std::move(ASuccess), std::move(AError));
}

// An insert has to learn its new id from the reply, while an update or delete already knows it.
// That is why AInsert changes how a missing id is treated.
void TQuorvelApiParam::UnitDone(bool AInsert, const QString& ARequestGuid, const QString& AFallback,
                                const TQuorvelParamInsertSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError,
                                bool AOk, int AStatus, const QString&, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(kUnitResource, AJson, AStatus, AFallback));
    return;
  }
  TQuorvelParamInsertResult result = ParseParamInsertResult(FirstDataObject(reply.Data), reply.Message);
  if (result.Message.isEmpty())
    result.Message = QS("ok");
  // A successful reply without an id is an error for an insert, since the caller could not address
  // the new unit later. For an update or delete with id "P1", the result simply gets "P1" back.
  if (result.ParamGuid.isEmpty()) {
    if (AInsert) {
      if (AError)
        AError(this, TQuorvelApiError::Make(kUnitResource, QS("Unit insert succeeded but PARAM_GUID was empty"), AStatus));
      return;
    }
    result.ParamGuid = ARequestGuid;
  }
  if (ASuccess)
    ASuccess(this, result);
}
