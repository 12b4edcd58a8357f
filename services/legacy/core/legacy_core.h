#pragma once
// Small everyday helpers of older scripts: the clipboard ("qvUtils"), random numbers
// ("qvMath") and the platform's name ("Platform").

#include "platform/component/component.h"

class TQvUtils : public TPersistent {
  QV_OBJECT(TQvUtils)
  // Puts the text (as given) on the clipboard unless it is blank or there is no clipboard.
  void SaveToClipBoard(const QString& data);
};

class TQvMath : public TPersistent {
  QV_OBJECT(TQvMath)
  // minRange .. maxRange - 1 when minRange < maxRange, else minRange.
  qint32 GenerateRandom(qint32 minRange, qint32 maxRange) const;
};

class TQvPlatformInfo : public TPersistent {
  QV_OBJECT(TQvPlatformInfo)
  // "windows", "macos", "ios" or "android"; "" on any other platform (this desktop build).
  QString OS() const { return QString(); }
};
