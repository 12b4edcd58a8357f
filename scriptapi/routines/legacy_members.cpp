// Members older projects call: kept registered so they compile and run; here they do nothing,
// return fixed empty results, or keep what a script stores in them.
#include "scriptapi/routines/member_support.h"

#include "components/legacy/open_form_params.h"
#include "scriptapi/bridge/json_query.h"
#include "scriptapi/hooks/runtime_hooks.h"

using namespace qv_routines;

namespace {

// Sets no output value, so it suits just the table rows of kind tkNone.
void Nothing(TwsVirtualMachine*) {}
void ReturnFalse(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(false)); }
void ReturnNil(TwsVirtualMachine* m) { ReturnObject(m, nullptr); }
void ReturnEmptyText(TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(QString())); }

void ProjectUserDefParam(TwsVirtualMachine* m) {
  // Makes a new object on each call; the name argument is not read, and no pointer is kept here.
  auto* q = new TQvJsonQuery(nullptr);
  // The hook runs before the object is returned, so its listener sees the object ahead of the
  // script.
  GComponentCreatedHook.Invoke(static_cast<TObject*>(q));
  ReturnObject(m, q);
}

void FormVariable(TwsVirtualMachine* m) {
  // Argument 0 is the form number and argument 1 the variable name, in the order the hint in the
  // table below gives them.
  m->ReturnOutputArg(
      Variant(QvSelectedValue(m->GetInputArgAsInteger(0), m->GetInputArgAsString(1))));
}

// The compatibility properties share one store under the upper-cased property name.
void CompatGet(TwsVirtualMachine* m) {
  // The property name tells this shared callback which value is wanted. With no global object, no
  // output value is set.
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) m->ReturnOutputArg(g->CompatValue(m->CurrentPropertyName()));
}
void CompatSet(TwsVirtualMachine* m) {
  // The value written is input argument 0, and the key is the same property name CompatGet uses,
  // so a later read finds it.
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) g->SetCompatValue(m->CurrentPropertyName(), m->GetInputArg(0));
}

} // namespace

void QvAddLegacyMembers(TQvMemberCatalog& c) {
  // Result classes for the rows of kind tkClass; the other rows carry nullptr.
  const TwsHostClass* obj = HostClass(TObject::StaticClass());
  const TwsHostClass* query = HostClass(TQvJsonQuery::StaticClass());
  struct M {
    const char* Name;
    qint32 Args;
    TwsTypeKind Kind;
    TMachineProc Proc;
    const char* Hint;
    const TwsHostClass* Class;
  };
  // Args must agree with the parameters listed in Hint: "SourceForm:Integer; VarName:String" names
  // two, so that row says 2. Kind must fit what Proc returns in the same way: tkString goes with
  // an empty text or a looked-up one, tkClass with an object or nil.
  const M methods[] = {
      {"Load", 0, tkNone, QvProc<&Nothing>(), "", nullptr},
      {"LoadByProject", 0, tkNone, QvProc<&Nothing>(), "", nullptr},
      {"PrepareScripter", 3, tkNone, QvProc<&Nothing>(), "ScripterObj:TObject; FormObj:TForm; FormName:String", nullptr},
      {"ExecScriptInActiveScripter", 3, tkVariant, QvProc<&ReturnFalse>(), "xScript:String; FormObj:TForm; FormName:String", nullptr},
      {"ExecScriptInNewScripter", 3, tkVariant, QvProc<&ReturnFalse>(), "xScript:String; FormObj:TForm; FormName:String", nullptr},
      {"ExecScriptInNewScript", 4, tkVariant, QvProc<&ReturnFalse>(),
       "xScript:String; ScriptName:String; FormObj:TForm; FormName:String", nullptr},
      {"ExecProjectProcedure", 3, tkVariant, QvProc<&ReturnFalse>(),
       "xProcedureName:String; FormObj:TForm; FormName:String", nullptr},
      {"FindScriptByRoutineStrict", 2, tkClass, QvProc<&ReturnNil>(), "ARoutine:String; Ambiguous:Variant", obj},
      {"GetSubRoutineFromUnits", 1, tkClass, QvProc<&ReturnNil>(), "ASubRoutineName:String", obj},
      {"ApplyFormDesign", 2, tkNone, QvProc<&Nothing>(), "AForm:TForm; ADesignUnitName:String", nullptr},
      {"GetUnitText", 1, tkString, QvProc<&ReturnEmptyText>(), "AUnitName:String", nullptr},
      {"GetProjectUserDefParam", 1, tkClass, QvProc<&ProjectUserDefParam>(), "xParamName:String", query},
      {"GetFormVariable", 2, tkString, QvProc<&FormVariable>(), "SourceForm:Integer; VarName:String", nullptr},
      {"CallPollaroAnswers", 4, tkString, QvProc<&ReturnEmptyText>(),
       "OwnerForm:TForm; OnCompletedScript:String; OnCompleteErrorScript:String; OnHideScript:String", nullptr},
      {"DBXCopyRecord", 2, tkNone, QvProc<&Nothing>(), "SourceQ:TDataSet; DestQ:TDataSet", nullptr},
      {"KxAssignToBeforeDataSet", 1, tkNone, QvProc<&Nothing>(), "xdsSource:TQvJsonQuery", nullptr},
      {"KxAssignToAfterDataSet", 1, tkNone, QvProc<&Nothing>(), "xdsSource:TQvJsonQuery", nullptr},
      {"KxAssignToSelectedItemDataSet", 2, tkNone, QvProc<&Nothing>(), "xdsSource:TQvJsonQuery; xSourceFilter:String", nullptr},
      {"KxAssignToSelectedItemDataSetGuide", 2, tkNone, QvProc<&Nothing>(),
       "xdsSource:TQvJsonQuery; xSourceFilter:String", nullptr},
      {"MemberIncludeToProject", 1, tkClass, QvProc<&ReturnNil>(), "sAppMemberGUID:String", query},
  };
  // The tables are read as Latin-1, one byte to a character, so names and hints added to them must
  // stay within that set.
  for (const M& m : methods)
    c.AddMethod(QString::fromLatin1(m.Name), m.Args, m.Kind, m.Proc, QString::fromLatin1(m.Hint), m.Class);

  // A name added here needs no callback of its own, since both procs take the key from the
  // property in use. The kind is tkVariant because the script chooses what it stores.
  static const char* const kCompat[] = {
      "ActiveScripter", "DBCloudQuery", "DBPostQueryAfter", "DBPostQueryBefore", "DBSelectedQItemForGuide",
      "DBSelectedQItemForThread", "FormCount", "FormMain", "LocationRetrieved", "OpenFormEvent", "OpenFormParams",
      "ProjectListForm", "ProjectTimer", "RunOpenFormEvent", "TimerProgressBreak", "TimerProgressIn", "qvTaskDialog",
      "Downloader", "Global_ProjectParamJSON", "LocalScripterLog", "MainScripter", "ProjectOnTimerScriptText",
      "ScripterActiveForm", "ScripterList"};
  for (const char* name : kCompat)
    c.AddProperty(QString::fromLatin1(name), tkVariant, QvProc<&CompatGet>(), QvProc<&CompatSet>());
}

// The shared read and write of the compatibility store, for the data-access properties whose
// write side is the store as well.
TMachineProc QvCompatPropertyGetter() { return QvProc<&CompatGet>(); }
// A property that uses this setter writes under its own name, as CompatSet asks the machine for
// the current property. It shares the store with the names above, not a value.
TMachineProc QvCompatPropertySetter() { return QvProc<&CompatSet>(); }
