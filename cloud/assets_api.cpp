// Project assets: records, signed uploads of their bytes, and their public addresses.
//
// An uploaded asset (storage type 2) gets an upload address signed with the storage key:
// "<origin>/storage/upload/<asset>?exp=<unix>&sig=<hex HMAC-SHA256 of "PUT\n<asset>\n<exp>">",
// good for 15 minutes and for that asset only. Once its bytes are in, the asset is read
// without a token at "<origin>/storage/a/<asset>/<128-bit random key>/<name>". A linked
// asset (storage type 0) is an http or https address and is never fetched.
#include "cloud/crypto.h"
#include "cloud/files.h"
#include "cloud/service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace qvcloud {

namespace {
const QString kAssetNotFound = QStringLiteral("Asset not found.");

bool IsWebAddress(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Accepts one path component of at most 255 UTF-16 units. Separators and control characters are
// refused; spaces and non-ASCII letters pass, which is why AssetJson percent-encodes the name.
bool ValidFileName(const QString& name) {
  if (name.isEmpty() || name.size() > 255 || name == u"." || name == u"..") return false;
  for (QChar c : name)
    if (c < u' ' || c == u'/' || c == u'\\' || c == QChar(0x7F)) return false;
  return true;
}

// The stored file is named after the asset's guid, not its file name, so renaming an asset needs
// no move on disk. Uploading, reading and deleting must all build the path here to reach the same
// file.
QString AssetFile(const QString& dataDir, const QString& project, const QString& asset) {
  return dataDir + QStringLiteral("/projects/") + project + QStringLiteral("/assets/") + asset;
}
}  // namespace

QString GuessContentType(const QString& fileName) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".png", "image/png"},        {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
      {".webp", "image/webp"},      {".svg", "image/svg+xml"},  {".pdf", "application/pdf"},
      {".json", "application/json"}, {".mp4", "video/mp4"},     {".mp3", "audio/mpeg"},  {".txt", "text/plain"},
  };
  // Lowering the name first lets "photo.JPG" match ".jpg" and give image/jpeg. A name with none of
  // the listed endings, or an empty one, falls through to application/octet-stream.
  const QString lower = fileName.toLower();
  for (const auto& [ext, type] : kTypes)
    if (lower.endsWith(QLatin1String(ext))) return QLatin1String(type);
  return QStringLiteral("application/octet-stream");
}

// Reads the row afresh, so callers that have just written it get back what was stored. Returns
// null when the guid has no row.
std::unique_ptr<JsonObject> TCloudService::AssetJson(const QString& origin, const QString& assetGuid,
                                                     const QString& signedUrl) {
  TStatement st(FDb.Handle(), QStringLiteral("SELECT guid, file_name, logical_path, physical_path, storage_type, "
                                             "file_type, file_size, rec_date, rec_update, access_key "
                                             "FROM assets WHERE guid = ?"));
  st.Bind(1, assetGuid);
  if (!st.Step()) return nullptr;
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("Asset_Guid"), st.Text(0));
  o->AddString(QStringLiteral("Asset_FileName"), st.Text(1));
  o->AddString(QStringLiteral("Asset_Logical_Path"), st.Text(2));
  // Stored bytes are addressed at the origin the caller reached the service at.
  const QString key = st.Text(9);
  // There are three outcomes. A link shows its stored address, an uploaded asset with a key shows
  // its public address, and an uploaded asset without a key shows an empty string because no bytes
  // can be read yet.
  o->AddString(QStringLiteral("Asset_Physical_Path"),
               st.Int(4) == 2 ? (key.isEmpty() ? QString()
                                               : origin + QStringLiteral("/storage/a/") + st.Text(0) + u'/' + key + u'/' +
                                                     QString::fromLatin1(QUrl::toPercentEncoding(st.Text(1))))
                              : st.Text(3));
  o->AddInteger(QStringLiteral("Asset_StorageType"), st.Int(4));
  if (!signedUrl.isEmpty()) o->AddString(QStringLiteral("SignedUploadUrl"), signedUrl);
  o->AddString(QStringLiteral("Asset_FileType"), st.Text(5));
  o->AddInteger(QStringLiteral("Asset_FileSize"), st.Int(6));
  o->AddString(QStringLiteral("Rec_Date"), FormatUtc(st.Int(7)));
  o->AddString(QStringLiteral("Rec_UpDate"), FormatUtc(st.Int(8)));
  return o;
}

QString TCloudService::SignedUploadUrl(const QString& origin, const QString& assetGuid) {
  const qint64 exp = Now() + kUploadUrlLifeSeconds;
  // The signed text must match, byte for byte, what Storage rebuilds from the request. The expiry
  // time is part of it, so changing the time in the address breaks the signature. The digest's 32
  // bytes become 64 hex digits, the length Storage insists on.
  const QByteArray sig = HmacSha256(FStorageKey, "PUT\n" + assetGuid.toLatin1() + '\n' + QByteArray::number(exp));
  return origin + QStringLiteral("/storage/upload/") + assetGuid + QStringLiteral("?exp=") + QString::number(exp) +
         QStringLiteral("&sig=") + QString::fromLatin1(sig.toHex());
}

TCloudReply TCloudService::GetAssets(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  auto data = std::make_unique<JsonArray>();
  // The guids are listed first and each asset is then read by its own query in AssetJson. A guid
  // whose row is gone by then yields null and is left out. A project without assets gives an empty
  // array.
  for (const TSqlRow& row :
       FDb.Query(QStringLiteral("SELECT guid FROM assets WHERE project_guid = ? ORDER BY rec_id"), {project}))
    if (auto a = AssetJson(call.Req.Origin, row[0].toString())) data->Add(std::move(a));
  return OkReply(std::move(data));
}

namespace {
// After ReadAssetFields, StorageType is 0 or 2, PhysicalPath is a web address for 0 and empty for
// 2, FileType is filled in, and FileSize is not negative. PostAsset and PutAsset write these
// values without checking them again.
struct TAssetFields {
  QString FileName;
  QString PhysicalPath;
  QString FileType;
  qint64 FileSize = 0;
  qint64 StorageType = 0;
};

// Reports bad input by throwing a 400 TCloudError instead of returning a reply, so its callers
// stop before they write anything.
TAssetFields ReadAssetFields(const TCall& call) {
  const JsonValue* v = call.Member_(QStringLiteral("asset"));
  const JsonObject* a = v ? v->AsObject() : nullptr;
  if (!a) throw TCloudError{400, QStringLiteral("Missing member \"asset\".")};
  TAssetFields f;
  f.FileName = a->GetString(QStringLiteral("fileName")).trimmed();
  f.PhysicalPath = a->GetString(QStringLiteral("physicalPath")).trimmed();
  f.FileType = a->GetString(QStringLiteral("fileType")).trimmed();
  // For an upload this is just the caller's figure; Storage replaces it with the real length once
  // the bytes arrive.
  f.FileSize = a->GetInteger(QStringLiteral("fileSize"));
  f.StorageType = a->GetInteger(QStringLiteral("storageType"));
  if (!ValidFileName(f.FileName)) throw TCloudError{400, QStringLiteral("The file name is invalid.")};
  if (f.StorageType != 0 && f.StorageType != 2)
    throw TCloudError{400, QStringLiteral("Storage type must be 0 (link) or 2 (upload).")};
  if (f.StorageType == 0 && !IsWebAddress(f.PhysicalPath))
    throw TCloudError{400, QStringLiteral("Only http and https addresses can be linked.")};
  // An address sent along with an upload is discarded, since AssetJson derives the public one from
  // the key.
  if (f.StorageType == 2) f.PhysicalPath.clear();
  if (f.FileType.isEmpty()) f.FileType = GuessContentType(f.FileName);
  if (f.FileSize < 0) f.FileSize = 0;
  return f;
}
}  // namespace

TCloudReply TCloudService::PostAsset(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const TAssetFields f = ReadAssetFields(call);
  const QString guid = NewGuid();
  const qint64 now = Now();
  // For an upload the row exists before its bytes do. No access key is set here, so the asset has
  // no public address until Storage has received the file. Both dates take the same value of now,
  // so a new asset has equal creation and update times.
  FDb.Run(QStringLiteral("INSERT INTO assets(guid, project_guid, file_name, logical_path, physical_path, file_type, "
                         "file_size, storage_type, rec_date, rec_update) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {guid, project, f.FileName, QString(QStringLiteral("/asset/") + f.FileName), f.PhysicalPath, f.FileType, f.FileSize,
           f.StorageType, now, now});
  return OkReply(AssetJson(call.Req.Origin, guid, f.StorageType == 2 ? SignedUploadUrl(call.Req.Origin, guid) : QString()),
                 QStringLiteral("Asset created."));
}

TCloudReply TCloudService::PutAsset(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const JsonValue* v = call.Member_(QStringLiteral("asset"));
  // A missing asset object must not be dereferenced here; ReadAssetFields on the next line is what
  // reports it.
  const QString guid = NormalizeGuid(v && v->AsObject() ? v->AsObject()->GetString(QStringLiteral("assetGuid")) : QString());
  const TAssetFields f = ReadAssetFields(call);
  // The project is part of the condition, so a guid that belongs to another project gets the same
  // 404 as an unknown one. The old storage type has to be read before the update overwrites it.
  TStatement st(FDb.Handle(), QStringLiteral("SELECT storage_type, physical_path FROM assets WHERE guid = ? AND project_guid = ?"));
  st.Bind(1, guid).Bind(2, project);
  if (!st.Step()) return ErrorReply(404, kAssetNotFound);
  const qint64 oldStorage = st.Int(0);
  const QString oldPhysical = st.Text(1);
  const QString physical = f.PhysicalPath;
  Q_UNUSED(oldPhysical);
  // When an upload becomes a link, its file is removed and its key emptied, which closes the old
  // public address. An asset that stays an upload keeps both, so its current bytes remain readable
  // until new ones are sent.
  if (f.StorageType == 0 && oldStorage == 2) {
    QFile::remove(AssetFile(FDataDir, project, guid));
    FDb.Run(QStringLiteral("UPDATE assets SET bytes = 0, access_key = '' WHERE guid = ?"), {guid});
  }
  FDb.Run(QStringLiteral("UPDATE assets SET file_name = ?, logical_path = ?, physical_path = ?, file_type = ?, "
                         "file_size = ?, storage_type = ?, rec_update = ? WHERE guid = ?"),
          {f.FileName, QString(QStringLiteral("/asset/") + f.FileName), physical, f.FileType, f.FileSize, f.StorageType, Now(),
           guid});
  // Each update of an upload asset hands out a fresh upload address, even if just the name
  // changed. The caller need not use it.
  return OkReply(AssetJson(call.Req.Origin, guid, f.StorageType == 2 ? SignedUploadUrl(call.Req.Origin, guid) : QString()),
                 QStringLiteral("Asset updated."));
}

TCloudReply TCloudService::DelAsset(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const QString guid = NormalizeGuid(call.Str(QStringLiteral("assetGuid")));
  // The row goes first and its count decides: with 0 rows the guid is not in this project and no
  // file is touched.
  if (FDb.Run(QStringLiteral("DELETE FROM assets WHERE guid = ? AND project_guid = ?"), {guid, project}) == 0)
    return ErrorReply(404, kAssetNotFound);
  // A link or an asset that was never uploaded has no file; QFile::remove then returns false,
  // which does no harm.
  QFile::remove(AssetFile(FDataDir, project, guid));
  return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Asset deleted."));
}

TCloudReply TCloudService::InspectUrl(TCall& call) {
  const QString address = call.Str(QStringLiteral("url")).trimmed();
  if (!IsWebAddress(address)) return ErrorReply(400, QStringLiteral("Only http and https addresses can be inspected."));
  // The address is never fetched: the local service answers from the address alone.
  const QUrl url(address);
  QString name = url.path(QUrl::FullyDecoded).section(u'/', -1);
  auto o = std::make_unique<JsonObject>();
  o->AddString(QStringLiteral("MimeType"), GuessContentType(name));
  o->AddInteger(QStringLiteral("ContentLength"), 0);
  o->AddString(QStringLiteral("FileName"), name);
  return OkReply(std::move(o), QStringLiteral("The address was not fetched; its type is guessed from its name."));
}

// Works on the bare request rather than a TCall: the signature or the key in the address takes the
// place of a signed-in member. The number of path parts selects the operation, and a path of
// another shape ends at the last 404.
TCloudReply TCloudService::Storage(const TCloudRequest& request) {
  const QStringList parts = request.Path.mid(1).split(u'/');  // "storage", ...
  auto notFound = [] { return ErrorReply(404, QStringLiteral("Not found.")); };
  if (parts.size() == 3 && parts[1] == u"upload") {
    if (request.Method != u"PUT") return ErrorReply(405, QStringLiteral("Method not allowed."));
    const QString asset = parts[2];
    QString expText, sigText;
    for (const auto& [n, v] : ParseQuery(request.Query)) {
      if (n == u"exp") expText = v;
      if (n == u"sig") sigText = v;
    }
    bool expOk = false;
    const qint64 exp = expText.toLongLong(&expOk);
    // The expiry is signed as the text that was sent, not as the parsed number, so it must be
    // written exactly as SignedUploadUrl wrote it.
    const QByteArray expected = HmacSha256(FStorageKey, "PUT\n" + asset.toLatin1() + '\n' + expText.toLatin1());
    const QByteArray given = QByteArray::fromHex(sigText.toLatin1());
    // The text length is checked separately because fromHex skips characters that are not hex
    // digits. At the very second of exp the address has already expired. All these failures share
    // one answer, which does not tell the caller which check failed.
    if (!expOk || sigText.size() != 64 || !ConstantTimeEquals(given, expected) || Now() >= exp)
      return ErrorReply(403, QStringLiteral("The upload address is invalid or has expired."));
    if (request.Body.size() > kMaxUploadBytes) return ErrorReply(413, QStringLiteral("The file is larger than 64 MiB."));
    TStatement st(FDb.Handle(), QStringLiteral("SELECT project_guid, file_name, storage_type FROM assets WHERE guid = ?"));
    st.Bind(1, asset);
    // The signature outlives changes to the asset: since it was made, the row may have been
    // deleted or turned into a link.
    if (!st.Step() || st.Int(2) != 2) return notFound();
    const QString project = st.Text(0), name = st.Text(1);
    const QString file = AssetFile(FDataDir, project, asset);
    // The first upload of a project creates its assets directory; mkpath succeeds if it already
    // exists.
    QDir().mkpath(QFileInfo(file).absolutePath());
    WritePrivateFile(file, request.Body);
    Q_UNUSED(name);
    // A new key for new bytes: an address handed out earlier no longer reads them.
    const QString key = QString::fromLatin1(RandomBytes(16).toHex());
    // The key is stored after the file is written, so the new address appears once there are bytes
    // behind it.
    FDb.Run(QStringLiteral("UPDATE assets SET bytes = ?, file_size = ?, access_key = ?, rec_update = ? WHERE guid = ?"),
            {qint64(request.Body.size()), qint64(request.Body.size()), key, Now(), asset});
    return OkReply(std::unique_ptr<JsonArray>(), QStringLiteral("Uploaded."));
  }
  // Splitting "/storage/a/<asset>/<key>/<name>" gives five parts. The asset and the key decide;
  // the name at the end is not compared with the row.
  if (parts.size() == 5 && parts[1] == u"a") {
    if (request.Method != u"GET") return ErrorReply(405, QStringLiteral("Method not allowed."));
    TStatement st(FDb.Handle(), QStringLiteral("SELECT project_guid, access_key, file_type FROM assets WHERE guid = ?"));
    st.Bind(1, parts[2]);
    if (!st.Step()) return notFound();
    const QString project = st.Text(0), key = st.Text(1), type = st.Text(2);
    // The empty key is refused first. Otherwise "/storage/a/<asset>//<name>", whose key part is
    // empty, would equal the key of an asset that has none.
    if (key.isEmpty() || !ConstantTimeEquals(key.toLatin1(), parts[3].toLatin1())) return notFound();
    TCloudReply r;
    if (!ReadWholeFile(AssetFile(FDataDir, project, parts[2]), r.Body)) return notFound();
    r.ContentType = type.toUtf8();
    // Traffic is counted after a successful read, by the size of the body, so refused requests
    // cost the project nothing.
    FDb.Run(QStringLiteral("UPDATE projects SET traffic_bytes = traffic_bytes + ? WHERE guid = ?"),
            {qint64(r.Body.size()), project});
    return r;
  }
  return notFound();
}

}  // namespace qvcloud
