// A script unit (`TwsScript`): one compilable unit of script source with its parser, the
// instruction list compiling produces, its symbol tables, its used units, its machines and
// its default instances; and the collection the scripter keeps its units in.
//
// Each language derives its unit class from TwsScript, sets the grammar of the unit's parser
// in its constructor and attaches its code generation to the grammar's rules; compiling runs
// the parser over the source and walks the tree, and the callbacks build the code through the
// operations of TwsCodeGenerator.
#pragma once

#include "engine/compiler/codegen.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/script_info.h"
#include "engine/compiler/script_unit_host.h"
#include "engine/values/type_kinds.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TwsObject;
class TwsObjects;
class TwsScripts;
class TwsScriptBreaks;

// The engine's empty internal object: the instance behind a unit's private class.
struct TwsInternalObject {
  quint64 Id = 0;
};

class TwsUsedUnit {
public:
  const QString& UnitName() const { return FUnitName; }
  void SetUnitName(const QString& v) { FUnitName = v; }
  bool IsDefault() const { return FIsDefault; }
  void SetIsDefault(bool v) { FIsDefault = v; }
  bool IsScript() const { return FIsScript; }
  void SetIsScript(bool v) { FIsScript = v; }
  qint32 DeclSourcePos() const { return FDeclSourcePos; }
  void SetDeclSourcePos(qint32 v) { FDeclSourcePos = v; }

private:
  bool FIsDefault = false;
  QString FUnitName;
  bool FIsScript = false;
  qint32 FDeclSourcePos = 0;
};

class TwsUsedUnits {
public:
  explicit TwsUsedUnits(TwsScriptHost* scripter) : FScripter(scripter) {}
  TwsUsedUnit* Add();
  int Count() const { return int(FItems.size()); }
  TwsUsedUnit* GetItem(int index) const;
  // First entry of that unit name (case-insensitive); null when none.
  TwsUsedUnit* FindByName(const QString& name) const;
  void Clear() { FItems.clear(); }
  TwsScriptHost* Scripter() const { return FScripter; }

private:
  TwsScriptHost* FScripter;
  std::vector<std::unique_ptr<TwsUsedUnit>> FItems;
};

// Source positions: `pos` is a 0-based offset into the lines joined with two-character line
// breaks. At or beyond the end: (line count + 1, 1); before the first line: (0, 0).
void SourcePosToRowCol(const QStringList& lines, int pos, int& row, int& col);

class TwsScriptRefactor;

class TwsScript : public TwsCodeGenerator {
public:
  explicit TwsScript(TwsScripts* collection);
  ~TwsScript() override;

  TwsScripts* Collection() const { return FCollection; }
  TwsScriptHost* Scripter() const { return FScripter; }
  TwsSyntaxParser& Parser() { return *FParser; }
  const TwsSyntaxParser& Parser() const { return *FParser; }
  TwsUsedUnits& UsedUnits() { return FUsedUnits; }
  TwsVirtualMachine* VirtualMachine() const { return CurrentMachine(); }
  TwsObjects& DefInstances() { return *FDefInstances; }
  TwsObject* IntInstance() const { return FIntInstance; }
  // The registry entry of the internal object's private class; null without a registry.
  TwsClass* InternalClass() const;

  // ---- source ----
  const QStringList& SourceCode() const { return FSourceCode; }
  // Replaces the lines; refused (lines kept) while the unit's machine runs.
  void SetSourceCode(const QStringList& lines);
  void SetSourceText(const QString& text);
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& v) { FFileName = v; }

  // ---- compiling ----
  virtual void Clear();
  void Compile() override;
  void SilentCompile();
  bool Compiled() const override { return FCompiled; }
  // true compiles, false clears; the current value does nothing.
  void SetCompiled(bool value);
  bool SilentCompiled() const { return FSilentCompiled; }
  void SetSilentCompiled(bool v) { FSilentCompiled = v; }
  bool Compiling() const { return FCompiling; }
  bool ExpandedDebugInfo() const { return FExpandedDebugInfo; }
  void ExpandDebugInfo(bool requiresCompilation) override;
  // The source text of a debug unit that assigns `expression` to a variable `varName`;
  // every language supplies it.
  virtual QString BuildDebugSource(const QString& varName, const QString& expression);
  // The refactor object's DeclareRoutine; 0 without one.
  virtual int DeclareRoutine(const QString& name);
  // ---- refactoring ----
  // The language's refactor object (null for a unit without one); the unit owns it.
  virtual TwsScriptRefactor* Refactor() const { return nullptr; }
  // Nesting count of source edits in progress: while above 0, clearing the unit keeps the
  // event bindings of its routines.
  qint32 Refactoring() const { return FRefactoring; }
  void SetRefactoring(qint32 v) { FRefactoring = v; }
  // ---- compiled code ----
  // `ReadCompiledCode(stream, true)`.
  virtual void LoadCodeFromStream(const QByteArray& stream);
  // The unit's code stream, compiling first (through the scripter) when not compiled.
  virtual QByteArray SaveCodeToStream();
  // The image of the unit's current code; positions are packed first. Failures:
  // EwsInternalError "Unable to write stream (%s)".
  QByteArray WriteCompiledCode();
  // Replaces the unit's code by an image, checked before anything can bind or run it;
  // `declare`: the unit's script class or form is defined again from the loaded symbol info.
  // A refused image leaves the unit cleared.
  void ReadCompiledCode(const QByteArray& stream, bool declare);
  // The image the last normal compile or load wrote; empty after a clear.
  const QByteArray& CodeStream() const { return FCodeStream; }
  void LoadCodeFromFile(const QString& fileName);
  // Any failure: EwsInternalError "Unable to save file %s"; no half-written file is left.
  void SaveCodeToFile(const QString& fileName);

  // ---- debug units ----
  bool IsDebugUnit() const override { return FIsDebugScript; }
  void SetIsDebugScript(bool v) { FIsDebugScript = v; }
  TwsRoutineInfo* DebugScriptMainRoutine() const { return FDebugScriptMainRoutine; }
  void SetDebugScriptMainRoutine(TwsRoutineInfo* r) { FDebugScriptMainRoutine = r; }
  qint32 CounterInit() const { return FCounterInit; }
  void SetCounterInit(qint32 v) { FCounterInit = v; }

  // ---- positions and errors ----
  void GetRowColFromSource(int pos, int& row, int& col) const override;
  void GetInstructionRowCol(const TSimplifiedCode* instruction, qint32& row, qint32& col) const override;
  QString SourcePositionText(qint32 pos) const override;
  void RuntimeError(const QString& msg, TwsVirtualMachine* machine = nullptr) override;
  void RaiseCompileError(const QString& msg, int row, int col) override;
  int ScanningInputPos() const override { return FParser->ScanningInputPos(); }
  bool OptionExplicit() const override { return FScripter && FScripter->OptionExplicit(); }
  void DoUnknownElement(TElementContext& context);
  void DoBreakpointStop();

  // ---- objects and libraries ----
  TwsClass* UsesObject(void* object, const QString& name, const QString& className);
  void UnuseObject(const QString& className);
  void AddObject(const QString& name, void* object);
  void RemoveObject(const QString& name);
  TwsProperty* DefineScriptProperty(const QString& name, TwsTypeKind typeKind, TMachineProc getter, TMachineProc setter,
                                    const TwsHostClass* propertyClass, bool isClassProp, int indexCount);
  void DeclareScriptClass(const QString& className);
  void DeclareScriptForm(const QString& className, const QString& fileName);
  // ---- script classes and forms ----
  // A run unit: the instance of a script class (or the script form) it runs for, and how that
  // instance is let go when the unit is freed first. The getter of the unit's "Self" reads it.
  using TwsReleaseOriginal = void (*)(void* instance, TwsScript* unit);
  void* OriginalObject() const { return FOriginalObject; }
  bool OriginalIsForm() const { return FOriginalIsForm; }
  void SetOriginalObject(void* instance, bool isForm, TwsReleaseOriginal release);
  // Forgets the instance without letting it go (the instance itself is being destroyed).
  void DetachOriginalObject();
  // Form text supplied by the host; a form directive prefers it to its form file.
  const QString& DesignFormResource() const { return FDesignFormResource; }
  void SetDesignFormResource(const QString& text) { FDesignFormResource = text; }
  // The form a form unit uses as itself (made by the scripter); null otherwise.
  void* ScriptForm() const { return FScriptForm; }
  // The property "Self" of the unit's internal class, reading OriginalObject.
  void DefineSelfProperty();
  // ---- registration and libraries ----
  // The scripter's library loading, silent while the unit compiles silently; the library
  // object, null when a silent compile asked for a name nothing provides.
  void* LoadLibrary(const QString& name, bool isDefault);
  // The unit as a library of other units of `scripter` (its own scripter when not given),
  // under `name`, which also becomes the unit's name; compiles the unit first when it is not
  // compiled. Replaces an earlier registration with that scripter. Returns the library object.
  void* SelfRegisterAsLibrary(TwsScriptHost* scripter, const QString& name);
  void* SelfRegisterAsLibrary(const QString& name) { return SelfRegisterAsLibrary(FScripter, name); }
  // Removes at most one registration: the first one with `scripter` whose name is `name`
  // (any name when empty).
  void SelfUnregisterAsLibrary(TwsScriptHost* scripter, const QString& name);
  void SelfUnregisterAsLibrary(const QString& name) { SelfUnregisterAsLibrary(FScripter, name); }
  bool IsRegisteredAsLibrary(const TwsScriptHost* scripter) const { return FindLibraryFor(scripter) != nullptr; }
  bool IsRegisteredAsLibrary() const { return IsRegisteredAsLibrary(FScripter); }
  // The library object under which the unit is registered with `scripter`; null when none.
  void* FindLibraryFor(const TwsScriptHost* scripter) const;
  int LibraryRegistrationCount() const { return int(FLibraries.size()); }
  // `scripter` is going away and frees the library objects itself: forget them.
  void DropLibrariesOf(const TwsScriptHost* scripter);

  // ---- derived units ----
  TwsScript* OriginalScript() const { return FOriginalScript; }
  static void SetOriginalScript(TwsScript* derived, TwsScript* base);

  // ---- what the machine asks of its unit ----
  TwsClasses* Classes() const override { return FScripter ? FScripter->Classes() : nullptr; }
  bool HasRoutine(const QString& name) const override;
  TSimplifiedCode* EntryPoint(const QString& name) const override;
  bool IsByRefArg(const QString& name, int index) const override;
  qint32 GlobalCount() const override;
  bool UnitDefaultInstance(int index, void*& object) const override;
  bool ScripterDefaultInstance(int index, void*& object) const override;
  int InternalClassIndex() const override;

  std::function<void(TwsScript*)> OnDestroy;

  // ---- debugging ----
  // The unit's line breakpoints.
  TwsScriptBreaks& Breaks();
  // The language class the unit was created with (null when made outside a collection).
  TwsScriptFactory LanguageClass() const { return FLanguageClass; }
  // The units derived from this one, in linking order.
  const std::vector<TwsScript*>& DerivedScripts() const { return FDerivedScripts; }
  // What the machines report goes to the scripter's hooks.
  void BeforeExecute(TwsVirtualMachine* machine, const QString& label) override;
  bool DoDebugHook(TwsVirtualMachine* machine) override;
  void DoSingleDebugHook(TwsVirtualMachine* machine) override;
  bool PreventStackInitialization() const override;
  // Any unit of the scripter runs.
  bool ScripterRunning() const override;
  void ScripterSetPaused(bool value) override;
  void AddRunToLineBreak(TwsVirtualMachine* machine, qint32 row) override;
  void AddressingSolved(TwsVirtualMachine* machine) override;

protected:
  bool IsDebugScript() const override { return FIsDebugScript; }
  // EwsInternalError when the unit has no machine.
  void CheckMachine() const;
  bool MachineRunning() const;

private:
  void InternalCompile(bool silent);
  void SourceCodeChanged();
  void DefineScriptClass();
  void UndefineScriptClass();
  void DefineScriptForm();
  void UndefineScriptForm();

  TwsScripts* FCollection;
  TwsScriptHost* FScripter;
  std::unique_ptr<TwsSyntaxParser> FParser;
  bool FIsDebugScript = false;
  TwsRoutineInfo* FDebugScriptMainRoutine = nullptr;
  QStringList FSourceCode;
  qint32 FRefactoring = 0;
  bool FCompiled = false;
  bool FSilentCompiled = false;
  TwsUsedUnits FUsedUnits;
  qint32 FCounterInit = 0;
  bool FRollbackSourceCode = false;
  QString FFileName;
  std::unique_ptr<TwsObjects> FDefInstances;
  // The internal object: a private host class per unit and its one instance.
  std::unique_ptr<TwsHostClass> FInternalHostClass;
  std::unique_ptr<TwsInternalObject> FInternalObject;
  TwsObject* FIntInstance = nullptr;
  TwsScript* FOriginalScript = nullptr;
  std::vector<TwsScript*> FDerivedScripts;
  bool FCompiling = false;
  bool FClearingScript = false;
  // ---- compiled code ----
  QByteArray FCodeStream;
  // ---- script classes and forms ----
  void* FOriginalObject = nullptr;
  bool FOriginalIsForm = false;
  TwsReleaseOriginal FReleaseOriginal = nullptr;
  QString FDesignFormResource;
  void* FScriptForm = nullptr;
  void ReleaseOriginalObject();
  // ---- registration and libraries ----
  // The library objects under which other units use this one, one per scripter at most.
  struct TwsLibraryRegistration {
    TwsScriptHost* Scripter;
    void* Library;
    QString Name;
  };
  std::vector<TwsLibraryRegistration> FLibraries;
  void* RegisterAsLibraryInstance(TwsScriptHost* scripter, const QString& name, const TwsHostClass* regClass,
                                  const QString& regClassName, bool isDefault, bool addMethod);
  void RemoveAllLibraryRegistrations();
  // ---- debugging ----
  friend class TwsScripts;
  std::unique_ptr<TwsScriptBreaks> FBreaks;
  TwsScriptFactory FLanguageClass = nullptr;
};

// The units of a scripter, in creation order.
class TwsScripts {
public:
  explicit TwsScripts(TwsScriptHost* scripter = nullptr, TwsScriptFactory itemClass = nullptr);
  ~TwsScripts();
  TwsScripts(const TwsScripts&) = delete;
  TwsScripts& operator=(const TwsScripts&) = delete;

  TwsScriptHost* Scripter() const { return FScripter; }
  // A unit of the scripter's script class when it names one, else of the item class.
  TwsScript* Add();
  int Count() const { return int(FItems.size()); }
  TwsScript* GetItem(int index) const;
  // First unit of that name (case-insensitive); null when none.
  TwsScript* FindByUnitName(const QString& unitName) const;
  void Delete(int index);
  void Clear();

private:
  TwsScriptHost* FScripter;
  TwsScriptFactory FItemClass;
  std::vector<std::unique_ptr<TwsScript>> FItems;
};
