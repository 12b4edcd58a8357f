// Project parameters (the rows that hold a project's units) and project user data.
#include "cloud/crypto.h"
#include "cloud/service.h"

namespace qvcloud {

namespace {
// Serves the rows a project keeps in params and the user data stored for it. Each handler passes
// the firm and project GUIDs through CheckProject before it touches the store, and uses the GUID
// that comes back in its SQL. Insert and update test for a clashing name and write within one
// transaction, which also stamps the project's rec_update. Delete marks a row with rec_deleted
// instead of removing it, so each query has to choose whether marked rows count.
const char* const kParamColumns =
    "guid, module_name, param_name, value_str, value_text, value_integer, value_date, rec_deleted, rec_id";
}

// Columns are read by position, so the order in kParamColumns and the indexes here must change
// together: position 5 is value_integer, position 7 is rec_deleted.
std::unique_ptr<JsonObject> TCloudService::ParamJson(const TStatement& st) {
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("Param_GUID"), st.Text(0));
  o->AddString(QStringLiteral("Module_Name"), st.Text(1));
  o->AddString(QStringLiteral("Param_Name"), st.Text(2));
  o->AddString(QStringLiteral("Value_Str"), st.Text(3));
  o->AddString(QStringLiteral("Value_Text"), st.Text(4));
  o->AddInteger(QStringLiteral("Value_Integer"), st.Int(5));
  o->AddString(QStringLiteral("Value_Date"), st.Text(6));
  o->AddInteger(QStringLiteral("Rec_Deleted"), st.Int(7));
  return o;
}

TCloudReply TCloudService::ListParams(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const QString module = call.OptStr(QStringLiteral("moduleName")).trimmed();
  const QString name = call.OptStr(QStringLiteral("paramName")).trimmed();
  // The numbered parameters let one bound value serve both halves of a test, and an empty filter
  // switches its test off. With moduleName "project.script" and no paramName the reply holds the
  // project's PROJECT.SCRIPT rows. Rows marked deleted are included; the caller tells them by
  // Rec_Deleted.
  TStatement st(FDb.Handle(), QStringLiteral("SELECT %1 FROM params WHERE project_guid = ?1 "
                                             "AND (?2 = '' OR module_name = ?2 COLLATE NOCASE) "
                                             "AND (?3 = '' OR param_name = ?3 COLLATE NOCASE) ORDER BY rec_id")
                                  .arg(QLatin1String(kParamColumns)));
  st.Bind(1, project).Bind(2, module).Bind(3, name);
  auto data = std::make_unique<JsonArray>();
  while (st.Step()) data->Add(ParamJson(st));
  return OkReply(std::move(data));
}

namespace {
std::unique_ptr<JsonObject> UnitResult(const QString& guid, qint64 id, const QString& description) {
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("PARAM_GUID"), guid);
  o->AddInteger(QStringLiteral("RESULT_ID"), id);
  o->AddString(QStringLiteral("Description"), description);
  return o;
}
const QString kDuplicate = QStringLiteral("A unit with this name already exists.");
const QString kNotFound = QStringLiteral("Unit not found.");
}  // namespace

TCloudReply TCloudService::InsertUnit(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const QString module = call.Str(QStringLiteral("moduleName")).trimmed();
  const QString name = call.Str(QStringLiteral("paramName")).trimmed();
  const QString kind = call.Str(QStringLiteral("valueStr")).trimmed();
  // Unlike the names, the text is not trimmed, so white space at either end of a unit survives.
  const QString text = call.Str(QStringLiteral("valueText"));
  if (module.isEmpty() || name.isEmpty()) return ErrorReply(400, QStringLiteral("Module and unit name are required."));
  TTransaction tx(FDb);
  // Names clash without regard to ASCII case, so "form1" is refused where "Form1" exists in the
  // same module. Only live rows count, which lets the name of a deleted unit be used again.
  if (!FDb.Scalar(QStringLiteral("SELECT 1 FROM params WHERE project_guid = ? AND module_name = ? COLLATE NOCASE "
                                 "AND param_name = ? COLLATE NOCASE AND rec_deleted = 0"),
                  {project, module, name})
           .isNull())
    return ErrorReply(409, kDuplicate);
  const QString guid = NewGuid();
  FDb.Run(QStringLiteral("INSERT INTO params(guid, project_guid, module_name, param_name, value_str, value_text, "
                         "value_date) VALUES(?, ?, ?, ?, ?, ?, ?)"),
          {guid, project, module, name, kind, text, FormatUtc(Now())});
  const qint64 id = FDb.LastInsertRowId();
  FDb.Run(QStringLiteral("UPDATE projects SET rec_update = ? WHERE guid = ?"), {Now(), project});
  tx.Commit();
  return OkReply(UnitResult(guid, id, QStringLiteral("Unit created.")), QStringLiteral("Unit created."));
}

TCloudReply TCloudService::UpdateUnit(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const QString guid = NormalizeGuid(call.Str(QStringLiteral("paramGuid")));
  const QString module = call.Str(QStringLiteral("moduleName")).trimmed();
  const QString name = call.Str(QStringLiteral("paramName")).trimmed();
  const QString kind = call.Str(QStringLiteral("valueStr")).trimmed();
  const QString text = call.Str(QStringLiteral("valueText"));
  if (module.isEmpty() || name.isEmpty()) return ErrorReply(400, QStringLiteral("Module and unit name are required."));
  TTransaction tx(FDb);
  // A unit of another project, or one already deleted, gives no row and ends in 404. This runs
  // before the name test, so an unknown unit is not reported as a duplicate.
  const TSqlValue id = FDb.Scalar(
      QStringLiteral("SELECT rec_id FROM params WHERE guid = ? AND project_guid = ? AND rec_deleted = 0"),
      {guid, project});
  if (id.isNull()) return ErrorReply(404, kNotFound);
  // The row itself is left out by its GUID. Without that, saving a unit under its present name, or
  // changing just its case, would answer 409.
  if (!FDb.Scalar(QStringLiteral("SELECT 1 FROM params WHERE project_guid = ? AND module_name = ? COLLATE NOCASE "
                                 "AND param_name = ? COLLATE NOCASE AND rec_deleted = 0 AND guid <> ?"),
                  {project, module, name, guid})
           .isNull())
    return ErrorReply(409, kDuplicate);
  FDb.Run(QStringLiteral("UPDATE params SET module_name = ?, param_name = ?, value_str = ?, value_text = ?, "
                         "value_date = ? WHERE guid = ?"),
          {module, name, kind, text, FormatUtc(Now()), guid});
  FDb.Run(QStringLiteral("UPDATE projects SET rec_update = ? WHERE guid = ?"), {Now(), project});
  tx.Commit();
  return OkReply(UnitResult(guid, id.toLongLong(), QStringLiteral("Unit updated.")), QStringLiteral("Unit updated."));
}

TCloudReply TCloudService::DeleteUnit(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const QString guid = NormalizeGuid(call.Str(QStringLiteral("paramGuid")));
  const TSqlValue id = FDb.Scalar(
      QStringLiteral("SELECT rec_id FROM params WHERE guid = ? AND project_guid = ? AND rec_deleted = 0"),
      {guid, project});
  if (id.isNull()) return ErrorReply(404, kNotFound);
  // The row stays, with the time of deletion in value_date, so ListParams can still report it. A
  // second delete finds no live row and gets 404.
  FDb.Run(QStringLiteral("UPDATE params SET rec_deleted = 1, value_date = ? WHERE guid = ?"), {FormatUtc(Now()), guid});
  return OkReply(UnitResult(guid, id.toLongLong(), QStringLiteral("Unit deleted.")), QStringLiteral("Unit deleted."));
}

TCloudReply TCloudService::ProjectUserData(TCall& call) {
  const QString project = CheckProject(call, call.Query(QStringLiteral("firmGuid")), call.Query(QStringLiteral("projectGuid")));
  QString dataId = call.Query(QStringLiteral("dataId")).trimmed();
  // Without a dataId the member's own GUID is the key, the same key SeedDemo stores its user data
  // under.
  if (dataId.isEmpty()) dataId = call.Member.Guid;
  const TSqlValue v =
      FDb.Scalar(QStringLiteral("SELECT value FROM user_data WHERE project_guid = ? AND data_id = ? COLLATE NOCASE"),
                 {project, dataId});
  TCloudReply r;
  QByteArray body = QByteArrayLiteral("{\"status\":true,\"message\":\"\",\"data\":");
  // The stored text goes out as a JSON string even when it holds JSON itself: {"a":1} is sent as
  // "{\"a\":1}". toLatin1 cannot carry characters beyond Latin-1, so the Escaped style has to
  // write those as escapes. A key with no row gives null.
  if (v.isNull())
    body += "null";
  else
    body += JsonString(v.toString()).ToJson(JsonStyle::Escaped).toLatin1();
  body += '}';
  r.Body = body;
  return r;
}

}  // namespace qvcloud
