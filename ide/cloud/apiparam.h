#pragma once
// The "Param" sub-client: the project's units as parameter rows of the cloud ("PROJECT.SCRIPT"
// for the main unit, "PROJECT.SCRIPT.UNIT" for the others). Every operation is gated and shows
// the busy overlay; events run on the UI thread with Sender = the sub-client.
#include "ide/cloud/apisubclient.h"

#include <QList>

struct TQuorvelParamItem {
  QString ParamGuid;
  QString ModuleName;
  QString ParamName;
  QString ValueStr;
  QString ValueText;
  int RecDeleted = 0;
};

struct TQuorvelParamInsertResult {
  QString ParamGuid;
  QString Message;
  int ResultId = 0;
  QString Description;
};

using TQuorvelParamListSuccessEvent = std::function<void(TObject* Sender, const QList<TQuorvelParamItem>& AParams)>;
using TQuorvelParamInsertSuccessEvent = std::function<void(TObject* Sender, const TQuorvelParamInsertResult& AResult)>;

inline const QString kModuleMain = QStringLiteral("PROJECT.SCRIPT");
inline const QString kModuleUnit = QStringLiteral("PROJECT.SCRIPT.UNIT");

TQuorvelParamItem ParseParamItem(const JsonObject* AObject);
QList<TQuorvelParamItem> ParseParamArray(const JsonArray* AArray);
void NormalizeScriptParams(QList<TQuorvelParamItem>& AParams);
TQuorvelParamInsertResult ParseParamInsertResult(const JsonObject* AObject, const QString& AMessage);

class TQuorvelApiParam : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;

  void ListofFirmProjectParams(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                               const QString& AParamName, TQuorvelParamListSuccessEvent ASuccess,
                               TQuorvelApiErrorEvent AError);
  // The main rows, then the unit rows (two gated requests, one after the other).
  void ListProjectScripts(const QString& AFirmGuid, const QString& AProjectGuid, TQuorvelParamListSuccessEvent ASuccess,
                          TQuorvelApiErrorEvent AError);
  void InsertUnit(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                  const QString& AParamName, const QString& AValueStr, const QString& AValueText,
                  TQuorvelParamInsertSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  void UpdateUnit(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                  const QString& AParamName, const QString& AValueStr, const QString& AParamGuid,
                  const QString& AValueText, TQuorvelParamInsertSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  void DeleteUnit(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                  const QString& AParamName, const QString& AValueStr, const QString& AParamGuid,
                  const QString& AValueText, TQuorvelParamInsertSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);

  // The rows not deleted (RecDeleted != 1) as the project JSON array, escaped compact text.
  static QString ParamsToJsonArray(const QList<TQuorvelParamItem>& AParams);

  void ListDone(const TQuorvelParamListSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError, bool AOk,
                int AStatus, const QString& AText, const JsonValue* AJson);
  // AInsert: an empty row GUID fails; else it becomes ARequestGuid.
  void UnitDone(bool AInsert, const QString& ARequestGuid, const QString& AFallback,
                const TQuorvelParamInsertSuccessEvent& ASuccess, const TQuorvelApiErrorEvent& AError, bool AOk,
                int AStatus, const QString& AText, const JsonValue* AJson);

private:
  void SendList(const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                const QString& AParamName, TQuorvelParamListSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
  enum class TUnitVerb { Insert, Update, Delete };
  void SendUnit(TUnitVerb AVerb, const QString& AFirmGuid, const QString& AProjectGuid, const QString& AModuleName,
                const QString& AParamName, const QString& AValueStr, const QString& AParamGuid,
                const QString& AValueText, TQuorvelParamInsertSuccessEvent ASuccess, TQuorvelApiErrorEvent AError);
};
