// Symbol tables: routines and variables, their lookups and layout, type codes, copying, and
// the rebuild of declarations from an instruction list.
#include "engine/compiler/script_info.h"
#include "engine/registry/classes.h"
#include "engine/vm/headless_machine.h"
#include "engine/vm/machine_unit.h"

#include <gtest/gtest.h>

namespace {

// Puts a registry of the test's choosing behind Classes(), which is how a TwsScriptInfo built on
// this unit finds classes by name. The pointer is not owned: the tests aim it at a local
// TwsClasses declared before the unit, so the registry outlives it.
class RegistryUnit : public TwsMachineUnit {
public:
  TwsClasses* Registry = nullptr;
  TwsClasses* Classes() const override { return Registry; }
};

TEST(ScriptInfo, RoutineByNameIgnoresCaseAndTakesTheFirst) {
  TwsScriptInfo info;
  TwsRoutineInfo* first = info.DeclareRoutine("Calc", nullptr, true);
  TwsRoutineInfo* second = info.DeclareRoutine("CALC", nullptr, false);
  // Declaring "CALC" after "Calc" is accepted as a second entry, and the search compares without
  // case, so both match "cAlC". The entry at index 0 wins, the reverse of the rule for variables,
  // where the later declaration hides the earlier one.
  EXPECT_EQ(info.RoutineByName("cAlC"), first);
  EXPECT_NE(first, second);
  EXPECT_EQ(info.Routines().IndexOf("calc"), 0);
  EXPECT_EQ(info.RoutineByName("Other"), nullptr);
  EXPECT_EQ(info.Routines().IndexOf("Other"), -1);
  // Starts with an entry of its own so that the check tells replacing from appending: GetNames
  // must drop "stale" and give the declared spellings in order.
  QStringList names{"stale"};
  info.Routines().GetNames(names);
  EXPECT_EQ(names, QStringList({"Calc", "CALC"}));
}

TEST(ScriptInfo, VariableLookupTakesTheLatestDeclaration) {
  TwsScriptInfo info;
  TwsRoutineInfo* r = info.DeclareRoutine("P", nullptr, false);
  TwsVariableInfo* a = r->DeclareVariable("x", 1, -1, moNone);
  TwsVariableInfo* b = r->DeclareVariable("X", 5, -1, moNone);
  EXPECT_NE(a, b);
  // The second "x" is a new entry at index 1 and hides the one at index 0, whatever the case of
  // either name.
  EXPECT_EQ(r->VariableByName("x"), b);
  EXPECT_EQ(r->Variables().IndexOf("x"), 1);
  EXPECT_EQ(r->VariableByName("y"), nullptr);
  EXPECT_EQ(r->Variables().IndexOf("y"), -1);
}

TEST(ScriptInfo, VariableLookupInLongListsFollowsRenamesAndCopies) {
  // Past a few items the list answers from its name index: it must agree with a scan.
  TwsScriptInfo info;
  TwsRoutineInfo* r = info.DeclareRoutine("P", nullptr, false);
  // i % 20 declares v0 to v19 twice, the name vK at positions K and K + 20, so every name starts
  // out with an earlier and a later holder.
  for (int i = 0; i < 40; ++i) r->DeclareVariable(QStringLiteral("v%1").arg(i % 20), i, -1, moNone);
  TwsVariablesInfo& vars = r->Variables();
  EXPECT_EQ(vars.IndexOf("V3"), 23);  // the later of the two "v3"
  // A rename through the item has to reach the name index of the list that holds it. Once item 23
  // gives up "v3", the lookup must fall back to the earlier holder at 3; an index that kept just
  // the latest position would lose it.
  vars.GetItem(23)->SetVarName("renamed");
  EXPECT_EQ(vars.IndexOf("v3"), 3);
  EXPECT_EQ(vars.IndexOf("RENAMED"), 23);
  vars.GetItem(3)->SetVarName("V3");  // same name in another case: still found
  EXPECT_EQ(vars.IndexOf("v3"), 3);
  // Item 30 was the later "v10". Now 23 and 30 share "renamed" and the higher position answers.
  vars.GetItem(30)->SetVarName("renamed");
  EXPECT_EQ(vars.IndexOf("renamed"), 30);
  // Renaming back undoes both effects: "renamed" returns to 23, and "v10" is found at 30 again,
  // ahead of its first holder at 10.
  vars.GetItem(30)->SetVarName("v10");
  EXPECT_EQ(vars.IndexOf("renamed"), 23);
  EXPECT_EQ(vars.IndexOf("v10"), 30);
  EXPECT_EQ(vars.IndexOf("v99"), -1);
  // A second list filled by Assign must answer from its own items: the rename at 23 is carried
  // over, and "v19" is found at 19 + 20 = 39.
  TwsVariablesInfo copy(nullptr, &info);
  copy.Assign(vars);
  EXPECT_EQ(copy.IndexOf("renamed"), 23);
  EXPECT_EQ(copy.IndexOf("v19"), 39);
  // Clear has to empty the name index together with the items, or "v19" would still give 39 in a
  // list that has no such position. The next Add then starts again at 0.
  copy.Clear();
  EXPECT_EQ(copy.IndexOf("v19"), -1);
  EXPECT_EQ(copy.Add()->VarIndexInList(), 0);
  // The added variable has no name yet, and an empty name is looked up like any other.
  EXPECT_EQ(copy.IndexOf(""), 0);
}

TEST(ScriptInfo, ArgumentsAndLocalsLayout) {
  TwsScriptInfo info;
  TwsRoutineInfo* r = info.DeclareRoutine("F", nullptr, true);
  // The third parameter is the argument's position, with -1 for a local. Arguments are declared
  // before locals here, and the indexes checked below depend on how many of each there are.
  r->DeclareVariable("a", 0, 0, moNone);
  r->DeclareVariable("b", 0, 1, moVar);
  r->DeclareVariable("c", 0, 2, moConst);
  r->DeclareVariable("l1", 0, -1, moNone);
  r->DeclareVariable("l2", 0, -1, moNone);
  EXPECT_EQ(r->ArgCount(), 3);
  // Only b is declared moVar. It is argument 1, so the mask is 1 shl 1 = 2; moConst on c leaves
  // bit 2 clear.
  EXPECT_EQ(r->ByRefArgMask(), 2u);
  EXPECT_EQ(r->LocalVarCount(), 2);
  EXPECT_TRUE(r->IsByRefArg(1));
  EXPECT_TRUE(r->IsByRefArg(33));  // the bit number wraps at 32
  EXPECT_FALSE(r->IsByRefArg(0));
  // Arguments get negative indexes, position minus ArgCount: a is 0 - 3 = -3 and c is 2 - 3 = -1.
  // Locals count up from 0 in order of declaration, so l1 is 0 although it is the fourth item of
  // the list.
  const int expected[] = {-3, -2, -1, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r->Variables().GetItem(i)->VarIndex(), expected[i]) << i;
  EXPECT_EQ(r->Variables().GetItem(0)->Routine(), r);
  EXPECT_EQ(r->Variables().GetItem(0)->ScriptInfo(), &info);
  EXPECT_EQ(r->ScriptInfo(), &info);

  // Globals are numbered from 0 in their own list, apart from any routine's variables, and report
  // no routine while still leading back to the script info.
  TwsVariableInfo* g0 = info.Globals().Add();
  TwsVariableInfo* g1 = info.Globals().Add();
  EXPECT_EQ(g0->VarIndex(), 0);
  EXPECT_EQ(g1->VarIndex(), 1);
  EXPECT_EQ(g1->Routine(), nullptr);
  EXPECT_EQ(g1->ScriptInfo(), &info);
}

TEST(ScriptInfo, InternalNamesAndClear) {
  TwsScriptInfo info;
  TwsRoutineInfo* main = info.DeclareRoutine("___MAIN___", nullptr, false);
  // A leading "#" is what marks a name as internal. The underscores of the main block's name do
  // not count, nor does a "#" later in the name, as in "x#" below.
  EXPECT_FALSE(main->Internal());
  EXPECT_TRUE(info.DeclareRoutine("#1", nullptr, false)->Internal());
  EXPECT_TRUE(main->DeclareVariable("#7", 0, -1, moNone)->Internal());
  EXPECT_FALSE(main->DeclareVariable("x#", 0, -1, moNone)->Internal());
  // The name selects an already declared routine without regard to case, and reading it back gives
  // that routine's own spelling, not the text passed in.
  info.SetMainRoutineName("___main___");
  EXPECT_EQ(info.MainRoutine(), main);
  EXPECT_EQ(info.MainRoutineName(), "___MAIN___");
  // Each of these is moved off its default first, so that the checks after Clear show a real reset
  // and not a value that was never set.
  info.SetScriptClassName("TFoo");
  info.SetFormResource("object F: TFoo end");
  info.SetBehavior(sbForm);
  info.SetUnitName("Main");
  info.Globals().Add()->SetVarName("g");
  EXPECT_TRUE(info.IsForm());
  info.Clear();
  EXPECT_EQ(info.MainRoutineName(), "");
  EXPECT_EQ(info.MainRoutine(), nullptr);
  EXPECT_EQ(info.Routines().Count(), 0);
  EXPECT_EQ(info.Globals().Count(), 0);
  EXPECT_EQ(info.ScriptClassName(), "");
  EXPECT_EQ(info.FormResource(), "");
  EXPECT_EQ(info.UnitName(), "");
  EXPECT_EQ(info.Behavior(), sbNormal);
  EXPECT_FALSE(info.IsForm() || info.IsClass());
}

TEST(ScriptInfo, SystemTypeCodes) {
  // The mixed case of the names shows that it is ignored. Different names may share a code, as
  // pchar and pwidechar do with 10, while pansichar has its own. A class name or an empty text is
  // no system type and gives -1.
  const struct {
    const char* Type;
    int Code;
  } rows[] = {{"integer", 0},    {"Boolean", 1},    {"CHAR", 2},       {"extended", 3},  {"shortstring", 4},
              {"pointer", 5},    {"pchar", 10},     {"pansichar", 6},  {"TObject", 7},   {"class", 8},
              {"widechar", 9},   {"pwidechar", 10}, {"ansistring", 11}, {"currency", 12}, {"variant", 13},
              {"interface", 14}, {"widestring", 15}, {"int64", 16},    {"longint", 100}, {"cardinal", 200},
              {"longword", 300}, {"single", 400},   {"byte", 502},     {"shortint", 602}, {"Word", 709},
              {"smallint", 809}, {"string", 17},    {"double", 912},   {"real", 1012},   {"TDateTime", 1112},
              {"comp", 1212},    {"TButton", -1},   {"", -1}};
  for (const auto& row : rows) EXPECT_EQ(SystemTypeOf(row.Type), row.Code) << row.Type;
}

TEST(ScriptInfo, SetTypeFromStringUsesTheDeclaredTypeAndTheRegistry) {
  TwsClasses classes;
  TwsClass* button = classes.Add("TButton");
  RegistryUnit unit;
  // The script info asks its unit for the registry, so the unit must have one before the first
  // type is resolved.
  unit.Registry = &classes;
  TwsScriptInfo info(&unit);
  TwsRoutineInfo* r = info.DeclareRoutine("P", nullptr, false);

  TwsVariableInfo* arg = r->DeclareVariable("w", 0, 0, moNone);
  // w is an argument and has its TypeDecl set before the call, and it ends up with the code of
  // "Word", 709, the value SystemTypeOf gives.
  arg->SetTypeDecl("Word");
  arg->SetTypeFromString("Word");
  EXPECT_EQ(arg->SystemType(), 709);
  EXPECT_EQ(arg->DeclaredClass(), nullptr);

  // A local gets only the type text passed, not TypeDecl: 7 for a class, else -1.
  TwsVariableInfo* b = r->DeclareVariable("b", 0, -1, moNone);
  // The registry search ignores case, and the class name read back is the registered "TButton",
  // not the "tbutton" passed in.
  b->SetTypeFromString("tbutton");
  EXPECT_EQ(b->DeclaredClass(), button);
  EXPECT_EQ(b->DeclaredClassName(), "TButton");
  EXPECT_EQ(b->SystemType(), 7);
  TwsVariableInfo* i = r->DeclareVariable("i", 0, -1, moNone);
  i->SetTypeFromString("integer");
  EXPECT_EQ(i->SystemType(), -1);
  // Setting the class by name resolves it in the registry at once, without another
  // SetTypeFromString.
  i->SetDeclaredClassName("TButton");
  EXPECT_EQ(i->DeclaredClass(), button);

  // Without a registry no class is found.
  TwsScriptInfo bare;
  TwsVariableInfo* v = bare.DeclareRoutine("Q", nullptr, false)->DeclareVariable("v", 0, -1, moNone);
  v->SetTypeFromString("TButton");
  EXPECT_EQ(v->DeclaredClass(), nullptr);
  EXPECT_EQ(v->SystemType(), -1);
}

TEST(ScriptInfo, ResultTypeFollowsTheRegistryOnlyWhenThereIsOne) {
  TwsClasses classes;
  TwsClass* list = classes.Add("TStringList");
  RegistryUnit unit;
  unit.Registry = &classes;
  TwsScriptInfo info(&unit);
  TwsRoutineInfo* r = info.DeclareRoutine("F", nullptr, true);
  // The setter stores the text and looks the class up in the same call. The later "integer" names
  // no class, so the class must go back to null and not stay TStringList.
  r->SetResultTypeDecl("TStringList");
  EXPECT_EQ(r->ResultClass(), list);
  EXPECT_EQ(r->ResultClassName(), "TStringList");
  r->SetResultTypeDecl("integer");
  EXPECT_EQ(r->ResultClass(), nullptr);
  // This changes the class alone: the declared text remains "integer", so the two can differ.
  r->SetResultClassName("TStringList");
  EXPECT_EQ(r->ResultClass(), list);
  EXPECT_EQ(r->ResultTypeDecl(), "integer");

  TwsRoutinesInfo loose(nullptr);
  TwsRoutineInfo* o = loose.Add();
  o->SetResultClass(list);
  o->SetResultTypeDecl("integer");  // no registry: the class stays as it was
  EXPECT_EQ(o->ResultClass(), list);
  EXPECT_EQ(o->ResultTypeDecl(), "integer");
}

TEST(ScriptInfo, SameDeclarationAndAssign) {
  TwsClasses classes;
  TwsClass* c = classes.Add("TFoo");
  TwsScriptInfo info;
  TwsRoutineInfo* proto = info.DeclareRoutine("F", nullptr, true);
  TwsVariableInfo* a = proto->DeclareVariable("A", 3, 0, moVar);
  a->SetDeclaredClass(c);
  a->SetTypeDecl("TFoo");
  a->SetSystemType(7);
  a->SetVisibility(vvPrivate);
  TwsRoutineInfo* impl = info.DeclareRoutine("F", nullptr, true);
  TwsVariableInfo* b = impl->DeclareVariable("a", 9, 0, moVar);
  // The names "A" and "a" and the positions 3 and 9 differ as well, but those do not count: once b
  // has the same class the two compare as equal, until the modifier changes.
  EXPECT_FALSE(a->SameDeclaration(*b));  // other class
  b->SetDeclaredClass(c);
  EXPECT_TRUE(a->SameDeclaration(*b));
  b->SetModifier(moConst);
  EXPECT_FALSE(a->SameDeclaration(*b));

  TwsVariablesInfo copy(nullptr, &info);
  // Assign takes over name, position, modifier and class. The type text, the system type and the
  // visibility set on a above must not come along, so v keeps a new variable's values for them.
  copy.Add()->Assign(*a);
  TwsVariableInfo* v = copy.GetItem(0);
  EXPECT_EQ(v->VarName(), "A");
  EXPECT_EQ(v->DeclarationSourcePos(), 3);
  EXPECT_EQ(v->Modifier(), moVar);
  EXPECT_EQ(v->DeclaredClass(), c);
  EXPECT_EQ(v->TypeDecl(), "");  // not copied
  EXPECT_EQ(v->SystemType(), -1);
  EXPECT_EQ(v->Visibility(), vvPublic);

  proto->SetByRefArgMask(1);
  proto->SetResultIndex(4);
  proto->SetExternalDll("user32.dll");
  proto->SetExternalName("MessageBoxW");
  proto->SetCallingConvention(ccCDecl);
  proto->SetVisibility(rvPrivate);
  proto->SetPrototype(impl);
  TwsRoutinesInfo routines(nullptr);
  TwsRoutineInfo* r = routines.Add();
  // The arguments, the by-reference mask, the result index, the external names and the calling
  // convention are copied. The link to the prototype and the visibility are not, although both
  // were set on proto just before.
  r->Assign(*proto);
  EXPECT_EQ(r->Name(), "F");
  EXPECT_EQ(r->Variables().Count(), 1);
  EXPECT_EQ(r->ArgCount(), 1);
  EXPECT_EQ(r->ByRefArgMask(), 1u);
  EXPECT_EQ(r->ResultIndex(), 4);
  EXPECT_EQ(r->ExternalDll(), "user32.dll");
  EXPECT_EQ(r->ExternalName(), "MessageBoxW");
  EXPECT_EQ(r->CallingConvention(), ccCDecl);
  EXPECT_TRUE(r->IsFunction());
  EXPECT_EQ(r->Prototype(), nullptr);
  EXPECT_EQ(r->Visibility(), rvPublic);
}

TEST(ScriptInfo, RebuildRoutineDeclarationsFromTheCode) {
  TwsMachineUnit unit;
  TwsScriptInfo info(&unit);
  info.DeclareRoutine("Known", nullptr, false);
  // The list mimics compiled code: one global prepare, then an inPrepare and inRet pair for each
  // of two routines, five instructions in all, which is the CodeSize expected below. The routine's
  // name is read from the vString of its inPrepare.
  unit.Code().Add(inGlobalPrepare);
  TSimplifiedCode* main = unit.Code().Add(inPrepare);
  main->vString = "___MAIN___";
  unit.Code().Add(inRet);
  TSimplifiedCode* known = unit.Code().Add(inPrepare);
  known->vString = "KNOWN";
  unit.Code().Add(inRet);
  info.RebuildRoutineDeclarations();
  EXPECT_EQ(info.CodeSize(), 5);
  // "KNOWN" in the code matches the declared "Known" without case, so that entry is reused and
  // given its instruction; just the main block is new. A case-sensitive match would leave three
  // entries.
  ASSERT_EQ(info.Routines().Count(), 2);
  EXPECT_EQ(info.RoutineByName("Known")->DeclarationInstruction(), known);
  EXPECT_EQ(info.RoutineByName("___MAIN___")->DeclarationInstruction(), main);
}

TEST(ScriptInfo, GlobalValueWithoutMachineIsEmpty) {
  TwsMachineUnit unit;  // no machine
  TwsScriptInfo info(&unit);
  TwsVariableInfo* g = info.Globals().Add();
  g->SetVarName("g");
  g->SetGlobal(true);
  EXPECT_EQ(g->Value().VType(), varEmpty);
  // The value belongs to the machine, not to the variable info, so with no machine the write has
  // nowhere to go, and the second read shows that nothing was kept.
  g->SetValue(Variant(qint32(3)));  // does nothing
  EXPECT_EQ(g->Value().VType(), varEmpty);
}

}  // namespace
