// Firms and projects of the signed-in member.
#include "cloud/crypto.h"
#include "cloud/service.h"

#include <QDir>
#include <QFile>

namespace qvcloud {

namespace {
// One query gives every listed project with its counters.
const char* const kProjectSelect = R"SQL(
SELECT p.guid, p.firm_guid, p.name, p.title, p.activation_code, p.project_type, p.rec_date, p.rec_update,
  p.traffic_bytes,
  (SELECT count(*) FROM params u WHERE u.project_guid = p.guid AND u.rec_deleted = 0
     AND u.module_name IN ('PROJECT.SCRIPT', 'PROJECT.SCRIPT.UNIT') AND u.value_str <> 'WyxFormDesign'),
  (SELECT count(*) FROM firm_members m WHERE m.firm_guid = p.firm_guid),
  (SELECT coalesce(sum(a.bytes), 0) FROM assets a WHERE a.project_guid = p.guid),
  (SELECT coalesce(sum(length(u.value_text)), 0) FROM params u WHERE u.project_guid = p.guid
     AND u.rec_deleted = 0 AND u.module_name IN ('PROJECT.SCRIPT', 'PROJECT.SCRIPT.UNIT')),
  (SELECT max(c.rec_date) FROM crash_reports c WHERE c.project_guid = p.guid),
  p.has_tables
FROM projects p
)SQL";

// Reads by position, so the indexes must follow the column order of kProjectSelect, which differs
// from the order of the fields here. Units and TotalCharCount cover different rows: for the demo
// project, with MAIN, Form1 and the design row Form1.dfm, Units is 2 because design rows are left
// out, while TotalCharCount adds up the text of all three. Members counts the members of the firm,
// not of the project.
std::unique_ptr<JsonObject> ProjectFromRow(const TStatement& st) {
  const bool isTable = st.Int(14) != 0;
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("Project_GUID"), st.Text(0));
  o->AddString(QStringLiteral("Firm_GUID"), st.Text(1));
  o->AddString(QStringLiteral("Project_Name"), st.Text(2));
  o->AddString(QStringLiteral("Project_Title"), st.Text(3));
  o->AddString(QStringLiteral("Project_Activation_Code"), st.Text(4));
  o->AddString(QStringLiteral("Category_GUID"), QString());
  o->AddString(QStringLiteral("Category_NameEn"), QString());
  o->AddString(QStringLiteral("Category_NameTr"), QString());
  o->AddInteger(QStringLiteral("Units"), st.Int(9));
  o->AddInteger(QStringLiteral("Members"), st.Int(10));
  o->AddString(QStringLiteral("Rec_Date"), FormatUtc(st.Int(6)));
  o->AddString(QStringLiteral("Rec_UpDate"), FormatUtc(st.Int(7)));
  o->AddString(QStringLiteral("ProjectType"), st.Text(5));
  o->AddBoolean(QStringLiteral("IsTable"), isTable);
  o->AddInteger(QStringLiteral("StorageBytes"), st.Int(11));
  o->AddInteger(QStringLiteral("TrafficBytes"), st.Int(8));
  o->AddInteger(QStringLiteral("TotalCharCount"), st.Int(12));
  // max() over no crash reports yields NULL; without this test a project that has had no error
  // would show a date made from 0.
  o->AddString(QStringLiteral("LastErrorDateTime"), st.IsNull(13) ? QString() : FormatUtc(st.Int(13)));
  return o;
}

// Callers trim first, so a name of blanks arrives empty and is refused. The length is counted in
// UTF-16 units, so a character outside the basic plane, such as an emoji, takes two of the places.
// Firms and projects share the one limit.
bool ValidName(const QString& name) { return !name.isEmpty() && name.size() <= kFirmNameMax; }
}  // namespace

// Gives nullptr when there is no such firm. The package type is a number in the store but goes out
// as a string.
std::unique_ptr<JsonObject> TCloudService::FirmJson(const QString& firmGuid) {
  TStatement st(FDb.Handle(),
                QStringLiteral("SELECT guid, name, activation_code, package_type FROM firms WHERE guid = ?"));
  st.Bind(1, firmGuid);
  if (!st.Step()) return nullptr;
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("Firm_GUID"), st.Text(0));
  o->AddString(QStringLiteral("Firm_Name"), st.Text(1));
  o->AddString(QStringLiteral("Firm_Activation_Code"), st.Text(2));
  o->AddString(QStringLiteral("Firm_Package_Type"), QString::number(st.Int(3)));
  return o;
}

// Uses the same select as the project list, so a single project and a listed one have the same
// fields. Gives nullptr when the GUID has no row.
std::unique_ptr<JsonObject> TCloudService::ProjectJson(const QString& projectGuid) {
  TStatement st(FDb.Handle(), QString::fromLatin1(kProjectSelect) + QStringLiteral(" WHERE p.guid = ?"));
  st.Bind(1, projectGuid);
  if (!st.Step()) return nullptr;
  return ProjectFromRow(st);
}

TCloudReply TCloudService::ListFirms(TCall& call) {
  auto data = std::make_unique<JsonArray>();
  TStatement st(FDb.Handle(), QStringLiteral("SELECT f.guid FROM firms f JOIN firm_members m ON m.firm_guid = f.guid "
                                             "WHERE m.member_guid = ? ORDER BY f.rec_date, f.guid"));
  st.Bind(1, call.Member.Guid);
  // FirmJson runs a statement of its own for each GUID while this one is still open. That keeps
  // the firm's fields defined in one place, at the cost of one more query per firm.
  while (st.Step())
    if (auto f = FirmJson(st.Text(0))) data->Add(std::move(f));
  return OkReply(std::move(data));
}

TCloudReply TCloudService::UpdateFirm(TCall& call) {
  const QString firm = CheckFirm(call, call.Str(QStringLiteral("firmGuid")));
  const QString name = call.Str(QStringLiteral("firmName")).trimmed();
  if (!ValidName(name)) return ErrorReply(400, QStringLiteral("Firm name must be 1 to 50 characters."));
  FDb.Run(QStringLiteral("UPDATE firms SET name = ? WHERE guid = ?"), {name, firm});
  // The firm is read back after the write, so the reply shows what the store now holds.
  return OkReply(FirmJson(firm), QStringLiteral("Firm updated."));
}

TCloudReply TCloudService::ProjectsByFirm(TCall& call) {
  const QString firm = CheckFirm(call, call.Str(QStringLiteral("firmGuid")));
  auto data = std::make_unique<JsonArray>();
  TStatement st(FDb.Handle(), QString::fromLatin1(kProjectSelect) + QStringLiteral(" WHERE p.firm_guid = ? ORDER BY p.seq"));
  st.Bind(1, firm);
  while (st.Step()) data->Add(ProjectFromRow(st));
  return OkReply(std::move(data));
}

TCloudReply TCloudService::AddNewProject(TCall& call) {
  const QString firm = CheckFirm(call, call.Str(QStringLiteral("firmGuid")));
  const QString name = call.Str(QStringLiteral("projectName")).trimmed();
  if (!ValidName(name)) return ErrorReply(400, QStringLiteral("Project name must be 1 to 50 characters."));
  // The type is brought to one of two spellings: "javascript" is stored as "JavaScript", while a
  // missing type or one such as "Python" becomes "Quorvel". An unknown type is therefore not an
  // error.
  QString type = call.OptStr(QStringLiteral("projectType"), QStringLiteral("Quorvel")).trimmed();
  if (type.compare(QStringLiteral("JavaScript"), Qt::CaseInsensitive) == 0)
    type = QStringLiteral("JavaScript");
  else
    type = QStringLiteral("Quorvel");
  const QString guid = NewGuid();
  const qint64 now = Now();
  // The title starts out equal to the name, and both dates take the same moment, so a new project
  // shows equal Rec_Date and Rec_UpDate.
  FDb.Run(QStringLiteral("INSERT INTO projects(guid, firm_guid, name, title, activation_code, project_type, "
                         "rec_date, rec_update) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
          {guid, firm, name, name, RandomDigits(8), type, now, now});
  return OkReply(ProjectJson(guid), QStringLiteral("Project created."));
}

TCloudReply TCloudService::UpdateProject(TCall& call) {
  const QString firm = call.Str(QStringLiteral("firmGuid"));
  const QString project = CheckProject(call, firm, call.Str(QStringLiteral("projectGuid")));
  const QString name = call.Str(QStringLiteral("projectName")).trimmed();
  if (!ValidName(name)) return ErrorReply(400, QStringLiteral("Project name must be 1 to 50 characters."));
  const QString group = call.OptStr(QStringLiteral("projectJoinGroup"));
  // The update writes the group and the visibility each time: a request without projectVisibility
  // stores 0 and does not keep the earlier value.
  const qint64 visibility = call.Int(QStringLiteral("projectVisibility"), 0);
  FDb.Run(QStringLiteral("UPDATE projects SET name = ?, join_group = ?, visibility = ?, rec_update = ? WHERE guid = ?"),
          {name, group, visibility, Now(), project});
  return OkReply(ProjectJson(project), QStringLiteral("Project updated."));
}

TCloudReply TCloudService::DeleteProject(TCall& call) {
  // Here the GUIDs come from the request path, firm first and then project, so the route must
  // supply at least three segments.
  const QString project = CheckProject(call, call.Segments[1], call.Segments[2]);
  // Crash reports are removed by a statement of their own. The transaction joins it to the
  // project's delete, so that neither takes effect without the other.
  TTransaction tx(FDb);
  FDb.Run(QStringLiteral("DELETE FROM crash_reports WHERE project_guid = ?"), {project});
  FDb.Run(QStringLiteral("DELETE FROM projects WHERE guid = ?"), {project});  // cascades
  tx.Commit();
  // Done after the commit: if the database refuses the delete, the files are still there for the
  // project that remains. The path relies on CheckProject giving a GUID, since an empty one would
  // name the folder that holds all projects.
  QDir(FDataDir + QStringLiteral("/projects/") + project).removeRecursively();
  return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Project deleted."));
}

TCloudReply TCloudService::ProjectLastError(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  auto data = std::make_unique<JsonArray>();
  // The ten newest reports, with id settling the order of those that share a rec_date.
  TStatement st(FDb.Handle(), QStringLiteral("SELECT body, rec_date FROM crash_reports WHERE project_guid = ? "
                                             "ORDER BY rec_date DESC, id DESC LIMIT 10"));
  st.Bind(1, project);
  while (st.Step()) {
    const QString body = st.Text(0);
    auto report = ParseJsonObject(QStringView(body));
    // A body that is no JSON object, or has no message or an empty one, is shown whole: {"code":5}
    // appears as that very text in projectError.
    QString message = report ? report->GetString(QStringLiteral("message")) : QString();
    if (message.isEmpty()) message = body;
    JsonObject* o = data->AddObject();
    o->AddString(QStringLiteral("projectError"), message);
    o->AddString(QStringLiteral("projectDateTime"), FormatUtc(st.Int(1)));
  }
  return OkReply(std::move(data));
}

TCloudReply TCloudService::ProjectIsTable(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  auto o = std::make_unique<JsonObject>();
  // The flag is stored as a number, and SeedFromJson sets it to 1 once a project's table SQL has
  // run.
  o->AddBoolean(QStringLiteral("isTable"),
                FDb.Scalar(QStringLiteral("SELECT has_tables FROM projects WHERE guid = ?"), {project}).toLongLong() != 0);
  return OkReply(std::move(o));
}

TCloudReply TCloudService::CrashReport(TCall& call) {
  // The size is tested first, so a body that is both too large and invalid gets 413, not 400.
  if (call.Req.Body.size() > kMaxCrashReportBytes) return ErrorReply(413, QStringLiteral("Crash report too large."));
  if (!call.Body) return ErrorReply(400, QStringLiteral("Invalid JSON body."));
  // Both GUIDs are optional. With a project given, the firm is checked as part of CheckProject;
  // with a firm alone, CheckFirm does it.
  QString firm = NormalizeGuid(call.OptStr(QStringLiteral("firmGuid")));
  QString project = NormalizeGuid(call.OptStr(QStringLiteral("projectGuid")));
  // A report may name no project; one that names a project must name one the member reaches.
  if (!project.isEmpty()) project = CheckProject(call, firm, project);
  else if (!firm.isEmpty()) firm = CheckFirm(call, firm);
  // The body is stored as it was sent, not rebuilt from the parsed object, so ProjectLastError can
  // fall back on the original text.
  FDb.Run(QStringLiteral("INSERT INTO crash_reports(firm_guid, project_guid, member_guid, body, rec_date) "
                         "VALUES(?, ?, ?, ?, ?)"),
          {firm, project, call.Member.Guid, QString::fromUtf8(call.Req.Body), Now()});
  return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Crash report received."));
}

}  // namespace qvcloud
