// The eleven cloud data lists ("Items/listof", "Products/listoff", ...) and their
// "<List>/insertupdate", the no-reply mail and the notification paths.
//
// A list row is a JSON object of the script's own members, kept with its GUID (Rec_GUID),
// number (Rec_ID) and deleted flag (Rec_Deleted) in the project's records of that list.
#include "cloud/crypto.h"
#include "cloud/service.h"

#include <algorithm>

namespace qvcloud {

namespace {
// ListName returns pointers into this table, and ListRows relies on "items" being first. The
// spelling here is also what list_name holds in the database, so renaming an entry would cut off
// the rows stored under it.
const char* const kLists[] = {"items",     "products", "customers", "tasks",   "employees", "threads",
                              "types",     "members",  "groups",    "masters", "activities"};

// Members the service keeps itself; a row's own members are all others.
bool IsRecordMember(const QString& name) {
  // The names are compared without regard to case; otherwise "rec_guid" would be stored as a row's
  // own member and show up beside the real Rec_GUID in listings. FirmGuid and ProjectGuid only
  // address the row, and the project has a column of its own.
  static const char* const kOwn[] = {"Rec_GUID", "Rec_ID", "Rec_Deleted", "FirmGuid", "ProjectGuid"};
  for (const char* n : kOwn)
    if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Gives a string without quotes and other values as JSON text, so the number 5 and the string "5"
// compare as equal in filters. Missing and null both give an empty text.
QString MemberText(const JsonValue* v) {
  if (!v || v->IsNull()) return QString();
  if (v->IsString()) return v->AsString();
  return v->ToJson(JsonStyle::Raw);
}

// Accepts the flag as a number or as text: 1, "1" and " 1 " all give 1. Text that isn't a whole
// number gives 0, and so does true, whose text is "true". SaveRows deletes on exactly 1; any other
// value saves the row.
qint64 DeletedFlag(const JsonValue* v) {
  if (!v || v->IsNull()) return 0;
  if (v->IsNumber()) return v->AsInteger();
  bool ok = false;
  const qint64 n = MemberText(v).trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

// An exact name wins over one that differs in case; among several of the latter, the first in the
// object is taken.
const JsonValue* FindIgnoringCase(const JsonObject& o, const QString& name) {
  if (const JsonValue* v = o.Find(name)) return v;
  for (qsizetype i = 0; i < o.Count(); ++i)
    if (o.NameAt(i).compare(name, Qt::CaseInsensitive) == 0) return o.ValueAt(i);
  return nullptr;
}
}  // namespace

// Returns the table's own pointer, which stays valid and can be compared by address, or null for
// an unknown list.
const char* TCloudService::ListName(const QString& segment) {
  for (const char* n : kLists)
    if (segment.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return n;
  return nullptr;
}

// Reads the rows of one list that aren't deleted, in order of their numbers. SQL selects by
// project, list and GUID; the text filter is applied here, because the members it looks at lie
// inside the JSON in the data column.
TCloudReply TCloudService::ListRows(TCall& call) {
  const char* list = ListName(call.Segments[0]);
  // The items list answers to "listof" and the other ten to "listoff". Comparing pointers works
  // because ListName returns table entries. An unknown list passes through here as null and is
  // refused in the next step.
  const bool spelled = call.Segments[1].compare(list == kLists[0] ? QStringLiteral("listof") : QStringLiteral("listoff"),
                                                Qt::CaseInsensitive) == 0;
  if (!list || !spelled) return ErrorReply(404, QStringLiteral("Not found."));
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("FirmGuid")), call.Str(QStringLiteral("ProjectGuid")));
  const QString filterGuid = NormalizeGuid(call.OptStr(QStringLiteral("FilterGuid")));
  const QString filter = call.OptStr(QStringLiteral("FilterStr")).trimmed();
  QString filterName, filterValue;
  const int eq = filter.indexOf(u'=');
  // "Name=Tea" asks for the member Name with the value Tea. The first equals sign splits, so
  // "Note=a=b" looks for "a=b". With the sign in front, as in "=Tea", there is no name and the
  // whole text is searched for.
  if (eq > 0) {
    filterName = filter.left(eq).trimmed();
    filterValue = filter.mid(eq + 1).trimmed();
  }
  TStatement st(FDb.Handle(), QStringLiteral("SELECT guid, rec_id, data FROM list_rows WHERE project_guid = ? "
                                             "AND list_name = ? AND rec_deleted = 0 AND (? = '' OR guid = ?) "
                                             "ORDER BY rec_id"));
  // The GUID is bound twice, once for the test whether it is empty, which lets all rows through,
  // and once for the comparison.
  st.Bind(1, project).Bind(2, QString::fromLatin1(list)).Bind(3, filterGuid).Bind(4, filterGuid);
  auto data = std::make_unique<JsonArray>();
  while (st.Step()) {
    auto stored = ParseJsonObject(QStringView(st.Text(2)));
    // A row whose data can't be parsed is left out; the rest of the list is still answered.
    if (!stored) continue;
    if (!filter.isEmpty()) {
      // A named filter needs the whole value with the same case, though the member's name may
      // differ in case. A plain filter keeps the row when any member contains the text in either
      // case, and stops at the first hit.
      bool keep = false;
      if (!filterName.isEmpty()) {
        const JsonValue* v = FindIgnoringCase(*stored, filterName);
        keep = v && MemberText(v) == filterValue;
      } else {
        for (qsizetype i = 0; i < stored->Count() && !keep; ++i)
          keep = MemberText(stored->ValueAt(i)).contains(filter, Qt::CaseInsensitive);
      }
      if (!keep) continue;
    }
    JsonObject* row = data->AddObject();
    row->AddString(QStringLiteral("Rec_GUID"), st.Text(0));
    row->AddInteger(QStringLiteral("Rec_ID"), st.Int(1));
    // The values are cloned because stored is destroyed at the end of this pass while the reply
    // lives on.
    for (qsizetype i = 0; i < stored->Count(); ++i) row->Add(stored->NameAt(i), stored->ValueAt(i)->Clone());
    row->AddInteger(QStringLiteral("Rec_Deleted"), 0);
  }
  return OkReply(std::move(data));
}

// Inserts, updates or deletes rows, given as one object or an array, and answers with one result
// per row in the same order. Errors in the request's form refuse the whole of it before anything
// is written. A row that can't be found or deleted only gets an error in its own result, and the
// others are saved.
TCloudReply TCloudService::SaveRows(TCall& call) {
  const char* list = ListName(call.Segments[0]);
  if (!list) return ErrorReply(404, QStringLiteral("Not found."));
  std::vector<const JsonObject*> rows;
  if (call.BodyArray) {
    for (qsizetype i = 0; i < call.BodyArray->Count(); ++i) {
      const JsonObject* o = call.BodyArray->At(i)->AsObject();
      // Rows are counted from 1 in the message.
      if (!o) return ErrorReply(400, QStringLiteral("Row %1 is not a JSON object.").arg(i + 1));
      rows.push_back(o);
    }
  } else if (call.Body) {
    rows.push_back(call.Body);
  } else {
    return ErrorReply(400, QStringLiteral("Invalid JSON body."));
  }
  if (rows.empty()) return ErrorReply(400, QStringLiteral("No rows to save."));
  // Every row names its firm and project; all must be the member's before anything is saved.
  std::vector<QString> projects;
  // Keeps projects parallel to rows: the save loop takes both by the same index, so each row needs
  // exactly one entry. Rows of one request may name different projects.
  for (const JsonObject* o : rows) {
    const JsonValue* f = FindIgnoringCase(*o, QStringLiteral("FirmGuid"));
    const JsonValue* p = FindIgnoringCase(*o, QStringLiteral("ProjectGuid"));
    if (!f || !p) return ErrorReply(400, QStringLiteral("Missing member \"FirmGuid\" or \"ProjectGuid\"."));
    projects.push_back(CheckProject(call, MemberText(f), MemberText(p)));
  }
  auto data = std::make_unique<JsonArray>();
  // One transaction spans all rows, and the commit comes after the last one.
  TTransaction tx(FDb);
  for (size_t i = 0; i < rows.size(); ++i) {
    const JsonObject& o = *rows[i];
    const QString project = projects[i];
    const QString guid = NormalizeGuid(MemberText(FindIgnoringCase(o, QStringLiteral("Rec_GUID"))));
    const qint64 deleted = DeletedFlag(FindIgnoringCase(o, QStringLiteral("Rec_Deleted")));
    // What remains after the record members are dropped is the content to store.
    JsonObject own;
    for (qsizetype k = 0; k < o.Count(); ++k)
      if (!IsRecordMember(o.NameAt(k))) own.Add(o.NameAt(k), o.ValueAt(k)->Clone());
    JsonObject* result = data->AddObject();
    // Fills the row's result and no more, so the caller must continue with the next row itself.
    // RESULT_ID 0 marks the failure, and RESULT_GUID is empty when the row came without one.
    auto fail = [&](const QString& err) {
      result->AddString(QStringLiteral("RESULT_GUID"), guid);
      result->AddInteger(QStringLiteral("RESULT_ID"), 0);
      result->AddString(QStringLiteral("ERR"), err);
      result->AddString(QStringLiteral("Description"), err);
    };
    // No GUID means a new row, and the service chooses its GUID.
    if (guid.isEmpty()) {
      if (deleted == 1) {
        fail(QStringLiteral("A row without Rec_GUID cannot be deleted."));
        continue;
      }
      const QString fresh = NewGuid();
      FDb.Run(QStringLiteral("INSERT INTO list_rows(guid, project_guid, list_name, data, rec_date, rec_update) "
                             "VALUES(?, ?, ?, ?, ?, ?)"),
              {fresh, project, QString::fromLatin1(list), own.ToJson(JsonStyle::Escaped), Now(), Now()});
      result->AddString(QStringLiteral("RESULT_GUID"), fresh);
      // Has to be read before the next insert on this connection, which would change it.
      result->AddInteger(QStringLiteral("RESULT_ID"), FDb.LastInsertRowId());
      result->AddString(QStringLiteral("ERR"), QString());
      result->AddString(QStringLiteral("Description"), QStringLiteral("Row inserted."));
      continue;
    }
    // The GUID alone isn't enough: the row must also belong to the checked project and to this
    // list. The updates below go by GUID only and depend on this lookup, so without it a member
    // could change rows of another project. A deleted row isn't found either and can't be changed
    // again.
    TStatement st(FDb.Handle(), QStringLiteral("SELECT rec_id, data FROM list_rows WHERE guid = ? AND project_guid = ? "
                                               "AND list_name = ? AND rec_deleted = 0"));
    st.Bind(1, guid).Bind(2, project).Bind(3, QString::fromLatin1(list));
    if (!st.Step()) {
      fail(QStringLiteral("Row not found."));
      continue;
    }
    const qint64 id = st.Int(0);
    if (deleted == 1) {
      // The row is only marked and its data stays; the queries here skip it from now on.
      FDb.Run(QStringLiteral("UPDATE list_rows SET rec_deleted = 1, rec_update = ? WHERE guid = ?"), {Now(), guid});
    } else {
      // The members sent replace those of the same name; the others stay.
      auto stored = ParseJsonObject(QStringView(st.Text(1)));
      // Unreadable stored data is replaced by an empty object, so the update then stores just the
      // members sent.
      if (!stored) stored = std::make_unique<JsonObject>();
      // With {"Name":"Tea","Price":5} stored and {"Price":6} sent, the result is
      // {"Name":"Tea","Price":6}. Leaving a member out therefore doesn't remove it.
      for (qsizetype k = 0; k < own.Count(); ++k) stored->Set(own.NameAt(k), own.ValueAt(k)->Clone());
      FDb.Run(QStringLiteral("UPDATE list_rows SET data = ?, rec_update = ? WHERE guid = ?"),
              {stored->ToJson(JsonStyle::Escaped), Now(), guid});
    }
    result->AddString(QStringLiteral("RESULT_GUID"), guid);
    result->AddInteger(QStringLiteral("RESULT_ID"), id);
    result->AddString(QStringLiteral("ERR"), QString());
    result->AddString(QStringLiteral("Description"), deleted == 1 ? QStringLiteral("Row deleted.") : QStringLiteral("Row updated."));
  }
  tx.Commit();
  return OkReply(std::move(data));
}

TCloudReply TCloudService::SendNoReplay(TCall& call) {
  // Called for the check alone; the mail doesn't use the project it returns.
  CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const QString recipients = call.Str(QStringLiteral("recipients")).trimmed();
  const QString subject = call.Str(QStringLiteral("subject"));
  const QString text = call.Str(QStringLiteral("bodyText"));
  if (recipients.isEmpty()) return ErrorReply(400, QStringLiteral("No recipients."));
  WriteMail(recipients, subject, text);
  return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Mail queued."));
}

// Serves several paths, told apart by the second segment in lower case: "sendtouser" reaches one
// member, "sendtoprojectexcept" all but those listed, and any other the whole firm, the sender
// included.
TCloudReply TCloudService::SendNotification(TCall& call) {
  const QString kind = call.Segments[1].toLower();
  const QString firm = call.Str(QStringLiteral("firmGuid"));
  const QString project = CheckProject(call, firm, call.Str(QStringLiteral("projectGuid")));
  const QString title = call.Str(QStringLiteral("title"));
  const QString body = call.Str(QStringLiteral("body"));
  // The sizes count UTF-16 units, not bytes.
  if (title.size() > 1000 || body.size() > 10000) return ErrorReply(413, QStringLiteral("Notification too large."));
  // Recipients: the members of the project's firm.
  std::vector<QString> members;
  for (const TSqlRow& r : FDb.Query(QStringLiteral("SELECT member_guid FROM firm_members WHERE firm_guid = ?"),
                                    {NormalizeGuid(firm)}))
    members.push_back(r[0].toString());
  std::vector<QString> to;
  if (kind == u"sendtouser") {
    const QString user = NormalizeGuid(call.Str(QStringLiteral("toUserGuid")));
    // The target must belong to the firm, so a notice can't be addressed to an outsider.
    if (std::find(members.begin(), members.end(), user) == members.end())
      return ErrorReply(404, QStringLiteral("User not found in this project."));
    to.push_back(user);
  } else {
    QStringList excluded;
    // For the other kinds the list stays empty and so excludes nobody. GUIDs are normalized
    // because the comparison below is exact.
    if (kind == u"sendtoprojectexcept")
      for (const QString& g : call.OptStr(QStringLiteral("excludedUserGuids")).split(u',', Qt::SkipEmptyParts))
        excluded << NormalizeGuid(g);
    for (const QString& m : members)
      if (!excluded.contains(m)) to.push_back(m);
  }
  const QString guid = NewGuid();
  // The notice and its recipients are committed together, so it isn't stored with only part of
  // them.
  TTransaction tx(FDb);
  FDb.Run(QStringLiteral("INSERT INTO notices(guid, project_guid, from_member, title, body, rec_date) "
                         "VALUES(?, ?, ?, ?, ?, ?)"),
          {guid, project, call.Member.Guid, title, body, Now()});
  // If everyone was excluded, the notice is stored without recipients and the answer is still a
  // success with a count of 0.
  for (const QString& m : to)
    FDb.Run(QStringLiteral("INSERT OR IGNORE INTO notice_recipients(notice_guid, member_guid) VALUES(?, ?)"), {guid, m});
  tx.Commit();
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("Notification_GUID"), guid);
  o->AddInteger(QStringLiteral("Recipients"), qint64(to.size()));
  return OkReply(std::move(o), QStringLiteral("Notification sent."));
}

// Serves both registering and removing. The path is tested for "registerdevicetoken", and any
// other path that leads here removes. An empty device ID is accepted, an empty token isn't.
TCloudReply TCloudService::DeviceToken(TCall& call) {
  const QString token = call.Str(QStringLiteral("deviceToken")).trimmed();
  const QString device = call.Str(QStringLiteral("deviceId")).trimmed();
  const QString app = call.OptStr(QStringLiteral("appType")).trimmed();
  if (token.isEmpty() || token.size() > 4096 || device.size() > 100)
    return ErrorReply(400, QStringLiteral("The device token is invalid."));
  if (call.Segments[1].compare(QStringLiteral("registerdevicetoken"), Qt::CaseInsensitive) == 0) {
    // A row that clashes on a unique key of the table is replaced, so registering again renews the
    // entry instead of failing.
    FDb.Run(QStringLiteral("INSERT OR REPLACE INTO device_tokens(member_guid, device_id, token, app_type, rec_date) "
                           "VALUES(?, ?, ?, ?, ?)"),
            {call.Member.Guid, device, token, app, Now()});
    return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Device token registered."));
  }
  // Member, device and token must all match, so a member can't remove another's token. When
  // nothing matches, the answer is the same success.
  FDb.Run(QStringLiteral("DELETE FROM device_tokens WHERE member_guid = ? AND device_id = ? AND token = ?"),
          {call.Member.Guid, device, token});
  return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Device token removed."));
}

// Takes its arguments from the query string. The join limits the result to notices addressed to
// the caller, so being in the firm isn't enough to read the others.
TCloudReply TCloudService::GetNotifications(TCall& call) {
  const QString project = CheckProject(call, call.Query(QStringLiteral("firmGuid")), call.Query(QStringLiteral("projectGuid")));
  const QString filterGuid = NormalizeGuid(call.Query(QStringLiteral("filterGuid")));
  const QString filter = call.Query(QStringLiteral("filter")).trimmed();
  // Newest first; notices with the same time are ordered by rowid, the later one first. The limit
  // works before the text filter below, which therefore searches the newest 1000 notices.
  TStatement st(FDb.Handle(),
                QStringLiteral("SELECT n.guid, n.title, n.body, n.from_member, n.rec_date FROM notices n "
                               "JOIN notice_recipients r ON r.notice_guid = n.guid "
                               "WHERE n.project_guid = ? AND r.member_guid = ? AND (? = '' OR n.guid = ?) "
                               "ORDER BY n.rec_date DESC, n.rowid DESC LIMIT 1000"));
  st.Bind(1, project).Bind(2, call.Member.Guid).Bind(3, filterGuid).Bind(4, filterGuid);
  auto data = std::make_unique<JsonArray>();
  while (st.Step()) {
    // A notice stays when its title or its body contains the text in either case.
    if (!filter.isEmpty() && !st.Text(1).contains(filter, Qt::CaseInsensitive) &&
        !st.Text(2).contains(filter, Qt::CaseInsensitive))
      continue;
    JsonObject* o = data->AddObject();
    o->AddString(QStringLiteral("Notification_GUID"), st.Text(0));
    o->AddString(QStringLiteral("Title"), st.Text(1));
    o->AddString(QStringLiteral("Body"), st.Text(2));
    o->AddString(QStringLiteral("From_Member_GUID"), st.Text(3));
    o->AddString(QStringLiteral("Rec_Date"), FormatUtc(st.Int(4)));
  }
  return OkReply(std::move(data));
}

}  // namespace qvcloud
