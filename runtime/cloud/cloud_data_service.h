// TCloudDataService: the cloud's data tables for scripts: the eleven list sources, saves into
// them, SQL on the project's cloud database and no-reply mail. Class methods, no state; every
// operation posts one request through TApiClient and ends in exactly one callback (failures
// decided before sending call back on the calling thread, the rest on the UI thread).
#pragma once

#include <QString>

#include <functional>

using TCloudListSuccess = std::function<void(const QString& json)>;
using TCloudSaveSuccess = std::function<void(const QString& message, const QString& resultGuid)>;
using TCloudListError = std::function<void(const QString& message)>;

inline constexpr int kCloudDataSourceCount = 11;

class TCloudDataService {
public:
  TCloudDataService() = delete;

  // "Items/listof", "Products/listoff", ... for 1..11; empty otherwise.
  static QString CloudListEndpoint(int source);
  // The list path's first segment and "/insertupdate"; empty when there is none.
  static QString CloudSaveEndpoint(int source);

  static void FetchList(int source, const QString& firmGuid, const QString& projectGuid, const QString& filterGuid,
                        const QString& filterText, TCloudListSuccess onSuccess, TCloudListError onError);
  static void SaveData(int source, const QString& firmGuid, const QString& projectGuid, const QString& rowsJson,
                       TCloudSaveSuccess onSuccess, TCloudListError onError);
  static void ExecuteQuery(const QString& firmGuid, const QString& projectGuid, const QString& sql,
                           TCloudListSuccess onSuccess, TCloudListError onError);
  static void SendNoReplay(const QString& firmGuid, const QString& projectGuid, const QString& recipients,
                           const QString& subject, const QString& bodyText, TCloudListError onSuccess,
                           TCloudListError onError);

  // The save body: one array of row objects, each ending in "FirmGuid", "ProjectGuid" and
  // "Rec_Deleted" (a number). Raises EConvertError for unusable input.
  static QString PrepareCloudSaveBody(const QString& rowsJson, const QString& firmGuid, const QString& projectGuid);
};
