/*
 * Implements assignment between persistent objects and the ownership tree of components. An owner
 * keeps an ordered list of its components, an index of their names and a count of the insertion
 * listeners below it. Insert and Remove keep these in step with the owner pointer, while the
 * public calls around them add checks and notifications. Destruction first marks the whole
 * subtree, then tells the components that asked to hear of it, frees the owned ones and finally
 * leaves the owner.
 */
#include "platform/component/component.h"

#include "platform/rtl/strutils.h"

// ---- TPersistent ----
void TPersistent::Assign(const TPersistent* source) {
  // AssignError throws, so a null source never reaches the next line. The copying is left to the
  // source's AssignTo, whose base version refuses.
  if (!source) AssignError(nullptr);
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const {
  if (!dest) throw EConvertError(QStringLiteral("Cannot assign a %1 to a nil").arg(ClassName()));
  // Getting here means that no override handled this pair of classes; the target raises the error
  // so that both class names appear in it.
  dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* source) const {
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                          .arg(source ? source->ClassName() : QStringLiteral("nil"), ClassName()));
}

QString TPersistent::GetNamePath() const { return ClassName(); }

QV_CLASS(TPersistent, TObject)
  .Method("Assign", &TPersistent::Assign).Params({"Source"})
  .Method("GetNamePath", &TPersistent::GetNamePath)
QV_END_CLASS

// ---- TComponent ----
const TClassRefTypeInfo* ComponentClassType() {
  // The static makes creation and registration happen once; the object is kept for the rest of the
  // program.
  static const TClassRefTypeInfo* type = [] {
    auto* t = new TClassRefTypeInfo(QStringLiteral("TComponentClass"), [] { return TComponent::StaticClass(); });
    RegisterTypeInfo(t);
    return t;
  }();
  return type;
}

namespace {
// Forces the registration during static initialisation, without waiting for a first caller.
[[maybe_unused]] const bool qvComponentClassType = (ComponentClassType(), true);
}  // namespace

// Null is a valid answer and means no owner; an object that is not a component is refused with an
// exception.
TComponent* AsComponentOwner(TObject* owner) {
  if (!owner) return nullptr;
  auto* c = dynamic_cast<TComponent*>(owner);
  if (!c) throw EComponentError(QStringLiteral("A %1 cannot own a component").arg(owner->ClassName()));
  return c;
}

TComponent::TComponent(TComponent* AOwner) {
  // At this point the object is only a TComponent and has no name yet, so those notified must not
  // rely on its derived class.
  if (AOwner) AOwner->InsertComponent(this);
}

// The destroying flag has to be set before DestroyComponents, which announces less when it finds
// it. The owner comes last, and FOwner is already null if the owner itself is freeing this
// component, so it is not removed twice.
TComponent::~TComponent() {
  BeginDestruction();
  Destroying();
  RemoveFreeNotifications();
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
  TPersistent::BeforeDestruction();
  // Marks the tree before any destructor body has run; the later call in the destructor then
  // returns at once.
  Destroying();
}

void TComponent::Destroying() {
  if (FState.Contains(csDestroying)) return;
  FState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= FComponents.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FComponents[index];
}

int TComponent::ComponentIndex() const { return FOwner ? int(FOwner->FComponents.indexOf(this)) : -1; }

void TComponent::SetComponentIndex(int value) {
  if (!FOwner) return;
  QList<TComponent*>& list = FOwner->FComponents;
  const qsizetype from = list.indexOf(this);
  if (from < 0) return;
  // Out of range values go to the nearest end: with three components, 10 becomes 2 and -5 becomes
  // 0. The list holds this component, so the upper bound is at least 0.
  const qsizetype to = std::clamp<qsizetype>(value, 0, list.size() - 1);
  if (from != to) list.move(from, to);
}

TComponent* TComponent::FindComponent(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  // Searches the direct components only, without regard to case.
  return FNameIndex.value(FoldName(name), nullptr);
}

void TComponent::ValidateRename(TComponent* AComponent, const QString& curName, const QString& newName) const {
  // A change of case alone passes, since the name found would be the component's own. A component
  // not yet owned here passes too, which is why InsertComponent checks for itself.
  if (AComponent && !newName.isEmpty() && !SameText(curName, newName) && AComponent->FOwner == this &&
      FindComponent(newName))
    throw EComponentError(QStringLiteral("A component named %1 already exists").arg(newName));
}

void TComponent::SetName(const QString& newName) {
  if (FName == newName) return;
  // An empty name is allowed and simply leaves the component out of the index.
  if (!newName.isEmpty() && !IsValidIdent(newName))
    throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(newName));
  if (FOwner)
    FOwner->ValidateRename(this, FName, newName);
  else
    ValidateRename(nullptr, FName, newName);
  ChangeName(newName);
}

void TComponent::ChangeName(const QString& newName) {
  if (FOwner) {
    const QString oldKey = FoldName(FName);
    // Removes the key only if it still points to this component. Going from "Edit1" to "EDIT1"
    // removes and inserts the same key. FName changes last, because the old key is made from it.
    if (!FName.isEmpty() && FOwner->FNameIndex.value(oldKey) == this) FOwner->FNameIndex.remove(oldKey);
    if (!newName.isEmpty()) FOwner->FNameIndex.insert(FoldName(newName), this);
  }
  FName = newName;
}

void TComponent::Insert(TComponent* c) {
  FComponents.append(c);
  c->FOwner = this;
  if (!c->FName.isEmpty()) FNameIndex.insert(FoldName(c->FName), c);
  // The count of c covers c and all it owns, so a whole subtree is added to this owner and those
  // above it in one step.
  if (c->FInsertListeners) AddInsertListeners(c->FInsertListeners);
}

void TComponent::Remove(TComponent* c) {
  FComponents.removeOne(c);
  if (!c->FName.isEmpty()) {
    const QString key = FoldName(c->FName);
    if (FNameIndex.value(key) == c) FNameIndex.remove(key);
  }
  c->FOwner = nullptr;
  // Takes the same amount off again, starting at this component because c has already lost its
  // owner pointer.
  if (c->FInsertListeners) AddInsertListeners(-c->FInsertListeners);
}

void TComponent::AddInsertListeners(int delta) {
  for (TComponent* o = this; o; o = o->FOwner) o->FInsertListeners += delta;
}

void TComponent::SetInsertNotification(bool value) {
  // Without this check, setting the same value twice would count the component twice in all its
  // owners.
  if (value == FHearsInserts) return;
  FHearsInserts = value;
  AddInsertListeners(value ? 1 : -1);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // Starts at this component, so it also catches an attempt to own itself. A cycle would make the
  // walks along FOwner endless.
  for (const TComponent* o = this; o; o = o->FOwner)
    if (o == AComponent) throw EComponentError(QStringLiteral("A component cannot own itself or one of its owners"));
  ValidateRename(AComponent, QString(), AComponent->FName);
  if (!AComponent->FName.isEmpty() && FindComponent(AComponent->FName))
    throw EComponentError(QStringLiteral("A component named %1 already exists").arg(AComponent->FName));
  // The old owner is left only after the checks, so a refused insertion changes nothing.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  InsertChild(AComponent);
  if (IsDesigning()) AComponent->SetDesigning(true);
  // Comes last, so listeners find the component already in the list, with its owner and design
  // state set.
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // The rule of DestroyComponents: while this owner is being freed, one of its components that
  // leaves first (a control freeing the controls it parents) is announced only if others asked
  // to hear about it.
  if (!FState.Contains(csDestroying) || AComponent->FState.Contains(csFreeNotification))
    Notification(AComponent, opRemove);
  // The removal follows the notification, so listeners still see the component in its place.
  RemoveChild(AComponent);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  // While the owner itself is being freed, all its components go with it: only one that others
  // asked to hear about is announced to the rest (those that asked are told by its own
  // destructor as well). Announcing every one to every remaining one cost N x N. An owner that
  // stays tells the remaining components of each one that goes.
  const bool ownerGoing = FState.Contains(csDestroying);
  while (!FComponents.isEmpty()) {
    // Takes the last one afresh each round, because freeing a component may remove others. Remove
    // clears its owner pointer first, which keeps its destructor from calling back into
    // RemoveComponent.
    TComponent* c = FComponents.last();
    Remove(c);
    RemoveChild(c);
    if (!ownerGoing || c->FState.Contains(csFreeNotification)) Notification(c, opRemove);
    TObject::Free(c);
  }
}

void TComponent::Notification(TComponent* AComponent, TOperation operation) {
  if (operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // An insertion goes on only to owned components that hear insertions or own one that does.
  if (operation == opInsert && FInsertListeners - (FHearsInserts ? 1 : 0) == 0) return;
  // Owned components may be removed while they are told; walk by index from the end.
  for (qsizetype i = FComponents.size() - 1; i >= 0; --i) {
    // Several may vanish during one call: if five shrink to three while index 4 is told, index 3
    // is past the end and is skipped.
    if (i >= FComponents.size()) continue;
    TComponent* c = FComponents.at(i);
    if (c == AComponent || (operation == opInsert && c->FInsertListeners == 0)) continue;
    c->Notification(AComponent, operation);
  }
}

// The link is mutual, so whichever goes first tells the other and neither keeps a stale pointer.
// Asking twice adds nothing.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (!FFreeNotifies.contains(AComponent)) FFreeNotifies.append(AComponent);
  if (!AComponent->FFreeNotifies.contains(this)) AComponent->FFreeNotifies.append(this);
  FState.Include(csFreeNotification);
  AComponent->FState.Include(csFreeNotification);
}

// Cuts both sides of the link but leaves csFreeNotification set, so a later removal may still be
// announced.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  FFreeNotifies.removeAll(AComponent);
  AComponent->FFreeNotifies.removeAll(this);
}

void TComponent::RemoveFreeNotifications() {
  while (!FFreeNotifies.isEmpty()) {
    // The entry is already off the list here, so the loop ends even if the notification changes
    // the list.
    TComponent* c = FFreeNotifies.takeLast();
    // Forget this component on the other side first: an override of Notification that does
    // not call the inherited one must not leave a dangling entry behind.
    c->FFreeNotifies.removeAll(this);
    c->Notification(this, opRemove);
  }
}

void TComponent::SetSubComponent(bool value) {
  if (value)
    FStyle.Include(csSubComponent);
  else
    FStyle.Exclude(csSubComponent);
}

void TComponent::SetStateFlag(TComponentStateFlag flag, bool on) {
  if (on)
    FState.Include(flag);
  else
    FState.Exclude(flag);
}

// With setChildren false only this component changes; otherwise the value goes down through all
// levels.
void TComponent::SetDesigning(bool value, bool setChildren) {
  SetStateFlag(csDesigning, value);
  if (setChildren)
    for (TComponent* c : FComponents) c->SetDesigning(value, true);
}

void TComponent::SetInline(bool value) { SetStateFlag(csInline, value); }
void TComponent::Loaded() { FState.Exclude(csLoading); }
// A flag, not a counter: after nested calls the first Updated ends the state.
void TComponent::Updating() { FState.Include(csUpdating); }
void TComponent::Updated() { FState.Exclude(csUpdating); }

// Owner, ComponentCount, Components, ComponentState and ComponentStyle are registered with a
// getter alone, so they can only be read through here. A component created with a null AOwner has
// nobody to free it but its creator.
QV_CLASS(TComponent, TPersistent)
  .Factory(ComponentFactory<TComponent>())
  .Constructor("Create", [](TComponent* AOwner) { return new TComponent(AOwner); }).Params({"AOwner"})
  .Property("Name", &TComponent::Name, &TComponent::SetName).Published().Stored(false)
  .Property("Tag", &TComponent::Tag, &TComponent::SetTag).Published().Default(0)
  .Property("Owner", &TComponent::Owner)
  .Property("ComponentCount", &TComponent::ComponentCount)
  .Property("ComponentIndex", &TComponent::ComponentIndex, &TComponent::SetComponentIndex)
  .IndexedProperty("Components", &TComponent::Components).Params({"Index"})
  .Property("ComponentState", &TComponent::ComponentState)
  .Property("ComponentStyle", &TComponent::ComponentStyle)
  .Method("FindComponent", &TComponent::FindComponent).Params({"AName"})
  .Method("InsertComponent", &TComponent::InsertComponent).Params({"AComponent"})
  .Method("RemoveComponent", &TComponent::RemoveComponent).Params({"AComponent"})
  .Method("DestroyComponents", &TComponent::DestroyComponents)
  .Method("FreeNotification", &TComponent::FreeNotification).Params({"AComponent"})
  .Method("RemoveFreeNotification", &TComponent::RemoveFreeNotification).Params({"AComponent"})
QV_END_CLASS
