// The programmatic identifiers ("Word.Application") of the automation classes this program
// provides, and the creation of their objects. The list is empty unless the host registers
// classes: no system-wide class store exists on this platform.
#pragma once

#include "languages/native/automation.h"

#include <QString>
#include <functional>

namespace wsauto {
constexpr qint32 CO_E_CLASSSTRING = qint32(0x800401F3u);
constexpr qint32 MK_E_UNAVAILABLE = qint32(0x800401E3u);
}  // namespace wsauto

// Makes a new object of a registered class (null: the creation is refused).
using TwsOleClassFactory = std::function<IwsDispatch*()>;

// Registers (or replaces) the class `progId` (compared without regard to letter case).
void wsRegisterOleClass(const QString& progId, TwsOleClassFactory factory);
void wsUnregisterOleClass(const QString& progId);
// The running instance GetActiveOleObject finds for `progId` (null removes it); the class must
// be registered.
void wsSetActiveOleObject(const QString& progId, IwsDispatch* object);

// A new object of the class as a Dispatch Variant holding one reference. EOleSysError with the
// system text and ", ProgID: \"<progId>\"" when the identifier is unknown ("Invalid class
// string") or the factory refuses.
Variant wsCreateOleObject(const QString& progId);
// The running instance of the class as a Dispatch Variant. EOleSysError "Invalid class string"
// for an unknown identifier, "Operation unavailable" when no instance runs.
Variant wsGetActiveOleObject(const QString& progId);
