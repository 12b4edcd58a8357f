/*
 * Registers three small helper classes for scripts and implements the clipboard and random-number
 * methods. The objects hold no state of their own.
 */
#include "services/legacy/core/legacy_core.h"

#include "platform/os/clipboard.h"
#include "platform/typeinfo/builder.h"

#include <QRandomGenerator>

QV_CLASS(TQvUtils, TPersistent)
  .Constructor("Create", [] { return new TQvUtils(); })
  .Method("SaveToClipBoard", &TQvUtils::SaveToClipBoard).Params({"AData"})
QV_END_CLASS

QV_CLASS(TQvMath, TPersistent)
  .Constructor("Create", [] { return new TQvMath(); })
  .Method("GenerateRandom", &TQvMath::GenerateRandom).Params({"AMinRange", "AMaxRange"})
QV_END_CLASS

QV_CLASS(TQvPlatformInfo, TPersistent)
  .Property("OS", &TQvPlatformInfo::OS).Published()
QV_END_CLASS

void TQvUtils::SaveToClipBoard(const QString& data) {
  if (data.trimmed().isEmpty() || !Clipboard::Available()) return;
  Clipboard::SetText(data);
}

qint32 TQvMath::GenerateRandom(qint32 minRange, qint32 maxRange) const {
  // An empty or reversed range must leave here, because bounded needs its lower limit below the
  // upper.
  if (minRange >= maxRange) return minRange;
  // The 64-bit overload avoids overflow: the full qint32 range spans 4294967295.
  return qint32(QRandomGenerator::global()->bounded(qint64(minRange), qint64(maxRange)));
}
