// Record wrappers: how a host record reaches a script. A script never holds a record itself,
// only an object value that refers to a wrapper holding its own copy of the record.
//
// Who frees a wrapper:
//   - A wrapper the machine makes for a record result or a record variable parameter
//     (ReturnOutputArgValue, SetInputArgValue) is owned by that machine's wrapper pool
//     (`TwsRecordWrappers`). The pool frees the wrappers its run no longer refers to: when
//     the machine's top-level execution ends (the machine's globals, the execution's result
//     and its variable arguments keep theirs), and during a long run once enough new wrappers
//     have piled up, at a point where no host call of that machine is in progress (then every
//     slot of the machine's stacks keeps its wrappers). So reading a record in a loop costs a
//     bounded number of wrappers. Clearing or destroying the machine frees all of them.
//   - A script's "Free" on a wrapper frees it at once, whoever owns it (`TwsRecordWrapper::Free`).
//   - A wrapper made without a pool belongs to its maker.
// A freed wrapper leaves the live-object registry first, so a script still holding its value
// gets a run-time error, never a dangling object. A host that keeps a wrapper's value beyond
// the call (in a host variable or object, or across executions) copies its record instead.
#pragma once

#include "engine/registry/host_bases.h"
#include "platform/rtl/variant.h"
#include "platform/typeinfo/value.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <span>

class TwsRecordWrappers;

// A wrapper object; code holding it through its interface recovers the object.
class TwsRecordWrapper : public IwsInterfacedObject {
public:
  ~TwsRecordWrapper() override;
  TwsRecordWrapper(const TwsRecordWrapper&) = delete;
  TwsRecordWrapper& operator=(const TwsRecordWrapper&) = delete;

  void* GetObjectReference() override { return this; }
  // "TwsRecordWrapper".
  static const TwsHostClass* HostClass();
  // The pool that owns the wrapper; null when none does.
  TwsRecordWrappers* Owner() const { return FOwner; }
  // Destroys `wrapper` (null-safe), taking it out of its pool first.
  static void Free(TwsRecordWrapper* wrapper);

protected:
  // Records the wrapper as a live object of `cls`.
  explicit TwsRecordWrapper(const TwsHostClass* cls);

private:
  friend class TwsRecordWrappers;
  TwsRecordWrappers* FOwner = nullptr;
};

// One record value handled as an object.
class TGenericRecordWrapper : public TwsRecordWrapper {
public:
  // A copy of the record `value` holds. EwsInternalError when it holds no record.
  explicit TGenericRecordWrapper(const TValue& value);
  // A zeroed record of `type` (every field zero). EwsInternalError for no type.
  explicit TGenericRecordWrapper(const TRecordTypeInfo* type);

  // "TGenericRecordWrapper", derived from "TwsRecordWrapper".
  static const TwsHostClass* HostClass();
  // The wrapper a script value refers to; null when it refers to no live record wrapper (no
  // error: the value may be any number).
  static TGenericRecordWrapper* FromVar(const Variant& value);
  // The wrapper a live object is; null for any other object.
  static TGenericRecordWrapper* FromObject(void* object);

  const TRecordTypeInfo* RecordType() const { return FRecordType; }
  // The name of the record type.
  QString RecordTypeName() const;
  const TValue& RecordValue() const { return FRecordValue; }
  // The wrapped record's data: field handlers read and write the fields there.
  void* Rec() { return FRecordValue.RecordData(); }
  const void* Rec() const { return FRecordValue.RecordData(); }
  // The value of the record type's field `name` (ASCII case-insensitive) read from the
  // wrapped data. EwsRuntimeError when the type has no such field.
  TValue FieldValue(const QString& name) const;

private:
  // The type information lives for the whole process, so the wrapper needs no context to
  // keep it alive.
  const TRecordTypeInfo* FRecordType;
  TValue FRecordValue;
};

// The wrappers a machine made, and their freeing (see the top of this file). Not thread-safe:
// the machine's thread only.
class TwsRecordWrappers {
public:
  TwsRecordWrappers() = default;
  ~TwsRecordWrappers();
  TwsRecordWrappers(const TwsRecordWrappers&) = delete;
  TwsRecordWrappers& operator=(const TwsRecordWrappers&) = delete;

  // Takes `wrapper` over (from its previous pool, if any) and returns it.
  TGenericRecordWrapper* Adopt(std::unique_ptr<TGenericRecordWrapper> wrapper);
  int Count() const { return int(FItems.size()); }
  bool Owns(const TwsRecordWrapper* wrapper) const {
    return wrapper && FItems.contains(const_cast<TwsRecordWrapper*>(wrapper));
  }

  // A collection: mark the values that stay, then sweep. A value keeps the wrapper it refers
  // to; arrays keep those of their elements. By-reference values are followed only when
  // `followReferences` is set (their targets must be alive then).
  void Mark(const Variant& value, bool followReferences = false);
  void Mark(std::span<const Variant> values, bool followReferences = false);
  // Frees every wrapper not marked since the last sweep and clears the marks; the number freed.
  int Sweep();
  // Forgets the marks without freeing anything (a collection given up half-way).
  void ClearMarks() { FMarked.clear(); }
  // Frees every wrapper.
  void Clear();

private:
  friend class TwsRecordWrapper;
  void MarkValue(const Variant& value, bool followReferences, int depth);
  void Forget(TwsRecordWrapper* wrapper) {
    FItems.remove(wrapper);
    FMarked.remove(wrapper);
  }
  QSet<TwsRecordWrapper*> FItems;
  QSet<TwsRecordWrapper*> FMarked;
};
