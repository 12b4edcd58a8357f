/*
 * Stores script member definitions in a list and finds them through a hash from kind and name to
 * list position. The typed Add functions fill in a definition and pass it to the general Add,
 * which alone writes the list and the hash. Constants go to a separate list that the hash does not
 * cover.
 */
#include "scriptapi/registry/member_catalog.h"

namespace {

// The leading digit keeps kinds apart: method "Clear" becomes "1CLEAR" and routine "Clear" becomes
// "0CLEAR", so both can exist.
QString Key(TQvMemberDef::TKind kind, const QString& name) { return QString::number(int(kind)) + name.toUpper(); }

} // namespace

void TQvMemberCatalog::Add(const TQvMemberDef& def) {
  const QString key = Key(def.Kind, def.Name);
  if (auto it = FIndex.constFind(key); it != FIndex.constEnd()) {
    // The replacement keeps the old position, so Count and the other indexes stay valid.
    FDefs[*it] = def;  // a later definition replaces an earlier one
    return;
  }
  // The size before the append is the new element's index, so this must run first.
  FIndex.insert(key, int(FDefs.size()));
  FDefs.append(def);
}

void TQvMemberCatalog::AddRoutine(const QString& name, qint32 argCount, TwsTypeKind resultKind, TMachineProc proc,
                                  const QString& parameterText, const TwsHostClass* resultClass, qint32 defArgCount) {
  TQvMemberDef d;
  d.Kind = TQvMemberDef::mkRoutine;
  d.Name = name;
  d.ArgCount = argCount;
  d.ResultKind = resultKind;
  d.ResultClass = resultClass;
  d.Proc = proc;
  d.IsClassMethod = true;
  d.DefArgCount = defArgCount;
  d.ParameterText = parameterText;
  Add(d);
}

void TQvMemberCatalog::AddMethod(const QString& name, qint32 argCount, TwsTypeKind resultKind, TMachineProc proc,
                                 const QString& parameterText, const TwsHostClass* resultClass, qint32 defArgCount) {
  TQvMemberDef d;
  d.Kind = TQvMemberDef::mkMethod;
  d.Name = name;
  d.ArgCount = argCount;
  d.ResultKind = resultKind;
  d.ResultClass = resultClass;
  d.Proc = proc;
  d.DefArgCount = defArgCount;
  d.ParameterText = parameterText;
  Add(d);
}

void TQvMemberCatalog::AddProperty(const QString& name, TwsTypeKind kind, TMachineProc getter, TMachineProc setter,
                                   const TwsHostClass* propertyClass) {
  TQvMemberDef d;
  d.Kind = TQvMemberDef::mkProperty;
  d.Name = name;
  d.ResultKind = kind;
  d.ResultClass = propertyClass;
  d.Proc = getter;
  d.Setter = setter;
  Add(d);
}

void TQvMemberCatalog::AddConstant(const QString& name, qint32 value) { FConstants.append({name, value}); }

const TQvMemberDef* TQvMemberCatalog::Find(TQvMemberDef::TKind kind, const QString& name) const {
  auto it = FIndex.constFind(Key(kind, name));
  // The pointer refers into the list, so a later Add may invalidate it or change what it shows.
  return it == FIndex.constEnd() ? nullptr : &FDefs[*it];
}
