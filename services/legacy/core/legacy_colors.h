#pragma once
// TqvAlphaColor: the named colours as fields of one object ("qvAlphaColor" in scripts), in the
// order of the script colour constants, and the hex-text reader of older scripts.
//
// The web colour names carry their standard opaque value; "clAlpha" is 0xFF000000; the six
// legacy names (clLtGray, clMedGray, clDkGray, clMoneyGreen, clLegacySkyBlue, clCream) and
// "clNull" are 0 here, since the named-colour table has no entry for them.

#include "platform/component/component.h"
#include "platform/ui/graphics/alphacolor.h"

#include <QList>
#include <QString>

class TqvAlphaColor : public TPersistent {
  QV_OBJECT(TqvAlphaColor)
  TqvAlphaColor();

  int Count() const { return int(FValues.size()); }
  QString NameAt(int index) const;
  TAlphaColor ValueAt(int index) const { return FValues.value(index); }
  void SetValueAt(int index, TAlphaColor value);
  // The field of that name (exact), or 0.
  TAlphaColor ValueOf(const QString& name) const;

  // Trimmed, every "#" and "$" removed; characters 1-2, 3-4, 5-6 are red, green, blue (a
  // missing or invalid pair gives 0); alpha 0xFF. Later characters are ignored.
  static TAlphaColor qvHexToColor(const QString& hexValue);

private:
  QList<TAlphaColor> FValues;
};
