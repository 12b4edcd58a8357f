// Text settings: the font, the colour and the layout of a text in its rectangle. Alignment
// numbers Center first (Center 0, Leading 1, Trailing 2), like the platform's enumeration.
#pragma once

#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/font.h"

#include <memory>

enum class TTextAlign { Center, Leading, Trailing };
QV_ENUM(TTextAlign, "Center", "Leading", "Trailing")

enum class TTextTrimming { None, Character, Word };
QV_ENUM(TTextTrimming, "None", "Character", "Word")

// Which settings come from the style rather than from the control's own TextSettings.
enum class TStyledSetting { Family, Size, Style, FontColor, Other };
QV_ENUM(TStyledSetting, "Family", "Size", "Style", "FontColor", "Other")
using TStyledSettings = TSet<TStyledSetting>;
QV_SET(TStyledSettings, TStyledSetting)

class TTextSettings : public TPersistent {
  QV_OBJECT(TTextSettings)
  TTextSettings();
  ~TTextSettings() override;

  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* f) { FFont->Assign(f); }
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor c);
  TTextAlign HorzAlign() const { return FHorzAlign; }
  void SetHorzAlign(TTextAlign a);
  TTextAlign VertAlign() const { return FVertAlign; }
  void SetVertAlign(TTextAlign a);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool w);
  TTextTrimming Trimming() const { return FTrimming; }
  void SetTrimming(TTextTrimming t);

  bool Equals(const TTextSettings& other) const;
  void Assign(const TPersistent* source) override;
  // Copies only the settings outside `styled` from `source` (font family, size, style,
  // colour; alignment, wrapping and trimming count as Other).
  void AssignNoStyled(const TTextSettings* source, TStyledSettings styled);

  // Called after any change, the font's included.
  std::function<void()> OnChanged;
  void Changed();

private:
  std::unique_ptr<TFont> FFont;
  TAlphaColor FFontColor = 0xFF000000;
  TTextAlign FHorzAlign = TTextAlign::Leading;
  TTextAlign FVertAlign = TTextAlign::Center;
  bool FWordWrap = false;
  TTextTrimming FTrimming = TTextTrimming::None;
};
