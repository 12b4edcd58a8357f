/*
 * Checks the settings objects behind the Pro controls without creating a control or a form.
 * Setters store a value, may clamp it or change related fields, and then raise OnChange, which a
 * small counter records so that tests can tell a silent call from a notifying one. BeginUpdate and
 * EndUpdate hold notifications back, and Assign relies on them to report a whole copy once. The
 * later tests reach the same stored values by other routes: the text and font facades and property
 * reflection.
 */
#include "components/pro/pro_settings.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

namespace {

// Counts the notifications a settings object raises.
struct Counter {
  int Count = 0;
  // The event carries the counter's address as plain data, which is cast back here; the sender is
  // ignored.
  static void Handler(void* data, TObject*) { ++static_cast<Counter*>(data)->Count; }
  void Attach(TQvProSettings& s) { s.OnChange = TNotifyEvent::Make(this, &Counter::Handler); }
};

TEST(ProSettings, DefaultsOfTheThreeClasses) {
  TQvProSettings s;
  EXPECT_EQ(s.BackgroundColor(), 0xFFFFFFFFu);
  EXPECT_TRUE(s.IsTransparent());
  EXPECT_FALSE(s.IsFill());
  EXPECT_EQ(s.RoundHeight(), 6);
  EXPECT_EQ(s.FontName(), QStringLiteral("Segoe UI"));
  EXPECT_EQ(s.FontSize(), 12.0f);
  EXPECT_EQ(s.FontVertAlign(), faCenter);
  EXPECT_EQ(s.ViewType(), lvIcon);
  EXPECT_EQ(s.ColCount(), -1);
  EXPECT_FLOAT_EQ(s.ShadowOpacity(), 0.25f);
  // BackColor hands back the settings object itself, not a colour.
  EXPECT_EQ(s.BackColor(), &s);
  ASSERT_NE(s.TextSettings(), nullptr);

  TQvProButtonSettings b;
  EXPECT_EQ(b.HoverColor(), 0u);
  EXPECT_EQ(b.DisabledColor(), 0xFF94A3B8u);
  EXPECT_EQ(b.SelectedPressedColor(), 0xFF1E40AFu);
  EXPECT_EQ(b.SelectedFontColor(), 0xFFFFFFFFu);
  EXPECT_TRUE(b.IsTransparent());

  TQvProListViewSettings l;
  EXPECT_EQ(l.BackgroundColor(), 0xFFF8FAFCu);
  EXPECT_EQ(l.BorderColor(), 0xFFE2E8F0u);
  EXPECT_EQ(l.BorderWidth(), 1);
  EXPECT_FALSE(l.IsTransparent());
  EXPECT_TRUE(l.IsFill());
  EXPECT_EQ(l.CornerRadius(), 14.0f);
  EXPECT_EQ(l.ViewType(), lvList);
  EXPECT_EQ(l.ColCount(), 1);
  EXPECT_EQ(l.ItemHeight(), 64.0f);
  // The base storage keeps its own defaults under the hidden names.
  EXPECT_EQ(static_cast<TQvProSettings&>(l).ColCount(), -1);
}

TEST(ProSettings, ColourSettersAndTheirSideEffects) {
  TQvProSettings s;
  Counter c;
  c.Attach(s);
  // An equal value returns before the side effects, so the object stays transparent even though a
  // colour was set explicitly.
  s.SetBackgroundColor(0xFFFFFFFF);  // its current value
  EXPECT_TRUE(s.IsTransparent());
  EXPECT_EQ(c.Count, 0);
  s.SetBackgroundColor(0xFF112233);
  EXPECT_FALSE(s.IsTransparent());
  EXPECT_TRUE(s.IsFill());
  EXPECT_EQ(c.Count, 1);

  TQvProSettings fresh;
  // A border colour would not show at width 0, so the width is raised to 1; a width already set,
  // such as 2.5, is kept.
  fresh.SetBorderColor(0xFFFF0000);
  EXPECT_EQ(fresh.BorderWidth(), 1);
  TQvProSettings wide;
  wide.SetBorderWidth(2.5);
  wide.SetBorderColor(0xFFFF0000);
  EXPECT_EQ(wide.BorderWidth(), 2.5);

  TQvProSettings r;
  r.SetRoundWidth(8);
  EXPECT_TRUE(r.IsRound());
}

TEST(ProSettings, ClampsComeAfterTheComparison) {
  TQvProSettings s;
  Counter c;
  c.Attach(s);
  // The font size is compared before it is clamped, so the stored 1 never equals a requested 0 and
  // each such call notifies. The weight is clamped first: 1300 becomes 900, equals the stored
  // value and stays silent.
  s.SetFontSize(0);
  EXPECT_EQ(s.FontSize(), 1.0f);
  EXPECT_EQ(c.Count, 1);
  s.SetFontSize(0);  // 0 differs from the stored 1: stored again and notified
  EXPECT_EQ(c.Count, 2);
  s.SetFontWeight(1200);
  EXPECT_EQ(s.FontWeight(), 900);
  EXPECT_EQ(c.Count, 3);
  s.SetFontWeight(1300);  // clamped first: equal, nothing happens
  EXPECT_EQ(c.Count, 3);
  s.SetShadowOpacity(-0.5f);
  EXPECT_EQ(s.ShadowOpacity(), 0.0f);
  s.SetShadowSoftness(7);
  EXPECT_EQ(s.ShadowSoftness(), 1.0f);
  s.SetShadowDistance(-3);
  EXPECT_EQ(s.ShadowDistance(), 0.0f);
  s.SetBorderWidth(-1);
  EXPECT_EQ(s.BorderWidth(), 0);
}

TEST(ProSettings, FloatComparisonTolerances) {
  TQvProSettings s;
  Counter c;
  c.Attach(s);
  // The double tolerance lies between 1e-13 and 1e-9, and the single one between about 1e-5 and
  // 0.01. Differences below it count as no change and raise nothing.
  s.SetRoundHeight(6 + 1e-13);  // within the double tolerance
  EXPECT_EQ(c.Count, 0);
  s.SetRoundHeight(6 + 1e-9);
  EXPECT_EQ(c.Count, 1);
  s.SetFontSize(12.00001f);  // within the single tolerance
  EXPECT_EQ(c.Count, 1);
  s.SetFontSize(12.01f);
  EXPECT_EQ(c.Count, 2);
}

TEST(ProSettings, ListViewClampsAndPlainSettingsDoNot) {
  TQvProListViewSettings l;
  // The list view enforces minimums of 1 column, height 24, width 40 and spacing 0. The base class
  // stores the same inputs untouched, so code holding a base reference cannot rely on these
  // limits.
  l.SetColCount(0);
  EXPECT_EQ(l.ColCount(), 1);
  l.SetColCount(-4);
  EXPECT_EQ(l.ColCount(), 1);
  l.SetItemHeight(10);
  EXPECT_EQ(l.ItemHeight(), 24.0f);
  l.SetItemWidth(10);
  EXPECT_EQ(l.ItemWidth(), 40.0f);
  l.SetItemSpace(-2);
  EXPECT_EQ(l.ItemSpace(), 0.0f);

  TQvProSettings s;
  s.SetColCount(0);
  s.SetItemHeight(10);
  s.SetItemWidth(10);
  s.SetItemSpace(-2);
  EXPECT_EQ(s.ColCount(), 0);
  EXPECT_EQ(s.ItemHeight(), 10.0f);
  EXPECT_EQ(s.ItemWidth(), 10.0f);
  EXPECT_EQ(s.ItemSpace(), -2.0f);
}

TEST(ProSettings, AssignNotifiesOnceAndEndsEqualToTheSource) {
  TQvProSettings a, b;
  Counter c;
  c.Attach(a);
  // The copy runs inside an update bracket whose end notifies even if no value changed.
  a.Assign(&b);  // equal objects
  EXPECT_EQ(c.Count, 1);

  TQvProSettings src;
  src.SetBorderColor(0xFF00FF00);  // raises BorderWidth to 1 and sets IsFill
  // The width goes back to 0 after the colour raised it to 1. Assign must therefore copy the
  // width, the transparency and the fill flag after the colours, or their side effects would
  // overwrite the copied values.
  src.SetBorderWidth(0);
  src.SetIsTransparent(true);
  src.SetIsFill(false);
  src.SetFontName(QStringLiteral("DejaVu Sans"));
  src.SetShadowEnabled(true);
  c.Count = 0;
  a.Assign(&src);
  EXPECT_EQ(c.Count, 1);
  EXPECT_EQ(a.BorderColor(), 0xFF00FF00u);
  EXPECT_EQ(a.BorderWidth(), 0);  // copied after the colour's side effect
  EXPECT_TRUE(a.IsTransparent());
  EXPECT_FALSE(a.IsFill());
  EXPECT_EQ(a.FontName(), QStringLiteral("DejaVu Sans"));
  EXPECT_TRUE(a.ShadowEnabled());
}

TEST(ProSettings, AssignOfTheSubclasses) {
  TQvProButtonSettings src, dst;
  src.SetHoverColor(0xFF010203);
  src.SetSelectedBorderWidth(2);
  src.SetFontSize(20);
  Counter c;
  c.Attach(dst);
  dst.Assign(&src);
  EXPECT_EQ(c.Count, 1);
  EXPECT_EQ(dst.HoverColor(), 0xFF010203u);
  EXPECT_EQ(dst.SelectedBorderWidth(), 2);
  EXPECT_EQ(dst.FontSize(), 20.0f);

  // The list view's own metrics follow the bracket, each notifying on its own.
  TQvProListViewSettings lsrc, ldst;
  lsrc.SetColCount(3);
  lsrc.SetItemHeight(100);
  Counter lc;
  lc.Attach(ldst);
  ldst.Assign(&lsrc);
  // One notification comes from the bracket, one from ColCount going from 1 to 3 and one from
  // ItemHeight going from 64 to 100. The item width and spacing are equal on both sides and stay
  // silent.
  EXPECT_EQ(lc.Count, 3);
  EXPECT_EQ(ldst.ColCount(), 3);
  EXPECT_EQ(ldst.ItemHeight(), 100.0f);

  // A plain settings object takes the base values of a list view.
  TQvProSettings plain;
  plain.Assign(&lsrc);
  // The 3 set on lsrc lives in the subclass's own field, so the base copy still sees -1. The
  // background colour is held in the base and does come across.
  EXPECT_EQ(plain.ColCount(), -1);
  EXPECT_EQ(plain.BackgroundColor(), 0xFFF8FAFCu);
}

TEST(ProSettings, AssignFromOtherSourcesRaises) {
  TQvProSettings s;
  Counter c;
  c.Attach(s);
  // The base class rejects a null source before it notifies anyone.
  EXPECT_THROW(s.Assign(nullptr), EConvertError);
  EXPECT_EQ(c.Count, 0);
  TPersistent other;
  EXPECT_THROW(s.Assign(&other), EConvertError);

  TQvProButtonSettings b;
  Counter bc;
  bc.Attach(b);
  EXPECT_THROW(b.Assign(nullptr), EConvertError);
  // The button class opens its bracket before the base copy throws. Were it left open, the update
  // count would stay above 0 and later setters would never notify.
  EXPECT_EQ(bc.Count, 1);  // the bracket is still closed
  EXPECT_EQ(b.UpdateCount(), 0);
}

TEST(ProSettings, NestedUpdatesNotifyAtTheOutermostEnd) {
  TQvProSettings s;
  Counter c;
  c.Attach(s);
  s.BeginUpdate();
  s.BeginUpdate();
  s.SetFontSize(30);
  // The inner EndUpdate only lowers the count from 2 to 1; the change is reported when it reaches
  // 0.
  s.EndUpdate();
  EXPECT_EQ(c.Count, 0);
  s.EndUpdate();
  EXPECT_EQ(c.Count, 1);
}

TEST(ProSettings, FontStyleConversions) {
  const TFontStyles boldUnderline = TFontStyles{fsBold, fsUnderline};
  // An array lists style ordinals, so 0 and 2 give bold and underline, and the out-of-range 9 is
  // dropped. A single number is a bit mask instead: 3 = 1 + 2 is bold and italic, and 10 = 2 + 8
  // is italic and strikeout.
  EXPECT_EQ(FontStylesFromVariant(VarArrayOf({Variant(0), Variant(2), Variant(9)})), boldUnderline);
  EXPECT_EQ(FontStylesFromVariant(Variant(3)), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(FontStylesFromVariant(Variant::Null()), TFontStyles());
  EXPECT_EQ(FontStylesFromVariant(Variant()), TFontStyles());
  EXPECT_EQ(FontStylesToInt(TFontStyles{fsItalic, fsStrikeOut}), 10);
  EXPECT_EQ(FontStylesToInt(TFontStyles()), 0);
}

TEST(ProSettings, TextAndFontFacades) {
  TQvProSettings s;
  TQvTextSettings* t = s.TextSettings();
  // The facade writes through to the settings object that owns it, so both sides must report the
  // same alignment.
  t->SetHorzAlign(TTextAlign::Trailing);
  EXPECT_EQ(s.FontHorzAlign(), faTrailing);
  EXPECT_EQ(t->HorzAlign(), TTextAlign::Trailing);
  t->SetVertAlign(TTextAlign::Leading);
  EXPECT_EQ(s.FontVertAlign(), faLeading);
  t->SetFontColor(0xFF123456);
  EXPECT_EQ(s.FontColor(), 0xFF123456u);
  t->SetWordWrap(true);
  EXPECT_TRUE(s.WordWrap());

  TQvFontSettings* f = t->Font();
  // Writing through the font facade meets the same clamp as SetFontSize: 0 becomes 1.
  f->SetSize(0);
  EXPECT_EQ(s.FontSize(), 1.0f);
  f->SetFamily(QStringLiteral("Arial"));
  EXPECT_EQ(s.FontName(), QStringLiteral("Arial"));
  // 5 = 1 + 4, bold and underline, and StyleAsInt gives the same mask back.
  f->AssignStyleFromVariant(Variant(5));
  EXPECT_EQ(s.FontStyle(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(f->StyleAsInt(), 5);

  // With no settings object behind it, the facade answers its getters with fixed defaults.
  TQvTextSettings lone;
  EXPECT_FALSE(lone.WordWrap());
  EXPECT_EQ(lone.FontColor(), 0xFF000000u);
  EXPECT_EQ(lone.HorzAlign(), TTextAlign::Leading);
  lone.SetHorzAlign(TTextAlign::Center);  // ignored
  EXPECT_EQ(lone.VertAlign(), TTextAlign::Leading);
}

TEST(ProSettings, ReflectionDeclaresTheListViewMetricsAgain) {
  const TClassInfo* lv = TQvProListViewSettings::StaticClass();
  const TPropertyInfo* p = lv->FindProperty(QStringLiteral("ColCount"));
  ASSERT_NE(p, nullptr);
  // The property must be declared by the list view class itself; an inherited entry would reach
  // the base field.
  EXPECT_EQ(p->DeclaringClass, lv);
  TQvProListViewSettings l;
  // Writing 0 by reflection ends as 1, so the write passes through the clamping setter and not
  // straight into the field.
  p->SetValue(&l, TValue::Make(p->Type, Variant(0)));
  EXPECT_EQ(l.ColCount(), 1);
}

} // namespace
