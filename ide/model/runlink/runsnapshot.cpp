/*
 * Writes a project with its breakpoints, watches and runner settings to one JSON file and reads it
 * back in three independent parts. BuildRunSnapshot makes the bytes and WriteRunSnapshot stores
 * them; each loader opens and parses the file again by itself, so the loaders can be called in any
 * order. They differ on an unreadable or invalid file: LoadProjectSnapshot raises, while the other
 * two return empty results. The access token goes into the file only in protected form.
 */
#include "ide/model/runlink/runsnapshot.h"

#include "platform/json/json.h"
#include "platform/os/dataprotect.h"
#include "platform/rtl/exceptions.h"

#include <QFile>
#include <QFileInfo>

#include "platform/os/paths.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");


enum class ReadResult { Ok, Missing, Unreadable };

// Missing and Unreadable are kept apart because LoadProjectSnapshot raises a different exception
// for each; ReadRoot treats them alike.
ReadResult ReadWholeFile(const QString& path, QByteArray& data)
{
  QFile file(path);
  if (!file.exists())
    return ReadResult::Missing;
  if (!file.open(QIODevice::ReadOnly))
    return ReadResult::Unreadable;
  data = file.readAll();
  // readAll reports no failure by itself, so a read that broke off midway shows only in error().
  return file.error() == QFileDevice::NoError ? ReadResult::Ok : ReadResult::Unreadable;
}

// The root object of a readable snapshot, or empty.
std::unique_ptr<JsonObject> ReadRoot(const QString& path)
{
  QByteArray data;
  if (ReadWholeFile(path, data) != ReadResult::Ok)
    return nullptr;
  return ParseJsonObject(data);
}

int IntOrZero(const JsonValue* v)
{
  if (!v || !v->IsInteger())
    return 0;
  const qint64 n = v->AsInteger();
  return n < INT_MIN || n > INT_MAX ? 0 : int(n);
}

// Brings a watch element of any kind to text: 5 becomes "5", null an empty string, and an array or
// object its JSON text.
QString ScalarText(const JsonValue& v)
{
  switch (v.Kind()) {
  case JsonKind::String:
    return v.AsString();
  case JsonKind::Null:
    return QString();
  default:
    return v.ToJson(JsonStyle::Raw);
  }
}

} // namespace

QByteArray BuildRunSnapshot(const TQvProject& project, const QVector<TQvBreakpoint>& breakpoints,
                            const QStringList& watches, const TIDERunnerLiveInfo& live)
{
  QString protectedToken;
  // An empty token is stored as an empty string without calling the protection. When protecting a
  // real token fails, the build stops here, so the token is neither written in plain form nor
  // silently lost.
  if (!live.AuthToken.isEmpty()) {
    QString error;
    protectedToken = DataProtection::ProtectText(live.AuthToken, &error);
    if (protectedToken.isEmpty())
      throw EQuorvelException(QStringLiteral("Cannot protect the access token: %1").arg(error));
  }
  JsonObject root;
  root.AddString(QStringLiteral("Guid"), project.Guid);
  root.AddString(QStringLiteral("FirmGuid"), project.FirmGuid);
  root.AddString(QStringLiteral("Name"), project.Name);
  root.AddString(QStringLiteral("Description"), project.Description);
  root.AddString(QStringLiteral("AuthToken"), protectedToken);
  root.AddString(QStringLiteral("BaseUrl"), live.BaseUrl);
  root.AddString(QStringLiteral("UserGuid"), live.UserGuid);
  root.AddString(QStringLiteral("UserDisplayName"), live.UserDisplayName);
  root.AddInteger(QStringLiteral("UserProfile"), live.UserProfile);
  root.AddString(QStringLiteral("Language"), live.Language);
  JsonArray* units = root.AddArray(QStringLiteral("Units"));
  for (const TQvScriptUnit& unit : project.Units) {
    JsonObject* u = units->AddObject();
    u->AddString(QStringLiteral("UnitName"), unit.UnitName);
    u->AddString(QStringLiteral("SourceCode"), unit.SourceCode);
    u->AddString(QStringLiteral("DesignResource"), unit.DesignResource);
  }
  JsonArray* bps = root.AddArray(QStringLiteral("Breakpoints"));
  for (const TQvBreakpoint& bp : breakpoints) {
    JsonObject* b = bps->AddObject();
    b->AddString(QStringLiteral("UnitName"), bp.UnitName);
    b->AddInteger(QStringLiteral("Line"), bp.Line);
  }
  JsonArray* ws = root.AddArray(QStringLiteral("Watches"));
  for (const QString& w : watches)
    ws->AddString(w);
  // The byte order mark goes in front of the UTF-8 text; the loaders hand the file's bytes to the
  // parser with the mark still there.
  return kBom + WriteJsonUtf8(root, JsonStyle::Raw);
}

void WriteRunSnapshot(const QString& path, const TQvProject& project, const QVector<TQvBreakpoint>& breakpoints,
                      const QStringList& watches, const TIDERunnerLiveInfo& live)
{
  // The bytes are built in full before the write starts, so a failed token protection leaves an
  // existing file at path untouched.
  Paths::WritePrivateFileAtomic(path, BuildRunSnapshot(project, breakpoints, watches, live));
}

TQvProject LoadProjectSnapshot(const QString& path)
{
  QByteArray data;
  switch (ReadWholeFile(path, data)) {
  case ReadResult::Missing:
    throw EQuorvelException(QStringLiteral("Project snapshot not found: %1").arg(path));
  case ReadResult::Unreadable:
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\".").arg(path));
  case ReadResult::Ok:
    break;
  }
  const std::unique_ptr<JsonObject> root = ParseJsonObject(data);
  if (!root)
    throw EQuorvelException(QStringLiteral("Invalid project snapshot: %1").arg(path));
  TQvProject project;
  project.Guid = root->GetString(QStringLiteral("Guid"));
  project.FirmGuid = root->GetString(QStringLiteral("FirmGuid"));
  project.Name = root->GetString(QStringLiteral("Name"));
  project.Description = root->GetString(QStringLiteral("Description"));
  // A missing "Units" member gives a project without units and raises nothing.
  if (const JsonArray* units = root->GetArray(QStringLiteral("Units"))) {
    for (qsizetype i = 0; i < units->Count(); ++i) {
      const JsonObject* u = units->At(i)->AsObject();
      // One bad element rejects the whole file, since a project short of a unit would otherwise
      // load as if it were complete.
      if (!u)
        throw EQuorvelException(QStringLiteral("Invalid project snapshot: %1").arg(path));
      project.Units.append({u->GetString(QStringLiteral("UnitName")), u->GetString(QStringLiteral("SourceCode")),
                            u->GetString(QStringLiteral("DesignResource"))});
    }
  }
  return project;
}

void LoadSnapshotDebugItems(const QString& path, QVector<TQvBreakpoint>& breakpoints, QStringList& watches)
{
  // Both lists are emptied before reading, so on failure the caller gets empty lists and not its
  // earlier items.
  breakpoints.clear();
  watches.clear();
  const std::unique_ptr<JsonObject> root = ReadRoot(path);
  if (!root)
    return;
  if (const JsonArray* bps = root->GetArray(QStringLiteral("Breakpoints"))) {
    for (qsizetype i = 0; i < bps->Count(); ++i) {
      // Elements that are not objects carry no breakpoint and are skipped.
      if (const JsonObject* b = bps->At(i)->AsObject())
        breakpoints.append({b->GetString(QStringLiteral("UnitName")), IntOrZero(b->Find(QStringLiteral("Line")))});
    }
  }
  if (const JsonArray* ws = root->GetArray(QStringLiteral("Watches"))) {
    // No element is skipped, so three watches in the file give three entries, a null among them as
    // an empty string.
    for (qsizetype i = 0; i < ws->Count(); ++i)
      watches.append(ScalarText(*ws->At(i)));
  }
}

TIDERunnerLiveInfo LoadRunnerLiveInfo(const QString& path)
{
  TIDERunnerLiveInfo live;
  const std::unique_ptr<JsonObject> root = ReadRoot(path);
  if (!root)
    return live;
  const QString sealed = root->GetString(QStringLiteral("AuthToken"));
  // The output is cleared when unprotecting fails, so no partial text can pass as a token; the
  // other settings still load.
  if (!sealed.isEmpty() && !DataProtection::UnprotectText(sealed, live.AuthToken))
    live.AuthToken.clear();
  live.BaseUrl = root->GetString(QStringLiteral("BaseUrl"));
  live.UserGuid = root->GetString(QStringLiteral("UserGuid"));
  live.UserDisplayName = root->GetString(QStringLiteral("UserDisplayName"));
  live.UserProfile = IntOrZero(root->Find(QStringLiteral("UserProfile")));
  live.Language = root->GetString(QStringLiteral("Language"));
  return live;
}
