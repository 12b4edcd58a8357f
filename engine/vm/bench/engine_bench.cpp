// Micro-benchmarks of the engine's hot paths: instruction dispatch, a host method call
// through the registry and a variant add. Not part of the test run; later changes compare
// against these figures.
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/values/object_ref.h"
#include "engine/vm/headless_machine.h"
#include "engine/vm/machine_unit.h"

#include <benchmark/benchmark.h>

namespace {

const TwsHostClass kCounter(QStringLiteral("TCounter"));

// The address is entered as live on construction and withdrawn on destruction, so a reference to a
// Counter converts only in between. The registration is tied to this address, so keep the object
// in place.
struct Counter {
  Counter() { TwsLiveObjects::Register(this, &kCounter); }
  ~Counter() { TwsLiveObjects::Unregister(this); }
  qint64 Total = 0;
};

// The cast from the untyped object is unchecked and relies on the method being registered under
// TCounter. Total carries over between runs: one run of 10000 turns adds 0 + 1 + ... + 9999 =
// 49995000.
void AddTo(void*, TwsVirtualMachine* m) {
  auto* c = static_cast<Counter*>(m->CurrentObject());
  c->Total += m->GetInputArgAsInteger(0);
  m->ReturnOutputArg(Variant(c->Total));
}

class BenchUnit : public TwsMachineUnit {
public:
  TwsClasses* Registry = nullptr;
  TwsObjects* Instances = nullptr;
  TwsClasses* Classes() const override { return Registry; }
  // Binding calls this for a call with an instance index of 0 or more; returning false makes it
  // stop with the default instance error.
  bool ScripterDefaultInstance(int index, void*& object) const override {
    if (!Instances || index < 0 || index >= Instances->Count()) return false;
    object = Instances->GetItem(index)->Instance();
    return true;
  }
};

// A routine that counts local 1 from 0 to `n` and, when `call` is set, calls the default
// instance's AddTo(i) in each turn (object on the stack when `onStack`).
struct Program {
  // Member order matters: Instances is built on Registry, and destruction runs backwards, so Unit
  // goes before the target and the registry it points to.
  TwsClasses Registry;
  TwsObjects Instances{&Registry};
  Counter Target;
  BenchUnit Unit;
  TwsHeadlessMachine* Machine;

  Program(qint64 n, bool call, bool onStack) {
    // Element reference 0/0 would read as late-bound: the class of interest is not the first.
    Registry.Add(QStringLiteral("TBenchScope"));
    TwsClass* cls = Registry.Add(QStringLiteral("TCounter"), &kCounter);
    static int tag;
    TwsMethod* add = cls->DefineMethod(QStringLiteral("AddTo"), 1, tkInteger, nullptr, TMachineProc{&AddTo, &tag});
    Instances.Add(&Target, QStringLiteral("Counter"));
    Unit.Registry = &Registry;
    Unit.Instances = &Instances;
    Machine = Unit.Machines().Add<TwsHeadlessMachine>();
    // Appends a record and returns a reference to it, which the jump below keeps while further
    // records are added. The debug info is column 1 and a row equal to the record's position
    // counted from 1.
    auto op = [&](TInstruction o, qint32 v = 0) -> TSimplifiedCode& {
      TSimplifiedCode* r = Unit.Code().Add(o);
      r->vInteger = v;
      r->vDebugInfo = (1 << 20) + Unit.Code().Count();
      return *r;
    };
    op(inPrepare, 3);                                // 0: local 0 object, local 1 i, local 2 scratch
    op(inPushVar, -1);                               // 1
    op(inStoreVar, 0);                               // 2
    op(inStoreVarInteger, 1).valueInt64 = 0;         // 3
    const int loop = Unit.Code().Count();            // 4
    op(inPushVar, 1);
    op(inPushInteger).valueInt64 = n;
    op(inOperLess);
    // The target is not known yet; it is filled in after the body as the index of inRet.
    TSimplifiedCode& exit = op(inJumpIfFalse, 0);
    if (call) {
      if (onStack) op(inPushVar, 0);  // the object, then the argument
      op(inPushVar, 1);
      // -1 takes the object from the stack, while 0 names default instance 0, which binding looks
      // up once and stores in the record.
      TSimplifiedCode& c = op(inCallProc, onStack ? -1 : 0);
      // The reference packs the kind with the method and class indexes. The two names that follow
      // let binding find the entries when an index does not match.
      c.vSave2 = MakeElementRef(ekMethod, quint32(add->Index()), quint32(cls->Index()));
      c.vString = QStringLiteral("AddTo");
      c.vString2 = QStringLiteral("TCounter");
      c.vByte = 1;
      c.vSmallInt = 1;
      // Moves the result into scratch local 2, which the loop does not read.
      op(inPushOutput, 0);
      op(inStoreVar, 2);
    }
    op(inPushVar, 1);
    op(inPushInteger).valueInt64 = 1;
    op(inOperAdd);
    op(inStoreVar, 1);
    op(inJump, loop);
    exit.vInteger = Unit.Code().Count();
    op(inRet);
  }
  // The object reference is built anew in each run, so its cost is part of the figure, once per
  // 10000 turns.
  void Run() { Machine->ExecuteSubroutine(QString(), VarArrayOf({ObjectToVar(&Target, &kCounter)})); }
};

constexpr qint64 kTurns = 10000;

void BM_InstructionDispatch(benchmark::State& state) {
  Program p(kTurns, false, false);
  for (auto _ : state) p.Run();
  // Nine instructions per turn.
  state.SetItemsProcessed(state.iterations() * kTurns * 9);
}
BENCHMARK(BM_InstructionDispatch);

void BM_HostMethodCall_DefaultInstance(benchmark::State& state) {
  Program p(kTurns, true, false);
  for (auto _ : state) p.Run();
  // An item is a whole turn, so the time per call also contains the loop's own instructions.
  state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_HostMethodCall_DefaultInstance);

void BM_HostMethodCall_ObjectOnStack(benchmark::State& state) {
  Program p(kTurns, true, true);
  for (auto _ : state) p.Run();
  state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_HostMethodCall_ObjectOnStack);

// The same call found by name at run time.
void BM_HostMethodCall_LateBound(benchmark::State& state) {
  Program p(kTurns, true, true);
  for (TSimplifiedCode* r = p.Unit.Code().First(); r; r = r->Next)
    if (r->OpCode == inCallProc) {
      // Leaves just the kind, with both indexes 0, which binding reads as late-bound; vString
      // still holds the method name. This must happen before the first run, because binding copies
      // vSave2 once and then keeps its copy.
      r->vSave2 = ekMethod;
      r->vString2.clear();
    }
  for (auto _ : state) p.Run();
  state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_HostMethodCall_LateBound);

void BM_VariantAdd_Integer(benchmark::State& state) {
  Variant a(qint32(1)), b(qint32(2));
  for (auto _ : state) {
    // The result is built and destroyed inside the loop, so both are measured; DoNotOptimize keeps
    // the addition from being removed.
    Variant r = VarAdd(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VariantAdd_Integer);

void BM_VariantAdd_Double(benchmark::State& state) {
  Variant a(1.5), b(2.25);
  for (auto _ : state) {
    Variant r = VarAdd(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VariantAdd_Double);

void BM_VariantAdd_Mixed(benchmark::State& state) {
  Variant a(qint32(1)), b(2.25);
  for (auto _ : state) {
    Variant r = VarAdd(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VariantAdd_Mixed);

void BM_VariantAdd_String(benchmark::State& state) {
  Variant a(QStringLiteral("abc")), b(QStringLiteral("def"));
  for (auto _ : state) {
    Variant r = VarAdd(a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VariantAdd_String);

// Looks up one of 500 classes and one of its 20 properties, both spelled in another letter case
// than registered. The result of ClassByName is used unchecked, so the numbers in the names must
// stay inside the loops' ranges.
void BM_RegistryLookup(benchmark::State& state) {
  TwsClasses registry;
  for (int i = 0; i < 500; ++i) {
    TwsClass* c = registry.Add(QStringLiteral("TClass%1").arg(i));
    for (int j = 0; j < 20; ++j) c->AddIntegerProp(QStringLiteral("Prop%1").arg(j), TMachineProc(), TMachineProc());
  }
  const QString cls = QStringLiteral("tclass377"), prop = QStringLiteral("PROP13");
  for (auto _ : state) {
    TwsProperty* p = registry.ClassByName(cls)->PropertyByName(prop);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_RegistryLookup);

}  // namespace
