/*
 * Makes the JSON dataset and its fields usable from scripts. The class comes from its type
 * information, and the members added by hand run the procedures here, which take their object from
 * the machine and return results through it. An object of the wrong type leads to a nil or empty
 * result, or to no action, instead of an error.
 */
#include "services/legacy/jsonquery_registration.h"

#include "components/legacy/string_list_object.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"
#include "services/data/jsonquery/json_query.h"

namespace {

using B = TQuorvelRttiBridge;

// Null when the current object is not a TQvJsonQuery; callers have to test it.
TQvJsonQuery* Query(TwsVirtualMachine* m) { return dynamic_cast<TQvJsonQuery*>(B::CurrentTObject(m)); }

void PostProc(TwsVirtualMachine* m) {
  TQvJsonQuery* q = Query(m);
  if (!q) return;
  // The count is tested first because scripts may leave the argument out; it then counts as false.
  const bool doDateSQL = m->InputArgCount() > 0 && m->GetInputArgAsBoolean(0);
  q->Post(doDateSQL);
}

void FieldsProc(TwsVirtualMachine* m) {
  TQvJsonQuery* q = Query(m);
  const qint64 index = m->GetInputArgAsInt64(0);
  // The range is checked in 64 bits before narrowing: 4294967296 cast to int first would turn into
  // 0 and return the first field. A negative or too large index gives nil.
  TField* f = q && index >= 0 && index < q->FieldCount() ? q->Fields(int(index)) : nullptr;
  m->ReturnOutputArg(HostObjectToVar(f));
}

void FieldNameProc(TwsVirtualMachine* m) {
  auto* f = dynamic_cast<TField*>(B::CurrentTObject(m));
  m->ReturnOutputArg(Variant(f ? f->FieldName() : QString()));
}

void JsonGetProc(TwsVirtualMachine* m) {
  TQvJsonQuery* q = Query(m);
  m->ReturnOutputArg(HostObjectToVar(q ? q->JSONLines() : nullptr));
}

void JsonSetProc(TwsVirtualMachine* m) {
  // An object that is not a TPersistent reaches SetJSONLines as nil.
  if (TQvJsonQuery* q = Query(m)) q->SetJSONLines(dynamic_cast<TPersistent*>(B::InputObject(m, 0)));
}

} // namespace

void QvRegisterJsonQueryScriptClass(TwsCustomScripter& s) {
  TwsClass* query = s.DefineClassByRTTI(TQvJsonQuery::StaticClass(), QStringLiteral("TQvJSonQuery"),
                                        kDefaultVisibilityFilter, false, roInclude);
  query->DefineMethod(QStringLiteral("Post"), 1, tkNone, nullptr, QvProc<&PostProc>(), false, 1,
                      QStringLiteral("DoDateSQL:Boolean"));
  const TwsHostClass* fieldClass = wsHostClassOf(TField::StaticClass());
  // The empty setter procedure leaves the property without a write routine; the final 1 is its
  // single index.
  query->DefineProp(QStringLiteral("Fields"), tkClass, QvProc<&FieldsProc>(), TMachineProc(), fieldClass, false, 1);
  // "JSON" is the query's own string list, typed as the scripts' TStrings.
  query->DefineProp(QStringLiteral("JSON"), tkClass, QvProc<&JsonGetProc>(), QvProc<&JsonSetProc>(),
                    wsHostClassOf(TStringsObject::StaticClass()));
  TwsClass* field = s.DefineClass(TField::StaticClass());
  field->DefineProp(QStringLiteral("FieldName"), tkString, QvProc<&FieldNameProc>(), TMachineProc());
}
