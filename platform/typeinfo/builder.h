// The registration DSL: one block next to each class (or record), in its source file.
//
//   // header
//   class TButton : public TControl {
//     QV_OBJECT(TButton)
//     ...
//   };
//   // source
//   QV_CLASS(TButton, TControl)
//     .Factory([](TObject* owner) { return new TButton(AsComponent(owner)); })
//     .Property("Text", &TButton::GetText, &TButton::SetText).Published().Default("")
//     .Property("Color", &TButton::GetColor, &TButton::SetColor).Published().As("TAlphaColor")
//     .Property("OnClick", &TButton::FOnClick, &TButton::FOnClick).Published()
//     .IndexedProperty("Items", &TButton::GetItem, &TButton::SetItem).Params({"Index"}).DefaultProperty()
//     .Method("Click", &TButton::Click)
//     .Method("Swap", &TButton::Swap).Params({"A", "B"})          // int& parameters are var
//     .Method("Add", qOverload<int>(&TButton::Add))               // overloads by signature
//     .Method("Add", qOverload<int, int>(&TButton::Add))
//     .ClassMethod("DefaultWidth", &TButton::DefaultWidth)
//     .Constructor("Create", [](TComponent* AOwner) { return new TButton(AOwner); }).Params({"AOwner"})
//   QV_END_CLASS
//
// Getters and setters are member functions, data members, or lambdas taking the instance
// first (`const TButton&`, `TButton&` or a pointer). Non-const lvalue-reference parameters are
// var parameters (`.Out(i)` marks out ones). Modifiers (`Published`, `Default`, `Stored`, `As`,
// `Params`, ...) apply to the member added last. Default visibility is public.
#pragma once

#include "platform/typeinfo/typeof.h"

#include <functional>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qv_typeinfo_detail {

// Signature of a callable: Result and Args (for member functions, without the instance).
template <class F>
struct Fn : Fn<decltype(&F::operator())> {
  static constexpr bool IsMemberFunction = false;
};
template <class R, class... A>
struct Fn<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
  static constexpr bool IsMemberFunction = false;
};
template <class R, class... A>
struct Fn<R (*)(A...) noexcept> : Fn<R (*)(A...)> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
  static constexpr bool IsMemberFunction = true;
};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...) const> : Fn<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...) noexcept> : Fn<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...) const noexcept> : Fn<R (C::*)(A...)> {};

template <class Tuple>
struct DropFirst;
template <>
struct DropFirst<std::tuple<>> {
  using type = std::tuple<>;
};
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
  using type = std::tuple<Rest...>;
};

template <class Tuple>
struct SplitLast;
template <class Last>
struct SplitLast<std::tuple<Last>> {
  using Init = std::tuple<>;
  using Tail = Last;
};
template <class First, class... Rest>
struct SplitLast<std::tuple<First, Rest...>> {
  using Init = decltype(std::tuple_cat(std::declval<std::tuple<First>>(),
                                       std::declval<typename SplitLast<std::tuple<Rest...>>::Init>()));
  using Tail = typename SplitLast<std::tuple<Rest...>>::Tail;
};

// The explicit arguments of an instance member: member functions as declared, lambdas
// without their first (instance) parameter.
template <class F>
using InstanceArgs = std::conditional_t<Fn<F>::IsMemberFunction, typename Fn<F>::Args,
                                        typename DropFirst<typename Fn<F>::Args>::type>;

template <class T, class F, class... A>
decltype(auto) CallWithSelf(F& f, T* self, A&&... a) {
  if constexpr (std::is_member_pointer_v<F>)
    return std::invoke(f, self, std::forward<A>(a)...);
  else if constexpr (std::is_invocable_v<F&, T*, A...>)
    return f(self, std::forward<A>(a)...);
  else
    return f(*self, std::forward<A>(a)...);
}

template <class A>
inline constexpr bool IsByRefParam = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

template <class A>
using Plain = std::remove_cvref_t<A>;

template <class Tuple>
struct Params;
template <class... A>
struct Params<std::tuple<A...>> {
  static QList<TParamInfo> Make(const QString& defaultName) {
    QList<TParamInfo> out;
    [[maybe_unused]] int i = 0;
    (
        [&] {
          TParamInfo p;
          ++i;
          p.Name = sizeof...(A) == 1 && !defaultName.isEmpty() ? defaultName : QStringLiteral("Param%1").arg(i);
          p.Type = TTypeOf<Plain<A>>::Get();
          p.IsVar = IsByRefParam<A>;
          out.append(p);
        }(),
        ...);
    return out;
  }
};

// Calls `f` with arguments unboxed from `args` and boxes the result; writes var parameters
// back into `args`.
template <class Tuple>
struct Invoke;
template <class... A>
struct Invoke<std::tuple<A...>> {
  template <bool HasSelf, class T, class F>
  static TValue Call(F& f, T* self, std::span<TValue> args) {
    return Impl<HasSelf>(f, self, args, std::index_sequence_for<A...>{});
  }
  template <bool HasSelf, class T, class F, size_t... I>
  static TValue Impl(F& f, [[maybe_unused]] T* self, [[maybe_unused]] std::span<TValue> args, std::index_sequence<I...>) {
    [[maybe_unused]] std::tuple<Plain<A>...> vals{TTypeOf<Plain<A>>::Unbox(args[I])...};
    auto call = [&]() -> decltype(auto) {
      if constexpr (HasSelf)
        return CallWithSelf<T>(f, self, std::get<I>(vals)...);
      else
        return f(std::get<I>(vals)...);
    };
    using R = decltype(call());
    TValue result;
    if constexpr (std::is_void_v<R>)
      call();
    else
      result = TTypeOf<Plain<R>>::Box(call());
    (
        [&] {
          if constexpr (IsByRefParam<A>) args[I] = TTypeOf<Plain<A>>::Box(std::get<I>(vals));
        }(),
        ...);
    return result;
  }
};

template <class T>
T* SelfOf(const TObject* obj) {
  auto* t = dynamic_cast<T*>(const_cast<TObject*>(obj));
  if (!t) RaiseInvalidCast(obj ? obj->ClassName() : QStringLiteral("nil"), T::StaticClass());
  return t;
}

template <class P>
const TClassInfo* ParentOf() {
  if constexpr (std::is_void_v<P>)
    return nullptr;
  else
    return P::StaticClass();
}

const TTypeInfo* TypeByName(const QString& name);  // FindTypeInfo or ETypeInfoError

// Modifiers shared by the class and record builders.
template <class Derived>
class MemberModifiers {
public:
  // Starts a description (lets an empty description compile without warnings).
  Derived& Begin() { return self(); }
  // The visibility of the member added last.
  Derived& Published() { return Visibility(TMemberVisibility::mvPublished); }
  Derived& Public() { return Visibility(TMemberVisibility::mvPublic); }
  Derived& Protected() { return Visibility(TMemberVisibility::mvProtected); }
  Derived& Private() { return Visibility(TMemberVisibility::mvPrivate); }
  Derived& Visibility(TMemberVisibility v) {
    if (FProp) FProp->Visibility = v;
    if (FMethod) FMethod->Visibility = v;
    if (FField) FField->Visibility = v;
    return self();
  }
  // Property: the default value (form texts do not write a property equal to it).
  Derived& Default(const Variant& v) {
    if (FProp) {
      FProp->HasDefault = true;
      FProp->Default = v;
    }
    return self();
  }
  Derived& NoDefault() {
    if (FProp) FProp->HasDefault = false;
    return self();
  }
  Derived& Stored(bool stored) {
    if (FProp) FProp->Stored = stored;
    return self();
  }
  // Property or field: the declared type under another name of the same storage
  // ("TAlphaColor", "TDateTime", an enumeration ...).
  Derived& As(const QString& typeName) {
    const TTypeInfo* t = TypeByName(typeName);
    if (FProp) FProp->Type = t;
    if (FField) FField->Type = t;
    if (FMethod) FMethod->ReturnType = t;
    return self();
  }
  // Names of the parameters of the method or indexed property added last, in order.
  Derived& Params(std::initializer_list<QString> names) {
    QList<TParamInfo>* list = FMethod ? &FMethod->Params : FProp ? &FProp->IndexParams : nullptr;
    if (list) {
      int i = 0;
      for (const QString& n : names)
        if (i < list->size()) (*list)[i++].Name = n;
    }
    return self();
  }
  // Parameter `index` of the method added last is an out parameter.
  Derived& Out(int index) {
    if (FMethod && index >= 0 && index < FMethod->Params.size()) {
      FMethod->Params[index].IsOut = true;
      FMethod->Params[index].IsVar = false;
    }
    return self();
  }
  // Parameter `index` of the method added last has the type of that name.
  Derived& ParamType(int index, const QString& typeName) {
    if (FMethod && index >= 0 && index < FMethod->Params.size()) FMethod->Params[index].Type = TypeByName(typeName);
    return self();
  }

protected:
  Derived& self() { return static_cast<Derived&>(*this); }
  void Last(TPropertyInfo* p, TMethodInfo* m, TFieldInfo* f) {
    FProp = p;
    FMethod = m;
    FField = f;
  }
  TPropertyInfo* FProp = nullptr;
  TMethodInfo* FMethod = nullptr;
  TFieldInfo* FField = nullptr;
};

}  // namespace qv_typeinfo_detail

template <class T>
class TClassBuilder : public qv_typeinfo_detail::MemberModifiers<TClassBuilder<T>> {
  using Base = qv_typeinfo_detail::MemberModifiers<TClassBuilder<T>>;

public:
  explicit TClassBuilder(TClassInfo& info) : FInfo(info) {}

  // The virtual constructor: creates an instance with an owner.
  TClassBuilder& Factory(TClassInfo::Factory factory) {
    FInfo.SetFactory(std::move(factory));
    return *this;
  }

  // A read-only property.
  template <class G>
  TClassBuilder& Property(const QString& name, G getter) {
    return AddProp(name, getter, nullptr);
  }
  // A read/write property; the type is the getter's result type.
  template <class G, class S>
  TClassBuilder& Property(const QString& name, G getter, S setter) {
    return AddProp(name, getter, setter);
  }

  // An indexed property: getter(index...) and setter(index..., value).
  template <class G>
  TClassBuilder& IndexedProperty(const QString& name, G getter) {
    return AddIndexed(name, getter, nullptr);
  }
  template <class G, class S>
  TClassBuilder& IndexedProperty(const QString& name, G getter, S setter) {
    return AddIndexed(name, getter, setter);
  }
  // An indexed property with only a setter(index..., value).
  template <class S>
  TClassBuilder& WriteOnlyIndexedProperty(const QString& name, S setter) {
    using SArgs = qv_typeinfo_detail::InstanceArgs<S>;
    using Idx = typename qv_typeinfo_detail::SplitLast<SArgs>::Init;
    using V = qv_typeinfo_detail::Plain<typename qv_typeinfo_detail::SplitLast<SArgs>::Tail>;
    auto p = std::make_unique<TPropertyInfo>();
    p->Name = name;
    p->Type = TTypeOf<V>::Get();
    p->IsIndexed = true;
    p->IndexParams = qv_typeinfo_detail::Params<Idx>::Make(QStringLiteral("Index"));
    p->Write = [setter](TObject* self, std::span<const TValue> index, const TValue& v) mutable {
      std::vector<TValue> args(index.begin(), index.end());
      args.push_back(v);
      qv_typeinfo_detail::Invoke<SArgs>::template Call<true>(setter, qv_typeinfo_detail::SelfOf<T>(self),
                                                             std::span<TValue>(args));
    };
    return AddProperty(std::move(p));
  }
  // A property with only a setter(value).
  template <class S>
  TClassBuilder& WriteOnlyProperty(const QString& name, S setter) {
    using SArgs = qv_typeinfo_detail::InstanceArgs<S>;
    using V = qv_typeinfo_detail::Plain<std::tuple_element_t<0, SArgs>>;
    auto p = std::make_unique<TPropertyInfo>();
    p->Name = name;
    p->Type = TTypeOf<V>::Get();
    p->Write = [setter](TObject* self, std::span<const TValue>, const TValue& v) mutable {
      qv_typeinfo_detail::CallWithSelf<T>(setter, qv_typeinfo_detail::SelfOf<T>(self), TTypeOf<V>::Unbox(v));
    };
    return AddProperty(std::move(p));
  }
  // The indexed property added last is the class's default property.
  TClassBuilder& DefaultProperty() {
    if (this->FProp) this->FProp->IsDefaultProperty = true;
    return *this;
  }
  // Property: stored only when `fn` says so.
  template <class F>
  TClassBuilder& StoredWhen(F fn) {
    if (this->FProp)
      this->FProp->StoredFn = [fn](const TObject* o) { return bool(qv_typeinfo_detail::CallWithSelf<T>(fn, qv_typeinfo_detail::SelfOf<T>(o))); };
    return *this;
  }

  // An instance method: a member function or a lambda taking the instance first.
  template <class F>
  TClassBuilder& Method(const QString& name, F f) {
    using Args = qv_typeinfo_detail::InstanceArgs<F>;
    auto m = NewMethod<Args>(name, f);
    m->Call = [f](void* self, std::span<TValue> args) mutable {
      T* t = qv_typeinfo_detail::SelfOf<T>(static_cast<TObject*>(self));
      return qv_typeinfo_detail::Invoke<Args>::template Call<true>(f, t, args);
    };
    return AddMethod(std::move(m));
  }
  // A class method: a static function or a lambda without instance.
  template <class F>
  TClassBuilder& ClassMethod(const QString& name, F f) {
    using Args = typename qv_typeinfo_detail::Fn<F>::Args;
    auto m = NewMethod<Args>(name, f);
    m->IsClassMethod = true;
    m->Call = [f](void*, std::span<TValue> args) mutable {
      return qv_typeinfo_detail::Invoke<Args>::template Call<false>(f, static_cast<T*>(nullptr), args);
    };
    return AddMethod(std::move(m));
  }
  // A constructor: a function or lambda returning the new instance.
  template <class F>
  TClassBuilder& Constructor(const QString& name, F f) {
    ClassMethod(name, f);
    this->FMethod->IsClassMethod = true;
    this->FMethod->IsConstructor = true;
    this->FMethod->ReturnType = T::StaticClass();
    return *this;
  }

  // A field (a data member).
  template <class M>
  TClassBuilder& Field(const QString& name, M T::*member) {
    auto f = std::make_unique<TFieldInfo>();
    f->Name = name;
    f->Type = TTypeOf<M>::Get();
    f->Read = [member](const void* self) {
      return TTypeOf<M>::Box(qv_typeinfo_detail::SelfOf<T>(static_cast<const TObject*>(self))->*member);
    };
    f->Write = [member](void* self, const TValue& v) {
      qv_typeinfo_detail::SelfOf<T>(static_cast<TObject*>(self))->*member = TTypeOf<M>::Unbox(v);
    };
    TFieldInfo* raw = FInfo.AddField(std::move(f));
    this->Last(nullptr, nullptr, raw);
    return *this;
  }

private:
  template <class G>
  static auto Read(G& g, const TObject* o) {
    T* self = qv_typeinfo_detail::SelfOf<T>(o);
    return qv_typeinfo_detail::Plain<decltype(qv_typeinfo_detail::CallWithSelf<T>(g, self))>(
        qv_typeinfo_detail::CallWithSelf<T>(g, self));
  }

  template <class G, class S>
  TClassBuilder& AddProp(const QString& name, G getter, S setter) {
    using V = qv_typeinfo_detail::Plain<decltype(qv_typeinfo_detail::CallWithSelf<T>(std::declval<G&>(), std::declval<T*>()))>;
    auto p = std::make_unique<TPropertyInfo>();
    p->Name = name;
    p->Type = TTypeOf<V>::Get();
    p->Read = [getter](const TObject* self, std::span<const TValue>) mutable {
      return TTypeOf<V>::Box(Read(getter, self));
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      p->Write = [setter](TObject* self, std::span<const TValue>, const TValue& v) mutable {
        T* t = qv_typeinfo_detail::SelfOf<T>(self);
        if constexpr (std::is_member_object_pointer_v<S>)
          t->*setter = TTypeOf<V>::Unbox(v);
        else
          qv_typeinfo_detail::CallWithSelf<T>(setter, t, TTypeOf<V>::Unbox(v));
      };
    }
    return AddProperty(std::move(p));
  }

  template <class G, class S>
  TClassBuilder& AddIndexed(const QString& name, G getter, S setter) {
    using Idx = qv_typeinfo_detail::InstanceArgs<G>;
    using V = qv_typeinfo_detail::Plain<typename qv_typeinfo_detail::Fn<G>::Result>;
    auto p = std::make_unique<TPropertyInfo>();
    p->Name = name;
    p->Type = TTypeOf<V>::Get();
    p->IsIndexed = true;
    p->IndexParams = qv_typeinfo_detail::Params<Idx>::Make(QStringLiteral("Index"));
    p->Read = [getter](const TObject* self, std::span<const TValue> index) mutable {
      std::vector<TValue> args(index.begin(), index.end());
      return qv_typeinfo_detail::Invoke<Idx>::template Call<true>(getter, qv_typeinfo_detail::SelfOf<T>(self),
                                                                  std::span<TValue>(args));
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      using SArgs = qv_typeinfo_detail::InstanceArgs<S>;
      p->Write = [setter](TObject* self, std::span<const TValue> index, const TValue& v) mutable {
        std::vector<TValue> args(index.begin(), index.end());
        args.push_back(v);
        qv_typeinfo_detail::Invoke<SArgs>::template Call<true>(setter, qv_typeinfo_detail::SelfOf<T>(self),
                                                               std::span<TValue>(args));
      };
    }
    return AddProperty(std::move(p));
  }

  template <class Args, class F>
  std::unique_ptr<TMethodInfo> NewMethod(const QString& name, F&) {
    auto m = std::make_unique<TMethodInfo>();
    m->Name = name;
    m->Params = qv_typeinfo_detail::Params<Args>::Make(QString());
    using R = typename qv_typeinfo_detail::Fn<F>::Result;
    if constexpr (!std::is_void_v<R>) m->ReturnType = TTypeOf<qv_typeinfo_detail::Plain<R>>::Get();
    m->DeclaringType = &FInfo;
    return m;
  }
  TClassBuilder& AddProperty(std::unique_ptr<TPropertyInfo> p) {
    TPropertyInfo* raw = FInfo.AddProperty(std::move(p));
    this->Last(raw, nullptr, nullptr);
    return *this;
  }
  TClassBuilder& AddMethod(std::unique_ptr<TMethodInfo> m) {
    TMethodInfo* raw = FInfo.AddMethod(std::move(m));
    this->Last(nullptr, raw, nullptr);
    return *this;
  }

  TClassInfo& FInfo;
};

template <class R>
class TRecordBuilder : public qv_typeinfo_detail::MemberModifiers<TRecordBuilder<R>> {
public:
  explicit TRecordBuilder(TRecordTypeInfo& info) : FInfo(info) {}

  template <class M>
  TRecordBuilder& Field(const QString& name, M R::*member) {
    auto f = std::make_unique<TFieldInfo>();
    f->Name = name;
    f->Type = TTypeOf<M>::Get();
    R probe{};
    f->Offset = qint32(reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe));
    f->Read = [member](const void* self) { return TTypeOf<M>::Box(static_cast<const R*>(self)->*member); };
    f->Write = [member](void* self, const TValue& v) { static_cast<R*>(self)->*member = TTypeOf<M>::Unbox(v); };
    TFieldInfo* raw = f.get();
    FInfo.AddField(std::move(f));
    this->Last(nullptr, nullptr, raw);
    return *this;
  }
  // A method on the record (a member function or a lambda taking the record first); it works
  // on the record's own data, so changes stay in the value.
  template <class F>
  TRecordBuilder& Method(const QString& name, F f) {
    using Args = qv_typeinfo_detail::InstanceArgs<F>;
    auto m = NewMethod<Args>(name, f);
    m->Call = [f](void* self, std::span<TValue> args) mutable {
      if (!self) throw ETypeInfoError(QStringLiteral("Record method called without a record"));
      return qv_typeinfo_detail::Invoke<Args>::template Call<true>(f, static_cast<R*>(self), args);
    };
    return Add(std::move(m));
  }
  template <class F>
  TRecordBuilder& ClassMethod(const QString& name, F f) {
    using Args = typename qv_typeinfo_detail::Fn<F>::Args;
    auto m = NewMethod<Args>(name, f);
    m->IsClassMethod = true;
    m->Call = [f](void*, std::span<TValue> args) mutable {
      return qv_typeinfo_detail::Invoke<Args>::template Call<false>(f, static_cast<R*>(nullptr), args);
    };
    return Add(std::move(m));
  }
  template <class F>
  TRecordBuilder& Constructor(const QString& name, F f) {
    ClassMethod(name, f);
    this->FMethod->IsConstructor = true;
    return *this;
  }

private:
  template <class Args, class F>
  std::unique_ptr<TMethodInfo> NewMethod(const QString& name, F&) {
    auto m = std::make_unique<TMethodInfo>();
    m->Name = name;
    m->Params = qv_typeinfo_detail::Params<Args>::Make(QString());
    using Res = typename qv_typeinfo_detail::Fn<F>::Result;
    if constexpr (!std::is_void_v<Res>) m->ReturnType = TTypeOf<qv_typeinfo_detail::Plain<Res>>::Get();
    m->DeclaringType = &FInfo;
    return m;
  }
  TRecordBuilder& Add(std::unique_ptr<TMethodInfo> m) {
    TMethodInfo* raw = m.get();
    FInfo.AddMethod(std::move(m));
    this->Last(nullptr, raw, nullptr);
    return *this;
  }
  TRecordTypeInfo& FInfo;
};

namespace qv_typeinfo_detail {
template <class R>
TRecordTypeInfo::Ops RecordOps() {
  TRecordTypeInfo::Ops ops;
  ops.CreateZeroed = [] { return static_cast<void*>(new R{}); };
  ops.Clone = [](const void* src) { return static_cast<void*>(new R(*static_cast<const R*>(src))); };
  ops.AssignTo = [](void* dst, const void* src) { *static_cast<R*>(dst) = *static_cast<const R*>(src); };
  ops.Destroy = [](void* p) { delete static_cast<R*>(p); };
  return ops;
}
}  // namespace qv_typeinfo_detail

#define QV_TYPEINFO_CONCAT2(a, b) a##b
#define QV_TYPEINFO_CONCAT(a, b) QV_TYPEINFO_CONCAT2(a, b)

// Inside the class body: the class's description and its dynamic class. Members that follow
// it are public.
#define QV_OBJECT(Class)                                                  \
public:                                                                   \
  static const TClassInfo* StaticClass();                                 \
  const TClassInfo* ClassType() const override { return StaticClass(); } \
  static void QvDescribe(TClassInfo& qvInfo);

// In the class's source file: the description, registered with the class registry at start.
#define QV_CLASS(Class, Parent)                                                                       \
  const TClassInfo* Class::StaticClass() {                                                            \
    static TClassInfo qvInfo(QStringLiteral(#Class), [] { return qv_typeinfo_detail::ParentOf<Parent>(); }, \
                             &Class::QvDescribe);                                                     \
    return &qvInfo;                                                                                   \
  }                                                                                                   \
  namespace {                                                                                         \
  [[maybe_unused]] const bool QV_TYPEINFO_CONCAT(qvRegistered, Class) = (RegisterClass(Class::StaticClass()), true); \
  }                                                                                                   \
  void Class::QvDescribe(TClassInfo& qvInfo) {                                                        \
    TClassBuilder<Class> qvBuilder(qvInfo);                                                           \
    qvBuilder.Begin()

#define QV_END_CLASS \
  ;                  \
  }

// In a source file: the members of a record declared with QV_DECLARE_RECORD.
#define QV_RECORD(R)                                                                                  \
  static void QV_TYPEINFO_CONCAT(qvDescribeRecord, R)(TRecordTypeInfo&);                             \
  const TRecordTypeInfo* TTypeOf<R>::Get() {                                                          \
    static TRecordTypeInfo qvInfo(QStringLiteral(#R), qint32(sizeof(R)), qv_typeinfo_detail::RecordOps<R>(), \
                                  &QV_TYPEINFO_CONCAT(qvDescribeRecord, R));                          \
    return &qvInfo;                                                                                   \
  }                                                                                                   \
  static void QV_TYPEINFO_CONCAT(qvDescribeRecord, R)(TRecordTypeInfo & qvInfo) {                     \
    TRecordBuilder<R> qvBuilder(qvInfo);                                                              \
    qvBuilder.Begin()

#define QV_END_RECORD \
  ;                   \
  }
