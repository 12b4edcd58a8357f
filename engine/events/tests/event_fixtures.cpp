/*
 * Supplies the host side of the event tests: reflected classes with event properties, native
 * handlers that log a tag, and a scripter whose Log routine appends to its host's list. Building
 * an EventHost registers the notify adapter, without which binding an event is refused, and
 * prepares the unit; Run then replaces the source, compiles it and executes the main block. Native
 * and script handlers write to the same log, so tests can compare their order.
 */
#include "engine/events/tests/event_fixtures.h"

#include "engine/values/reflected_objects.h"
#include "engine/vm/headless_machine.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

QV_CLASS(TEvButton, TComponent)
  .Factory(ComponentFactory<TEvButton>())
  .Property("OnClick", &TEvButton::FOnClick, &TEvButton::FOnClick).Published()
  .Property("OnDblClick", &TEvButton::FOnDblClick, &TEvButton::FOnDblClick).Published()
  .Property("OnHidden", &TEvButton::FOnHidden, &TEvButton::FOnHidden)
  .Property("OnMouse", &TEvButton::FOnMouse, &TEvButton::FOnMouse).Published()
QV_END_CLASS

QV_CLASS(TEvPlain, TObject)
  .Property("OnClick", &TEvPlain::FOnClick, &TEvPlain::FOnClick).Published()
QV_END_CLASS

namespace {

TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

void LogProc(void* data, TwsVirtualMachine* m) { static_cast<QStringList*>(data)->append(m->GetInputArgAsString(0)); }

}  // namespace

TNotifyEvent NativeHandlers::Make(const QString& tag) {
  // Events keep the raw address of the Tagged as their data. Allocating each one separately keeps
  // that address valid when the vector grows.
  FTagged.push_back(std::make_unique<Tagged>(Tagged{&FLog, tag}));
  return TNotifyEvent::Make(FTagged.back().get(), [](void* data, TObject*) {
    auto* t = static_cast<Tagged*>(data);
    t->Log->append(t->Tag);
  });
}

EventHost::EventHost(const QString& source) : s(&TwsWyxPascalScript::Create, &NewHeadless) {
  RegisterNotifyAdapter();
  s.SetOptionExplicit(true);
  s.SetShortBooleanEval(true);
  s.DefineMethod(QStringLiteral("Log"), 1, tkNone, nullptr, TMachineProc{&LogProc, &log});
  unit()->SetUnitName(QStringLiteral("Main"));
  if (!source.isEmpty()) unit()->SetSourceText(source);
}

void EventHost::Add(TComponent* component) {
  // The component's published events come with its class, registered from type information.
  s.AddComponent(component);
}

Variant EventHost::Run(const QString& source) {
  unit()->SetSourceText(source);
  s.Compile();
  return s.Execute();
}

Variant EventHost::Call(const QString& routine) { return s.ExecuteSubroutine(routine); }

void RegisterNotifyAdapter() {
  // A static local is initialised once, so the registration runs for the first host and is skipped
  // for later ones.
  static const bool done = (TwsNotifyEventDispatcher::Register(), true);
  (void)done;
}
