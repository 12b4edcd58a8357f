// wyx: runs script files on the engine.
//
//   wyx [--lang pascal|object|basic] [--allow-dll] [--bench-host] [--debug] FILE...
//
// Each file becomes a unit named after the file without its extension; all are compiled in
// the order given and the last one is executed. The main routine's result goes to stdout as
// text followed by a newline. Exit codes: 0 success, 1 compile error, 2 run-time error (also
// a language that is not available), 64 usage error, 66 a file that cannot be read.
// --debug runs with the debugger switched on as a debugging host would, without breakpoints.
#include "engine/compiler/script_breaks.h"
#include "engine/scripter/scripter.h"
#include "engine/values/conversions.h"
#include "engine/vm/headless_machine.h"
#include "languages/basic/basic_unit.h"
#include "languages/libraries/standard_libraries.h"
#include "languages/native/native_calls.h"
#include "languages/wyxpascal/wyxobject_unit.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/rtl/exceptions.h"
#include "tools/wyx/bench_host.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kExitCompile = 1;
constexpr int kExitRuntime = 2;
constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;

TwsVirtualMachine* NewMachine(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

void PrintErr(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  std::fputc('\n', stderr);
}

int Usage(const QString& why) {
  PrintErr(QStringLiteral("wyx: %1").arg(why));
  PrintErr(QStringLiteral("usage: wyx [--lang pascal|object|basic] [--allow-dll] [--bench-host] [--debug] FILE..."));
  return kExitUsage;
}

// The language name of a file by its extension; empty when unknown.
QString LanguageOf(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toLower();
  if (ext == u"pas") return QStringLiteral("pascal");
  if (ext == u"wxo") return QStringLiteral("object");
  if (ext == u"bas") return QStringLiteral("basic");
  return QString();
}

// The unit factory of a language, null when it is not built into this tool.
TwsScriptFactory FactoryOf(const QString& language) {
  if (language == u"pascal") return &TwsWyxPascalScript::Create;
  if (language == u"object") return &TwsWyxScript::Create;
  if (language == u"basic") return &TwsBasicScript::Create;
  return nullptr;
}

struct Options {
  QString Language;
  bool AllowDll = false;
  bool BenchHost = false;
  bool Debug = false;
  QStringList Files;
};

// Empty on success, else the reason of the usage error.
QString ParseArguments(int argc, char** argv, Options& opt) {
  bool onlyFiles = false;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (!onlyFiles && arg == u"--") {
      onlyFiles = true;
    } else if (!onlyFiles && arg == u"--lang") {
      if (i + 1 >= argc) return QStringLiteral("--lang needs a value");
      opt.Language = QString::fromLocal8Bit(argv[++i]).toLower();
      if (opt.Language != u"pascal" && opt.Language != u"object" && opt.Language != u"basic")
        return QStringLiteral("unknown language: %1").arg(opt.Language);
    } else if (!onlyFiles && arg == u"--allow-dll") {
      opt.AllowDll = true;
    } else if (!onlyFiles && arg == u"--bench-host") {
      opt.BenchHost = true;
    } else if (!onlyFiles && arg == u"--debug") {
      opt.Debug = true;
    } else if (!onlyFiles && arg.startsWith(u'-') && arg.size() > 1) {
      return QStringLiteral("unknown option: %1").arg(arg);
    } else {
      opt.Files << arg;
    }
  }
  if (opt.Files.isEmpty()) return QStringLiteral("no script file given");
  return QString();
}

// ---- debugging ----
// The debugger switched on as a debugging host does it, with no breakpoints: every unit has
// its line breakpoint list, and the hooks are in place. Nobody can answer a pause here, so a
// pause resumes after a short sleep (a hook must not spin while it waits).
void EnableDebugger(TwsScripter& scripter, const std::vector<TwsScript*>& units) {
  for (TwsScript* unit : units) unit->Breaks().Clear();
  scripter.OnDebugHook = {[](void*, TwsCustomScripter* s) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            s->SetPaused(false);
                          },
                          &scripter};
  scripter.OnSingleDebugHook = {[](void*, TwsCustomScripter*) {}, &scripter};
  scripter.OnBreakpointStop = {[](void*, TwsCustomScripter*) {}, &scripter};
  scripter.SetPaused(false);
}

}  // namespace

int main(int argc, char** argv) {
  wsRegisterStandardLibraries();
  // Native calls still need --allow-dll for each run.
  wsRegisterNativeCalls();
  Options opt;
  if (const QString why = ParseArguments(argc, argv, opt); !why.isEmpty()) return Usage(why);

  // Languages and sources first, so nothing runs when any file is unusable.
  struct Source {
    QString UnitName;
    QString Text;
    TwsScriptFactory Factory;
  };
  std::vector<Source> sources;
  for (const QString& file : opt.Files) {
    const QString language = opt.Language.isEmpty() ? LanguageOf(file) : opt.Language;
    if (language.isEmpty()) return Usage(QStringLiteral("cannot tell the language of %1 (use --lang)").arg(file));
    const TwsScriptFactory factory = FactoryOf(language);
    if (!factory) {
      PrintErr(QStringLiteral("language not available: %1").arg(language));
      return kExitRuntime;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
      PrintErr(QStringLiteral("wyx: cannot read %1: %2").arg(file, f.errorString()));
      return kExitNoInput;
    }
    sources.push_back({QFileInfo(file).completeBaseName(), QString::fromUtf8(f.readAll()), factory});
  }

  TwsScripter scripter(sources.front().Factory, &NewMachine);
  scripter.SetOptionExplicit(true);
  scripter.SetShortBooleanEval(true);
  scripter.SetAllowDLLCalls(opt.AllowDll);
  if (opt.BenchHost) RegisterBenchHost(scripter);

  std::vector<TwsScript*> units;
  for (size_t i = 0; i < sources.size(); ++i) {
    TwsScript* unit = i == 0 ? scripter.CurrentScript()
                             : scripter.AddScript(sources[i].UnitName, sources[i].Text, sources[i].Factory);
    unit->SetUnitName(sources[i].UnitName);
    unit->SetSourceText(sources[i].Text);
    units.push_back(unit);
  }

  try {
    for (TwsScript* unit : units) {
      scripter.SetCurrentScript(unit);
      scripter.Compile();
    }
  } catch (const Exception& e) {
    PrintErr(e.Message());
    return kExitCompile;
  }

  scripter.SetCurrentScript(units.back());
  if (opt.Debug) EnableDebugger(scripter, units);
  try {
    const Variant result = scripter.Execute();
    const QByteArray out = VarToScriptStr(result).toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fputc('\n', stdout);
  } catch (const Exception& e) {
    PrintErr(e.Message());
    return kExitRuntime;
  }
  return 0;
}
