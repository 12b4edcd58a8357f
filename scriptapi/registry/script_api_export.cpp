/*
 * Turns the classes registered in a scripter into one JSON document and can save it to a file.
 * BuildScriptApiJson filters the registered classes through ExportedClass and hands each accepted
 * one to TApiBuilder::Class, which merges the registration entry with the native type information
 * and, except for forms, with values read from a temporary instance. Property and Children call
 * each other to describe nested objects; the level number and the FExpanding stack keep that
 * recursion finite. IsInspectorProperty and ShouldExpandChildren decide by name, parent property
 * and class flags what is listed and what is opened. GProbing is raised for the whole build, so
 * components created meanwhile can ask QvScriptApiProbing about it.
 */
#include "scriptapi/registry/script_api_export.h"

#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "platform/json/json_value.h"
#include "platform/json/json_writer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/typeinfo/object.h"
#include "platform/typeinfo/typeinfo.h"
#include "platform/typeinfo/value.h"

#include <QSaveFile>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A depth rather than a flag: if builds were nested, the end of the inner one would not switch
// probing off for the outer one.
int GProbing = 0;
// The function-local static is constructed on first use, so the observer can be set during static
// initialisation of another unit. Returning a reference lets the setter assign through it.
std::function<void(const TObject*)>& ProbeObserver() {
  static std::function<void(const TObject*)> observer;
  return observer;
}

// The destructor lowers the count on every way out, including an exception thrown while a class is
// being described.
struct TProbeScope {
  TProbeScope() { ++GProbing; }
  ~TProbeScope() { --GProbing; }
};

using TParent = std::optional<QString>;

bool SameText(const QString& a, const char* b) { return QString::compare(a, QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Ignores case, as SameText does; use InListExact where spelling must match in case too.
bool InList(const QString& name, std::initializer_list<const char*> list) {
  for (const char* s : list)
    if (SameText(name, s)) return true;
  return false;
}

// Case-sensitive counterpart of InList. Class uses it to drop registered names, so "Data" is
// dropped there while "data" would pass on to the later tests.
bool InListExact(const QString& name, std::initializer_list<const char*> list) {
  for (const char* s : list)
    if (name == QLatin1String(s)) return true;
  return false;
}

// A top-level property has no parent (nullopt) and therefore matches no list.
bool ParentIs(const TParent& parent, std::initializer_list<const char*> list) {
  return parent && InList(*parent, list);
}

// ---- name lists ----

constexpr std::initializer_list<const char*> kExcluded = {
    "ComObject",   "ComponentCount",      "ComponentIndex",        "ComponentState",       "ComponentStyle",
    "DesignInfo",  "VCLComObject",        "Observers",             "Components",           "Root",
    "Stored",      "ChildrenCount",       "Children",              "Data",                 "Index",
    "ActionClient", "ClipChildren",       "ClipParent",            "EnableDragHighlight",  "CanParentFocus",
    "DisableFocusEffect", "TouchTargetExpansion", "HelpType",      "HelpKeyword",          "HelpContext",
    "StylesData",  "Action",              "ControlType",           "StyledSettings",       "TintObject",
    "IconTintObject"};
// IsInspectorProperty tests this list first, so it overrules kShown and the parent rules. OnChange
// can still appear as an event, because Class sorts events out before it asks that function.
constexpr std::initializer_list<const char*> kNeverShown = {"BackColor", "OnChange", "Parent", "Owner",    "Canvas",
                                                            "Bitmap",    "Gradient", "Resource", "ImageLink"};
// Matched by name alone, ignoring case, so a method that a class registers itself under one of
// these names is left out too.
constexpr std::initializer_list<const char*> kRootMethods = {
    "Create",      "Destroy",       "Free",        "NewInstance",  "FreeInstance",       "InitInstance",
    "CleanupInstance", "AfterConstruction", "BeforeDestruction", "DefaultHandler", "SafeCallException",
    "InheritsFrom", "ClassInfo",    "ClassName",   "ClassParent",  "ClassType",          "InstanceSize",
    "MethodAddress", "MethodName",  "QualifiedClassName", "UnitName", "UnitScope",       "ToString"};
// A registered event whose name is not here is dropped from the document altogether, not moved to
// the properties.
constexpr std::initializer_list<const char*> kEvents = {
    "OnClick", "OnDblClick", "OnChange", "OnChangeTracking", "OnSwitch", "OnItemClick", "OnCellClick", "OnCellDblClick",
    "OnMouseDown", "OnMouseUp", "OnEnter", "OnExit", "OnResize", "OnKeyDown", "OnKeyUp"};
// The last resort of IsInspectorProperty, for top-level properties and for parents without a rule
// of their own. An earlier rule wins: ListType stands here but shows only for classes with the
// ListView flag.
constexpr std::initializer_list<const char*> kShown = {
    "Name", "Caption", "ClientWidth", "ClientHeight", "Position", "WindowState", "BorderStyle", "Text", "Visible",
    "Enabled", "Opacity", "HitTest", "Align", "Anchors", "Width", "Height", "Margins", "Padding", "TextPrompt",
    "ReadOnly", "QvTagInt", "QvTagStr", "QvTag", "KxTag", "Thickness", "Fill", "Stroke", "WordWrap", "Trimming",
    "TextSettings", "qvProSettings", "IsChecked", "ItemIndex", "ListType", "Selected", "PictureSourcePath",
    "Password", "IsPassword", "MaxLength", "KeyboardType", "FieldType", "FilterChar", "CharCase", "TextAlign",
    "VertTextAlign", "qvBarcodeReader", "Date", "DateValue", "DateFormat", "URL", "ColumnCount", "RowCount",
    "FixedRows", "FixedColumns", "DefaultRowHeight", "AutoSize", "AutoResize", "ChartType", "ChartTitle",
    "XAxisText", "ChartItemsValue", "ChartItemText", "FormatLabel", "XValuesAngle", "JustifyText", "Picture",
    "FileName"};
// A property of one of these types may be opened whatever its name is, provided the earlier
// refusals in ShouldExpandChildren let it through.
constexpr std::initializer_list<const char*> kSettingsClasses = {"TQvProSettings", "TQvProButtonSettings",
                                                                 "TQvProListViewSettings"};

// ---- classes ----

struct TFlags {
  // The flags are computed once per exported class and passed down unchanged, so at every nesting
  // depth they describe that class and not the nested object.
  bool Pro = false;
  bool ListView = false;
  bool Edit = false;
  bool Image = false;
};

// Walks from the class itself up to the root and compares names, so a class matches its own name
// as well as that of an ancestor. A null class gives false.
bool ChainHas(const TClassInfo* cls, std::initializer_list<const char*> names) {
  for (const TClassInfo* c = cls; c; c = c->ClassParent())
    if (InList(c->ClassName(), names)) return true;
  return false;
}

bool IsFormClass(const TClassInfo* cls) { return ChainHas(cls, {"TCommonCustomForm", "TCustomForm", "TForm"}); }

TFlags FlagsOf(const TClassInfo* cls) {
  TFlags f;
  f.Pro = ChainHas(cls, {"TQvProVisualControl"});
  f.ListView = ChainHas(cls, {"TQvProListView", "TqvListView"});
  f.Edit = ChainHas(cls, {"TQvProEdit", "TqvEdit", "TQvMemo", "TQVProMemo"});
  f.Image = ChainHas(cls, {"TQvProImage", "TQvImage"});
  return f;
}

// ---- the rules ----

bool IsInspectorProperty(const QString& name, const TParent& parent, const TFlags& f) {
  if (InList(name, kNeverShown)) return false;
  // Applies to the top level only; below a parent these names go on to the parent's own rule.
  if (f.Pro && !parent &&
      InList(name, {"Fill", "Stroke", "Corners", "XRadius", "YRadius", "CornerType", "qvTextSettings", "TextSettings",
                    "Caption", "Size", "Left", "Top"}))
    return false;
  // Decided by the class flag alone, whatever the parent is.
  if (InList(name, {"HasError", "ErrorText", "ContentMarginsLeft", "ContentMarginsTop", "ContentMarginsRight",
                    "ContentMarginsBottom"}))
    return f.Edit;
  if (InList(name, {"ListType", "ViewType", "ColCount", "ItemHeight", "ItemWidth", "ItemSpace"})) return f.ListView;
  // A parent in this list has its own set of permitted members and never reaches kShown. Under
  // "Position", for instance, X is accepted but Width is refused, although Width is shown at the
  // top level.
  if (parent && InList(*parent, {"qvProSettings", "ProSettings", "TextSettings", "qvTextSettings", "Font", "Position",
                                 "Margins", "Padding", "Fill", "Stroke", "Picture", "Properties"})) {
    const QString& p = *parent;
    if (InList(p, {"qvProSettings", "ProSettings"})) {
      if (SameText(name, "TextSettings")) return false;
      if (InList(name, {"ViewType", "ColCount", "ItemHeight", "ItemWidth", "ItemSpace"})) return f.ListView;
      if (InList(name, {"PictureAutoFit", "PictureStretch"})) return f.Image;
      return true;
    }
    if (SameText(p, "Fill")) return InList(name, {"Color", "Kind"});
    if (SameText(p, "Stroke")) return InList(name, {"Color", "Kind", "Thickness"});
    if (SameText(p, "Position")) return InList(name, {"X", "Y"});
    if (InList(p, {"Margins", "Padding"})) return InList(name, {"Left", "Top", "Right", "Bottom"});
    if (SameText(p, "Font")) return InList(name, {"Family", "Size", "Style", "Name"});
    if (SameText(p, "Picture")) return InList(name, {"FileName", "Url"});
    if (SameText(p, "Properties")) return InList(name, {"Picture", "AutoSize"});
    return true;  // TextSettings, qvTextSettings
  }
  return InList(name, kShown);
}

// Being listed and being opened are separate decisions: a refusal here leaves the property in the
// document without a "children" key. Opening also requires that the property is listed, which is
// why IsInspectorProperty is asked again.
bool ShouldExpandChildren(const QString& name, const TParent& parent, const QString& typeName, const TFlags& f) {
  if (InList(name, {"ProSettings", "SelfOwnMaterial", "Size", "Scale", "RotationCenter"})) return false;
  const bool settingsType = InList(typeName, kSettingsClasses);
  if (SameText(name, "Properties") && settingsType) return false;
  // There is no parent test here, so for a Pro class "Fill" under "qvProSettings" is listed as a
  // single entry without its Color and Kind.
  if (f.Pro && InList(name, {"Fill", "Stroke", "qvTextSettings", "TextSettings"})) return false;
  if (SameText(name, "TextSettings") && ParentIs(parent, {"qvProSettings", "ProSettings"})) return false;
  if (!IsInspectorProperty(name, parent, f)) return false;
  return InList(name, {"qvProSettings", "Position", "Margins", "Padding", "Fill", "Stroke", "TextSettings", "Font",
                       "Picture", "Properties"}) ||
         settingsType ||
         InList(typeName, {"TQvTextSettings", "TQvFontSettings", "TQvProImagePicture", "TQvProImageProperties",
                           "TBounds", "TPosition", "TBrush", "TStrokeBrush", "TFont", "TTextSettings"});
}

// First filter for members of a nested object; Property applies the inspector rules afterwards.
// Unreadable members, events and the excluded names go first, so the FontStyle exception below
// cannot bring any of them back.
bool IsNestedProperty(const TPropertyInfo* p, const TParent& parent) {
  if (!p->IsReadable()) return false;
  if (InList(p->Name, kExcluded) || InList(p->Name, kNeverShown)) return false;
  if (p->Kind() == TTypeKind::tkMethod) return false;
  if (p->Name.startsWith(QLatin1String("On"))) return false;
  // Accepted whatever its visibility, whereas other members must be published.
  if (SameText(p->Name, "FontStyle") && ParentIs(parent, {"qvProSettings", "ProSettings"})) return true;
  return p->Visibility == TMemberVisibility::mvPublished;
}

// ---- values ----

bool IsStringKind(TTypeKind k) {
  return k == TTypeKind::tkString || k == TTypeKind::tkLString || k == TTypeKind::tkWString ||
         k == TTypeKind::tkUString;
}

bool IsOrdinalKind(TTypeKind k) {
  return k == TTypeKind::tkInteger || k == TTypeKind::tkChar || k == TTypeKind::tkWChar ||
         k == TTypeKind::tkEnumeration || k == TTypeKind::tkSet || k == TTypeKind::tkInt64;
}

// The text form used for both default keys. An empty result can mean no value, no type, a kind
// without a text form such as a class, or a string that really is empty; AddDefaults tells the
// last case apart by the type's kind.
QString ValueText(const TValue& v, const TTypeInfo* type) {
  if (v.IsEmpty() || !type) return QString();
  switch (type->Kind()) {
  case TTypeKind::tkInteger:
  case TTypeKind::tkInt64:
    // Eight upper-case hex digits with leading zeros. The cast to 32 bits makes a negative ordinal
    // come out as its bit pattern: -16776961 and 4278190335 both give "#FF0000FF".
    if (SameText(type->Name(), "TAlphaColor"))
      return u'#' + QStringLiteral("%1").arg(quint32(v.AsOrdinal()), 8, 16, QLatin1Char('0')).toUpper();
    return QString::number(v.AsOrdinal());
  case TTypeKind::tkChar:
  case TTypeKind::tkWChar: return QString(QChar(char16_t(v.AsOrdinal())));
  case TTypeKind::tkEnumeration: {
    const auto* e = static_cast<const TEnumTypeInfo*>(type);
    if (e->IsBoolean()) return v.AsOrdinal() ? QStringLiteral("True") : QStringLiteral("False");
    return e->NameOf(v.AsOrdinal());
  }
  // The invariant settings keep the decimal separator independent of the user's locale, so the
  // document is the same on each machine.
  case TTypeKind::tkFloat: return FloatToStr(v.AsFloat(), TFormatSettings::Invariant());
  case TTypeKind::tkString:
  case TTypeKind::tkLString:
  case TTypeKind::tkWString:
  case TTypeKind::tkUString: return v.AsString();
  case TTypeKind::tkSet: {
    const quint32 mask = quint32(v.AsOrdinal());
    const auto* set = static_cast<const TSetTypeInfo*>(type);
    const TOrdinalTypeInfo* element = set->ElementType();
    const auto* e = element && element->Kind() == TTypeKind::tkEnumeration
                        ? static_cast<const TEnumTypeInfo*>(element)
                        : nullptr;
    // Bit 0 stands for the lowest element value, so the value is the bit number plus that minimum.
    // With a non-enumerated element type, mask 5 (bits 0 and 2) gives "[0,2]" for a minimum of 0
    // and "[1,3]" for a minimum of 1; an empty mask gives "[]".
    const qint64 low = element ? element->MinValue() : 0;
    QStringList names;
    for (int bit = 0; bit < 32; ++bit)
      if (mask & (1u << bit)) names << (e ? e->NameOf(low + bit) : QString::number(low + bit));
    return u'[' + names.join(u',') + u']';
  }
  default: return QString();
  }
}

// Gives the enumeration whose names are the permitted values: the type itself, or the element type
// of a set, in which case isSet becomes true. Booleans give null, so they get no value list. isSet
// is written on every path, so the caller may rely on it after a null result too.
const TEnumTypeInfo* AllowedEnum(const TTypeInfo* type, bool& isSet) {
  isSet = false;
  if (!type) return nullptr;
  if (type->Kind() == TTypeKind::tkEnumeration) {
    const auto* e = static_cast<const TEnumTypeInfo*>(type);
    return e->IsBoolean() || e->Name() == QLatin1String("Boolean") ? nullptr : e;
  }
  if (type->Kind() == TTypeKind::tkSet) {
    const TOrdinalTypeInfo* el = static_cast<const TSetTypeInfo*>(type)->ElementType();
    if (el && el->Kind() == TTypeKind::tkEnumeration) {
      const auto* e = static_cast<const TEnumTypeInfo*>(el);
      if (e->IsBoolean() || e->Name() == QLatin1String("Boolean")) return nullptr;
      isSet = true;
      return e;
    }
  }
  return nullptr;
}

void AddAllowedValues(JsonObject& out, const TTypeInfo* type) {
  bool isSet = false;
  const TEnumTypeInfo* e = AllowedEnum(type, isSet);
  if (!e) return;
  JsonArray* values = out.AddArray(QStringLiteral("allowedValues"));
  // Both bounds are included: an enumeration from 0 to 2 yields three names, in ordinal order. For
  // a set these are the single elements, not their combinations.
  for (qint64 v = e->MinValue(); v <= e->MaxValue(); ++v) values->AddString(e->NameOf(v));
  out.AddString(QStringLiteral("selectionMode"), isSet ? QStringLiteral("multiple") : QStringLiteral("single"));
}

// Decides whether the value also gets the "dfmDefault" key. The tests run from general refusals to
// special cases, and the comparison with the declared default comes last.
bool WantsDfmDefault(const QString& text, const TPropertyInfo* p, const TObject* holder, const TParent& parent,
                     const TValue& value) {
  if (text.isEmpty()) return false;
  if (ParentIs(parent, {"qvProSettings", "ProSettings", "TextSettings", "qvTextSettings", "Font", "Fill", "Stroke",
                        "Picture", "Properties"}))
    return false;
  // Stands before the size and position rules, so a Width or Position.X of 0 gets no key, while a
  // Width of 120 gets one without a look at the declared default.
  if (InList(text, {"0", "False", "[]", "None", "#00000000"})) return false;
  if (!parent && InList(p->Name, {"Width", "Height"})) return true;
  if (parent && SameText(*parent, "Position") && InList(p->Name, {"X", "Y"})) return true;
  if (!holder) return false;
  // Looked up again in the holder's actual class, so visibility, storage and default are taken
  // from what that class declares, not from the property record passed in.
  const TPropertyInfo* published = holder->ClassType()->FindProperty(p->Name);
  if (!published || published->Visibility != TMemberVisibility::mvPublished || !published->IsStored(holder))
    return false;
  // With a declared default of 5, a value of 5 is left out and 7 is kept. A stored property
  // without a declared default, or of a kind that is not ordinal, is kept whatever its value is.
  if (published->Type && IsOrdinalKind(published->Type->Kind()) && published->HasDefault)
    return VarToInt64(published->Default) != value.AsOrdinal();
  return true;
}

// Reads the value from the live object and adds the keys it justifies. objectType is set only when
// the value is a non-null object, to its actual class; otherwise it stays empty and the caller
// falls back to the declared class.
void AddDefaults(JsonObject& out, const TPropertyInfo* p, const TObject* holder, const TParent& parent,
                 std::optional<const TClassInfo*>* objectType) {
  try {
    const TValue value = p->GetValue(holder);
    const QString text = ValueText(value, p->Type);
    // An empty string is a real default and is written as such; for other kinds an empty text
    // means there is nothing to tell, so the key is omitted.
    if (!text.isEmpty() || (p->Type && IsStringKind(p->Type->Kind())))
      out.AddString(QStringLiteral("default"), text);
    if (WantsDfmDefault(text, p, holder, parent, value)) out.AddString(QStringLiteral("dfmDefault"), text);
    if (objectType && value.Kind() == TTypeKind::tkClass && value.AsObject())
      *objectType = value.AsObject()->ClassType();
  } catch (...) {
    // A value that cannot be read leaves the keys out.
  }
}

// ---- the builder ----

class TApiBuilder {
public:
  // Describes one property, or returns null when the inspector rules refuse it, which callers must
  // check. The holder may be null: the entry then has type, permitted values and possibly
  // children, but no defaults.
  std::unique_ptr<JsonObject> Property(const TPropertyInfo* p, TObject* holder, const TParent& parent, int level,
                                       const TFlags& f) {
    if (!IsInspectorProperty(p->Name, parent, f)) return nullptr;
    auto out = std::make_unique<JsonObject>();
    out->AddString(QStringLiteral("name"), p->Name);
    const QString typeName = p->Type ? p->Type->Name() : QString();
    out->AddString(QStringLiteral("type"), typeName);
    out->AddBoolean(QStringLiteral("writable"), p->IsWritable());
    AddAllowedValues(*out, p->Type);
    std::optional<const TClassInfo*> objectType;
    TObject* value = nullptr;
    if (holder && p->IsReadable()) {
      AddDefaults(*out, p, holder, parent, &objectType);
      if (objectType) value = ObjectValue(p, holder);
    }
    // Without an object to ask, as with a form or a null value, the declared class still allows
    // the children to be described.
    if (!objectType && p->Type && p->Type->Kind() == TTypeKind::tkClass) objectType = p->PropertyClass();
    // Top-level properties have level 0 and their children level 1, so members at level 4 are
    // still listed but no longer opened.
    if (level < 4 && objectType && *objectType && ShouldExpandChildren(p->Name, parent, typeName, f)) {
      auto children = Children(value, *objectType, level + 1, p->Name, f);
      if (!children->IsEmpty()) out->Add(QStringLiteral("children"), std::move(children));
    }
    return out;
  }

  // Lists the members of a nested object. With an object its actual class is used; with null the
  // given class is used and the entries carry no values. An empty array is a normal result, and
  // callers then omit the "children" key.
  std::unique_ptr<JsonArray> Children(TObject* object, const TClassInfo* declared, int level, const QString& parent,
                                      const TFlags& f) {
    auto out = std::make_unique<JsonArray>();
    if (level > 4) return out;
    // An object already being described further up, such as a probe reached again through one of
    // its own members, gives an empty list; without this test a cycle would be repeated down to
    // the level limit.
    if (object && std::find(FExpanding.begin(), FExpanding.end(), object) != FExpanding.end()) return out;
    if (object) FExpanding.push_back(object);
    const TClassInfo* type = object ? object->ClassType() : declared;
    QSet<QString> emitted;
    for (const TPropertyInfo* p : type->Properties()) {
      // A name is marked only after passing the filter, so an unpublished declaration does not
      // block a published one of the same name met later.
      if (!IsNestedProperty(p, parent) || emitted.contains(p->Name)) continue;
      emitted.insert(p->Name);
      if (auto child = Property(p, object, parent, level, f)) out->Add(std::move(child));
    }
    if (object) FExpanding.pop_back();
    return out;
  }

  // Works in two passes that share the emitted set: first the native properties (all suitable ones
  // for a form, just Name for other classes), then the registered ones. A name written in the
  // first pass is therefore not repeated in the second.
  std::unique_ptr<JsonObject> Class(const TwsClass& entry, const TClassInfo* cls) {
    QSet<QString> emitted;
    const bool isForm = IsFormClass(cls);
    std::unique_ptr<TObject> probe;
    // Forms are not instantiated; AddFormDefaults supplies fixed values for them instead. If a
    // constructor throws, the probe stays null and the class is still described from its type
    // information.
    if (!isForm && cls->InheritsFrom(QStringLiteral("TComponent"))) {
      try {
        probe.reset(cls->CreateInstance(nullptr));
      } catch (...) {
        // Described without the values a probe would give.
      }
    }
    if (probe) {
      // The probe is the bottom of the stack, so members pointing back to it are not opened.
      FExpanding.push_back(probe.get());
      if (ProbeObserver()) ProbeObserver()(probe.get());
    }
    const TFlags f = FlagsOf(cls);

    auto out = std::make_unique<JsonObject>();
    out->AddString(QStringLiteral("name"), entry.Name());
    out->AddString(QStringLiteral("ancestor"), entry.AncestorName());
    JsonArray* props = out->AddArray(QStringLiteral("properties"));
    JsonArray* events = out->AddArray(QStringLiteral("events"));
    JsonArray* methods = out->AddArray(QStringLiteral("methods"));

    for (const TPropertyInfo* p : cls->Properties()) {
      if (!p->IsReadable() || p->Visibility != TMemberVisibility::mvPublished || emitted.contains(p->Name)) continue;
      if (!isForm && p->Name != QLatin1String("Name")) continue;
      if (!IsInspectorProperty(p->Name, std::nullopt, f)) continue;
      emitted.insert(p->Name);
      auto json = Property(p, isForm ? nullptr : probe.get(), std::nullopt, 0, f);
      if (!json) continue;
      if (isForm) AddFormDefaults(*json);
      props->Add(std::move(json));
    }

    const TwsProperties& registered = entry.Properties();
    for (int i = 0; i < registered.Count(); ++i) {
      const TwsProperty& rp = *registered[i];
      const QString& name = rp.Name();
      if (InListExact(name, kExcluded) || emitted.contains(name)) continue;
      emitted.insert(name);
      const TPropertyInfo* native = cls->FindProperty(name);
      const QString typeName = RegisteredTypeName(rp, native);
      // This branch must precede the visibility and inspector tests: events need no native
      // counterpart, and OnChange would be refused by kNeverShown.
      if (rp.DataType() == tkMethod || name.startsWith(QLatin1String("On"))) {
        if (!InList(name, kEvents)) continue;
        JsonObject* e = events->AddObject();
        e->AddString(QStringLiteral("name"), name);
        e->AddString(QStringLiteral("type"), typeName);
        e->AddBoolean(QStringLiteral("writable"), rp.Writeable());
        continue;
      }
      // A native property that is not published hides the registered one. With no native property
      // at all the entry stays, but holds only name, type and writable.
      if (native && native->Visibility != TMemberVisibility::mvPublished) continue;
      if (!IsInspectorProperty(name, std::nullopt, f)) continue;
      JsonObject* po = props->AddObject();
      po->AddString(QStringLiteral("name"), name);
      po->AddString(QStringLiteral("type"), typeName);
      po->AddBoolean(QStringLiteral("writable"), rp.Writeable());
      if (!native) continue;
      AddAllowedValues(*po, native->Type);
      std::optional<const TClassInfo*> objectType;
      TObject* value = nullptr;
      if (probe && native->IsReadable()) {
        AddDefaults(*po, native, probe.get(), std::nullopt, &objectType);
        if (objectType) value = ObjectValue(native, probe.get());
      }
      if (!objectType && native->Type && native->Type->Kind() == TTypeKind::tkClass)
        objectType = native->PropertyClass();
      if (objectType && *objectType && ShouldExpandChildren(name, std::nullopt, typeName, f)) {
        // This pass builds its entry here instead of calling Property, because type name and
        // writability come from the registration. Level 1 is what Property would pass for a
        // top-level entry, so both passes nest equally deep.
        auto children = Children(value, *objectType, 1, name, f);
        if (!children->IsEmpty()) po->Add(QStringLiteral("children"), std::move(children));
      }
    }

    const TwsMethods& ms = entry.Methods();
    for (int i = 0; i < ms.Count(); ++i)
      if (!InList(ms[i]->Name(), kRootMethods)) methods->Add(Method(*ms[i]));

    // Taken off before the probe is freed at the end of this method, so the stack, which outlives
    // the call, keeps no pointer to it.
    if (probe) FExpanding.pop_back();
    return out;
  }

private:
  // Fetches the object once AddDefaults has found its class. If this read throws, null makes
  // Children describe that class without values.
  static TObject* ObjectValue(const TPropertyInfo* p, TObject* holder) {
    try {
      return p->GetValue(holder).AsObject();
    } catch (...) {
      return nullptr;
    }
  }

  // The registered type name wins over the native one; the result is empty when neither is known.
  static QString RegisteredTypeName(const TwsProperty& rp, const TPropertyInfo* native) {
    const QString declared = rp.PropTypeName();
    if (!declared.isEmpty()) return declared;
    if (native && native->Type) return native->Type->Name();
    return QString();
  }

  // The entry must already contain "name", since the result of Find is used unchecked; Property
  // adds that key first. ClientWidth, ClientHeight and Position get both keys, WindowState and
  // BorderStyle only "default".
  static void AddFormDefaults(JsonObject& p) {
    const QString name = p.Find(QStringLiteral("name"))->AsString();
    struct TDefault {
      const char* Name;
      const char* Value;
      bool Dfm;
    };
    static constexpr TDefault kDefaults[] = {{"ClientWidth", "707", true},
                                             {"ClientHeight", "760", true},
                                             {"Position", "ScreenCenter", true},
                                             {"WindowState", "wsNormal", false},
                                             {"BorderStyle", "Sizeable", false}};
    for (const TDefault& d : kDefaults) {
      if (!SameText(name, d.Name)) continue;
      p.Set(QStringLiteral("default"), std::make_unique<JsonString>(QLatin1String(d.Value)));
      if (d.Dfm) p.Set(QStringLiteral("dfmDefault"), std::make_unique<JsonString>(QLatin1String(d.Value)));
    }
  }

  static std::unique_ptr<JsonObject> Method(const TwsMethod& m) {
    auto out = std::make_unique<JsonObject>();
    out->AddString(QStringLiteral("name"), m.Name());
    QString result = m.ResultTypeName();
    // Without a result type name, a result kind of tkNone becomes "void" and other kinds are given
    // by their kind name.
    if (result.isEmpty())
      result = m.ResultDataType() == tkNone ? QStringLiteral("void") : TypeKindName(TTypeKind(m.ResultDataType()));
    out->AddString(QStringLiteral("returnType"), result);
    out->AddBoolean(QStringLiteral("classMethod"), m.IsClassMethod());
    JsonArray* params = out->AddArray(QStringLiteral("parameters"));
    const TwsDataDefs& defs = m.ArgDefs();
    for (int i = 0; i < m.ArgCount(); ++i) {
      // The argument count leads, not the list of definitions: an argument beyond that list is
      // still written, with a name such as "Arg3" for index 2 and an empty type.
      const TwsDataDef* d = i < defs.Count() ? &defs.GetItem(i) : nullptr;
      JsonObject* p = params->AddObject();
      p->AddString(QStringLiteral("name"), d && !d->Name().isEmpty() ? d->Name() : QStringLiteral("Arg%1").arg(i + 1));
      QString type;
      if (d) type = !d->DataTypeName().isEmpty() ? d->DataTypeName() : TypeKindName(TTypeKind(d->DataType()));
      p->AddString(QStringLiteral("type"), type);
      p->AddBoolean(QStringLiteral("byRef"), m.IsByRefArg(quint8(i)) || (d && d->Modifier() == moVar));
      // Optional arguments are the last ones: with 3 arguments, 1 of them optional, the limit is 2
      // and just index 2 is marked.
      p->AddBoolean(QStringLiteral("optional"), i >= m.ArgCount() - m.DefArgCount());
      if (d && !d->DefaultValueText().isEmpty()) p->AddString(QStringLiteral("default"), d->DefaultValueText());
    }
    return out;
  }

  // The objects being described at the moment, outermost first. The pointers are not owned, and
  // each push is matched by a pop when the description of that object ends.
  std::vector<const TObject*> FExpanding;
};

// ASCII upper-casing: the test does not depend on the user's locale.
bool StartsWithTQV(const QString& name) {
  if (name.size() < 3) return false;
  // Only a to z are shifted, by 32: 'q' (113) becomes 'Q' (81). Other characters are compared as
  // they are.
  auto up = [](QChar c) { return c.unicode() >= 'a' && c.unicode() <= 'z' ? QChar(c.unicode() - 32) : c; };
  return up(name[0]) == u'T' && up(name[1]) == u'Q' && up(name[2]) == u'V';
}

// Returns the native class when the entry belongs in the document, otherwise null. The name tests
// come first; the class reference is checked for null before it is resolved, and the result again
// before its ancestry is examined.
const TClassInfo* ExportedClass(const TwsClass& entry) {
  const QString& name = entry.Name();
  if (entry.IsImplicit() || name.startsWith(QLatin1String("TwsInternalObject"))) return nullptr;
  if ((name.startsWith(QLatin1String("Tat")) && name.endsWith(QLatin1String("Library"))) || entry.IsLibraryClass())
    return nullptr;
  if (!entry.ClassRef() || name == QLatin1String("TObject")) return nullptr;
  const TClassInfo* cls = wsClassInfoOf(entry.ClassRef());
  if (!cls || !StartsWithTQV(name)) return nullptr;
  if (!cls->InheritsFrom(QStringLiteral("TComponent"))) return nullptr;
  // This platform's form descends from TControl: a form class is listed only as the plain
  // script form class, whatever its base.
  if (IsFormClass(cls) ? !SameText(name, "TqvForm") : !cls->InheritsFrom(QStringLiteral("TControl"))) return nullptr;
  // Base classes are matched by name only, so their descendants remain in the document.
  if (InList(name, {"TComponent", "TqvComponent", "TControl", "TqvControl", "TFmxObject", "TObject"})) return nullptr;
  return cls;
}

} // namespace

bool QvScriptApiProbing() { return GProbing > 0; }

// Replaces the observer set before; it stays in force for later builds until it is replaced again.
void SetScriptApiProbeObserver(std::function<void(const TObject*)> observer) { ProbeObserver() = std::move(observer); }

// The probing scope opens before the first class is described and closes on return. The "classes"
// array is added up front, so a scripter without a class list still gives a valid document with an
// empty array.
std::unique_ptr<JsonObject> BuildScriptApiJson(TwsCustomScripter& scripter) {
  TProbeScope probing;
  auto root = std::make_unique<JsonObject>();
  JsonArray* classes = root->AddArray(QStringLiteral("classes"));
  TApiBuilder builder;
  TwsClasses* all = scripter.Classes();
  for (int i = 0; all && i < all->Count(); ++i) {
    const TwsClass* entry = all->GetItem(i);
    if (!entry) continue;
    if (const TClassInfo* cls = ExportedClass(*entry)) classes->Add(builder.Class(*entry, cls));
  }
  return root;
}

void SaveScriptApiJson(TwsCustomScripter& scripter, const QString& fileName) {
  // Built completely before the file is opened, so an exception during the build does not touch
  // the target.
  const std::unique_ptr<JsonObject> root = BuildScriptApiJson(scripter);
  QByteArray bytes("\xEF\xBB\xBF", 3);
  bytes += WriteJsonUtf8(*root, JsonStyle::Escaped);
  // Written beside the target and renamed over it: the old file stays until the new one is
  // complete.
  QSaveFile file(fileName);
  // The steps run in this order and the first failure ends the chain. A short write counts as a
  // failure; commit is then not reached, and QSaveFile discards its temporary file when it is
  // destroyed.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}
