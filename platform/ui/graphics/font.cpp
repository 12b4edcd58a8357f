/*
 * Holds a font description and turns it into a QFont on demand. The setters and Assign leave an
 * equal value alone and otherwise store it and call Changed, which runs OnChanged if one is set.
 * The default family is shared by the whole process and read when a font is constructed.
 */
#include "platform/ui/graphics/font.h"

#include "platform/ui/graphics/streaming.h"

#include <mutex>

namespace {
std::mutex gFamilyLock;
QString& FamilySetting() {
  static QString family = QStringLiteral("Segoe UI");
  return family;
}
}  // namespace

// Returns a copy made under the lock, so a concurrent SetDefaultFamily cannot alter the string
// while the caller uses it.
QString TFont::DefaultFamily() {
  std::lock_guard<std::mutex> g(gFamilyLock);
  return FamilySetting();
}

void TFont::SetDefaultFamily(const QString& family) {
  std::lock_guard<std::mutex> g(gFamilyLock);
  // Existing fonts keep their family. The StoredWhen test compares with the current default, so it
  // can change its answer for them.
  FamilySetting() = family;
}

TFont::TFont() : FFamily(DefaultFamily()) { EnsureGraphicsStreaming(); }

void TFont::SetFamily(const QString& f) {
  if (f == FFamily) return;
  FFamily = f;
  Changed();
}

void TFont::SetSize(float s) {
  // The negated test also turns NaN into 1, which `s < 1` would let through.
  if (!(s >= 1)) s = 1;
  if (s == FSize) return;
  FSize = s;
  Changed();
}

void TFont::SetStyle(TFontStyles s) {
  if (s == FStyle) return;
  FStyle = s;
  Changed();
}

void TFont::SetWeight(TFontWeight w) {
  if (w == FWeight) return;
  FWeight = w;
  Changed();
}

TFontWeight TFont::EffectiveWeight() const {
  if (FStyle.Contains(fsBold) && int(FWeight) < int(TFontWeight::Bold)) return TFontWeight::Bold;
  return FWeight;
}

bool TFont::Equals(const TFont& o) const {
  return FFamily == o.FFamily && FSize == o.FSize && FStyle == o.FStyle && FWeight == o.FWeight;
}

void TFont::Assign(const TPersistent* source) {
  if (auto* f = dynamic_cast<const TFont*>(source)) {
    // Equal fonts return early, and a real change copies the four fields first, so OnChanged runs
    // once and sees the complete font.
    if (f == this || Equals(*f)) return;
    FFamily = f->FFamily;
    FSize = f->FSize;
    FStyle = f->FStyle;
    FWeight = f->FWeight;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

QFont TFont::ToQFont() const {
  QFont f(FFamily);
  f.setPixelSize(std::max(1, int(FSize + 0.5f)));
  // Indexed by the ordinal of TFontWeight, so both must keep the same order and length: SemiLight
  // is ordinal 3 and gives 350.
  static constexpr int kWeights[] = {100, 200, 300, 350, 400, 500, 600, 700, 800, 900, 950};
  f.setWeight(QFont::Weight(kWeights[int(EffectiveWeight())]));
  f.setItalic(FStyle.Contains(fsItalic));
  f.setUnderline(FStyle.Contains(fsUnderline));
  f.setStrikeOut(FStyle.Contains(fsStrikeOut));
  return f;
}

void TFont::Changed() {
  if (OnChanged) OnChanged();
}

QV_CLASS(TFont, TPersistent)
  .Property("Family", &TFont::Family, &TFont::SetFamily).Published()
      .StoredWhen([](const TFont& f) { return f.Family() != TFont::DefaultFamily(); })
  .Property("Size", &TFont::Size, &TFont::SetSize).Published().Default(double(TFont::kDefaultSize))
  .Property("Style", &TFont::Style, &TFont::SetStyle).Published().Default(0)
  .Property("Weight", &TFont::Weight, &TFont::SetWeight).Published().Default(int(TFontWeight::Regular))
QV_END_CLASS
