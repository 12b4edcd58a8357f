#pragma once
// Typed arrays of older projects: TQvArray over one item type, published to scripts as
// "TQvArrayInteger", "TQvArrayString", "TQvArrayDouble", "TQvArrayBoolean", "TQvArraySingle",
// "TQvArrayWord" and "TQvArrayExtended". Items exist only through Add (one element more per
// call, no spare capacity); reads outside the items give the item type's empty value, writes
// outside them change nothing.

#include "platform/component/component.h"

#include <QString>
#include <vector>

// One item type: its C++ type and the names of the class.
#define QV_TYPED_ARRAYS(X)                                           \
  X(Integer, qint32, "TQvArray<System.Integer>", "TQvArrayInteger")   \
  X(String, QString, "TQvArray<System.string>", "TQvArrayString")     \
  X(Double, double, "TQvArray<System.Double>", "TQvArrayDouble")      \
  X(Boolean, bool, "TQvArray<System.Boolean>", "TQvArrayBoolean")     \
  X(Single, float, "TQvArray<System.Single>", "TQvArraySingle")       \
  X(Word, quint16, "TQvArray<System.Word>", "TQvArrayWord")           \
  X(Extended, double, "TQvArray<System.Extended>", "TQvArrayExtended")

enum class TQvArrayItemKind { Integer, String, Double, Boolean, Single, Word, Extended };

template <TQvArrayItemKind K, class T>
class TQvArray : public TPersistent {
public:
  using Item = T;
  static const TClassInfo* StaticClass();
  const TClassInfo* ClassType() const override { return StaticClass(); }
  static void QvDescribe(TClassInfo& info);

  TQvArray() = default;

  void Add(const T& item) {
    std::vector<T> grown;
    grown.reserve(FItems.size() + 1);
    grown.assign(FItems.begin(), FItems.end());
    grown.push_back(item);
    FItems.swap(grown);
  }
  qint32 Count() const { return qint32(FItems.size()); }
  T GetItem(qint32 index) const { return InRange(index) ? FItems[size_t(index)] : T{}; }
  T SetItem(qint32 index, const T& value) {
    if (InRange(index)) FItems[size_t(index)] = value;
    return value;
  }
  bool RemoveAll() {
    std::vector<T>().swap(FItems);
    return true;
  }
  bool RemoveAt(qint32 index) {
    if (!InRange(index)) return false;
    for (size_t i = size_t(index); i + 1 < FItems.size(); ++i) FItems[i] = FItems[i + 1];
    std::vector<T> shorter(FItems.begin(), FItems.end() - 1);
    FItems.swap(shorter);
    return true;
  }
  qint32 Capacity() const { return qint32(FItems.capacity()); }

private:
  bool InRange(qint32 index) const { return index >= 0 && index < Count(); }
  std::vector<T> FItems;
};

#define QV_TYPED_ARRAY_ALIAS(Kind, Type, RttiName, ScriptName) \
  using TQvArray##Kind = TQvArray<TQvArrayItemKind::Kind, Type>;
QV_TYPED_ARRAYS(QV_TYPED_ARRAY_ALIAS)
#undef QV_TYPED_ARRAY_ALIAS

#define QV_TYPED_ARRAY_DECLARE(Kind, Type, RttiName, ScriptName)   \
  template <>                                                     \
  const TClassInfo* TQvArray<TQvArrayItemKind::Kind, Type>::StaticClass(); \
  template <>                                                     \
  void TQvArray<TQvArrayItemKind::Kind, Type>::QvDescribe(TClassInfo& info);
QV_TYPED_ARRAYS(QV_TYPED_ARRAY_DECLARE)
#undef QV_TYPED_ARRAY_DECLARE

// The script class names in registration order, with the class each publishes.
struct TQvTypedArrayClass {
  const char* ScriptName;
  const TClassInfo* Class;
};
QList<TQvTypedArrayClass> QvTypedArrayClasses();
