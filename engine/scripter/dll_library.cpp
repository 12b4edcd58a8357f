#include "engine/scripter/dll_library.h"

#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/members.h"
#include "engine/scripter/scripter.h"
#include "engine/values/names.h"

namespace {

std::unique_ptr<TwsScripterLibrary> NewDLL(TwsCustomScripter* scripter) { return std::make_unique<TwsDLL>(scripter); }

}  // namespace

const TwsHostClass* wsDLLHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsDLL"), wsScripterLibraryHostClass());
  return &cls;
}

const TwsLibraryClass& wsDLLLibraryClass() {
  static const TwsLibraryClass cls(wsDLLHostClass(), &NewDLL, QStringLiteral("_DLL_"));
  return cls;
}

TwsDLL::TwsDLL(TwsCustomScripter* scripter) : TwsScripterLibrary(scripter) {}

const TwsLibraryClass& TwsDLL::LibraryClass() const { return wsDLLLibraryClass(); }

void TwsDLL::Init() { FwsClass = FScripter->DefineClass(wsDLLHostClass(), QString()); }

void TwsDLL::Finalize() {
  if (FScript && FwsClass) {
    const TwsRoutinesInfo& routines = FScript->ScriptInfo().Routines();
    for (int i = routines.Count() - 1; i >= 0; --i) {
      TwsRoutineInfo* r = routines.GetItem(i);
      if (r->ExternalDll().isEmpty() || !wsSameName(r->ExternalDll(), FFileName) || r->Name().isEmpty()) continue;
      // External routines carry a marker character in front of their name.
      FwsClass->Methods().Remove(FwsClass->MethodByName(r->Name().mid(1)));
    }
  }
  TwsScripterLibrary::Finalize();
}
