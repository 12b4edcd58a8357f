// The scripter's library objects: adding and removing them, loading a library by name (a
// library class, another unit, a library file on the search path, or the host's handler), and
// the search for library and form files.
#include "engine/scripter/scripter.h"

#include "engine/registry/host_bases.h"
#include "engine/registry/members.h"
#include "engine/scripter/script_based_library.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"
#include "engine/values/object_ref.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Bound to the library object: the object itself, so that scripts can qualify its members.
void GetLibraryInstance(void* data, TwsVirtualMachine* m) {
  auto* library = static_cast<TwsScripterLibrary*>(data);
  m->ReturnOutputArg(ObjectToVar(library, library->HostClass()));
}

// The directory of the running program, without a trailing separator.
QString ApplicationDirectory() {
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  const QString target = exe.canonicalFilePath();
  return target.isEmpty() ? QDir::currentPath() : QFileInfo(target).absolutePath();
}

bool StartsWithMarker(const QString& entry, QLatin1String marker) {
  return entry.size() >= marker.size() && entry.left(marker.size()).compare(marker, Qt::CaseInsensitive) == 0;
}

// The name with its extension (the part from the last "." of the file name on) replaced by
// `ext`, which carries its own dot; an empty `ext` removes it.
QString ChangeFileExt(const QString& name, const QString& ext) {
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  const qsizetype dot = name.lastIndexOf(u'.');
  return (dot > slash ? name.left(dot) : name) + ext;
}

// The first candidate that is a file in the first directory that has one; empty when none.
QString FindOnPath(const QStringList& directories, const QStringList& candidates) {
  for (QString dir : directories) {
    dir.replace(u'\\', u'/');
    if (!dir.endsWith(u'/')) dir += u'/';
    for (QString candidate : candidates) {
      if (candidate.isEmpty()) continue;
      candidate.replace(u'\\', u'/');
      const QFileInfo file(QDir::isAbsolutePath(candidate) ? candidate : dir + candidate);
      if (file.isFile()) return file.absoluteFilePath();
    }
  }
  return QString();
}

QString ReadTextFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  return QString::fromUtf8(bytes);
}

}  // namespace

// ---- the library objects ----

void TwsCustomScripter::AddDefaultLibraries() {
  TwsLibraryList& list = wsLibraryList();
  for (int i = 0; i < list.Count(); ++i) {
    const TwsLibraryListItem* item = list.GetItem(i);
    if (item && item->FLibraryClass && !item->FExplicitLoad) AddLibrary(item->FLibraryClass, true);
  }
}

void TwsCustomScripter::FreeLibraries() {
  while (!FLibInstances.empty()) {
    TwsScripterLibrary* library = FLibInstances.back();
    FLibInstances.pop_back();
    // A unit of another scripter still counts this object among its registrations.
    if (library->LibraryClass().HostClass() == wsScriptBasedLibraryHostClass())
      if (TwsScript* unit = static_cast<TwsScriptBasedLibrary*>(library)->FInternalScript) unit->DropLibrariesOf(this);
    delete library;
  }
}

TwsScripterLibrary* TwsCustomScripter::Libraries(int index) const {
  return index >= 0 && index < LibraryCount() ? FLibInstances[size_t(index)] : nullptr;
}

TwsScripterLibrary* TwsCustomScripter::FindLibraryByClass(const TwsLibraryClass* libraryClass) const {
  for (TwsScripterLibrary* library : FLibInstances)
    if (&library->LibraryClass() == libraryClass) return library;
  return nullptr;
}

TwsScripterLibrary* TwsCustomScripter::AddLibrary(const TwsLibraryClass* libraryClass, bool isDefault) {
  if (!libraryClass) return nullptr;
  if (TwsScripterLibrary* known = FindLibraryByClass(libraryClass)) return known;
  std::unique_ptr<TwsScripterLibrary> created = libraryClass->Create(this);
  if (!created) return nullptr;
  TwsScripterLibrary* library = created.release();
  AddLibraryInstance(library, libraryClass->LibraryName(), isDefault, true, QString());
  return library;
}

void TwsCustomScripter::AddLibraryInstance(TwsScripterLibrary* library, const QString& name, bool isDefault,
                                           bool addMethod, const QString& libName) {
  if (!library) return;
  if (std::find(FLibInstances.begin(), FLibInstances.end(), library) == FLibInstances.end())
    FLibInstances.push_back(library);
  TwsLiveObjects::Register(library, library->HostClass());
  if (addMethod) {
    TwsMethod* method = InternalClass()->DefineMethod(name, 0, tkClass, library->HostClass(),
                                                      TMachineProc{&GetLibraryInstance, library}, false, 0);
    method->FResultClassName = libName;
  }
  library->Init();
  library->SetDefaultInstanceName(libName);
  if (isDefault) UsesObject(library, libName, libName);
}

void TwsCustomScripter::RemoveLibraryInstance(TwsScripterLibrary* library, const QString& name) {
  if (!library) return;
  const bool scriptBased = IsScriptLibrary(library);
  DetachLibraryInstance(library, name);
  // Compiled code of the other units may call the members that are gone: compile them again.
  // (A unit compiling right now is the one that asked; it is left to finish.)
  if (scriptBased && !FDestroying) {
    TwsScript* own = static_cast<TwsScriptBasedLibrary*>(library)->FInternalScript;
    for (int i = 0; i < FScripts->Count(); ++i)
      if (TwsScript* unit = FScripts->GetItem(i); unit != own && !unit->Compiling()) unit->Clear();
  }
}

void TwsCustomScripter::DetachLibraryInstance(TwsScripterLibrary* library, const QString& name) {
  library->Finalize();
  std::erase(FLibInstances, library);
  if (TwsMethod* method = InternalClass()->MethodByName(name)) InternalClass()->Methods().Remove(method);
  if (!FDestroying) {
    const QString instance =
        library->DefaultInstanceName().isEmpty() ? library->LibraryName() : library->DefaultInstanceName();
    DeleteDefaultInstance(instance);
  }
}

void TwsCustomScripter::DeleteDefaultInstance(const QString& name) {
  const int index = FDefaultInstances->IndexOf(name);
  if (index < 0) return;
  // The list only grows; it is built again without the instance, keeping every other entry
  // (name, object and registry class) and its order.
  auto rebuilt = std::make_unique<TwsObjects>(FClasses.get());
  TwsObject* internal = nullptr;
  for (int i = 0; i < FDefaultInstances->Count(); ++i) {
    if (i == index) continue;
    TwsObject* old = FDefaultInstances->GetItem(i);
    TwsClass* cls = old->wsClass();
    const TwsHostClass* hostClass = TwsLiveObjects::ClassOf(old->Instance());
    if (!hostClass && cls) hostClass = cls->ClassRef();
    if (!hostClass) hostClass = wsInternalObjectHostClass();
    const bool live = TwsLiveObjects::IsLive(old->Instance());
    TwsObject* copy = rebuilt->Add(old->Instance(), old->Name(), cls ? cls->Name() : QString(), hostClass);
    copy->Assign(*old);
    // An object freed since it was added stays unreachable.
    if (!live) TwsLiveObjects::Unregister(old->Instance());
    if (old == FInternalInstance) internal = copy;
  }
  FDefaultInstances = std::move(rebuilt);
  FInternalInstance = internal;
}

bool TwsCustomScripter::IsScriptLibrary(const void* library) const {
  for (TwsScripterLibrary* known : FLibInstances)
    if (known == library) return known->LibraryClass().HostClass() == wsScriptBasedLibraryHostClass();
  return false;
}

QString TwsCustomScripter::LibraryName(void* library) const {
  for (TwsScripterLibrary* known : FLibInstances)
    if (known == library) return known->LibraryName();
  return QString();
}

// ---- units as libraries ----

void* TwsCustomScripter::AddUnitLibrary(TwsScript* unit, const QString& name, const TwsHostClass* regClass,
                                        const QString& regClassName, bool isDefault, bool addMethod) {
  auto* library = new TwsScriptBasedLibrary(this);
  library->FInternalScript = unit;
  library->FName = name;
  library->FRegClass = regClass ? regClass : wsScriptBasedLibraryHostClass();
  library->FRegClassName = regClassName;
  try {
    AddLibraryInstance(library, name, isDefault, addMethod, regClassName);
  } catch (...) {
    // Members that point into the unit must not outlive a registration that failed halfway.
    try {
      DetachLibraryInstance(library, name);
    } catch (...) {
    }
    delete library;
    throw;
  }
  return library;
}

void TwsCustomScripter::RemoveUnitLibrary(void* library, const QString& name) {
  auto* object = static_cast<TwsScripterLibrary*>(library);
  if (!object) return;
  const bool known = std::find(FLibInstances.begin(), FLibInstances.end(), object) != FLibInstances.end();
  try {
    if (known) RemoveLibraryInstance(object, name);
  } catch (...) {
    delete object;
    throw;
  }
  delete object;
}

void* TwsCustomScripter::LoadUnitLibrary(const QString& name, bool isDefault, bool silent) {
  return LoadLibrary(name, isDefault, silent);
}

// ---- loading by name ----

TwsScripterLibrary* TwsCustomScripter::LoadLibrary(const QString& name, bool isDefault, bool silent) {
  // 1. A library class.
  if (TwsLibraryListItem* item = wsLibraryList().FindByLibraryName(name))
    return AddLibrary(item->FLibraryClass, isDefault);
  // 2. Another unit of this scripter.
  if (!name.isEmpty()) {
    for (int i = 0; i < FScripts->Count(); ++i) {
      TwsScript* unit = FScripts->GetItem(i);
      if (!wsSameName(unit->UnitName(), name) && !wsSameName(unit->ScriptInfo().UnitName(), name)) continue;
      if (unit->Compiling()) RaiseInternalError(FormatMessage(wsmsg::SCircularUnitReference, {name}));
      if (void* known = unit->FindLibraryFor(this)) return static_cast<TwsScripterLibrary*>(known);
      return static_cast<TwsScripterLibrary*>(unit->SelfRegisterAsLibrary(this, name));
    }
  }
  // 3. A library file.
  TwsScripterLibrary* result = nullptr;
  bool found = false;
  if (FLibOptions->UseScriptFiles) {
    const QString fileName = FindLibraryFile(name);
    if (!fileName.isEmpty()) {
      result = LoadLibraryFromFile(name, fileName);
      found = true;
    }
  }
  // 4. The host.
  if (!found && OnLoadLibrary.Assigned()) OnLoadLibrary(this, name, isDefault, result, found);
  if (!found && !silent) RaiseInternalError(FormatMessage(wsmsg::SLibraryNotFound, {name}));
  return result;
}

TwsScripterLibrary* TwsCustomScripter::LoadLibraryFromFile(const QString& name, const QString& fileName) {
  for (int i = 0; i < FScripts->Count(); ++i) {
    TwsScript* unit = FScripts->GetItem(i);
    if (unit->FileName().compare(fileName, Qt::CaseInsensitive) != 0) continue;
    if (void* known = unit->FindLibraryFor(this)) return static_cast<TwsScripterLibrary*>(known);
    break;
  }
  const QString suffix = QFileInfo(fileName).suffix();
  const QString ext = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
  // The file is read first: a file that cannot be read adds no unit.
  QString source;
  QByteArray image;
  if (ext != FLibOptions->CompiledFileExt) {
    source = ReadTextFile(fileName);
  } else {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
      throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    image = file.readAll();
  }
  TwsScript* unit = AddScript(name);
  if (ext != FLibOptions->CompiledFileExt)
    unit->SetSourceText(source);
  else
    unit->LoadCodeFromStream(image);
  void* library = unit->SelfRegisterAsLibrary(this, name);
  unit->SetFileName(fileName);
  FLoadedScripts.push_back(unit);
  return static_cast<TwsScripterLibrary*>(library);
}

// ---- the search path ----

QStringList TwsCustomScripter::SearchDirectories() const {
  const QLatin1String curDir("$(CURDIR)"), appDir("$(APPDIR)");
  QStringList expanded;
  for (const QString& entry : FLibOptions->SearchPath) {
    if (entry.trimmed().isEmpty()) continue;
    if (StartsWithMarker(entry, curDir))
      expanded << QStringLiteral(".") + entry.mid(curDir.size());
    else if (StartsWithMarker(entry, appDir))
      expanded << ApplicationDirectory() + entry.mid(appDir.size());
    else
      expanded << entry;
  }
  return expanded.join(u';').split(u';', Qt::SkipEmptyParts);
}

QString TwsCustomScripter::FindLibraryFile(const QString& libName) const {
  if (libName.isEmpty()) return QString();
  return FindOnPath(SearchDirectories(), {ChangeFileExt(libName, FLibOptions->CompiledFileExt),
                                          ChangeFileExt(libName, FLibOptions->SourceFileExt)});
}

QString TwsCustomScripter::FindFormFile(const QString& fileName) const {
  if (fileName.isEmpty()) return QString();
  return FindOnPath(SearchDirectories(), {fileName, ChangeFileExt(fileName, FLibOptions->FormFileExt)});
}
