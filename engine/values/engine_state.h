// State the engine keeps for the whole process, from start-up to shutdown.
//
// Created on first use (before any scripter exists: every scripter reaches it on creation)
// and released at process exit, in the order start-up and shutdown require: the shared Null
// and the constant table, the event-adapter list, the library list with its first two entries
// (the system library, loaded by every scripter, and the pseudo-library "_DLL_" of native
// calls, loaded on demand), and the untyped class.
#pragma once

#include "platform/rtl/variant.h"

#include <QList>
#include <QString>

class TwsClass;

// Indexes of the constant table (the one-byte operand of inPushConst and inStoreVarConst).
enum : int { kConstTrue = 0, kConstFalse = 1, kConstNull = 2, kConstEmpty = 3, kConstZero = 4, kConstCount = 5 };

// Constant `index` (0 True, 1 False, 2 Null, 3 Empty, 4 the number 0 as a Byte). An index
// outside the table gives Null.
const Variant& wsConstant(int index);
// The one shared Null value.
const Variant& wsNullValue();

// One entry of the event-adapter list: which dispatcher serves an event type. Filled by the
// event binding and shared by every scripter's event broker.
struct TwsEventAdapterEntry {
  QString EventTypeName;       // the event type's name (for instance "TNotifyEvent")
  const void* EventType = nullptr;  // its type description, where the host has one
  QString DispatcherClassName;
  const void* DispatcherClass = nullptr;
  void* DispatcherMethod = nullptr;
};
QList<TwsEventAdapterEntry>& wsEventAdapters();

// One entry of the library list: a library class and whether a scripter loads it only when a
// unit names it.
using TwsLibraryFactory = void* (*)(void* scripter);
struct TwsLibraryClassEntry {
  QString ClassName;
  TwsLibraryFactory Factory = nullptr;  // set when the library's own start-up registers it
  bool ExplicitLoad = false;
};
QList<TwsLibraryClassEntry>& wsLibraryClasses();
// Registers a library class; a class already listed under that name (ASCII case-insensitive)
// keeps its place and takes the new factory and flag. Returns its index.
int RegisterLibraryClass(const QString& className, TwsLibraryFactory factory, bool explicitLoad);

// The class of values whose class is not known at compile time: a registry entry without host
// class and without registry.
TwsClass* wsUntypedClass();
