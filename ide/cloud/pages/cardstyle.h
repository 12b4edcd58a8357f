#pragma once
// The look of firm and project cards that depends only on an id: a stable hash, the colour pair
// and the firm's icon.
#include "platform/ui/graphics/alphacolor.h"

#include <QString>

namespace pagekit {

// h := (h * 31 + code unit) AND 0x7FFFFFFF over the UTF-16 code units, in 32-bit arithmetic.
quint32 CardHash(const QString& AText);
struct TCardColors {
  TAlphaColor Accent, Light;
};
TCardColors CardColors(quint32 AHash);
// "building", "users" or "store".
QString FirmIconName(quint32 AHash);

inline constexpr TAlphaColor kSelectedStroke = 0xFF1F61B0;
inline constexpr TAlphaColor kCardBorder = 0xFFD4DBE4;
inline constexpr TAlphaColor kCardText = 0xFF141A24;

}  // namespace pagekit
