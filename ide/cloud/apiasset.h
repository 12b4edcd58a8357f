/*
 * Declares two sub-clients, the plain records their replies are turned into and the event types
 * that deliver them. A request method takes a success and an error event and returns nothing, so
 * its outcome arrives only through those events. For the asset calls, matching Done handlers take
 * the events again together with the status, text and JSON of the reply. The table calls share one
 * sender and one Done handler, which differ per call only in the function that receives the data
 * array.
 */
#pragma once
// The "Asset" sub-client (a project's assets, URL inspection, uploads to signed storage
// addresses) and the "Template" sub-client (the project's cloud tables). Events run on the UI
// thread with Sender = the sub-client.
#include "ide/cloud/apisubclient.h"
#include "ide/cloud/cloudtables.h"
#include "platform/os/mainqueue.h"

#include <QList>

// Numbers start at 0 and strings start empty, so a default-constructed value is already the empty
// asset.
struct TQuorvelProjectAsset {
  QString AssetGuid;
  QString FileName;
  QString LogicalPath;
  QString PhysicalPath;
  int StorageType = 0;
  // This is the kind of address PutFileToSignedUrl takes, which is a separate call from PostAsset
  // and PutAsset.
  QString SignedUploadUrl;
  QString MimeType;
  // Needs 64 bits: a 3 GiB file has 3221225472 bytes, more than the 2147483647 a 32-bit int can
  // hold. AFileSize is qint64 for the same reason.
  qint64 ContentLength = 0;
  // Both times are held as text, so code that compares or sorts them has to parse them first.
  QString CreatedAt;
  QString UpdatedAt;
};

struct TQuorvelInspectUrlResult {
  QString MimeType;
  qint64 ContentLength = 0;
  QString FileName;
  // Has its own parameter in ParseInspectUrlResult, apart from the object that is parsed.
  QString Message;
};

using TQuorvelAssetListSuccessEvent = std::function<void(TObject* Sender, const QList<TQuorvelProjectAsset>& AAssets)>;
using TQuorvelAssetSuccessEvent = std::function<void(TObject* Sender, const TQuorvelProjectAsset& AAsset)>;
using TQuorvelAssetMessageSuccessEvent = std::function<void(TObject* Sender, const QString& AMessage)>;
using TQuorvelInspectUrlSuccessEvent = std::function<void(TObject* Sender, const TQuorvelInspectUrlResult& AResult)>;
using TQuorvelAssetUploadSuccessEvent = std::function<void(TObject* Sender)>;
using TQuorvelIsTableSuccessEvent = std::function<void(TObject* Sender, bool AIsTable)>;
using TQuorvelProjectTablesSuccessEvent = std::function<void(TObject* Sender, const QList<TCloudTableInfo>& ATables)>;
using TQuorvelExecuteQuerySuccessEvent = std::function<void(TObject* Sender, const QList<TCloudQueryTable>& ATables)>;
using TQuorvelTableSchemaSuccessEvent = std::function<void(TObject* Sender, const TCloudQueryTable& ATable)>;

// Being inline, this is one object shared by every source file that includes the header, instead
// of a copy in each.
inline const QString kSignedUrlNotSecure = QStringLiteral("Signed upload URL must use https");

// nullptr gives an empty asset.
TQuorvelProjectAsset ParseAsset(const JsonObject* AObject);
TQuorvelInspectUrlResult ParseInspectUrlResult(const JsonObject* AObject, const QString& AMessage);

class TQuorvelApiAsset : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;

  // Static, so it can be called without a sub-client; it works from the name alone and is not
  // given the file's contents.
  static QString GuessContentType(const QString& AFileName);

  void GetAssets(const QString& AFirmGuid, const QString& AProjectGuid, TQuorvelAssetListSuccessEvent ASuccess,
                 TQuorvelApiErrorEvent AError);
  // The file details are needed twice: for the request and again in PostAssetDone, so they must be
  // kept until the reply is handled.
  void PostAsset(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AFileName,
                 const QString& APhysicalPath, int AStorageType, const QString& AFileType, qint64 AFileSize,
                 TQuorvelAssetSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  // Unlike PostAsset, only the asset's guid goes on to the Done handler; the other file details
  // serve the request alone.
  void PutAsset(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AAssetGuid,
                const QString& AFileName, const QString& APhysicalPath, int AStorageType, const QString& AFileType,
                qint64 AFileSize, TQuorvelAssetSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  // Success brings a message and no asset.
  void DeleteAsset(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AAssetGuid,
                   TQuorvelAssetMessageSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  void InspectUrl(const QString& AUrl, TQuorvelInspectUrlSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  // PUT of the file (streamed) to the signed address: no bearer, no gate, no redirects. The
  // address must be https (or http to a loopback address); refusals come before the call returns.
  void PutFileToSignedUrl(const QString& ASignedUrl, const QString& AFilePath, const QString& AContentType,
                          TQuorvelAssetUploadSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);

  // Takes the reply as plain arguments, so it can be run without sending a request. AJson is a raw
  // pointer that the handler does not own.
  void GetAssetsDone(const TQuorvelAssetListSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError, bool AOk,
                     int AStatus, const QString& AText, const JsonValue* AJson);
  void PostAssetDone(const QString& AFileName, const QString& APhysicalPath, int AStorageType,
                     const QString& AFileType, qint64 AFileSize, const TQuorvelAssetSuccessEvent& ASuccess,
                     const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus, const QString& AText,
                     const JsonValue* AJson);
  void PutAssetDone(const QString& AAssetGuid, const TQuorvelAssetSuccessEvent& ASuccess,
                    const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus, const QString& AText,
                    const JsonValue* AJson);
  void InspectUrlDone(const TQuorvelInspectUrlSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError, bool AOk,
                      int AStatus, const QString& AText, const JsonValue* AJson);

private:
  // Destroyed before the base sub-client part of this object, since members go before bases.
  TWeakGuard FGuard;
};

// The project's cloud tables: the flag (with the busy overlay), the table list, queries, schemas.
class TQuorvelApiTemplate : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;

  void ProjectIsTable(const QString& AFirmGuid, const QString& AProjectGuid, TQuorvelIsTableSuccessEvent ASuccess,
                      TQuorvelApiErrorEvent AError);
  void ProjectTables(const QString& AFirmGuid, const QString& AProjectGuid, TQuorvelProjectTablesSuccessEvent ASuccess,
                     TQuorvelApiErrorEvent AError);
  // Success hands over a list of tables, whereas TableSchema delivers exactly one table of the
  // same type.
  void ExecuteQuery(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AQueryText,
                    TQuorvelExecuteQuerySuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  void TableSchema(const QString& AFirmGuid, const QString& AProjectGuid, const QString& ATableName,
                   TQuorvelTableSchemaSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);

  // Fails with the endpoint and the reply text, or hands the data array to AOnData.
  void TemplateDone(const QString& AEndpoint, const std::function<void(const JsonArray*)>& AOnData,
                    const TQuorvelApiErrorEvent& AError, bool AOk, int AStatus, const QString& AText,
                    const JsonValue* AJson);

private:
  // Takes ownership of ABody, so the caller's pointer is empty afterwards. AOnData and AError have
  // the types TemplateDone expects, which lets each public call supply just its own conversion of
  // the data array.
  void Send(const QString& AEndpoint, std::unique_ptr<JsonObject> ABody, bool AShowBusy,
            std::function<void(const JsonArray*)> AOnData, TQuorvelApiErrorEvent AError);
};
