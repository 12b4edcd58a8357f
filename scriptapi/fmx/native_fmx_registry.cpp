#include "scriptapi/fmx/native_fmx_registry.h"

#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "platform/typeinfo/classinfo.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"
#include "scriptapi/registry/plugins.h"
#include "platform/ui/form.h"

namespace {

struct Entry {
  const char* ClassName;
  const char* ScriptName;
};

// Items 1 and 3 of the list.
constexpr Entry kFirst[] = {{"TForm", "TForm"}, {"TComponent", "TComponent"}, {"TComponent", "TqvComponent"},
                            {"TPersistent", "TPersistent"}};
constexpr const char* kControls[] = {
    "TButton",   "TEdit",         "TLabel",         "TImage",        "TMemo",
    "TCheckBox", "TRadioButton",  "TListBox",       "TComboEdit",    "TGrid",
    "TColumn",   "TListView",     "TListViewItem",  "TListItemText", "TTextObjectAppearance",
    "TAppearanceListViewItems",   "TCircle",        "TRectangle",    "TBitmap",
    "TMultiResBitmap", "TMediaPlayer", "TCanvas",   "TBitmapListAnimation", "TTextSettings",
    "TPathData", "TFmxChildrenList", "TTouchManager", "TStringList", "TStrings"};
constexpr const char* kData[] = {"TStream",        "TBytesStream",         "TFileStream",   "TMemoryStream",
                                 "TDataSource",    "TDataSet",             "TField",        "TBlobField",
                                 "TBindingsList",  "TBindSourceDB",        "TLinkGridToDataSource",
                                 "TIdHTTPRequest", "TApplication",         "TStyleBook",    "TBrushObject",  "TOrientationSensor",
                                 "TCustomOrientationSensor", "TJSONArray", "TJSONObject",   "TJSONValue"};

TwsClass* Define(TwsCustomScripter& s, const char* className, const char* scriptName) {
  const TClassInfo* cls = GetClass(QLatin1String(className));
  if (!cls) return nullptr;
  return s.DefineClassByRTTI(cls, QLatin1String(scriptName), kDefaultVisibilityFilter, false, roInclude);
}

void AddVisible(TwsClass* cls) {
  if (!cls) return;
  cls->SetProp(QStringLiteral("Visible"), tkEnumeration, QvProc<&TQuorvelRttiBridge::ComponentVisibleGetProc>(),
                  QvProc<&TQuorvelRttiBridge::ComponentVisibleSetProc>());
}

} // namespace

void TQvNativeFmxRegistry::RegisterTo(TwsCustomScripter* scripter) {
  if (!scripter) return;
  TwsCustomScripter& s = *scripter;
  // Referenced so the linker keeps the form class the list starts with.
  (void)TForm::StaticClass();
  for (const Entry& e : kFirst) Define(s, e.ClassName, e.ScriptName);
  AddVisible(s.ClassByName(QStringLiteral("TComponent")));
  AddVisible(s.ClassByName(QStringLiteral("TqvComponent")));
  for (const char* name : kControls) Define(s, name, name);
#ifdef QV_HAVE_ROUTINE_PLUGINS
  QvRegisterNativeStringLists(s);
#endif
  for (const char* name : kData) Define(s, name, name);
}

QStringList TQvNativeFmxRegistry::ClassNames() {
  QStringList out;
  for (const Entry& e : kFirst) out << QLatin1String(e.ClassName);
  for (const char* n : kControls) out << QLatin1String(n);
  for (const char* n : kData) out << QLatin1String(n);
  return out;
}

QStringList TQvNativeFmxRegistry::MissingClasses() {
  QStringList out;
  for (const QString& n : ClassNames())
    if (!GetClass(n) && !out.contains(n)) out << n;
  return out;
}
