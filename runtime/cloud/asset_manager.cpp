/*
 * Stores asset files in a local folder and translates bare asset names into service addresses.
 * Adding an asset fills a temporary file beside the target and then swaps it in, keeping the older
 * file until the swap has succeeded. Name lookup uses a map fetched from the service on first need
 * and again when the firm or project changes; each entry is indexed under several lower-case
 * names. The map and its key are unlocked globals, so lookups, loads and resets must not overlap
 * between threads. A load blocks its caller for the length of the HTTP request.
 */
#include "runtime/cloud/asset_manager.h"

#include "platform/net/httpclient.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "runtime/cloud/app_config.h"
#include "runtime/cloud/app_session.h"
#include "runtime/cloud/project_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace {

QHash<QString, QString> GAssetMap;
// The "firm|project" pair that the map was loaded for. GLoaded is separate because the pair can be
// just "|" when both are empty.
QString GLoadedKey;
bool GLoaded = false;

// Order is priority in these lists: FirstNonEmptyField takes the first key with usable text.
const QStringList kAddressKeys = {
    QStringLiteral("Asset_Physical_Path"), QStringLiteral("PhysicalPath"), QStringLiteral("PHYSICAL_PATH"),
    QStringLiteral("physicalPath"),        QStringLiteral("Physical_URL"), QStringLiteral("physicalUrl"),
    QStringLiteral("previewUrl"),          QStringLiteral("PreviewUrl"),   QStringLiteral("url"),
    QStringLiteral("Url"),                 QStringLiteral("Asset_Download_Path")};
const QStringList kTypeKeys = {QStringLiteral("Asset_FileType"), QStringLiteral("MimeType"), QStringLiteral("MIME_TYPE"),
                               QStringLiteral("mimeType"),       QStringLiteral("contentType"), QStringLiteral("fileType"),
                               QStringLiteral("FileType"),       QStringLiteral("FILE_TYPE")};
const QStringList kNameKeys = {QStringLiteral("Asset_FileName"), QStringLiteral("FileName"), QStringLiteral("FILE_NAME"),
                               QStringLiteral("fileName"),       QStringLiteral("Asset_Name"), QStringLiteral("assetName"),
                               QStringLiteral("name"),           QStringLiteral("Name")};

QString AsciiLower(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
      c = QChar(c.unicode() + 32);
  return out;
}

bool IsWebAddress(const QString& text) {
  return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Accepts both slash styles, whatever the platform: "a\b/c.png" gives "c.png".
QString AfterLastDelimiter(const QString& text) {
  const qsizetype at = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
  return at < 0 ? text : text.mid(at + 1);
}

// Rejects control characters and the characters Windows forbids in file names, on every platform,
// which keeps the asset folder portable.
bool HasForbiddenChar(const QString& name) {
  for (QChar c : name) {
    const ushort u = c.unicode();
    if (u < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c))
      return true;
  }
  return false;
}

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// The canonical path resolves links, but Qt returns it empty for a missing file; the absolute path
// stands in then.
QString CanonicalOrAbsolute(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Streams the body into the file instead of memory, within the size and silence limits. On failure
// a partial file may remain, which AddAsset removes.
bool Download(const QString& url, const QString& temporary) {
  auto stream = std::make_shared<TFileStream>(temporary, fmCreate);
  THttpRequest request;
  request.Method = THttpMethod::Get;
  request.Url = url;
  request.ResponseStream = stream;
  request.ConnectTimeoutMs = kAssetConnectTimeoutMs;
  request.ResponseTimeoutMs = kAssetDownloadSilenceMs;
  request.MaxBodyBytes = kMaxAssetDownloadBytes;
  THttpClient client;
  const THttpResponse response = client.Execute(request);
  stream.reset();  // closes the file
  return response.IsSuccess();
}

}  // namespace

QString AssetsBaseDir() {
  const QString env = qEnvironmentVariable("QUORVEL_DATA_DIR").trimmed();
  return env.isEmpty() ? Paths::ProgramDir() : env;
}

QString AssetsFolder(const QString& folder) {
  QString path = folder.trimmed();
  if (path.isEmpty())
    path = Paths::Combine(AssetsBaseDir(), QStringLiteral("Assets"));
  // Made absolute before use, so the returned path does not depend on later changes of the working
  // directory.
  path = QFileInfo(path).absoluteFilePath();
  if (!Paths::ForceDirectories(path))
    throw EInOutError(QStringLiteral("Cannot create folder \"%1\".").arg(path), 5);
  return path;
}

// Creates the folder if it is missing, so an empty list can also mean a new folder. Hidden and
// system files are included, and the order ignores case.
QStringList ListAssetFiles(const QString& folder) {
  QDir dir(AssetsFolder(folder));
  QStringList out;
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    out << info.absoluteFilePath();
  std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return out;
}

// The wanted name goes first, cut to its last part: "sub/logo.png" gives "logo.png". Otherwise the
// name comes from the source. Raises EInvalidOperation if a forbidden character remains.
QString AssetFileName(const QString& source, const QString& wantedName) {
  QString name = AfterLastDelimiter(wantedName.trimmed());
  if (name.isEmpty()) {
    const QString src = source.trimmed();
    if (IsWebAddress(src))
      name = AfterLastDelimiter(QUrl(src).path(QUrl::FullyEncoded));
    else
      name = AfterLastDelimiter(src);
  }
  // "." and ".." would name a folder, so they get a generated name just as an empty one does.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    name = NewGuidText() + QStringLiteral(".asset");
  if (HasForbiddenChar(name))
    throw EInvalidOperation(QStringLiteral("Invalid asset file name \"%1\".").arg(name));
  return name;
}

// Exceptions raised inside the try block do not reach the caller. On failure the result is the
// path of an older file with the same name if one is there, otherwise empty; a returned path
// therefore does not prove that the new content was stored.
QString AddAsset(const QString& folder, const QString& source, const QString& wantedName) {
  const QString src = source.trimmed();
  if (src.isEmpty())
    return QString();
  // Declared outside the try block so that the cleanup can see how far the work got; a name still
  // empty means that step was not reached.
  QString target, temporary, backup;
  const auto restore = [&] {
    if (!temporary.isEmpty() && QFile::exists(temporary))
      QFile::remove(temporary);
    // The backup goes back only while the target is missing, so a new file already in place is not
    // disturbed.
    if (!backup.isEmpty() && QFile::exists(backup) && !QFile::exists(target))
      QFile::rename(backup, target);
  };
  try {
    const QString dir = AssetsFolder(folder);
    target = Paths::Combine(dir, AssetFileName(src, wantedName));
    // Placed in the target's own folder so that the final rename normally stays on one volume. The
    // GUID keeps simultaneous adds from sharing a temporary file.
    temporary = target + QStringLiteral(".part-") + NewGuidText();
    backup = target + QStringLiteral(".backup-") + NewGuidText();
    if (IsWebAddress(src)) {
      if (!Download(src, temporary))
        throw EInOutError(QStringLiteral("Download failed."), 5);
    } else {
      if (!QFileInfo(src).isFile())
        throw EInOutError(QStringLiteral("File not found."), 2);
      // The source already is the stored asset, perhaps reached by another path or a link, so
      // there is nothing to copy.
      if (QFile::exists(target) && CanonicalOrAbsolute(src) == CanonicalOrAbsolute(target))
        return target;
      if (!QFile::copy(src, temporary))
        throw EInOutError(QStringLiteral("Copy failed."), 5);
    }
    // QFile::rename does not overwrite, so the older file must leave the target name first.
    if (QFile::exists(target) && !QFile::rename(target, backup))
      throw EInOutError(QStringLiteral("Cannot move the older file aside."), 5);
    if (!QFile::rename(temporary, target))
      throw EInOutError(QStringLiteral("Cannot move the new file in place."), 5);
    // The older file is deleted only now that the new one holds its name.
    if (QFile::exists(backup))
      QFile::remove(backup);
    return target;
  } catch (...) {
    restore();
    return !target.isEmpty() && QFile::exists(target) ? target : QString();
  }
}

// Parameters and case are ignored: "Image/PNG;q=1" becomes "image/png" and gives ".png". An
// unknown type gives an empty string, so appending the result changes nothing.
QString ExtensionForMimeType(const QString& mimeType) {
  QString type = AsciiLower(mimeType.trimmed());
  const qsizetype semi = type.indexOf(QLatin1Char(';'));
  if (semi >= 0)
    type = type.left(semi);
  static const QHash<QString, QString> kTable = {
      {QStringLiteral("image/png"), QStringLiteral(".png")},       {QStringLiteral("image/jpeg"), QStringLiteral(".jpg")},
      {QStringLiteral("image/gif"), QStringLiteral(".gif")},       {QStringLiteral("image/webp"), QStringLiteral(".webp")},
      {QStringLiteral("image/svg+xml"), QStringLiteral(".svg")},   {QStringLiteral("image/bmp"), QStringLiteral(".bmp")},
      {QStringLiteral("application/pdf"), QStringLiteral(".pdf")}, {QStringLiteral("application/json"), QStringLiteral(".json")},
      {QStringLiteral("video/mp4"), QStringLiteral(".mp4")},       {QStringLiteral("audio/mpeg"), QStringLiteral(".mp3")},
      {QStringLiteral("text/plain"), QStringLiteral(".txt")}};
  return kTable.value(type);
}

QString FirstNonEmptyField(const JsonObject& object, const QStringList& keys) {
  for (const QString& key : keys) {
    const JsonValue* v = object.Find(key);
    if (!v)
      continue;
    // Values that are not strings count as their JSON text, so the number 42 gives "42"; null
    // counts as empty and the search goes on.
    const QString text = (v->IsString() ? v->AsString() : (v->IsNull() ? QString() : v->ToJson(JsonStyle::Raw))).trimmed();
    if (!text.isEmpty())
      return text;
  }
  return QString();
}

// A reply without a status passes. A boolean is taken as it is, and other values are compared as
// text: 1 and "OK" pass, while 0 and "error" fail.
bool IsAssetReplyOk(const JsonObject& reply) {
  const JsonValue* status = reply.Find(QStringLiteral("status"));
  if (!status)
    status = reply.Find(QStringLiteral("Status"));
  if (!status)
    return true;
  if (status->IsBoolean())
    return status->AsBoolean();
  const QString text = AsciiLower((status->IsString() ? status->AsString() : status->ToJson(JsonStyle::Raw)).trimmed());
  return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("ok");
}

QString AssetNameFromUrl(const QString& text, const QString& mimeType) {
  QString name = text.trimmed();
  qsizetype at = name.indexOf(QLatin1Char('?'));
  if (at >= 0)
    name = name.left(at);
  at = name.indexOf(QLatin1Char('#'));
  if (at >= 0)
    name = name.left(at);
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  name = QUrl::fromPercentEncoding(name.toUtf8()).trimmed();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return QString();
  if (QFileInfo(name).suffix().isEmpty() || !name.contains(QLatin1Char('.')))
    name += ExtensionForMimeType(mimeType);
  return name;
}

// "Logo.PNG" is stored as "logo.png" and, if still free, as "logo". A full name replaces an
// earlier entry, whereas a shortened one does not: after "logo.png" and "logo.jpg", "logo" still
// leads to the first.
void MapAssetName(const QString& name, const QString& address) {
  const QString key = AsciiLower(name.trimmed());
  const QString url = address.trimmed();
  if (key.isEmpty() || url.isEmpty())
    return;
  GAssetMap.insert(key, url);
  const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
  // A dot at position 0 is no extension separator, so ".env" gets no shortened key.
  const QString base = dot > 0 ? key.left(dot) : QString();
  if (!base.isEmpty() && base != key && !GAssetMap.contains(base))
    GAssetMap.insert(base, url);
}

void IndexAssetEntry(const JsonObject& entry) {
  QString address = FirstNonEmptyField(entry, kAddressKeys);
  QString type = FirstNonEmptyField(entry, kTypeKeys);
  const QString nameA = FirstNonEmptyField(entry, kNameKeys);
  QString nameB;
  const JsonObject* inner = entry.GetObject(QStringLiteral("asset"));
  // "Asset" is consulted only when there is no "asset" key at all, whatever that key holds.
  if (!entry.Contains(QStringLiteral("asset")))
    inner = entry.GetObject(QStringLiteral("Asset"));
  if (inner) {
    // Values in the nested object override the outer ones field by field; an empty nested field
    // keeps the outer value.
    const QString a = FirstNonEmptyField(*inner, kAddressKeys);
    if (!a.isEmpty())
      address = a;
    const QString t = FirstNonEmptyField(*inner, kTypeKeys);
    if (!t.isEmpty())
      type = t;
    nameB = FirstNonEmptyField(*inner, kNameKeys);
  }
  // One address is reachable by up to three names: the one in the address itself, the outer name
  // and the nested name. MapAssetName skips those that are empty.
  MapAssetName(AssetNameFromUrl(address, type), address);
  MapAssetName(AssetNameFromUrl(nameA, type), address);
  MapAssetName(AssetNameFromUrl(nameB, type), address);
}

void LoadAssetMap(const QString& key) {
  // Marked as loaded before anything can fail, so an unsuccessful load leaves an empty map and is
  // not repeated on each lookup. A changed key or ResetAssetMap leads to another attempt.
  GLoadedKey = key;
  GLoaded = true;
  GAssetMap.clear();
  const QString firm = ProjectRunner().CurrentFirmGuid().trimmed();
  const QString project = ProjectRunner().CurrentProjectGuid().trimmed();
  const QString token = SessionToken().trimmed();
  if (firm.isEmpty() || project.isEmpty() || token.isEmpty())
    return;
  QString base = GServiceBaseUrl;
  if (base.endsWith(QLatin1Char('/')))
    base.chop(1);
  const QString url = base + QStringLiteral("/Assets/GetAssets");
  // Must come before the request below, which carries the bearer token.
  if (!IsSafeServiceAddress(url)) {
    ReportUnsafeServiceAddress(url);
    return;
  }
  JsonObject body;
  body.AddString(QStringLiteral("firmGuid"), firm);
  body.AddString(QStringLiteral("projectGuid"), project);
  THttpClient client;
  client.SetConnectTimeout(kAssetConnectTimeoutMs);
  client.SetResponseTimeout(kAssetMapResponseTimeoutMs);
  const THttpResponse response = client.Post(url, body.ToJson(JsonStyle::Escaped).toUtf8(), QStringLiteral("application/json"),
                                             THttpHeaders{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}});
  if (!response.IsSuccess())
    return;
  const std::unique_ptr<JsonValue> reply = ParseJson(response.Body);
  const JsonObject* o = reply ? reply->AsObject() : nullptr;
  if (!o || !IsAssetReplyOk(*o))
    return;
  const JsonValue* entries = o->Find(QStringLiteral("data"));
  if (!entries)
    entries = o->Find(QStringLiteral("Data"));
  if (!entries)
    return;
  // "data" may be a list of entries or a single entry object; list elements that are not objects
  // are skipped.
  if (const JsonArray* list = entries->AsArray()) {
    for (qsizetype i = 0; i < list->Count(); ++i)
      if (const JsonObject* e = list->At(i)->AsObject())
        IndexAssetEntry(*e);
  } else if (const JsonObject* e = entries->AsObject()) {
    IndexAssetEntry(*e);
  }
}

// Only bare names are looked up; paths and web addresses give an empty result, as does a name not
// in the map. The first call for a firm and project may wait for the network.
QString ResolveAssetUrl(const QString& name) {
  const QString n = name.trimmed();
  if (n.isEmpty() || QDir::isAbsolutePath(n) || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || IsWebAddress(n))
    return QString();
  const QString key = ProjectRunner().CurrentFirmGuid().trimmed() + QLatin1Char('|') + ProjectRunner().CurrentProjectGuid().trimmed();
  if (!GLoaded || key != GLoadedKey)
    LoadAssetMap(key);
  return GAssetMap.value(AsciiLower(n));
}

// Fetches nothing itself; the next ResolveAssetUrl with a bare name does.
void ResetAssetMap() {
  GLoadedKey.clear();
  GLoaded = false;
  GAssetMap.clear();
}

// The key is used as given, so it must already be trimmed and lower-case, and no load is started.
QString AssetMapValue(const QString& key) { return GAssetMap.value(key); }
int AssetMapCount() { return int(GAssetMap.size()); }
