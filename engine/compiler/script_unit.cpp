/*
 * Turns the source of one unit into code for the virtual machine and holds a scripter's units in a
 * list. New lines go to the parser and clear the old result; a compile clears again, checks the
 * grammar, walks the syntax tree so that code is generated, publishes that code and, unless
 * silent, stores its image. Instructions start out with source offsets, which are later
 * overwritten in place by packed rows and columns; one flag tells which form they hold. Clearing
 * and compiling need a machine and are refused while it runs. Base and derived units are linked in
 * both directions, so destroying a unit has to undo both sides.
 */
#include "engine/compiler/script_unit.h"

#include "engine/compiler/script_breaks.h"

#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/members.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"
#include "engine/vm/machine.h"

#include <algorithm>
#include <atomic>

namespace {

// Shared by the units of the whole process and atomic, so units created on different threads still
// get different ids. It is incremented before use: the first id is 1.
std::atomic<quint64> gInternalObjectCounter{0};


// Packed positions hold the row in 20 bits and the column in the 12 above them.
constexpr qint32 kMaxPackedRow = 0xFFFFF;
constexpr qint32 kMaxPackedCol = 0xFFF;

// Out-of-range values are clamped, so a long line reports column 4095 instead of spilling over.
// Row 3, column 5 gives 5 * 1048576 + 3 = 5242883. The shift is done unsigned because columns from
// 2048 up reach the sign bit.
qint32 PackPosition(qint32 row, qint32 col) {
  row = std::clamp(row, 0, kMaxPackedRow);
  col = std::clamp(col, 0, kMaxPackedCol);
  return qint32((quint32(col) << 20) + quint32(row));
}

}  // namespace

// ---- used units ----

TwsUsedUnit* TwsUsedUnits::Add() {
  // Entries are held by pointer, so the returned address stays valid while the list grows; Clear
  // ends it.
  FItems.push_back(std::make_unique<TwsUsedUnit>());
  return FItems.back().get();
}

TwsUsedUnit* TwsUsedUnits::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

TwsUsedUnit* TwsUsedUnits::FindByName(const QString& name) const {
  for (const auto& u : FItems)
    if (wsSameName(u->UnitName(), name)) return u.get();
  return nullptr;
}

// ---- positions ----

void SourcePosToRowCol(const QStringList& lines, int pos, int& row, int& col) {
  // Each line counts its length plus 2 for the break. For the lines "ab" and "c" the total is 4 +
  // 3 = 7: offset 1 is row 1, column 2; offset 4 is row 2, column 1; offset 7 is past the end and
  // gives row 3, column 1. The sums are 64-bit so that long sources do not overflow.
  qint64 total = 0;
  for (const QString& line : lines) total += line.size() + 2;
  if (pos >= total) {
    row = int(lines.size()) + 1;
    col = 1;
    return;
  }
  row = 0;
  col = 0;
  qint64 start = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const qint64 length = lines[i].size();
    if (start <= pos && pos <= start + length + 1) {
      row = i + 1;
      col = int(pos - start + 1);
      // An offset inside the line break is reported at the line's last character: offset 3 in the
      // example above gives column 2, not 4. On an empty line this makes the column 0.
      if (col > length) col = int(length);
      return;
    }
    start += length + 2;
  }
}

// ---- TwsScript: creation and destruction ----

TwsScript::TwsScript(TwsScripts* collection)
    : FCollection(collection),
      FScripter(collection ? collection->Scripter() : nullptr),
      FParser(std::make_unique<TwsSyntaxParser>()),
      FUsedUnits(FScripter) {
  // A missing factory, or one that returns null, leaves the unit without a machine. Construction
  // still succeeds; Clear and the compile calls then raise through CheckMachine.
  const TwsMachineFactory factory = FScripter ? FScripter->MachineClass() : DefaultMachineClass();
  if (factory) {
    TwsVirtualMachine* m = factory(Machines());
    if (m) Machines().Adopt(std::unique_ptr<TwsVirtualMachine>(m));
  }
  // Without a class registry the instance list still exists, but there is no internal object:
  // InternalClass returns null, and AddObject and DefineScriptProperty raise an internal error.
  TwsClasses* classes = Classes();
  FDefInstances = std::make_unique<TwsObjects>(classes);
  if (classes) {
    // The id makes the class name unique, for example "TwsInternalObject7", so the private classes
    // of units sharing one registry do not collide.
    const quint64 id = ++gInternalObjectCounter;
    const QString className = QStringLiteral("TwsInternalObject%1").arg(id);
    FInternalHostClass = std::make_unique<TwsHostClass>(className, wsInternalObjectHostClass());
    FInternalObject = std::make_unique<TwsInternalObject>();
    FInternalObject->Id = id;
    FIntInstance = FDefInstances->Add(FInternalObject.get(), QString(), className, FInternalHostClass.get());
  }
}

TwsScript::~TwsScript() {
  SetOriginalScript(this, nullptr);
  // Iterates over a copy, because SetOriginalScript erases the unit from FDerivedScripts while the
  // loop runs. The derived units live on without a base.
  for (TwsScript* derived : std::vector<TwsScript*>(FDerivedScripts)) SetOriginalScript(derived, nullptr);
  // The handler runs before Clear, so it still finds the unit's code and symbols, but the links to
  // base and derived units are already gone.
  if (OnDestroy) OnDestroy(this);
  if (CurrentMachine()) {
    try {
      // Inside a destructor this runs TwsScript's own Clear; an override in a language class is no
      // longer reached.
      Clear();
    } catch (...) {
      // A unit being destroyed cannot refuse; what Clear could not do dies with it.
    }
  }
  // Without a machine Clear did not run: other units must still stop using this one.
  try {
    RemoveAllLibraryRegistrations();
  } catch (...) {
  }
  FLibraries.clear();
  // A run unit going first lets its instance go; a form unit frees its own form.
  ReleaseOriginalObject();
  // The list was given pointers to the internal object and its host class. Both are declared after
  // it and would be destroyed before it, so it is freed explicitly here.
  FDefInstances.reset();
  if (FInternalObject) TwsLiveObjects::Unregister(FInternalObject.get());
}

TwsClass* TwsScript::InternalClass() const { return FIntInstance ? FIntInstance->wsClass() : nullptr; }

// ---- source ----

void TwsScript::SetSourceCode(const QStringList& lines) {
  if (FRollbackSourceCode) return;
  if (MachineRunning()) RaiseFatalError(QLatin1String(wsmsg::SSourceChangeWhileRunning));
  FSourceCode = lines;
  SourceCodeChanged();
}

void TwsScript::SetSourceText(const QString& text) {
  // A temporary parser splits the text, so the line rules are those of the parser class that later
  // reads the lines.
  TwsSyntaxParser split;
  split.SetStringsText(text);
  SetSourceCode(split.Strings());
}

void TwsScript::SourceCodeChanged() {
  FParser->SetStrings(FSourceCode);
  if (FScripter) FScripter->ClearCodeBuffer();
  Clear();
  // A debug unit changes its source without telling the scripter.
  if (!FIsDebugScript && FScripter) FScripter->ScriptSourceChanged(this);
}

// ---- compiling ----

void TwsScript::CheckMachine() const {
  if (!CurrentMachine()) RaiseNoMachineClassError();
}

bool TwsScript::MachineRunning() const { return CurrentMachine() && CurrentMachine()->Running(); }

void TwsScript::Clear() {
  CheckMachine();
  // A nested call, for instance from code reached while the class or form is being undefined,
  // returns at once instead of clearing a half-cleared unit.
  if (FClearingScript) return;
  FClearingScript = true;
  // Resets the flag on exceptions too; otherwise one refused clear would turn all later ones into
  // no-ops.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{FClearingScript};
  if (MachineRunning()) RaiseFatalError(QLatin1String(wsmsg::SClearWhileRunning));
  RemoveAllLibraryRegistrations();
  // Both undefine steps read the behavior and the class name from FScriptInfo, so they must come
  // before it is cleared. At most one of them acts, since a unit has a single behavior.
  UndefineScriptForm();
  UndefineScriptClass();
  if (!FIsDebugScript) FScriptInfo->Clear();
  ResetCodeGeneration();
  FExpandedDebugInfo = false;
  FCompiled = false;
  FSilentCompiled = false;
  FSolvedAddressing = false;
  FCurrentRoutine = nullptr;
  FUsedUnits.Clear();
  // The file name is dropped too, so one set beforehand does not survive SetSourceCode or a
  // compile.
  FFileName.clear();
  FCodeStream.clear();
}

void TwsScript::Compile() { InternalCompile(false); }

void TwsScript::SilentCompile() { InternalCompile(true); }

void TwsScript::SetCompiled(bool value) {
  // Compares with the normal compile state. After a silent compile FCompiled is false, so true
  // compiles again, while false returns here and leaves the silently compiled code in place.
  if (value == FCompiled) return;
  if (value)
    Compile();
  else
    Clear();
}

void TwsScript::InternalCompile(bool silent) {
  CheckMachine();
  // Restores both flags on every way out, including the raised errors below.
  struct Flags {
    TwsScript& s;
    ~Flags() {
      s.FSilentCompilation = false;
      s.FCompiling = false;
    }
  } flags{*this};
  FSilentCompilation = silent;
  FCompiling = true;
  if (MachineRunning()) RaiseFatalError(QLatin1String(wsmsg::SCompileWhileRunning));
  // The scripter's hook comes before Clear, so it still sees the previous code and symbols.
  if (FScripter) FScripter->BeforeCompile(this);
  Clear();
  const TParsingResults results = FParser->CheckLanguage();
  // The parser reports 1-based positions with 0 meaning no such error, while GetRowColFromSource
  // takes a 0-based offset, hence the subtraction.
  if (results.NestedTooDeeplyAt > 0) {
    int row = 0, col = 0;
    GetRowColFromSource(results.NestedTooDeeplyAt - 1, row, col);
    RaiseCompileError(QLatin1String(wsmsg::SNestedTooDeeply), row, col);
  }
  if (results.Result != srCorrect) {
    int row = 0, col = 0;
    GetRowColFromSource(results.MaxInputPos - 1, row, col);
    RaiseCompileError(QLatin1String(wsmsg::SSyntaxError), row, col);
  }
  try {
    FParser->ScanSyntaxTree();
  } catch (const TwsNestingLimit& limit) {
    int row = 0, col = 0;
    // A position below 1 is raised to 1, so the offset is at least 0; a negative one would be
    // reported as row 0, column 0.
    GetRowColFromSource(std::max(limit.InputPos, 1) - 1, row, col);
    RaiseCompileError(QLatin1String(wsmsg::SNestedTooDeeply), row, col);
  }
  CheckPendingLabels();
  PublishCode();
  // Code generation is done with the syntax tree: a compiled unit keeps only its code and symbols.
  FParser->ReleaseTree();
  // A silent compile sets only FSilentCompiled; a normal one sets both, so FSilentCompiled means
  // that some compile got through to this point.
  FCompiled = !silent;
  FSilentCompiled = true;
  FScriptInfo->SetCodeSize(CodeLine() + 1);
  FScriptInfo->SetUnitName(UnitName());
  // A normal compile keeps the unit's image (this also packs the positions).
  if (!silent) FCodeStream = WriteCompiledCode();
}

void TwsScript::ExpandDebugInfo(bool requiresCompilation) {
  // A second pass would read the packed values as source offsets and ruin them.
  if (FExpandedDebugInfo) return;
  CheckMachine();
  if (requiresCompilation) {
    if (!FCompiled) Compile();
    if (!FSolvedAddressing) CurrentMachine()->SolveAbsoluteAddressing();
    // Compiling packs the positions itself when it writes the image, so the flag has to be checked
    // again before the walk.
    if (FExpandedDebugInfo) return;
  }
  const QString& input = FParser->MainInput();
  const QStringList& lines = FParser->Strings();
  const int length = int(input.size());
  auto isLineFeed = [&](int p) { return p >= 1 && p < length && input.at(p - 1) == u'\n'; };
  // One cursor moves forward or back from instruction to instruction, since their offsets need not
  // ascend; this avoids rescanning from the start. For the input "ab\ncd" and offset 4, it passes
  // two letters and the line feed and arrives at row 2, column 1.
  int position = 1, row = 1, col = 1;
  for (TSimplifiedCode* r = Code().First(); r; r = r->Next) {
    const int target = r->vDebugInfo;
    while (position < target) {
      if (isLineFeed(position)) {
        ++row;
        col = 1;
      } else {
        ++col;
      }
      ++position;
    }
    while (target < position) {
      --position;
      if (isLineFeed(position)) {
        --row;
        col = (row >= 1 && row <= lines.size() ? int(lines[row - 1].size()) : 0) + 1;
      } else {
        --col;
      }
    }
    r->vDebugInfo = PackPosition(row, col);
  }
  // Set before the breakpoints are updated, because GetInstructionRowCol decides by this flag how
  // to read vDebugInfo.
  FExpandedDebugInfo = true;
  // Rows are known now: the line breakpoints find their instructions.
  Breaks().UpdateAll();
}

QString TwsScript::BuildDebugSource(const QString&, const QString&) {
  RaiseNotYetSupported(QStringLiteral("Debug units of this language"));
}

int TwsScript::DeclareRoutine(const QString&) { return 0; }


// ---- positions and errors ----

void TwsScript::GetRowColFromSource(int pos, int& row, int& col) const { SourcePosToRowCol(FParser->Strings(), pos, row, col); }

void TwsScript::GetInstructionRowCol(const TSimplifiedCode* instruction, qint32& row, qint32& col) const {
  if (!instruction) {
    row = 0;
    col = 0;
    return;
  }
  if (FExpandedDebugInfo) {
    TwsMachineUnit::GetInstructionRowCol(instruction, row, col);
    return;
  }
  int r = 0, c = 0;
  SourcePosToRowCol(FParser->Strings(), instruction->vDebugInfo, r, c);
  row = r;
  col = c;
}

QString TwsScript::SourcePositionText(qint32 pos) const {
  if (FExpandedDebugInfo) return TwsMachineUnit::SourcePositionText(pos);
  int row = 0, col = 0;
  GetRowColFromSource(pos, row, col);
  return FormatMessage(wsmsg::SSourcePosition, {row, col});
}

void TwsScript::RuntimeError(const QString& msg, TwsVirtualMachine* machine) {
  // A unit without scripter still reports its errors (with the scripter's default texts):
  // code generation and the machine must never go on past a failure unnoticed.
  if (!FScripter) TwsScriptHost::RaiseRuntimeErrorOf(msg, this, machine);
  FScripter->HandleRuntimeError(msg, this, machine);
}

void TwsScript::RaiseCompileError(const QString& msg, int row, int col) {
  // A silent compile swallows the error and returns to the caller, so InternalCompile carries on
  // to the tree walk even after a syntax error.
  if (FSilentCompilation) return;
  if (!FScripter) TwsScriptHost::RaiseCompileErrorOf(msg, row, col, this);
  FScripter->HandleCompileError(msg, row, col, this);
}

void TwsScript::DoUnknownElement(TElementContext& context) {
  if (FScripter) FScripter->DoUnknownElement(context);
}

void TwsScript::DoBreakpointStop() {
  if (FScripter) FScripter->DoBreakpointStop(this);
}

// ---- objects ----

TwsClass* TwsScript::UsesObject(void* object, const QString& name, const QString& className) {
  TwsObject* o = FDefInstances->Add(object, name, className);
  return o ? o->wsClass() : nullptr;
}

void TwsScript::UnuseObject(const QString& className) {
  // The instance list keeps its entries until the unit is freed; a class name that has no
  // instance does nothing.
  (void)className;
}

void TwsScript::AddObject(const QString& name, void* object) {
  TwsClass* cls = InternalClass();
  if (!cls) RaiseInternalError(FormatMessage(wsmsg::SNoClassRegistry, {name}));
  cls->AddObject(name, object);
}

void TwsScript::RemoveObject(const QString& name) {
  // Does nothing without a registry, unlike AddObject: clearing a unit comes through here and must
  // not fail for lack of one.
  if (TwsClass* cls = InternalClass()) cls->RemoveProperty(name);
}

TwsProperty* TwsScript::DefineScriptProperty(const QString& name, TwsTypeKind typeKind, TMachineProc getter,
                                             TMachineProc setter, const TwsHostClass* propertyClass, bool isClassProp,
                                             int indexCount) {
  TwsClass* cls = InternalClass();
  if (!cls) RaiseInternalError(FormatMessage(wsmsg::SNoClassRegistry, {name}));
  return cls->DefineProp(name, typeKind, getter, setter, propertyClass, isClassProp, indexCount);
}

// Declaring and defining script classes and forms: script_unit_classes.cpp.

void TwsScript::SetOriginalScript(TwsScript* derived, TwsScript* base) {
  if (!derived) return;
  // Leaves the old base before joining the new one, so a unit is listed under one base at a time.
  // Linking to the same base again moves it to the end of the list; a null base just unlinks.
  if (TwsScript* old = derived->FOriginalScript) {
    auto& list = old->FDerivedScripts;
    list.erase(std::remove(list.begin(), list.end(), derived), list.end());
  }
  derived->FOriginalScript = base;
  if (base) {
    base->FDerivedScripts.push_back(derived);
    // The base unit's line breakpoints reach the derived unit.
    derived->Breaks().UpdateAll();
  }
}

// ---- what the machine asks ----

TSimplifiedCode* TwsScript::EntryPoint(const QString& name) const {
  // A routine that is known but has no declaration instruction falls through to the base class
  // lookup, whereas HasRoutine already answers true for it.
  if (TwsRoutineInfo* r = FScriptInfo->RoutineByName(name); r && r->DeclarationInstruction())
    return r->DeclarationInstruction();
  return TwsMachineUnit::EntryPoint(name);
}

bool TwsScript::HasRoutine(const QString& name) const {
  return FScriptInfo->RoutineByName(name) != nullptr || TwsMachineUnit::HasRoutine(name);
}

qint32 TwsScript::GlobalCount() const { return qint32(FScriptInfo->Globals().Count()); }

bool TwsScript::IsByRefArg(const QString& name, int index) const {
  TwsRoutineInfo* r = FScriptInfo->RoutineByName(name);
  // An unknown routine counts as taking its arguments by value.
  return r && r->IsByRefArg(index);
}

bool TwsScript::UnitDefaultInstance(int index, void*& object) const {
  object = nullptr;
  if (index < 0 || index >= FDefInstances->Count()) return false;
  object = FDefInstances->GetItem(index)->Instance();
  // The result says whether the index exists, not whether the instance is non-null.
  return true;
}

bool TwsScript::ScripterDefaultInstance(int index, void*& object) const {
  object = nullptr;
  TwsObjects* instances = FScripter ? FScripter->DefaultInstances() : nullptr;
  if (!instances || index < 0 || index >= instances->Count()) return false;
  object = instances->GetItem(index)->Instance();
  return true;
}

int TwsScript::InternalClassIndex() const {
  TwsClass* cls = InternalClass();
  return cls ? cls->Index() : -1;
}

// ---- TwsScripts ----

namespace {
TwsScript* PlainScript(TwsScripts& owner) { return new TwsScript(&owner); }
}  // namespace

TwsScripts::TwsScripts(TwsScriptHost* scripter, TwsScriptFactory itemClass)
    : FScripter(scripter), FItemClass(itemClass ? itemClass : &PlainScript) {}

TwsScripts::~TwsScripts() { Clear(); }

TwsScript* TwsScripts::Add() {
  // Asked on each call, so a change of the scripter's script class affects the units added
  // afterwards. The item class is the fallback and is never null, as the constructor substitutes
  // PlainScript.
  TwsScriptFactory factory = FScripter ? FScripter->NewScriptClass() : nullptr;
  if (!factory) factory = FItemClass;
  FItems.push_back(std::unique_ptr<TwsScript>(factory(*this)));
  // Recorded once the unit is built, so LanguageClass still returns null inside the unit's
  // constructor.
  FItems.back()->FLanguageClass = factory;
  return FItems.back().get();
}

TwsScript* TwsScripts::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

TwsScript* TwsScripts::FindByUnitName(const QString& unitName) const {
  for (const auto& s : FItems)
    if (wsSameName(s->UnitName(), unitName)) return s.get();
  return nullptr;
}

void TwsScripts::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Destroys the unit and moves the later ones down by one index.
  FItems.erase(FItems.begin() + index);
}

// Destroys the units one by one from the last, so earlier units are still alive while a later one
// unlinks itself and runs its OnDestroy handler.
void TwsScripts::Clear() {
  while (!FItems.empty()) FItems.pop_back();
}
