// WyxPascal code generation: the unit layout, routine headers and exits, parameters,
// libraries, external routines, constants and variables.
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/vm/member_access.h"
#include "languages/wyxpascal/codegen_messages.h"
#include "languages/wyxpascal/codegen_nodes.h"
#include "languages/wyxpascal/grammar.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

using namespace wyxcg;
namespace R = WyxPascalRule;

namespace {
// Turns declaration nodes of the syntax tree into symbol records and instructions. RoutineHeader
// sets FCurrentRoutine, and the parameter, external and exit steps then work on that routine, so
// the header must come first; for variables and constants a null FCurrentRoutine selects global
// scope. Names also wait on the stIdentifierList stack: some methods pop them to use them, others
// read the tree and pop the same number to keep the stack balanced. The main block goes through
// the same header step as a routine, under the reserved name held here.
const QString kMain = QStringLiteral("___MAIN___");
}

int TwsWyxPascalScript::RoutineIndex(TwsRoutineInfo* routine) const {
  return ScriptInfo().Routines().IndexOfItem(routine);
}

// Scope follows FCurrentRoutine: global when it is null, otherwise local to that routine. The
// argument number -1 marks a variable that is not a parameter.
TwsVariableInfo* TwsWyxPascalScript::DeclareHidden(const QString& name) {
  if (!FCurrentRoutine) return DeclareVariable(name, -1, moNone, true, ScanningInputPos());
  return FCurrentRoutine->DeclareVariable(name, ScanningInputPos(), -1, moNone);
}

// Counts the names declared at unit level and stores the total in the instruction. Constants sit
// directly in their section, while other sections hold groups of names one level deeper. For
// example, one constant K and "var a, b: Integer" give 1 + 2 = 3.
void TwsWyxPascalScript::GlobalPrepare(TNoTerminalNode* node) {
  qint32 names = 0;
  for (int i = 0; i < ChildCount(node); ++i) {
    TNoTerminalNode* section = Child(node, i);
    if (RuleOf(section) == R::Constdecl) {
      names += CountChildren(section, R::Constexpr);
    } else {
      for (int j = 0; j < ChildCount(section); ++j) names += CountChildren(Child(section, j), R::Id);
    }
  }
  TSimplifiedCode* c = AppendInstruction(inGlobalPrepare);
  c->vInteger = names;
  c->vDebugInfo = node->InputInitialPos();
}

void TwsWyxPascalScript::JumpToMain(TNoTerminalNode*) {
  // The jump is emitted once, ahead of the first routine's code, so that execution starting at the
  // top does not run into a routine body. It refers to the main label by name because that label
  // is defined later, by the main block's header.
  if (FThereIsAnySubrot) return;
  EmitJump(inJump, (kMain));
  FThereIsAnySubrot = true;
}

void TwsWyxPascalScript::RoutineHeader(TNoTerminalNode* node) {
  const QString name = PopStackString(stIdentifierList);
  const bool isMain = RuleOf(node) == R::Main;
  // The node's parent is the function or procedure heading, and the grandparent is the whole
  // declaration, where an external or forward clause would sit. The main block has neither.
  TNoTerminalNode* sub = isMain ? nullptr : (node->ParentNode() ? node->ParentNode()->ParentNode() : nullptr);
  const bool prototype = sub && (HasChildRule(sub, R::External) || HasChildRule(sub, R::Forward));
  TSimplifiedCode* prepare = nullptr;
  // A prototype has no body, so it gets no label and no prepare instruction. Its declaration
  // instruction stays null, and the check for a second implementation and RoutineExit both rely on
  // that.
  if (!prototype) {
    DefineLabel(name);
    prepare = AppendInstruction(inPrepare);
    prepare->vString = name;
    prepare->vDebugInfo = node->InputInitialPos();
  }
  // A debug unit reuses the main routine of the script being debugged instead of declaring one.
  // Marking it as no function keeps MainEntry from adding a Result and RoutineExit from pushing
  // one.
  if (IsDebugUnit() && name.compare(kMain, Qt::CaseInsensitive) == 0 && DebugScriptMainRoutine()) {
    FCurrentRoutine = DebugScriptMainRoutine();
    FCurrentRoutine->SetDeclarationInstruction(prepare);
    FCurrentRoutine->SetIsFunction(false);
    return;
  }
  const bool isFunction = isMain || RuleOf(node->ParentNode()) == R::Function;
  if (TwsRoutineInfo* existing = ScriptInfo().RoutineByName(name)) {
    if (prototype) ReportCompileError(FormatMessage(wsmsg::cg::SIllegalRedeclaration, {name}), ScanningInputPos());
    if (existing->DeclarationInstruction())
      ReportCompileError(FormatMessage(wsmsg::cg::SIllegalReimplementation, {name}), ScanningInputPos());
    // The name was announced earlier without a body. Renaming the old record with a # frees the
    // plain name for the implementation, and the link to the prototype lets Parameters compare the
    // two.
    existing->SetName(QStringLiteral("#") + name);
    FCurrentRoutine = ScriptInfo().DeclareRoutine(name, prepare, isFunction);
    FCurrentRoutine->SetPrototype(existing);
    return;
  }
  FCurrentRoutine = ScriptInfo().DeclareRoutine(name, prepare, isFunction);
  if (isFunction && sub) {
    // The result type is the <id> that follows the parameter list.
    for (int i = 0; i < ChildCount(sub); ++i)
      if (RuleOf(Child(sub, i)) == R::Id) FCurrentRoutine->SetResultTypeDecl(Text(Child(sub, i)));
  }
}

void TwsWyxPascalScript::MainEntry(TNoTerminalNode* node) {
  // The main block has no name in the source, so one is pushed for RoutineHeader to pop.
  PushStackElement(stIdentifierList, kMain);
  RoutineHeader(node);
  ScriptInfo().SetMainRoutine(FCurrentRoutine);
  if (FCurrentRoutine && FCurrentRoutine->IsFunction() && !FCurrentRoutine->VariableByName(QStringLiteral("Result"))) {
    TwsVariableInfo* r = FCurrentRoutine->DeclareVariable(QStringLiteral("Result"), ScanningInputPos(), -1, moNone);
    FCurrentRoutine->SetResultIndex(r->VarIndex());
  }
}

void TwsWyxPascalScript::RoutineExit(TNoTerminalNode*) {
  TwsRoutineInfo* r = FCurrentRoutine;
  // Forward and external declarations have no prepare instruction and no body to end.
  if (!r || !r->DeclarationInstruction()) return;
  // The label stands before the push of Result, so a jump to it still returns the function's
  // value. The routine's index keeps the label distinct for each routine.
  DefineLabel(QStringLiteral("@EndSub%1").arg(RoutineIndex(r)));
  if (r->IsFunction()) Emit(inPushVar, r->ResultIndex(), QStringLiteral("Result"));
  // The count is filled into the earlier prepare instruction only now, because the body can
  // declare further locals while it is being generated.
  r->DeclarationInstruction()->vInteger = r->LocalVarCount();
  Emit(inRet);
}

void TwsWyxPascalScript::LibraryClause(TNoTerminalNode* node, bool isDefault) {
  const int names = CountChildren(node, R::Id);
  for (int i = 0; i < names; ++i) {
    // The rule walks backwards, so the names come off the stack in source order.
    const QString name = PopStackString(stIdentifierList);
    TNoTerminalNode* idNode = nullptr;
    // Finds the i-th name among the children, skipping other nodes, so that an error points at the
    // library concerned and not at the end of the clause.
    for (int j = 0, k = 0; j < ChildCount(node); ++j)
      if (RuleOf(Child(node, j)) == R::Id && k++ == i) idNode = Child(node, j);
    void* library = nullptr;
    QString error;
    // A load failure is held back until the unit has been added to the used units, so the list
    // also contains libraries that failed to load. Their library pointer stays null, which makes
    // the script test below false.
    try {
      library = LoadLibrary(name, isDefault);
    } catch (const Exception& e) {
      error = e.Message();
    }
    TwsUsedUnit* used = UsedUnits().Add();
    used->SetUnitName(name);
    used->SetIsDefault(isDefault);
    used->SetIsScript(library && Scripter() && Scripter()->IsScriptLibrary(library));
    used->SetDeclSourcePos(idNode ? idNode->InputInitialPos() : ScanningInputPos());
    if (!error.isEmpty()) ReportCompileError(error, idNode ? idNode->InputInitialPos() : ScanningInputPos());
  }
}

void TwsWyxPascalScript::ExternalRoutine(TNoTerminalNode* node) {
  TwsRoutineInfo* r = FCurrentRoutine;
  if (!r) return;
  // Index of the child that holds the library name: 0, or 1 when a calling convention comes first.
  // The entry name, if there is one, follows it.
  int next = 0;
  TwsCallingConvention cc = ccRegister;
  if (RuleOf(Child(node, 0)) == R::CallingConvention) {
    const QString word = Text(Child(node, 0)).toLower();
    static const struct {
      const char* Word;
      TwsCallingConvention Value;
    } table[] = {{"stdcall", ccStdCall}, {"safecall", ccSafeCall}, {"cdecl", ccCDecl}, {"pascal", ccPascal},
                 {"register", ccRegister}};
    for (const auto& e : table)
      if (word == QLatin1String(e.Word)) cc = e.Value;
    next = 1;
  }
  r->SetCallingConvention(cc);
  // The library name is a string literal: quotes removed, doubled quotes stand for one.
  QString dll = Text(Child(node, next));
  // The size test stops a lone quote from counting as both the opening and the closing one. The
  // outer pair goes first and doubled quotes are folded afterwards, so 'my''lib.so' becomes
  // my'lib.so.
  if (dll.size() >= 2 && dll.startsWith(u'\'') && dll.endsWith(u'\'')) dll = dll.mid(1, dll.size() - 2);
  dll.replace(QStringLiteral("''"), QStringLiteral("'"));
  r->SetExternalDll(dll);
  TNoTerminalNode* entry = Child(node, next + 1);
  // The default entry name must be taken before the rename below, or the lookup in the library
  // would ask for a name starting with @.
  r->SetExternalName(entry ? Text(entry) : r->Name());
  // Calls reach the native routine as a method of the pseudo library "_DLL_"; the routine
  // itself takes the marker name, so script calls resolve to that method.
  r->SetName(QStringLiteral("@") + r->Name());
  // Comes last, when the convention, library, entry and marker name are all set on the routine.
  if (Scripter()) wsPrepareExternalRoutine(this, r);
}

void TwsWyxPascalScript::Parameters(TNoTerminalNode* node) {
  TwsRoutineInfo* r = FCurrentRoutine;
  if (!r) return;
  // Runs on across groups, so "(a, b: Integer; var c: Double)" numbers its parameters 0, 1 and 2.
  int argNo = 0;
  int names = 0;
  for (int g = 0; g < ChildCount(node); ++g) {
    TNoTerminalNode* group = Child(node, g);
    TNoTerminalNode* type = RuleOf(LastChild(group)) == R::Vartype ? LastChild(group) : nullptr;
    const TwsArgumentModifier mod = RuleOf(group) == R::Byref ? moVar : moNone;
    for (int i = 0; i < ChildCount(group); ++i) {
      TNoTerminalNode* v = Child(group, i);
      if (RuleOf(v) != R::Varname) continue;
      TwsVariableInfo* var = r->DeclareVariable(Text(v), v->InputInitialPos(), argNo++, mod);
      if (type) {
        var->SetTypeDecl(Text(type));
        var->SetTypeFromString(var->TypeDecl());
      }
    }
    // Counts identifiers at any depth in the group, not only the parameter names, so that the pops
    // below match everything the group left on the stack.
    names += CountInTree(group, R::Id);
  }
  for (int i = 0; i < names; ++i) PopStackElement(stIdentifierList);
  if (r->IsFunction()) {
    // Result is declared after the parameters and has argument number -1, so it does not shift
    // their numbering.
    TwsVariableInfo* res = r->DeclareVariable(QStringLiteral("Result"), ScanningInputPos(), -1, moNone);
    r->SetResultIndex(res->VarIndex());
    res->SetTypeDecl(r->ResultTypeDecl());
    res->SetTypeFromString(res->TypeDecl());
  }
  if (TwsRoutineInfo* proto = r->Prototype()) {
    // The count includes Result as well as the parameters. Variables are then compared pairwise by
    // position, so the implementation must repeat the prototype's parameters in the same order.
    const int count = r->Variables().Count();
    if (count != proto->Variables().Count()) {
      ReportCompileError(FormatMessage(wsmsg::cg::SDiffersFromDeclaration, {r->Name()}), ScanningInputPos());
      return;
    }
    for (int i = 0; i < count; ++i) {
      TwsVariableInfo* a = r->Variables().GetItem(i);
      TwsVariableInfo* b = proto->Variables().GetItem(i);
      if (a && b && !a->SameDeclaration(*b)) {
        ReportCompileError(FormatMessage(wsmsg::cg::SDiffersFromDeclaration, {r->Name()}), a->DeclarationSourcePos());
        return;
      }
    }
  }
}

void TwsWyxPascalScript::Constant(TNoTerminalNode* node) {
  TNoTerminalNode* nameNode = Child(node, 0);
  TwsVariableInfo* v =
      DeclareVariable(Text(nameNode), -1, moConst, FCurrentRoutine == nullptr, nameNode ? nameNode->InputInitialPos() : -1);
  // Nothing here generates the constant's expression: its value has to be ready before this store
  // is emitted.
  EmitStoreVariable(v, true);
}

void TwsWyxPascalScript::Variables(TNoTerminalNode* node) {
  TNoTerminalNode* type = RuleOf(LastChild(node)) == R::Vartype ? LastChild(node) : nullptr;
  // Set only when the type is nothing but an array declaration; such variables also need code to
  // create the array.
  const bool isArray = type && ChildCount(type) == 1 && RuleOf(Child(type, 0)) == R::Arraydecl;
  const bool global = FCurrentRoutine == nullptr;
  for (int i = 0; i < ChildCount(node); ++i) {
    TNoTerminalNode* id = Child(node, i);
    if (RuleOf(id) != R::Id) continue;
    TwsVariableInfo* v = DeclareVariable(Text(id), -1, moNone, global, id->InputInitialPos());
    if (type) {
      v->SetTypeFromString(Text(type));
      v->SetTypeDecl(Text(type));
    }
    if (isArray) {
      Emit(inInitArray, 1);
      Emit(global ? inStoreGlobalVar : inStoreVar, v->VarIndex(), v->VarName());
    }
  }
  // The drop comes once, after the loop, so what the array setup works from stays on the stack for
  // every name. "a, b" yields init, store a, init, store b, drop.
  if (isArray) Emit(inDrop, 1);
  // Identifiers are counted through the whole tree to match what was pushed; the node itself is
  // taken off the count if it is an identifier too.
  const int names = CountInTree(node, R::Id) - (node && RuleOf(node) == R::Id);
  for (int i = 0; i < names; ++i) PopStackElement(stIdentifierList);
}
