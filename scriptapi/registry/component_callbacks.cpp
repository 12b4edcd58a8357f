#include "scriptapi/registry/component_callbacks.h"

#include "platform/rtl/exceptions.h"

namespace {

// The data pointer must be the Message of an entry in FStandInStore, as Resolve sets it up.
void RaiseStandIn(void* data, TwsVirtualMachine*) {
  throw EInvalidOperation(*static_cast<const QString*>(data));
}

} // namespace

TQvComponentCallbacks& TQvComponentCallbacks::Instance() {
  static TQvComponentCallbacks table;
  return table;
}

void TQvComponentCallbacks::Add(const QString& qualifiedName, TMachineProc proc) {
  const QString key = qualifiedName.toUpper();
  FProcs.insert(key, proc);
  FNames.insert(key, qualifiedName);
}

void TQvComponentCallbacks::Remove(const QString& qualifiedName) {
  const QString key = qualifiedName.toUpper();
  FProcs.remove(key);
  FNames.remove(key);
}

TMachineProc TQvComponentCallbacks::Find(const QString& qualifiedName) const {
  return FProcs.value(qualifiedName.toUpper());
}

TMachineProc TQvComponentCallbacks::Resolve(const QString& qualifiedName, const QString& memberName) {
  const TMachineProc found = Find(qualifiedName);
  if (found.Assigned()) return found;
  const QString key = qualifiedName.toUpper() + u'|' + memberName.toUpper();
  TStandIn* standIn = FStandIns.value(key);
  if (!standIn) {
    FStandInStore.push_back({QStringLiteral("%1: %2 is not available yet").arg(memberName, qualifiedName), qualifiedName});
    standIn = &FStandInStore.back();
    FStandIns.insert(key, standIn);
  }
  return TMachineProc{&RaiseStandIn, &standIn->Message};
}

bool TQvComponentCallbacks::IsStandIn(const TMachineProc& proc) { return proc.FCode == &RaiseStandIn; }

QString TQvComponentCallbacks::NameOf(const TMachineProc& proc) const {
  if (IsStandIn(proc)) {
    for (const TStandIn& s : FStandInStore)
      if (&s.Message == proc.FData) return s.QualifiedName;
    return QString();
  }
  // This is a linear search; when one proc was added under several names, the hash order decides
  // which name is returned.
  for (auto it = FProcs.constBegin(); it != FProcs.constEnd(); ++it)
    if (*it == proc) return FNames.value(it.key());
  return QString();
}
