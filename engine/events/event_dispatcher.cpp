/*
 * Holds one event binding and runs its routine when the event fires. The event calls a static
 * handler with the dispatcher as its data pointer; the handler runs the earlier handler, the
 * script routine and the later handler in that order. Since that code may free the dispatcher
 * midway, a shared flag tells the handler whether it still exists. A set of live addresses lets
 * the broker recognise dispatchers among arbitrary method references, and a notificator or a life
 * flag tracks the bound object.
 */
#include "engine/events/event_dispatcher.h"

#include "engine/events/event_broker.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"

#include <QSet>

namespace {

// Addresses of the dispatchers that exist: a method reference's data part is taken for a
// dispatcher only when it is one of them.
QSet<const void*>& LiveDispatchers() {
  // Built on first use, so it is ready even when a dispatcher is made during static
  // initialisation. There is no lock; access belongs to the UI thread.
  static QSet<const void*> set;
  return set;
}

}  // namespace

// ---- notificator ----

TwsDispatcherRemoveNotificator::TwsDispatcherRemoveNotificator(TwsEventDispatcher* dispatcher)
    : TComponent(nullptr), FDispatcher(dispatcher) {}

void TwsDispatcherRemoveNotificator::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  // Notifications also arrive for other components, so only the removal of the bound one counts.
  if (operation != opRemove || !AComponent || !FDispatcher || AComponent != FDispatcher->FInstance) return;
  if (AComponent->ComponentState().Contains(csDestroying))
    FDispatcher->ForgetInstance();
  else
    FDispatcher->Unset();  // frees the dispatcher and this notificator: nothing may follow
}

// ---- collection ----

TwsEventDispatchers::TwsEventDispatchers(TwsScripterEventBroker* broker) : FBroker(broker) {}

// Clears while this class is still intact, since the destructors of the items may ask for their
// collection.
TwsEventDispatchers::~TwsEventDispatchers() { Clear(); }

TwsEventDispatcher* TwsEventDispatchers::GetItem(int index) const {
  return static_cast<TwsEventDispatcher*>(Items(index));
}

// ---- dispatcher ----

TwsEventDispatcher::TwsEventDispatcher(TwsEventDispatchers* collection)
    : TCollectionItem(collection), FAlive(std::make_shared<bool>(true)) {
  LiveDispatchers().insert(this);
}

TwsEventDispatcher::~TwsEventDispatcher() {
  // Leaves the set first, so that FromData no longer hands out a dispatcher that is half gone.
  LiveDispatchers().remove(this);
  *FAlive = false;
  // Instance() is null for an object that has died, so a dead component is not touched. A living
  // one must drop its pointer to the notificator before that is freed.
  if (TObject* instance = Instance(); instance && FIsComponent && FNotificator)
    static_cast<TComponent*>(instance)->RemoveFreeNotification(FNotificator.get());
  if (FNotificator) TObject::Free(FNotificator.release());
}

TwsEventDispatcher* TwsEventDispatcher::FromData(const void* data) {
  // Looks the address up without reading through it, so native data pointers and stale ones can be
  // passed in.
  if (!data || !LiveDispatchers().contains(data)) return nullptr;
  return static_cast<TwsEventDispatcher*>(const_cast<void*>(data));
}

TwsScripterEventBroker* TwsEventDispatcher::EventBroker() const {
  auto* dispatchers = static_cast<TwsEventDispatchers*>(Collection());
  return dispatchers ? dispatchers->Broker() : nullptr;
}

TObject* TwsEventDispatcher::Instance() const {
  // The flag is shared and outlives the object, so it can be read after FInstance has become a
  // dangling pointer.
  if (!FInstance || !FInstanceAlive || !FInstanceAlive->load()) return nullptr;
  return FInstance;
}

void TwsEventDispatcher::SetInstance(TObject* value) {
  if (value == FInstance) return;
  // Uses the old FIsComponent, which makes the static cast valid; it must run before the fields
  // below are overwritten.
  if (TObject* old = Instance(); old && FIsComponent && FNotificator)
    static_cast<TComponent*>(old)->RemoveFreeNotification(FNotificator.get());
  FInstance = value;
  FInstanceAlive = value ? value->AliveFlag() : nullptr;
  auto* component = dynamic_cast<TComponent*>(value);
  FIsComponent = component != nullptr;
  if (component) {
    // Made once and reused when the dispatcher moves to another component.
    if (!FNotificator) FNotificator.reset(new TwsDispatcherRemoveNotificator(this));
    component->FreeNotification(FNotificator.get());
  }
}

// The dispatcher stays in its collection. With Instance() now null, RemoveDispatcher returns early
// and writes nothing.
void TwsEventDispatcher::ForgetInstance() {
  FInstance = nullptr;
  FInstanceAlive.reset();
}

TMethod TwsEventDispatcher::Method() const { return TMethod{FAdapter ? FAdapter->FMethodCode : nullptr, const_cast<TwsEventDispatcher*>(this)}; }

void TwsEventDispatcher::Unset() {
  // On success this object has been deleted by the time the call returns, so no member may be used
  // after it.
  if (TwsScripterEventBroker* broker = EventBroker()) broker->RemoveDispatcher(Instance(), FPropInfo, FRoutineName, FScripter);
}

bool TwsEventDispatcher::CanExecute() {
  bool execute = true;
  TwsScripterEventBroker* broker = EventBroker();
  if (broker && broker->OnExecuteEvent.Assigned()) broker->OnExecuteEvent(this, execute);
  return execute;
}

QString TwsEventDispatcher::BareRoutineName() const {
  if (!FRoutineName.startsWith(u'[')) return FRoutineName;
  // "[12]DoClick" gives "DoClick" and "[12]" gives an empty name; "[12" has no closing bracket and
  // is returned whole.
  const qsizetype close = FRoutineName.indexOf(u']');
  return close < 0 ? FRoutineName : FRoutineName.mid(close + 1);
}

Variant TwsEventDispatcher::ExecuteRoutine(QList<Variant>& args) {
  if (!FScripter || BareRoutineName().isEmpty()) return Variant::Null();
  // A copy goes to the lookup and then to the machine, so the stored name, which RemoveDispatcher
  // compares, stays as it is.
  QString name = FRoutineName;
  TwsVirtualMachine* machine = nullptr;
  FScripter->GetInfoFromRoutineName(name, machine);
  // A unit identity that names no unit of this scripter names no routine.
  if (!machine) return Variant::Null();
  return machine->ExecuteRoutineWithArgs(name, args);
}

// ---- the notify-event dispatcher ----

void TwsNotifyEventDispatcher::NotifyEventHandler(void* data, TObject* sender) {
  // Cast in two steps because the data pointer was stored as a TwsEventDispatcher; going straight
  // from void to the derived class would skip any pointer adjustment.
  auto* self = static_cast<TwsNotifyEventDispatcher*>(static_cast<TwsEventDispatcher*>(data));
  const std::shared_ptr<const bool> alive = self->Alive();
  // Copied, since the call may free the dispatcher the reference lives in. The earlier handler can
  // itself be a dispatcher, which then runs its own chain in the same way.
  const TMethod before = self->BeforeCall();
  CallHandler<TObject*>(before, sender);
  if (!*alive) return;
  QList<Variant> args{HostObjectToVar(sender)};
  self->ExecuteRoutine(args);
  // The routine may have removed this binding.
  if (!*alive) return;
  const TMethod after = self->AfterCall();
  CallHandler<TObject*>(after, sender);
}

void TwsNotifyEventDispatcher::Register() {
  // The class and the handler belong together: the handler casts its data to this class, so it
  // must not be registered with a dispatcher of another type.
  DefineEventAdapter(BuiltinTypes::NotifyEvent(), DispatcherClass(), HandlerCode(&NotifyEventHandler), true);
}
