#include "scriptapi/registry/stand_in_classes.h"

namespace {

struct TStandIn {
  const char* ClassName;
  const char* Piece;
};

constexpr const char* kUiPack = "UI pack and media controls";

constexpr TStandIn kStandIns[] = {
    {"TQvWebBrowser", kUiPack},
};

const TStandIn* Find(const QString& name) {
  for (const TStandIn& s : kStandIns)
    if (QString::compare(name, QLatin1String(s.ClassName), Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

} // namespace

bool QvIsStandInClass(const QString& className) { return Find(className) != nullptr; }

QString QvStandInPiece(const QString& className) {
  const TStandIn* s = Find(className);
  return s ? QLatin1String(s->Piece) : QString();
}

QStringList QvStandInClasses() {
  QStringList out;
  for (const TStandIn& s : kStandIns) out << QLatin1String(s.ClassName);
  return out;
}
