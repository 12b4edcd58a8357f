/*
 * Registers the script API on a scripter by running a table of numbered steps in order. RunStep
 * counts the runs and skips steps 1 and 2 once they are done in this process, whichever scripter
 * comes next. The streaming classes can also be registered without a scripter, through the same
 * flag and counter as step 2. The table lives for the whole program, and step bodies can be
 * replaced in it, which affects later registrations. The last function puts these entry points
 * into the shared link object.
 */
#include "scriptapi/script_registry.h"
#include "scriptapi/forms/form_registration.h"
#include "components/catalog/designercatalog.h"
#include "components/legacy/string_list_object.h"
#include "components/pro/pro_basic.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_grid.h"
#include "components/pro/pro_picture.h"

#include "engine/forms/script_form.h"
#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "languages/libraries/math_library.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/ui/bounds.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/graphics/font.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/shapes.h"
#include "platform/ui/uitypes.h"
#include "engine/values/reflected_objects.h"
#include "scriptapi/bridge/json_query.h"
#include "scriptapi/fmx/native_fmx_registry.h"
#include "scriptapi/forms/event_binding.h"
#include "scriptapi/forms/event_dispatchers.h"
#include "scriptapi/forms/form_members.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/hooks/script_api_link.h"
#include "scriptapi/legacy/legacy_global_functions.h"
#include "scriptapi/legacy/legacy_registries.h"
#include "scriptapi/legacy/script_input_query.h"
#include "scriptapi/registry/component_library.h"
#include "scriptapi/registry/member_catalog.h"
#include "scriptapi/registry/plugins.h"
#include "scriptapi/registry/script_api_export.h"
#include "scriptapi/stand_ins.h"
#include "scriptapi/system_globals.h"

#include <array>

namespace {

using B = TQuorvelRttiBridge;

// Both flags belong to the process and not to a scripter: the dispatchers and streaming classes
// they stand for are registered globally, so a second scripter finds them in place.
bool GEventDispatchersRegistered = false;
bool GStreamingClassesRegistered = false;
// Indexed directly by step number, 1 to 17, which is why there are 18 slots; slot 0 stays at zero.
std::array<int, 18> GRunCounts{};

// ---- step 2 ----

constexpr const char* kStreamingClasses[] = {
    "TQvTimer",   "TQvMotionSensor", "TQvMediaPlayer",     "TQvBitMapListAnimation", "TqvControl",  "TQvProItems",
    "TQvHttp",    "TqvMQTT",         "TqvRemoteService",   "TqvMerkatoServices",     "TqvOpenAIEngine", "TqvForm",
    "TqvGuideForm", "TqvGameForm",   "TqvStyleForm",       "TqvDrawForm",            "TqvSyntaxForm", "TqvPythonForm"};

void StreamingClassesBody() {
  RegisterDesignerCatalogClasses();
  // The form reader finds classes through the platform registry, where every described class
  // enters when it is linked; a class of the list that is described is registered again
  // (a no-op), one this program lacks is skipped.
  for (const char* name : kStreamingClasses)
    if (const TClassInfo* cls = GetClass(QLatin1String(name))) RegisterClass(cls);
}

// Fits the scripter-free body to the signature of the step table; the scripter is not used.
void StreamingClassesStep(TwsCustomScripter&) { StreamingClassesBody(); }

// ---- step 14 ----

const TTypeInfo* RttiType(int i) {
  // The index follows kRttiTypeNames. A null answer makes RttiAccessorsStep pass over the type and
  // MissingRttiTypes report its name: index 3 gives null, so "TPoint3D" is reported.
  switch (i) {
  case 0: return nullptr;  // TGestureEventInfo: declared by the UI layer but not described yet
  case 1: return TTypeOf<TRectF>::Get();
  case 2: return TTypeOf<TPointF>::Get();
  case 3: return nullptr;  // TPoint3D: no 3D types on this platform
  case 4: return nullptr;  // TValue: not a described type on this platform
  case 5: return TPath::StaticClass();
  case 6: return TTypeOf<TShiftState>::Get();
  }
  return nullptr;
}
// The order has to match the cases of RttiType. Both loops over the two stop at 7, so an eighth
// type needs a case, a name and both bounds changed.
constexpr const char* kRttiTypeNames[] = {"TGestureEventInfo", "TRectF", "TPointF", "TPoint3D",
                                          "TValue",            "TPath",  "TShiftState"};

void RttiAccessorsStep(TwsCustomScripter& s) {
  s.AddLibrary(&TwsMathLibrary::Class(), true);
  s.DefineMethod(QStringLiteral("qvRTMethod"), 2, tkVariant, nullptr, QvProc<&B::RTMethodProc>(), true, 2,
                 QStringLiteral("MethodObject:TFmxObject; MethodName:String"));
  s.DefineMethod(QStringLiteral("qvRTGetProperty"), 2, tkVariant, nullptr, QvProc<&B::RTGetPropertyProc>(), false, 2,
                 QStringLiteral("PropertyObject:TFmxObject; PropName:String"));
  s.DefineMethod(QStringLiteral("qvRTSetProperty"), 3, tkNone, nullptr, QvProc<&B::RTSetPropertyProc>(), false, 3,
                 QStringLiteral("PropertyObject:TFmxObject; PropName:String; PropValue:Variant"));
  for (int i = 0; i < 7; ++i)
    if (const TTypeInfo* t = RttiType(i)) s.DefineRecordByRTTI(t);
  for (const TClassInfo* cls : {TBounds::StaticClass(), TGradient::StaticClass(), TBrush::StaticClass()})
    s.DefineClassByRTTI(cls, QString(), kDefaultVisibilityFilter, false, roNone);
  // The font is defined by hand instead of by type information so that its Style can be added as a
  // variant property with the bridge's own getter and setter.
  TwsClass* font = s.DefineClass(TFont::StaticClass());
  font->SetProp(QStringLiteral("Style"), tkVariant, QvProc<&B::FontStyleGetProc>(),
                   QvProc<&B::FontStyleSetProc>());
}

// ---- step 16 ----

void HostFunctionsStep(TwsCustomScripter& s) {
  // The dataset class "QuorvelDataSetFromJSON" hands out, so scripts reach its members (the
  // service objects' JSON classes are not registered by this build).
  s.DefineClassByRTTI(TQvJsonQuery::StaticClass(), QString(), kDefaultVisibilityFilter, false, roInclude);
  // Shorthand for a host function without a class. An entry of kind tkClass also passes cls, as
  // QuorvelDataSetFromJSON does with the class defined just above.
  auto def = [&](const char* name, int argc, TwsTypeKind kind, TMachineProc proc, const char* text,
                 const TwsHostClass* cls = nullptr) {
    s.DefineMethod(QLatin1String(name), argc, kind, cls, proc, true, argc, QLatin1String(text));
  };
  def("QuorvelLog", 1, tkNone, QvProc<&B::QuorvelLogProc>(), "AMessage:String");
  def("QuorvelRunUnit", 1, tkNone, QvProc<&B::QuorvelRunUnitProc>(), "AUnitName:String");
  def("QuorvelSleep", 1, tkNone, QvProc<&B::QuorvelSleepProc>(), "AMilliseconds:Integer");
  def("QuorvelRunAutoTest", 1, tkNone, QvProc<&B::QuorvelRunAutoTestProc>(), "AUnitNamesCsv:String");
  def("QuorvelRunStressTest", 2, tkNone, QvProc<&B::QuorvelRunStressTestProc>(),
      "AUnitNamesCsv:String; ARepeatCount:Integer");
  def("QuorvelAskAndCall", 3, tkNone, QvProc<&B::QuorvelAskAndCallProc>(),
      "AAskStr:String; AYesProc:String; ANoProc:String");
  def("QuorvelPlatformIsMobile", 0, tkVariant, QvProc<&B::QuorvelPlatformIsMobileProc>(), "");
  def("QuorvelDataSetFromJSON", 1, tkClass, QvProc<&B::QuorvelDataSetFromJSONProc>(), "AJson:String",
      wsHostClassOf(TQvJsonQuery::StaticClass()));
  def("QvHexToColor", 1, tkInteger, QvProc<&B::QvHexToColorProc>(), "AHex:String");
  def("ShowMessage", 1, tkNone, QvProc<&B::ShowMessageProc>(), "AMessage:String");
  // A second name for ShowMessage: both run the same procedure.
  def("TaskDialogMessage", 1, tkNone, QvProc<&B::ShowMessageProc>(), "AMessage:String");
}

// ---- the table ----

TObject* NewIntersectionList(const QStringList& names, const QList<TObject*>& objects) {
  auto* list = new TQvStringList;
  // QList::value gives a null pointer past the end, so names without a matching object are added
  // with null. With 3 names and 2 objects the third entry has none, while surplus objects are
  // ignored.
  for (qsizetype i = 0; i < names.size(); ++i) list->AddWithObject(names[i], objects.value(i));
  return list;
}

// The project folder is asked for at each call, so after a change of project the next picture is
// loaded with the new folder.
bool LoadProjectPicture(const QString& source, TBitmap* bitmap) {
  return LoadBitmapFromSource(source, TQvSystemGlobals::CurrentAppFilesPath(), bitmap);
}

// False tells the caller that the target is neither a Pro image nor a Pro button; a null target
// gives False too, since the casts yield null.
bool SetProImage(TObject* target, const QString& source) {
  if (auto* image = dynamic_cast<TQvProImage*>(target)) {
    image->qvSetImage(source);
    return true;
  }
  if (auto* button = dynamic_cast<TQvProButton*>(target)) {
    button->qvSetImage(source);
    return true;
  }
  return false;
}

// On False the column and row keep the values the caller passed in, so they count only after True.
bool ProGridSelection(TObject* sender, qint32& col, qint32& row) {
  auto* grid = dynamic_cast<TQVProGrid*>(sender);
  if (!grid) return false;
  col = grid->SelectedCol();
  row = grid->SelectedRow();
  return true;
}

void Nothing(TwsCustomScripter&) {}

void CompatibilityStep(TwsCustomScripter& s) {
#ifdef QV_HAVE_ROUTINE_PLUGINS
  QvRegisterLegacyCompatibility(s);
#else
  (void)s;
#endif
}

constexpr bool kHaveRoutinePlugins =
#ifdef QV_HAVE_ROUTINE_PLUGINS
    true;
#else
    false;
#endif

// Builds a fresh table. Entries run in the order written, and they have to stay numbered from 1
// without gaps: SetStepBodyForTesting finds the built-in step 14 at index 13. A step beyond 17
// also needs a larger GRunCounts and a higher limit in StepRunCount.
std::vector<TQvRegistrationStep> MakeSteps() {
  auto step = [](int n, const char* name, std::function<void(TwsCustomScripter&)> run, bool standIn,
                 bool once = false) {
    return TQvRegistrationStep{n, QLatin1String(name), std::move(run), standIn, once};
  };
  return {
      step(1, "RegisterEventDispatchers", [](TwsCustomScripter&) { TQvEventDispatchers::Register(); }, false, true),
      step(2, "RegisterStreamingClasses", StreamingClassesStep, false, true),
      step(3, "RegisterCoreFormApi",
           [](TwsCustomScripter& s) {
             // The asset members keep the project's files in the global object's folder.
             if (!TQvFormMembers::ProjectFilesFolder) TQvFormMembers::ProjectFilesFolder = &TQvSystemGlobals::CurrentAppFilesPath;
             // Slots of grid-row kinds read the Pro grid's selection; a drawn QR code goes to the
             // global object's shared bitmap.
             if (!TQvScriptEventSlot::GridSelection) TQvScriptEventSlot::GridSelection = &ProGridSelection;
             // Hooks are filled only while they are empty, so one that a host installed earlier is
             // kept, and running the step again for another scripter changes nothing.
             if (!TQvFormMembers::NewStringList) TQvFormMembers::NewStringList = &NewIntersectionList;
             if (!TQvFormMembers::LoadPicture) TQvFormMembers::LoadPicture = &LoadProjectPicture;
             if (!TQvFormMembers::SetProImage) TQvFormMembers::SetProImage = &SetProImage;
             if (!TQvScriptEventSlot::AssignSharedBitmap)
               TQvScriptEventSlot::AssignSharedBitmap = &TQvSystemGlobals::AssignGlobalBitmap;
             // The hooks above are set first, so they are in place by the time the form members
             // are registered.
             TQvCoreFormApi::RegisterCoreFormApi(s);
           },
           false),
      step(4, "TQvNativeFmxRegistry.RegisterTo",
           [](TwsCustomScripter& s) {
             TQvNativeFmxRegistry::RegisterTo(&s);
             // It defines "TForm" again by type information: scripts keep the form API's Create.
             TQvCoreFormApi::RestoreFormCreate(s);
           },
           false),
      step(5, "RegisterLegacyJSONClasses", Nothing, true),
      step(6, "TQvLegacyCryptoRegistry.RegisterTo", Nothing, true),
      step(7, "TQvLegacySensorsRegistry.RegisterTo", Nothing, true),
      step(8, "TQvLegacyInfrastructureRegistry.RegisterTo",
           [](TwsCustomScripter& s) { TQvLegacyInfrastructureRegistry::RegisterTo(s); }, false),
      step(9, "TQvLegacyDataAccessRegistry.RegisterTo", Nothing, true),
      step(10, "TQvLegacyKitRegistry.RegisterTo", [](TwsCustomScripter& s) { TQvLegacyKitRegistry::RegisterTo(s); },
           false),
      step(11, "TQvLegacySystemRegistry.RegisterTo", [](TwsCustomScripter& s) { TQvLegacySystemRegistry::RegisterTo(s); },
           false),
      step(12, "TQvLegacyGlobalFunctions.RegisterTo", [](TwsCustomScripter& s) { TQvLegacyGlobalFunctions::RegisterTo(s); },
           false),
      step(13, "TQvLegacyCompatibility.RegisterTo", CompatibilityStep, !kHaveRoutinePlugins),
      step(14, "RegisterRttiAccessors", RttiAccessorsStep, false),
      step(15, "RegisterComponentLibrary", RegisterComponentLibrary, false),
      step(16, "RegisterHostFunctions", HostFunctionsStep, false),
      step(17, "TQvSystemGlobals.RegisterTo", [](TwsCustomScripter& s) { TQvSystemGlobals::RegisterTo(s); }, false),
  };
}

// The table is built on first use and then shared. The setters change entries in place and do not
// add or remove any, so references handed out by Steps stay valid.
std::vector<TQvRegistrationStep>& StepTable() {
  static std::vector<TQvRegistrationStep> steps = MakeSteps();
  return steps;
}

// Decides by number which steps run once per process. RunStep relies on this answer and does not
// read the table's Once value, so another once-only step needs a flag here too.
bool* OnceFlag(int number) {
  if (number == 1) return &GEventDispatchersRegistered;
  if (number == 2) return &GStreamingClassesRegistered;
  return nullptr;
}

// The run is counted before the body starts, so a body that throws is counted as well. The flag is
// set only after the body returns: a once-only step that failed is tried again at the next
// registration.
void RunStep(const TQvRegistrationStep& step, TwsCustomScripter& s) {
  bool* flag = OnceFlag(step.Number);
  if (flag && *flag) return;
  ++GRunCounts[size_t(step.Number)];
  step.Run(s);
  if (flag) *flag = true;
}

// ---- form-unit completion ----

TForm* CurrentForm(TwsVirtualMachine* m) { return dynamic_cast<TForm*>(B::CurrentTObject(m)); }

// Does nothing when the script's current object is not a form.
void FormShow(TwsVirtualMachine* m) {
  if (TForm* f = CurrentForm(m)) f->Show();
}

// Returns the form's modal result, or 0 when the current object is not a form, so the script gets
// an integer in either case.
void FormShowModal(TwsVirtualMachine* m) {
  TForm* f = CurrentForm(m);
  m->ReturnOutputArg(Variant(qint32(f ? f->ShowModal() : 0)));
}

} // namespace

// Runs the full table for one scripter; a null scripter is ignored. An exception from a step ends
// the walk, and the steps after it are not run.
void TQvScriptRegistry::RegisterTo(TwsCustomScripter* scripter) {
  if (!scripter) return;
  for (const TQvRegistrationStep& step : StepTable()) RunStep(step, *scripter);
}

const std::vector<TQvRegistrationStep>& TQvScriptRegistry::Steps() { return StepTable(); }

bool TQvScriptRegistry::EventDispatchersRegistered() { return GEventDispatchersRegistered; }
bool TQvScriptRegistry::StreamingClassesRegistered() { return GStreamingClassesRegistered; }

// Does the work of step 2 before any scripter exists. It repeats the bookkeeping of RunStep so
// that step 2 is skipped afterwards. It calls the built-in body directly, so a body put in with
// SetStepBody is not used here.
void TQvScriptRegistry::RegisterStreamingClasses() {
  if (GStreamingClassesRegistered) return;
  ++GRunCounts[2];
  StreamingClassesBody();
  GStreamingClassesRegistered = true;
}

// Numbers outside 1 to 17 give 0 instead of reading past the array.
int TQvScriptRegistry::StepRunCount(int number) {
  return number >= 1 && number <= 17 ? GRunCounts[size_t(number)] : 0;
}

QStringList TQvScriptRegistry::StreamingClassNames() {
  QStringList out;
  for (const char* n : kStreamingClasses) out << QLatin1String(n);
  return out;
}

// Lists the names that StreamingClassesBody would skip. The registry is asked at each call, so the
// answer can differ before and after registration.
QStringList TQvScriptRegistry::MissingStreamingClasses() {
  QStringList out;
  for (const char* n : kStreamingClasses)
    if (!GetClass(QLatin1String(n))) out << QLatin1String(n);
  return out;
}

// Indexes 0, 3 and 4 have no type information, so TGestureEventInfo, TPoint3D and TValue are in
// the answer.
QStringList TQvScriptRegistry::MissingRttiTypes() {
  QStringList out;
  for (int i = 0; i < 7; ++i)
    if (!RttiType(i)) out << QLatin1String(kRttiTypeNames[i]);
  return out;
}

// Lets steps 1 and 2 run again. The run counts are not cleared, so a test has to compare a count
// with its value before the reset.
void TQvScriptRegistry::ResetOnceOnlyFlagsForTesting() {
  GEventDispatchersRegistered = false;
  GStreamingClassesRegistered = false;
}

void TQvScriptRegistry::SetStepBodyForTesting(int number, std::function<void(TwsCustomScripter&)> body) {
  // A second table that is not altered, kept as the source for restoring bodies after StepTable
  // has been changed.
  static const std::vector<TQvRegistrationStep> originals = MakeSteps();
  for (TQvRegistrationStep& step : StepTable())
    if (step.Number == number) step.Run = body ? std::move(body) : originals[size_t(number - 1)].Run;
}

void TQvScriptRegistry::SetStepBody(int number, std::function<void(TwsCustomScripter&)> body) {
  if (!body) return;
  for (TQvRegistrationStep& step : StepTable())
    if (step.Number == number) {
      step.Run = std::move(body);
      step.IsStandIn = false;
    }
}

// Gives a form class its show methods for scripts. A null scripter, a blank name or a class the
// scripter does not know ends the call without an error.
void TQvScriptRegistry::RegisterFormShowMethods(TwsCustomScripter* scripter, const QString& className) {
  if (!scripter) return;
  QString t = className;
  while (!t.isEmpty() && t[0].unicode() <= 32) t.remove(0, 1);
  while (!t.isEmpty() && t.back().unicode() <= 32) t.chop(1);
  // Characters up to code 32 were stripped above, so a name made only of spaces, tabs or line
  // breaks counts as blank.
  if (t.isEmpty()) return;
  TwsClass* cls = scripter->ClassByName(className);
  if (!cls) return;
  // Each method is added only when the class has none of that name, so an existing Show is kept
  // and a repeated call adds no duplicates.
  if (!cls->Methods().MethodByName(QStringLiteral("Show")))
    cls->DefineMethod(QStringLiteral("Show"), 0, tkNone, nullptr, QvProc<&FormShow>(), false);
  if (!cls->Methods().MethodByName(QStringLiteral("ShowModal")))
    cls->DefineMethod(QStringLiteral("ShowModal"), 0, tkInteger, nullptr, QvProc<&FormShowModal>(), false);
  if (!cls->Methods().MethodByName(QStringLiteral("TaskDialogMessage")))
    cls->DefineMethod(QStringLiteral("TaskDialogMessage"), 1, tkNone, nullptr, QvProc<&B::ShowMessageProc>(), false,
                      1, QStringLiteral("AMessage:String"));
}

// Fills the shared link object, whose callers hold references and plain components; the lambdas
// adapt these to the pointers and form types expected here. Calling it again assigns the same
// targets.
void QvInstallScriptApiLink() {
  TQvScriptApiLink& link = TQvScriptApiLink::Instance();
  link.RegisterTo = [](TwsCustomScripter& s) { TQvScriptRegistry::RegisterTo(&s); };
  link.RegisterFormShowMethods = [](TwsCustomScripter& s, const QString& c) {
    TQvScriptRegistry::RegisterFormShowMethods(&s, c);
  };
  link.SaveScriptApiJson = [](TwsCustomScripter& s, const QString& fileName) { SaveScriptApiJson(s, fileName); };
  link.SetProjectIdentity = &TQvSystemGlobals::SetProjectIdentity;
  link.SetUserIdentity = &TQvSystemGlobals::SetUserIdentity;
  link.ResetProjectState = &TQvSystemGlobals::ResetProjectState;
  // A component that is not a form turns into a null pointer in the cast and is passed on as such.
  link.PushFormNavHistory = [](TComponent* form) {
    TQvFormNavigation::PushFormNavHistory(dynamic_cast<TForm*>(form));
  };
  // The action is passed by reference, so the close procedure can change what the caller does
  // next.
  link.ScriptFormCloseProc = [](TComponent* form, int& action) { TQvFormNavigation::ScriptFormCloseProc(form, action); };
  link.ReloadActiveFormData = [] { return TQvFormNavigation::ReloadActiveFormData(); };
  link.HasOpenScriptForm = &TQvFormNavigation::HasOpenScriptForm;
  link.ScriptInputQuery = [](const QString& caption, const QString& prompt, QString& value) {
    return ScriptInputQuery(caption, prompt, value);
  };
}
