#pragma once
// The global script object ("Quorvel", "QuoApp", "console"): the running project's and user's
// identity, result and free values for scripts, the project files folder and the
// compatibility property store. One process-wide instance is the global object, made on the
// first registration; scripts may make more through "TQuoApp".Create.
//
// Member callbacks follow one convention: the current object of the call must be a
// TQuorvelGlobalObj (QvGlobalObjOf), else the callback does nothing and sets no result.

#include "components/legacy/string_list_object.h"
#include "platform/component/component.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/variant.h"

#include <QHash>
#include <memory>

class TBitmap;
class TQvLocationManager;
class TUniQuery;
class TwsVirtualMachine;

class TQuorvelGlobalObj : public TPersistent {
  QV_OBJECT(TQuorvelGlobalObj)
  TQuorvelGlobalObj();
  explicit TQuorvelGlobalObj(TComponent* AOwner);  // the owner is ignored
  ~TQuorvelGlobalObj() override;

  // ---- fields (declaration order; scripts reach them through published properties) ----
  quint8 FAppID = 0;
  qint32 FAppPlatform = 0;
  QString FAppPlatformDeviceModel, FAppPlatformDeviceVersion, FAppPlatformDeviceID;
  QString FAppProjectName;
  QString FAppUserDisplayName;
  QString FAppUserGUID;
  QString FFirmGUID;
  QString FProjectGUID;
  qint32 FAppUserProfile = 0;
  QString FGlobalResult;
  QString FLastResultGUID;
  qint32 FGlobalResultInteger = 0;
  QString FGlobalVariableString;
  qint32 FGlobalVariableInteger = 0;
  TDateTime FGlobalVariableDateTime = 0;
  // Script string lists ("TStringList"), owned.
  TStringListObject FGlobalVariableStringList;
  TStringListObject FCommonResultJSON;
  bool FResumeLocalEvent = false;
  bool FLocationIsActive = false;
  QString FLocationValue;
  qint32 FRefreshTimePerMS = 0;
  QString FAppBasePath;
  QString FAppFilesPath;
  bool FPlatformIsTurkish = false;
  bool FEventLog = false;
  bool FShowExceptions = true;
  QString FLastUnitName;
  bool FHoldScreen = false;
  QString FDBLastError;

  // ---- accessors ----
  // Made empty on first use; freed by ResetProjectState.
  TBitmap* GlobalBitmap();
  bool HasGlobalBitmap() const { return bool(FGlobalBitmap); }
  void FreeGlobalBitmap();
  TQvLocationManager* LocationManager() const { return FLocationManager.get(); }
  // Takes ownership; the previous manager is freed.
  void SetLocationManager(TQvLocationManager* manager);
  // The manager's "lat|lon" when there is one, else the stored text.
  QString LocationValue() const;
  // The compatibility store, keyed by the upper-cased name; Null for a name never written.
  Variant CompatValue(const QString& name) const;
  void SetCompatValue(const QString& name, const Variant& value);
  void ClearCompatValues() { FCompatValues.clear(); }
  // Copies the items (and objects) of `list`; null clears.
  void SetGlobalVariableStringList(const TStringList* list);
  void SetHoldScreen(bool value);

private:
  std::unique_ptr<TBitmap> FGlobalBitmap;
  std::unique_ptr<TQvLocationManager> FLocationManager;
  QHash<QString, Variant> FCompatValues;
};

// The SQL Server query of a global object ("DBSQLServerQuery"), kept by the data-access
// library that installs this (null: none).
extern TUniQuery* (*GDBSQLServerQueryOf)(const TQuorvelGlobalObj& g);

// The process-wide global object; null before the first registration.
TQuorvelGlobalObj* QvGlobalObject();
// The global object, made when missing.
TQuorvelGlobalObj* QvEnsureGlobalObject();
// The guard of the members: the call's current object when it is a TQuorvelGlobalObj, else null.
TQuorvelGlobalObj* QvGlobalObjOf(TwsVirtualMachine* machine);
// The locale rule: the trimmed language identifier is "tr" or "tu", or begins with "tr-" or
// "tr_" (letter case ignored).
bool QvIsTurkishLocaleId(const QString& id);
// Raises the message reduced to the active UI language ("English|Türkçe").
[[noreturn]] void QvRaiseUiText(const QString& bilingual);
