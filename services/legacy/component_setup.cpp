#include "services/legacy/component_setup.h"

#include "components/pro/pro_basic.h"
#include "components/pro/pro_edit.h"
#include "engine/scripter/scripter.h"
#include "engine/vm/machine.h"
#include "platform/json/json.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/ui/bounds.h"
#include "platform/ui/control.h"
#include "scriptapi/globals/service_objects.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"

#include <algorithm>

namespace {

const JsonValue* Find(const JsonObject& o, const char* key) {
  const QString k = QLatin1String(key);
  if (const JsonValue* v = o.Find(k)) return v;
  for (qsizetype i = 0; i < o.Count(); ++i)
    if (o.NameAt(i).compare(k, Qt::CaseInsensitive) == 0) return o.ValueAt(i);
  return nullptr;
}

QString TextOf(const JsonValue& v) { return v.IsString() ? v.AsString() : WriteJson(v, JsonStyle::Raw); }

bool Number(const JsonObject& o, const char* key, float& out) {
  const JsonValue* v = Find(o, key);
  if (!v) return false;
  double d = 0;
  if (!TryStrToFloat(TextOf(*v).trimmed(), d, TFormatSettings::Invariant())) return false;
  out = float(d);
  return true;
}

bool AlignOf(const QString& text, TAlignLayout& out) {
  static const std::pair<const char*, TAlignLayout> kNames[] = {
      {"None", TAlignLayout::None},           {"Top", TAlignLayout::Top},
      {"Left", TAlignLayout::Left},           {"Right", TAlignLayout::Right},
      {"Bottom", TAlignLayout::Bottom},       {"Client", TAlignLayout::Client},
      {"Center", TAlignLayout::Center},       {"MostTop", TAlignLayout::MostTop},
      {"MostBottom", TAlignLayout::MostBottom}, {"MostLeft", TAlignLayout::MostLeft},
      {"MostRight", TAlignLayout::MostRight}, {"Contents", TAlignLayout::Contents},
      {"Scale", TAlignLayout::Scale},         {"Fit", TAlignLayout::Fit},
      {"FitLeft", TAlignLayout::FitLeft},     {"FitRight", TAlignLayout::FitRight},
      {"VertCenter", TAlignLayout::VertCenter}, {"HorzCenter", TAlignLayout::HorzCenter},
      {"Horizontal", TAlignLayout::Horizontal}, {"Vertical", TAlignLayout::Vertical}};
  for (const auto& [name, align] : kNames)
    if (text.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
      out = align;
      return true;
    }
  return false;
}

void SetupProc(TwsVirtualMachine* m) {
  if (!dynamic_cast<TqvComponentSetup*>(TQuorvelRttiBridge::CurrentTObject(m))) return;
  QvSetupComponent(dynamic_cast<TComponent*>(TQuorvelRttiBridge::InputObject(m, 0)), TQuorvelRttiBridge::InputString(m, 1));
}

} // namespace

void QvSetupComponent(TComponent* component, const QString& jsonProperties) {
  auto* control = dynamic_cast<TControl*>(component);
  if (!control) return;
  std::unique_ptr<JsonObject> o = ParseJsonObject(QStringView(jsonProperties));
  if (!o) return;
  float f = 0;
  // 1. every control
  if (Number(*o, "Width", f)) control->SetWidth(f);
  if (Number(*o, "Height", f)) control->SetHeight(f);
  if (Number(*o, "PositionX", f)) control->Position()->SetX(f);
  if (Number(*o, "PositionY", f)) control->Position()->SetY(f);
  if (const JsonValue* a = Find(*o, "Align")) {
    TAlignLayout align{};
    if (AlignOf(TextOf(*a), align)) control->SetAlign(align);
  }
  if (Number(*o, "MarginTop", f)) control->Margins()->SetTop(f);
  if (Number(*o, "MarginBottom", f)) control->Margins()->SetBottom(f);
  if (Number(*o, "MarginLeft", f)) control->Margins()->SetLeft(f);
  if (Number(*o, "MarginRight", f)) control->Margins()->SetRight(f);
  // 2. a Pro button beside others in a row: centred vertically by its height
  if (auto* button = dynamic_cast<TQvProButton*>(control)) {
    const TAlignLayout al = button->Align();
    const bool side = al == TAlignLayout::Left || al == TAlignLayout::Right || al == TAlignLayout::MostLeft ||
                      al == TAlignLayout::MostRight;
    TControl* parent = button->ParentControl();
    if (side && parent && Number(*o, "Height", f)) {
      const float m = std::max(0.0f, (parent->Height() - parent->Padding()->Top() - parent->Padding()->Bottom() - f) / 2);
      button->Margins()->SetTop(m);
      button->Margins()->SetBottom(m);
    }
    // 3. texts
    if (const JsonValue* c = Find(*o, "caption")) button->SetText(TextOf(*c));
  }
  if (auto* edit = dynamic_cast<TQvProEdit*>(control))
    if (const JsonValue* p = Find(*o, "PromptText")) edit->SetTextPrompt(TextOf(*p));
}

void QvDefineComponentSetupMethod(TwsCustomScripter& s) {
  TwsClass* cls = s.DefineClass(TqvComponentSetup::StaticClass());
  cls->DefineMethod(QStringLiteral("SetupComponent"), 2, tkNone, nullptr, QvProc<&SetupProc>(), false, 2,
                    QStringLiteral("AComponent:TComponent; AJSONProperties:String"));
}
