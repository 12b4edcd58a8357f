// TTypeOf<T>: the host type description of a C++ type, and boxing into / out of TValue.
//
//   TTypeOf<T>::Get()        the description
//   TTypeOf<T>::Box(v)       a TValue of that type
//   TTypeOf<T>::Unbox(tv)    back to T (EInvalidCast / ERangeError when it does not fit)
//
// Built in: the integer types, bool, QChar, float, double, QString, Variant, TMethod and the
// event types derived from it, pointers to TObject classes, `const TClassInfo*` (TClass),
// `TSet<E>` and `QList<T>`. Enumerations are declared with QV_ENUM next to the enum, records
// with QV_DECLARE_RECORD (and described with QV_RECORD, builder.h), sets may be named with
// QV_SET.
#pragma once

#include "platform/typeinfo/object.h"

#include <QChar>
#include <QList>
#include <initializer_list>
#include <type_traits>

template <class T, class Enable = void>
struct TTypeOf;  // not described: declare the type (QV_ENUM, QV_DECLARE_RECORD, QV_OBJECT)

namespace qv_typeinfo_detail {
const TEnumTypeInfo* MakeEnum(const QString& name, QStringList names);
const TSetTypeInfo* MakeSet(const QString& name, const TOrdinalTypeInfo* element);
const TDynArrayTypeInfo* MakeDynArray(const TTypeInfo* element);
const TTypeInfo* IntegerType(bool isSigned, int size);
[[noreturn]] void RaiseInvalidCast(const QString& from, const TTypeInfo* to);
[[noreturn]] void RaiseRange(qint64 value, const TTypeInfo* type);
qint64 CheckedOrdinal(const TValue& v, const TTypeInfo* type);
}  // namespace qv_typeinfo_detail

// ---- integers ----
template <class T>
struct TTypeOf<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                                   !std::is_same_v<T, char16_t> && !std::is_same_v<T, wchar_t>>> {
  static const TTypeInfo* Get() { return qv_typeinfo_detail::IntegerType(std::is_signed_v<T>, int(sizeof(T))); }
  static TValue Box(T v) { return TValue::Make(Get(), Variant(v)); }
  static T Unbox(const TValue& v) {
    if constexpr (sizeof(T) == 8) {
      if (!std::is_signed_v<T> && v.AsVariant().VType() == varUInt64) return T(v.AsVariant().VUInt64());
      return T(v.AsOrdinal());
    } else {
      return T(qv_typeinfo_detail::CheckedOrdinal(v, Get()));
    }
  }
};

template <>
struct TTypeOf<bool> {
  static const TTypeInfo* Get() { return BuiltinTypes::Boolean(); }
  static TValue Box(bool v) { return TValue::Make(Get(), Variant(v)); }
  static bool Unbox(const TValue& v) { return v.AsBoolean(); }
};

template <>
struct TTypeOf<QChar> {
  static const TTypeInfo* Get() { return BuiltinTypes::WideChar(); }
  static TValue Box(QChar v) { return TValue::Make(Get(), Variant(quint16(v.unicode()))); }
  static QChar Unbox(const TValue& v) { return QChar(char16_t(qv_typeinfo_detail::CheckedOrdinal(v, Get()))); }
};

template <>
struct TTypeOf<double> {
  static const TTypeInfo* Get() { return BuiltinTypes::Double(); }
  static TValue Box(double v) { return TValue::Make(Get(), Variant(v)); }
  static double Unbox(const TValue& v) { return v.AsFloat(); }
};

template <>
struct TTypeOf<float> {
  static const TTypeInfo* Get() { return BuiltinTypes::Single(); }
  static TValue Box(float v) { return TValue::Make(Get(), Variant(double(v))); }
  static float Unbox(const TValue& v) { return float(v.AsFloat()); }
};

template <>
struct TTypeOf<QString> {
  static const TTypeInfo* Get() { return BuiltinTypes::String(); }
  static TValue Box(const QString& v) { return TValue::Make(Get(), Variant(v)); }
  static QString Unbox(const TValue& v) { return v.AsString(); }
};

template <>
struct TTypeOf<Variant> {
  static const TTypeInfo* Get() { return BuiltinTypes::Variant(); }
  static TValue Box(const Variant& v) { return TValue::Make(Get(), v); }
  static Variant Unbox(const TValue& v) { return v.Kind() == TTypeKind::tkVariant ? v.AsVariant() : v.ToVariant(); }
};

// ---- method (event) values: TMethod, or a struct derived from it that names its type ----
// struct TMyEvent : TMethod { static const TTypeInfo* MethodTypeInfo() { return MethodType("TMyEvent"); } };
template <class T>
struct TTypeOf<T, std::enable_if_t<std::is_base_of_v<TMethod, T>>> {
  static const TTypeInfo* Get() {
    if constexpr (std::is_same_v<T, TMethod>)
      return MethodType(QStringLiteral("TMethod"));
    else
      return T::MethodTypeInfo();
  }
  static TValue Box(const T& v) { return TValue::FromMethod(Get(), v); }
  static T Unbox(const TValue& v) {
    T out{};
    static_cast<TMethod&>(out) = v.AsMethod();
    return out;
  }
};

// A callable event value: Code is a plain function receiving Data first, so an event can be
// bound to any object (a component method trampoline, a script dispatcher, ...).
template <class... A>
struct TEventOf : TMethod {
  using Handler = void (*)(void* data, A... args);
  static TEventOf Make(void* data, Handler handler) {
    TEventOf e;
    e.Code = reinterpret_cast<void*>(handler);
    e.Data = data;
    return e;
  }
  // Calls the handler when the event is assigned; does nothing otherwise.
  void Invoke(A... args) const {
    if (Assigned()) reinterpret_cast<Handler>(Code)(Data, args...);
  }
};

// The standard event type: procedure(Sender: TObject).
struct TNotifyEvent : TEventOf<TObject*> {
  static const TTypeInfo* MethodTypeInfo() { return BuiltinTypes::NotifyEvent(); }
  static TNotifyEvent Make(void* data, Handler handler) {
    TNotifyEvent e;
    static_cast<TMethod&>(e) = TEventOf<TObject*>::Make(data, handler);
    return e;
  }
};

// ---- objects ----
template <class T>
struct TTypeOf<T*, std::enable_if_t<std::is_base_of_v<TObject, T>>> {
  static const TTypeInfo* Get() { return std::remove_const_t<T>::StaticClass(); }
  static TValue Box(T* v) { return TValue::FromObject(Get(), const_cast<std::remove_const_t<T>*>(v)); }
  static T* Unbox(const TValue& v) {
    TObject* o = v.AsObject();
    if (!o) return nullptr;
    auto* t = dynamic_cast<T*>(o);
    if (!t) qv_typeinfo_detail::RaiseInvalidCast(o->ClassName(), Get());
    return t;
  }
};

// ---- class references ----
template <>
struct TTypeOf<const TClassInfo*> {
  static const TTypeInfo* Get() { return BuiltinTypes::Class(); }
  static TValue Box(const TClassInfo* v) { return TValue::FromClass(Get(), v); }
  static const TClassInfo* Unbox(const TValue& v) { return v.AsClass(); }
};

// ---- sets ----
// A small set of an enumeration (at most 32 members), stored as a bit mask.
template <class E>
class TSet {
public:
  TSet() = default;
  TSet(std::initializer_list<E> members) {
    for (E e : members) Include(e);
  }
  static TSet FromMask(quint32 mask) {
    TSet s;
    s.FBits = mask;
    return s;
  }
  quint32 Mask() const { return FBits; }
  bool Contains(E e) const { return (FBits >> unsigned(e)) & 1u; }
  TSet& Include(E e) {
    FBits |= 1u << unsigned(e);
    return *this;
  }
  TSet& Exclude(E e) {
    FBits &= ~(1u << unsigned(e));
    return *this;
  }
  bool IsEmpty() const { return FBits == 0; }
  friend TSet operator+(TSet a, TSet b) { return FromMask(a.FBits | b.FBits); }
  friend TSet operator-(TSet a, TSet b) { return FromMask(a.FBits & ~b.FBits); }
  friend TSet operator*(TSet a, TSet b) { return FromMask(a.FBits & b.FBits); }
  friend bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

private:
  quint32 FBits = 0;
};

// The name a set type is known by; QV_SET gives it one.
template <class E>
struct TSetName {
  static QString Get() { return QStringLiteral("set of ") + TTypeOf<E>::Get()->Name(); }
};

template <class E>
struct TTypeOf<TSet<E>> {
  static const TSetTypeInfo* Get() {
    static const TSetTypeInfo* info = qv_typeinfo_detail::MakeSet(
        TSetName<E>::Get(), static_cast<const TOrdinalTypeInfo*>(TTypeOf<E>::Get()));
    return info;
  }
  static TValue Box(TSet<E> v) { return TValue::Make(Get(), Variant(qint64(v.Mask()))); }
  static TSet<E> Unbox(const TValue& v) { return TSet<E>::FromMask(quint32(v.AsOrdinal()) & Get()->ValidMask()); }
};

// ---- dynamic arrays ----
template <class T>
struct TTypeOf<QList<T>> {
  static const TTypeInfo* Get() {
    static const TTypeInfo* info = qv_typeinfo_detail::MakeDynArray(TTypeOf<T>::Get());
    return info;
  }
  static TValue Box(const QList<T>& list) {
    QList<Variant> items;
    items.reserve(list.size());
    for (const T& e : list) items.append(TTypeOf<T>::Box(e).ToVariant());
    return TValue::Make(Get(), items.isEmpty() ? Variant() : VarArrayOf(std::span<const Variant>(items)));
  }
  static QList<T> Unbox(const TValue& v) {
    QList<T> out;
    const Variant& a = v.AsVariant();
    if (!VarIsArray(a)) return out;
    const qint32 lo = VarArrayLowBound(a, 1), hi = VarArrayHighBound(a, 1);
    for (qint32 i = lo; i <= hi; ++i)
      out.append(TTypeOf<T>::Unbox(TValue::FromVariant(TTypeOf<T>::Get(), VarArrayGet(a, {i}))));
    return out;
  }
};

// Declares an enumeration next to its definition (at global scope), names in ordinal order:
//   enum TAlign { alNone, alTop, alClient };  QV_ENUM(TAlign, "alNone", "alTop", "alClient")
#define QV_ENUM(E, ...)                                                                           \
  template <>                                                                                     \
  struct TTypeOf<E> {                                                                             \
    static const TEnumTypeInfo* Get() {                                                           \
      static const TEnumTypeInfo* info = qv_typeinfo_detail::MakeEnum(QStringLiteral(#E), {__VA_ARGS__}); \
      return info;                                                                                \
    }                                                                                             \
    static TValue Box(E v) { return TValue::Make(Get(), Variant(qint32(v))); }                    \
    static E Unbox(const TValue& v) { return E(qint32(qv_typeinfo_detail::CheckedOrdinal(v, Get()))); } \
  };

// Names a set type: using TAnchors = TSet<TAnchorKind>; QV_SET(TAnchors, TAnchorKind)
#define QV_SET(Name, E)                                      \
  template <>                                                \
  struct TSetName<E> {                                       \
    static QString Get() { return QStringLiteral(#Name); }   \
  };

// Declares a record type (at global scope); describe it with QV_RECORD in a source file.
#define QV_DECLARE_RECORD(R)                                                            \
  template <>                                                                           \
  struct TTypeOf<R> {                                                                   \
    static const TRecordTypeInfo* Get();                                                \
    static TValue Box(const R& v) { return TValue::FromRecord(Get(), &v); }             \
    static R Unbox(const TValue& v) {                                                   \
      if (v.TypeInfo() != Get() || !v.RecordData())                                    \
        qv_typeinfo_detail::RaiseInvalidCast(v.TypeInfo() ? v.TypeInfo()->Name() : QStringLiteral("nil"), Get()); \
      return *static_cast<const R*>(v.RecordData());                                    \
    }                                                                                   \
  };
