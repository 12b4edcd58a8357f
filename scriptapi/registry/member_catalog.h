#pragma once
// The member catalogue: definitions of global routines, global-object methods and
// properties and constants, keyed by name, that the feature files of the script API supply.
// The registration reads it in the fixed order of its own directory, so where a definition
// is written does not change the order scripts see; a directory name without a definition
// is registered as a stand-in that raises "<name> is not available yet".

#include "engine/values/type_kinds.h"
#include "engine/vm/machine_proc.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class TwsHostClass;
class TwsVirtualMachine;

// A host callback made from a plain function: QvProc<&F>().
template <void (*F)(TwsVirtualMachine*)>
TMachineProc QvProc() {
  return TMachineProc{[](void*, TwsVirtualMachine* m) { F(m); }, nullptr};
}

struct TQvMemberDef {
  enum TKind : quint8 { mkRoutine, mkMethod, mkProperty };
  TKind Kind = mkMethod;
  QString Name;
  qint32 ArgCount = 0;
  // Result kind of a routine or method; the kind of a property.
  TwsTypeKind ResultKind = tkNone;
  // Class of an object result or object property.
  const TwsHostClass* ResultClass = nullptr;
  // The callback; the getter of a property.
  TMachineProc Proc;
  // The setter of a property (unassigned: read-only).
  TMachineProc Setter;
  bool IsClassMethod = false;
  // Trailing arguments that may be left out; -1: all of them.
  qint32 DefArgCount = -1;
  // "AName:Type; BName:Type=Default".
  QString ParameterText;

  qint32 OptionalCount() const { return DefArgCount < 0 ? ArgCount : DefArgCount; }
};

class TQvMemberCatalog {
public:
  // A global routine (class-level; every argument optional unless `defArgCount` says less).
  void AddRoutine(const QString& name, qint32 argCount, TwsTypeKind resultKind, TMachineProc proc,
                  const QString& parameterText = QString(), const TwsHostClass* resultClass = nullptr,
                  qint32 defArgCount = -1);
  // A method of the global object's class (instance method).
  void AddMethod(const QString& name, qint32 argCount, TwsTypeKind resultKind, TMachineProc proc,
                 const QString& parameterText = QString(), const TwsHostClass* resultClass = nullptr,
                 qint32 defArgCount = -1);
  // A property of the global object's class (no index, instance property).
  void AddProperty(const QString& name, TwsTypeKind kind, TMachineProc getter, TMachineProc setter = {},
                   const TwsHostClass* propertyClass = nullptr);
  // A 32-bit constant of the system library, kept in order of addition.
  void AddConstant(const QString& name, qint32 value);
  void Add(const TQvMemberDef& def);

  // Case-insensitive; null when the catalogue has no such definition.
  const TQvMemberDef* Find(TQvMemberDef::TKind kind, const QString& name) const;
  const QList<QPair<QString, qint32>>& Constants() const { return FConstants; }
  int Count() const { return int(FDefs.size()); }

private:
  QList<TQvMemberDef> FDefs;
  QHash<QString, int> FIndex;  // kind digit + upper-cased name
  QList<QPair<QString, qint32>> FConstants;
};
