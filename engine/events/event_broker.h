// The scripter's event broker: binds event properties of host objects to script routines.
//
// Every scripter owns one (TwsCustomScripter::EventBroker). Bindings stack: binding an event
// again puts a new dispatcher on top, which remembers the handler below it; removing any
// binding of the stack relinks the others, and removing the top one writes the handler below
// it back into the event. Routine names are stored qualified with their unit, "[" + unit
// identity + "]" + routine name (TwsCustomScripter::QualifiedRoutineName); a name that already
// starts with "[" is kept as it is. When fired, a qualified name runs only in a unit of the
// dispatcher's own scripter: any other number names no routine.
//
// Free notification: a binding on a component forgets the component when it is destroyed (its
// event is never written again) and goes when the component is only removed. Bindings on other
// reflected objects watch the object's life the same way.
//
// Form support: `SaveEvents` lists the bindings of a form and its owned components as lines
// "Component.Event=Routine" ("Self" for the form itself), and `LoadEvents` binds such lines.
//
// UI thread only.
#pragma once

#include "engine/events/event_dispatcher.h"
#include "engine/scripter/scripter_events.h"

#include <QStringList>

class TwsVirtualMachine;

// (dispatcher, var execute)
using TExecuteEventProc = TwsEvent<TwsEventDispatcher*, bool&>;
// (broker, instance, property name, routine name, scripter, placement, var proceed)
using TSettingEventProc = TwsEvent<TwsScripterEventBroker*, TObject*, const QString&, const QString&,
                                   TwsCustomScripter*, TwsEventPlacement, bool&>;
// (dispatcher)
using TSetEventProc = TwsEvent<TwsEventDispatcher*>;
// (dispatcher, var proceed)
using TUnsetEventProc = TwsEvent<TwsEventDispatcher*, bool&>;

class TwsScripterEventBroker : public TComponent {
  QV_OBJECT(TwsScripterEventBroker)
  explicit TwsScripterEventBroker(TwsCustomScripter* scripter = nullptr);
  // Undoes the bindings on objects that still exist, then frees the dispatchers.
  ~TwsScripterEventBroker() override;

  TwsCustomScripter* Scripter() const { return FScripter; }
  TwsEventDispatchers& Dispatchers() { return *FDispatchers; }
  const TwsEventDispatchers& Dispatchers() const { return *FDispatchers; }
  TwsEventAdapters& EventAdapters() const { return *FEventAdapters; }

  TExecuteEventProc OnExecuteEvent;
  TSettingEventProc OnSettingEvent;
  TSetEventProc OnSetEvent;
  TUnsetEventProc OnUnsettingEvent;

  // Binds the published event `propName` of `instance` to `routineName` of `script` (null: the
  // scripter's current unit). The new dispatcher, or null when OnSettingEvent refused. Errors:
  // no instance or no name, "Cannot set event without an instance and a published property
  // name"; then those of AdapterByPropInfo (before anything changes).
  TwsEventDispatcher* SetEvent(TObject* instance, const QString& propName, const QString& routineName,
                               TwsCustomScripter* scripter, TwsEventPlacement placement, TwsScript* script = nullptr);
  // Removes the topmost binding of `routineName` (the stored, qualified name; empty: any) made
  // by `scripter` (null: any). True when one went.
  bool UnsetEvent(TObject* instance, const QString& propName, const QString& routineName, TwsCustomScripter* scripter);
  // Removes every binding of the property made through this broker, top first. True when at
  // least one went.
  bool UnsetEvents(TObject* instance, const QString& propName);
  // The bare routine name of the topmost binding of `scripter` (null: any); empty when none.
  QString GetAssignedRoutineName(TObject* instance, const QString& propName, TwsCustomScripter* scripter);
  // Removes every binding, last made first (while the broker is destroyed: those whose object
  // still exists).
  void UnsetAllEvents();

  // The steps behind SetEvent and the unbinding operations, for a property already looked up.
  TwsEventDispatcher* CreateDispatcher(TObject* instance, const TPropertyInfo* propInfo, const QString& routineName,
                                       TwsCustomScripter* scripter, TwsEventPlacement placement, TwsScript* script);
  bool RemoveDispatcher(TObject* instance, const TPropertyInfo* propInfo, const QString& routineName,
                        TwsCustomScripter* scripter);

  // A unit is cleared or destroyed: its bindings go (`all`), or only those whose routine the
  // unit declares.
  void UnsetScriptDispatchers(TwsScript* script, bool all);

  // ---- forms ----
  // "Component.Event=Routine" for each event of `root` ("Self") and of its owned components
  // whose topmost binding is one of `scripter` (null: any), with the bare routine name; in the
  // order of the components, and of the published properties within each.
  QStringList SaveEvents(TComponent* root, TwsCustomScripter* scripter) const;
  // Binds each line "Component.Event=Routine" (component "Self", any case: `root` itself; else
  // the owned component of that name) with epReplaceCall to `script`; lines whose component is
  // not found are skipped. The number of bindings made.
  int LoadEvents(TComponent* root, const QStringList& lines, TwsCustomScripter* scripter, TwsScript* script);

  // ---- event values ----
  // The handler the event property holds, and writing one.
  static TMethod GetEventMethod(const TObject* instance, const TPropertyInfo* propInfo);
  static void SetEventMethod(TObject* instance, const TPropertyInfo* propInfo, const TMethod& method);
  // The published event property of that name; null when the object has none.
  static const TPropertyInfo* PublishedEvent(const TObject* instance, const QString& propName);
  // `m` is a binding made through this broker of (routine, scripter); empty/null match any.
  bool IsBinding(const TMethod& m, const QString& routineName, TwsCustomScripter* scripter) const;

  // ---- script access to event properties (installed in the scripter while event support is
  // on; `data` is the scripter) ----
  // The stored routine name of a binding of this scripter; else "@" + data + "-" + code in hex.
  static void EventPropertyGetter(void* data, TwsVirtualMachine* machine, TObject* instance,
                                  const TPropertyInfo* propInfo, Variant& value);
  // A routine name binds it (placement by the scripter's EventSetMode); an empty value (Empty,
  // Null, '', or an integer 0) unbinds by the scripter's EventUnsetMode.
  static void EventPropertySetter(void* data, TwsVirtualMachine* machine, TObject* instance,
                                  const TPropertyInfo* propInfo, const Variant& value);

private:
  TwsCustomScripter* FScripter;
  std::unique_ptr<TwsEventDispatchers> FDispatchers;
  TwsEventAdapters* FEventAdapters;
};

// Installs the event binding into the scripter (brokers for new scripters, the event-property
// translations, unit clean-up). Done at start-up of every program that links it; idempotent.
void wsInstallEventBinding();
