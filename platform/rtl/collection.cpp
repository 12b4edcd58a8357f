/*
 * Implements ordered lists that own their items, with each item keeping a pointer back to its
 * list. Joining ends in `InsertItem` and leaving ends in `RemoveItem`, so the list and the back
 * pointer change together. Changes reach the virtual `Update` through `Changed` or `ItemChanged`,
 * but only while `FUpdateCount` is zero. Deleting an item also unlinks it, which is why the
 * clearing loops just delete the last item until none is left.
 */
#include "platform/rtl/collection.h"

#include "platform/rtl/exceptions.h"

#include <algorithm>
#include <memory>

void ListIndexError(int index) {
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// ---- TCollectionItem

TCollectionItem::TCollectionItem(TCollection* collection) {
  if (collection) collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
  // Quiet, because an exception leaving a destructor would end the program.
  if (FCollection) FCollection->RemoveItem(this, true);
}

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == FCollection) return;
  if (FCollection) FCollection->RemoveItem(this, false);
  // If the new collection refuses the item, it stays outside both and belongs to the caller.
  if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

void TCollectionItem::SetIndex(int index) {
  const int current = Index();
  if (current < 0 || current == index) return;
  FCollection->Move(current, index);
}

QString TCollectionItem::DisplayName() const {
  return FDisplayName.isEmpty() ? ClassName() : FDisplayName;
}

void TCollectionItem::SetDisplayName(const QString& name) {
  FDisplayName = name;
  Changed(false);
}

void TCollectionItem::Changed(bool allItems) {
  if (FCollection) FCollection->ItemChanged(allItems ? nullptr : this);
}

// ---- TCollection

TCollection::TCollection(TItemFactory factory) : FFactory(std::move(factory)) {}

TCollection::~TCollection() {
  // Stops `RemoveItem` from notifying; the raised count also mutes `Changed` calls made by item
  // destructors.
  FDestroying = true;
  ++FUpdateCount;
  while (!FItems.empty()) delete FItems.back();
}

void TCollection::InsertItem(TCollectionItem* item) {
  FItems.push_back(item);
  item->FCollection = this;
  // The number is used up even when the insertion is refused below, so it is not handed out again.
  item->FID = FNextID++;
  try {
    Notify(item, cnAdded);
    Changed();
  } catch (...) {
    // Refused: the item leaves again and the caller keeps it (or its constructor fails).
    FItems.pop_back();
    item->FCollection = nullptr;
    throw;
  }
}

void TCollection::RemoveItem(TCollectionItem* item, bool quiet) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  if (!FDestroying) {
    try {
      // Sent while the item is still listed, so an exception from a non-quiet call leaves it in
      // place.
      Notify(item, cnExtracting);
    } catch (...) {
      if (!quiet) throw;
    }
  }
  // Looked up again: a notification may have moved items.
  it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) FItems.erase(it);
  item->FCollection = nullptr;
  if (FDestroying) return;
  try {
    Changed();
  } catch (...) {
    if (!quiet) throw;
  }
}

// A change during an open update is not remembered per item; the last `EndUpdate` reports the
// whole collection instead.
void TCollection::ItemChanged(TCollectionItem* item) {
  if (FUpdateCount == 0) Update(item);
}

void TCollection::Update(TCollectionItem* item) {
  if (OnUpdate) OnUpdate(*this, item);
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = FFactory ? FFactory(*this) : new TCollectionItem(this);
  if (!item) throw EListError(QStringLiteral("The item factory created no item"));
  if (item->FCollection != this) {
    // Deletes the new item if joining throws; once it has joined, the collection owns it.
    std::unique_ptr<TCollectionItem> guard(item);
    item->SetCollection(this);
    (void)guard.release();
  }
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > Count()) ListIndexError(index);
  TCollectionItem* item = Add();
  // With 3 items, `Insert(1)` appends at 3 and then moves 3 to 1, so outside an update the change
  // is reported twice.
  if (index < Count() - 1) Move(Count() - 1, index);
  return item;
}

void TCollection::Delete(int index) {
  TCollectionItem* item = Items(index);
  // An exception here keeps the item. Otherwise its destructor goes on to send `cnExtracting` as
  // well.
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Move(int curIndex, int newIndex) {
  if (curIndex < 0 || curIndex >= Count()) ListIndexError(curIndex);
  if (newIndex < 0 || newIndex >= Count()) ListIndexError(newIndex);
  if (curIndex == newIndex) return;
  TCollectionItem* item = FItems[size_t(curIndex)];
  FItems.erase(FItems.begin() + curIndex);
  // `newIndex` is the final position, counted after the removal: moving 0 to 2 in A B C D gives B
  // C A D.
  FItems.insert(FItems.begin() + newIndex, item);
  Changed();
}

void TCollection::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= Count()) ListIndexError(index1);
  if (index2 < 0 || index2 >= Count()) ListIndexError(index2);
  if (index1 == index2) return;
  std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
  Changed();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return FItems[size_t(index)];
}

int TCollection::IndexOf(const TCollectionItem* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == item) return int(i);
  return -1;
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == id) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  // An unmatched call is ignored, so the count cannot go negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed();
}
