/*
 * Gives scripts one process-wide counter: registration ties its address to TCounter, and the
 * callbacks cast the machine's current object back to Counter, so its value carries over between
 * scripters in the same process.
 */
#include "tools/wyx/bench_host.h"

#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/members.h"
#include "engine/scripter/scripter.h"
#include "engine/values/host_objects.h"

namespace {

struct Counter {
  qint64 Value = 0;
};

const TwsHostClass kCounterClass(QStringLiteral("TCounter"));
Counter gCounter;
// Only its address is used, as the callbacks' first argument, which they ignore.
int kTag = 0;

void GetValue(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(static_cast<Counter*>(m->CurrentObject())->Value));
}
void SetValue(void*, TwsVirtualMachine* m) { static_cast<Counter*>(m->CurrentObject())->Value = m->GetInputArgAsInt64(0); }
// With Value at 5, Add(3) stores 8 and returns 8.
void Add(void*, TwsVirtualMachine* m) {
  auto* c = static_cast<Counter*>(m->CurrentObject());
  c->Value += m->GetInputArgAsInt64(0);
  m->ReturnOutputArg(Variant(c->Value));
}

}  // namespace

void RegisterBenchHost(TwsCustomScripter& scripter) {
  scripter.DefaultInstances()->Add(&gCounter, QStringLiteral("Counter"), QString(), &kCounterClass);
  TwsClass* cls = scripter.Classes()->ClassByName(QStringLiteral("TCounter"));
  cls->DefineIntegerProp(QStringLiteral("Value"), {&GetValue, &kTag}, {&SetValue, &kTag});
  cls->DefineMethod(QStringLiteral("Add"), 1, tkInteger, nullptr, {&Add, &kTag});
  // The instance by its own name too, so scripts can write Counter.Add(1).
  scripter.InternalClass()->AddObject(QStringLiteral("Counter"), &gCounter, &kCounterClass);
}
