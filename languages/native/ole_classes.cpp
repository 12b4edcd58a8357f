/*
 * Keeps a process-wide table from class identifier to a factory and an optional running instance,
 * and hands out objects as Dispatch Variants. One mutex guards the table, but factories run, and
 * replaced or removed instances are released, after it is unlocked, since such code may call back
 * into these functions. A class has to be registered before an instance can be set or found for
 * it.
 */
#include "languages/native/ole_classes.h"

#include "platform/rtl/exceptions.h"

#include <QHash>
#include <mutex>

namespace {

struct TOleClass {
  TwsOleClassFactory Factory;
  TIntfPtr<IwsDispatch> Active;
};

std::mutex gLock;

QHash<QString, TOleClass>& Classes() {
  static QHash<QString, TOleClass> classes;
  return classes;
}

QString Key(const QString& progId) { return progId.toLower(); }

const char* const kClassString = "Invalid class string";
const char* const kUnavailable = "Operation unavailable";
const char* const kCreateRefused = "Class not registered";

Variant AsDispatch(IwsDispatch* object) { return Variant::FromDispatch(object); }

}  // namespace

void wsRegisterOleClass(const QString& progId, TwsOleClassFactory factory) {
  std::lock_guard<std::mutex> lock(gLock);
  // Registering again replaces the factory alone; a running instance set earlier stays.
  Classes()[Key(progId)].Factory = std::move(factory);
}

void wsUnregisterOleClass(const QString& progId) {
  TOleClass removed;  // released outside the lock
  {
    std::lock_guard<std::mutex> lock(gLock);
    removed = Classes().take(Key(progId));
  }
}

void wsSetActiveOleObject(const QString& progId, IwsDispatch* object) {
  // Declared before the lock and so destroyed after it: once swapped, it releases the previous
  // instance with the mutex free. For an unknown class it just lets go of the new object.
  TIntfPtr<IwsDispatch> keep(object);
  std::lock_guard<std::mutex> lock(gLock);
  auto it = Classes().find(Key(progId));
  if (it != Classes().end()) it->Active.Swap(keep);
}

Variant wsCreateOleObject(const QString& progId) {
  TwsOleClassFactory factory;
  {
    std::lock_guard<std::mutex> lock(gLock);
    auto it = Classes().constFind(Key(progId));
    if (it == Classes().constEnd() || progId.isEmpty())
      throw EOleSysError(QStringLiteral("%1, ProgID: \"%2\"").arg(QLatin1String(kClassString), progId),
                         wsauto::CO_E_CLASSSTRING);
    // Copied so that it can run unlocked, even if the class is unregistered meanwhile.
    factory = it->Factory;
  }
  IwsDispatch* object = factory ? factory() : nullptr;
  if (!object)
    throw EOleSysError(QStringLiteral("%1, ProgID: \"%2\"").arg(QLatin1String(kCreateRefused), progId),
                       qint32(0x80040154u));
  return AsDispatch(object);
}

Variant wsGetActiveOleObject(const QString& progId) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = Classes().constFind(Key(progId));
  if (it == Classes().constEnd()) throw EOleSysError(QLatin1String(kClassString), wsauto::CO_E_CLASSSTRING);
  if (!it->Active) throw EOleSysError(QLatin1String(kUnavailable), wsauto::MK_E_UNAVAILABLE);
  // Built while the lock is held, so another thread cannot drop the instance first.
  return AsDispatch(it->Active.Get());
}
