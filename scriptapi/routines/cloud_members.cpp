// The cloud and host members of the global object: each one calls a hook the host of the run
// installs; without it a data member fails with its not-connected text and a legacy one
// does nothing.
#include "scriptapi/routines/member_support.h"

#include "components/legacy/open_form_params.h"
#include "runtime/core/ui_language.h"
#include "scriptapi/bridge/json_query.h"
#include "scriptapi/hooks/runtime_hooks.h"

using namespace qv_routines;

namespace {

// The bar-separated texts hold the English wording first and the Turkish one second. A new text
// needs the same order, because QvRaiseUiText and Qv::PickUiText are handed the whole string.
const char16_t kN1[] = u"DBCloudQueryWith: The cloud data service is not connected.|DBCloudQueryWith: Cloud veri servisi bağlı değil.";
const char16_t kN2[] = u"DBCloudSQLSelectWith: The SQL query service is not connected.|DBCloudSQLSelectWith: SQL sorgu servisi bağlı değil.";
const char16_t kN3[] = u"DBCloudPostQuery: The cloud save service is not connected.|DBCloudPostQuery: Cloud kayıt servisi bağlı değil.";
const char16_t kN4[] = u"DBCloudPostJSON: The cloud save service is not connected.|DBCloudPostJSON: Cloud kayıt servisi bağlı değil.";
const char16_t kN5[] = u"GetProjectUserData: The project user service is not connected.|GetProjectUserData: Proje kullanıcı servisi bağlı değil.";
const char16_t kN6[] = u"GetNotifications: The notification service is not connected.|GetNotifications: Bildirim servisi bağlı değil.";
// This text has one language and no bar, so ProjectUserData throws it directly instead of passing
// it through Qv::PickUiText.
const char16_t kNoDataId[] = u"GetProjectUserData: dataId boş olamaz. Tek kullanıcı için Quorvel.AppUserGuid, tüm kullanıcılar için AllUsersGUID kullanın.";
const char16_t kNotAJsonQuery[] = u"DBCloudPostQuery: DataObject must be a TQvJsonQuery.|DBCloudPostQuery: DataObject geçerli bir TQvJsonQuery olmalı.";
const char16_t kNoErrorDetail[] = u"Cloud save failed; the service returned no error detail.|Cloud kayıt işlemi başarısız oldu; servis hata ayrıntısı döndürmedi.";

QString Text(const char16_t* s) { return QString::fromUtf16(s); }

// A dataset answer: raises "<member>: <error>" on failure, else a new dataset handed to the
// project session and returned.
void ReturnDataset(TwsVirtualMachine* m, const char* member, const TQvCloudQueryResult& r) {
  // The failure is raised before the dataset is created, so there is no object to release on this
  // path.
  if (!r.Success) throw Exception(QLatin1String(member) + QStringLiteral(": ") + r.ErrorMessage);
  TQvJsonQuery* q = TQvJsonQuery::CreateFromJSON(r.Json);
  // The host hears of the new object before the script gets it, so the hook must run ahead of
  // ReturnObject.
  GComponentCreatedHook.Invoke(static_cast<TObject*>(q));
  ReturnObject(m, q);
}

// Without a global object behind the machine the call ends with no output set, and this is tested
// before the hook. The arguments are read only once both are present: 0 is the source number, 1
// the GUID, 2 the filter.
void CloudQueryWith(TwsVirtualMachine* m) {
  if (!QvGlobalObjOf(m)) return;
  if (!GCloudQueryHook) QvRaiseUiText(Text(kN1));
  const qint32 source = m->GetInputArgAsInteger(0);
  const QString guid = TQuorvelRttiBridge::InputString(m, 1), filter = TQuorvelRttiBridge::InputString(m, 2);
  ReturnDataset(m, "DBCloudQueryWith", GCloudQueryHook.Call(TQvCloudQueryResult(), source, guid, filter));
}

// Unlike the other dataset members, this one also records its outcome in FDBLastError, so a script
// can read the error text after catching the exception.
void CloudSqlSelectWith(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  if (!g) return;
  if (!GCloudSqlSelectHook) QvRaiseUiText(Text(kN2));
  // The text goes to the service as it stands; the service decides what the user may read.
  const TQvCloudQueryResult r = GCloudSqlSelectHook.Call(TQvCloudQueryResult(), TQuorvelRttiBridge::InputString(m, 0));
  // The field is written before ReturnDataset, which throws when the query failed; after it, the
  // assignment would be skipped in just the case that needs it. Success clears the field so that
  // an older error does not linger.
  if (!r.Success) g->FDBLastError = r.ErrorMessage;
  else g->FDBLastError.clear();
  ReturnDataset(m, "DBCloudSQLSelectWith", r);
}

// The id is settled in three steps: the trimmed argument, then the running user's FAppUserGUID,
// then an exception. An argument of two blanks therefore asks for the current user's data, and the
// hook is not called with an empty id.
void ProjectUserData(TwsVirtualMachine* m) {
  if (!GProjectUserDataHook) QvRaiseUiText(Text(kN5));
  QString id = TQuorvelRttiBridge::InputString(m, 0).trimmed();
  if (id.isEmpty())
    if (TQuorvelGlobalObj* g = QvGlobalObject()) id = g->FAppUserGUID;
  if (id.isEmpty()) throw Exception(Text(kNoDataId));
  ReturnDataset(m, "GetProjectUserData", GProjectUserDataHook.Call(TQvCloudQueryResult(), id));
}

// No global object is looked up here, so the member works without one; only the hook is required.
void Notifications(TwsVirtualMachine* m) {
  if (!GGetNotificationsHook) QvRaiseUiText(Text(kN6));
  const QString guid = TQuorvelRttiBridge::InputString(m, 0), filter = TQuorvelRttiBridge::InputString(m, 1);
  ReturnDataset(m, "GetNotifications", GGetNotificationsHook.Call(TQvCloudQueryResult(), guid, filter));
}

// Common end of both save members. A failed save does not raise here: the script gets false and
// finds the reason in FDBLastError. FGlobalResult and FLastResultGUID then still hold the values
// of the last successful save, so a script has to test the returned value before it reads them.
void FinishSave(TwsVirtualMachine* m, TQuorvelGlobalObj* g, const TQvCloudQueryResult& r) {
  if (r.Success) {
    g->FDBLastError.clear();
    g->FGlobalResult = r.Json;
    g->FLastResultGUID = r.ResultGuid;
  } else {
    // A message of blanks counts as no message and is replaced by the standard text. A real
    // message is stored untrimmed, since the trimming serves only the test.
    g->FDBLastError = r.ErrorMessage.trimmed().isEmpty() ? Qv::PickUiText(Text(kNoErrorDetail)) : r.ErrorMessage;
  }
  m->ReturnOutputArg(Variant(r.Success));
}

void CloudPostQuery(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  if (!g) return;
  if (!GCloudPostHook) QvRaiseUiText(Text(kN3));
  // A null argument and an object of another class both end as a null pointer here, so one check
  // covers them, and it runs before anything is sent.
  auto* q = dynamic_cast<TQvJsonQuery*>(TQuorvelRttiBridge::InputObject(m, 1));
  if (!q) throw EArgumentException(Qv::PickUiText(Text(kNotAJsonQuery)));
  FinishSave(m, g, GCloudPostHook.Call(TQvCloudQueryResult(), m->GetInputArgAsInteger(0), q->GetJSONString()));
}

// Uses the same hook and the same FinishSave as CloudPostQuery, but sends the script's text
// without parsing it, so malformed JSON is left for the hook to judge.
void CloudPostJson(TwsVirtualMachine* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  if (!g) return;
  if (!GCloudPostHook) QvRaiseUiText(Text(kN4));
  const qint32 source = m->GetInputArgAsInteger(0);
  FinishSave(m, g, GCloudPostHook.Call(TQvCloudQueryResult(), source, TQuorvelRttiBridge::InputString(m, 1)));
}

// A null argument is accepted and answers 0, while an object of another class raises EInvalidCast;
// the untyped pointer is kept beside the cast one to tell these two cases apart.
void RunOpenForm(TwsVirtualMachine* m) {
  TObject* o = TQuorvelRttiBridge::InputObject(m, 0);
  auto* params = dynamic_cast<TOpenFormParams*>(o);
  if (o && !params) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  qint32 result = 0;
  if (GOpenLegacyFormHook && params) result = GOpenLegacyFormHook.Call(false, params) ? 1 : 0;
  m->ReturnOutputArg(Variant(result));
}

// Builds the parameter object on the stack and lends its address to the hook, so that pointer is
// valid only until the call returns.
void OpenForm(TwsVirtualMachine* m) {
  TOpenFormParams params;
  // The casts keep the low eight bits, so the arguments are meant to lie in 0 to 255; 257, for
  // example, would arrive as 1.
  params.OpenFormTemplate = quint8(m->GetInputArgAsInteger(0));
  params.OpenDisplayType = quint8(m->GetInputArgAsInteger(1));
  params.RecordOption = quint8(m->GetInputArgAsInteger(2));
  params.FilterOption = quint8(m->GetInputArgAsInteger(3));
  // The && binds before the ?:, so the result is 1 only when a hook is installed and it returned
  // true.
  const qint32 result = GOpenLegacyFormHook && GOpenLegacyFormHook.Call(false, &params) ? 1 : 0;
  m->ReturnOutputArg(Variant(result));
}

void SaveAsProject(TwsVirtualMachine* m) {
  if (GSaveProjectAsHook) GSaveProjectAsHook.Invoke(m->GetInputArgAsString(0));
}

void ReloadFormData(TwsVirtualMachine*) { GReloadFormDataHook.Invoke(); }

void SendMailNoReplay(TwsVirtualMachine* m) {
  // Starting from false gives a missing hook and a refused mail the same answer, so a script
  // cannot tell them apart.
  bool sent = false;
  if (GSendMailNoReplayHook)
    sent = GSendMailNoReplayHook.Call(false, m->GetInputArgAsString(0), m->GetInputArgAsString(1),
                                      m->GetInputArgAsString(2));
  m->ReturnOutputArg(Variant(sent));
}

} // namespace

// Each entry ties a script name to its procedure. The argument count, the parameter text and the
// indexes the procedure reads have to agree, so a changed signature must be changed in both
// places. Members that return a dataset also pass the TQvJsonQuery host class as the type of their
// result.
void QvAddCloudMembers(TQvMemberCatalog& c) {
  const TwsHostClass* query = HostClass(TQvJsonQuery::StaticClass());
  c.AddMethod(QStringLiteral("DBCloudQueryWith"), 3, tkClass, QvProc<&CloudQueryWith>(),
              QStringLiteral("CloudDataSource:Integer; Filter_GUID:String; FilterStr:String"), query);
  c.AddMethod(QStringLiteral("DBCloudSQLSelectWith"), 1, tkClass, QvProc<&CloudSqlSelectWith>(), QStringLiteral("SQLStr:String"), query);
  // The save members are declared as variants because FinishSave answers with a boolean in a
  // Variant, not with a dataset.
  c.AddMethod(QStringLiteral("DBCloudPostQuery"), 2, tkVariant, QvProc<&CloudPostQuery>(),
              QStringLiteral("CloudDataSource:Integer; DataObject:TQvJsonQuery"));
  c.AddMethod(QStringLiteral("DBCloudPostJSON"), 2, tkVariant, QvProc<&CloudPostJson>(),
              QStringLiteral("CloudDataSource:Integer; DataJSON:String"));
  c.AddMethod(QStringLiteral("GetProjectUserData"), 1, tkClass, QvProc<&ProjectUserData>(), QStringLiteral("xDataID:String"), query);
  c.AddMethod(QStringLiteral("GetNotifications"), 2, tkClass, QvProc<&Notifications>(),
              QStringLiteral("FilterGuid:String; Filter:String"), query);
  c.AddMethod(QStringLiteral("RunOpenForm"), 1, tkInteger, QvProc<&RunOpenForm>(), QStringLiteral("OpenFormParams:TOpenFormParams"));
  c.AddMethod(QStringLiteral("OpenForm"), 4, tkInteger, QvProc<&OpenForm>(),
              QStringLiteral("FormName:Integer; OpenStyle:Integer; Recording:Integer; FilterOption:Integer"));
  c.AddMethod(QStringLiteral("SaveAsProject"), 1, tkNone, QvProc<&SaveAsProject>(), QStringLiteral("AFileName:String"));
  c.AddMethod(QStringLiteral("ReloadFormData"), 0, tkNone, QvProc<&ReloadFormData>());
  c.AddMethod(QStringLiteral("SendMailNoReplay"), 3, tkVariant, QvProc<&SendMailNoReplay>(),
              QStringLiteral("TitleStr:String; BodyStr:String; UserGUID:String"));
}
