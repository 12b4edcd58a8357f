/*
 * Turns an id into a repeatable look: the hash's remainder by 4 picks the colours, its remainder
 * by 3 the firm's icon.
 */
#include "ide/cloud/pages/cardstyle.h"

namespace pagekit {

quint32 CardHash(const QString& AText)
{
  // For "ab" the result is 97 * 31 + 98 = 3105, so colour pair 1 and icon case 0, "building".
  quint32 h = 0;
  for (QChar c : AText)
    h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
  return h;
}

TCardColors CardColors(quint32 AHash)
{
  static constexpr TCardColors kColors[4] = {
      {0xFF1F61B0, 0xFFEFF6FC}, {0xFF2E9F6A, 0xFFEEFAF3}, {0xFF7C3AED, 0xFFEFF6FC}, {0xFFC4892C, 0xFFFBF6EE}};
  return kColors[AHash % 4];
}

QString FirmIconName(quint32 AHash)
{
  switch (AHash % 3) {
    case 0: return QStringLiteral("building");
    case 1: return QStringLiteral("users");
    default: return QStringLiteral("store");
  }
}

}  // namespace pagekit
