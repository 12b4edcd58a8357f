// The runtime's share of opening a project, beside the plain engine compile of the same units.
//
// 200 units of 500 lines (WyxPascal, WyxObject and Basic in turn), all compiled: Main calls one
// routine of each, so every unit is pulled in through its uses clause. Reported: preparing a
// session (API registration), ordering + uses + validation, LoadAndCompile + CloseSession
// against the plain engine compile (per 1,000 lines), memory per unit, growth over 50 cycles,
// the validator on 10,000 lines and the processor time a debugger pause takes.
//
// Goals: runtime share <= 25% of the plain compile, growth <= 5 MiB, validator < 100 ms,
// paused CPU < 2%; compile and memory against the engine's goals (100,000 lines: 1 s, 150 MB).
#include "engine/scripter/scripter.h"
#include "engine/vm/headless_machine.h"
#include "languages/basic/basic_unit.h"
#include "languages/libraries/standard_libraries.h"
#include "languages/wyxpascal/wyxobject_unit.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/os/mainqueue.h"
#include "platform/os/procinfo.h"
#include "platform/ui/application.h"
#include "runtime/core/script_validator.h"
#include "runtime/core/session_manager.h"
#include "runtime/core/unit_ordering.h"
#include "scriptapi/script_registry.h"

#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kUnits = 200;
constexpr int kLinesPerUnit = 500;

// Prepares the process on the first call and does nothing later. The application object is never
// deleted, and argc and argv are static because Qt keeps using them for as long as it lives.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "runtime_bench";
  static char* argv[] = {name, nullptr};
  static QvApplication* app = [] {
    // Has to come before the constructor, which reads the variable to choose its platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QvApplication(argc, argv);
    MainQueue::SetMainThread();
    QvInstallScriptApiLink();
    wsRegisterStandardLibraries();
    return a;
  }();
  (void)app;
}

// A unit of about kLinesPerUnit lines; routine 0 is what Main calls.
QString UnitText(int kind, const QString& name) {
  QString s;
  int lines = 0, r = 0;
  // Stopping 8 lines early keeps a last routine of 7 lines within the limit. The 7-line kinds end
  // after 71 routines at 497 lines, the 4-line kind after 123 routines at 493, counting its
  // declaration line.
  while (lines < kLinesPerUnit - 8) {
    const QString routine = QStringLiteral("%1_R%2").arg(name).arg(r++);
    if (kind == 0) {
      s += QStringLiteral("procedure %1;\r\nvar i, t: Integer;\r\nbegin\r\n  t := 0;\r\n  for i := 1 to 10 do\r\n"
                          "    t := t + i * 2;\r\nend;\r\n").arg(routine);
      lines += 7;
    } else if (kind == 1) {
      // r was already raised when the routine name was built, so 1 means the first routine: the
      // unit-wide variables are declared once, at the top.
      if (r == 1) {
        s += QStringLiteral("var i, t;\r\n");
        ++lines;
      }
      s += QStringLiteral("void %1(x) {\r\n  t = x;\r\n  for (i = 1 to 10) { t = t + i * 2; }\r\n}\r\n").arg(routine);
      lines += 4;
    } else {
      s += QStringLiteral("Sub %1\r\n  Dim i, t\r\n  t = 0\r\n  For i = 1 To 10\r\n    t = t + i * 2\r\n  Next\r\nEnd Sub\r\n")
               .arg(routine);
      lines += 7;
    }
  }
  if (kind == 0) s += QStringLiteral("begin\r\nend.\r\n");
  return s;
}

// Builds the library units first and Main last, so indexes 0 to kUnits - 1 are library units and
// index % 3 gives the kind; BM_PlainEngineCompile relies on that. Kind 1 routines take a
// parameter, so U4 is called as "U4.U4_R0(1);" and U3 as "U3.U3_R0;".
TQvProject BigProject() {
  TQvProject p;
  p.Name = QStringLiteral("Bench");
  QString main = QStringLiteral("begin\r\n");
  for (int u = 0; u < kUnits; ++u) {
    const QString name = QStringLiteral("U%1").arg(u);
    p.Units.push_back({name, UnitText(u % 3, name), QString()});
    main += (u % 3 == 1 ? QStringLiteral("  %1.%1_R0(1);\r\n") : QStringLiteral("  %1.%1_R0;\r\n")).arg(name);
  }
  main += QStringLiteral("end.\r\n");
  p.Units.push_back({QStringLiteral("Main"), main, QString()});
  return p;
}

const TQvProject& Project() {
  static const TQvProject p = BigProject();
  return p;
}

// Counts line feeds, which works because each generated line ends with one. The library units give
// 67 * 499 + 67 * 493 + 66 * 497 = 99,266 lines, and Main adds 202.
qint64 TotalLines() {
  qint64 n = 0;
  for (const TQvScriptUnit& u : Project().Units) n += u.SourceCode.count(u'\n');
  return n;
}

TwsVirtualMachine* Headless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

// The kind numbers are those of UnitText; both must change together, or a unit's text goes to the
// wrong language.
TwsScriptFactory FactoryOfKind(int kind) {
  return kind == 0 ? &TwsWyxPascalScript::Create : kind == 1 ? &TwsWyxScript::Create : &TwsBasicScript::Create;
}

void BM_PlainEngineCompile(benchmark::State& state) {
  EnsureApp();
  for (auto _ : state) {
    TwsScripter scripter(nullptr, &Headless);
    for (int u = 0; u < kUnits; ++u) {
      const TQvScriptUnit& unit = Project().Units[u];
      TwsScript* s = scripter.AddScript(unit.UnitName, unit.SourceCode, FactoryOfKind(u % 3));
      // Compile takes no unit, so the new one has to be made current first.
      scripter.SetCurrentScript(s);
      scripter.Compile();
    }
  }
  // The rate is thousands of lines times iterations over the elapsed time, and kInvert turns it
  // into time per thousand lines: 100,000 lines in one second give a rate of 100 and a result of
  // 0.01 s.
  state.counters["ms_per_1000_lines"] =
      benchmark::Counter(double(TotalLines()) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainEngineCompile)->Unit(benchmark::kMillisecond)->Iterations(3);

void Cycle(TQvSessionManager& m) {
  m.LoadAndCompile(Project(), {}, QString(), QString(), 0);
  m.CloseSession();
  // Runs the calls still queued after the close, so they count in this cycle and do not pile up
  // over the next ones.
  MainQueue::CheckSynchronize(0);
}

void BM_RuntimeLoadAndCompile(benchmark::State& state) {
  EnsureApp();
  TQvSessionManager m;
  // This first load lies outside the timed loop: it measures memory while the session is still
  // open and takes the first-use costs out of the timing.
  const double before = ProcInfo::PrivateMemoryMB();
  m.LoadAndCompile(Project(), {}, QString(), QString(), 0);
  state.counters["MiB_per_unit"] = (ProcInfo::PrivateMemoryMB() - before) / kUnits;
  m.CloseSession();
  MainQueue::CheckSynchronize(0);
  for (auto _ : state) Cycle(m);
  state.counters["ms_per_1000_lines"] =
      benchmark::Counter(double(TotalLines()) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RuntimeLoadAndCompile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GrowthOver50Cycles(benchmark::State& state) {
  EnsureApp();
  for (auto _ : state) {
    TQvSessionManager m;
    // One cycle before the baseline, so memory taken once on first use does not count as growth.
    Cycle(m);
    const double start = ProcInfo::PrivateMemoryMB();
    for (int i = 0; i < 50; ++i) Cycle(m);
    state.counters["growth_MiB"] = ProcInfo::PrivateMemoryMB() - start;
  }
}
BENCHMARK(BM_GrowthOver50Cycles)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrepareSession(benchmark::State& state) {
  EnsureApp();
  TQvProject tiny;
  // With an almost empty Main there is next to nothing to compile, which leaves the cost of
  // setting the session up and closing it.
  tiny.Units = {{QStringLiteral("Main"), QStringLiteral("begin end."), QString()}};
  TQvSessionManager m;
  for (auto _ : state) {
    m.LoadAndCompile(tiny, {}, QString(), QString(), 0);
    m.CloseSession();
    MainQueue::CheckSynchronize(0);
  }
}
BENCHMARK(BM_PrepareSession)->Unit(benchmark::kMillisecond);

void BM_OrderUsesValidate(benchmark::State& state) {
  EnsureApp();
  TQvScriptValidator::BuildKnownIdentifiers(QStringList{QStringLiteral("Caption")});
  for (auto _ : state) {
    const QVector<TQvScriptUnit> ordered = Qv::OrderProjectUnits(Project());
    // The names of all units are registered before the first check, because a unit may use names
    // declared in a unit that comes later in the order.
    for (const TQvScriptUnit& u : ordered) TQvScriptValidator::RegisterUserDeclaredNames(u.UnitName, u.SourceCode);
    for (const TQvScriptUnit& u : ordered) {
      QStringList unknown;
      // The uses clause is completed within the timed loop, so its cost is part of the result.
      TQvScriptValidator::FindUnknownMembers(u.UnitName, Qv::InsertMissingUses(u.SourceCode, u.UnitName, Project()), unknown);
      benchmark::DoNotOptimize(unknown);
    }
  }
}
BENCHMARK(BM_OrderUsesValidate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Validator10000Lines(benchmark::State& state) {
  QString text;
  // 2,000 copies of a five-line routine make 10,000 lines. Each has two real member accesses, and
  // two look-alikes in a string and a comment.
  for (int i = 0; i < 10000 / 5; ++i)
    text += QStringLiteral("procedure P%1;\r\nbegin\r\n  Obj.Caption := 'x.y'; // z.w\r\n  Other.Caption;\r\nend;\r\n").arg(i);
  TQvScriptValidator::BuildKnownIdentifiers(QStringList{QStringLiteral("Caption")});
  for (auto _ : state) {
    QStringList unknown;
    TQvScriptValidator::FindUnknownMembers(QStringLiteral("Main"), text, unknown);
    benchmark::DoNotOptimize(unknown);
  }
}
BENCHMARK(BM_Validator10000Lines)->Unit(benchmark::kMillisecond);

// Processor time of the UI thread while the debugger holds a pause for one second.
void BM_PausedCpu(benchmark::State& state) {
  EnsureApp();
  TQvProject p;
  p.Units = {{QStringLiteral("Main"), QStringLiteral("var i: Integer;\r\nbegin\r\n  i := 1;\r\n  i := 2;\r\nend."), QString()}};
  for (auto _ : state) {
    TQvSessionManager m;
    m.LoadAndCompile(p, {}, QString(), QString(), 0);
    IQvScriptDebuggerPtr d = m.Debugger();
    d->SetDebugEnabled(true);
    ProcInfo::TProcessTimes before{}, after{};
    QElapsedTimer wall;
    d->SetOnDebugPaused([&](const TQvDebugState&) {
      ProcInfo::ProcessTimes(0, before);
      wall.start();
      QTimer::singleShot(1000, [&] {
        ProcInfo::ProcessTimes(0, after);
        d->DebugContinue();
      });
    });
    d->SetBreakpoints({{QStringLiteral("Main"), 3}});
    m.RunEntry();
    const double cpu = double((after.userMs + after.kernelMs) - (before.userMs + before.kernelMs));
    // Processor time over wall time, both in milliseconds: 15 ms over 1,000 ms give 1.5 percent.
    // The lower limit of 1 avoids a division by zero.
    state.counters["paused_cpu_percent"] = 100.0 * cpu / double(std::max<qint64>(1, wall.elapsed()));
    // The handler refers to locals of this iteration, so it is taken off before they go out of
    // scope.
    d->SetOnDebugPaused({});
    m.CloseSession();
    MainQueue::CheckSynchronize(0);
  }
}
BENCHMARK(BM_PausedCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
