/*
 * Checks how TCollection creates, orders, announces and frees its items, and how TObjectList
 * treats objects it owns or only borrows. Two test classes raise a caller's counter when built and
 * lower it when destroyed, so ownership is checked by reading that counter after a step. The steps
 * inside a test build on one another: later indexes, IDs and counts depend on the calls before
 * them. Inner blocks end the life of a collection or list while the counter can still be read.
 */
#include "platform/rtl/collection.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class TColumn : public TCollectionItem {
public:
  // If the base constructor throws, this body is not reached and the counter is not raised, which
  // matches the destructor not running either.
  explicit TColumn(TCollection* c = nullptr, int* alive = nullptr) : TCollectionItem(c), FAlive(alive) {
    if (FAlive) ++*FAlive;
  }
  ~TColumn() override {
    if (FAlive) --*FAlive;
  }
  QString ClassName() const override { return QStringLiteral("TColumn"); }
  int Width = 64;

private:
  int* FAlive;
};

// Lists the IDs in index order, so one comparison checks both which items are left and how they
// are ordered.
QStringList Ids(const TCollection& c) {
  QStringList out;
  for (int i = 0; i < c.Count(); ++i) out << QString::number(c.Items(i)->ID());
  return out;
}

void ExpectListIndexError(const std::function<void()>& f, int index) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(index));
  }
}

}  // namespace

TEST(Collection, FactoryOrderAndIndexes) {
  int alive = 0;
  {
    TCollection columns([&](TCollection& c) { return new TColumn(&c, &alive); });
    auto* a = static_cast<TColumn*>(columns.Add());
    auto* b = columns.Add();
    // IDs follow the order of creation, not position: the third item gets 2 and stands at the
    // front, hence 2, 0, 1.
    auto* c = columns.Insert(0);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(columns.Count(), 3);
    EXPECT_EQ(Ids(columns), (QStringList{"2", "0", "1"}));
    EXPECT_EQ(a->Collection(), &columns);
    EXPECT_EQ(a->Width, 64);
    EXPECT_EQ(c->Index(), 0);
    EXPECT_EQ(columns.IndexOf(b), 2);
    EXPECT_EQ(columns.FindItemID(1), b);
    EXPECT_EQ(columns.FindItemID(7), nullptr);

    c->SetIndex(2);
    EXPECT_EQ(Ids(columns), (QStringList{"0", "1", "2"}));
    ExpectListIndexError([&] { c->SetIndex(3); }, 3);
    ExpectListIndexError([&] { columns.Items(3); }, 3);
    ExpectListIndexError([&] { columns.Items(-1); }, -1);
    ExpectListIndexError([&] { columns.Delete(5); }, 5);
    ExpectListIndexError([&] { columns.Insert(4); }, 4);
    EXPECT_EQ(alive, 3) << "a bad Insert creates nothing";

    delete b;  // deleting an item takes it out of its collection
    EXPECT_EQ(Ids(columns), (QStringList{"0", "2"}));
    columns.Delete(0);
    EXPECT_EQ(Ids(columns), QStringList{"2"});
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(columns.Add()->ID(), 3) << "IDs are never reused";
    columns.Clear();
    EXPECT_EQ(alive, 0);
    columns.Add();
    columns.Add();
  }
  EXPECT_EQ(alive, 0) << "the collection frees what it still holds";
}

TEST(Collection, DisplayNameMovingAndUpdates) {
  TCollection plain;
  TCollectionItem* item = plain.Add();
  EXPECT_EQ(item->DisplayName(), QStringLiteral("TCollectionItem"));
  item->SetDisplayName(QStringLiteral("First"));
  EXPECT_EQ(item->DisplayName(), QStringLiteral("First"));

  QStringList log;
  TCollection other([](TCollection&) { return new TColumn; });  // factory outside a collection
  other.OnUpdate = [&](TCollection&, TCollectionItem* changed) {
    log << (changed ? changed->DisplayName() : QStringLiteral("all"));
  };
  TCollectionItem* col = other.Add();
  EXPECT_EQ(col->Collection(), &other);
  EXPECT_EQ(col->DisplayName(), QStringLiteral("TColumn"));
  col->SetDisplayName(QStringLiteral("Price"));
  // Add reports a null item, logged as "all", while the rename reports the item itself.
  EXPECT_EQ(log, (QStringList{"all", "Price"}));

  log.clear();
  // Three changes inside the update bracket must give a single notice with a null item.
  other.BeginUpdate();
  other.Add();
  other.Add();
  other.Exchange(0, 2);
  other.EndUpdate();
  EXPECT_EQ(log, QStringList{"all"});

  // Moving an item to another collection.
  item->SetCollection(&other);
  EXPECT_EQ(plain.Count(), 0);
  EXPECT_EQ(other.Count(), 4);
  EXPECT_EQ(item->Index(), 3);
  item->SetCollection(nullptr);
  EXPECT_EQ(item->Index(), -1);
  EXPECT_EQ(other.Count(), 3);
  delete item;  // detached: the caller owns it
}

TEST(Collection, RefusedAddLeavesNothingBehind) {
  struct TGuarded : TCollection {
    bool refuse = false;
    void Notify(TCollectionItem*, TCollectionNotification action) override {
      if (refuse && action == cnAdded) throw EListError(QStringLiteral("full"));
    }
  } guarded;
  guarded.Add();
  guarded.refuse = true;
  EXPECT_THROW(guarded.Add(), EListError);
  EXPECT_EQ(guarded.Count(), 1);
  // The item enters the collection from its own constructor, so the refusal has to undo the entry
  // before the exception goes on.
  EXPECT_THROW({ TColumn refused(&guarded); }, EListError);
  EXPECT_EQ(guarded.Count(), 1);
  // A hook that raises while an item is destroyed cannot stop the destruction.
  guarded.OnUpdate = [](TCollection&, TCollectionItem*) { throw EAbort(QString()); };
  guarded.refuse = false;
  // Destructors are noexcept by default, so an exception that escaped from the hook would end the
  // program instead of failing the test.
  EXPECT_NO_THROW(delete guarded.Items(0));
  EXPECT_EQ(guarded.Count(), 0);
  guarded.OnUpdate = nullptr;

  TCollection nothing([](TCollection&) -> TCollectionItem* { return nullptr; });
  EXPECT_THROW(nothing.Add(), EListError);
}

TEST(ObjectList, OwnershipAndExtraction) {
  int alive = 0;
  struct TCounted {
    explicit TCounted(int* a) : alive(a) { ++*alive; }
    ~TCounted() { --*alive; }
    int* alive;
  };
  {
    TObjectList<TCounted> list;
    EXPECT_TRUE(list.OwnsObjects());
    auto* a = new TCounted(&alive);
    auto* b = new TCounted(&alive);
    auto* c = new TCounted(&alive);
    EXPECT_EQ(list.Add(a), 0);
    list.Add(c);
    list.Insert(1, b);
    EXPECT_EQ(list.IndexOf(b), 1);
    // Extract hands ownership back to the caller: the counter stays at 3 and the test deletes the
    // object itself.
    EXPECT_EQ(list.Extract(a), a);
    EXPECT_EQ(alive, 3);
    delete a;
    // With `a` extracted, `b` stands at 0, the index Remove returns. The owning list destroys it,
    // which leaves only `c`.
    EXPECT_EQ(list.Remove(b), 0);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(list.Remove(b), -1);
    list.SetItems(0, new TCounted(&alive));  // the old owned object goes
    EXPECT_EQ(alive, 1);
    ExpectListIndexError([&] { list.Items(1); }, 1);
    ExpectListIndexError([&] { list.Insert(3, nullptr); }, 3);
    list.Add(new TCounted(&alive));
    list.Exchange(0, 1);
    list.Move(0, 1);
    int n = 0;
    for (TCounted* p : list) n += p ? 1 : 0;
    EXPECT_EQ(n, 2);
  }
  EXPECT_EQ(alive, 0);
  TCounted kept(&alive);
  {
    // `false` turns ownership off. `kept` lives on the stack, so neither Delete nor the end of the
    // list may free it.
    TObjectList<TCounted> borrowed(false);
    borrowed.Add(&kept);
    borrowed.Delete(0);
    borrowed.Add(&kept);
  }
  EXPECT_EQ(alive, 1);
}
