// Watches: expressions evaluated in the scope of the routine where a machine stands paused.
//
// A watch turns its expression, through the language of the unit it evaluates in, into the
// source of a small debug unit (debug_script.h), compiles it in the paused routine's scope and
// runs it on the paused machine; the value left in the watch variable is the watch's result.
// Debug watches live in a machine's watch list, scripter watches in the scripter's and are
// evaluated in the scripter's current unit. The host evaluates one watch at a time: Add, write
// Expression, CompileAndEvaluate, read WatchStatus and LastResult, free the watch.
#pragma once

#include "engine/vm/machine.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <memory>
#include <vector>

class TwsCustomScripter;
class TwsScript;

enum TWatchStatus {
  wsNotEvaluated = 0,         // reset, or the evaluation did not start
  wsEvaluated = 1,            // LastResult holds the value
  wsCompileError = 2,         // the debug unit could not be compiled in the paused scope
  wsRuntimeError = 3,         // running it failed, or its result variable was not found
  wsProcessNotAvailable = 4,  // the machine is not running (scripter watches only)
};

// The debug unit a watch owns: a unit of the scripter, made in the language of the unit the
// watch evaluates in (so watches on units of any language of a mixed project work), freed with
// the watch, forgotten when the scripter frees it first.
class TwsWatchUnit {
public:
  TwsWatchUnit() = default;
  ~TwsWatchUnit() { Free(); }
  TwsWatchUnit(const TwsWatchUnit&) = delete;
  TwsWatchUnit& operator=(const TwsWatchUnit&) = delete;

  TwsScript* Unit() const { return FAlive && *FAlive ? FUnit : nullptr; }
  // The debug unit for `context`, with the source of `expression`; a new one when the
  // language of `context` differs from the current unit's. Null without a scripter.
  TwsScript* For(TwsScript* context, const QString& expression);
  void Free();

private:
  TwsScript* FUnit = nullptr;
  std::shared_ptr<TwsScript*> FAlive;  // cleared by the unit's destruction hook
};

class TwsDebugWatches;

class TwsDebugWatch {
public:
  explicit TwsDebugWatch(TwsDebugWatches* collection) : FCollection(collection) {}

  const QString& Expression() const { return FExpression; }
  // A different expression resets the status to wsNotEvaluated.
  void SetExpression(const QString& expression);
  TwsScript* DebugScript() const { return FDebugScript.Unit(); }
  TWatchStatus WatchStatus() const { return FWatchStatus; }
  const Variant& LastResult() const { return FLastResult; }
  // Stores `value`; ResultChanged tells whether its type or value differ from the last one.
  void SetLastResult(const Variant& value);
  bool ResultChanged() const { return FResultChanged; }
  // The message of the last failure (compile or run), empty after a success.
  const QString& LastError() const { return FLastError; }
  bool AlwaysCompile = true;
  bool Enabled = true;
  TwsVirtualMachine* Machine() const;

  // Compiles the debug unit in the paused scope, then evaluates; wsCompileError on any failure
  // (also when the machine is not running).
  void CompileAndEvaluate();
  // Runs the compiled debug unit; wsRuntimeError on any failure.
  void Evaluate();
  // Evaluate through the collection (compiling when needed).
  void FullEvaluate();
  // Clears the compiled unit, LastResult Null, wsNotEvaluated.
  void Reset();

private:
  TwsDebugWatches* FCollection;
  QString FExpression;
  TwsWatchUnit FDebugScript;
  Variant FLastResult = Variant::Null();
  TWatchStatus FWatchStatus = wsNotEvaluated;
  bool FResultChanged = false;
  QString FLastError;
};

class TwsDebugWatches : public TwsDebugWatchList {
public:
  explicit TwsDebugWatches(TwsVirtualMachine* machine) : FMachine(machine) {}
  TwsVirtualMachine* Machine() const { return FMachine; }

  TwsDebugWatch* Add();
  int Count() const { return int(FItems.size()); }
  TwsDebugWatch* GetItem(int index) const;
  void Delete(TwsDebugWatch* watch);
  // Only enabled watches with an expression.
  void CompileAndEvaluate(TwsDebugWatch* watch);
  // Compiles first when AlwaysCompile is set or the watch is not evaluated yet.
  void Evaluate(TwsDebugWatch* watch);
  void CompileAndEvaluateAll();
  void EvaluateAll();
  void Reset();

private:
  TwsVirtualMachine* FMachine;
  std::vector<std::unique_ptr<TwsDebugWatch>> FItems;
};

// The watch list of a machine (made on first use).
TwsDebugWatches& wsDebugWatches(TwsVirtualMachine& machine);

class TwsScripterWatches;

class TwsScripterWatch {
public:
  explicit TwsScripterWatch(TwsScripterWatches* collection) : FCollection(collection) {}

  const QString& Expression() const { return FExpression; }
  void SetExpression(const QString& expression);
  TWatchStatus WatchStatus() const { return FWatchStatus; }
  const Variant& LastResult() const { return FLastResult; }
  const QString& LastError() const { return FLastError; }
  bool Enabled = true;
  // Evaluates in the scripter's current unit: wsProcessNotAvailable when its machine does not
  // run, wsCompileError or wsRuntimeError on failures.
  void Evaluate();
  void Reset();

private:
  TwsScripterWatches* FCollection;
  QString FExpression;
  TwsWatchUnit FDebugScript;
  Variant FLastResult = Variant::Null();
  TWatchStatus FWatchStatus = wsNotEvaluated;
  QString FLastError;
};

class TwsScripterWatches : public TwsDebugWatchList {
public:
  explicit TwsScripterWatches(TwsCustomScripter* scripter) : FScripter(scripter) {}
  TwsCustomScripter* Scripter() const { return FScripter; }

  TwsScripterWatch* Add();
  int Count() const { return int(FItems.size()); }
  TwsScripterWatch* GetItem(int index) const;
  void Delete(TwsScripterWatch* watch);
  void EvaluateAll();

private:
  TwsCustomScripter* FScripter;
  std::vector<std::unique_ptr<TwsScripterWatch>> FItems;
};

// The scripter's watch list (made on first use).
TwsScripterWatches& wsScripterWatches(TwsCustomScripter& scripter);
