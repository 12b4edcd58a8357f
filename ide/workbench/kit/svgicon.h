#pragma once
// TIDESvgIcon: a single-colour SVG drawing. The SVG is rendered at device pixels and then
// coloured with OverrideColor (every drawn pixel takes the colour, its own alpha kept);
// rendered images are cached per SVG text, pixel size and colour.

#include "platform/ui/control.h"
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/stdctrls.h"

class TIDESvgIcon : public TControl {
public:
  explicit TIDESvgIcon(TComponent* AOwner = nullptr);
  QString Source() const { return FSource; }
  void SetSource(const QString& AValue);
  // 0: the SVG's own colours.
  TAlphaColor OverrideColor() const { return FOverrideColor; }
  void SetOverrideColor(TAlphaColor AValue);
  TImageWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TImageWrapMode AValue);
  void Paint(QPainter& painter) override;
  // The image drawn for a pixel size (cached); null for an empty or unreadable SVG.
  QImage RenderImage(QSize APixels) const;
  // How many rendered images the process keeps.
  static int CachedImageCount();

private:
  QString FSource;
  TAlphaColor FOverrideColor = 0;
  TImageWrapMode FWrapMode = TImageWrapMode::Fit;
};
