/*
 * Keeps the one shared object whose values scripts read and write, and publishes them by name
 * through the class table. Small adapter functions stand between the table and the fields where a
 * plain read or write is not enough. QvEnsureGlobalObject builds the object on first need,
 * QvGlobalObject only looks it up, and QvFreeGlobalObject destroys it. The object owns its bitmap,
 * its location manager and its string lists, so pointers to them last no longer than the object
 * does.
 */
#include "scriptapi/globals/global_object.h"

#include "engine/vm/machine.h"
#include "platform/data/mssql/mssqlquery.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/graphics/bitmap.h"
#include "runtime/core/ui_language.h"
#include "scriptapi/globals/project_folders.h"
#include "scriptapi/globals/service_objects.h"
#include "scriptapi/hooks/rtti_bridge.h"

#include <QCoreApplication>
#include <QLocale>

// Null until other code sets it; until then the DBSQLServerQuery property reads as null.
TUniQuery* (*GDBSQLServerQueryOf)(const TQuorvelGlobalObj& g) = nullptr;

namespace {

using G = TQuorvelGlobalObj;

bool IsMobile(const G&) { return false; }

TBitmap* BitmapOf(G& g) { return g.GlobalBitmap(); }
TQvLocationManager* ManagerOf(const G& g) { return g.LocationManager(); }
QString LocationOf(const G& g) { return g.LocationValue(); }
// Written text goes to the stored field, while reading goes through LocationValue, which prefers
// the manager.
void SetLocationOf(G& g, const QString& v) { g.FLocationValue = v; }
void SetManagerOf(G& g, TQvLocationManager* m) { g.SetLocationManager(m); }
bool HoldOf(const G& g) { return g.FHoldScreen; }
void SetHoldOf(G& g, bool v) { g.SetHoldScreen(v); }
int AppIdOf(const G& g) { return g.FAppID; }
// The number is cut to 8 bits: 255 is kept, 256 becomes 0 and 300 becomes 44.
void SetAppIdOf(G& g, int v) { g.FAppID = quint8(v); }
QString DbErrorOf(const G& g) { return g.FDBLastError; }
TUniQuery* DbSqlServerQueryOf(const G& g) { return GDBSQLServerQueryOf ? GDBSQLServerQueryOf(g) : nullptr; }
// Hands out the member itself, so a caller can change the list in place but must not free it.
TStringListObject* GlobalListOf(G& g) { return &g.FGlobalVariableStringList; }
void SetGlobalListOf(G& g, TObject* list) { g.SetGlobalVariableStringList(QvAsStringList(list)); }
TStringListObject* CommonJsonOf(G& g) { return &g.FCommonResultJSON; }

} // namespace

// The names here are what scripts use, so renaming one breaks them. An entry without a setter is
// read-only, though CommonResultJSON still hands out a list whose content can change. The factory
// makes a new separate object, not the shared one.
QV_CLASS(TQuorvelGlobalObj, TPersistent)
  .Factory([](TObject*) -> TObject* { return new TQuorvelGlobalObj(); })
  .Property("AppID", &AppIdOf, &SetAppIdOf).Published()
  .Property("AppPlatform", &G::FAppPlatform, &G::FAppPlatform).Published()
  .Property("AppPlatformDeviceModel", &G::FAppPlatformDeviceModel, &G::FAppPlatformDeviceModel).Published()
  .Property("AppPlatformDeviceVersion", &G::FAppPlatformDeviceVersion, &G::FAppPlatformDeviceVersion).Published()
  .Property("AppPlatformDeviceID", &G::FAppPlatformDeviceID, &G::FAppPlatformDeviceID).Published()
  .Property("AppProjectName", &G::FAppProjectName, &G::FAppProjectName).Published()
  .Property("AppUserDisplayName", &G::FAppUserDisplayName, &G::FAppUserDisplayName).Published()
  .Property("AppUserGUID", &G::FAppUserGUID, &G::FAppUserGUID).Published()
  .Property("Firm_GUID", &G::FFirmGUID, &G::FFirmGUID).Published()
  .Property("Project_GUID", &G::FProjectGUID, &G::FProjectGUID).Published()
  .Property("AppUserProfile", &G::FAppUserProfile, &G::FAppUserProfile).Published()
  .Property("GlobalResult", &G::FGlobalResult, &G::FGlobalResult).Published()
  .Property("LastResultGUID", &G::FLastResultGUID, &G::FLastResultGUID).Published()
  .Property("GlobalResultInteger", &G::FGlobalResultInteger, &G::FGlobalResultInteger).Published()
  .Property("GlobalVariableString", &G::FGlobalVariableString, &G::FGlobalVariableString).Published()
  .Property("GlobalVariableInteger", &G::FGlobalVariableInteger, &G::FGlobalVariableInteger).Published()
  .Property("GlobalVariableDateTime", &G::FGlobalVariableDateTime, &G::FGlobalVariableDateTime).Published()
  .Property("GlobalVariableStringList", &GlobalListOf, &SetGlobalListOf).Published()
  .Property("CommonResultJSON", &CommonJsonOf).Published()
  .Property("GlobalBitmap", &BitmapOf).Published()
  .Property("ResumeLocalEvent", &G::FResumeLocalEvent, &G::FResumeLocalEvent).Published()
  .Property("LocationIsActive", &G::FLocationIsActive, &G::FLocationIsActive).Published()
  .Property("LocationValue", &LocationOf, &SetLocationOf).Published()
  .Property("LocationManager", &ManagerOf, &SetManagerOf).Published()
  .Property("RefreshTimePerMS", &G::FRefreshTimePerMS, &G::FRefreshTimePerMS).Published()
  .Property("AppBasePath", &G::FAppBasePath, &G::FAppBasePath).Published()
  .Property("PlatformIsMobile", &IsMobile).Published()
  .Property("PlatformIsTurkish", &G::FPlatformIsTurkish, &G::FPlatformIsTurkish).Published()
  .Property("EventLog", &G::FEventLog, &G::FEventLog).Published()
  .Property("ShowExceptions", &G::FShowExceptions, &G::FShowExceptions).Published()
  .Property("LastUnitName", &G::FLastUnitName, &G::FLastUnitName).Published()
  .Property("HoldScreen", &HoldOf, &SetHoldOf).Published()
  .Property("DBSQLServerQuery", &DbSqlServerQueryOf).Published()
  .Property("DBLastError", &DbErrorOf).Published()
QV_END_CLASS

namespace {

// Qt names a locale by language and territory, such as tr_TR, which the tr_ prefix below matches.
bool LocaleIsTurkish() { return QvIsTurkishLocaleId(QLocale::system().name()); }

} // namespace

// Ignores outer spaces and letter case. The language code must be the whole text or be followed by
// a dash or underscore: " TR-tr " matches, "trk" does not. The form tu counts only on its own.
bool QvIsTurkishLocaleId(const QString& text) {
  const QString id = text.trimmed();
  return id.compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0 ||
         id.compare(QLatin1String("tu"), Qt::CaseInsensitive) == 0 ||
         id.startsWith(QLatin1String("tr-"), Qt::CaseInsensitive) ||
         id.startsWith(QLatin1String("tr_"), Qt::CaseInsensitive);
}

namespace {

// A static inside a function is built on first use, so other static initialisers can call this
// early. It holds null until QvEnsureGlobalObject fills it.
std::unique_ptr<TQuorvelGlobalObj>& Global() {
  static std::unique_ptr<TQuorvelGlobalObj> global;
  return global;
}

} // namespace

TQuorvelGlobalObj::TQuorvelGlobalObj() : FLocationManager(std::make_unique<TQvLocationManager>()) {
  const QString program = Paths::ProgramDir();
  // The documents folder is the fallback when no program folder is known.
  FAppBasePath = program.isEmpty() ? Paths::DocumentsDir() : program;
  FAppFilesPath = QvWithDelimiter(QvProjectsRoot());
  FPlatformIsTurkish = LocaleIsTurkish();
  FShowExceptions = true;
}

// The component argument is ignored: the new object gets no owner, and whoever creates it has to
// free it.
TQuorvelGlobalObj::TQuorvelGlobalObj(TComponent*) : TQuorvelGlobalObj() {}

TQuorvelGlobalObj::~TQuorvelGlobalObj() { SetHoldScreen(false); }

// Built on first request, so the result is never null. After FreeGlobalBitmap an earlier pointer
// is dead, and the next call starts with a new bitmap.
TBitmap* TQuorvelGlobalObj::GlobalBitmap() {
  if (!FGlobalBitmap) FGlobalBitmap = std::make_unique<TBitmap>();
  return FGlobalBitmap.get();
}

void TQuorvelGlobalObj::FreeGlobalBitmap() { FGlobalBitmap.reset(); }

void TQuorvelGlobalObj::SetLocationManager(TQvLocationManager* manager) {
  // Takes ownership of the manager. Setting the current one again must do nothing, because reset
  // would delete it and keep the dead pointer. Null is allowed and removes the manager.
  if (manager == FLocationManager.get()) return;
  FLocationManager.reset(manager);
}

QString TQuorvelGlobalObj::LocationValue() const {
  // The constructor creates a manager, so the stored text is returned only after the manager has
  // been set to null.
  return FLocationManager ? FLocationManager->GetLocationInfo() : FLocationValue;
}

Variant TQuorvelGlobalObj::CompatValue(const QString& name) const {
  // Both methods turn the name into upper case, so "Abc" and "ABC" share one entry. An unknown
  // name gives Null, not an error.
  auto it = FCompatValues.constFind(name.toUpper());
  return it == FCompatValues.constEnd() ? Variant::Null() : *it;
}

void TQuorvelGlobalObj::SetCompatValue(const QString& name, const Variant& value) {
  FCompatValues.insert(name.toUpper(), value);
}

void TQuorvelGlobalObj::SetGlobalVariableStringList(const TStringList* list) {
  // Assigning the list to itself has to stop here, since Clear would empty the source before it is
  // copied. A null list just clears. The strings are copied, but the attached objects are the same
  // ones in both lists.
  if (list == &FGlobalVariableStringList) return;
  FGlobalVariableStringList.Clear();
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) FGlobalVariableStringList.AddObject(list->Strings(i), list->Objects(i));
}

void TQuorvelGlobalObj::SetHoldScreen(bool value) { FHoldScreen = value; }

// Null before the first QvEnsureGlobalObject and again after QvFreeGlobalObject, so callers have
// to check.
TQuorvelGlobalObj* QvGlobalObject() { return Global().get(); }

TQuorvelGlobalObj* QvEnsureGlobalObject() {
  if (!Global()) Global() = std::make_unique<TQuorvelGlobalObj>();
  return Global().get();
}

// Pointers obtained earlier are dead after this. A later QvEnsureGlobalObject builds a new object
// with the constructor's defaults, not the old values.
void QvFreeGlobalObject() { Global().reset(); }

TQuorvelGlobalObj* QvGlobalObjOf(TwsVirtualMachine* machine) {
  // Works on the object the machine is currently handling, which need not be the shared one. The
  // cast gives null when that object is of another class.
  return dynamic_cast<TQuorvelGlobalObj*>(TQuorvelRttiBridge::CurrentTObject(machine));
}

// Throws on each call, with the text picked when it is raised, so no code after a call to it runs.
void QvRaiseUiText(const QString& bilingual) { throw Exception(Qv::PickUiText(bilingual)); }
