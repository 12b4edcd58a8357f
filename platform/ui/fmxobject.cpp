/*
 * Keeps both ends of the tree link in step: a child's FParent and its entry in the parent's
 * FChildren. Moves go through SetParent, which updates the links first and then calls the hooks,
 * so descendants see the finished state. Reordering shifts an entry within the parent's list.
 */
#include "platform/ui/fmxobject.h"

#include "platform/ui/formtext.h"

TFmxObject::TFmxObject(TComponent* AOwner) : TComponent(AOwner) {}

TFmxObject::~TFmxObject() {
  SetInternalChild(this, false);
  // Children owned elsewhere stay alive but leave the tree; the parent forgets us.
  while (!FChildren.isEmpty()) FChildren.last()->SetParent(nullptr);
  // Unlinks by hand instead of through SetParent; FParent is still set while the parent's hook
  // runs.
  if (FParent) {
    FParent->TakeChild(this);
    FParent->DoRemoveObject(this);
    FParent = nullptr;
  }
}

void TFmxObject::SetParent(TFmxObject* value) {
  if (value == FParent) return;
  // Walks up from the new parent; meeting this object would close a loop. It throws before
  // anything changes, leaving the tree as it was.
  for (TFmxObject* p = value; p; p = p->FParent)
    if (p == this) throw EComponentError(QStringLiteral("Cannot set the parent of %1 to itself or to one of its children").arg(Name()));
  if (FParent) {
    TFmxObject* old = FParent;
    old->TakeChild(this);
    FParent = nullptr;
    old->DoRemoveObject(this);
  }
  FParent = value;
  if (value) {
    value->FChildren.append(this);
    value->DoAddObject(this);
  }
  // Runs once per move, after the hooks of both parents, and also when the new parent is null.
  ParentChanged();
}

void TFmxObject::TakeChild(TFmxObject* child) {
  // From the end: children mostly go last first (freeing, clearing a list).
  const qsizetype i = FChildren.lastIndexOf(child);
  if (i >= 0) FChildren.removeAt(i);
}

TFmxObject* TFmxObject::Children(int index) const {
  if (index < 0 || index >= FChildren.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FChildren[index];
}

void TFmxObject::RemoveObject(TFmxObject* child) {
  if (child && child->FParent == this) child->SetParent(nullptr);
}

int TFmxObject::Index() const { return FParent ? int(FParent->FChildren.indexOf(const_cast<TFmxObject*>(this))) : -1; }

void TFmxObject::SetIndex(int value) {
  if (!FParent) return;
  QList<TFmxObject*>& list = FParent->FChildren;
  // Out of range positions are clamped: among 4 children, 10 becomes 3 and -1 becomes 0.
  value = qBound(0, value, int(list.size()) - 1);
  int cur = Index();
  if (cur == value) return;
  // The others close up: moving the first of A, B, C to 2 gives B, C, A.
  list.move(cur, value);
  FParent->ChildrenOrderChanged();
}

void TFmxObject::BringToFront() {
  if (FParent) SetIndex(int(FParent->FChildren.size()) - 1);
}

void TFmxObject::SendToBack() { SetIndex(0); }

QV_CLASS(TFmxObject, TComponent)
  .Factory(ComponentFactory<TFmxObject>())
  .Property("Parent", &TFmxObject::Parent, &TFmxObject::SetParent)
  .Property("ChildrenCount", &TFmxObject::ChildrenCount)
  .IndexedProperty("Children", &TFmxObject::Children).Params({"Index"})
  .Property("Index", &TFmxObject::Index, &TFmxObject::SetIndex)
  .Method("AddObject", &TFmxObject::AddObject).Params({"AObject"})
  .Method("RemoveObject", &TFmxObject::RemoveObject).Params({"AObject"})
  .Method("BringToFront", &TFmxObject::BringToFront)
  .Method("SendToBack", &TFmxObject::SendToBack)
QV_END_CLASS
