// TFmxObject: a component that also sits in a visual tree. The parent (who shows it) is
// distinct from the owner (who frees it); the children are kept in child order, which is
// also the z-order of controls (first is bottom-most).
#pragma once

#include "platform/component/component.h"

class TFmxObject : public TComponent {
  QV_OBJECT(TFmxObject)
  explicit TFmxObject(TComponent* AOwner = nullptr);
  ~TFmxObject() override;

  TFmxObject* Parent() const { return FParent; }
  // Moves this object under `value` (null takes it out of the tree). EComponentError when
  // the new parent is the object itself or one of its children.
  void SetParent(TFmxObject* value);

  int ChildrenCount() const { return int(FChildren.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. ChildrenCount-1.
  TFmxObject* Children(int index) const;
  void AddObject(TFmxObject* child) { child->SetParent(this); }
  void RemoveObject(TFmxObject* child);
  // Position among the parent's children (-1 without parent); setting it reorders.
  int Index() const;
  void SetIndex(int value);
  void BringToFront();
  void SendToBack();
  // True for controls (a check the layout makes for every child, cheaper than a cast).
  bool IsControl() const { return FIsControl; }

protected:
  // Hooks for descendants: a child came, went, or changed its place.
  virtual void DoAddObject(TFmxObject*) {}
  virtual void DoRemoveObject(TFmxObject*) {}
  virtual void ChildrenOrderChanged() {}
  // This object's parent changed (already set when called).
  virtual void ParentChanged() {}

  bool FIsControl = false;  // set while a TControl is constructed and alive

private:
  void TakeChild(TFmxObject* child);

  TFmxObject* FParent = nullptr;
  QList<TFmxObject*> FChildren;
};
