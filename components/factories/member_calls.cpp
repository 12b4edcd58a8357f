/*
 * Finds a script call's current object and calls methods on it by name through reflection, so the
 * caller needs no compile-time knowledge of the class. A member proc gets its object from
 * CurrentOf and passes it to CallByName or CallForObject, which share Invoke and differ only in
 * the result they hand back. The object must not be null by then, because Invoke dereferences it
 * at once.
 */
#include "components/factories/member_calls.h"

#include "components/factories/creation_protocol.h"
#include "engine/vm/machine.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/typeinfo/object.h"
#include "platform/typeinfo/value.h"
#include "scriptapi/hooks/rtti_bridge.h"

#include <vector>

namespace qvfactory {

TObject* CurrentOf(TwsVirtualMachine* m, const char* className) {
  TObject* obj = TQuorvelRttiBridge::CurrentTObject(m);
  if (!obj || !obj->ClassType()->InheritsFrom(QLatin1String(className))) return nullptr;
  return obj;
}

namespace {

TValue Invoke(TObject* obj, const char* member, const char* className, const char* method,
              std::initializer_list<TCallArg> args) {
  // The overload is chosen by name and argument count; argument types play no part in the lookup.
  const TMethodInfo* m = obj->ClassType()->FindOverload(QLatin1String(method), qsizetype(args.size()));
  if (!m) TQvCreation::RaiseNotAvailable(member, QLatin1String(className));
  std::vector<TValue> values;
  values.reserve(args.size());
  int i = 0;
  for (const TCallArg& a : args) {
    const TTypeInfo* type = m->Params.value(i++).Type;
    // The object pointer decides the branch, so a null object argument is converted as an Empty
    // Variant.
    values.push_back(a.Object ? TValue::FromObject(type, a.Object) : TValue::FromVariant(type, a.Value));
  }
  return m->Invoke(obj, values);
}

} // namespace

Variant CallByName(TObject* obj, const char* member, const char* className, const char* method,
                   std::initializer_list<TCallArg> args) {
  const TValue r = Invoke(obj, member, className, method, args);
  // An object result also becomes Empty here; CallForObject is the way to get one.
  if (r.IsEmpty() || r.Kind() == TTypeKind::tkClass) return Variant();
  return r.ToVariant();
}

TObject* CallForObject(TObject* obj, const char* member, const char* className, const char* method,
                       std::initializer_list<TCallArg> args) {
  return Invoke(obj, member, className, method, args).AsObject();
}

int ArgCount(TwsVirtualMachine* m) { return m ? m->InputArgCount() : 0; }

Variant Arg(TwsVirtualMachine* m, int index) {
  return m && index >= 0 && index < m->InputArgCount() ? m->GetInputArg(index) : Variant();
}

Variant GetterIndex(TwsVirtualMachine* m, int i) { return m ? m->GetArrayIndex(i) : Variant(); }
Variant SetterValue(TwsVirtualMachine* m) { return Arg(m, 0); }
// Input position 1 is skipped: i = 0 reads position 2, i = 1 reads position 3.
Variant SetterIndex(TwsVirtualMachine* m, int i) { return Arg(m, 2 + i); }

} // namespace qvfactory
