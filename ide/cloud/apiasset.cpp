/*
 * Sends a project's asset and template requests to the cloud service and turns the JSON replies
 * into typed records. A public call builds a body and hands it to FClient with a lambda; the
 * lambda passes the answer to a Done method or reads it in place, ReadReply decides whether it
 * succeeded, and then either the error or the success callback runs. Both callbacks are optional.
 * Uploading a file's bytes is the exception: it skips FClient and PUTs straight to a signed
 * address with its own HTTP client. The template calls share one send and one reply path and
 * differ in body and parser.
 */
#include "ide/cloud/apiasset.h"

#include "ide/cloud/apireaders.h"
#include "ide/cloud/quorvelapi.h"
#include "platform/json/json.h"
#include "platform/net/httpclient.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/streams.h"

#include <QFileInfo>

// A macro and not a function, because QStringLiteral needs the literal itself at compile time.
#define QS QStringLiteral

namespace {

// Stands where the other errors carry their service path, since an upload goes to a signed address
// and not to a service endpoint.
const QString kUploadEndpoint = QS("GCS PUT");

// Fills the record from one JSON object, trying several spellings of each key. A field is written
// only when a value is found, so a second call on another object adds to the first result or
// overrides it but never blanks it. ParseAsset depends on that.
void ParseAssetFields(const JsonObject* o, TQuorvelProjectAsset& a)
{
  // An empty string counts as absent, so the field keeps what an earlier pass gave it.
  auto set = [o](QString& field, const QStringList& names) {
    const QString v = JsonFirstStrOf(o, names);
    if (!v.isEmpty())
      field = v;
  };
  set(a.AssetGuid, {QS("Asset_Guid"), QS("Asset_GUID"), QS("ASSET_GUID"), QS("assetGuid"), QS("AssetGuid"), QS("guid"),
                    QS("GUID")});
  set(a.FileName, {QS("Asset_FileName"), QS("FileName"), QS("FILE_NAME"), QS("fileName"), QS("Asset_Name"),
                   QS("assetName"), QS("name"), QS("Name")});
  set(a.LogicalPath, {QS("Asset_Logical_Path"), QS("LogicalPath"), QS("LOGICAL_PATH"), QS("logicalPath"),
                      QS("Asset_Path"), QS("assetPath"), QS("path")});
  // The download path is a last resort, read only when none of these names gives a value.
  QString physical = JsonFirstStrOf(o, {QS("Asset_Physical_Path"), QS("PhysicalPath"), QS("PHYSICAL_PATH"),
                                        QS("physicalPath"), QS("Physical_URL"), QS("physicalUrl"), QS("previewUrl"),
                                        QS("PreviewUrl"), QS("url"), QS("Url")});
  if (physical.isEmpty())
    physical = JsonStrField(o, QS("Asset_Download_Path"));
  if (!physical.isEmpty())
    a.PhysicalPath = physical;
  // The default of -1 means not found, which keeps 0 usable as a real storage type.
  const int storage =
      JsonFirstIntOf(o, {QS("Asset_StorageType"), QS("StorageType"), QS("STORAGE_TYPE"), QS("storageType")}, -1);
  if (storage >= 0)
    a.StorageType = storage;
  set(a.SignedUploadUrl, {QS("SignedUploadUrl"), QS("SIGNED_UPLOAD_URL"), QS("signedUploadUrl"), QS("signedUrl"),
                          QS("SignedUrl")});
  set(a.MimeType, {QS("Asset_FileType"), QS("MimeType"), QS("MIME_TYPE"), QS("mimeType"), QS("contentType"),
                   QS("fileType"), QS("FileType"), QS("FILE_TYPE")});
  // Same -1 marker as for the storage type: a reported size of 0 is stored, a missing one leaves
  // the field alone.
  const qint64 length = JsonFirstInt64Of(o,
                                         {QS("Asset_FileSize"), QS("ContentLength"), QS("CONTENT_LENGTH"),
                                          QS("contentLength"), QS("fileSize"), QS("FileSize"), QS("FILE_SIZE")},
                                         -1);
  if (length >= 0)
    a.ContentLength = length;
  set(a.CreatedAt, {QS("Rec_Date"), QS("CreatedAt"), QS("createdAt"), QS("CREATED_AT"), QS("Created"), QS("created"),
                    QS("CREATE_DATE"), QS("Created_Date"), QS("createdDate")});
  set(a.UpdatedAt, {QS("Rec_UpDate"), QS("UpdatedAt"), QS("updatedAt"), QS("UPDATED_AT"), QS("Updated"), QS("updated"),
                    QS("UPDATE_DATE"), QS("Updated_Date"), QS("updatedDate")});
}

// Request body shared by create and update: the two guids at the top, the file's details in a
// nested "asset" object. Strings are trimmed here, so callers may pass them raw.
std::unique_ptr<JsonObject> AssetBody(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AAssetGuid,
                                      const QString& AFileName, const QString& APhysicalPath, const QString& AFileType,
                                      qint64 AFileSize, int AStorageType)
{
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("firmGuid"), AFirmGuid.trimmed());
  body->AddString(QS("projectGuid"), AProjectGuid.trimmed());
  JsonObject* asset = body->AddObject(QS("asset"));
  // PostAsset passes an empty guid, so a create request has no assetGuid key at all; an update
  // carries the guid of the asset to change.
  if (!AAssetGuid.trimmed().isEmpty())
    asset->AddString(QS("assetGuid"), AAssetGuid.trimmed());
  asset->AddString(QS("fileName"), AFileName.trimmed());
  asset->AddString(QS("physicalPath"), APhysicalPath.trimmed());
  asset->AddString(QS("fileType"), AFileType.trimmed());
  asset->AddInteger(QS("fileSize"), AFileSize);
  asset->AddInteger(QS("storageType"), AStorageType);
  return body;
}

// Adds the guids exactly as given. The asset calls trim them first, the template calls pass them
// through unchanged.
std::unique_ptr<JsonObject> GuidBody(const QString& AFirmGuid, const QString& AProjectGuid)
{
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("firmGuid"), AFirmGuid);
  body->AddString(QS("projectGuid"), AProjectGuid);
  return body;
}

}  // namespace

// Reads an asset whether its fields lie on the object itself, in a nested "asset", or in both. The
// nested object is read second and so wins: {"name":"a.png","asset":{"fileName":"b.png"}} gives
// the file name b.png and, with no path sent, the logical path /asset/b.png.
TQuorvelProjectAsset ParseAsset(const JsonObject* AObject)
{
  TQuorvelProjectAsset a;
  // A null object gives a default record, which lets the Done methods fill the gaps from what they
  // sent.
  if (!AObject)
    return a;
  ParseAssetFields(AObject, a);
  const JsonValue* inner = AObject->Find(QS("asset"));
  if (!inner)
    inner = AObject->Find(QS("Asset"));
  if (inner && inner->AsObject())
    ParseAssetFields(inner->AsObject(), a);
  // At most one of this step and the next changes anything: each needs one of the two fields empty
  // and the other set. With both empty, both stay empty.
  if (a.LogicalPath.isEmpty() && !a.FileName.isEmpty())
    a.LogicalPath = QS("/asset/") + a.FileName;
  if (a.FileName.isEmpty() && !a.LogicalPath.isEmpty()) {
    // Cuts after the last separator of any of the three kinds. In C:\img\logo.png the last colon
    // is at 1 and the last backslash at 6, so the name starts at 7: logo.png. With no separator
    // all three searches give -1 and the whole path becomes the name.
    const qsizetype cut = std::max({a.LogicalPath.lastIndexOf(QLatin1Char('/')), a.LogicalPath.lastIndexOf(QLatin1Char('\\')),
                                    a.LogicalPath.lastIndexOf(QLatin1Char(':'))});
    a.FileName = a.LogicalPath.mid(cut + 1);
  }
  return a;
}

// The caller's message takes precedence; the object's own "message" is read only when that one is
// empty. A null object still returns the caller's message.
TQuorvelInspectUrlResult ParseInspectUrlResult(const JsonObject* o, const QString& AMessage)
{
  TQuorvelInspectUrlResult r;
  r.Message = AMessage;
  if (!o)
    return r;
  r.MimeType = JsonFirstStrOf(o, {QS("MimeType"), QS("MIME_TYPE"), QS("mimeType"), QS("contentType"), QS("fileType"),
                                  QS("FileType")});
  // A missing length becomes 0 here, so the result does not tell an unknown size from an empty
  // file.
  r.ContentLength = JsonFirstInt64Of(o, {QS("ContentLength"), QS("CONTENT_LENGTH"), QS("contentLength"), QS("fileSize"),
                                         QS("FileSize")},
                                     0);
  r.FileName = JsonFirstStrOf(o, {QS("FileName"), QS("FILE_NAME"), QS("fileName"), QS("name"), QS("Name")});
  if (r.Message.isEmpty())
    r.Message = JsonStrField(o, QS("message"));
  return r;
}

// Goes by the last extension only, in lower case: Photo.JPG gives .jpg and image/jpeg, while
// data.tar.gz gives .gz, which has no row and falls to application/octet-stream. A name without a
// dot gives an empty extension, which matches no row either.
QString TQuorvelApiAsset::GuessContentType(const QString& AFileName)
{
  const QString name = AFileName.toLower();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString ext = dot >= 0 ? name.mid(dot) : QString();
  // Static, so the list is built on the first call and reused. Keys must be lower case and keep
  // their dot, because they are compared with the lowered extension as it was cut.
  static const QList<QPair<QString, QString>> table = {
      {QS(".png"), QS("image/png")},        {QS(".jpg"), QS("image/jpeg")},      {QS(".jpeg"), QS("image/jpeg")},
      {QS(".gif"), QS("image/gif")},        {QS(".webp"), QS("image/webp")},     {QS(".svg"), QS("image/svg+xml")},
      {QS(".pdf"), QS("application/pdf")},  {QS(".json"), QS("application/json")}, {QS(".mp4"), QS("video/mp4")},
      {QS(".mp3"), QS("audio/mpeg")},       {QS(".txt"), QS("text/plain")}};
  for (const auto& [e, type] : table)
    if (ext == e)
      return type;
  return QS("application/octet-stream");
}

void TQuorvelApiAsset::GetAssets(const QString& AFirmGuid, const QString& AProjectGuid,
                                 TQuorvelAssetListSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  // The lambda holds its own copies of the callbacks, since the answer is handled through them and
  // not through this call's parameters. The closing false is the busy flag, the argument that Send
  // exposes as AShowBusy.
  FClient->PostJson(
      QS("Assets/GetAssets"), GuidBody(AFirmGuid.trimmed(), AProjectGuid.trimmed()), true,
      [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
        GetAssetsDone(ASuccess, AError, ok, status, text, json);
      },
      false);
}

// Accepts a list or a single asset as the reply's data, and reports one list in both cases.
void TQuorvelApiAsset::GetAssetsDone(const TQuorvelAssetListSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError,
                                     bool AOk, int AStatus, const QString&, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Assets/GetAssets"), AJson, AStatus, QS("Asset list failed")));
    return;
  }
  // Stays empty when the data is neither an array nor an object; that still counts as success.
  QList<TQuorvelProjectAsset> assets;
  if (reply.Data) {
    // Array items that are not objects are skipped, so the list can be shorter than the array.
    for (qsizetype i = 0; i < reply.Data->Count(); ++i)
      if (const JsonObject* o = reply.Data->At(i)->AsObject())
        assets.append(ParseAsset(o));
  } else if (const JsonObject* data = AJson->AsObject()->GetObject(QS("data"))) {
    // A lone object under "data" becomes a list of one.
    assets.append(ParseAsset(data));
  }
  if (ASuccess)
    ASuccess(this, assets);
}

// Creates the asset's record from its description; the file's bytes are not sent here but by
// PutFileToSignedUrl. The cleaned values go both into the body and into the lambda, so
// PostAssetDone can complete a sparse reply with what was sent.
void TQuorvelApiAsset::PostAsset(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AFileName,
                                 const QString& APhysicalPath, int AStorageType, const QString& AFileType,
                                 qint64 AFileSize, TQuorvelAssetSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  const QString fileName = AFileName.trimmed();
  // A blank type is guessed from the trimmed name, because a trailing space would become part of
  // the extension and match no row.
  const QString fileType = AFileType.trimmed().isEmpty() ? GuessContentType(fileName) : AFileType.trimmed();
  const QString physical = APhysicalPath.trimmed();
  FClient->PostJson(
      QS("Assets/PostAsset"),
      AssetBody(AFirmGuid, AProjectGuid, QString(), fileName, physical, fileType, AFileSize, AStorageType), true,
      [=, this](bool ok, int status, const QString& text, const JsonValue* json) {
        PostAssetDone(fileName, physical, AStorageType, fileType, AFileSize, ASuccess, AError, ok, status, text, json);
      },
      false);
}

// The server's values come first; what was sent only fills the fields the reply left empty.
void TQuorvelApiAsset::PostAssetDone(const QString& AFileName, const QString& APhysicalPath, int AStorageType,
                                     const QString& AFileType, qint64 AFileSize,
                                     const TQuorvelAssetSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError,
                                     bool AOk, int AStatus, const QString&, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Assets/PostAsset"), AJson, AStatus, QS("Asset create failed")));
    return;
  }
  TQuorvelProjectAsset asset = ParseAsset(ReplyDataObject(AJson, reply.Data));
  if (asset.FileName.isEmpty())
    asset.FileName = AFileName.trimmed();
  if (asset.PhysicalPath.isEmpty())
    asset.PhysicalPath = APhysicalPath.trimmed();
  if (asset.MimeType.isEmpty())
    asset.MimeType = AFileType;
  // 0 is the unset value here, so a reply without a size, or with a size of 0, takes the size that
  // was sent.
  if (asset.ContentLength == 0)
    asset.ContentLength = AFileSize;
  // Unlike the fields above, the storage type is always the requested one, even if the reply names
  // another.
  asset.StorageType = AStorageType;
  if (ASuccess)
    ASuccess(this, asset);
}

// Updates an existing asset, named by its guid inside the body. Only the guid is kept for the
// reply.
void TQuorvelApiAsset::PutAsset(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AAssetGuid,
                                const QString& AFileName, const QString& APhysicalPath, int AStorageType,
                                const QString& AFileType, qint64 AFileSize, TQuorvelAssetSuccessEvent ASuccess,
                                TQuorvelApiErrorEvent AError)
{
  const QString fileType = AFileType.trimmed().isEmpty() ? GuessContentType(AFileName) : AFileType.trimmed();
  const QString guid = AAssetGuid.trimmed();
  FClient->PutJson(
      QS("Assets/PutAsset"),
      AssetBody(AFirmGuid, AProjectGuid, guid, AFileName, APhysicalPath, fileType, AFileSize, AStorageType), true,
      [this, guid, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
        PutAssetDone(guid, ASuccess, AError, ok, status, text, json);
      },
      false);
}

// Restores just the guid when the reply lacks it, so the caller can still match the result to its
// asset. Other fields missing from the reply are not filled from the request.
void TQuorvelApiAsset::PutAssetDone(const QString& AAssetGuid, const TQuorvelAssetSuccessEvent& ASuccess,
                                    const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus, const QString&,
                                    const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Assets/PutAsset"), AJson, AStatus, QS("Asset update failed")));
    return;
  }
  TQuorvelProjectAsset asset = ParseAsset(ReplyDataObject(AJson, reply.Data));
  if (asset.AssetGuid.isEmpty())
    asset.AssetGuid = AAssetGuid.trimmed();
  if (ASuccess)
    ASuccess(this, asset);
}

// The guids travel in a JSON body on the DELETE request. The reply is short enough to be handled
// in the lambda, with no Done method.
void TQuorvelApiAsset::DeleteAsset(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AAssetGuid,
                                   TQuorvelAssetMessageSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  auto body = GuidBody(AFirmGuid.trimmed(), AProjectGuid.trimmed());
  body->AddString(QS("assetGuid"), AAssetGuid.trimmed());
  FClient->DeleteJsonWithBody(
      QS("Assets/DelAsset"), std::move(body), true,
      [this, ASuccess, AError](bool ok, int status, const QString&, const JsonValue* json) {
        const TQuorvelReply reply = ReadReply(ok, json);
        if (!reply.Succeeded) {
          if (AError)
            AError(this, ReplyError(QS("Assets/DelAsset"), json, status, QS("Asset delete failed")));
          return;
        }
        // Listeners get "ok" when the server sends no text, so the message is never empty.
        if (ASuccess)
          ASuccess(this, reply.Message.isEmpty() ? QS("ok") : reply.Message);
      },
      false);
}

// Asks the service what lies behind an address; unlike the other asset calls it sends no firm or
// project.
void TQuorvelApiAsset::InspectUrl(const QString& AUrl, TQuorvelInspectUrlSuccessEvent ASuccess,
                                  TQuorvelApiErrorEvent AError)
{
  auto body = std::make_unique<JsonObject>();
  body->AddString(QS("url"), AUrl.trimmed());
  FClient->PostJson(
      QS("Assets/InspectUrl"), std::move(body), true,
      [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
        InspectUrlDone(ASuccess, AError, ok, status, text, json);
      },
      false);
}

void TQuorvelApiAsset::InspectUrlDone(const TQuorvelInspectUrlSuccessEvent& ASuccess,
                                      const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus, const QString&,
                                      const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QS("Assets/InspectUrl"), AJson, AStatus, QS("URL inspect failed")));
    return;
  }
  // The reply's message goes in as the preferred one, ahead of any "message" inside the data.
  if (ASuccess)
    ASuccess(this, ParseInspectUrlResult(ReplyDataObject(AJson, reply.Data), reply.Message));
}

// Uploads the file's bytes to the signed address. Problems found before sending reach AError
// during this call with status 0; the outcome of the transfer arrives later through the async
// callback. Callers must be ready for both.
void TQuorvelApiAsset::PutFileToSignedUrl(const QString& ASignedUrl, const QString& AFilePath,
                                          const QString& AContentType, TQuorvelAssetUploadSuccessEvent ASuccess,
                                          TQuorvelApiErrorEvent AError)
{
  TQuorvelApiClient::CheckUiThread();
  const QString url = ASignedUrl.trimmed();
  const QString path = AFilePath.trimmed();
  QString type = AContentType.trimmed();
  // Holds AError by reference, which is fine only because it runs before this method returns. The
  // async lambda below takes its own copy instead.
  auto fail = [this, &AError](const QString& message, int status) {
    if (AError)
      AError(this, TQuorvelApiError::Make(kUploadEndpoint, message, status));
  };
  if (url.isEmpty())
    return fail(QS("Missing signed upload URL"), 0);
  // The address is checked before the file is opened or any request is built, so a refused address
  // never gets the file's content.
  if (!IsAllowedApiAddress(url))
    return fail(kSignedUrlNotSecure, 0);
  // isFile also turns away a folder, which exists but cannot be uploaded.
  if (path.isEmpty() || !QFileInfo(path).isFile())
    return fail(QS("File not found"), 0);
  if (type.isEmpty())
    type = GuessContentType(path);
  THttpRequest request;
  request.Method = THttpMethod::Put;
  request.Url = url;
  // Redirects are off on the request and again on the client: the address check above covers only
  // this URL, and a redirect could carry the file elsewhere. A 3xx answer therefore ends as an
  // error, being outside 200 to 299.
  request.FollowRedirects = 0;
  request.Headers.Set(QS("Content-Type"), type);
  try {
    // Opened here and not during the transfer, so a file that cannot be read is reported at once
    // as an ordinary error. The request shares ownership of the stream.
    request.BodyStream = std::make_shared<TFileStream>(path, fmOpenRead | fmShareDenyWrite);
  } catch (const std::exception& e) {
    return fail(QString::fromUtf8(e.what()), 0);
  }
  THttpClient http;
  http.SetFollowRedirects(false);
  // A weak token does not keep this object alive; it only lets the callback find out whether the
  // object is gone.
  const std::weak_ptr<void> alive = FGuard.Token();
  http.ExecuteAsync(
      request,
      [this, alive, ASuccess, AError](const THttpResponse& answer) {
        // Must stay first: everything after it uses this object. When the token has expired,
        // neither callback is called.
        if (alive.expired())
          return;
        if (answer.StatusCode >= 200 && answer.StatusCode <= 299) {
          if (ASuccess)
            ASuccess(this);
          return;
        }
        // Status 0 means no HTTP answer came, so the client's own error text is used; otherwise
        // the server's body explains the failure. An empty body with status 403 becomes "HTTP
        // 403".
        QString message = answer.StatusCode == 0 ? answer.ErrorMessage : answer.ContentAsString().trimmed();
        if (message.isEmpty() && answer.StatusCode > 0)
          message = QS("HTTP %1").arg(answer.StatusCode);
        if (AError)
          AError(this, TQuorvelApiError::Make(kUploadEndpoint, message, answer.StatusCode));
      },
      alive);
}

// Common path of the template calls. The endpoint is copied into the lambda so that an error can
// name the call that failed, and AShowBusy is passed on to the client.
void TQuorvelApiTemplate::Send(const QString& AEndpoint, std::unique_ptr<JsonObject> ABody, bool AShowBusy,
                               std::function<void(const JsonArray*)> AOnData, TQuorvelApiErrorEvent AError)
{
  FClient->PostJson(
      AEndpoint, std::move(ABody), true,
      [this, AEndpoint, AOnData, AError](bool ok, int status, const QString& text, const JsonValue* json) {
        TemplateDone(AEndpoint, AOnData, AError, ok, status, text, json);
      },
      AShowBusy);
}

// Hands the data array to the parser wrapped in AOnData. For a failure it offers the raw reply
// text to ReplyError, where the asset calls offer a fixed sentence.
void TQuorvelApiTemplate::TemplateDone(const QString& AEndpoint, const std::function<void(const JsonArray*)>& AOnData,
                                       const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus,
                                       const QString& AText, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(AEndpoint, AJson, AStatus, AText));
    return;
  }
  // The array is passed on without a null test, so the parsers have to cope with a reply that
  // holds none.
  if (AOnData)
    AOnData(reply.Data);
}

// The one template call that turns the busy flag on.
void TQuorvelApiTemplate::ProjectIsTable(const QString& AFirmGuid, const QString& AProjectGuid,
                                         TQuorvelIsTableSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  // Left empty when there is no success callback; TemplateDone then skips it and nothing is
  // parsed. The other template calls do the same.
  std::function<void(const JsonArray*)> onData;
  if (ASuccess)
    onData = [this, ASuccess](const JsonArray* data) { ASuccess(this, ParseProjectIsTable(data)); };
  Send(QS("Projects/ProjectIsTable"), GuidBody(AFirmGuid, AProjectGuid), true, onData, AError);
}

void TQuorvelApiTemplate::ProjectTables(const QString& AFirmGuid, const QString& AProjectGuid,
                                        TQuorvelProjectTablesSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  std::function<void(const JsonArray*)> onData;
  if (ASuccess)
    onData = [this, ASuccess](const JsonArray* data) { ASuccess(this, ParseProjectTables(data)); };
  Send(QS("Template/ProjectTables"), GuidBody(AFirmGuid, AProjectGuid), false, onData, AError);
}

// The query text is sent exactly as written, without trimming.
void TQuorvelApiTemplate::ExecuteQuery(const QString& AFirmGuid, const QString& AProjectGuid,
                                       const QString& AQueryText, TQuorvelExecuteQuerySuccessEvent ASuccess,
                                       TQuorvelApiErrorEvent AError)
{
  auto body = GuidBody(AFirmGuid, AProjectGuid);
  body->AddString(QS("queryText"), AQueryText);
  std::function<void(const JsonArray*)> onData;
  if (ASuccess)
    onData = [this, ASuccess](const JsonArray* data) { ASuccess(this, ParseQueryResults(data)); };
  Send(QS("Template/ExecuteQuery"), std::move(body), false, onData, AError);
}

// Asks for one table's schema; the table name goes out as given, next to the two guids.
void TQuorvelApiTemplate::TableSchema(const QString& AFirmGuid, const QString& AProjectGuid, const QString& ATableName,
                                      TQuorvelTableSchemaSuccessEvent ASuccess, TQuorvelApiErrorEvent AError)
{
  auto body = GuidBody(AFirmGuid, AProjectGuid);
  body->AddString(QS("tableName"), ATableName);
  std::function<void(const JsonArray*)> onData;
  if (ASuccess)
    onData = [this, ASuccess](const JsonArray* data) { ASuccess(this, ParseTableSchema(data)); };
  Send(QS("Template/TableSchema"), std::move(body), false, onData, AError);
}
