#include "platform/typeinfo/members.h"

#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/object.h"

#include <vector>

TTypeKind TPropertyInfo::Kind() const { return Type ? Type->Kind() : TTypeKind::tkNone; }

const TClassInfo* TPropertyInfo::PropertyClass() const {
  return Kind() == TTypeKind::tkClass ? static_cast<const TClassInfo*>(Type) : nullptr;
}
const TEnumTypeInfo* TPropertyInfo::EnumType() const { return dynamic_cast<const TEnumTypeInfo*>(Type); }
const TSetTypeInfo* TPropertyInfo::SetType() const { return dynamic_cast<const TSetTypeInfo*>(Type); }

bool TPropertyInfo::IsStored(const TObject* self) const { return StoredFn ? StoredFn(self) : Stored; }

namespace {
void CheckIndex(const TPropertyInfo& p, size_t count) {
  const size_t expected = p.IsIndexed ? size_t(p.IndexParams.size()) : 0;
  if (count != expected)
    throw ETypeInfoError(QStringLiteral("Property %1 takes %2 index arguments, not %3").arg(p.Name).arg(expected).arg(count));
}
void CheckSelf(const void* self, const QString& what, const QString& name) {
  if (!self) throw ETypeInfoError(QStringLiteral("%1 %2 needs an instance").arg(what, name));
}
}  // namespace

TValue TPropertyInfo::GetValue(const TObject* self, std::span<const TValue> index) const {
  if (!Read) throw ETypeInfoError(QStringLiteral("Property %1 is write-only").arg(Name));
  CheckSelf(self, QStringLiteral("Property"), Name);
  CheckIndex(*this, index.size());
  return Read(self, index);
}

void TPropertyInfo::SetValue(TObject* self, const TValue& value, std::span<const TValue> index) const {
  if (!Write) throw ETypeInfoError(QStringLiteral("Property %1 is read-only").arg(Name));
  CheckSelf(self, QStringLiteral("Property"), Name);
  CheckIndex(*this, index.size());
  Write(self, index, value);
}

namespace {
std::vector<TValue> ConvertIndex(const TPropertyInfo& p, std::span<const Variant> index) {
  CheckIndex(p, index.size());
  std::vector<TValue> out;
  out.reserve(index.size());
  for (size_t i = 0; i < index.size(); ++i) out.push_back(TValue::FromVariant(p.IndexParams[qsizetype(i)].Type, index[i]));
  return out;
}
}  // namespace

Variant TPropertyInfo::GetVariant(const TObject* self, std::span<const Variant> index) const {
  const std::vector<TValue> idx = ConvertIndex(*this, index);
  return GetValue(self, idx).ToVariant();
}

void TPropertyInfo::SetVariant(TObject* self, const Variant& value, std::span<const Variant> index) const {
  if (!Write) throw ETypeInfoError(QStringLiteral("Property %1 is read-only").arg(Name));
  const std::vector<TValue> idx = ConvertIndex(*this, index);
  SetValue(self, TValue::FromVariant(Type, value), idx);
}

// ---- methods ----
QList<int> TMethodInfo::ByRefIndexes() const {
  QList<int> out;
  for (int i = 0; i < Params.size(); ++i)
    if (Params[i].IsByRef()) out.append(i);
  return out;
}

TValue TMethodInfo::DoInvoke(void* self, bool haveSelf, std::span<TValue> args) const {
  if (qsizetype(args.size()) != Params.size())
    throw ETypeInfoError(QStringLiteral("Method %1 takes %2 arguments, not %3").arg(Name).arg(Params.size()).arg(args.size()));
  if (!IsClassMethod && !IsConstructor && !haveSelf) CheckSelf(nullptr, QStringLiteral("Method"), Name);
  if (!Call) throw ETypeInfoError(QStringLiteral("Method %1 cannot be called").arg(Name));
  return Call(IsClassMethod || IsConstructor ? nullptr : self, args);
}

TValue TMethodInfo::Invoke(TObject* self, std::span<TValue> args) const {
  return DoInvoke(static_cast<void*>(self), self != nullptr, args);
}

TValue TMethodInfo::InvokeOnRecord(void* record, std::span<TValue> args) const {
  return DoInvoke(record, record != nullptr, args);
}

Variant TMethodInfo::InvokeVariant(TObject* self, std::span<Variant> args) const {
  if (qsizetype(args.size()) != Params.size())
    throw ETypeInfoError(QStringLiteral("Method %1 takes %2 arguments, not %3").arg(Name).arg(Params.size()).arg(args.size()));
  std::vector<TValue> typed;
  typed.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) typed.push_back(TValue::FromVariant(Params[qsizetype(i)].Type, args[i]));
  TValue result = Invoke(self, typed);
  for (size_t i = 0; i < args.size(); ++i) {
    if (!Params[qsizetype(i)].IsByRef()) continue;
    const Variant back = typed[i].ToVariant();
    if (args[i].IsByRef())
      VarAssignThroughRef(args[i], back);
    else
      args[i] = back;
  }
  if (!ReturnType && !IsConstructor) return Variant();
  return result.ToVariant();
}

// ---- fields ----
TValue TFieldInfo::GetValue(const TObject* self) const {
  CheckSelf(self, QStringLiteral("Field"), Name);
  return Read(static_cast<const void*>(self));
}
void TFieldInfo::SetValue(TObject* self, const TValue& value) const {
  CheckSelf(self, QStringLiteral("Field"), Name);
  Write(static_cast<void*>(self), value);
}
TValue TFieldInfo::GetRecordField(const void* record) const {
  CheckSelf(record, QStringLiteral("Field"), Name);
  return Read(record);
}
void TFieldInfo::SetRecordField(void* record, const TValue& value) const {
  CheckSelf(record, QStringLiteral("Field"), Name);
  Write(record, value);
}
