// One binding of an event property to a script routine, and the dispatchers' collection.
//
// A dispatcher is the data part of the method reference its event property holds. It keeps
// the handler that was there before (`OldCall`), which it may call before (`BeforeCall`) or
// after (`AfterCall`) the routine, and which comes back when the binding is removed. Host
// dispatcher classes derive from TwsEventDispatcher and add one handler function per event
// signature (see TwsNotifyEventDispatcher); an adapter tells the broker which one to use.
//
// Contract for a handler: it may ask CanExecute first and do nothing when it says no; it calls
// BeforeCall when assigned, with the event's own arguments; when a scripter and a routine are
// set it runs the routine through the scripter with the event's arguments converted to script
// values, in the event's order; then it calls AfterCall when assigned. The routine may remove
// the binding (and so free the dispatcher) while it runs: a handler checks `Alive` afterwards.
#pragma once

#include "engine/events/event_adapters.h"
#include "platform/component/component.h"
#include "platform/rtl/variant.h"
#include "platform/typeinfo/value.h"

#include <QList>
#include <memory>

class TwsCustomScripter;
class TwsScript;
class TwsScripterEventBroker;
class TwsEventDispatcher;

// How a new binding treats the handler that is already there.
enum TwsEventPlacement {
  epReplaceCall = 0,  // the routine replaces it (it only comes back when the binding goes)
  epTopCall = 1,      // the routine first, then the previous handler
  epBottomCall = 2,   // the previous handler first, then the routine
};

// A small component per dispatcher that hears when the bound component goes away.
class TwsDispatcherRemoveNotificator : public TComponent {
public:
  explicit TwsDispatcherRemoveNotificator(TwsEventDispatcher* dispatcher);
  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  TwsEventDispatcher* FDispatcher;
};

class TwsEventDispatchers : public TCollection {
public:
  explicit TwsEventDispatchers(TwsScripterEventBroker* broker);
  ~TwsEventDispatchers() override;
  TwsScripterEventBroker* Broker() const { return FBroker; }
  TwsEventDispatcher* GetItem(int index) const;

private:
  TwsScripterEventBroker* FBroker;
};

class TwsEventDispatcher : public TCollectionItem {
public:
  explicit TwsEventDispatcher(TwsEventDispatchers* collection);
  ~TwsEventDispatcher() override;
  QString ClassName() const override { return QStringLiteral("TwsEventDispatcher"); }

  // The dispatcher a method reference's data part is, or null (a native handler, nil, or a
  // dispatcher that no longer exists). Nothing but the address is used.
  static TwsEventDispatcher* FromData(const void* data);

  TwsScripterEventBroker* EventBroker() const;
  TwsCustomScripter* Scripter() const { return FScripter; }
  void SetScripter(TwsCustomScripter* value) { FScripter = value; }
  TwsScript* Script() const { return FScript; }
  void SetScript(TwsScript* value) { FScript = value; }
  const TMethod& BeforeCall() const { return FBeforeCall; }
  void SetBeforeCall(const TMethod& value) { FBeforeCall = value; }
  const TMethod& AfterCall() const { return FAfterCall; }
  void SetAfterCall(const TMethod& value) { FAfterCall = value; }
  const TMethod& OldCall() const { return FOldCall; }
  void SetOldCall(const TMethod& value) { FOldCall = value; }
  const TMethod& CustomCall() const { return FCustomCall; }
  void SetCustomCall(const TMethod& value) { FCustomCall = value; }
  // The routine, qualified: "[" + unit identity + "]" + routine name.
  const QString& RoutineName() const { return FRoutineName; }
  void SetRoutineName(const QString& value) { FRoutineName = value; }
  TwsEventAdapter* Adapter() const { return FAdapter; }
  void SetAdapter(TwsEventAdapter* value) { FAdapter = value; }
  const TPropertyInfo* PropInfo() const { return FPropInfo; }
  void SetPropInfo(const TPropertyInfo* value) { FPropInfo = value; }
  // The bound object; null once it has been destroyed. Setting it moves the free notification
  // (components) or the watch on its life (other objects).
  TObject* Instance() const;
  void SetInstance(TObject* value);
  bool IsComponent() const { return FIsComponent; }

  // The method reference this binding puts into the event: the adapter's handler, this object.
  TMethod Method() const;
  // Removes this binding (the broker frees the dispatcher).
  void Unset();
  // True unless the broker's OnExecuteEvent says no.
  bool CanExecute();
  // A flag that stays true while the dispatcher exists; handlers keep a copy across the routine.
  std::shared_ptr<const bool> Alive() const { return FAlive; }

  // The routine without its unit part; empty for a binding that names no routine.
  QString BareRoutineName() const;
  // Runs the routine with `args` through the scripter (variable parameters write back into
  // `args`). Nothing happens, and the result is Null, without a scripter or without a routine
  // name (a binding that names no routine, such as the one an empty assignment leaves).
  Variant ExecuteRoutine(QList<Variant>& args);

  // Calls a handler `m` of the event type whose handler function is `void(void*, A...)`.
  template <class... A, class... P>
  static void CallHandler(const TMethod& m, P&&... args) {
    if (!m.Assigned()) return;
    using Fn = void (*)(void*, A...);
    reinterpret_cast<Fn>(m.Code)(m.Data, std::forward<P>(args)...);
  }

protected:
  friend class TwsDispatcherRemoveNotificator;
  friend class TwsScripterEventBroker;
  // The bound component is being destroyed: forget it (nothing of it may be written anymore).
  void ForgetInstance();

private:
  TMethod FBeforeCall;
  TMethod FAfterCall;
  TMethod FOldCall;
  TwsCustomScripter* FScripter = nullptr;
  QString FRoutineName;
  TMethod FCustomCall;
  TwsEventAdapter* FAdapter = nullptr;
  TObject* FInstance = nullptr;
  const TPropertyInfo* FPropInfo = nullptr;
  std::unique_ptr<TwsDispatcherRemoveNotificator> FNotificator;
  bool FIsComponent = false;
  TwsScript* FScript = nullptr;
  // The life of a bound object that is no component (components notify).
  std::shared_ptr<const std::atomic<bool>> FInstanceAlive;
  std::shared_ptr<bool> FAlive;
};

// The standard dispatcher of TNotifyEvent: procedure(Sender: TObject). The routine gets the
// sender as an object. It does not consult CanExecute.
class TwsNotifyEventDispatcher : public TwsEventDispatcher {
public:
  using TwsEventDispatcher::TwsEventDispatcher;
  QString ClassName() const override { return QStringLiteral("TwsNotifyEventDispatcher"); }
  static TDispatcherClass DispatcherClass() { return DispatcherClassOf<TwsNotifyEventDispatcher>("TwsNotifyEventDispatcher"); }
  // The handler of TNotifyEvent.
  static void NotifyEventHandler(void* data, TObject* sender);
  // Registers the adapter of TNotifyEvent with this class (the process-wide list).
  static void Register();
};
