#pragma once
// Shared helpers of the script API tests: a registered scripter that runs a unit and keeps
// what it logged.

#include "platform/rtl/exceptions.h"
#include "runtime/core/qv_scripter.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/script_registry.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

inline std::string SafeTestName(const std::string& s) {
  std::string out;
  for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out.empty() ? std::string("empty") : out;
}

struct TScriptRun {
  QStringList Log;
  QString Error;  // the message the run raised; empty when it ran through
};

// What scripts log (QuorvelLog lines) while `raise` runs: routines that events call after a run.
template <class F>
QStringList ScriptLogOf(F raise) {
  QStringList log;
  const int installer = 0;
  GScriptLogHook.Install(&installer, [&log](const QString& m) { log << m; });
  raise();
  GScriptLogHook.Clear(&installer);
  return log;
}

// A scripter with the whole script API registered.
class TRegisteredScripter {
public:
  TRegisteredScripter() { TQvScriptRegistry::RegisterTo(&FScripter); }
  TQvScripter& Scripter() { return FScripter; }

  // Compiles and runs `code` as the scripter's one unit (once per object); QuorvelLog lines
  // are collected.
  TScriptRun Run(const QString& code) {
    TScriptRun run;
    const int installer = 0;
    GScriptLogHook.Install(&installer, [&run](const QString& m) { run.Log << m; });
    try {
      TwsScript* unit = FScripter.AddScript(code);
      unit->SetUnitName(QStringLiteral("Main"));
      FScripter.SetCurrentScript(unit);
      FScripter.Compile();
      FScripter.Execute();
    } catch (const Exception& e) {
      run.Error = e.Message();
    } catch (const std::exception& e) {
      run.Error = QString::fromUtf8(e.what());
    }
    GScriptLogHook.Clear(&installer);
    return run;
  }

private:
  TQvScripter FScripter;
};

inline TScriptRun RunScript(const QString& code) {
  TRegisteredScripter s;
  return s.Run(code);
}
