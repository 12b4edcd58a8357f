// Fonts: family, size in device-independent pixels, a style set and a weight (Thin ..
// UltraBlack). fsBold in the style draws at least Bold.
#pragma once

#include "platform/component/component.h"

#include <QFont>
#include <functional>

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
QV_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
using TFontStyles = TSet<TFontStyle>;
QV_SET(TFontStyles, TFontStyle)

enum class TFontWeight { Thin, UltraLight, Light, SemiLight, Regular, Medium, Semibold, Bold, UltraBold, Black, UltraBlack };
QV_ENUM(TFontWeight, "Thin", "UltraLight", "Light", "SemiLight", "Regular", "Medium", "Semibold", "Bold", "UltraBold",
        "Black", "UltraBlack")

class TFont : public TPersistent {
  QV_OBJECT(TFont)
  TFont();
  // The family new fonts start with (a setting of the application; "Segoe UI" by default,
  // which the font system substitutes where it is not installed).
  static QString DefaultFamily();
  static void SetDefaultFamily(const QString& family);
  static constexpr float kDefaultSize = 12;

  const QString& Family() const { return FFamily; }
  void SetFamily(const QString& f);
  float Size() const { return FSize; }
  void SetSize(float s);  // below 1 becomes 1
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles s);
  TFontWeight Weight() const { return FWeight; }
  void SetWeight(TFontWeight w);
  // The weight drawn: Weight, raised to Bold by fsBold.
  TFontWeight EffectiveWeight() const;

  bool Equals(const TFont& other) const;
  void Assign(const TPersistent* source) override;
  // Pixel-sized Qt font.
  QFont ToQFont() const;

  std::function<void()> OnChanged;
  void Changed();

private:
  QString FFamily;
  float FSize = kDefaultSize;
  TFontStyles FStyle;
  TFontWeight FWeight = TFontWeight::Regular;
};
