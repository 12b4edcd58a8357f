/*
 * Stacks script routines on the event properties of host objects and takes them off again. A new
 * dispatcher goes into the property and keeps the handler it found there as OldCall, so the
 * bindings form a linked list that starts at the property's value, and lookups and removals walk
 * it downwards. Script assignments enter through the static getter and setter, while host code
 * uses SetEvent and UnsetEvent; both end in CreateDispatcher and RemoveDispatcher. The broker owns
 * its dispatchers but only points to the shared adapter list. The hooks installed at start-up
 * connect all this to the scripter.
 */
#include "engine/events/event_broker.h"

#include "engine/scripter/scripter.h"
#include "engine/values/errors.h"
#include "engine/values/messages.h"
#include "platform/typeinfo/rtti.h"

QV_CLASS(TwsScripterEventBroker, TComponent)
QV_END_CLASS

namespace {

bool SameName(const QString& a, const QString& b) { return FoldName(a) == FoldName(b); }

// Replacing doubles as the fallback, so a mode outside the three cases also ends in epReplaceCall.
TwsEventPlacement PlacementOf(TEventSetMode mode) {
  switch (mode) {
    case esAddEventOnTop:
      return epTopCall;
    case esAddEventOnBottom:
      return epBottomCall;
    case esReplaceEvent:
      break;
  }
  return epReplaceCall;
}

// The unit a script assignment binds in: the running machine's unit, else the current one.
TwsScript* UnitOf(TwsCustomScripter* scripter, TwsVirtualMachine* machine) {
  // A routine of unit B may assign an event while unit A is the current one; the plain name must
  // then bind in B. A machine whose script is not in this scripter's list falls through to the
  // current unit.
  if (machine && machine->Script())
    for (int i = 0; i < scripter->Scripts().Count(); ++i) {
      TwsScript* unit = scripter->Scripts().GetItem(i);
      if (static_cast<TwsMachineUnit*>(unit) == machine->Script()) return unit;
    }
  return scripter->CurrentScript();
}

// Empty for an event-property assignment: Empty, Null, '' and the integer 0. Scripts hold
// their integer literals in whatever integer type fits, so 0 counts in every integer type.
bool IsEmptyEventValue(const Variant& raw) {
  // The value may be a reference to a script variable, so the type test has to look at what it
  // refers to.
  const Variant v = VarDeref(raw);
  switch (v.VType()) {
    case varEmpty:
    case varNull:
      return true;
    case varInteger:
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
      // Comparing the text covers every integer width with one test. Only integers get here: the
      // string '0' goes to the default branch, is not empty, and counts as a routine name.
      return VarToStr(v) == QLatin1String("0");
    default:
      return VarToStr(v).isEmpty();
  }
}

// Pads to at least four digits and never cuts: null gives "0000" and 0x1a2b3c gives "1A2B3C". An
// event without a handler therefore reads as "@0000-0000" in EventPropertyGetter.
QString HexOf(const void* p) {
  return QStringLiteral("%1").arg(qulonglong(reinterpret_cast<quintptr>(p)), 4, 16, QLatin1Char('0')).toUpper();
}

// A walk down a handler chain can never take more steps than there are dispatchers.
constexpr int kChainGuard = 1 << 20;

}  // namespace

// ---- creation and destruction ----

TwsScripterEventBroker::TwsScripterEventBroker(TwsCustomScripter* scripter)
    : TComponent(nullptr),
      FScripter(scripter),
      FDispatchers(std::make_unique<TwsEventDispatchers>(this)),
      FEventAdapters(&wsEventAdapterList()) {}

TwsScripterEventBroker::~TwsScripterEventBroker() {
  // Must come first: UnsetAllEvents reads csDestroying to decide whether bindings without a living
  // object are left alone.
  Destroying();
  // Nobody may keep a binding alive now: its dispatcher is about to go.
  OnUnsettingEvent = TUnsetEventProc{};
  try {
    UnsetAllEvents();
  } catch (...) {
    // A destructor cannot refuse; a binding that could not be undone goes with its dispatcher.
  }
  // Freed here and not with the members, so the dispatchers go while the broker they point back to
  // is still whole.
  FDispatchers.reset();
}

// ---- event values ----

TMethod TwsScripterEventBroker::GetEventMethod(const TObject* instance, const TPropertyInfo* propInfo) {
  // An unreadable property yields an unassigned method, which ends a chain walk at once and which
  // CreateDispatcher stores as an empty OldCall.
  if (!instance || !propInfo || !propInfo->IsReadable()) return TMethod{};
  return propInfo->GetValue(instance).AsMethod();
}

void TwsScripterEventBroker::SetEventMethod(TObject* instance, const TPropertyInfo* propInfo, const TMethod& method) {
  if (!instance || !propInfo) return;
  propInfo->SetValue(instance, TValue::FromMethod(propInfo->Type, method));
}

const TPropertyInfo* TwsScripterEventBroker::PublishedEvent(const TObject* instance, const QString& propName) {
  if (!instance) return nullptr;
  // Properties that exist but are not published count as not found, so callers get the same null
  // for both.
  const TPropertyInfo* p = instance->ClassType()->FindProperty(propName);
  return p && p->Visibility == TMemberVisibility::mvPublished ? p : nullptr;
}

bool TwsScripterEventBroker::IsBinding(const TMethod& m, const QString& routineName,
                                       TwsCustomScripter* scripter) const {
  TwsEventDispatcher* d = TwsEventDispatcher::FromData(m.Data);
  // Dispatchers of another broker can sit in the same chain. They do not match here, but the walks
  // still pass through them by their OldCall.
  if (!d || d->EventBroker() != this) return false;
  if (scripter && d->Scripter() != scripter) return false;
  // The comparison uses the stored name with its unit part, so a bare "DoClick" does not match a
  // binding stored as "[12]DoClick".
  return routineName.isEmpty() || SameName(d->RoutineName(), routineName);
}

// ---- binding ----

TwsEventDispatcher* TwsScripterEventBroker::SetEvent(TObject* instance, const QString& propName,
                                                     const QString& routineName, TwsCustomScripter* scripter,
                                                     TwsEventPlacement placement, TwsScript* script) {
  if (!instance || propName.isEmpty()) RaiseRuntimeError(QLatin1String(wsmsg::SCannotSetEvent));
  bool proceed = true;
  // Asked before anything is looked up or created, so a refusal leaves no trace. Only SetEvent
  // asks; assignments made by scripts call CreateDispatcher directly.
  if (OnSettingEvent.Assigned()) OnSettingEvent(this, instance, propName, routineName, scripter, placement, proceed);
  if (!proceed) return nullptr;
  return CreateDispatcher(instance, PublishedEvent(instance, propName), routineName, scripter, placement, script);
}

TwsEventDispatcher* TwsScripterEventBroker::CreateDispatcher(TObject* instance, const TPropertyInfo* propInfo,
                                                             const QString& routineName, TwsCustomScripter* scripter,
                                                             TwsEventPlacement placement, TwsScript* script) {
  // Looked up before the dispatcher exists, so an error raised here needs no clean-up.
  TwsEventAdapter* adapter = FEventAdapters->AdapterByPropInfo(propInfo);
  if (!instance) RaiseRuntimeError(QLatin1String(wsmsg::SCannotSetEvent));
  TwsEventDispatcher* d = adapter->FDispatcherClass->Create(*FDispatchers);
  try {
    d->SetAdapter(adapter);
    d->SetInstance(instance);
    d->SetPropInfo(propInfo);
    d->SetScripter(scripter);
    // The unit has to be set before the routine name, because qualifying the name below reads it
    // back from the dispatcher.
    d->SetScript(script ? script : scripter ? scripter->CurrentScript() : nullptr);
    // A name that carries a unit part keeps it. This lets a script copy one event to another: the
    // getter returns "[12]DoClick", and assigning that binds the routine of the same unit, not one
    // of the unit doing the assignment.
    if (!routineName.isEmpty() && routineName.startsWith(u'['))
      d->SetRoutineName(routineName);
    else
      d->SetRoutineName(TwsCustomScripter::QualifiedRoutineName(d->Script(), routineName));
    // Has to be read before the event is overwritten below; this is the only record of the
    // previous handler.
    d->SetOldCall(GetEventMethod(instance, propInfo));
    // With handler H in the event, epTopCall gives routine then H, and epBottomCall gives H then
    // routine. epReplaceCall sets neither, so H stays silent in OldCall until the binding is
    // removed.
    if (placement == epTopCall) d->SetAfterCall(d->OldCall());
    if (placement == epBottomCall) d->SetBeforeCall(d->OldCall());
    SetEventMethod(instance, propInfo, d->Method());
  } catch (...) {
    // The event is as it was: nothing points to the new dispatcher yet.
    delete d;
    throw;
  }
  // Outside the try block on purpose of order: the event already points to the dispatcher, so an
  // exception from this handler leaves the binding in place instead of deleting it.
  if (OnSetEvent.Assigned()) OnSetEvent(d);
  return d;
}

// ---- unbinding ----

bool TwsScripterEventBroker::RemoveDispatcher(TObject* instance, const TPropertyInfo* propInfo,
                                              const QString& routineName, TwsCustomScripter* scripter) {
  // A dying object's events are never written.
  if (!instance || instance->IsDestroying()) return false;
  if (!propInfo) RaiseRuntimeError(QLatin1String(wsmsg::SInvalidEventProperty));
  // Walks from the property's value down the OldCall links to the first match, keeping in `above`
  // the dispatcher that points to it. A native handler ends the walk, since nothing below it can
  // be known.
  TMethod m = GetEventMethod(instance, propInfo);
  TwsEventDispatcher* above = nullptr;
  for (int steps = 0;; ++steps) {
    if (m.Assigned() && IsBinding(m, routineName, scripter)) break;
    TwsEventDispatcher* next = TwsEventDispatcher::FromData(m.Data);
    // The step limit ends the walk even if the links should ever form a ring.
    if (!next || steps > kChainGuard) return false;
    above = next;
    m = next->OldCall();
  }
  TwsEventDispatcher* d = TwsEventDispatcher::FromData(m.Data);
  bool proceed = true;
  if (OnUnsettingEvent.Assigned()) OnUnsettingEvent(d, proceed);
  if (!proceed) return false;
  // Copied, because the dispatcher that holds it is deleted below.
  const TMethod old = d->OldCall();
  // With C over B over A, removing B makes C's OldCall point to A. If C also called B before or
  // after its routine, that call moves to A too; left alone, it would jump into the freed B.
  if (above) {
    above->SetOldCall(old);
    if (above->BeforeCall() == m) above->SetBeforeCall(old);
    if (above->AfterCall() == m) above->SetAfterCall(old);
  }
  // Only the top binding is in the property itself. Removing C from C, B, A writes B back, while
  // removing B leaves the property holding C.
  if (GetEventMethod(instance, propInfo) == m) SetEventMethod(instance, propInfo, old);
  delete d;
  return true;
}

bool TwsScripterEventBroker::UnsetEvent(TObject* instance, const QString& propName, const QString& routineName,
                                        TwsCustomScripter* scripter) {
  if (!instance || propName.isEmpty()) RaiseRuntimeError(QLatin1String(wsmsg::SCannotUnsetEvent));
  return RemoveDispatcher(instance, PublishedEvent(instance, propName), routineName, scripter);
}

bool TwsScripterEventBroker::UnsetEvents(TObject* instance, const QString& propName) {
  if (!instance || propName.isEmpty()) RaiseRuntimeError(QLatin1String(wsmsg::SCannotUnsetEvents));
  const TPropertyInfo* propInfo = PublishedEvent(instance, propName);
  bool any = false;
  while (RemoveDispatcher(instance, propInfo, QString(), nullptr)) any = true;
  return any;
}

QString TwsScripterEventBroker::GetAssignedRoutineName(TObject* instance, const QString& propName,
                                                       TwsCustomScripter* scripter) {
  const TPropertyInfo* propInfo = PublishedEvent(instance, propName);
  if (!propInfo) RaiseRuntimeError(QLatin1String(wsmsg::SInvalidEventProperty));
  TMethod m = GetEventMethod(instance, propInfo);
  // Same walk as in RemoveDispatcher, without changing anything. A binding that names no routine
  // still counts as the topmost one and gives an empty name.
  for (int steps = 0; steps <= kChainGuard; ++steps) {
    TwsEventDispatcher* d = TwsEventDispatcher::FromData(m.Data);
    if (m.Assigned() && IsBinding(m, QString(), scripter)) return d->BareRoutineName();
    if (!d) break;
    m = d->OldCall();
  }
  return QString();
}

void TwsScripterEventBroker::UnsetAllEvents() {
  const bool destroying = ComponentState().Contains(csDestroying);
  for (int i = FDispatchers->Count() - 1; i >= 0; --i) {
    // Handlers called during an Unset may remove further dispatchers, so the index can lie beyond
    // the end by now.
    if (i >= FDispatchers->Count()) continue;
    TwsEventDispatcher* d = FDispatchers->GetItem(i);
    // While the broker goes, only objects that still exist are written.
    if (!destroying || d->Instance()) d->Unset();
  }
}

void TwsScripterEventBroker::UnsetScriptDispatchers(TwsScript* script, bool all) {
  if (!script) return;
  int i = 0;
  while (i < FDispatchers->Count()) {
    TwsEventDispatcher* d = FDispatchers->GetItem(i);
    // Taken before Unset so that a removal shows as a changed count. The index then stays where it
    // is, because the next dispatcher has moved into this place; otherwise it advances, which also
    // keeps a refused removal from looping forever.
    const int count = FDispatchers->Count();
    if (d->Script() == script && (all || script->HasRoutine(d->BareRoutineName()))) {
      d->Unset();
      // One that could not be undone (no longer in its event) stays, unlinked from the unit.
      if (FDispatchers->Count() == count && all) d->SetScript(nullptr);
    }
    if (FDispatchers->Count() == count) ++i;
  }
}

// ---- forms ----

QStringList TwsScripterEventBroker::SaveEvents(TComponent* root, TwsCustomScripter* scripter) const {
  QStringList lines;
  if (!root) return lines;
  auto addOf = [&](TComponent* c, const QString& name) {
    for (const TPropertyInfo* p : c->ClassType()->PropertiesWith(TMemberVisibility::mvPublished)) {
      if (p->Kind() != TTypeKind::tkMethod) continue;
      TMethod m = GetEventMethod(c, p);
      for (int steps = 0; steps <= kChainGuard; ++steps) {
        TwsEventDispatcher* d = TwsEventDispatcher::FromData(m.Data);
        // Stops at the topmost match, so a stack of several bindings is saved as one line. If that
        // match names no routine, the event gets no line at all.
        if (m.Assigned() && IsBinding(m, QString(), scripter)) {
          if (const QString routine = d->BareRoutineName(); !routine.isEmpty())
            lines << name + u'.' + p->Name + u'=' + routine;
          break;
        }
        if (!d) break;
        m = d->OldCall();
      }
    }
  };
  addOf(root, QStringLiteral("Self"));
  for (int i = 0; i < root->ComponentCount(); ++i) {
    TComponent* c = root->Components(i);
    if (!c->Name().isEmpty()) addOf(c, c->Name());
  }
  return lines;
}

int TwsScripterEventBroker::LoadEvents(TComponent* root, const QStringList& lines, TwsCustomScripter* scripter,
                                       TwsScript* script) {
  if (!root) return 0;
  int made = 0;
  for (const QString& line : lines) {
    // "Button1.OnClick=DoClick" splits at the first "=" and then at the first dot before it, into
    // Button1, OnClick and DoClick. Lines lacking either sign are skipped.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QString target = line.left(eq);
    const qsizetype dot = target.indexOf(u'.');
    if (dot < 0) continue;
    const QString componentName = target.left(dot);
    const QString eventName = target.mid(dot + 1);
    TComponent* instance = SameName(componentName, QStringLiteral("Self")) ? root : root->FindComponent(componentName);
    if (!instance) continue;
    // A binding refused by OnSettingEvent returns null and is not counted. An exception ends the
    // loading, and the lines before it stay bound.
    if (SetEvent(instance, eventName, line.mid(eq + 1), scripter, epReplaceCall, script)) ++made;
  }
  return made;
}

// ---- script access to event properties ----

void TwsScripterEventBroker::EventPropertyGetter(void* data, TwsVirtualMachine* machine, TObject* instance,
                                                 const TPropertyInfo* propInfo, Variant& value) {
  (void)machine;
  auto* scripter = static_cast<TwsCustomScripter*>(data);
  if (!instance || !propInfo) {
    value = Variant::Null();
    return;
  }
  const TMethod m = GetEventMethod(instance, propInfo);
  TwsEventDispatcher* d = TwsEventDispatcher::FromData(m.Data);
  // Only the handler on top is looked at. A binding of another scripter is shown as an address
  // pair like a native handler, because its routine name means nothing here.
  if (d && d->Scripter() == scripter)
    value = Variant(d->RoutineName());
  else
    value = Variant(u'@' + HexOf(m.Data) + u'-' + HexOf(m.Code));
}

void TwsScripterEventBroker::EventPropertySetter(void* data, TwsVirtualMachine* machine, TObject* instance,
                                                 const TPropertyInfo* propInfo, const Variant& value) {
  auto* scripter = static_cast<TwsCustomScripter*>(data);
  TwsScripterEventBroker* broker = scripter ? scripter->EventBroker() : nullptr;
  if (!broker || !instance) return;
  TwsScript* unit = UnitOf(scripter, machine);
  if (!IsEmptyEventValue(value)) {
    broker->CreateDispatcher(instance, propInfo, VarToStr(VarDeref(value)), scripter,
                             PlacementOf(scripter->EventSetMode()), unit);
    return;
  }
  // The modes differ in how far they go back. With native H, then bindings A and B of this
  // scripter, euPreviousEvent leaves A on top and euOriginalEvent restores H.
  switch (scripter->EventUnsetMode()) {
    case euReplaceNil:
      // Puts a binding without a routine on top: the event then does nothing, yet the handler
      // below is kept in OldCall and can still come back.
      broker->CreateDispatcher(instance, propInfo, QString(), scripter, epReplaceCall, unit);
      break;
    case euOriginalEvent:
      while (broker->RemoveDispatcher(instance, propInfo, QString(), nullptr)) {
      }
      break;
    case euClearEvent:
      // SetEventMethod ignores a missing property silently, so the error has to be raised here.
      if (!propInfo) RaiseRuntimeError(QLatin1String(wsmsg::SInvalidEventProperty));
      // Writes nil past the chain: the dispatchers are not removed and stay in the collection,
      // where UnsetScriptDispatchers later cuts their link to a unit that goes away.
      SetEventMethod(instance, propInfo, TMethod{});
      break;
    case euPreviousEvent:
      broker->RemoveDispatcher(instance, propInfo, QString(), scripter);
      break;
  }
}

// ---- installation ----

namespace {

TwsScripterEventBroker* CreateBroker(TwsCustomScripter* scripter) { return new TwsScripterEventBroker(scripter); }
void FreeBroker(TwsScripterEventBroker* broker) { TObject::Free(broker); }
// The hook takes a plain function pointer, which a non-static member function cannot be.
void UnsetScriptEvents(TwsScripterEventBroker* broker, TwsScript* script, bool all) {
  broker->UnsetScriptDispatchers(script, all);
}

// Initialising this constant runs the installation before main uses the scripter; the value itself
// is never read.
[[maybe_unused]] const bool gEventBindingInstalled = (wsInstallEventBinding(), true);

}  // namespace

void wsInstallEventBinding() {
  // Fills a fresh set with the same pointers on every call, so repeating the installation changes
  // nothing.
  TwsEventBindingHooks hooks;
  hooks.CreateBroker = &CreateBroker;
  hooks.FreeBroker = &FreeBroker;
  hooks.Getter = &TwsScripterEventBroker::EventPropertyGetter;
  hooks.Setter = &TwsScripterEventBroker::EventPropertySetter;
  hooks.UnsetScriptEvents = &UnsetScriptEvents;
  TwsCustomScripter::SetEventBindingHooks(hooks);
}
