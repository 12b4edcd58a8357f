/*
 * Holds one typed value and converts it to and from Variant. FromVariant picks the conversion by
 * the kind of the target type and raises an exception when the value does not fit; ToVariant goes
 * the other way. Objects, classes and records have no plain Variant form, so they pass through a
 * process-wide set of replaceable callbacks, with built-in fallbacks for objects and classes.
 * Plain data, object, class and method values are copied member by member, while a record is an
 * owned heap copy that is cloned and destroyed through its type's operations.
 */
#include "platform/typeinfo/value.h"

#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/object.h"
#include "platform/typeinfo/typeof.h"

#include <QSet>
#include <mutex>

// ---- the bridge ----
namespace {
// Objects the default bridge has handed out; forgotten when they begin to be destroyed.
struct HandedOut {
  std::mutex Lock;
  QSet<const TObject*> Objects;
  int HookId = 0;
};
// Created on first use and never freed, so the destruction hook can still use it for objects that
// die late in the process.
HandedOut& Handed() {
  static HandedOut* h = [] {
    auto* x = new HandedOut;
    // Dropping the address at destruction keeps an old number from matching a new object that
    // happens to get the same memory, until that one is handed out itself.
    x->HookId = AddDestructionHook([x](const TObject* o) {
      std::lock_guard g(x->Lock);
      x->Objects.remove(o);
    });
    return x;
  }();
  return *h;
}

// The number is the object's address, and null becomes 0. Ownership does not move, and handing out
// the same object twice leaves one entry in the set.
Variant DefaultObjectToVariant(TObject* obj) {
  if (!obj) return Variant(qint64(0));
  HandedOut& h = Handed();
  std::lock_guard g(h.Lock);
  h.Objects.insert(obj);
  return Variant(qint64(reinterpret_cast<quintptr>(obj)));
}

// Reverses DefaultObjectToVariant. The number is only compared with the recorded addresses and is
// not dereferenced here, so an arbitrary integer ends in EInvalidCast instead of a wild pointer.
TObject* DefaultVariantToObject(const Variant& v) {
  const qint64 id = VarToInt64(v);
  if (id == 0) return nullptr;
  auto* obj = reinterpret_cast<TObject*>(quintptr(id));
  HandedOut& h = Handed();
  std::lock_guard g(h.Lock);
  if (!h.Objects.contains(obj)) throw EInvalidCast(QStringLiteral("The value %1 is no live object").arg(id));
  return obj;
}

struct BridgeHolder {
  std::mutex Lock;
  TValueBridge Bridge;
};
BridgeHolder& Holder() {
  static BridgeHolder* b = new BridgeHolder;
  return *b;
}
// Returns a copy, so the callbacks run after the lock is released and may themselves convert
// values or call SetValueBridge without deadlocking.
TValueBridge CurrentBridge() {
  BridgeHolder& b = Holder();
  std::lock_guard g(b.Lock);
  return b.Bridge;
}

bool IsNullish(const Variant& v) { return VarIsEmpty(v) || VarIsNull(v); }
}  // namespace

// Swaps under the lock and returns the previous bridge, which lets a caller put it back later.
TValueBridge SetValueBridge(TValueBridge bridge) {
  BridgeHolder& b = Holder();
  std::lock_guard g(b.Lock);
  std::swap(b.Bridge, bridge);
  return bridge;
}

// ---- value semantics ----
TValue::TValue(const TValue& o)
    : FType(o.FType), FVar(o.FVar), FObject(o.FObject), FClass(o.FClass), FMethod(o.FMethod) {
  // FRecord is set only when FType is a record type, which is what makes this cast valid.
  if (o.FRecord) FRecord = static_cast<const TRecordTypeInfo*>(FType)->Operations().Clone(o.FRecord);
}

TValue::TValue(TValue&& o) noexcept
    : FType(o.FType), FVar(std::move(o.FVar)), FObject(o.FObject), FClass(o.FClass), FMethod(o.FMethod),
      FRecord(std::exchange(o.FRecord, nullptr)) {}

TValue& TValue::operator=(const TValue& o) {
  if (this != &o) {
    // Cloning first means that an exception from the record's Clone leaves this value unchanged.
    TValue copy(o);
    *this = std::move(copy);
  }
  return *this;
}

TValue& TValue::operator=(TValue&& o) noexcept {
  if (this != &o) {
    // Must come before FType is overwritten, because the old record has to be destroyed with the
    // operations of its own type.
    Reset();
    FType = o.FType;
    FVar = std::move(o.FVar);
    FObject = o.FObject;
    FClass = o.FClass;
    FMethod = o.FMethod;
    // Nulling the source leaves exactly one owner; otherwise both destructors would destroy the
    // same record.
    FRecord = std::exchange(o.FRecord, nullptr);
  }
  return *this;
}

TValue::~TValue() { Reset(); }

// Frees only the record and keeps FType and the other members, so calling it again does nothing.
void TValue::Reset() noexcept {
  if (FRecord) static_cast<const TRecordTypeInfo*>(FType)->Operations().Destroy(FRecord);
  FRecord = nullptr;
}

TTypeKind TValue::Kind() const { return FType ? FType->Kind() : TTypeKind::tkNone; }

// Stores the variant unchecked; the caller must pass one that already suits the type. FromVariant
// is the converting way in.
TValue TValue::Make(const TTypeInfo* type, Variant v) {
  TValue out;
  out.FType = type;
  out.FVar = std::move(v);
  return out;
}
TValue TValue::FromObject(const TTypeInfo* type, TObject* obj) {
  TValue out;
  out.FType = type;
  out.FObject = obj;
  return out;
}
TValue TValue::FromClass(const TTypeInfo* type, const TClassInfo* cls) {
  TValue out;
  out.FType = type;
  out.FClass = cls;
  return out;
}
TValue TValue::FromMethod(const TTypeInfo* type, TMethod m) {
  TValue out;
  out.FType = type;
  out.FMethod = m;
  return out;
}
// The result owns its own record: a clone of data, or a zeroed one when data is null.
TValue TValue::FromRecord(const TRecordTypeInfo* type, const void* data) {
  TValue out;
  out.FType = type;
  out.FRecord = data ? type->Operations().Clone(data) : type->Operations().CreateZeroed();
  return out;
}

// ---- reading ----
qint64 TValue::AsOrdinal() const {
  // An object reads as its address, since its FVar stays empty and would otherwise give 0.
  if (FType && FType->Kind() == TTypeKind::tkClass) return qint64(reinterpret_cast<quintptr>(FObject));
  if (VarIsEmpty(FVar)) return 0;
  return VarToInt64(FVar);
}
double TValue::AsFloat() const { return VarIsEmpty(FVar) ? 0.0 : VarToDouble(FVar); }
QString TValue::AsString() const { return VarToStr(FVar); }
bool TValue::AsBoolean() const {
  if (VarIsEmpty(FVar)) return false;
  // Text is interpreted by VarToBool; anything else is true when it differs from 0, so 2 and -1
  // both count as true.
  if (VarIsStr(FVar)) return VarToBool(FVar);
  return VarCompare(FVar, Variant(0)) != vrEqual;
}

// ---- conversions ----
TValue TValue::FromVariant(const TTypeInfo* target, const Variant& value) {
  const Variant v = VarDeref(value);
  if (!target) return Make(BuiltinTypes::Variant(), v);
  switch (target->Kind()) {
    case TTypeKind::tkClass: {
      const auto* cls = static_cast<const TClassInfo*>(target);
      TObject* obj = nullptr;
      if (!IsNullish(v)) {
        const TValueBridge b = CurrentBridge();
        obj = b.VariantToObject ? b.VariantToObject(v) : DefaultVariantToObject(v);
      }
      // A null object skips this check and is accepted for every class type.
      if (obj && !obj->InheritsFrom(cls)) qv_typeinfo_detail::RaiseInvalidCast(obj->ClassName(), cls);
      return FromObject(target, obj);
    }
    case TTypeKind::tkClassRef: {
      const TClassInfo* cls = nullptr;
      if (!IsNullish(v)) {
        const TValueBridge b = CurrentBridge();
        // Text is looked up as a class name even when a bridge is installed. Without a class
        // callback, other values are turned into text and looked up the same way.
        if (b.VariantToClass && !VarIsStr(v)) cls = b.VariantToClass(v);
        else {
          cls = GetClass(VarToStr(v));
          if (!cls) throw EInvalidCast(QStringLiteral("%1 is no class").arg(VarToStr(v)));
        }
      }
      const TClassInfo* base = static_cast<const TClassRefTypeInfo*>(target)->BaseClass();
      if (cls && base && !cls->InheritsFrom(base)) qv_typeinfo_detail::RaiseInvalidCast(cls->ClassName(), base);
      return FromClass(target, cls);
    }
    case TTypeKind::tkEnumeration: {
      const auto* e = static_cast<const TEnumTypeInfo*>(target);
      if (e->IsBoolean()) {
        // Borrows AsBoolean through a temporary value, so 5 is stored as True and not rejected by
        // a range check.
        TValue t = Make(target, v);
        return Make(target, Variant(t.AsBoolean()));
      }
      qint64 ord;
      if (VarIsStr(v)) {
        // A member name wins; only then is the text read as a number, so " 2 " gives ordinal 2.
        // "-1" parses too but fails the range check below.
        ord = e->ValueOf(VarToStr(v));
        if (ord < 0) {
          bool ok = false;
          ord = VarToStr(v).trimmed().toLongLong(&ok);
          if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(VarToStr(v), e->Name()));
        }
      } else {
        ord = VarIsEmpty(v) ? 0 : VarToInt64(v);
      }
      if (!e->InRange(ord)) qv_typeinfo_detail::RaiseRange(ord, e);
      return Make(target, Variant(qint32(ord)));
    }
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: {
      const auto* o = static_cast<const TOrdinalTypeInfo*>(target);
      qint64 n;
      // A single character stands for its code in character types: "7" gives 55 there but 7 in an
      // integer type.
      if (target->Kind() != TTypeKind::tkInteger && VarIsStr(v) && VarToStr(v).size() == 1)
        n = VarToStr(v).at(0).unicode();
      else
        n = VarIsEmpty(v) ? 0 : VarToInt64(v);
      // For a 32-bit unsigned type -1 becomes 4294967295 and passes the check. The error reports
      // n, the number the caller gave.
      const qint64 m = o->FromSigned(n);
      if (!o->InRange(m)) qv_typeinfo_detail::RaiseRange(n, o);
      return Make(target, Variant(m));
    }
    case TTypeKind::tkInt64: {
      const auto* o = dynamic_cast<const TOrdinalTypeInfo*>(target);
      // Unsigned values keep a quint64 variant, which ToVariant and Unbox recognise by varUInt64.
      // The cast is dynamic because a tkInt64 description need not be an ordinal one; signed
      // storage is then used.
      if (o && o->OrdType() == TOrdType::otUQWord) return Make(target, Variant(quint64(VarIsEmpty(v) ? 0 : VarToUInt64(v))));
      return Make(target, Variant(qint64(VarIsEmpty(v) ? 0 : VarToInt64(v))));
    }
    case TTypeKind::tkSet: {
      const auto* s = static_cast<const TSetTypeInfo*>(target);
      quint32 mask = 0;
      if (VarIsArray(v)) {
        const qint32 lo = VarArrayLowBound(v, 1), hi = VarArrayHighBound(v, 1);
        for (qint32 i = lo; i <= hi; ++i) {
          const Variant item = VarArrayGet(v, {i});
          // Items are members, not masks: the number 3 is passed on as the text "3". Repeated
          // members merge through the OR.
          mask |= VarIsStr(item) ? s->FromString(VarToStr(item)) : s->FromString(QString::number(VarToInt(item)));
        }
      } else if (VarIsStr(v)) {
        const QString text = VarToStr(v).trimmed();
        bool numeric = false;
        const qint64 n = text.toLongLong(&numeric);
        // Numeric text outside an array is a whole mask, so "5" sets bits 0 and 2.
        mask = numeric ? quint32(n) : s->FromString(text);
      } else if (!IsNullish(v)) {
        mask = quint32(VarToInt(v));
      }
      // Cuts the mask to the set's byte size: 0x1FF in a one-byte set becomes 0xFF. Four-byte sets
      // need no cut.
      if (s->Size() == 1) mask &= 0xFFu;
      else if (s->Size() == 2) mask &= 0xFFFFu;
      return Make(target, Variant(qint64(mask)));
    }
    case TTypeKind::tkFloat: {
      // Date types read texts as dates ("21.12.2026 10:00"), other floats as numbers.
      const QString tn = FoldName(target->Name());
      const bool isDate = tn == u"tdatetime" || tn == u"tdate" || tn == u"ttime";
      const double d = VarIsEmpty(v) ? 0.0 : isDate ? VarToDateTime(v) : VarToDouble(v);
      // Rounding to float here makes the stored value equal to what a Single can hold: 0.1 becomes
      // about 0.1000000015.
      return Make(target, Variant(static_cast<const TFloatTypeInfo*>(target)->FloatType() == TFloatType::ftSingle ? double(float(d)) : d));
    }
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkUString:
      return Make(target, Variant(VarToStr(v)));
    case TTypeKind::tkWString:
      return Make(target, Variant::FromString(VarToStr(v), varOleStr));
    case TTypeKind::tkVariant:
      return Make(target, v);
    case TTypeKind::tkMethod:
      // Only an empty or null variant converts, and it gives an unassigned method.
      if (!IsNullish(v)) throw EInvalidCast(QStringLiteral("A %1 value cannot be converted to %2").arg(VarTypeAsText(VarType(v)), target->Name()));
      return FromMethod(target, TMethod{});
    case TTypeKind::tkRecord: {
      const auto* r = static_cast<const TRecordTypeInfo*>(target);
      // The bridge fills this zeroed record in place. If it refuses or is absent, the exception
      // below unwinds and the destructor of out frees the record.
      TValue out = FromRecord(r, nullptr);
      if (IsNullish(v)) return out;
      const TValueBridge b = CurrentBridge();
      if (b.VariantToRecord && b.VariantToRecord(v, r, out.FRecord)) return out;
      throw EInvalidCast(QStringLiteral("A %1 value cannot be converted to %2").arg(VarTypeAsText(VarType(v)), target->Name()));
    }
    case TTypeKind::tkDynArray: {
      const auto* a = static_cast<const TDynArrayTypeInfo*>(target);
      if (IsNullish(v)) return Make(target, Variant());
      if (!VarIsArray(v)) throw EInvalidCast(QStringLiteral("A %1 value cannot be converted to %2").arg(VarTypeAsText(VarType(v)), target->Name()));
      QList<Variant> items;
      const qint32 lo = VarArrayLowBound(v, 1), hi = VarArrayHighBound(v, 1);
      // Each element is converted to the element type and back to a variant, so one bad element
      // fails the whole array.
      for (qint32 i = lo; i <= hi; ++i) items.append(FromVariant(a->ElementType(), VarArrayGet(v, {i})).ToVariant());
      // An empty array is stored as an empty variant, the same form a null input gets above.
      return Make(target, items.isEmpty() ? Variant() : VarArrayOf(std::span<const Variant>(items)));
    }
    default:
      throw EInvalidCast(QStringLiteral("A %1 value cannot be converted to %2").arg(VarTypeAsText(VarType(v)), target->Name()));
  }
}

Variant TValue::ToVariant() const {
  switch (Kind()) {
    case TTypeKind::tkNone: return FVar;
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkSet: return Variant(AsOrdinal());
    case TTypeKind::tkEnumeration:
      if (static_cast<const TEnumTypeInfo*>(FType)->IsBoolean()) return Variant(AsBoolean());
      return Variant(AsOrdinal());
    case TTypeKind::tkInt64:
      // Returned as it is, because values above 9223372036854775807 do not fit the signed result
      // of AsOrdinal.
      if (FVar.VType() == varUInt64) return FVar;
      return Variant(AsOrdinal());
    case TTypeKind::tkFloat: return Variant(AsFloat());
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkUString: return Variant(AsString());
    case TTypeKind::tkWString: return Variant::FromString(AsString(), varOleStr);
    case TTypeKind::tkVariant:
    case TTypeKind::tkDynArray: return FVar;
    case TTypeKind::tkClass: {
      const TValueBridge b = CurrentBridge();
      // The bridge also receives null objects and chooses their form; the fallback turns them into
      // 0.
      return b.ObjectToVariant ? b.ObjectToVariant(FObject) : DefaultObjectToVariant(FObject);
    }
    case TTypeKind::tkClassRef: {
      const TValueBridge b = CurrentBridge();
      if (b.ClassToVariant) return b.ClassToVariant(FClass);
      // The class name can be read back by FromVariant through GetClass, and Null reads back as no
      // class.
      return FClass ? Variant(FClass->ClassName()) : Variant::Null();
    }
    case TTypeKind::tkRecord: {
      const TValueBridge b = CurrentBridge();
      // Without a record callback the contents are not carried over and the result is Null.
      return b.RecordToVariant ? b.RecordToVariant(*this) : Variant::Null();
    }
    // Method values land here, so even an assigned event becomes Null.
    default: return Variant::Null();
  }
}
