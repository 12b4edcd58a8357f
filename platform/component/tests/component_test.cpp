// The component model: ownership, names, notifications, state, weak references, reflection.
#include "platform/component/component.h"
#include "platform/component/weakref.h"
#include "platform/typeinfo/rtti.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// A component that records its destruction and the notifications it hears.
class TProbe : public TComponent {
  QV_OBJECT(TProbe)
  explicit TProbe(TComponent* AOwner, QStringList* log = nullptr) : TComponent(AOwner), Log(log) {}
  ~TProbe() override {
    if (Log) Log->append(QStringLiteral("free ") + Name());
    // Like a control freeing the controls it parents that belong to its owner.
    for (TComponent* c : Takes) delete c;
  }
  void Notification(TComponent* AComponent, TOperation operation) override {
    TComponent::Notification(AComponent, operation);
    if (operation == opRemove && AComponent == Ref) Ref = nullptr;
    if (Log && Listen) Log->append(QStringLiteral("%1 %2 %3").arg(Name(), operation == opInsert ? "insert" : "remove", AComponent->Name()));
  }
  QStringList* Log;
  bool Listen = false;
  TComponent* Ref = nullptr;
  QList<TComponent*> Takes;
};

// An override that does not call the inherited Notification.
class TRude : public TComponent {
  QV_OBJECT(TRude)
  using TComponent::TComponent;
  void Notification(TComponent*, TOperation) override { ++Heard; }
  int Heard = 0;
};

class TCopyable : public TPersistent {
  QV_OBJECT(TCopyable)
  int Value = 0;
  void Assign(const TPersistent* source) override {
    if (auto* c = dynamic_cast<const TCopyable*>(source)) {
      Value = c->Value;
      return;
    }
    TPersistent::Assign(source);
  }
};
}  // namespace

QV_CLASS(TProbe, TComponent)
  .Factory(ComponentFactory<TProbe>())
QV_END_CLASS
QV_CLASS(TRude, TComponent)
QV_END_CLASS
QV_CLASS(TCopyable, TPersistent)
QV_END_CLASS

TEST(Ownership, OwnerFreesOwnedLastFirst) {
  QStringList log;
  auto* owner = new TProbe(nullptr, &log);
  owner->SetName("Owner");
  for (const char* n : {"A", "B", "C"}) (new TProbe(owner, &log))->SetName(n);
  auto* grandChild = new TProbe(owner->FindComponent("B"), &log);
  grandChild->SetName("B1");
  EXPECT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(owner->Components(0)->Name(), "A");
  EXPECT_EQ(owner->FindComponent("b")->ComponentIndex(), 1);
  EXPECT_EQ(grandChild->Owner()->Name(), "B");
  delete owner;
  // A probe logs in its own destructor, before the component part frees what it owns.
  EXPECT_EQ(log, QStringList({"free Owner", "free C", "free B", "free B1", "free A"}));
}

TEST(Ownership, RemoveInsertMoveAndBadRequests) {
  TComponent a(nullptr), b(nullptr);
  auto* c = new TComponent(&a);
  c->SetName("C");
  b.InsertComponent(c);  // moves from a to b
  EXPECT_EQ(c->Owner(), &b);
  EXPECT_EQ(a.ComponentCount(), 0);
  EXPECT_EQ(a.FindComponent("C"), nullptr);
  EXPECT_EQ(b.FindComponent("C"), c);
  EXPECT_THROW(c->InsertComponent(&b), EComponentError);  // would own its owner
  EXPECT_THROW(b.InsertComponent(&b), EComponentError);
  EXPECT_THROW(b.Components(1), EListError);
  EXPECT_THROW(b.Components(-1), EListError);
  b.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_EQ(b.FindComponent("C"), nullptr);
  delete c;

  TComponent owner(nullptr);
  auto* x = new TComponent(&owner);
  auto* y = new TComponent(&owner);
  auto* z = new TComponent(&owner);
  z->SetComponentIndex(0);
  EXPECT_EQ(owner.Components(0), z);
  x->SetComponentIndex(99);
  EXPECT_EQ(owner.Components(2), x);
  EXPECT_EQ(y->ComponentIndex(), 1);
  owner.DestroyComponents();
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Names, UniquePerOwnerCaseInsensitiveAndValid) {
  TComponent owner(nullptr), other(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Button1");
  try {
    b->SetName("BUTTON1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named BUTTON1 already exists");
  }
  EXPECT_EQ(b->Name(), "");
  auto* elsewhere = new TComponent(&other);
  elsewhere->SetName("Button1");  // another owner: no clash
  a->SetName("BUTTON1");          // a case-only rename of itself is fine
  EXPECT_EQ(owner.FindComponent("button1"), a);
  a->SetName("Renamed");
  EXPECT_EQ(owner.FindComponent("Button1"), nullptr);
  EXPECT_EQ(owner.FindComponent("renamed"), a);
  b->SetName("Button1");  // the old name is free again
  // Unnamed components never clash.
  new TComponent(&owner);
  new TComponent(&owner);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  for (const char* bad : {"1abc", "a b", "a-b", "a.b"}) {
    SCOPED_TRACE(bad);
    try {
      a->SetName(QString::fromUtf8(bad));
      FAIL();
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid component name").arg(QString::fromUtf8(bad)));
    }
  }
  EXPECT_EQ(a->Name(), "Renamed");
  // Inserting a component whose name is taken is refused and leaves it where it was.
  auto* stray = new TComponent(&other);
  stray->SetName("Renamed");
  EXPECT_THROW(owner.InsertComponent(stray), EComponentError);
  EXPECT_EQ(stray->Owner(), &other);
}

TEST(FreeNotification, ReferencesAcrossOwnersAreCleared) {
  TComponent formA(nullptr), formB(nullptr);
  auto* holder = new TProbe(&formA);
  auto* target = new TProbe(&formB);
  holder->Ref = target;
  holder->FreeNotification(target);
  EXPECT_TRUE(holder->ComponentState().Contains(csFreeNotification));
  delete target;
  EXPECT_EQ(holder->Ref, nullptr);

  // RemoveFreeNotification stops the news.
  auto* t2 = new TProbe(&formB);
  holder->Ref = t2;
  holder->FreeNotification(t2);
  holder->RemoveFreeNotification(t2);
  delete t2;
  EXPECT_NE(holder->Ref, nullptr);  // not told
  holder->Ref = nullptr;

  // The holder goes first: the target forgets it (no dangling entry, checked by ASan).
  auto* t3 = new TProbe(&formB);
  holder->FreeNotification(t3);
  delete holder;
  delete t3;
}

TEST(FreeNotification, OverrideWithoutInheritedLeavesNoDanglingEntry) {
  auto* rude = new TRude(nullptr);
  auto* target = new TComponent(nullptr);
  rude->FreeNotification(target);
  delete target;
  EXPECT_EQ(rude->Heard, 1);
  delete rude;  // must not notify the dead target
}

TEST(Notification, SiblingsHearInsertAndRemove) {
  QStringList log;
  TProbe owner(nullptr, &log);
  owner.SetName("Owner");
  auto* watcher = new TProbe(&owner, &log);
  watcher->SetName("W");
  watcher->Listen = true;
  watcher->SetInsertNotification(true);
  auto* other = new TComponent(nullptr);
  other->SetName("X");
  owner.InsertComponent(other);
  watcher->Ref = other;
  delete other;  // removed from its owner, which tells the owned components
  EXPECT_EQ(watcher->Ref, nullptr);
  EXPECT_EQ(log, QStringList({"W insert X", "W remove X"}));
}

// Insertions reach only the components that asked for them, at any depth below the owner, and
// follow a listener when it moves; the owner itself hears each one; removals reach everyone.
TEST(Notification, InsertionsReachOnlyThoseWhoAsk) {
  QStringList log;
  TProbe owner(nullptr, &log);
  owner.SetName("O");
  owner.Listen = true;
  auto* quiet = new TProbe(&owner, &log);
  quiet->SetName("Q");
  quiet->Listen = true;
  auto* middle = new TProbe(&owner, &log);
  middle->SetName("M");
  auto* deep = new TProbe(middle, &log);
  deep->SetName("D");
  deep->Listen = true;
  deep->SetInsertNotification(true);
  EXPECT_TRUE(deep->InsertNotification());
  (new TComponent(&owner))->SetName("A");
  log.clear();
  auto* b = new TComponent(nullptr);
  b->SetName("B");
  owner.InsertComponent(b);
  EXPECT_EQ(log, QStringList({"D insert B", "O insert B"}));  // a probe logs after passing it on
  log.clear();
  delete b;
  EXPECT_EQ(log, QStringList({"D remove B", "Q remove B", "O remove B"}));

  // Moved to another owner, the listener hears that one's insertions and no longer the first's.
  TProbe other(nullptr, &log);
  other.SetName("P");
  other.InsertComponent(middle);
  log.clear();
  auto* c = new TComponent(nullptr);
  c->SetName("C");
  owner.InsertComponent(c);
  EXPECT_EQ(log, QStringList({"O insert C"}));
  log.clear();
  auto* e = new TComponent(nullptr);
  e->SetName("E");
  other.InsertComponent(e);
  EXPECT_EQ(log, QStringList({"D insert E"}));
  deep->SetInsertNotification(false);
  log.clear();
  auto* f = new TComponent(nullptr);
  f->SetName("F");
  other.InsertComponent(f);
  EXPECT_TRUE(log.isEmpty());
  // A listener freed takes its count along: its former owners tell nobody of insertions.
  deep->SetInsertNotification(true);
  delete middle;
  log.clear();
  auto* g = new TComponent(nullptr);
  g->SetName("G");
  other.InsertComponent(g);
  EXPECT_TRUE(log.isEmpty());
}

// Freeing an owner frees its components without telling each remaining one about every one that
// goes; a component another asked to hear about is still announced, and an owner that stays
// (DestroyComponents on its own) tells the remaining ones as before.
TEST(Notification, AnOwnerBeingFreedTellsOnlyWhatWasAskedFor) {
  QStringList log;
  {
    auto* owner = new TProbe(nullptr, &log);
    auto* watcher = new TProbe(owner, &log);
    watcher->SetName("W");
    watcher->Listen = true;
    auto* quiet = new TProbe(owner, &log);
    quiet->SetName("Q");
    auto* asked = new TProbe(owner, &log);
    asked->SetName("A");
    auto* outsider = new TProbe(nullptr, &log);
    outsider->SetName("O");
    outsider->Listen = true;
    outsider->Ref = asked;
    outsider->FreeNotification(asked);
    log.clear();
    delete owner;
    EXPECT_EQ(outsider->Ref, nullptr);
    EXPECT_FALSE(log.contains("W remove Q"));
    EXPECT_TRUE(log.contains("W remove A"));
    EXPECT_TRUE(log.contains("O remove A"));
    delete outsider;
  }
  // The same when a component frees others of the owner on its way (a control freeing the
  // controls it parents): only the one asked about is announced.
  log.clear();
  {
    auto* owner = new TProbe(nullptr, &log);
    auto* watcher = new TProbe(owner, &log);
    watcher->SetName("W");
    watcher->Listen = true;
    auto* quiet = new TProbe(owner, &log);
    quiet->SetName("Q");
    auto* asked = new TProbe(owner, &log);
    asked->SetName("A");
    auto* parent = new TProbe(owner, &log);
    parent->SetName("P");
    parent->Takes = {quiet, asked};
    auto* outsider = new TProbe(nullptr, &log);
    outsider->SetName("O");
    outsider->Listen = true;
    outsider->Ref = asked;
    outsider->FreeNotification(asked);
    log.clear();
    delete owner;
    EXPECT_EQ(outsider->Ref, nullptr);
    EXPECT_FALSE(log.contains("W remove Q"));
    EXPECT_TRUE(log.contains("free Q"));
    EXPECT_TRUE(log.contains("W remove A"));
    EXPECT_TRUE(log.contains("O remove A"));
    delete outsider;
  }
  // An owner that stays tells the remaining ones of a component freed on its own.
  log.clear();
  {
    TProbe owner(nullptr, &log);
    auto* watcher = new TProbe(&owner, &log);
    watcher->SetName("W");
    watcher->Listen = true;
    auto* single = new TProbe(&owner, &log);
    single->SetName("S");
    log.clear();
    delete single;
    EXPECT_EQ(log, QStringList({"free S", "W remove S"}));
  }
  log.clear();
  TProbe owner(nullptr, &log);
  auto* watcher = new TProbe(&owner, &log);
  watcher->SetName("W");
  watcher->Listen = true;
  auto* later = new TProbe(&owner, &log);
  later->SetName("L");
  log.clear();
  owner.DestroyComponents();  // the last first: W is still there when L goes
  EXPECT_EQ(log, QStringList({"W remove L", "free L", "free W"}));
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(State, DestroyingDesigningLoadingAndStyle) {
  TComponent owner(nullptr);
  auto* child = new TComponent(&owner);
  owner.SetDesigning(true);
  EXPECT_TRUE(child->IsDesigning());
  auto* late = new TComponent(&owner);  // joins a designing owner
  EXPECT_TRUE(late->ComponentState().Contains(csDesigning));
  owner.SetDesigning(false, false);
  EXPECT_FALSE(owner.IsDesigning());
  EXPECT_TRUE(child->IsDesigning());

  child->SetStateFlag(csLoading, true);
  child->SetStateFlag(csReading, true);
  EXPECT_TRUE(child->IsLoading());
  child->Loaded();
  EXPECT_FALSE(child->IsLoading());
  EXPECT_TRUE(child->ComponentState().Contains(csReading));

  child->SetSubComponent(true);
  EXPECT_TRUE(child->ComponentStyle().Contains(csSubComponent));
  child->SetSubComponent(false);
  EXPECT_TRUE(child->ComponentStyle().IsEmpty());

  // While the owner is destroyed, the owned components see csDestroying.
  bool sawDestroying = false;
  auto* o2 = new TComponent(nullptr);
  auto* c2 = new TComponent(o2);
  const int id = AddDestructionHook([&](const TObject* obj) {
    if (obj == c2) sawDestroying = c2->ComponentState().Contains(csDestroying);
  });
  delete o2;
  RemoveDestructionHook(id);
  EXPECT_TRUE(sawDestroying);
}

TEST(Destruction, HooksAndWeakReferences) {
  QStringList seen;
  const int id = AddDestructionHook([&](const TObject* o) { seen.append(o->ClassName()); });
  auto* owner = new TProbe(nullptr);
  auto* child = new TComponent(owner);
  TWeakRef<TProbe> weakOwner(owner);
  TWeakRef<TComponent> weakChild(child);
  std::vector<std::function<void()>> queue;
  int ran = 0;
  queue.push_back([weakChild, &ran] {
    if (TComponent* c = weakChild.Get()) ran += c->Tag() + 1;
  });
  EXPECT_TRUE(weakOwner);
  EXPECT_EQ(weakOwner->ComponentCount(), 1);
  TObject::Free(owner);  // hooks run while the object is whole: its own class name is seen
  RemoveDestructionHook(id);
  EXPECT_EQ(seen, QStringList({"TProbe", "TComponent"}));
  EXPECT_FALSE(weakOwner.IsAlive());
  EXPECT_EQ(weakChild.Get(), nullptr);
  for (auto& job : queue) job();
  EXPECT_EQ(ran, 0);
  TWeakRef<TComponent> empty;
  EXPECT_EQ(empty.Get(), nullptr);
  TObject::Free(nullptr);
}

TEST(Persistent, AssignAndItsError) {
  TCopyable a, b;
  b.Value = 5;
  a.Assign(&b);
  EXPECT_EQ(a.Value, 5);
  TComponent c(nullptr);
  try {
    a.Assign(&c);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TComponent to a TCopyable");
  }
  try {
    c.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TComponent");
  }
}

TEST(Reflection, ComponentClassesAreDescribedAndRegistered) {
  EXPECT_EQ(GetClass("TComponent"), TComponent::StaticClass());
  EXPECT_EQ(GetClass("tpersistent"), TPersistent::StaticClass());
  EXPECT_EQ(FindClass("TProbe")->ClassParent(), TComponent::StaticClass());
  QStringList published;
  for (auto* p : TProbe::StaticClass()->PropertiesWith(TMemberVisibility::mvPublished)) published << p->Name;
  EXPECT_EQ(published, QStringList({"Name", "Tag"}));
  EXPECT_FALSE(TComponent::StaticClass()->FindProperty("Name")->Stored);

  TComponent owner(nullptr);
  std::unique_ptr<TObject> made(FindClass("TProbe")->CreateInstance(&owner));
  auto* probe = dynamic_cast<TProbe*>(made.get());
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->Owner(), &owner);
  TCopyable notAComponent;
  EXPECT_THROW(TProbe::StaticClass()->CreateInstance(&notAComponent), EComponentError);

  SetPropValue(probe, "Name", "Probe1");
  SetPropValue(probe, "Tag", 77);
  EXPECT_EQ(owner.FindComponent("probe1"), probe);
  EXPECT_EQ(probe->Tag(), 77);
  EXPECT_THROW(SetPropValue(probe, "Name", "bad name"), EComponentError);
  EXPECT_EQ(GetSetProp(probe, "ComponentState"), "[]");
  EXPECT_EQ(VarToInt(GetPropValue(&owner, "ComponentCount")), 1);
  const Variant zero[] = {Variant(0)};
  const TPropertyInfo* comps = TComponent::StaticClass()->FindProperty("Components");
  EXPECT_EQ(comps->GetValue(&owner, std::vector<TValue>{TTypeOf<int>::Box(0)}).AsObject(), probe);
  EXPECT_EQ(TValue::FromVariant(TComponent::StaticClass(), comps->GetVariant(&owner, zero)).AsObject(), probe);

  Variant name[] = {Variant("PROBE1")};
  const Variant found = InvokeMethod(&owner, "FindComponent", name);
  EXPECT_EQ(TValue::FromVariant(TComponent::StaticClass(), found).AsObject(), probe);
  made.release();  // owned by `owner`
}

TEST(Reflection, ComponentClassReferences) {
  EXPECT_EQ(FindTypeInfo("TComponentClass"), ComponentClassType());
  EXPECT_EQ(TValue::FromVariant(ComponentClassType(), "TProbe").AsClass(), TProbe::StaticClass());
  EXPECT_THROW(TValue::FromVariant(ComponentClassType(), "TCopyable"), EInvalidCast);  // no component
  EXPECT_THROW(TValue::FromVariant(ComponentClassType(), "TNowhere"), EInvalidCast);
  EXPECT_EQ(TValue::FromVariant(ComponentClassType(), Variant::Null()).AsClass(), nullptr);
}

TEST(Reflection, ConstructorThroughDescription) {
  TComponent owner(nullptr);
  Variant args[] = {TValue::FromObject(TComponent::StaticClass(), &owner).ToVariant()};
  const Variant made = InvokeClassMethod(TComponent::StaticClass(), "Create", args);
  TObject* obj = TValue::FromVariant(TComponent::StaticClass(), made).AsObject();
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(static_cast<TComponent*>(obj)->Owner(), &owner);
  EXPECT_EQ(owner.ComponentCount(), 1);
}
