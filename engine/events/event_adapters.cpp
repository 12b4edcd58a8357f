/*
 * Maps event types to the dispatcher class and handler that serve them. Registration validates its
 * arguments first, then fills a new or reused entry; lookup by property goes through the same type
 * search and raises an error where the plain search returns null. The free functions at the end
 * route registrations into one shared list.
 */
#include "engine/events/event_adapters.h"

#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "platform/typeinfo/members.h"

void TwsEventAdapter::Assign(const TwsEventAdapter& source) {
  FRttiInfo = source.FRttiInfo;
  FMethodCode = source.FMethodCode;
  FDispatcherClass = source.FDispatcherClass;
}

// The factory creates TwsEventAdapter items, which is what makes the static_casts in Add and
// GetItem valid.
TwsEventAdapters::TwsEventAdapters()
    : TCollection([](TCollection&) -> TCollectionItem* { return new TwsEventAdapter(); }) {}

TwsEventAdapter* TwsEventAdapters::DefineEventAdapter(const TTypeInfo* rttiInfo, TDispatcherClass dispatcherClass,
                                                      void* methodCode, bool check) {
  if (!rttiInfo || rttiInfo->Kind() != TTypeKind::tkMethod)
    RaiseRuntimeError(QLatin1String(wsmsg::SInvalidEventTypeInfo));
  if (!dispatcherClass || !dispatcherClass->Create) RaiseRuntimeError(QLatin1String(wsmsg::SInvalidDispatcherClass));
  if (!methodCode) RaiseRuntimeError(QLatin1String(wsmsg::SInvalidDispatcherMethod));
  // All checks are done by now, so a refused registration leaves the list unchanged. A reused
  // entry keeps its index, and pointers to it see the new values.
  TwsEventAdapter* adapter = check ? FindAdapter(rttiInfo) : nullptr;
  if (!adapter) adapter = Add();
  adapter->FRttiInfo = rttiInfo;
  adapter->FDispatcherClass = dispatcherClass;
  adapter->FMethodCode = methodCode;
  return adapter;
}

TwsEventAdapter* TwsEventAdapters::FindAdapter(const TTypeInfo* rttiInfo) const {
  // Searching from the end lets a later duplicate win: with entries 0 and 1 for one type, entry 1
  // is returned. Types match by address, not by name.
  for (int i = Count() - 1; i >= 0; --i)
    if (GetItem(i)->FRttiInfo == rttiInfo) return GetItem(i);
  return nullptr;
}

TwsEventAdapter* TwsEventAdapters::AdapterByPropInfo(const TPropertyInfo* propInfo) const {
  if (!propInfo) RaiseRuntimeError(QLatin1String(wsmsg::SInvalidEventProperty));
  if (propInfo->Type && propInfo->Type->Kind() == TTypeKind::tkMethod)
    if (TwsEventAdapter* adapter = FindAdapter(propInfo->Type)) return adapter;
  RaiseRuntimeError(FormatMessage(wsmsg::SEventAdapterNotDefined,
                                  {propInfo->Name, propInfo->Type ? propInfo->Type->Name() : QString()}));
}

TwsEventAdapters& wsEventAdapterList() {
  // Built on the first call, so registrations made during static initialization find a constructed
  // list.
  static TwsEventAdapters list;
  return list;
}

TwsEventAdapter* DefineEventAdapter(const TTypeInfo* rttiInfo, TDispatcherClass dispatcherClass, void* methodCode,
                                    bool check) {
  return wsEventAdapterList().DefineEventAdapter(rttiInfo, dispatcherClass, methodCode, check);
}
