/*
 * Evaluates watch expressions on a paused machine and turns each outcome into a value, a status
 * and an error text. Both kinds of watch take the same path: TwsWatchUnit supplies a unit holding
 * the expression's source, wsCompileDebugScript compiles it, and wsRunDebugScript then runs it and
 * reads the value back. Exceptions from compiling and running stop here and become a status. A
 * debug watch can run its compiled unit again, while a scripter watch clears and recompiles it on
 * each evaluation. The lists are made on first request and handed to the machine or scripter;
 * deleting a watch also gives up its unit.
 */
#include "engine/debug/debug_watches.h"

#include "engine/compiler/script_unit.h"
#include "engine/debug/debug_script.h"
#include "engine/scripter/scripter.h"
#include "engine/values/errors.h"
#include "engine/values/messages.h"
#include "platform/rtl/exceptions.h"

#include <exception>

namespace {

// The text of the exception being handled, for the host to show beside a failed watch.
QString CurrentErrorText() {
  // Rethrows the active exception to sort it by type, so this may be called only from inside a
  // catch block; with no exception active, a bare throw ends the program.
  try {
    throw;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

// Values of the same type that cannot be compared (arrays, objects) count as changed.
bool SameResult(const Variant& a, const Variant& b) {
  // The type is compared first, so an integer 1 followed by a string "1" counts as a change even
  // if the values would compare equal.
  if (a.VType() != b.VType()) return false;
  try {
    return VarSameValue(a, b);
  } catch (...) {
    return false;
  }
}

}  // namespace

// ---- the watch's debug unit ----

TwsScript* TwsWatchUnit::For(TwsScript* context, const QString& expression) {
  auto* scripter = context ? dynamic_cast<TwsCustomScripter*>(context->Scripter()) : nullptr;
  if (!scripter) return nullptr;
  TwsScript* unit = Unit();
  // A unit keeps the language it was added with, so a context in another language needs a new one.
  if (unit && unit->LanguageClass() != context->LanguageClass()) {
    Free();
    unit = nullptr;
  }
  if (!unit) {
    unit = scripter->AddScript(QString(), QString(), context->LanguageClass());
    unit->SetIsDebugScript(true);
    FUnit = unit;
    // The hook holds only a weak reference to this cell. If the scripter destroys the unit first,
    // the hook nulls the cell and Unit() returns null; if the watch let go first, the lock fails
    // and the hook touches nothing.
    FAlive = std::make_shared<TwsScript*>(unit);
    std::weak_ptr<TwsScript*> alive = FAlive;
    auto previous = unit->OnDestroy;
    unit->OnDestroy = [previous, alive](TwsScript* s) {
      if (previous) previous(s);
      if (auto a = alive.lock()) *a = nullptr;
    };
  }
  // wsRunDebugScript looks the result up under this same variable name, so both must use the one
  // constant.
  const QString source = unit->BuildDebugSource(QLatin1String(kDebugWatchVariable), expression);
  // Unchanged source is not set again. The empty check covers a unit without source lines, whose
  // joined text would equal an empty source.
  if (unit->SourceCode().join(QStringLiteral("\r\n")) != source || unit->SourceCode().isEmpty()) unit->SetSourceText(source);
  return unit;
}

void TwsWatchUnit::Free() {
  // The members are cleared before the removal, so Unit() is already null while the scripter
  // destroys the unit, and a second call does nothing. The destructor calls this too, so no
  // exception may leave it.
  TwsScript* unit = Unit();
  FUnit = nullptr;
  FAlive.reset();
  if (!unit) return;
  auto* scripter = dynamic_cast<TwsCustomScripter*>(unit->Scripter());
  if (!scripter) return;
  try {
    scripter->RemoveScript(unit);
  } catch (...) {
    // A unit the scripter refuses to free now is freed with the scripter.
  }
}

// ---- TwsDebugWatch ----

TwsVirtualMachine* TwsDebugWatch::Machine() const { return FCollection ? FCollection->Machine() : nullptr; }

void TwsDebugWatch::SetExpression(const QString& expression) {
  if (expression == FExpression) return;
  FExpression = expression;
  FWatchStatus = wsNotEvaluated;
}

void TwsDebugWatch::SetLastResult(const Variant& value) {
  // The first result is compared with the initial Null, so a first value of 5 counts as changed
  // and a second 5 does not.
  FResultChanged = !SameResult(value, FLastResult);
  if (FResultChanged) FLastResult = value;
}

void TwsDebugWatch::CompileAndEvaluate() {
  FWatchStatus = wsNotEvaluated;
  bool ok = false;
  try {
    TwsVirtualMachine* m = Machine();
    if (m && m->Running()) {
      TwsScript* unit = FDebugScript.For(dynamic_cast<TwsScript*>(m->Script()), FExpression);
      if (unit && wsCompileDebugScript(*unit, *m)) {
        // Set before Evaluate, which records its own failures: a run that fails keeps
        // wsRuntimeError instead of being overwritten with wsCompileError below.
        ok = true;
        Evaluate();
      }
    }
  } catch (...) {
    FLastError = CurrentErrorText();
    ok = false;
  }
  if (!ok) FWatchStatus = wsCompileError;
}

void TwsDebugWatch::Evaluate() {
  FWatchStatus = wsNotEvaluated;
  try {
    TwsVirtualMachine* m = Machine();
    // The status stays wsNotEvaluated here, so the collection compiles the watch again next time.
    if (!m || !m->Running()) return;
    TwsScript* unit = FDebugScript.Unit();
    if (!unit) RaiseRuntimeError(QLatin1String(wsmsg::SDebugScriptNotCompiled));
    Variant value;
    if (!wsRunDebugScript(*unit, *m, &value)) {
      FWatchStatus = wsRuntimeError;
      return;
    }
    SetLastResult(value);
    FLastError.clear();
    FWatchStatus = wsEvaluated;
  } catch (...) {
    FLastError = CurrentErrorText();
    FWatchStatus = wsRuntimeError;
  }
}

void TwsDebugWatch::FullEvaluate() {
  // Going through the collection applies its checks: a disabled watch or an empty expression is
  // left untouched.
  if (FCollection) FCollection->Evaluate(this);
}

void TwsDebugWatch::Reset() {
  if (TwsScript* unit = FDebugScript.Unit()) {
    try {
      unit->Clear();
    } catch (...) {
      // A unit that cannot be cleared is dropped, and the next For makes a fresh one.
      FDebugScript.Free();
    }
  }
  SetLastResult(Variant::Null());
  FWatchStatus = wsNotEvaluated;
}

// ---- TwsDebugWatches ----

TwsDebugWatch* TwsDebugWatches::Add() {
  // Watches are held by pointer, so the returned address survives later additions and is valid
  // until Delete or the end of the list.
  FItems.push_back(std::make_unique<TwsDebugWatch>(this));
  return FItems.back().get();
}

TwsDebugWatch* TwsDebugWatches::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

void TwsDebugWatches::Delete(TwsDebugWatch* watch) {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == watch) {
      // Later watches move down: deleting index 1 of three makes the old index 2 the new index 1.
      // A pointer not in the list is ignored.
      FItems.erase(FItems.begin() + qsizetype(i));
      return;
    }
}

void TwsDebugWatches::CompileAndEvaluate(TwsDebugWatch* watch) {
  if (watch && watch->Enabled && !watch->Expression().isEmpty()) watch->CompileAndEvaluate();
}

void TwsDebugWatches::Evaluate(TwsDebugWatch* watch) {
  if (!watch || !watch->Enabled || watch->Expression().isEmpty()) return;
  // SetExpression and Reset both set wsNotEvaluated, so a new expression is compiled even with
  // AlwaysCompile off.
  if (watch->AlwaysCompile || watch->WatchStatus() == wsNotEvaluated)
    watch->CompileAndEvaluate();
  else
    watch->Evaluate();
}

void TwsDebugWatches::CompileAndEvaluateAll() {
  for (size_t i = 0; i < FItems.size(); ++i) CompileAndEvaluate(FItems[i].get());
}

void TwsDebugWatches::EvaluateAll() {
  for (size_t i = 0; i < FItems.size(); ++i) Evaluate(FItems[i].get());
}

void TwsDebugWatches::Reset() {
  for (auto& w : FItems) w->Reset();
}

TwsDebugWatches& wsDebugWatches(TwsVirtualMachine& machine) {
  if (auto* list = dynamic_cast<TwsDebugWatches*>(machine.DebugWatchList())) return *list;
  auto list = std::make_unique<TwsDebugWatches>(&machine);
  // The reference is taken before the move, which leaves the local pointer empty.
  TwsDebugWatches& result = *list;
  machine.SetDebugWatchList(std::move(list));
  return result;
}

// ---- TwsScripterWatch ----

void TwsScripterWatch::SetExpression(const QString& expression) {
  if (expression == FExpression) return;
  // Unlike a debug watch, a new expression also discards the old value at once.
  Reset();
  FExpression = expression;
}

void TwsScripterWatch::Reset() {
  if (TwsScript* unit = FDebugScript.Unit()) {
    try {
      unit->Clear();
    } catch (...) {
      FDebugScript.Free();
    }
  }
  FLastResult = Variant::Null();
  FWatchStatus = wsNotEvaluated;
}

void TwsScripterWatch::Evaluate() {
  // Starting from Null means that an early return or a failure leaves no earlier value to be
  // mistaken for a current one.
  Reset();
  TwsCustomScripter* scripter = FCollection ? FCollection->Scripter() : nullptr;
  TwsScript* current = scripter ? scripter->CurrentScript() : nullptr;
  TwsVirtualMachine* m = current ? current->CurrentMachine() : nullptr;
  if (!m) return;
  Reset();
  if (!Enabled) return;
  if (!m->Running()) {
    FWatchStatus = wsProcessNotAvailable;
    return;
  }
  TwsScript* unit = nullptr;
  // Compiling and running have separate try blocks, so the status tells which of the two failed.
  try {
    unit = FDebugScript.For(current, FExpression);
    if (!unit || !wsCompileDebugScript(*unit, *m)) {
      FWatchStatus = wsCompileError;
      return;
    }
  } catch (...) {
    FLastError = CurrentErrorText();
    FWatchStatus = wsCompileError;
    return;
  }
  try {
    Variant value;
    if (!wsRunDebugScript(*unit, *m, &value)) {
      FWatchStatus = wsRuntimeError;
      return;
    }
    FLastResult = value;
    FLastError.clear();
    FWatchStatus = wsEvaluated;
  } catch (...) {
    FLastError = CurrentErrorText();
    FWatchStatus = wsRuntimeError;
  }
}

// ---- TwsScripterWatches ----

TwsScripterWatch* TwsScripterWatches::Add() {
  FItems.push_back(std::make_unique<TwsScripterWatch>(this));
  FItems.back()->Reset();
  return FItems.back().get();
}

TwsScripterWatch* TwsScripterWatches::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

void TwsScripterWatches::Delete(TwsScripterWatch* watch) {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == watch) {
      FItems.erase(FItems.begin() + qsizetype(i));
      return;
    }
}

void TwsScripterWatches::EvaluateAll() {
  // Disabled watches are visited too, and lose their old value; a compile or run failure stays in
  // its own watch and the loop goes on.
  for (auto& w : FItems) w->Evaluate();
}

TwsScripterWatches& wsScripterWatches(TwsCustomScripter& scripter) {
  if (auto* list = dynamic_cast<TwsScripterWatches*>(scripter.WatchList())) return *list;
  auto list = std::make_unique<TwsScripterWatches>(&scripter);
  TwsScripterWatches& result = *list;
  scripter.SetWatchList(std::move(list));
  return result;
}
