#pragma once
// The two icons of a script form's top bar: the back chevron and the three-dot menu icon,
// both 64 x 64 straight-ARGB bitmaps in a given colour.

#include "platform/ui/graphics/alphacolor.h"

#include <QByteArray>

class TBitmap;

namespace QvFormChromeIcons {

// The back chevron as PNG bytes (64 x 64, white, anti-aliased, transparent elsewhere).
const QByteArray& BackIconPng();
// Loads the bitmap from `count` bytes of an in-memory picture; nil bitmap: nothing.
void LoadPngBytes(TBitmap* bitmap, const char* bytes, int count);
// Every pixel with alpha above 0 takes the colour's red, green and blue and keeps its alpha.
void TintIconKeepAlpha(TBitmap* bitmap, TAlphaColor color);
void MakeBackIcon(TBitmap* bitmap, TAlphaColor color);
// Three discs of radius 5.5 at (32, 16), (32, 32), (32, 48), alpha by coverage.
void MakeMoreIcon(TBitmap* bitmap, TAlphaColor color);

}  // namespace QvFormChromeIcons
