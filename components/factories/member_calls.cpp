#include "components/factories/member_calls.h"

#include "components/factories/creation_protocol.h"
#include "engine/vm/machine.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/rtti.h"
#include "scriptapi/hooks/rtti_bridge.h"

#include <vector>

namespace qvfactory {

TObject* CurrentOf(TwsVirtualMachine* m, const char* className) {
  TObject* obj = TQuorvelRttiBridge::CurrentTObject(m);
  if (!obj || !obj->ClassType()->InheritsFrom(QLatin1String(className))) return nullptr;
  return obj;
}

Variant CallByName(TObject* obj, const char* member, const char* className, const char* method,
                   std::initializer_list<Variant> args) {
  const QString name = QLatin1String(method);
  if (obj->ClassType()->FindOverload(name, qsizetype(args.size())) == nullptr)
    TQvCreation::RaiseNotAvailable(member, QLatin1String(className));
  std::vector<Variant> values(args);
  return InvokeMethod(obj, name, std::span<Variant>(values));
}

int ArgCount(TwsVirtualMachine* m) { return m ? m->InputArgCount() : 0; }

Variant Arg(TwsVirtualMachine* m, int index) {
  return m && index >= 0 && index < m->InputArgCount() ? m->GetInputArg(index) : Variant();
}

Variant GetterIndex(TwsVirtualMachine* m, int i) { return m ? m->GetArrayIndex(i) : Variant(); }
Variant SetterValue(TwsVirtualMachine* m) { return Arg(m, 0); }
Variant SetterIndex(TwsVirtualMachine* m, int i) { return Arg(m, 2 + i); }

} // namespace qvfactory
