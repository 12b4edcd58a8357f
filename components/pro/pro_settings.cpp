/*
 * Stores the appearance settings of the Pro controls and reports changes through one OnChange
 * event. The setters of the settings classes go through SetProp, which drops equal values, limits
 * the rest, applies side effects on related fields and then calls Changed. BeginUpdate and
 * EndUpdate bracket a batch, during which Changed stays silent. The button and list-view classes
 * add fields of their own on top of the base set. TQvTextSettings and TQvFontSettings hold no
 * values: they read and write the settings object they point to. The blocks at the end publish all
 * this by name, with default values.
 */
#include "components/pro/pro_settings.h"

#include "platform/rtl/variant.h"
#include "platform/typeinfo/builder.h"

#include <algorithm>
#include <cmath>

namespace {

// SameValue at the default tolerance of the type's resolution.
bool SameDouble(double a, double b) {
  // The tolerance grows with the smaller magnitude and never falls below 1e-12. For 1000 it is
  // 1e-9, so 1000 and 1000.0000000005 count as the same. NaN equals nothing here, not even itself,
  // because both comparisons fail.
  const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return a > b ? a - b <= eps : b - a <= eps;
}
bool SameSingle(float a, float b) {
  // Works in double so that the subtraction adds no float rounding of its own. For 64 the
  // tolerance is 0.0064: a new height of 64.005 is ignored, while 64.01 counts as a change. Near
  // zero the floor of 1e-4 applies.
  const double eps = std::max(std::min(std::fabs(double(a)), std::fabs(double(b))) * 1e-4, 1e-4);
  const double x = a, y = b;
  return x > y ? x - y <= eps : y - x <= eps;
}

// Picks the comparison at compile time from the field's type. Only double and float get a
// tolerance; colours, strings, flags and enums must match exactly.
template <class T>
bool Same(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, double>)
    return SameDouble(a, b);
  else if constexpr (std::is_same_v<T, float>)
    return SameSingle(a, b);
  else
    return a == b;
}

// The setter rule: compare the value passed in, store it clamped, apply the side effects,
// notify once.
template <class T, class Clamp, class Side>
void SetProp(TQvProSettings* self, T& field, const T& value, Clamp clamp, Side side) {
  // The test uses the raw value, before any limit. With a font size of 1, setting 0 is unequal, is
  // stored as 1 again and still notifies. An equal value returns before the side effects, so these
  // do not run either.
  if (Same(field, value)) return;
  field = clamp(value);
  // Side effects come before the notification, so a handler reading related fields finds them
  // already adjusted. They write fields directly rather than through setters, which keeps it at
  // one notification.
  side();
  self->Changed();
}
template <class T>
void SetProp(TQvProSettings* self, T& field, const T& value) {
  SetProp(self, field, value, [](const T& v) { return v; }, [] {});
}

auto NoSide = [] {};
template <class T>
auto AtLeast(T lo) {
  // The result is returned by value, since std::max answers with a reference to one of its
  // arguments and v ends with the call. A NaN becomes the lower limit, because the comparison lo <
  // NaN is false.
  return [lo](T v) { return std::max(lo, v); };
}
auto Unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };

} // namespace

// ---- TQvProSettings ----

TQvProSettings::TQvProSettings() : FTextSettings(std::make_unique<TQvTextSettings>(this)) {}
TQvProSettings::~TQvProSettings() = default;

void TQvProSettings::Changed() {
  // Changes made inside a batch are not recorded anywhere; EndUpdate makes up for them with a
  // single call.
  if (FUpdateCount == 0) OnChange.Invoke(this);
}

void TQvProSettings::EndUpdate() {
  // The count does not go below zero. An inner EndUpdate, from 2 to 1, stays silent; the outermost
  // one notifies even if no value changed, because no flag tells whether one did.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) Changed();
}

void TQvProSettings::Assign(const TPersistent* source) {
  // A null source or one of another class fails the cast and is left to TPersistent. Derived
  // settings pass it, and then only their base part is copied here.
  const auto* s = dynamic_cast<const TQvProSettings*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  // The base values, also when either side is a list-view settings object.
  const TQvProSettings& src = *s;
  // Some thirty setters follow, and without the batch each differing value would raise its own
  // notification.
  BeginUpdate();
  try {
    SetBackgroundColor(src.FBackgroundColor);
    SetBorderColor(src.FBorderColor);
    // These flags must follow the two colours. A changed colour switches transparency off and
    // filling on, so copying from a transparent source in the other order would leave this object
    // filled. IsRound comes after the two round sizes and BorderWidth after BorderColor for the
    // same reason.
    SetIsTransparent(src.FIsTransparent);
    SetIsFill(src.FIsFill);
    SetRoundHeight(src.FRoundHeight);
    SetRoundWidth(src.FRoundWidth);
    SetIsRound(src.FIsRound);
    SetBorderWidth(src.FBorderWidth);
    SetCornerRadius(src.FCornerRadius);
    SetFontColor(src.FFontColor);
    SetFontName(src.FFontName);
    SetFontSize(src.FFontSize);
    SetFontStyle(src.FFontStyle);
    SetFontWeight(src.FFontWeight);
    SetFontVertAlign(src.FFontVertAlign);
    SetFontHorzAlign(src.FFontHorzAlign);
    SetAutoSize(src.FAutoSize);
    SetWordWrap(src.FWordWrap);
    SetPictureAutoFit(src.FPictureAutoFit);
    SetPictureStretch(src.FPictureStretch);
    SetPictureSource(src.FPictureSource);
    // The qualified names write the base fields even if this object is a TQvProListViewSettings,
    // whose own setters store into the separate FLv fields. The matching src fields are the base
    // ones too, so the two sets do not mix.
    TQvProSettings::SetViewType(src.FViewType);
    TQvProSettings::SetColCount(src.FColCount);
    TQvProSettings::SetItemHeight(src.FItemHeight);
    TQvProSettings::SetItemWidth(src.FItemWidth);
    TQvProSettings::SetItemSpace(src.FItemSpace);
    SetShadowEnabled(src.FShadowEnabled);
    SetShadowColor(src.FShadowColor);
    SetShadowOpacity(src.FShadowOpacity);
    SetShadowSoftness(src.FShadowSoftness);
    SetShadowDistance(src.FShadowDistance);
  } catch (...) {
    // The count has to come back down on failure as well, or this object would never notify again.
    // The values copied so far stay, and this call reports them when no outer batch is open.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TQvProSettings::SetBackgroundColor(TAlphaColor v) {
  // Choosing a new colour makes the background visible. Setting the colour it already has returns
  // early in SetProp, so a transparent background stays transparent in that case.
  SetProp(this, FBackgroundColor, v, [](TAlphaColor c) { return c; }, [this] {
    FIsTransparent = false;
    FIsFill = true;
  });
}
void TQvProSettings::SetBorderColor(TAlphaColor v) {
  SetProp(this, FBorderColor, v, [](TAlphaColor c) { return c; }, [this] {
    FIsTransparent = false;
    FIsFill = true;
    // A border colour would not show at width 0, so the width becomes 1; a width already above 0
    // is kept.
    if (FBorderWidth <= 0) FBorderWidth = 1;
  });
}
void TQvProSettings::SetIsTransparent(bool v) { SetProp(this, FIsTransparent, v); }
void TQvProSettings::SetIsFill(bool v) { SetProp(this, FIsFill, v); }
void TQvProSettings::SetRoundHeight(double v) {
  // A new round size switches rounding on by itself. To keep rounding off, set IsRound to false
  // after the sizes.
  SetProp(this, FRoundHeight, v, [](double d) { return d; }, [this] { FIsRound = true; });
}
void TQvProSettings::SetRoundWidth(double v) {
  SetProp(this, FRoundWidth, v, [](double d) { return d; }, [this] { FIsRound = true; });
}
void TQvProSettings::SetIsRound(bool v) { SetProp(this, FIsRound, v); }
void TQvProSettings::SetBorderWidth(double v) { SetProp(this, FBorderWidth, v, AtLeast(0.0), NoSide); }
void TQvProSettings::SetCornerRadius(float v) { SetProp(this, FCornerRadius, v, AtLeast(0.0f), NoSide); }
void TQvProSettings::SetFontColor(TAlphaColor v) { SetProp(this, FFontColor, v); }
void TQvProSettings::SetFontName(const QString& v) { SetProp(this, FFontName, v); }
void TQvProSettings::SetFontSize(float v) { SetProp(this, FFontSize, v, AtLeast(1.0f), NoSide); }
void TQvProSettings::SetFontStyle(TFontStyles v) { SetProp(this, FFontStyle, v); }
// Here the limit is applied before the comparison, unlike in the setters that pass AtLeast. With a
// weight of 900, setting 1000 is therefore no change and does not notify.
void TQvProSettings::SetFontWeight(qint32 v) { SetProp(this, FFontWeight, std::clamp(v, 0, 900)); }
void TQvProSettings::SetFontVertAlign(TQvFontAlign v) { SetProp(this, FFontVertAlign, v); }
void TQvProSettings::SetFontHorzAlign(TQvFontAlign v) { SetProp(this, FFontHorzAlign, v); }
void TQvProSettings::SetAutoSize(bool v) { SetProp(this, FAutoSize, v); }
void TQvProSettings::SetWordWrap(bool v) { SetProp(this, FWordWrap, v); }
void TQvProSettings::SetPictureAutoFit(bool v) { SetProp(this, FPictureAutoFit, v); }
void TQvProSettings::SetPictureStretch(bool v) { SetProp(this, FPictureStretch, v); }
void TQvProSettings::SetPictureSource(const QString& v) { SetProp(this, FPictureSource, v); }
void TQvProSettings::SetViewType(TQvListViewType v) { SetProp(this, FViewType, v); }
// No lower limit applies to this and the other base list values, and the published default for
// ColCount is -1. The limits are in the setters of TQvProListViewSettings.
void TQvProSettings::SetColCount(qint32 v) { SetProp(this, FColCount, v); }
void TQvProSettings::SetItemHeight(float v) { SetProp(this, FItemHeight, v); }
void TQvProSettings::SetItemWidth(float v) { SetProp(this, FItemWidth, v); }
void TQvProSettings::SetItemSpace(float v) { SetProp(this, FItemSpace, v); }
void TQvProSettings::SetShadowEnabled(bool v) { SetProp(this, FShadowEnabled, v); }
void TQvProSettings::SetShadowColor(TAlphaColor v) { SetProp(this, FShadowColor, v); }
void TQvProSettings::SetShadowOpacity(float v) { SetProp(this, FShadowOpacity, v, Unit, NoSide); }
void TQvProSettings::SetShadowSoftness(float v) { SetProp(this, FShadowSoftness, v, Unit, NoSide); }
void TQvProSettings::SetShadowDistance(float v) { SetProp(this, FShadowDistance, v, AtLeast(0.0f), NoSide); }

// ---- TQvProButtonSettings ----

TQvProButtonSettings::TQvProButtonSettings() {
  // Replaces base values through the setters, so their limits and side effects apply. The button's
  // own fields below are assigned directly, since an object still under construction has no
  // handler to tell.
  SetBorderWidth(0);
  SetCornerRadius(0);
  SetFontColor(0xFF000000);
  SetFontSize(12);
  SetFontStyle(TFontStyles());
  SetFontWeight(0);
  SetFontHorzAlign(faCenter);
  SetShadowEnabled(false);
  // The colours here match the defaults declared in the reflection block of this class; change
  // both together.
  FHoverColor = 0;
  FPressedColor = 0;
  FDisabledColor = 0xFF94A3B8;
  FSelectedColor = 0xFF2563EB;
  FSelectedHoverColor = 0xFF1D4ED8;
  FSelectedPressedColor = 0xFF1E40AF;
  FSelectedFontColor = 0xFFFFFFFF;
  FSelectedBorderColor = 0xFF2563EB;
  FSelectedBorderWidth = 0;
}

void TQvProButtonSettings::Assign(const TPersistent* source) {
  // This batch encloses the one in the base Assign. The count goes 1, 2, 1 and then 0, so the base
  // values and the button colours together cause one notification.
  BeginUpdate();
  try {
    TQvProSettings::Assign(source);
    // A source that is not a button settings object still supplies its base values, and the button
    // colours here keep what they had.
    if (const auto* s = dynamic_cast<const TQvProButtonSettings*>(source)) {
      SetHoverColor(s->FHoverColor);
      SetPressedColor(s->FPressedColor);
      SetDisabledColor(s->FDisabledColor);
      SetSelectedColor(s->FSelectedColor);
      SetSelectedHoverColor(s->FSelectedHoverColor);
      SetSelectedPressedColor(s->FSelectedPressedColor);
      SetSelectedFontColor(s->FSelectedFontColor);
      SetSelectedBorderColor(s->FSelectedBorderColor);
      SetSelectedBorderWidth(s->FSelectedBorderWidth);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TQvProButtonSettings::SetHoverColor(TAlphaColor v) { SetProp(this, FHoverColor, v); }
void TQvProButtonSettings::SetPressedColor(TAlphaColor v) { SetProp(this, FPressedColor, v); }
void TQvProButtonSettings::SetDisabledColor(TAlphaColor v) { SetProp(this, FDisabledColor, v); }
void TQvProButtonSettings::SetSelectedColor(TAlphaColor v) { SetProp(this, FSelectedColor, v); }
void TQvProButtonSettings::SetSelectedHoverColor(TAlphaColor v) { SetProp(this, FSelectedHoverColor, v); }
void TQvProButtonSettings::SetSelectedPressedColor(TAlphaColor v) { SetProp(this, FSelectedPressedColor, v); }
void TQvProButtonSettings::SetSelectedFontColor(TAlphaColor v) { SetProp(this, FSelectedFontColor, v); }
void TQvProButtonSettings::SetSelectedBorderColor(TAlphaColor v) { SetProp(this, FSelectedBorderColor, v); }
void TQvProButtonSettings::SetSelectedBorderWidth(double v) {
  SetProp(this, FSelectedBorderWidth, v, AtLeast(0.0), NoSide);
}

// ---- TQvProListViewSettings ----

TQvProListViewSettings::TQvProListViewSettings() {
  // The colours come before the two flags because a changed colour sets those flags itself.
  // SetBorderColor also raises a border width of 0 to 1.
  SetBackgroundColor(0xFFF8FAFC);
  SetBorderColor(0xFFE2E8F0);
  SetIsTransparent(false);
  SetIsFill(true);
  SetCornerRadius(14);
  // The list layout lives in fields of its own, apart from the base fields of similar name. The
  // view type and column count equal the defaults published for this class.
  FLvViewType = lvList;
  FLvColCount = 1;
  FLvItemHeight = 64;
  FLvItemWidth = 180;
  FLvItemSpace = 12;
}

void TQvProListViewSettings::Assign(const TPersistent* source) {
  // The base call ends its batch before the list values are copied, so each of them that differs
  // notifies separately. A source differing in height and spacing gives three notifications,
  // unless the caller has opened a batch around the call.
  TQvProSettings::Assign(source);
  if (const auto* s = dynamic_cast<const TQvProListViewSettings*>(source)) {
    SetViewType(s->FLvViewType);
    SetColCount(s->FLvColCount);
    SetItemHeight(s->FLvItemHeight);
    SetItemWidth(s->FLvItemWidth);
    SetItemSpace(s->FLvItemSpace);
  }
}

void TQvProListViewSettings::SetViewType(TQvListViewType v) { SetProp(this, FLvViewType, v); }
void TQvProListViewSettings::SetColCount(qint32 v) {
  // Zero and negative counts become 1, so code that divides by the column count does not meet a
  // zero.
  SetProp(this, FLvColCount, v, [](qint32 c) { return c <= 0 ? 1 : c; }, NoSide);
}
// Sizes below the minimum are raised, not refused: a height of 10 is stored as 24, and a width of
// 10 in the next setter as 40.
void TQvProListViewSettings::SetItemHeight(float v) { SetProp(this, FLvItemHeight, v, AtLeast(24.0f), NoSide); }
void TQvProListViewSettings::SetItemWidth(float v) { SetProp(this, FLvItemWidth, v, AtLeast(40.0f), NoSide); }
void TQvProListViewSettings::SetItemSpace(float v) { SetProp(this, FLvItemSpace, v, AtLeast(0.0f), NoSide); }

// ---- facades ----

TTextAlign QvFontAlignToTextAlign(TQvFontAlign a) {
  // Any value other than centre or trailing counts as leading, so a number outside the enum still
  // gives a usable alignment. The reverse function below follows the same rule.
  switch (a) {
    case faCenter: return TTextAlign::Center;
    case faTrailing: return TTextAlign::Trailing;
    default: return TTextAlign::Leading;
  }
}

TQvFontAlign QvTextAlignToFontAlign(TTextAlign a) {
  switch (a) {
    case TTextAlign::Center: return faCenter;
    case TTextAlign::Trailing: return faTrailing;
    default: return faLeading;
  }
}

// The font object only passes values through. Without an owner, reads answer with a fixed fallback
// and writes do nothing.
float TQvFontSettings::Size() const { return FOwner ? FOwner->FontSize() : 12.0f; }
void TQvFontSettings::SetSize(float v) {
  // Going through the owner's setter brings its lower limit of 1 and its change notification
  // along.
  if (FOwner) FOwner->SetFontSize(v);
}
QString TQvFontSettings::Family() const { return FOwner ? FOwner->FontName() : QStringLiteral("Segoe UI"); }
void TQvFontSettings::SetFamily(const QString& v) {
  if (FOwner) FOwner->SetFontName(v);
}
void TQvFontSettings::AssignStyleFromVariant(const Variant& value) {
  if (FOwner) FOwner->SetFontStyle(FontStylesFromVariant(value));
}
qint32 TQvFontSettings::StyleAsInt() const { return FOwner ? FontStylesToInt(FOwner->FontStyle()) : 0; }

TQvTextSettings::TQvTextSettings(TQvProSettings* owner)
    : FOwner(owner), FFont(std::make_unique<TQvFontSettings>(owner)) {}
// The font object is freed with this one; the settings object behind FOwner is not owned.
TQvTextSettings::~TQvTextSettings() = default;

bool TQvTextSettings::WordWrap() const { return FOwner && FOwner->WordWrap(); }
void TQvTextSettings::SetWordWrap(bool v) {
  if (FOwner) FOwner->SetWordWrap(v);
}
TAlphaColor TQvTextSettings::FontColor() const { return FOwner ? FOwner->FontColor() : 0xFF000000; }
void TQvTextSettings::SetFontColor(TAlphaColor v) {
  if (FOwner) FOwner->SetFontColor(v);
}
TTextAlign TQvTextSettings::HorzAlign() const {
  // The owner keeps its alignment as TQvFontAlign, so it is converted on each read and converted
  // back on each write.
  return FOwner ? QvFontAlignToTextAlign(FOwner->FontHorzAlign()) : TTextAlign::Leading;
}
void TQvTextSettings::SetHorzAlign(TTextAlign v) {
  if (FOwner) FOwner->SetFontHorzAlign(QvTextAlignToFontAlign(v));
}
TTextAlign TQvTextSettings::VertAlign() const {
  return FOwner ? QvFontAlignToTextAlign(FOwner->FontVertAlign()) : TTextAlign::Leading;
}
void TQvTextSettings::SetVertAlign(TTextAlign v) {
  if (FOwner) FOwner->SetFontVertAlign(QvTextAlignToFontAlign(v));
}

// ---- conversions ----

qint32 FontStylesToInt(TFontStyles styles) { return qint32(styles.Mask()); }

TFontStyles FontStylesFromVariant(const Variant& value) {
  // Null and unassigned values both mean no styles, and they are caught here before any conversion
  // to a number.
  if (VarIsNull(value) || VarIsEmpty(value)) return TFontStyles();
  if (VarIsArray(value)) {
    TFontStyles out;
    // The bounds are read from the array because a variant array need not start at 0. Only the
    // first dimension is walked, and an empty one gives no styles.
    const qint32 lo = VarArrayLowBound(value, 1), hi = VarArrayHighBound(value, 1);
    for (qint32 i = lo; i <= hi; ++i) {
      const qint32 idx[1] = {i};
      const qint32 n = VarToInt(VarArrayGet(value, idx));
      // Elements are style numbers, not masks: an array of 0 and 2 includes the styles numbered 0
      // and 2. Numbers outside 0 to 3 are skipped, and a repeated number has no further effect.
      if (n >= 0 && n <= 3) out.Include(TFontStyle(n));
    }
    return out;
  }
  // A single number is taken as a mask, the form FontStylesToInt returns. Only the low eight bits
  // count, so 0x105 is read as 5; the unsigned cast gives a negative number a defined bit pattern
  // before masking.
  return TFontStyles::FromMask(quint32(VarToInt(value)) & 0xFFu);
}

// ---- reflection ----

QV_CLASS(TQvProSettings, TPersistent)
  .Property("OnChange", &TQvProSettings::OnChange, &TQvProSettings::OnChange).Public()
  .Property("BackColor", [](TQvProSettings& s) { return s.BackColor(); }, nullptr).Published().Stored(false)  // itself: never streamed
  .Property("TextSettings", &TQvProSettings::TextSettings, nullptr).Published().Stored(false)
  .Property("BackgroundColor", &TQvProSettings::BackgroundColor, &TQvProSettings::SetBackgroundColor).Published().As("TAlphaColor").Default(qint64(0xFFFFFFFF))
  .Property("BorderColor", &TQvProSettings::BorderColor, &TQvProSettings::SetBorderColor).Published().As("TAlphaColor").Default(qint64(0xFF000000))
  .Property("IsTransparent", &TQvProSettings::IsTransparent, &TQvProSettings::SetIsTransparent).Published().Default(true)
  .Property("IsFill", &TQvProSettings::IsFill, &TQvProSettings::SetIsFill).Published().Default(false)
  .Property("RoundHeight", &TQvProSettings::RoundHeight, &TQvProSettings::SetRoundHeight).Published()
  .Property("RoundWidth", &TQvProSettings::RoundWidth, &TQvProSettings::SetRoundWidth).Published()
  .Property("IsRound", &TQvProSettings::IsRound, &TQvProSettings::SetIsRound).Published().Default(false)
  .Property("BorderWidth", &TQvProSettings::BorderWidth, &TQvProSettings::SetBorderWidth).Published()
  .Property("CornerRadius", &TQvProSettings::CornerRadius, &TQvProSettings::SetCornerRadius).Published()
  .Property("FontColor", &TQvProSettings::FontColor, &TQvProSettings::SetFontColor).Published().As("TAlphaColor").Default(qint64(0xFF000000))
  .Property("FontName", &TQvProSettings::FontName, &TQvProSettings::SetFontName).Published()
  .Property("FontSize", &TQvProSettings::FontSize, &TQvProSettings::SetFontSize).Published()
  .Property("FontStyle", &TQvProSettings::FontStyle, &TQvProSettings::SetFontStyle).Published()
  .Property("FontWeight", &TQvProSettings::FontWeight, &TQvProSettings::SetFontWeight).Published().Default(0)
  .Property("FontVertAlign", &TQvProSettings::FontVertAlign, &TQvProSettings::SetFontVertAlign).Published().Default(int(faCenter))
  .Property("FontHorzAlign", &TQvProSettings::FontHorzAlign, &TQvProSettings::SetFontHorzAlign).Published().Default(int(faCenter))
  .Property("AutoSize", &TQvProSettings::AutoSize, &TQvProSettings::SetAutoSize).Published().Default(false)
  .Property("WordWrap", &TQvProSettings::WordWrap, &TQvProSettings::SetWordWrap).Published().Default(false)
  .Property("PictureAutoFit", &TQvProSettings::PictureAutoFit, &TQvProSettings::SetPictureAutoFit).Published().Default(false)
  .Property("PictureStretch", &TQvProSettings::PictureStretch, &TQvProSettings::SetPictureStretch).Published().Default(false)
  .Property("PictureSource", &TQvProSettings::PictureSource, &TQvProSettings::SetPictureSource).Published()
  .Property("ViewType", &TQvProSettings::ViewType, &TQvProSettings::SetViewType).Published().Default(int(lvIcon))
  .Property("ColCount", &TQvProSettings::ColCount, &TQvProSettings::SetColCount).Published().Default(-1)
  .Property("ItemHeight", &TQvProSettings::ItemHeight, &TQvProSettings::SetItemHeight).Published()
  .Property("ItemWidth", &TQvProSettings::ItemWidth, &TQvProSettings::SetItemWidth).Published()
  .Property("ItemSpace", &TQvProSettings::ItemSpace, &TQvProSettings::SetItemSpace).Published()
  .Property("ShadowEnabled", &TQvProSettings::ShadowEnabled, &TQvProSettings::SetShadowEnabled).Published().Default(false)
  .Property("ShadowColor", &TQvProSettings::ShadowColor, &TQvProSettings::SetShadowColor).Published().As("TAlphaColor").Default(qint64(0xFF000000))
  .Property("ShadowOpacity", &TQvProSettings::ShadowOpacity, &TQvProSettings::SetShadowOpacity).Published()
  .Property("ShadowSoftness", &TQvProSettings::ShadowSoftness, &TQvProSettings::SetShadowSoftness).Published()
  .Property("ShadowDistance", &TQvProSettings::ShadowDistance, &TQvProSettings::SetShadowDistance).Published()
  .Method("BeginUpdate", &TQvProSettings::BeginUpdate)
  .Method("EndUpdate", &TQvProSettings::EndUpdate)
  .Method("Changed", &TQvProSettings::Changed)
  .Constructor("Create", [] { return new TQvProSettings; })
QV_END_CLASS

QV_CLASS(TQvProButtonSettings, TQvProSettings)
  .Property("HoverColor", &TQvProButtonSettings::HoverColor, &TQvProButtonSettings::SetHoverColor).Published().As("TAlphaColor").Default(qint64(0))
  .Property("PressedColor", &TQvProButtonSettings::PressedColor, &TQvProButtonSettings::SetPressedColor).Published().As("TAlphaColor").Default(qint64(0))
  .Property("DisabledColor", &TQvProButtonSettings::DisabledColor, &TQvProButtonSettings::SetDisabledColor).Published().As("TAlphaColor").Default(qint64(0xFF94A3B8))
  .Property("SelectedColor", &TQvProButtonSettings::SelectedColor, &TQvProButtonSettings::SetSelectedColor).Published().As("TAlphaColor").Default(qint64(0xFF2563EB))
  .Property("SelectedHoverColor", &TQvProButtonSettings::SelectedHoverColor, &TQvProButtonSettings::SetSelectedHoverColor).Published().As("TAlphaColor").Default(qint64(0xFF1D4ED8))
  .Property("SelectedPressedColor", &TQvProButtonSettings::SelectedPressedColor, &TQvProButtonSettings::SetSelectedPressedColor).Published().As("TAlphaColor").Default(qint64(0xFF1E40AF))
  .Property("SelectedFontColor", &TQvProButtonSettings::SelectedFontColor, &TQvProButtonSettings::SetSelectedFontColor).Published().As("TAlphaColor").Default(qint64(0xFFFFFFFF))
  .Property("SelectedBorderColor", &TQvProButtonSettings::SelectedBorderColor, &TQvProButtonSettings::SetSelectedBorderColor).Published().As("TAlphaColor").Default(qint64(0xFF2563EB))
  .Property("SelectedBorderWidth", &TQvProButtonSettings::SelectedBorderWidth, &TQvProButtonSettings::SetSelectedBorderWidth).Published()
  .Constructor("Create", [] { return new TQvProButtonSettings; })
QV_END_CLASS

QV_CLASS(TQvProListViewSettings, TQvProSettings)
  .Property("ViewType", &TQvProListViewSettings::ViewType, &TQvProListViewSettings::SetViewType).Published().Default(int(lvList))
  .Property("ColCount", &TQvProListViewSettings::ColCount, &TQvProListViewSettings::SetColCount).Published().Default(1)
  .Property("ItemHeight", &TQvProListViewSettings::ItemHeight, &TQvProListViewSettings::SetItemHeight).Published()
  .Property("ItemWidth", &TQvProListViewSettings::ItemWidth, &TQvProListViewSettings::SetItemWidth).Published()
  .Property("ItemSpace", &TQvProListViewSettings::ItemSpace, &TQvProListViewSettings::SetItemSpace).Published()
  .Constructor("Create", [] { return new TQvProListViewSettings; })
QV_END_CLASS

QV_CLASS(TQvFontSettings, TObject)
  .Property("Size", &TQvFontSettings::Size, &TQvFontSettings::SetSize).Published()
  .Property("Family", &TQvFontSettings::Family, &TQvFontSettings::SetFamily).Published()
  .Property("Name", &TQvFontSettings::Family, &TQvFontSettings::SetFamily).Published()
  .Method("AssignStyleFromVariant", &TQvFontSettings::AssignStyleFromVariant).Params({"AValue"})
  .Method("StyleAsInt", &TQvFontSettings::StyleAsInt)
  .Constructor("Create", [](TQvProSettings* owner) { return new TQvFontSettings(owner); }).Params({"AOwner"})
QV_END_CLASS

QV_CLASS(TQvTextSettings, TObject)
  .Property("Font", &TQvTextSettings::Font, nullptr).Published()
  .Property("WordWrap", &TQvTextSettings::WordWrap, &TQvTextSettings::SetWordWrap).Published()
  .Property("FontColor", &TQvTextSettings::FontColor, &TQvTextSettings::SetFontColor).Published().As("TAlphaColor")
  .Property("HorzAlign", &TQvTextSettings::HorzAlign, &TQvTextSettings::SetHorzAlign).Published()
  .Property("VertAlign", &TQvTextSettings::VertAlign, &TQvTextSettings::SetVertAlign).Published()
  .Constructor("Create", [](TQvProSettings* owner) { return new TQvTextSettings(owner); }).Params({"AOwner"})
QV_END_CLASS
