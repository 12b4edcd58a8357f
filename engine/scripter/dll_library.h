// The pseudo-library "_DLL_": holds, as methods of its registry entry, the routines that a
// unit declares external (routines of native libraries). A scripter has at most one; the
// preparation of an external routine loads it by name, points it at the unit and the native
// library, and defines one method per routine.
#pragma once

#include "engine/scripter/library.h"

#include <QString>

class TwsClass;
class TwsScript;

class TwsDLL : public TwsScripterLibrary {
public:
  explicit TwsDLL(TwsCustomScripter* scripter);

  const TwsLibraryClass& LibraryClass() const override;
  // The registry entry of the class "TwsDLL".
  void Init() override;
  // Frees the methods of the routines of FScript that belong to the native library FFileName.
  void Finalize() override;

  TwsScript* Script() const { return FScript; }
  const QString& FileName() const { return FFileName; }
  TwsClass* wsClass() const { return FwsClass; }

  TwsScript* FScript = nullptr;
  QString FFileName;
  TwsClass* FwsClass = nullptr;
};

// The class of the pseudo-library, named "_DLL_"; registered in the library list (loaded only by
// name) by the start-up of the system library.
const TwsLibraryClass& wsDLLLibraryClass();
const TwsHostClass* wsDLLHostClass();
