// Script libraries: native objects that register a set of routines, classes and constants
// into one scripter.
//
// A library class is described by a TwsLibraryClass (its host class description, its script
// name and its constructor). At start-up each library class is listed once in the process-wide
// library list together with its explicit-load flag; every scripter then creates instances:
// at once for the libraries every scripter receives (flag false), on demand for the others
// (a uses clause naming the library, the preparation of an external routine, or the host's
// AddLibrary). The scripter drives the protocol: construct, Init (register members), and
// Finalize before removal.
#pragma once

#include "engine/scripter/scripter_events.h"
#include "engine/values/host_objects.h"

#include <QString>
#include <memory>
#include <vector>

class TwsCustomScripter;
class TwsScripterLibrary;

class TwsLibraryClass {
public:
  using Factory = std::unique_ptr<TwsScripterLibrary> (*)(TwsCustomScripter* scripter);
  // `hostClass` names the C++ class ("TwsSystemLibrary") and derives from
  // wsScripterLibraryHostClass(); `libraryName` empty: the name rule below.
  TwsLibraryClass(const TwsHostClass* hostClass, Factory create, QString libraryName = QString());

  const TwsHostClass* HostClass() const { return FHostClass; }
  // The explicit name; else the class name without its first character when that character,
  // upper-cased, is "T"; else the whole class name.
  QString LibraryName() const;
  // The virtual constructor: a new instance bound to `scripter`.
  std::unique_ptr<TwsScripterLibrary> Create(TwsCustomScripter* scripter) const;

private:
  const TwsHostClass* FHostClass;
  Factory FCreate;
  QString FLibraryName;
};

class TwsScripterLibrary {
public:
  explicit TwsScripterLibrary(TwsCustomScripter* scripter);
  virtual ~TwsScripterLibrary();
  TwsScripterLibrary(const TwsScripterLibrary&) = delete;
  TwsScripterLibrary& operator=(const TwsScripterLibrary&) = delete;

  // The class this instance was created from.
  virtual const TwsLibraryClass& LibraryClass() const = 0;
  // Registers the library's members into Scripter().
  virtual void Init() = 0;
  // Undoes what must not outlive the library's removal; nothing by default.
  virtual void Finalize() {}

  const TwsHostClass* HostClass() const { return LibraryClass().HostClass(); }
  QString LibraryName() const { return LibraryClass().LibraryName(); }
  TwsCustomScripter* Scripter() const { return FScripter; }
  const QString& DefaultInstanceName() const { return FDefaultInstanceName; }
  void SetDefaultInstanceName(const QString& name) { FDefaultInstanceName = name; }

protected:
  TwsCustomScripter* FScripter;
  QString FDefaultInstanceName;
};

struct TwsLibraryListItem {
  const TwsLibraryClass* FLibraryClass = nullptr;
  bool FExplicitLoad = false;
};

// The process-wide list of library classes, in registration order.
class TwsLibraryList {
public:
  // Appends an empty item and returns it.
  TwsLibraryListItem* Add();
  int Count() const { return int(FItems.size()); }
  TwsLibraryListItem* GetItem(int index) const;
  // The first item whose class's LibraryName equals `libName` (case-insensitive); null when none.
  TwsLibraryListItem* FindByLibraryName(const QString& libName) const;
  // Frees the first item of that class; nothing when none.
  void Remove(const TwsLibraryClass* libraryClass);

private:
  std::vector<std::unique_ptr<TwsLibraryListItem>> FItems;
};

// The one list of the process (created on first use).
TwsLibraryList& wsLibraryList();
// Appends an item with that class and flag and returns it; checks nothing (a class
// registered twice is listed twice).
TwsLibraryListItem* RegisterScripterLibrary(const TwsLibraryClass* libraryClass, bool explicitLoad);

// The scripter's OnLoadLibrary: (Sender, library name, default flag, var library, var handled);
// fired when neither a library class nor a unit provides the name.
using TLoadLibraryEvent = TwsEvent<TwsCustomScripter*, const QString&, bool, TwsScripterLibrary*&, bool&>;
