/*
 * Applies a JSON object of property settings to a visual control and offers this to scripts as
 * SetupComponent. Small readers fetch each key and report whether it was there and readable; if
 * not, the property usually keeps its value. The stages run from general to special: size,
 * position and margins first, then button, edit, the Pro look, list view and picture. One control
 * can pass through several stages, and a later stage overwrites what an earlier one set, so their
 * order matters.
 */
#include "services/legacy/component_setup.h"

#include "components/pro/pro_basic.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_edit.h"
#include "components/pro/pro_listview.h"
#include "components/pro/pro_settings.h"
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
#include <cmath>

namespace {

// An exact spelling wins over one that differs in case: with {"width":1,"Width":2}, asking for
// "Width" gives 2. Without an exact match the first member in document order is taken. The result
// points into `o` and must not outlive it.
const JsonValue* Find(const JsonObject& o, const char* key) {
  const QString k = QLatin1String(key);
  if (const JsonValue* v = o.Find(k)) return v;
  for (qsizetype i = 0; i < o.Count(); ++i)
    if (o.NameAt(i).compare(k, Qt::CaseInsensitive) == 0) return o.ValueAt(i);
  return nullptr;
}

// Strings come without quotes and other values as their JSON text, so 12 and "12" read alike.
QString TextOf(const JsonValue& v) { return v.IsString() ? v.AsString() : WriteJson(v, JsonStyle::Raw); }

// Writes `out` only when it returns true, so callers can reuse one variable for many keys. The
// invariant settings keep the decimal separator independent of the user's locale. A JSON null is
// no number and counts as unreadable.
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
  // Case and outer spaces are ignored. For an unknown name `out` stays as it was and the caller
  // leaves the alignment alone.
  for (const auto& [name, align] : kNames)
    if (text.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
      out = align;
      return true;
    }
  return false;
}

// An absent key is false. A JSON true reads as the text "true", so it does not satisfy a test for
// "yes".
bool Is(const JsonObject& o, const char* key, const char* text) {
  const JsonValue* v = Find(o, key);
  return v && TextOf(*v).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// A colour key: absent or unreadable gives kKeep; null, "null", "transparent" and "none" give
// kTransparent; else the colour ("#RRGGBB" reads as opaque, "#AARRGGBB" as given).
enum TColourRead { kKeep, kTransparent, kColour };

// `out` is written only together with kColour; callers must check the result before they use the
// colour.
TColourRead Colour(const JsonObject& o, const char* key, TAlphaColor& out) {
  const JsonValue* v = Find(o, key);
  if (!v) return kKeep;
  if (v->IsNull()) return kTransparent;
  QString t = TextOf(*v).trimmed();
  if (t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
    return kTransparent;
  t.remove(u'#');
  // Six digits carry no alpha, so opaque is put in front: "#3366CC" becomes FF3366CC.
  if (t.size() == 6) t.prepend(QLatin1String("FF"));
  // More than eight hex digits would not fit the 32 bits of a colour.
  if (t.isEmpty() || t.size() > 8) return kKeep;
  bool ok = false;
  const uint c = t.toUInt(&ok, 16);
  if (!ok) return kKeep;
  out = TAlphaColor(c);
  return kColour;
}

// One set of words serves both directions: "Left" and "Top" both give faLeading, "Right" and
// "Bottom" faTrailing. Any other word leaves `out` untouched.
bool FontAlign(const JsonObject& o, const char* key, TQvFontAlign& out) {
  const JsonValue* v = Find(o, key);
  if (!v) return false;
  const QString t = TextOf(*v);
  const auto is = [&t](const char* n) { return t.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
  if (is("Left") || is("Top") || is("Leading")) out = faLeading;
  else if (is("Right") || is("Bottom") || is("Trailing")) out = faTrailing;
  else if (is("Center")) out = faCenter;
  else return false;
  return true;
}

// 4. the look of a Pro control, on its settings object (one change notification).
void SetupProLook(TQvProVisualControl* control, const JsonObject& o) {
  TQvProSettings* s = control->ProSettings();
  if (!s) return;
  float f = 0;
  TAlphaColor c = 0;
  TQvFontAlign align{};
  // Must be paired with the EndUpdate below, so no early return belongs between them.
  s->BeginUpdate();
  if (Number(o, "TextSize", f)) s->SetFontSize(f);
  // Bold is only ever added: "no" or a missing key leaves the current style as it is.
  if (Is(o, "TextBold", "yes")) s->SetFontStyle(s->FontStyle() + TFontStyles{fsBold});
  if (FontAlign(o, "TextHorizontalAlign", align)) s->SetFontHorzAlign(align);
  if (FontAlign(o, "TextVerticalAlign", align)) s->SetFontVertAlign(align);
  if (Colour(o, "TextColor", c) == kColour) s->SetFontColor(c);
  // AutoSize is honoured for labels alone. "Vertical" also turns on word wrap, while "Horizontal"
  // leaves the wrap setting unchanged.
  if (dynamic_cast<TQvProLabel*>(control)) {
    if (Is(o, "AutoSize", "Horizontal")) s->SetAutoSize(true);
    else if (Is(o, "AutoSize", "Vertical")) {
      s->SetAutoSize(true);
      s->SetWordWrap(true);
    }
  }
  // Kept in a variable because the result is needed again at the end. With kKeep neither branch
  // runs and the current background stays.
  const TColourRead background = Colour(o, "BackgroundColor", c);
  if (background == kTransparent) {
    s->SetBackgroundColor(0);
    s->SetIsFill(false);
    s->SetIsTransparent(true);
  } else if (background == kColour) {
    s->SetBackgroundColor(c);
    s->SetIsFill(true);
    s->SetIsTransparent(false);
  }
  // Either radius alone is enough to switch rounding on.
  if (Number(o, "RoundWidth", f)) {
    s->SetRoundWidth(f);
    s->SetIsRound(true);
  }
  if (Number(o, "RoundHeight", f)) {
    s->SetRoundHeight(f);
    s->SetIsRound(true);
  }
  const TColourRead border = Colour(o, "BorderColor", c);
  if (border == kTransparent) {
    s->SetBorderColor(0);
    s->SetBorderWidth(0);
  } else if (border == kColour) {
    s->SetBorderColor(c);
    // A visible border needs a control that is not transparent, even when no background was given.
    s->SetIsTransparent(false);
  }
  // Read after the border colour, so an explicit width wins: "BorderColor":"none" with
  // "BorderWidth":2 ends with width 2, not 0.
  if (Number(o, "BorderWidth", f)) s->SetBorderWidth(f);
  if (Is(o, "ImgFit", "yes")) {
    s->SetPictureAutoFit(true);
    s->SetPictureStretch(false);
  }
  // When both ImgFit and ImgStretch are "yes", stretching wins because it is applied last.
  if (Is(o, "ImgStretch", "yes")) {
    s->SetPictureAutoFit(false);
    s->SetPictureStretch(true);
  }
  // A border colour does not undo a transparent background.
  if (background == kTransparent) {
    s->SetIsFill(false);
    s->SetIsTransparent(true);
  }
  s->EndUpdate();
  // Comes after EndUpdate, once the settings hold their final values.
  control->ApplySettings();
}

// 5. a Pro list view's items.
void SetupListView(TQvProListView* list, const JsonObject& o) {
  TQvProListViewSettings* s = list->ListSettings();
  if (!s) return;
  float f = 0;
  s->BeginUpdate();
  if (Number(o, "ItemSpace", f)) s->SetItemSpace(f);
  if (Number(o, "ItemHeight", f)) s->SetItemHeight(f);
  if (Number(o, "ItemWidth", f)) s->SetItemWidth(f);
  // Truncated; a count beyond the Integer range keeps the current one.
  if (Number(o, "ItemColumnCount", f) && std::isfinite(f) && std::fabs(f) < 2147483520.0f) s->SetColCount(qint32(f));
  // Without the key the view type stays; with it, any word other than "Cart" or "Fluid" selects
  // the plain list.
  if (const JsonValue* t = Find(o, "ListType")) {
    const QString v = TextOf(*t);
    if (v.compare(QLatin1String("Cart"), Qt::CaseInsensitive) == 0) s->SetViewType(lvIcon);
    else if (v.compare(QLatin1String("Fluid"), Qt::CaseInsensitive) == 0) s->SetViewType(lvWaterFall);
    else s->SetViewType(lvList);
  }
  s->EndUpdate();
  list->ApplySettings();
}

// Does nothing unless the script object is a TqvComponentSetup. Argument 0 is the component and
// argument 1 the JSON text.
void SetupProc(TwsVirtualMachine* m) {
  if (!dynamic_cast<TqvComponentSetup*>(TQuorvelRttiBridge::CurrentTObject(m))) return;
  QvSetupComponent(dynamic_cast<TComponent*>(TQuorvelRttiBridge::InputObject(m, 0)), TQuorvelRttiBridge::InputString(m, 1));
}

} // namespace

void QvSetupComponent(TComponent* component, const QString& jsonProperties) {
  // The cast gives null both for a nil component and for one that is not a control, so either is
  // ignored without an error.
  auto* control = dynamic_cast<TControl*>(component);
  if (!control) return;
  // Owns the document for the whole call; the values that Find returns below point into it.
  std::unique_ptr<JsonObject> o = ParseJsonObject(QStringView(jsonProperties));
  if (!o) return;
  // Shared by all number keys, so it is meaningful only right after Number returned true.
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
    // Taken from the control after the Align key was applied, so an alignment set before this call
    // counts as well.
    const TAlignLayout al = button->Align();
    const bool side = al == TAlignLayout::Left || al == TAlignLayout::Right || al == TAlignLayout::MostLeft ||
                      al == TAlignLayout::MostRight;
    TControl* parent = button->ParentControl();
    // Centring needs a Height in this JSON; the button's current height is not used instead.
    if (side && parent && Number(*o, "Height", f)) {
      // Half of the space left over: a parent 60 high with padding 5 and 5 and a button of 30
      // gives (60 - 5 - 5 - 30) / 2 = 10. A button taller than the space gets 0 instead of a
      // negative margin.
      const float m = std::max(0.0f, (parent->Height() - parent->Padding()->Top() - parent->Padding()->Bottom() - f) / 2);
      // Replaces any MarginTop and MarginBottom applied above.
      button->Margins()->SetTop(m);
      button->Margins()->SetBottom(m);
    }
    // 3. texts
    if (const JsonValue* c = Find(*o, "caption")) button->SetText(TextOf(*c));
  }
  if (auto* edit = dynamic_cast<TQvProEdit*>(control))
    if (const JsonValue* p = Find(*o, "PromptText")) edit->SetTextPrompt(TextOf(*p));
  // 4. the look of any Pro control
  if (auto* pro = dynamic_cast<TQvProVisualControl*>(control)) SetupProLook(pro, *o);
  // 5. a Pro list view
  if (auto* list = dynamic_cast<TQvProListView*>(control)) SetupListView(list, *o);
  // 6. a picture by address
  if (const JsonValue* url = Find(*o, "ImgUrl")) {
    // The text is cleared before the image is set, so for a button ImgUrl overrides a caption from
    // the same JSON. Controls other than Pro buttons and images ignore the key.
    if (auto* button = dynamic_cast<TQvProButton*>(control)) {
      button->SetText(QString());
      button->qvSetImage(TextOf(*url));
    } else if (auto* image = dynamic_cast<TQvProImage*>(control)) {
      image->qvSetImage(TextOf(*url));
    }
  }
}

void QvDefineComponentSetupMethod(TwsCustomScripter& s) {
  TwsClass* cls = s.DefineClass(TqvComponentSetup::StaticClass());
  // The parameter order in the signature must match the argument positions that SetupProc reads.
  cls->DefineMethod(QStringLiteral("SetupComponent"), 2, tkNone, nullptr, QvProc<&SetupProc>(), false, 2,
                    QStringLiteral("AComponent:TComponent; AJSONProperties:String"));
}
