// The component model: TPersistent and TComponent.
//
// A component has an owner, distinct from any visual parent: the owner frees the components
// it owns (last inserted first) when it is destroyed. Names are unique among the components
// of one owner (ASCII case-insensitive) and must be identifiers (or empty). Components that
// hold references to others ask for free notification and hear `Notification(x, opRemove)`
// when x goes away; the owner's components hear about removals in the owner, and about
// insertions when they ask to (`SetInsertNotification`): the owner itself always hears both.
#pragma once

#include "platform/typeinfo/builder.h"

#include <QHash>
#include <QList>

QV_DECLARE_EXCEPTION(EComponentError, Exception);

enum TComponentStateFlag {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance,
};
QV_ENUM(TComponentStateFlag, "csLoading", "csReading", "csWriting", "csDestroying", "csDesigning", "csAncestor",
        "csUpdating", "csFixups", "csFreeNotification", "csInline", "csDesignInstance")
using TComponentState = TSet<TComponentStateFlag>;
QV_SET(TComponentState, TComponentStateFlag)

enum TComponentStyleFlag { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
QV_ENUM(TComponentStyleFlag, "csInheritable", "csCheckPropAvail", "csSubComponent", "csTransient")
using TComponentStyle = TSet<TComponentStyleFlag>;
QV_SET(TComponentStyle, TComponentStyleFlag)

enum TOperation { opInsert, opRemove };
QV_ENUM(TOperation, "opInsert", "opRemove")

class TPersistent : public TObject {
  QV_OBJECT(TPersistent)
  // Copies `source` into this object; EConvertError "Cannot assign a %s to a %s" when
  // neither side knows how.
  virtual void Assign(const TPersistent* source);
  // The name a designer shows for the object (the class name by default).
  virtual QString GetNamePath() const;

protected:
  // Copies this object into `dest`; the default raises the assignment error.
  virtual void AssignTo(TPersistent* dest) const;
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

class TComponent : public TPersistent {
  QV_OBJECT(TComponent)
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const QString& Name() const { return FName; }
  // EComponentError "'%s' is not a valid component name" or "A component named %s already
  // exists"; the name is unchanged then.
  virtual void SetName(const QString& newName);
  qint64 Tag() const { return FTag; }
  void SetTag(qint64 value) { FTag = value; }

  // The owned components, in insertion order.
  int ComponentCount() const { return int(FComponents.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. ComponentCount-1.
  TComponent* Components(int index) const;
  // Position among the owner's components (-1 without owner); setting it moves the component.
  int ComponentIndex() const;
  void SetComponentIndex(int value);
  // The owned component of that name (ASCII case-insensitive), or null. Hash lookup.
  TComponent* FindComponent(const QString& name) const;

  // Makes this component own `AComponent` (taking it from its previous owner). EComponentError
  // when the name is taken here, or when it would own itself or one of its owners.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component, last first.
  void DestroyComponents();

  // `AComponent` hears Notification(this, opRemove) when this component is destroyed (and
  // this one when AComponent is). Components of one owner hear of each other anyway.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  // Whether this component hears Notification(x, opInsert) for components inserted into an
  // owner above it (its owner, that one's owner, ...). Off by default: telling every owned
  // component of every insertion made filling an owner of N components cost N x N calls.
  void SetInsertNotification(bool value);
  bool InsertNotification() const { return FHearsInserts; }

  TComponentState ComponentState() const { return FState; }
  TComponentStyle ComponentStyle() const { return FStyle; }
  bool IsLoading() const { return FState.Contains(csLoading); }
  bool IsDesigning() const { return FState.Contains(csDesigning); }
  // Sub-components are written with their owner's properties, not as children.
  void SetSubComponent(bool value);
  // Sets the designing flag, on the owned components too when `setChildren`.
  void SetDesigning(bool value, bool setChildren = true);
  void SetInline(bool value);
  // Readers set csLoading/csReading while they fill a component and call Loaded at the end.
  void SetStateFlag(TComponentStateFlag flag, bool on);
  virtual void Loaded();
  void Updating();
  void Updated();
  // Marks this component and its owned components as being destroyed.
  void Destroying();

  QString GetNamePath() const override { return FName; }
  void BeforeDestruction() override;

  // Reacts to the insertion or removal of `AComponent`; the default forgets a removed
  // component's free notification and passes the news to the owned components.
  virtual void Notification(TComponent* AComponent, TOperation operation);

protected:
  // Checks that `AComponent` (owned here) may be renamed from `curName` to `newName`.
  virtual void ValidateRename(TComponent* AComponent, const QString& curName, const QString& newName) const;
  // Hooks for descendants that hold extra state per owned component.
  virtual void InsertChild(TComponent*) {}
  virtual void RemoveChild(TComponent*) {}

private:
  void Insert(TComponent* c);
  void Remove(TComponent* c);
  void ChangeName(const QString& newName);
  void RemoveFreeNotifications();
  void AddInsertListeners(int delta);

  TComponent* FOwner = nullptr;
  QString FName;
  qint64 FTag = 0;
  QList<TComponent*> FComponents;
  QHash<QString, TComponent*> FNameIndex;  // folded name -> owned component
  QList<TComponent*> FFreeNotifies;
  TComponentState FState;
  TComponentStyle FStyle;
  bool FHearsInserts = false;
  int FInsertListeners = 0;  // this component and those it owns, at any depth, that hear insertions
};

// "TComponentClass": a class reference whose classes derive from TComponent (a class name
// converts to it through the class registry).
const TClassRefTypeInfo* ComponentClassType();

// The owner argument of a factory as a component: null stays null, a non-component owner is
// EComponentError.
TComponent* AsComponentOwner(TObject* owner);

// The virtual constructor of a component class, for `.Factory(...)` in its description.
template <class T>
TClassInfo::Factory ComponentFactory() {
  return [](TObject* owner) -> TObject* { return new T(AsComponentOwner(owner)); };
}
