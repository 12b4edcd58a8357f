// The system library "General": the routines every script unit can call without a uses
// clause (text, conversions, dates, arithmetic, variants and variant arrays, text files,
// dialogs, OLE objects and the engine's own services) and the two members it gives the root
// class TObject (Create and Free).
//
// Every scripter creates one library object and runs Init, which registers everything on the
// class entry "TwsSystemLibrary" in a fixed order (the order later shows in the exported API
// description). The library object keeps no state of its own beyond the file objects its
// scripts assigned: those are closed when a top-level run ends and freed with the library.
#pragma once

#include "engine/scripter/library.h"

#include <QtGlobal>
#include <vector>

class TFileClass;
class TwsClass;

class TwsSystemLibrary : public TwsScripterLibrary {
public:
  explicit TwsSystemLibrary(TwsCustomScripter* scripter);
  ~TwsSystemLibrary() override;

  // Host class "TwsSystemLibrary", library name "General".
  static const TwsLibraryClass& Class();
  const TwsLibraryClass& LibraryClass() const override { return Class(); }
  void Init() override;

  // ---- file objects made by AssignFile ----
  // Records a new file object (the library frees what scripts left when it goes).
  void AdoptFile(TFileClass* file);
  // Frees a file object of this library (closing it when open); false when it is not one.
  bool FreeFile(TFileClass* file);
  bool OwnsFile(const TFileClass* file) const;
  // Closes every file still open (called when a top-level run of the scripter ends).
  void CloseOpenFiles() noexcept;
  int FileCount() const { return int(FFiles.size()); }

private:
  std::vector<TFileClass*> FFiles;
};

// Host classes of the objects the library hands to scripts.
const TwsHostClass* wsSystemLibraryHostClass();
const TwsHostClass* wsFileClassHostClass();
// The machine and the scripter as scripts see them (see the Machine and Scripter routines).
const TwsHostClass* wsScriptMachineHostClass();
const TwsHostClass* wsScriptScripterHostClass();

// What Beep plays: the user interface installs the system's default sound; without one Beep
// does nothing (a headless run makes no noise on its output).
using TwsBeepHandler = void (*)();
void wsSetBeepHandler(TwsBeepHandler handler);

// The process-wide 32-bit pseudo-random sequence behind Random (and the math library's random
// routines). Seeded once per process; not cryptographic.
quint32 wsSystemRandom32();
