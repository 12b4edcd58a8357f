// Shared by the kit's tests: a data folder of the test's own (the log and the settings go
// there), the interface language for one test, colour comparison at a point.
#pragma once

#include "ide/model/appcontext.h"

#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

class TKitTestData {
public:
  TKitTestData() {
    FPrevious = qgetenv("QUORVEL_DATA_DIR");
    qputenv("QUORVEL_DATA_DIR", FDir.path().toUtf8());
  }
  ~TKitTestData() {
    ResetAppContextForTesting();
    if (FPrevious.isEmpty()) qunsetenv("QUORVEL_DATA_DIR");
    else qputenv("QUORVEL_DATA_DIR", FPrevious);
  }
  void SetLanguage(const QString& ALanguage) { AppContext().SetLanguage(ALanguage); }

private:
  QTemporaryDir FDir;
  QByteArray FPrevious;
};

inline bool NearColor(QRgb a, quint32 b, int tol = 4) {
  return std::abs(qRed(a) - int((b >> 16) & 0xFF)) <= tol && std::abs(qGreen(a) - int((b >> 8) & 0xFF)) <= tol &&
         std::abs(qBlue(a) - int(b & 0xFF)) <= tol && std::abs(qAlpha(a) - int(b >> 24)) <= tol;
}
