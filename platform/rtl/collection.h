// Owned, ordered object lists.
//
// `TCollection` owns its `TCollectionItem`s in order. Items are created by the collection's
// item factory (`Add`, `Insert`) or by constructing an item with the collection; deleting an
// item removes it from its collection, and the collection deletes the items it still holds
// when it is destroyed. Every item gets an `ID` unique within its collection (never reused).
// Bad indexes raise EListError "List index out of bounds (%d)".
//
// `TObjectList<T>` is a plain ordered list of T pointers that deletes the objects it removes
// while `OwnsObjects` is set.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// Raises EListError "List index out of bounds (<index>)".
[[noreturn]] void ListIndexError(int index);

class TCollectionItem {
public:
  // Joins `collection` at its end when one is given.
  explicit TCollectionItem(TCollection* collection = nullptr);
  // Leaves its collection.
  virtual ~TCollectionItem();
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return FCollection; }
  // Moves the item to the end of `collection` (which then owns it, with a new ID); nullptr
  // takes it out, and the caller owns it.
  void SetCollection(TCollection* collection);
  // Position in the collection, -1 when in none.
  int Index() const;
  // Moves the item to `index` (EListError for an index outside the collection).
  void SetIndex(int index);
  int ID() const { return FID; }

  virtual QString ClassName() const { return QStringLiteral("TCollectionItem"); }
  // The name set with SetDisplayName, else the class name.
  virtual QString DisplayName() const;
  virtual void SetDisplayName(const QString& name);

protected:
  // Tells the collection that this item (or, with allItems, all of them) changed.
  void Changed(bool allItems);

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
  QString FDisplayName;
};

class TCollection {
public:
  // Creates an item for Add; the item may join the collection itself (by its constructor) or
  // be returned outside one, in which case Add inserts it.
  using TItemFactory = std::function<TCollectionItem*(TCollection& collection)>;
  // Called after a change: the item that changed, or nullptr for the whole collection.
  using TUpdateEvent = std::function<void(TCollection& collection, TCollectionItem* item)>;

  // Without a factory, Add creates plain TCollectionItems.
  explicit TCollection(TItemFactory factory = {});
  virtual ~TCollection();
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  TCollectionItem* Add();
  // Adds an item at `index` (0..Count; EListError otherwise, before anything is created).
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  void Move(int curIndex, int newIndex);
  void Exchange(int index1, int index2);

  int Count() const { return int(FItems.size()); }
  TCollectionItem* Items(int index) const;
  TCollectionItem* operator[](int index) const { return Items(index); }
  int IndexOf(const TCollectionItem* item) const;
  TCollectionItem* FindItemID(int id) const;
  int NextID() const { return FNextID; }

  // Changes inside a BeginUpdate/EndUpdate pair are reported once, at the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  TUpdateEvent OnUpdate;

protected:
  // Default: calls OnUpdate. Errors raised while an item is being destroyed are dropped (a
  // destructor cannot fail).
  virtual void Update(TCollectionItem* item);
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  // Reports a change of the whole collection unless an update is in progress.
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item, bool quiet);
  void ItemChanged(TCollectionItem* item);

  std::vector<TCollectionItem*> FItems;
  TItemFactory FFactory;
  int FNextID = 0;
  int FUpdateCount = 0;
  bool FDestroying = false;
};

template <typename T>
class TObjectList {
public:
  explicit TObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
  ~TObjectList() { Clear(); }
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool v) { FOwnsObjects = v; }

  int Count() const { return int(FItems.size()); }
  T* Items(int index) const {
    CheckIndex(index);
    return FItems[size_t(index)];
  }
  T* operator[](int index) const { return Items(index); }
  // Replaces the object at `index`; an owned old object is deleted.
  void SetItems(int index, T* object) {
    CheckIndex(index);
    T* old = FItems[size_t(index)];
    FItems[size_t(index)] = object;
    if (FOwnsObjects && old != object) delete old;
  }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }

  int Add(T* object) {
    FItems.push_back(object);
    return Count() - 1;
  }
  void Insert(int index, T* object) {
    if (index < 0 || index > Count()) ListIndexError(index);
    FItems.insert(FItems.begin() + index, object);
  }
  // Removes the object at `index`, deleting it when owned.
  void Delete(int index) {
    CheckIndex(index);
    T* old = FItems[size_t(index)];
    FItems.erase(FItems.begin() + index);
    if (FOwnsObjects) delete old;
  }
  // Removes the first occurrence (deleting it when owned); its former index or -1.
  int Remove(T* object) {
    const int i = IndexOf(object);
    if (i >= 0) Delete(i);
    return i;
  }
  // Removes the first occurrence without deleting it; the object, or nullptr when absent.
  T* Extract(T* object) {
    const int i = IndexOf(object);
    if (i < 0) return nullptr;
    FItems.erase(FItems.begin() + i);
    return object;
  }
  void Clear() {
    // Take the pointers out first: an object's destructor may look at the list.
    std::vector<T*> old;
    old.swap(FItems);
    if (FOwnsObjects)
      for (auto it = old.rbegin(); it != old.rend(); ++it) delete *it;
  }
  int IndexOf(const T* object) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == object) return int(i);
    return -1;
  }
  void Move(int curIndex, int newIndex) {
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    T* object = FItems[size_t(curIndex)];
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, object);
  }
  void Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
  }

  typename std::vector<T*>::const_iterator begin() const { return FItems.begin(); }
  typename std::vector<T*>::const_iterator end() const { return FItems.end(); }

private:
  void CheckIndex(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
  }

  std::vector<T*> FItems;
  bool FOwnsObjects;
};
