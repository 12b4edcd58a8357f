/*
 * Describes script libraries and keeps the process-wide list in which they are found by name. A
 * library class pairs a factory with a name; registration lists it with its explicit-load flag,
 * and a lookup returns the list item, whose class can then create the library for a scripter.
 */
#include "engine/scripter/library.h"

#include "engine/values/names.h"

TwsLibraryClass::TwsLibraryClass(const TwsHostClass* hostClass, Factory create, QString libraryName)
    : FHostClass(hostClass), FCreate(create), FLibraryName(std::move(libraryName)) {}

// An explicit name wins; otherwise the host class name is used without its leading T or t, so
// TwsDLL would give wsDLL. With neither, the result is empty.
QString TwsLibraryClass::LibraryName() const {
  if (!FLibraryName.isEmpty()) return FLibraryName;
  const QString name = FHostClass ? FHostClass->ClassName() : QString();
  if (!name.isEmpty() && name.at(0).toUpper() == QLatin1Char('T')) return name.mid(1);
  return name;
}

std::unique_ptr<TwsScripterLibrary> TwsLibraryClass::Create(TwsCustomScripter* scripter) const {
  return FCreate ? FCreate(scripter) : nullptr;
}

TwsScripterLibrary::TwsScripterLibrary(TwsCustomScripter* scripter) : FScripter(scripter) {}

// Scripts may still hold a reference to the library object: from now on it names nothing.
TwsScripterLibrary::~TwsScripterLibrary() { TwsLiveObjects::Unregister(this); }

TwsLibraryListItem* TwsLibraryList::Add() {
  FItems.push_back(std::make_unique<TwsLibraryListItem>());
  return FItems.back().get();
}

TwsLibraryListItem* TwsLibraryList::GetItem(int index) const {
  return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

// Items without a class are skipped, and the first match wins when names repeat.
TwsLibraryListItem* TwsLibraryList::FindByLibraryName(const QString& libName) const {
  for (const auto& item : FItems)
    if (item->FLibraryClass && wsSameName(item->FLibraryClass->LibraryName(), libName))
      return item.get();
  return nullptr;
}

void TwsLibraryList::Remove(const TwsLibraryClass* libraryClass) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if ((*it)->FLibraryClass == libraryClass) {
      // Erasing invalidates the iterator, so the search ends here; a class registered twice keeps
      // its second item.
      FItems.erase(it);
      return;
    }
}

TwsLibraryList& wsLibraryList() {
  static TwsLibraryList list;
  return list;
}

// Duplicates are not checked. The class is kept by pointer and must stay alive while listed.
TwsLibraryListItem* RegisterScripterLibrary(const TwsLibraryClass* libraryClass, bool explicitLoad) {
  TwsLibraryListItem* item = wsLibraryList().Add();
  item->FLibraryClass = libraryClass;
  item->FExplicitLoad = explicitLoad;
  return item;
}
