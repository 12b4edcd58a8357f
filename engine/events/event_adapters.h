// Which dispatcher serves an event type.
//
// An event property of a host object holds a method reference (code, data). To bind it to a
// script routine the broker puts a dispatcher there: the data is the dispatcher object and the
// code is that dispatcher class's handler for the event's signature, a plain function taking
// the dispatcher first and then the event's own arguments. An adapter records, for one event
// type, the dispatcher class and the handler. The list is one for the whole process, filled by
// the host's registration at start and shared by every scripter's broker; entries are added,
// never removed.
#pragma once

#include "platform/rtl/collection.h"

#include <QString>

class TPropertyInfo;
class TTypeInfo;
class TwsEventDispatcher;
class TwsEventDispatchers;

// A dispatcher class: its name and its virtual constructor (a new dispatcher that joins
// `dispatchers`).
struct TwsDispatcherClass {
  QString ClassName;
  TwsEventDispatcher* (*Create)(TwsEventDispatchers& dispatchers) = nullptr;
};
using TDispatcherClass = const TwsDispatcherClass*;

// The class of dispatcher class T (T derives from TwsEventDispatcher and has a constructor
// taking the collection); named `name`.
template <class T>
TDispatcherClass DispatcherClassOf(const char* name) {
  static const TwsDispatcherClass cls{QString::fromLatin1(name), [](TwsEventDispatchers& d) -> TwsEventDispatcher* {
                                        return new T(&d);
                                      }};
  return &cls;
}

// The code address of a handler function, as adapters and method references keep it.
template <class F>
void* HandlerCode(F* handler) {
  return reinterpret_cast<void*>(handler);
}

class TwsEventAdapter : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  QString ClassName() const override { return QStringLiteral("TwsEventAdapter"); }

  const TTypeInfo* RttiInfo() const { return FRttiInfo; }
  void* MethodCode() const { return FMethodCode; }
  TDispatcherClass DispatcherClass() const { return FDispatcherClass; }
  // Copies the three fields.
  void Assign(const TwsEventAdapter& source);

  const TTypeInfo* FRttiInfo = nullptr;
  void* FMethodCode = nullptr;
  TDispatcherClass FDispatcherClass = nullptr;
};

class TwsEventAdapters : public TCollection {
public:
  TwsEventAdapters();

  TwsEventAdapter* Add() { return static_cast<TwsEventAdapter*>(TCollection::Add()); }
  TwsEventAdapter* GetItem(int index) const { return static_cast<TwsEventAdapter*>(Items(index)); }

  // Registers `dispatcherClass` with handler `methodCode` for the event type `rttiInfo`.
  // Errors, in this order: a type that is null or no method type, "Invalid procedure type
  // information on DefineEventAdapter"; a null class, "Invalid class reference on
  // DefineEventAdapter"; a null handler, "Invalid method pointer on DefineEventAdapter". With
  // `check` an adapter of that type is reused (overwritten); without, one is always added.
  TwsEventAdapter* DefineEventAdapter(const TTypeInfo* rttiInfo, TDispatcherClass dispatcherClass, void* methodCode,
                                      bool check);
  // The adapter of that type registered last; null when none.
  TwsEventAdapter* FindAdapter(const TTypeInfo* rttiInfo) const;
  // The adapter for the type of `propInfo`. A null property: "Invalid property (event)
  // information or property is not published"; no adapter for its type (or no method type):
  // "Event adapter not defined for '%s' property (%s)".
  TwsEventAdapter* AdapterByPropInfo(const TPropertyInfo* propInfo) const;
};

// The process-wide adapter list.
TwsEventAdapters& wsEventAdapterList();
// DefineEventAdapter of the process-wide list (what host registrations call, with `check`).
TwsEventAdapter* DefineEventAdapter(const TTypeInfo* rttiInfo, TDispatcherClass dispatcherClass, void* methodCode,
                                    bool check = true);
