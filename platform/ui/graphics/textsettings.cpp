/*
 * Holds the look of a text and reports changes through a single callback. Each setter stores a
 * differing value and calls Changed, and the owned font's own callback leads to the same place, so
 * a listener needs only OnChanged. Copying from other settings goes through AssignNoStyled, which
 * holds back the single notifications and sends at most one at the end.
 */
#include "platform/ui/graphics/textsettings.h"

#include "platform/ui/graphics/streaming.h"

TTextSettings::TTextSettings() : FFont(std::make_unique<TFont>()) {
  EnsureGraphicsStreaming();
  FFont->OnChanged = [this] { Changed(); };
}

// The font's callback captures this, so it is cut before the members are destroyed.
TTextSettings::~TTextSettings() { FFont->OnChanged = nullptr; }

void TTextSettings::SetFontColor(TAlphaColor c) {
  if (c == FFontColor) return;
  FFontColor = c;
  Changed();
}

void TTextSettings::SetHorzAlign(TTextAlign a) {
  if (a == FHorzAlign) return;
  FHorzAlign = a;
  Changed();
}

void TTextSettings::SetVertAlign(TTextAlign a) {
  if (a == FVertAlign) return;
  FVertAlign = a;
  Changed();
}

void TTextSettings::SetWordWrap(bool w) {
  if (w == FWordWrap) return;
  FWordWrap = w;
  Changed();
}

void TTextSettings::SetTrimming(TTextTrimming t) {
  if (t == FTrimming) return;
  FTrimming = t;
  Changed();
}

bool TTextSettings::Equals(const TTextSettings& o) const {
  return FFont->Equals(*o.FFont) && FFontColor == o.FFontColor && FHorzAlign == o.FHorzAlign &&
         FVertAlign == o.FVertAlign && FWordWrap == o.FWordWrap && FTrimming == o.FTrimming;
}

// Other text settings are copied whole, as the empty set excludes nothing. A font replaces just
// the font, and its own callback reports the change. Other types go to the base class.
void TTextSettings::Assign(const TPersistent* source) {
  if (auto* s = dynamic_cast<const TTextSettings*>(source)) {
    AssignNoStyled(s, TStyledSettings());
    return;
  }
  if (auto* f = dynamic_cast<const TFont*>(source)) {
    FFont->Assign(f);
    return;
  }
  TPersistent::Assign(source);
}

void TTextSettings::AssignNoStyled(const TTextSettings* s, TStyledSettings styled) {
  if (!s || s == this) return;
  // A moved-from std::function has an unspecified value, so OnChanged is also set to null
  // explicitly.
  auto saved = std::move(OnChanged);
  OnChanged = nullptr;
  // Compared before copying: after a full copy the two sides are equal and the difference would no
  // longer show.
  const bool before = Equals(*s);
  FFont->OnChanged = nullptr;
  if (!styled.Contains(TStyledSetting::Family)) FFont->SetFamily(s->FFont->Family());
  if (!styled.Contains(TStyledSetting::Size)) FFont->SetSize(s->FFont->Size());
  // The weight belongs to Style and is kept or copied along with it.
  if (!styled.Contains(TStyledSetting::Style)) {
    FFont->SetStyle(s->FFont->Style());
    FFont->SetWeight(s->FFont->Weight());
  }
  if (!styled.Contains(TStyledSetting::FontColor)) FFontColor = s->FFontColor;
  if (!styled.Contains(TStyledSetting::Other)) {
    FHorzAlign = s->FHorzAlign;
    FVertAlign = s->FVertAlign;
    FWordWrap = s->FWordWrap;
    FTrimming = s->FTrimming;
  }
  // Both callbacks must be back in place before Changed is called, or the listener would miss this
  // change and later ones.
  FFont->OnChanged = [this] { Changed(); };
  OnChanged = std::move(saved);
  if (!before) Changed();
}

void TTextSettings::Changed() {
  if (OnChanged) OnChanged();
}

// The defaults repeat the member initialisers of the class (opaque black, Leading, Center, no
// wrapping, None), so the two have to be changed together.
QV_CLASS(TTextSettings, TPersistent)
  .Property("Font", &TTextSettings::Font, &TTextSettings::SetFont).Published()
  .Property("FontColor", &TTextSettings::FontColor, &TTextSettings::SetFontColor).Published().As("TAlphaColor").Default(qint64(0xFF000000))
  .Property("HorzAlign", &TTextSettings::HorzAlign, &TTextSettings::SetHorzAlign).Published().Default(int(TTextAlign::Leading))
  .Property("VertAlign", &TTextSettings::VertAlign, &TTextSettings::SetVertAlign).Published().Default(int(TTextAlign::Center))
  .Property("WordWrap", &TTextSettings::WordWrap, &TTextSettings::SetWordWrap).Published().Default(false)
  .Property("Trimming", &TTextSettings::Trimming, &TTextSettings::SetTrimming).Published().Default(int(TTextTrimming::None))
QV_END_CLASS
