// TProjectScriptService: a project's parameter rows from the cloud: the runnable project (MAIN
// and its units), one named parameter of a module, and the project's user data record, with the
// service's failures turned into short user texts. Class methods; callbacks on the UI thread.
#pragma once

#include "platform/json/json.h"
#include "runtime/core/project_catalog.h"

#include <QString>
#include <QVector>

#include <functional>

struct TParamRow {
  QString ParamGuid;
  QString ParamName;
  QString ValueStr;
  QString ValueText;
  int ValueInteger = 0;
  QString ValueDate;
  int RecDeleted = 0;
};

struct TQvProjectParam {
  bool Found = false;
  QString ValueStr;
  QString ValueText;
  int ValueInteger = 0;
  QString ValueDate;
};

using TParamRowsSuccess = std::function<void(const QVector<TParamRow>& rows)>;
using TProjectBuildSuccess = std::function<void(const TQvProject& project)>;
using TProjectParamSuccess = std::function<void(const TQvProjectParam& param)>;
using TProjectUserDataSuccess = std::function<void(const QString& json)>;
using TProjectParamError = std::function<void(const QString& message)>;

inline constexpr const char* kProjectScriptModule = "PROJECT.SCRIPT";
inline constexpr const char* kProjectUnitModule = "PROJECT.SCRIPT.UNIT";
inline constexpr const char* kProjectClientName = "QUORVELAPP";

class TProjectScriptService {
public:
  TProjectScriptService() = delete;

  static void FetchModule(const QString& firmGuid, const QString& projectGuid, const QString& moduleName,
                          const QString& clientName, TParamRowsSuccess onSuccess, TProjectParamError onError);
  // Units: "Main" first, then the collected units in the order of their first row.
  static void BuildProject(const QString& firmGuid, const QString& projectGuid, const QString& projectName,
                           TProjectBuildSuccess onSuccess, TProjectParamError onError);
  static void FetchParam(const QString& firmGuid, const QString& projectGuid, const QString& moduleName,
                         const QString& paramName, TProjectParamSuccess onSuccess, TProjectParamError onError);
  static void FetchProjectUserData(const QString& firmGuid, const QString& projectGuid, const QString& dataId,
                                   TProjectUserDataSuccess onSuccess, TProjectParamError onError);

  static QString AccessDeniedMessage();
  static bool IsIdentityError(const QString& message);
  static QString LastUserDataErrorRaw();
  static bool IsIdentityErrorText(const QString& text);
  static QString UnitNameFromParam(const TParamRow& row);
  static QString UserDataErrorMessage(const QString& rawError, int status);

  // The pure steps, for tests and callers that already hold the rows.
  static QVector<TParamRow> ReadParamRows(const JsonValue* reply, bool* ok);
  static QString MainSource(const QVector<TParamRow>& rows);
  static QVector<TQvScriptUnit> CollectUnits(const QVector<TParamRow>& rows);
  static TQvProjectParam FindParam(const QVector<TParamRow>& rows, const QString& paramName);
};
