// A unit as a library of other units: its registrations with scripters, and the uses clause's
// way to the scripter's library loading.
#include "engine/compiler/script_unit.h"

#include "engine/values/errors.h"
#include "engine/values/host_objects.h"
#include "engine/values/names.h"
#include "engine/vm/machine.h"

namespace {

// The host class a plain unit's library object is registered with; the scripter's library
// class has the same name and is the one actually used.
const QString kScriptBasedLibrary = QStringLiteral("TwsScriptBasedLibrary");

}  // namespace

void* TwsScript::LoadLibrary(const QString& name, bool isDefault) {
  if (!FScripter) return TwsScriptHost().LoadUnitLibrary(name, isDefault, FSilentCompilation);
  return FScripter->LoadUnitLibrary(name, isDefault, FSilentCompilation);
}

void* TwsScript::SelfRegisterAsLibrary(TwsScriptHost* scripter, const QString& name) {
  SetUnitName(name);
  if (!FCompiled) Compile();
  switch (FScriptInfo->Behavior()) {
    case sbClass: {
      const TwsHostClass* cls = scripter ? scripter->ScriptBaseObjectHostClass() : nullptr;
      return RegisterAsLibraryInstance(scripter, name, cls, FScriptInfo->ScriptClassName(), false, false);
    }
    case sbForm: {
      const TwsHostClass* cls = scripter ? scripter->ScriptFormHostClass() : nullptr;
      if (!cls) RaiseNoScriptFormClassError();
      return RegisterAsLibraryInstance(scripter, name, cls, FScriptInfo->ScriptClassName(), false, false);
    }
    case sbNormal:
    default:
      // The scripter supplies the library class itself (null here).
      return RegisterAsLibraryInstance(scripter, name, nullptr, kScriptBasedLibrary + name, true, true);
  }
}

void* TwsScript::RegisterAsLibraryInstance(TwsScriptHost* scripter, const QString& name, const TwsHostClass* regClass,
                                           const QString& regClassName, bool isDefault, bool addMethod) {
  SetUnitName(name);
  if (!FCompiled) Compile();
  TwsScriptHost bare;
  TwsScriptHost* host = scripter ? scripter : &bare;
  SelfUnregisterAsLibrary(scripter, QString());
  void* library = host->AddUnitLibrary(this, name, regClass, regClassName, isDefault, addMethod);
  FLibraries.push_back({scripter, library, name});
  return library;
}

void TwsScript::SelfUnregisterAsLibrary(TwsScriptHost* scripter, const QString& name) {
  for (auto it = FLibraries.begin(); it != FLibraries.end(); ++it) {
    if (it->Scripter != scripter || !(name.isEmpty() || wsSameName(it->Name, name))) continue;
    const TwsLibraryRegistration r = *it;
    // Forgotten first: removing the library clears the other units, which may ask again.
    FLibraries.erase(it);
    if (r.Scripter) r.Scripter->RemoveUnitLibrary(r.Library, r.Name);
    return;
  }
}

void* TwsScript::FindLibraryFor(const TwsScriptHost* scripter) const {
  for (const TwsLibraryRegistration& r : FLibraries)
    if (r.Scripter == scripter) return r.Library;
  return nullptr;
}

void TwsScript::DropLibrariesOf(const TwsScriptHost* scripter) {
  std::erase_if(FLibraries, [scripter](const TwsLibraryRegistration& r) { return r.Scripter == scripter; });
}

void TwsScript::RemoveAllLibraryRegistrations() {
  while (!FLibraries.empty()) SelfUnregisterAsLibrary(FLibraries.front().Scripter, QString());
}
