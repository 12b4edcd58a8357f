// Filling an empty store: from a seed file (tests: fixed GUIDs and dates) or the demo set.
//
// Seed file:
//   {"members": [{"guid", "email", "displayName", "password", "active"}],
//    "firms": [{"guid", "name", "recDate", "members": [member GUIDs],
//               "projects": [{"guid", "name", "type", "recDate",
//                             "params": [{"guid", "moduleName", "paramName", "valueStr", "valueText"}],
//                             "userData": [{"dataId", "value"}],
//                             "lists": {"Products": [{"Rec_GUID", members...}], ...},
//                             "assets": [{"guid", "fileName", "fileType", "dataBase64" | "url"}],
//                             "tables": "SQL run in the project's own database"}]}]}
// Dates are "2025-03-01T14:05:09Z"; a missing GUID or date is made up.
#include "cloud/crypto.h"
#include "cloud/files.h"
#include "cloud/service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace qvcloud {

namespace {
// Fills an empty store from a JSON object. SeedDemo builds such an object from the demo folder and
// hands it to SeedFromJson, so both kinds of seed go through one loader. The loader inserts
// parents before children, from members and firms down to each project's rows, inside a single
// transaction. Asset bytes and table SQL are only queued on the way; files and table databases are
// made after the inserts and just before the commit, so a failure can undo both sides. Missing
// GUIDs are generated, and a missing date falls back to the caller's default.
qint64 DateOf(const JsonObject& o, qint64 def) {
  qint64 t = 0;
  return ParseUtc(o.GetString(QStringLiteral("recDate")), t) ? t : def;
}
// Each call on an object without a usable GUID gives a new one, so the loader calls this once per
// record and reuses the result for the rows that point to it.
QString GuidOf(const JsonObject& o) {
  const QString g = NormalizeGuid(o.GetString(QStringLiteral("guid")));
  return g.isEmpty() ? NewGuid() : g;
}
// A UTF-8 byte order mark is cut off, so the stored text begins with the file's first real
// character. A file that cannot be read throws, with its path in the message.
QString ReadText(const QString& path) {
  QByteArray b;
  if (!ReadWholeFile(path, b)) throw std::runtime_error("cannot read the seed file " + path.toStdString());
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  return QString::fromUtf8(b);
}
}  // namespace

void TCloudService::SeedFromJson(const JsonObject& seed) {
  // Held for the whole seeding, so the test for an empty store below still holds when the inserts
  // run.
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (!IsEmpty()) throw std::runtime_error("the store already holds data; seeding refused");
  const qint64 now = Now();
  TTransaction tx(FDb);
  // Filled during the inserts and worked off after them. An error found earlier, such as an
  // unknown list name, thus ends the seed before it has made a file.
  std::vector<std::pair<QString, QString>> tables;  // project GUID, SQL
  std::vector<std::pair<QString, QByteArray>> files;  // asset file, bytes
  if (const JsonArray* members = seed.GetArray(QStringLiteral("members"))) {
    for (qsizetype i = 0; i < members->Count(); ++i) {
      const JsonObject* m = members->At(i)->AsObject();
      // An entry that is not an object is passed over, here and in the loops below; it does not
      // stop the seed.
      if (!m) continue;
      // Each member gets a salt of their own, so equal passwords give different hashes. It is
      // stored beside the hash because checking a password needs it again.
      const QByteArray salt = RandomBytes(kSaltBytes);
      FDb.Run(QStringLiteral("INSERT INTO members(guid, email, display_name, pw_salt, pw_hash, active, gen, rec_date) "
                             "VALUES(?, ?, ?, ?, ?, ?, 1, ?)"),
              {GuidOf(*m), m->GetString(QStringLiteral("email")).trimmed(),
               m->GetString(QStringLiteral("displayName")), salt,
               ScryptHash(m->GetString(QStringLiteral("password")), salt),
               qint64(m->GetBoolean(QStringLiteral("active"), true) ? 1 : 0), DateOf(*m, now)});
    }
  }
  if (const JsonArray* firms = seed.GetArray(QStringLiteral("firms"))) {
    for (qsizetype i = 0; i < firms->Count(); ++i) {
      const JsonObject* f = firms->At(i)->AsObject();
      if (!f) continue;
      const QString firm = GuidOf(*f);
      FDb.Run(QStringLiteral("INSERT INTO firms(guid, name, activation_code, package_type, rec_date) "
                             "VALUES(?, ?, ?, ?, ?)"),
              {firm, f->GetString(QStringLiteral("name")), f->GetString(QStringLiteral("activationCode")),
               f->GetInteger(QStringLiteral("packageType")), DateOf(*f, now)});
      // Members are named by GUID, in the same normalized form GuidOf stored. A member whose GUID
      // was made up during this seed cannot be named here, as the seed does not know it.
      if (const JsonArray* ms = f->GetArray(QStringLiteral("members")))
        for (qsizetype k = 0; k < ms->Count(); ++k)
          FDb.Run(QStringLiteral("INSERT INTO firm_members(firm_guid, member_guid) VALUES(?, ?)"),
                  {firm, NormalizeGuid(ms->At(k)->AsString())});
      const JsonArray* projects = f->GetArray(QStringLiteral("projects"));
      // The null test in the condition lets a firm come without any projects.
      for (qsizetype k = 0; projects && k < projects->Count(); ++k) {
        const JsonObject* p = projects->At(k)->AsObject();
        if (!p) continue;
        const QString project = GuidOf(*p);
        // Serves as the default for the rows below: in a project dated 2025-03-01T14:05:09Z, a
        // param or asset without recDate gets that same date, not the time of seeding.
        const qint64 date = DateOf(*p, now);
        FDb.Run(QStringLiteral("INSERT INTO projects(guid, firm_guid, name, title, activation_code, project_type, "
                               "rec_date, rec_update) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
                {project, firm, p->GetString(QStringLiteral("name")), p->GetString(QStringLiteral("name")),
                 p->GetString(QStringLiteral("activationCode")),
                 p->GetString(QStringLiteral("type"), QStringLiteral("Quorvel")), date, date});
        if (const JsonArray* params = p->GetArray(QStringLiteral("params")))
          for (qsizetype r = 0; r < params->Count(); ++r) {
            const JsonObject* row = params->At(r)->AsObject();
            if (!row) continue;
            // recDeleted is taken from the seed, so a store can start out with units already
            // marked deleted. When absent it counts as 0.
            FDb.Run(QStringLiteral("INSERT INTO params(guid, project_guid, module_name, param_name, value_str, "
                                   "value_text, value_date, rec_deleted) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
                    {GuidOf(*row), project, row->GetString(QStringLiteral("moduleName")),
                     row->GetString(QStringLiteral("paramName")), row->GetString(QStringLiteral("valueStr")),
                     row->GetString(QStringLiteral("valueText")), FormatUtc(DateOf(*row, date)),
                     row->GetInteger(QStringLiteral("recDeleted"))});
          }
        if (const JsonArray* ud = p->GetArray(QStringLiteral("userData")))
          for (qsizetype r = 0; r < ud->Count(); ++r) {
            const JsonObject* row = ud->At(r)->AsObject();
            if (!row) continue;
            // A string is stored as its bare text, other JSON as its serialized form, and a
            // missing value as empty text. The object {"a":1} and a string with that content
            // therefore end up as the same kind of stored text.
            const JsonValue* v = row->Find(QStringLiteral("value"));
            FDb.Run(QStringLiteral("INSERT INTO user_data(project_guid, data_id, value) VALUES(?, ?, ?)"),
                    {project, row->GetString(QStringLiteral("dataId")),
                     v && v->IsString() ? v->AsString() : (v ? v->ToJson() : QString())});
          }
        if (const JsonArray* assets = p->GetArray(QStringLiteral("assets")))
          for (qsizetype r = 0; r < assets->Count(); ++r) {
            const JsonObject* a = assets->At(r)->AsObject();
            if (!a) continue;
            const QString guid = GuidOf(*a);
            const QString name = a->GetString(QStringLiteral("fileName"));
            const QByteArray bytes = QByteArray::fromBase64(a->GetString(QStringLiteral("dataBase64")).toLatin1());
            QString type = a->GetString(QStringLiteral("fileType"));
            if (type.isEmpty()) type = GuessContentType(name);
            // The link decides the rest of the row. With a url the asset has size 0, storage_type
            // 0, no access key and no file. Without one it has the size of the decoded bytes,
            // storage_type 2 and a key of 16 random bytes, written as 32 hex digits.
            const QString link = a->GetString(QStringLiteral("url"));
            FDb.Run(QStringLiteral("INSERT INTO assets(guid, project_guid, file_name, logical_path, physical_path, "
                                   "file_type, file_size, storage_type, bytes, access_key, rec_date, rec_update) "
                                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {guid, project, name, QString(QStringLiteral("/asset/") + name), link, type,
                     qint64(link.isEmpty() ? bytes.size() : 0), qint64(link.isEmpty() ? 2 : 0),
                     qint64(link.isEmpty() ? bytes.size() : 0),
                     link.isEmpty() ? QString::fromLatin1(RandomBytes(16).toHex()) : QString(), DateOf(*a, date),
                     DateOf(*a, date)});
            // The file is named by the asset's GUID, so two assets with the same file name do not
            // overwrite each other. It lies under the project's folder, which DeleteProject
            // removes as a whole.
            if (link.isEmpty()) files.emplace_back(FDataDir + QStringLiteral("/projects/") + project +
                                                       QStringLiteral("/assets/") + guid,
                                                   bytes);
          }
        if (const JsonObject* lists = p->GetObject(QStringLiteral("lists")))
          for (qsizetype l = 0; l < lists->Count(); ++l) {
            const char* list = ListName(lists->NameAt(l));
            const JsonArray* rows = lists->ValueAt(l)->AsArray();
            // A wrong list name stops the whole seed, unlike a malformed row, which is skipped. A
            // known name whose value is not an array ends here too.
            if (!list || !rows) throw std::runtime_error("unknown list in the seed: " + lists->NameAt(l).toStdString());
            for (qsizetype r = 0; r < rows->Count(); ++r) {
              const JsonObject* row = rows->At(r)->AsObject();
              if (!row) continue;
              JsonObject own;
              QString guid;
              // Rec_GUID is moved out of the row into the guid column and the other members become
              // the data text. They are cloned because the seed is const and keeps its own values.
              for (qsizetype k = 0; k < row->Count(); ++k) {
                if (row->NameAt(k) == u"Rec_GUID") guid = NormalizeGuid(row->ValueAt(k)->AsString());
                else own.Add(row->NameAt(k), row->ValueAt(k)->Clone());
              }
              // List rows take the project's date for both columns; a recDate in the row is just
              // another member of its data.
              FDb.Run(QStringLiteral("INSERT INTO list_rows(guid, project_guid, list_name, data, rec_date, rec_update) "
                                     "VALUES(?, ?, ?, ?, ?, ?)"),
                      {guid.isEmpty() ? NewGuid() : guid, project, QString::fromLatin1(list),
                       own.ToJson(JsonStyle::Escaped), date, date});
            }
          }
        const QString sql = p->GetString(QStringLiteral("tables"));
        if (!sql.trimmed().isEmpty()) tables.emplace_back(project, sql);
      }
    }
  }
  // Files last: a seed that fails leaves neither records nor files behind.
  try {
    for (const auto& [path, bytes] : files) {
      QDir().mkpath(QFileInfo(path).absolutePath());
      WritePrivateFile(path, bytes);
    }
    for (const auto& [project, sql] : tables) {
      const QString folder = FDataDir + QStringLiteral("/projects/") + project;
      QDir().mkpath(folder);
      const QString path = folder + QStringLiteral("/tables.db");
      // SQLite accepts a zero-length file as an empty database, so creating it through
      // WritePrivateFile settles how the file is made before the database is opened. An existing
      // file is left alone.
      if (!QFile::exists(path)) WritePrivateFile(path, QByteArray());
      TDatabase db;
      db.Open(path);
      // The SQL comes from the seed, so its errors are thrown on with the project's GUID, which
      // the database message alone would lack.
      try {
        db.Exec(sql);
      } catch (const ESqlite& e) {
        throw std::runtime_error("the tables of seeded project " + project.toStdString() + " fail: " +
                                 e.Message().toStdString());
      }
      // Set only after the SQL has run, and in the still open transaction, so the flag disappears
      // with the rest if a later project fails.
      FDb.Run(QStringLiteral("UPDATE projects SET has_tables = 1 WHERE guid = ?"), {project});
    }
    // The commit stands inside the try, so a commit that fails also leads to the removal of the
    // files.
    tx.Commit();
  } catch (...) {
    // Seeding needs an empty store, so every project folder is the seed's own.
    QDir(FDataDir + QStringLiteral("/projects")).removeRecursively();
    // Puts the empty projects folder back, so the data folder keeps its layout after a failed
    // seed.
    QDir(FDataDir).mkpath(QStringLiteral("projects"));
    throw;
  }
}

// Returns the new password in plain text, which the caller must pass on: the store keeps just a
// salted hash. The demo files are read while the seed object is built, so a missing one throws
// before anything is written to the store.
QString TCloudService::SeedDemo(const QString& demoFolder) {
  const QString password = RandomPassword();
  // Made here and not left to the loader, because three places must agree on it: the member, the
  // firm's member list and the key of the user data.
  const QString member = NewGuid();
  JsonObject seed;
  JsonObject* m = seed.AddArray(QStringLiteral("members"))->AddObject();
  m->AddString(QStringLiteral("guid"), member);
  m->AddString(QStringLiteral("email"), QStringLiteral("demo@quorvel.local"));
  m->AddString(QStringLiteral("displayName"), QStringLiteral("Demo User"));
  m->AddString(QStringLiteral("password"), password);
  JsonObject* f = seed.AddArray(QStringLiteral("firms"))->AddObject();
  f->AddString(QStringLiteral("name"), QStringLiteral("Demo Firm"));
  f->AddArray(QStringLiteral("members"))->AddString(member);
  JsonObject* p = f->AddArray(QStringLiteral("projects"))->AddObject();
  p->AddString(QStringLiteral("name"), QStringLiteral("Demo"));
  JsonArray* params = p->AddArray(QStringLiteral("params"));
  // Files are read as each row is added. The kind matters later: the project counters leave
  // WyxFormDesign rows out of Units.
  auto addRow = [&](const QString& module, const QString& name, const QString& kind, const QString& file) {
    JsonObject* r = params->AddObject();
    r->AddString(QStringLiteral("moduleName"), module);
    r->AddString(QStringLiteral("paramName"), name);
    r->AddString(QStringLiteral("valueStr"), kind);
    r->AddString(QStringLiteral("valueText"), ReadText(demoFolder + u'/' + file));
  };
  addRow(QStringLiteral("PROJECT.SCRIPT"), QStringLiteral("MAIN"), QStringLiteral("WyxCode"), QStringLiteral("Main.pas"));
  addRow(QStringLiteral("PROJECT.SCRIPT.UNIT"), QStringLiteral("Form1"), QStringLiteral("WyxFormCode"),
         QStringLiteral("Form1.pas"));
  addRow(QStringLiteral("PROJECT.SCRIPT.UNIT"), QStringLiteral("Form1.dfm"), QStringLiteral("WyxFormDesign"),
         QStringLiteral("Form1.dfm"));
  JsonObject* ud = p->AddArray(QStringLiteral("userData"))->AddObject();
  ud->AddString(QStringLiteral("dataId"), member);
  // The value is a string that contains JSON, so the loader stores it unchanged and
  // ProjectUserData sends it as one string.
  ud->AddString(QStringLiteral("value"), QStringLiteral("{\"theme\":\"light\",\"greeting\":\"Merhaba\"}"));
  p->AddString(QStringLiteral("tables"), ReadText(demoFolder + QStringLiteral("/tables.sql")));
  JsonArray* products = p->AddObject(QStringLiteral("lists"))->AddArray(QStringLiteral("Products"));
  // The products carry no Rec_GUID, so the loader gives each a new GUID.
  JsonObject* tea = products->AddObject();
  tea->AddString(QStringLiteral("Name"), QString::fromUtf8("Çay"));
  tea->AddFloat(QStringLiteral("Price"), 12.5);
  tea->AddString(QStringLiteral("Unit"), QStringLiteral("glass"));
  JsonObject* coffee = products->AddObject();
  coffee->AddString(QStringLiteral("Name"), QString::fromUtf8("Türk kahvesi"));
  coffee->AddFloat(QStringLiteral("Price"), 40.0);
  coffee->AddString(QStringLiteral("Unit"), QStringLiteral("cup"));
  QByteArray logo;
  if (!ReadWholeFile(demoFolder + QStringLiteral("/logo.png"), logo))
    throw std::runtime_error("cannot read the demo logo");
  JsonObject* asset = p->AddArray(QStringLiteral("assets"))->AddObject();
  asset->AddString(QStringLiteral("fileName"), QStringLiteral("logo.png"));
  // JSON holds no raw bytes, so the picture travels as base64 and the loader decodes it. With no
  // fileType the type is guessed from "logo.png", and with no url the bytes become a file in the
  // project's folder.
  asset->AddString(QStringLiteral("dataBase64"), QString::fromLatin1(logo.toBase64()));
  // If this throws, no password is returned, so main does not announce an account that was not
  // created.
  SeedFromJson(seed);
  return password;
}

}  // namespace qvcloud
