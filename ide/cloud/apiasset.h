#pragma once
// The "Asset" sub-client (a project's assets, URL inspection, uploads to signed storage
// addresses) and the "Template" sub-client (the project's cloud tables). Events run on the UI
// thread with Sender = the sub-client.
#include "ide/cloud/apisubclient.h"
#include "platform/os/mainqueue.h"

#include <QList>

struct TQuorvelProjectAsset {
  QString AssetGuid;
  QString FileName;
  QString LogicalPath;
  QString PhysicalPath;
  int StorageType = 0;
  QString SignedUploadUrl;
  QString MimeType;
  qint64 ContentLength = 0;
  QString CreatedAt;
  QString UpdatedAt;
};

struct TQuorvelInspectUrlResult {
  QString MimeType;
  qint64 ContentLength = 0;
  QString FileName;
  QString Message;
};

using TQuorvelAssetListSuccessEvent = std::function<void(TObject* Sender, const QList<TQuorvelProjectAsset>& AAssets)>;
using TQuorvelAssetSuccessEvent = std::function<void(TObject* Sender, const TQuorvelProjectAsset& AAsset)>;
using TQuorvelAssetMessageSuccessEvent = std::function<void(TObject* Sender, const QString& AMessage)>;
using TQuorvelInspectUrlSuccessEvent = std::function<void(TObject* Sender, const TQuorvelInspectUrlResult& AResult)>;
using TQuorvelAssetUploadSuccessEvent = std::function<void(TObject* Sender)>;
using TQuorvelIsTableSuccessEvent = std::function<void(TObject* Sender, bool AIsTable)>;

inline const QString kSignedUrlNotSecure = QStringLiteral("Signed upload URL must use https");

// nullptr gives an empty asset.
TQuorvelProjectAsset ParseAsset(const JsonObject* AObject);
TQuorvelInspectUrlResult ParseInspectUrlResult(const JsonObject* AObject, const QString& AMessage);
// The first data element's "isTable" (or "IsTable"); false when there is none.
bool ParseProjectIsTable(const JsonArray* AData);

class TQuorvelApiAsset : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;

  static QString GuessContentType(const QString& AFileName);

  void GetAssets(const QString& AFirmGuid, const QString& AProjectGuid, TQuorvelAssetListSuccessEvent ASuccess,
                 TQuorvelApiErrorEvent AError);
  void PostAsset(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AFileName,
                 const QString& APhysicalPath, int AStorageType, const QString& AFileType, qint64 AFileSize,
                 TQuorvelAssetSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  void PutAsset(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AAssetGuid,
                const QString& AFileName, const QString& APhysicalPath, int AStorageType, const QString& AFileType,
                qint64 AFileSize, TQuorvelAssetSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  void DeleteAsset(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AAssetGuid,
                   TQuorvelAssetMessageSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  void InspectUrl(const QString& AUrl, TQuorvelInspectUrlSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  // PUT of the file (streamed) to the signed address: no bearer, no gate, no redirects. The
  // address must be https (or http to a loopback address); refusals come before the call returns.
  void PutFileToSignedUrl(const QString& ASignedUrl, const QString& AFilePath, const QString& AContentType,
                          TQuorvelAssetUploadSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);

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
  TWeakGuard FGuard;
};

// Cloud tables: ProjectIsTable here; the table list, queries and schemas join with the cloud
// tables model.
class TQuorvelApiTemplate : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;

  void ProjectIsTable(const QString& AFirmGuid, const QString& AProjectGuid, TQuorvelIsTableSuccessEvent ASuccess,
                      TQuorvelApiErrorEvent AError);
};
