/*
 * Supplies the type information for the typed arrays and lists their classes for registration. The
 * QV_TYPED_ARRAYS table drives everything: one expansion defines StaticClass and QvDescribe for
 * each item type, and another builds the list in table order. All the QvDescribe functions lead to
 * one template, so the arrays offer the same members and differ only in item type.
 */
#include "components/legacy/typed_arrays.h"

#include "platform/typeinfo/builder.h"

namespace {

// The item type comes from A::Item, so Add and SetItem take the array's own type while indexes
// stay qint32. A member added here appears on all the arrays.
template <class A>
void DescribeArray(TClassInfo& info) {
  using T = typename A::Item;
  TClassBuilder<A> b(info);
  b.Begin()
      .Method("Add", [](A& a, T item) { a.Add(item); })
      .Params({"AItem"})
      .Method("Count", [](A& a) { return a.Count(); })
      .Method("GetItem", [](A& a, qint32 index) { return a.GetItem(index); })
      .Params({"AIndex"})
      .Method("SetItem", [](A& a, qint32 index, T value) { return a.SetItem(index, value); })
      .Params({"AIndex", "NewValue"})
      .Method("RemoveAll", [](A& a) { return a.RemoveAll(); })
      .Method("RemoveAt", [](A& a, qint32 index) { return a.RemoveAt(index); })
      .Params({"AIndex"})
      .Constructor("Create", [] { return new A; });
}

} // namespace

// These are explicit specializations, already declared in the header so that no other source file
// instantiates them implicitly. The class information carries the RttiName; the ScriptName is used
// only in the list below.
#define QV_TYPED_ARRAY_DEFINE(Kind, Type, RttiName, ScriptName)                                   \
  template <>                                                                                     \
  const TClassInfo* TQvArray<TQvArrayItemKind::Kind, Type>::StaticClass() {                       \
    static TClassInfo info(QStringLiteral(RttiName), [] { return TPersistent::StaticClass(); },   \
                           &TQvArray<TQvArrayItemKind::Kind, Type>::QvDescribe);                  \
    return &info;                                                                                 \
  }                                                                                               \
  template <>                                                                                     \
  void TQvArray<TQvArrayItemKind::Kind, Type>::QvDescribe(TClassInfo& info) {                     \
    DescribeArray<TQvArray<TQvArrayItemKind::Kind, Type>>(info);                                  \
  }
QV_TYPED_ARRAYS(QV_TYPED_ARRAY_DEFINE)
#undef QV_TYPED_ARRAY_DEFINE

QList<TQvTypedArrayClass> QvTypedArrayClasses() {
  QList<TQvTypedArrayClass> out;
// The ## operator joins the prefix and the kind into the alias from the header, so Word becomes
// TQvArrayWord.
#define QV_TYPED_ARRAY_ENTRY(Kind, Type, RttiName, ScriptName) \
  out.append({ScriptName, TQvArray##Kind::StaticClass()});
  QV_TYPED_ARRAYS(QV_TYPED_ARRAY_ENTRY)
#undef QV_TYPED_ARRAY_ENTRY
  return out;
}
