#include "scriptapi/registry/stand_in_classes.h"

#include <array>

namespace {

struct TStandIn {
  const char* ClassName;
  const char* Piece;
};

// Empty while every class of the component library has its real version; a class that is
// registered before its real version lands gets a line {"TName", "what it waits for"}.
constexpr std::array<TStandIn, 0> kStandIns{};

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
