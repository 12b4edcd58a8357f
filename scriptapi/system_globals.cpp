/*
 * Builds the global object, routines and helper objects that scripts use. Fixed name tables decide
 * which members exist and in what order, and a catalogue filled on first use supplies their
 * signatures and bodies. RegisterTo joins the two for one scripter, and a table name without a
 * catalogue entry gets a body that raises when called. The service objects and the global object
 * are shared by the scripters registered here, so the identity setters, the getters and
 * ResetProjectState all work on the same state. Finalize frees those objects, so scripters must be
 * finished with them by then.
 */
#include "scriptapi/system_globals.h"

#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/graphics/bitmap.h"
#include "scriptapi/bridge/json_query.h"
#include "scriptapi/globals/global_object.h"
#include "scriptapi/globals/project_folders.h"
#include "scriptapi/globals/service_objects.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/registry/member_catalog.h"
#include "scriptapi/registry/plugins.h"
#include "scriptapi/routines/flow_members.h"
#include "scriptapi/stand_ins.h"

#include <memory>
#include <vector>

void QvFreeGlobalObject();

namespace {

using B = TQuorvelRttiBridge;

// ---- the member directory ----

constexpr const char* kRoutines[] = {
    "QuorvelRandom",        "QuorvelSaveToClipboard",   "QuorvelParseJSON",        "QuorvelAsk",
    "QuorvelDateDiff",      "QuorvelCreateGUID",        "QuorvelSysEncrypt",       "QuorvelSysDecrypt",
    "QuorvelProjectEncryptAES", "QuorvelProjectDecryptAES", "QuorvelStreamToBase64", "QuorvelFileToBase64",
    "QuorvelFileToStream",  "QuorvelBase64ToFile",      "QuorvelBase64ToStream",   "QuorvelShellExec",
    "QuorvelDeleteFileFromPath", "QuorvelProcessMessages", "QuorvelID",             "QuorvelClearTemporary",
    "QuorvelUrlImageDownload"};
// Kept apart from kRoutines because RegisterTo defines these two last, after the objects and
// classes. GlobalRoutineNames lists them in the same place.
constexpr const char* kClosingRoutines[] = {"qvDoClick", "qvPathCombine"};

// Methods before the properties, then after them.
constexpr const char* kMethodsBefore[] = {
    "RunUnit",        "Log",           "qvWriteLog",       "text",          "Sleep",
    "QvDataSetFromJSON", "HexToColor", "QuorvelID",        "Ask",           "AskAndCall",
    "SendNotification", "SendNotifyAllUsers", "GetLastNotificationError", "DateDiff", "CreateGUID",
    "SysEncrypt",     "SysDecrypt",    "ProjectEncryptAES", "ProjectDecryptAES", "StreamToBase64",
    "FileToBase64",   "FileToStream",  "Base64ToFile",     "Base64ToStream", "ShellExec",
    "DeleteFileFromPath", "ProcessMessages", "ClearTemporary", "UrlImageDownLoad", "qvParseJSON",
    "SetClipBoard",   "SetHoldScreen", "StringListNew",    "StringListItemString"};
// A separate table lets RegisterTo define the properties between the two groups of methods.
constexpr const char* kMethodsAfter[] = {
    "Load", "LoadByProject", "PrepareScripter", "ExecScriptInActiveScripter", "ExecScriptInNewScripter",
    "ExecScriptInNewScript", "ExecProjectProcedure", "FindScriptByRoutineStrict", "GetSubRoutineFromUnits",
    "ApplyFormDesign", "GetUnitText", "GetProjectUserDefParam", "GetProjectUserData", "GetNotifications",
    "RunOpenForm", "OpenForm", "SaveAsProject", "CallUserProfile", "SendMailNoReplay", "GetFormVariable",
    "CallPollaroAnswers", "ReloadFormData", "DBXCopyRecord", "DBDatasetGetAsJSON", "DBSQLServerConnect",
    "DBSQLServerQueryWith", "DBSQLiteConnect", "DBSQLiteQueryWith", "DBSQLiteExec", "DBCloudSQLSelectWith",
    "DBCloudQueryWith", "DBCloudPostQuery", "DBCloudPostJSON", "KxAssignToBeforeDataSet", "KxAssignToAfterDataSet",
    "KxAssignToSelectedItemDataSet", "KxAssignToSelectedItemDataSetGuide", "GlobalBitmapSaveToFile", "ImageChooser",
    "SleepAndCall", "MemberIncludeToProject", "GetGlobalVarStringListItemString", "StringListItemObject",
    "GetCurrentLocation", "GetAssets", "AddAsset", "SetAnchors", "GetClipBoard"};
// A name added here also gets a getter and setter on the compatibility store, unless kNotCompat
// lists it too. Of the 29 names, 5 are excluded, which leaves 24.
constexpr const char* kProperties[] = {
    "AppFilesPath", "ActiveScripter", "DBCloudQuery", "DBPostQueryAfter", "DBPostQueryBefore",
    "DBSelectedQItemForGuide", "DBSelectedQItemForThread", "DBSQLServerConnection", "DBSQLiteConnection",
    "DBSQLiteQuery", "FormCount", "FormMain", "GlobalBitmap", "LocationRetrieved", "OpenFormEvent",
    "OpenFormParams", "ProjectListForm", "ProjectTimer", "RunOpenFormEvent", "TimerProgressBreak",
    "TimerProgressIn", "qvTaskDialog", "Downloader", "Global_ProjectParamJSON", "LocalScripterLog",
    "MainScripter", "ProjectOnTimerScriptText", "ScripterActiveForm", "ScripterList"};
// Properties that are not compatibility values of the store.
constexpr const char* kNotCompat[] = {"AppFilesPath", "DBSQLServerConnection", "DBSQLiteConnection", "DBSQLiteQuery",
                                      "GlobalBitmap"};

// ---- stand-ins: a directory name no family defines yet ----

void StandInMethod(TwsVirtualMachine* m) {
  // The name comes from the machine at call time, so this one body serves any number of undefined
  // methods and routines.
  QvNotAvailableYet(m->CurrentMethodName().toUtf8().constData());
}
// ---- the "Toast" object: Show (the type from the options), the four typed calls, Dismiss ----

template <const char* Type>
void ToastShowProc(TwsVirtualMachine* m) {
  // The type is a template argument, so each typed call has its own plain procedure and needs no
  // lookup at run time.
  TQvToast::Show(TQuorvelRttiBridge::InputString(m, 0), TQuorvelRttiBridge::InputString(m, 1), QLatin1String(Type));
}
// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kToastAny[] = "", kToastSuccess[] = "success", kToastError[] = "error", kToastWarning[] = "warning",
               kToastInfo[] = "info";
void ToastDismissProc(TwsVirtualMachine*) { TQvToast::Dismiss(); }

// Serves as both getter and setter, so reading and assigning an undefined property both raise.
void StandInProperty(TwsVirtualMachine* m) {
  QvNotAvailableYet(m->CurrentPropertyName().toUtf8().constData());
}
// Stand-ins accept any call of up to this many arguments and raise at run time.
constexpr int kStandInArgs = 8;

// ---- members of this unit ----

void AppFilesPathGet(TwsVirtualMachine* m) {
  // Sets a result in both cases, an empty string when there is no global object. The other getters
  // here set no result then.
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  m->ReturnOutputArg(Variant(g ? g->FAppFilesPath : QString()));
}

// One getter serves all the compatibility properties: the name of the property being read is the
// key into the store.
void CompatGet(TwsVirtualMachine* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) m->ReturnOutputArg(g->CompatValue(m->CurrentPropertyName()));
}
void CompatSet(TwsVirtualMachine* m) {
  // The assigned value arrives as input argument 0 and is stored under the same key that CompatGet
  // reads.
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) g->SetCompatValue(m->CurrentPropertyName(), m->GetInputArg(0));
}

void GlobalBitmapGet(TwsVirtualMachine* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) m->ReturnOutputArg(HostObjectToVar(g->GlobalBitmap()));
}

void RunUnitProc(TwsVirtualMachine* m) {
  // The hook does the actual running. This procedure only hands it the unit name, and does nothing
  // without a global object.
  if (QvGlobalObjOf(m)) GRunUnitHook.Invoke(B::InputString(m, 0));
}
void AskAndCallProc(TwsVirtualMachine* m) {
  // The arguments go on in script order: the question, the procedure for yes, the procedure for
  // no.
  if (QvGlobalObjOf(m)) GAskAndCallHook.Invoke(B::InputString(m, 0), B::InputString(m, 1), B::InputString(m, 2));
}

// Puts the global object check in front of a bridge procedure without changing its signature, so
// the result can be registered like any other procedure. If the check fails, the call ends quietly
// and no result is set.
template <void (*F)(TwsVirtualMachine*)>
void Guarded(TwsVirtualMachine* m) {
  if (QvGlobalObjOf(m)) F(m);
}

void TQuoAppCreate(TwsVirtualMachine* m) {
  // The owner is ignored; the script that made the object frees it.
  auto* obj = new TQuorvelGlobalObj(dynamic_cast<TComponent*>(B::InputObject(m, 0)));
  // This is a new object, separate from the shared one that RegisterTo publishes. An argument that
  // is not a component reaches the constructor as a null owner, because the dynamic_cast yields
  // null.
  m->ReturnOutputArg(HostObjectToVar(obj));
}

// The defaults this unit and the bridge give; the families' definitions replace them.
void AddOwnMembers(TQvMemberCatalog& c) {
  // Passed below as the class of QvDataSetFromJSON's result, which is declared as tkClass and so
  // needs one.
  const TwsHostClass* query = wsHostClassOf(TQvJsonQuery::StaticClass());
  // RunUnitProc and AskAndCallProc check for the global object themselves, so they are registered
  // without Guarded.
  c.AddMethod(QStringLiteral("RunUnit"), 1, tkNone, QvProc<&RunUnitProc>(), QStringLiteral("AUnitName:String"));
  c.AddMethod(QStringLiteral("Log"), 1, tkNone, QvProc<&Guarded<&B::QuorvelLogProc>>(),
              QStringLiteral("AMessage:String"));
  // Shares its procedure with Log, so the two names behave alike.
  c.AddMethod(QStringLiteral("qvWriteLog"), 1, tkNone, QvProc<&Guarded<&B::QuorvelLogProc>>(),
              QStringLiteral("AMessage:String"));
  c.AddMethod(QStringLiteral("text"), 1, tkNone, QvProc<&Guarded<&B::ConsoleTextProc>>(),
              QStringLiteral("AMessage:String"));
  c.AddMethod(QStringLiteral("Sleep"), 1, tkNone, QvProc<&Guarded<&B::QuorvelSleepProc>>(),
              QStringLiteral("AMilliseconds:Integer"));
  c.AddMethod(QStringLiteral("QvDataSetFromJSON"), 1, tkClass, QvProc<&Guarded<&B::QuorvelDataSetFromJSONProc>>(),
              QStringLiteral("payload:String"), query);
  c.AddMethod(QStringLiteral("AskAndCall"), 3, tkNone, QvProc<&AskAndCallProc>(),
              QStringLiteral("AAskStr:String; ACallYesProc:String; ACallNoProc:String"));
  c.AddMethod(QStringLiteral("SendNotification"), 3, tkVariant, QvProc<&Guarded<&B::SendNotificationProc>>(),
              QStringLiteral("TitleStr:String; BodyStr:String; UserGUID:String"), nullptr, 0);
  c.AddMethod(QStringLiteral("SendNotifyAllUsers"), 3, tkVariant, QvProc<&Guarded<&B::SendNotifyAllUsersProc>>(),
              QStringLiteral("TitleStr:String; BodyStr:String; WithoutUsers:String"), nullptr, 0);
  c.AddMethod(QStringLiteral("GetLastNotificationError"), 0, tkString,
              QvProc<&Guarded<&B::GetLastNotificationErrorProc>>(), QString(), nullptr, 0);
  // No setter is passed for this property or for GlobalBitmap. Native code changes them through
  // SetProjectIdentity and AssignGlobalBitmap.
  c.AddProperty(QStringLiteral("AppFilesPath"), tkString, QvProc<&AppFilesPathGet>());
  c.AddProperty(QStringLiteral("GlobalBitmap"), tkClass, QvProc<&GlobalBitmapGet>(), {},
                wsHostClassOf(TBitmap::StaticClass()));
  // Gives the remaining properties their default accessors. The three database names in kNotCompat
  // get nothing here, so reading them raises until another source defines them.
  for (const char* name : kProperties) {
    bool compat = true;
    // One match makes compat false and the && keeps it false. FormCount matches no entry and is
    // added; GlobalBitmap matches the last entry and keeps the getter defined above.
    for (const char* n : kNotCompat) compat = compat && qstrcmp(n, name) != 0;
    if (compat) c.AddProperty(QLatin1String(name), tkVariant, QvProc<&CompatGet>(), QvProc<&CompatSet>());
  }
}

TQvMemberCatalog& CatalogRef() {
  // A local static is built on first use, so the catalogue can be reached even while other units
  // are still initialising their own statics. The provider and handler lists below work the same
  // way.
  static TQvMemberCatalog catalog;
  return catalog;
}

// Set only after every source has run. AddMemberProvider reads it to decide whether a new provider
// must be run at once.
bool GCatalogFilled = false;
std::vector<void (*)(TQvMemberCatalog&)>& MemberProviders() {
  static std::vector<void (*)(TQvMemberCatalog&)> providers;
  return providers;
}
std::vector<void (*)()>& ResetHandlers() {
  static std::vector<void (*)()> handlers;
  return handlers;
}

const TQvMemberCatalog& FilledCatalog() {
  // The order matters: own defaults first, then the routine plug-ins, then the providers, because
  // later definitions replace earlier ones. Filling on first use gives libraries time to add their
  // providers during start-up.
  if (!GCatalogFilled) {
    AddOwnMembers(CatalogRef());
#ifdef QV_HAVE_ROUTINE_PLUGINS
    QvAddRoutineMembers(CatalogRef());
#endif
    for (auto* provider : MemberProviders()) provider(CatalogRef());
    GCatalogFilled = true;
  }
  return CatalogRef();
}

// A routine found in the catalogue keeps its exact signature. Otherwise all eight arguments are
// optional, so a script that calls it with three still compiles and fails only when the call runs.
void DefineRoutine(TwsCustomScripter& s, const TQvMemberCatalog& c, const char* name) {
  const QString n = QLatin1String(name);
  if (const TQvMemberDef* d = c.Find(TQvMemberDef::mkRoutine, n))
    s.DefineMethod(n, d->ArgCount, d->ResultKind, d->ResultClass, d->Proc, true, d->OptionalCount(), d->ParameterText);
  else
    s.DefineMethod(n, kStandInArgs, tkVariant, nullptr, QvProc<&StandInMethod>(), true, kStandInArgs);
}

// Looks the name up among methods only. Routines are a separate kind, so QuorvelID can be both a
// global routine and a method, each with its own definition.
void DefineMember(TwsClass* cls, const TQvMemberCatalog& c, const char* name) {
  const QString n = QLatin1String(name);
  if (const TQvMemberDef* d = c.Find(TQvMemberDef::mkMethod, n))
    cls->DefineMethod(n, d->ArgCount, d->ResultKind, d->ResultClass, d->Proc, d->IsClassMethod, d->OptionalCount(),
                      d->ParameterText);
  else
    cls->DefineMethod(n, kStandInArgs, tkVariant, nullptr, QvProc<&StandInMethod>(), false, kStandInArgs);
}

void DefineProperty(TwsClass* cls, const TQvMemberCatalog& c, const char* name) {
  const QString n = QLatin1String(name);
  // A definition without a setter passes its empty setter on, so the property stays without one on
  // the class.
  if (const TQvMemberDef* d = c.Find(TQvMemberDef::mkProperty, n))
    cls->SetProp(n, d->ResultKind, d->Proc, d->Setter, d->ResultClass);
  else
    cls->SetProp(n, tkVariant, QvProc<&StandInProperty>(), QvProc<&StandInProperty>());
}

// ---- the ten service objects ----

struct ServiceObjects {
  // Also tells EnsureServices whether the set exists, so it has to be created and released
  // together with the others.
  std::unique_ptr<TqvAlphaColor> AlphaColor;
  std::unique_ptr<TQvUtils> Utils;
  std::unique_ptr<TQvMath> Math;
  std::unique_ptr<TQuorvelOS> OS;
  std::unique_ptr<TQvPlatformInfo> PlatformInfo;
  std::unique_ptr<TQvInAppBrowser> InAppBrowser;
  std::unique_ptr<TQvToast> Toast;
  std::unique_ptr<TQvScriptNotification> Notification;
  std::unique_ptr<TqvComponentSetup> ComponentSetup;
  std::unique_ptr<TQvProLVPanelObject> ProLVObjects;
};

ServiceObjects& Services() {
  static ServiceObjects objects;
  return objects;
}

// Called from both Initialize and RegisterTo, so registration also works when Initialize has not
// run. A second call finds AlphaColor and returns; after Finalize the pointer is empty and a fresh
// set is built.
void EnsureServices() {
  ServiceObjects& o = Services();
  if (o.AlphaColor) return;
  o.AlphaColor = std::make_unique<TqvAlphaColor>();
  o.Utils = std::make_unique<TQvUtils>();
  o.Math = std::make_unique<TQvMath>();
  o.OS = std::make_unique<TQuorvelOS>();
  o.PlatformInfo = std::make_unique<TQvPlatformInfo>();
  o.InAppBrowser = std::make_unique<TQvInAppBrowser>();
  o.Toast = std::make_unique<TQvToast>();
  o.Notification = std::make_unique<TQvScriptNotification>();
  o.ComponentSetup = std::make_unique<TqvComponentSetup>();
  o.ProLVObjects = std::make_unique<TQvProLVPanelObject>();
}

// The pointer is borrowed: the service objects belong to Services(), and the global object is
// freed by QvFreeGlobalObject.
void AddObject(TwsCustomScripter& s, const char* name, TObject* obj) {
  // A scripter without the system library keeps the objects on its global class.
  TwsClass* target = s.SystemLibrary() ? s.SystemLibrary() : s.InternalClass();
  // The class is taken from the object's run-time type, because obj itself is only known as a
  // TObject here.
  target->AddObject(QLatin1String(name), obj, wsHostClassOf(obj->ClassType()));
  (void)HostObjectToVar(obj);  // recorded as live with its class
}

// Keeps the visibility filter and the options the same for every class defined here. One native
// class may be defined under two names, as TQuorvelGlobalObj is.
TwsClass* ByRtti(TwsCustomScripter& s, const TClassInfo* cls, const QString& name = QString()) {
  return s.DefineClassByRTTI(cls, name, kDefaultVisibilityFilter, false, roInclude);
}

// For methods whose argument count is known though their body is not: unlike the eight-argument
// form, a call with too many arguments does not fit the signature.
void DefineStandIns(TwsClass* cls, std::initializer_list<const char*> names, int argc, int optional) {
  for (const char* n : names)
    cls->DefineMethod(QLatin1String(n), argc, tkVariant, nullptr, QvProc<&StandInMethod>(), false, optional);
}

// Only the address is used, as the key that tells the hooks who installed them. The value is never
// read.
const char GHookInstaller = 0;

} // namespace

void TQvSystemGlobals::RegisterTo(TwsCustomScripter& s) {
  // Must come first: the pointers taken from o below would be null without it. Services and
  // catalogue are built once, while everything defined on s is repeated for each scripter.
  EnsureServices();
  const TQvMemberCatalog& c = FilledCatalog();
  ServiceObjects& o = Services();
  // 1. the two hooks this unit serves
  GSetGlobalResultHook.Install(&GHookInstaller, [](const QString& value) {
    // The global object is looked up on each call and not captured, because Finalize can free it
    // while the hook is still installed. Without one the value is dropped.
    if (TQuorvelGlobalObj* g = QvGlobalObject()) g->FGlobalResult = value;
  });
  GShowUserProfileHook.Install(&GHookInstaller, [](TComponent* form) { QvCallUserProfile(form); });
  // 2. colour constants (global names: the compiler looks constants up on the scripter's
  // global class, where the system library's own constants also end up)
  for (const auto& [name, value] : c.Constants()) s.AddConstant(name, Variant(value));
  // 3. the global routines
  for (const char* n : kRoutines) DefineRoutine(s, c, n);
  // 4. service objects of the system library
  AddObject(s, "qvAlphaColor", o.AlphaColor.get());
  AddObject(s, "qvUtils", o.Utils.get());
  AddObject(s, "qvMath", o.Math.get());
  AddObject(s, "QuorvelOS", o.OS.get());
  // 5-8. platform information, browser, toast, notification
  ByRtti(s, TQvPlatformInfo::StaticClass());
  AddObject(s, "Platform", o.PlatformInfo.get());
  // Open takes no argument or one and Close takes none, so they need separate calls. The second
  // call finds the class by the name given here, so the two spellings must agree.
  DefineStandIns(ByRtti(s, TQvInAppBrowser::StaticClass(), QStringLiteral("TQvInAppBrowser")), {"Open"}, 1, 1);
  DefineStandIns(s.ClassByName(QStringLiteral("TQvInAppBrowser")), {"Close"}, 0, 0);
  AddObject(s, "InAppBrowser", o.InAppBrowser.get());
  TwsClass* toast = ByRtti(s, TQvToast::StaticClass(), QStringLiteral("TQvToast"));
  const QString toastParams = QStringLiteral("AMessage:String; AOptions:String");
  // Two parameters with one optional: a script may pass the message alone or the message and the
  // options. The typed calls below share this signature and differ only in the type they pass.
  toast->DefineMethod(QStringLiteral("Show"), 2, tkNone, nullptr, QvProc<&ToastShowProc<kToastAny>>(), false, 1, toastParams);
  toast->DefineMethod(QStringLiteral("Success"), 2, tkNone, nullptr, QvProc<&ToastShowProc<kToastSuccess>>(), false, 1,
                      toastParams);
  toast->DefineMethod(QStringLiteral("Error"), 2, tkNone, nullptr, QvProc<&ToastShowProc<kToastError>>(), false, 1,
                      toastParams);
  toast->DefineMethod(QStringLiteral("Warning"), 2, tkNone, nullptr, QvProc<&ToastShowProc<kToastWarning>>(), false, 1,
                      toastParams);
  toast->DefineMethod(QStringLiteral("Info"), 2, tkNone, nullptr, QvProc<&ToastShowProc<kToastInfo>>(), false, 1,
                      toastParams);
  toast->DefineMethod(QStringLiteral("Dismiss"), 0, tkNone, nullptr, QvProc<&ToastDismissProc>(), false, 0);
  // A second name for Dismiss, with the same body.
  toast->DefineMethod(QStringLiteral("Hide"), 0, tkNone, nullptr, QvProc<&ToastDismissProc>(), false, 0);
  AddObject(s, "Toast", o.Toast.get());
  ByRtti(s, TQvScriptNotification::StaticClass(), QStringLiteral("TQvScriptNotification"));
  AddObject(s, "Notification", o.Notification.get());
  // 9. the global object's class and its members, in directory order
  TwsClass* cls = ByRtti(s, TQuorvelGlobalObj::StaticClass(), QStringLiteral("TQuorvelGlobalObj"));
  // Each table name is defined whether or not the catalogue knows it, so the class has the same 82
  // methods and 29 properties in every build.
  for (const char* n : kMethodsBefore) DefineMember(cls, c, n);
  for (const char* n : kProperties) DefineProperty(cls, c, n);
  for (const char* n : kMethodsAfter) DefineMember(cls, c, n);
  // 10. the global object under its three names
  TQuorvelGlobalObj* global = QvEnsureGlobalObject();
  // The three names refer to one object, so a value stored through Quorvel can be read back
  // through QuoApp or console.
  AddObject(s, "Quorvel", global);
  AddObject(s, "QuoApp", global);
  AddObject(s, "console", global);
  // 11. the alias class
  TwsClass* alias = ByRtti(s, TQuorvelGlobalObj::StaticClass(), QStringLiteral("TQuoApp"));
  // Registered as a class method, so a script calls it on TQuoApp itself, with or without an
  // owner. The result is declared as TQuorvelGlobalObj, whose class received the directory members
  // above.
  alias->DefineMethod(QStringLiteral("Create"), 1, tkClass, wsHostClassOf(TQuorvelGlobalObj::StaticClass()),
                      QvProc<&TQuoAppCreate>(), true, 1, QStringLiteral("AOwner:TComponent"));
  // 12-13.
  AddObject(s, "qvComponent", o.ComponentSetup.get());
  ByRtti(s, TQvProLVPanelObject::StaticClass(), QStringLiteral("TqvProLVPanelObject"));
  AddObject(s, "qvProLVObjects", o.ProLVObjects.get());
  // 14.
  for (const char* n : kClosingRoutines) DefineRoutine(s, c, n);
}

void TQvSystemGlobals::SetProjectIdentity(const QString& firmGuid, const QString& projectGuid,
                                          const QString& projectName) {
  TQuorvelGlobalObj* g = QvGlobalObject();
  // Without a global object the identity is dropped, not kept for later. RegisterTo creates the
  // object, so call this after a scripter has been registered.
  if (!g) return;
  g->FFirmGUID = firmGuid;
  g->FProjectGUID = projectGuid;
  g->FAppProjectName = projectName;
  // Derived once and stored, so the path changes only here and in ResetProjectState. Code that
  // sets either GUID directly would leave it out of step.
  g->FAppFilesPath = QvProjectFilesFolder(firmGuid, projectGuid);
}

void TQvSystemGlobals::SetUserIdentity(const QString& userGuid, const QString& displayName, int profile) {
  TQuorvelGlobalObj* g = QvGlobalObject();
  if (!g) return;
  // ResetProjectState leaves these three fields alone, so the user stays known when the project
  // changes.
  g->FAppUserGUID = userGuid;
  g->FAppUserDisplayName = displayName;
  g->FAppUserProfile = profile;
}

QString TQvSystemGlobals::CurrentAppFilesPath() {
  if (TQuorvelGlobalObj* g = QvGlobalObject()) return g->FAppFilesPath;
  // The same value ResetProjectState stores, so callers get the projects root both before a global
  // object exists and after a reset.
  return QvWithDelimiter(QvProjectsRoot());
}

QString TQvSystemGlobals::CurrentProjectGuid() {
  TQuorvelGlobalObj* g = QvGlobalObject();
  // An empty result can mean that there is no global object or that no project is set. Callers
  // cannot tell which.
  return g ? g->FProjectGUID : QString();
}

QString TQvSystemGlobals::CurrentUserGuid() {
  TQuorvelGlobalObj* g = QvGlobalObject();
  return g ? g->FAppUserGUID : QString();
}

void TQvSystemGlobals::AssignGlobalBitmap(const TBitmap* bitmap) {
  if (!bitmap) return;
  // Creates the global object if there is none yet, unlike the identity setters. A null bitmap is
  // ignored and leaves the current picture as it is.
  QvEnsureGlobalObject()->GlobalBitmap()->Assign(bitmap);
}

void TQvSystemGlobals::AddMemberProvider(void (*provider)(TQvMemberCatalog& catalog)) {
  if (!provider) return;
  // Adding the same function again has no effect, so a library may call this from several start-up
  // paths.
  for (auto* p : MemberProviders())
    if (p == provider) return;
  MemberProviders().push_back(provider);
  // Scripters registered earlier keep the definitions they were given, as DefineMember copied them
  // from the catalogue at that time.
  if (GCatalogFilled) provider(CatalogRef());
}

void TQvSystemGlobals::AddResetHandler(void (*handler)()) {
  if (!handler) return;
  for (auto* h : ResetHandlers())
    if (h == handler) return;
  // Handlers run in the order they were added, once per reset. Adding one does not run it.
  ResetHandlers().push_back(handler);
}

void TQvSystemGlobals::ResetProjectState() {
  // The libraries' own per-project state first (the local-database connections and queries).
  for (auto* handler : ResetHandlers()) handler();
  TQuorvelGlobalObj* g = QvGlobalObject();
  if (!g) return;
  g->FDBLastError.clear();
  // Empties the store behind the compatibility properties, so values set by one project's scripts
  // do not show up in the next.
  g->ClearCompatValues();
  g->FCommonResultJSON.Clear();
  g->FGlobalVariableStringList.Clear();
  g->FreeGlobalBitmap();
  g->FGlobalResult.clear();
  g->FLastResultGUID.clear();
  g->FGlobalVariableString.clear();
  g->FLastUnitName.clear();
  g->FGlobalResultInteger = 0;
  g->FGlobalVariableInteger = 0;
  g->FGlobalVariableDateTime = 0;
  g->SetHoldScreen(false);
  g->FResumeLocalEvent = false;
  g->FLocationIsActive = false;
  g->FLocationValue.clear();
  // The manager may be absent, and then there is nothing to stop.
  if (TQvLocationManager* lm = g->LocationManager()) lm->StopLocationProcess();
  g->FFirmGUID.clear();
  g->FProjectGUID.clear();
  g->FAppProjectName.clear();
  // Set to the projects root, not cleared like the names above, so code that appends a file name
  // still gets a full path.
  g->FAppFilesPath = QvWithDelimiter(QvProjectsRoot());
}

void TQvSystemGlobals::Initialize() {
  // Starts from the current settings and changes four fields, so the rest, such as the decimal
  // separator, keep their values.
  TFormatSettings fs = FormatSettings();
  fs.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  fs.DateSeparator = u'.';
  // In these patterns nn means minutes and mm means months. 5 March 2024 at 14:07:09 is shown as
  // 05.03.2024 and 14:07:09.
  fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
  fs.TimeSeparator = u':';
  SetFormatSettings(fs);
  EnsureServices();
}

void TQvSystemGlobals::Finalize() {
  ServiceObjects& o = Services();
  // Once this pointer is empty, a later EnsureServices builds a complete new set, so Initialize
  // may be called again.
  o.AlphaColor.reset();
  o.Utils.reset();
  o.Math.reset();
  o.OS.reset();
  o.PlatformInfo.reset();
  o.InAppBrowser.reset();
  o.Toast.reset();
  o.Notification.reset();
  // Ends the object that scripters hold under three names, and with it the project and user
  // identity stored in it.
  QvFreeGlobalObject();
  o.ComponentSetup.reset();
  o.ProLVObjects.reset();
  GCloudQueryHook.Reset();
  GCloudPostHook.Reset();
  GCloudSqlSelectHook.Reset();
  GProjectUserDataHook.Reset();
  GGetNotificationsHook.Reset();
  GOpenLegacyFormHook.Reset();
  GSaveProjectAsHook.Reset();
  GReloadFormDataHook.Reset();
  GSendMailNoReplayHook.Reset();
}

QStringList TQvSystemGlobals::GlobalRoutineNames() {
  QStringList out;
  for (const char* n : kRoutines) out << QLatin1String(n);
  for (const char* n : kClosingRoutines) out << QLatin1String(n);
  return out;
}

// Gives the methods as one list. Registration puts the properties between the two groups, and that
// gap does not show here.
QStringList TQvSystemGlobals::GlobalObjectMethodNames() {
  QStringList out;
  for (const char* n : kMethodsBefore) out << QLatin1String(n);
  for (const char* n : kMethodsAfter) out << QLatin1String(n);
  return out;
}

QStringList TQvSystemGlobals::GlobalObjectPropertyNames() {
  QStringList out;
  for (const char* n : kProperties) out << QLatin1String(n);
  return out;
}

QStringList TQvSystemGlobals::StandInMembers() {
  const TQvMemberCatalog& c = FilledCatalog();
  QStringList out;
  // The three kinds are checked separately and share one list, so a name can appear twice:
  // QuorvelID would if it were undefined both as a routine and as a method.
  for (const QString& n : GlobalRoutineNames())
    if (!c.Find(TQvMemberDef::mkRoutine, n)) out << n;
  for (const QString& n : GlobalObjectMethodNames())
    if (!c.Find(TQvMemberDef::mkMethod, n)) out << n;
  for (const QString& n : GlobalObjectPropertyNames())
    if (!c.Find(TQvMemberDef::mkProperty, n)) out << n;
  return out;
}

// Asking for the catalogue fills it, and from then on AddMemberProvider runs new providers at
// once.
const TQvMemberCatalog& TQvSystemGlobals::Catalog() { return FilledCatalog(); }

QString TQvSystemGlobals::FirmGuid() {
  TQuorvelGlobalObj* g = QvGlobalObject();
  return g ? g->FFirmGUID : QString();
}
QString TQvSystemGlobals::ProjectGuid() { return CurrentProjectGuid(); }
QString TQvSystemGlobals::ProjectName() {
  TQuorvelGlobalObj* g = QvGlobalObject();
  return g ? g->FAppProjectName : QString();
}
QString TQvSystemGlobals::UserGuid() { return CurrentUserGuid(); }
QString TQvSystemGlobals::UserDisplayName() {
  TQuorvelGlobalObj* g = QvGlobalObject();
  return g ? g->FAppUserDisplayName : QString();
}
int TQvSystemGlobals::UserProfile() {
  TQuorvelGlobalObj* g = QvGlobalObject();
  // 0 is also returned when there is no global object, so it does not prove that a profile of 0
  // was set.
  return g ? g->FAppUserProfile : 0;
}
