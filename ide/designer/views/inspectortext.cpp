/*
 * Turns property values of live objects into text and writes edited text back, using the type
 * information of the object's class. Reading and writing both switch on the property's type kind,
 * and an exception raised by a getter or setter there becomes an error text or a false result.
 * Dotted names are first walked to the object that holds the last property, and the value is then
 * written on that holder. A second pair of functions reaches one level into a sub-object without
 * asking whether the members are published. The remaining helpers convert colors, anchors and
 * fonts, find string lists and fonts on known control classes, and choose the editor for a
 * property name.
 */
#include "ide/designer/views/inspectortext.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/typeinfo/object.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/comboedit.h"
#include "platform/ui/edits.h"
#include "platform/ui/graphics/font.h"
#include "platform/ui/lists.h"
#include "platform/ui/stdctrls.h"

#include <cmath>

namespace InspectorText {

namespace {

// Colors share the integer type kind with plain numbers, so the type's name is what tells them
// apart. A null type gives false.
bool IsAlphaColorType(const TTypeInfo* t) { return t && t->Name().compare(QLatin1String("TAlphaColor"), Qt::CaseInsensitive) == 0; }

bool IsDateTimeType(const TTypeInfo* t) { return t && t->Name().compare(QLatin1String("TDateTime"), Qt::CaseInsensitive) == 0; }

// Accepts one to eight hex digits, which always fit in 32 bits. The output is written only on
// success, so a caller's default survives a failure.
bool ParseHex(const QString& s, quint32& v) {
  if (s.isEmpty() || s.size() > 8) return false;
  bool ok = false;
  const uint r = s.toUInt(&ok, 16);
  if (!ok) return false;
  // The Qt conversion also takes forms such as "0x1F" or a leading plus sign; this loop rejects
  // them, leaving bare digits only.
  for (QChar c : s)
    if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) return false;
  v = r;
  return true;
}

// Removes a single leading hash. Callers trim first, because a space before the hash would hide
// it.
QString StripHash(const QString& trimmed) { return trimmed.startsWith(QLatin1Char('#')) ? trimmed.mid(1) : trimmed; }

}  // namespace

// Padding to eight digits keeps the alpha byte visible: 0x00FF0000 becomes "#00FF0000".
QString ColorToText(TAlphaColor AColor) { return QLatin1Char('#') + IntToHex(AColor, 8); }

// A lone "#" counts as empty and gives 0. Unlike SetPropertyFromText, which refuses bad hex, this
// always returns some color.
TAlphaColor TextToColor(const QString& AText) {
  const QString s = StripHash(AText.trimmed());
  if (s.isEmpty()) return 0;
  quint32 v = 0;
  return ParseHex(s, v) ? v : 0xFF000000u;
}

QString AnchorsToText(TAnchors AAnchors) {
  // The loop index is cast to TAnchorKind, so these names must stay in the order of the
  // enumerators.
  static const char* names[] = {"akLeft", "akTop", "akRight", "akBottom"};
  QStringList parts;
  for (int i = 0; i < 4; ++i)
    if (AAnchors.Contains(TAnchorKind(i))) parts << QLatin1String(names[i]);
  return parts.isEmpty() ? QStringLiteral("[]") : parts.join(QLatin1Char(','));
}

// Searches for each name as a substring, so order, separators, brackets and case do not matter and
// unknown words are ignored. "[]" includes nothing, which matches what AnchorsToText writes for an
// empty set.
TAnchors TextToAnchors(const QString& AText) {
  const QString u = AText.toUpper();
  TAnchors r;
  if (u.contains(QLatin1String("AKLEFT"))) r.Include(akLeft);
  if (u.contains(QLatin1String("AKTOP"))) r.Include(akTop);
  if (u.contains(QLatin1String("AKRIGHT"))) r.Include(akRight);
  if (u.contains(QLatin1String("AKBOTTOM"))) r.Include(akBottom);
  return r;
}

QString FontToText(const TFont* AFont) {
  if (!AFont) return QString();
  QString s = AFont->Family() + QStringLiteral(", ") + FloatToStr(AFont->Size());
  if (AFont->Style().Contains(fsBold)) s += QStringLiteral(", Bold");
  if (AFont->Style().Contains(fsItalic)) s += QStringLiteral(", Italic");
  return s;
}

const QStringList& AlignNames() {
  // Built once on the first call, so the returned reference stays valid for later callers.
  static const QStringList names = {
      "None",      "Top",        "TopLeft",     "TopCenter",  "TopRight",   "Left",       "LeftTop",
      "LeftCenter", "LeftBottom", "Right",      "RightTop",   "RightCenter", "RightBottom", "Bottom",
      "BottomLeft", "BottomCenter", "BottomRight", "MostTop",  "MostBottom", "MostLeft",   "MostRight",
      "Client",    "Contents",   "Center",      "VertCenter", "HorzCenter", "Horizontal", "Vertical",
      "Scale",     "Fit",        "FitLeft",     "FitRight"};
  return names;
}

// Compares the whole dotted name without regard to case: "position.x" matches, "Position" alone
// does not.
bool IsCommonProperty(const QString& AName) {
  static const QStringList common = {
      "Name", "Text", "Caption", "Visible", "Enabled", "Opacity", "HitTest", "Align", "Anchors", "Position.X",
      "Position.Y", "Size.Width", "Size.Height", "Width", "Height", "Margins.Left", "Margins.Top", "Margins.Right",
      "Margins.Bottom", "Padding.Left", "Padding.Top", "Padding.Right", "Padding.Bottom", "ClientWidth",
      "ClientHeight", "Selected", "TextPrompt", "ReadOnly", "Password", "MaxLength", "Left", "Top", "qvTagInt",
      "qvTagStr", "AnimationsEnabled", "HasError", "ErrorText", "PictureSourcePath", "FieldType", "Fill.Color",
      "Stroke.Color", "Font", "Items", "Lines"};
  for (const QString& c : common)
    if (c.compare(AName, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString FormatPropertyValue(const TObject* AObj, const TPropertyInfo* AProp) {
  if (!AObj || !AProp || !AProp->IsReadable()) return QString();
  try {
    // The getter runs inside the try block because reading a property can execute code that
    // throws.
    const TValue v = AProp->GetValue(AObj);
    switch (AProp->Kind()) {
      case TTypeKind::tkInteger:
      case TTypeKind::tkInt64:
        if (IsAlphaColorType(AProp->Type)) return ColorToText(TAlphaColor(v.AsOrdinal()));
        return IntToStr(v.AsOrdinal());
      case TTypeKind::tkChar:
      case TTypeKind::tkWChar: return QString(QChar(char16_t(v.AsOrdinal())));
      case TTypeKind::tkEnumeration:
        if (IsBooleanType(AProp->Type)) return v.AsOrdinal() ? QStringLiteral("True") : QStringLiteral("False");
        // Without enum type information the ordinal is shown as a number.
        return AProp->EnumType() ? AProp->EnumType()->NameOf(v.AsOrdinal()) : IntToStr(v.AsOrdinal());
      case TTypeKind::tkFloat:
        if (IsDateTimeType(AProp->Type)) return DateTimeToStr(v.AsFloat());
        return FloatToStr(v.AsFloat());
      case TTypeKind::tkString:
      case TTypeKind::tkLString:
      case TTypeKind::tkWString:
      case TTypeKind::tkUString: return v.AsString();
      case TTypeKind::tkSet:
        return AProp->SetType() ? AProp->SetType()->ToString(quint32(v.AsOrdinal())) : QString();
      case TTypeKind::tkVariant: return VarToStr(v.AsVariant());
      // Kinds without a text form, class-typed properties among them, show as empty.
      default: return QString();
    }
  } catch (...) {
    return QStringLiteral("(error)");
  }
}

bool SetPropertyFromText(TObject* AObj, const TPropertyInfo* AProp, const QString& AText) {
  if (!AObj || !AProp || !AProp->IsWritable()) return false;
  // The trimmed copy serves the kinds that are parsed. Strings, variants and characters use the
  // untouched text, so their spaces are kept.
  const QString t = AText.trimmed();
  try {
    TValue value;
    switch (AProp->Kind()) {
      case TTypeKind::tkInteger:
      case TTypeKind::tkInt64: {
        qint64 n = 0;
        if (IsAlphaColorType(AProp->Type)) {
          quint32 c = 0;
          if (!ParseHex(StripHash(t), c)) return false;
          // The 64-bit variable holds any color without a sign change: "#80FF0000" becomes
          // 2164195328, which a signed 32-bit integer could not hold.
          n = c;
        } else if (!TryStrToInt64(t, n)) {
          return false;
        }
        // The range check needs ordinal type information and applies to tkInteger only; for
        // tkInt64 the parser's own 64-bit limit is the bound.
        if (AProp->Kind() == TTypeKind::tkInteger) {
          auto* ord = static_cast<const TOrdinalTypeInfo*>(AProp->Type);
          if (!ord->InRange(n)) return false;
        }
        value = TValue::Make(AProp->Type, Variant(n));
        break;
      }
      case TTypeKind::tkChar:
      case TTypeKind::tkWChar:
        // Only the first UTF-16 unit is used, and empty text writes character 0.
        value = TValue::Make(AProp->Type, Variant(qint64(AText.isEmpty() ? 0 : AText.at(0).unicode())));
        break;
      case TTypeKind::tkEnumeration:
        if (IsBooleanType(AProp->Type)) {
          const bool b = t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1") ||
                         t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
          value = TValue::Make(AProp->Type, Variant(b));
        } else {
          const TEnumTypeInfo* e = AProp->EnumType();
          // Missing type information and an unknown name both end up as -1, so one test rejects
          // them.
          const int ord = e ? e->ValueOf(t) : -1;
          if (ord < 0) return false;
          value = TValue::Make(AProp->Type, Variant(qint64(ord)));
        }
        break;
      case TTypeKind::tkFloat: {
        double d = 0;
        if (!ReadBoundedNumber(t, d)) return false;
        value = TValue::Make(AProp->Type, Variant(d));
        break;
      }
      case TTypeKind::tkString:
      case TTypeKind::tkLString:
      case TTypeKind::tkWString:
      case TTypeKind::tkUString: value = TValue::Make(AProp->Type, Variant(AText)); break;
      case TTypeKind::tkSet: {
        const TSetTypeInfo* s = AProp->SetType();
        if (!s) return false;
        value = TValue::Make(AProp->Type, Variant(qint64(s->FromString(t))));
        break;
      }
      case TTypeKind::tkVariant: value = TValue::Make(AProp->Type, Variant(AText)); break;
      default: return false;
    }
    AProp->SetValue(AObj, value);
    return true;
  } catch (...) {
    return false;
  }
}

// For "Fill.Color" the first pass finds Fill and steps into its object; the second finds Color and
// returns it with the Fill object as holder. Every part must be published, and the ones before the
// last must also be readable, class-typed and non-null. The holder is set only on success.
const TPropertyInfo* ResolvePropertyPath(TObject* AObj, const QString& APath, TObject** AHolder) {
  if (!AObj) return nullptr;
  const QStringList parts = APath.split(QLatin1Char('.'));
  TObject* obj = AObj;
  try {
    for (int i = 0; i < parts.size(); ++i) {
      const TPropertyInfo* p = obj->ClassType()->FindProperty(parts[i].trimmed());
      if (!p || p->Visibility != TMemberVisibility::mvPublished) return nullptr;
      if (i == parts.size() - 1) {
        if (AHolder) *AHolder = obj;
        return p;
      }
      if (p->Kind() != TTypeKind::tkClass || !p->IsReadable()) return nullptr;
      obj = p->GetValue(obj).AsObject();
      if (!obj) return nullptr;
    }
  } catch (...) {
  }
  return nullptr;
}

bool SetNestedPropertyFromText(TObject* AObj, const QString& APath, const QString& AText) {
  // Plain names are refused here; they go through SetPropertyFromText directly.
  if (!APath.contains(QLatin1Char('.'))) return false;
  TObject* holder = nullptr;
  const TPropertyInfo* p = ResolvePropertyPath(AObj, APath, &holder);
  // The write must go to the holder, since the property found belongs to its class and not to that
  // of the outer object.
  return p && SetPropertyFromText(holder, p, AText);
}

namespace {

// Unlike ResolvePropertyPath, this does not check visibility, so sub-objects that are not
// published can be reached too.
TObject* SubObject(const TObject* AObj, const QString& AProp) {
  if (!AObj) return nullptr;
  const TPropertyInfo* p = AObj->ClassType()->FindProperty(AProp);
  if (!p || p->Kind() != TTypeKind::tkClass || !p->IsReadable()) return nullptr;
  try {
    return p->GetValue(AObj).AsObject();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

bool ReadSubValue(const TObject* AObj, const QString& AProp, const QString& ASub, QString& AText) {
  TObject* sub = SubObject(AObj, AProp);
  if (!sub) return false;
  const TPropertyInfo* p = sub->ClassType()->FindProperty(ASub);
  if (!p || !p->IsReadable()) return false;
  try {
    const TValue v = p->GetValue(sub);
    // Assigned only after the conversion has finished, so the caller's text is unchanged on
    // failure.
    AText = p->Kind() == TTypeKind::tkFloat ? FloatToStr(v.AsFloat()) : v.AsString();
    return true;
  } catch (...) {
    return false;
  }
}

// Handles float and integer members only; other kinds return false without writing.
bool WriteSubValue(TObject* AObj, const QString& AProp, const QString& ASub, const QString& AText) {
  TObject* sub = SubObject(AObj, AProp);
  if (!sub) return false;
  const TPropertyInfo* p = sub->ClassType()->FindProperty(ASub);
  if (!p || !p->IsWritable()) return false;
  const QString t = AText.trimmed();
  try {
    if (p->Kind() == TTypeKind::tkFloat) {
      double d = 0;
      if (!ReadBoundedNumber(t, d)) return false;
      p->SetValue(sub, TValue::Make(p->Type, Variant(d)));
      return true;
    }
    if (p->Kind() == TTypeKind::tkInteger || p->Kind() == TTypeKind::tkInt64) {
      qint64 n = 0;
      // Converting to double before taking the absolute value avoids overflow for the lowest
      // 64-bit integer. A text of "1000000" passes, "1000001" does not.
      if (!TryStrToInt64(t, n) || std::fabs(double(n)) > kInspectorMaxCoordinate) return false;
      p->SetValue(sub, TValue::Make(p->Type, Variant(n)));
      return true;
    }
  } catch (...) {
  }
  return false;
}

// The name and the control class must fit together: "Lines" on a list box gives null. A null
// object also gives null, because dynamic_cast passes it through.
TStringList* StringsProperty(TObject* AObj, const QString& AName) {
  const bool items = AName.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0;
  const bool lines = AName.compare(QLatin1String("Lines"), Qt::CaseInsensitive) == 0;
  if (lines) {
    if (auto* m = dynamic_cast<TMemo*>(AObj)) return m->Lines();
  }
  if (items) {
    if (auto* c = dynamic_cast<TComboBox*>(AObj)) return c->Items();
    if (auto* l = dynamic_cast<TListBox*>(AObj)) return l->Items();
    if (auto* e = dynamic_cast<TComboEdit*>(AObj)) return e->Items();
  }
  return nullptr;
}

TFont* TextFont(TObject* AObj) {
  auto* tc = dynamic_cast<TTextControl*>(AObj);
  return tc && tc->TextSettings() ? tc->TextSettings()->Font() : nullptr;
}

bool ReadBoundedNumber(const QString& AText, double& AValue) {
  double d = 0;
  // NaN would slip past the magnitude test, as comparisons with it are false, so finiteness is
  // checked separately. The output is set only on success.
  if (!TryStrToFloat(AText.trimmed(), d) || !std::isfinite(d) || std::fabs(d) > kInspectorMaxCoordinate) return false;
  AValue = d;
  return true;
}

// Fixed names are tested before the property is looked up, so they get their editor even when the
// object is null or does not publish them.
TIDEInspectorEditorKind EditorKindFor(TObject* AObj, const QString& AName) {
  auto is = [&](const char* n) { return AName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
  if (is("Anchors")) return ekAnchors;
  if (is("Font")) return ekFont;
  if (is("Items") || is("Lines")) return ekLines;
  if (is("Align")) return ekList;
  if (is("Visible") || is("Enabled") || is("HitTest") || is("ReadOnly") || is("Password") || is("Selected"))
    return ekBoolean;
  const TPropertyInfo* p = ResolvePropertyPath(AObj, AName);
  // A name ending in ".Color" gets the color editor even if the path does not resolve.
  const bool colorName = AName.endsWith(QLatin1String(".Color"), Qt::CaseInsensitive);
  if ((p && IsAlphaColorType(p->Type)) || colorName) return ekColor;
  if (p && p->Kind() == TTypeKind::tkEnumeration) return IsBooleanType(p->Type) ? ekBoolean : ekList;
  return ekText;
}

}  // namespace InspectorText
