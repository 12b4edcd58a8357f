#include "platform/typeinfo/rtti.h"

const TPropertyInfo* GetPropInfo(const TObject* obj, const QString& name) {
  if (!obj) throw ETypeInfoError(QStringLiteral("Unknown property: '%1'").arg(name));
  const TPropertyInfo* p = obj->ClassType()->FindProperty(name);
  if (!p) throw ETypeInfoError(QStringLiteral("Unknown property: '%1'").arg(name));
  return p;
}

Variant GetPropValue(const TObject* obj, const QString& name) { return GetPropInfo(obj, name)->GetVariant(obj); }

void SetPropValue(TObject* obj, const QString& name, const Variant& value) {
  GetPropInfo(obj, name)->SetVariant(obj, value);
}

namespace {
const TSetTypeInfo* SetTypeOf(const TPropertyInfo* p) {
  const TSetTypeInfo* s = p->SetType();
  if (!s) throw ETypeInfoError(QStringLiteral("Property %1 is no set").arg(p->Name));
  return s;
}
const TEnumTypeInfo* EnumTypeOf(const TPropertyInfo* p) {
  const TEnumTypeInfo* e = p->EnumType();
  if (!e) throw ETypeInfoError(QStringLiteral("Property %1 is no enumeration").arg(p->Name));
  return e;
}
}  // namespace

QString GetSetProp(const TObject* obj, const QString& name) {
  const TPropertyInfo* p = GetPropInfo(obj, name);
  return SetTypeOf(p)->ToString(quint32(p->GetValue(obj).AsOrdinal()));
}

void SetSetProp(TObject* obj, const QString& name, const QString& members) {
  const TPropertyInfo* p = GetPropInfo(obj, name);
  const quint32 mask = SetTypeOf(p)->FromString(members);
  p->SetValue(obj, TValue::Make(p->Type, Variant(qint64(mask))));
}

QString GetEnumProp(const TObject* obj, const QString& name) {
  const TPropertyInfo* p = GetPropInfo(obj, name);
  return EnumTypeOf(p)->NameOf(p->GetValue(obj).AsOrdinal());
}

void SetEnumProp(TObject* obj, const QString& name, const QString& member) {
  const TPropertyInfo* p = GetPropInfo(obj, name);
  const int ord = EnumTypeOf(p)->ValueOf(member);
  if (ord < 0) throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(member, p->Type->Name()));
  p->SetValue(obj, TValue::Make(p->Type, Variant(qint32(ord))));
}

namespace {
Variant InvokeOn(const TClassInfo* cls, TObject* obj, const QString& name, std::span<Variant> args) {
  const TMethodInfo* m = cls->FindOverload(name, qsizetype(args.size()));
  if (!m) {
    if (cls->FindMethods(name).isEmpty())
      throw ETypeInfoError(QStringLiteral("Method %1 not found in class %2").arg(name, cls->ClassName()));
    throw ETypeInfoError(QStringLiteral("No overload of method %1 takes %2 arguments").arg(name).arg(args.size()));
  }
  return m->InvokeVariant(obj, args);
}
}  // namespace

Variant InvokeMethod(TObject* obj, const QString& name, std::span<Variant> args) {
  if (!obj) throw ETypeInfoError(QStringLiteral("Method %1 needs an instance").arg(name));
  return InvokeOn(obj->ClassType(), obj, name, args);
}

Variant InvokeClassMethod(const TClassInfo* cls, const QString& name, std::span<Variant> args) {
  if (!cls) throw ETypeInfoError(QStringLiteral("Method %1 needs a class").arg(name));
  return InvokeOn(cls, nullptr, name, args);
}

QString GetEnumName(const TTypeInfo* type, int ordinal) {
  const auto* e = dynamic_cast<const TEnumTypeInfo*>(type);
  return e ? e->NameOf(ordinal) : QString();
}

int GetEnumValue(const TTypeInfo* type, const QString& name) {
  const auto* e = dynamic_cast<const TEnumTypeInfo*>(type);
  return e ? e->ValueOf(name) : -1;
}

bool IsBooleanType(const TTypeInfo* type) {
  const auto* e = dynamic_cast<const TEnumTypeInfo*>(type);
  return e && e->IsBoolean();
}
