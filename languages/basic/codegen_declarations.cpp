// Basic code generation: the unit layout, routine headers and exits, parameters, libraries,
// external routines, constants and variables.
#include "engine/vm/member_access.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "languages/basic/basic_unit.h"
#include "languages/basic/codegen_messages.h"
#include "languages/basic/grammar.h"
#include "languages/wyxpascal/codegen_messages.h"
#include "languages/wyxpascal/codegen_nodes.h"

using namespace wyxcg;
namespace R = BasicRule;

namespace {
// Both the name of the main routine and the label JumpToMain jumps to; RoutineHeader defines that
// label from the name, so the two must stay the same text.
const QString kMain = QStringLiteral("___MAIN___");

// The decoded value of a string literal: the text between the double quotes, a doubled
// quote standing for one.
QString DecodeLiteral(const QString& token) {
  QString t = token.trimmed();
  // The length test keeps a lone quote from counting as both opening and closing one. With the
  // quotes gone, "my""lib" is left as my""lib, and the replacement below makes it my"lib.
  if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"')) t = t.mid(1, t.size() - 2);
  return t.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}
}  // namespace

// The position in the routine list numbers the "@EndSub" labels, which keeps them apart without
// relying on routine names, which may change during compilation.
int TwsBasicScript::RoutineIndex(TwsRoutineInfo* routine) const {
  return ScriptInfo().Routines().IndexOfItem(routine);
}

TwsVariableInfo* TwsBasicScript::DeclareHidden(const QString& name) {
  // With no current routine the variable becomes a global of the unit, otherwise a local of that
  // routine. The -1 given to the routine marks it as no parameter.
  if (!FCurrentRoutine) return DeclareVariable(name, -1, moNone, true, ScanningInputPos());
  return FCurrentRoutine->DeclareVariable(name, ScanningInputPos(), -1, moNone);
}

// Must emit the very first instruction of the unit, since PatchGlobalCount finds it again as
// FirstInstruction. The 0 holds the place until the globals have been counted.
void TwsBasicScript::GlobalPrepare(TNoTerminalNode* node) {
  TSimplifiedCode* c = AppendInstruction(inGlobalPrepare);
  c->vInteger = 0;
  c->vDebugInfo = node->InputInitialPos();
}

void TwsBasicScript::PatchGlobalCount(TNoTerminalNode*) {
  if (TSimplifiedCode* first = FirstInstruction()) first->vInteger = ScriptInfo().Globals().Count();
}

// Execution starts at the top of the code, where the routine bodies would come first, so one jump
// ahead of the first routine leads past them. Later routines find the flag set and add none; a
// script without routines needs no jump.
void TwsBasicScript::JumpToMain(TNoTerminalNode*) {
  if (FThereIsAnySubrot) return;
  EmitJump(inJump, kMain);
  FThereIsAnySubrot = true;
}

// Runs for a Label node, whose parent is the routine, and directly from MainEntry, whose node has
// no routine around it. The name must be on top of the identifier stack in both cases.
void TwsBasicScript::RoutineHeader(TNoTerminalNode* node) {
  const QString name = PopStackString(stIdentifierList);
  const bool isMain = RuleOf(node) == R::Main;
  TNoTerminalNode* parent = isMain ? nullptr : node->ParentNode();
  // A declaration without body: an external routine or a forward prototype (a function's
  // result type may follow the library clause, so any child of the header counts).
  const bool prototype = parent && (HasChildRule(parent, R::External) || HasChildRule(parent, R::Forward));
  // Stays null for a prototype. That missing instruction is how later steps tell a declaration
  // without a body: RoutineExit emits nothing for it, and a later body is accepted.
  TSimplifiedCode* prepare = nullptr;
  if (!prototype) {
    DefineLabel(name);
    // Its vInteger, the number of locals, is filled in by RoutineExit, when the body can add no
    // more.
    prepare = AppendInstruction(inPrepare);
    prepare->vString = name;
    prepare->vDebugInfo = node->InputInitialPos();
  }
  TNoTerminalNode* visibility = parent ? Child(parent, parent->Nodes().IndexOf(R::Subvisibility)) : nullptr;
  // Anything but the word "private", a missing word included, means public.
  const TwsRoutineVisibility vis =
      visibility && Text(visibility).compare(QLatin1String("private"), Qt::CaseInsensitive) == 0 ? rvPrivate : rvPublic;
  // The main part counts as a function so that it can give back a result. Testing isMain first
  // also keeps the null parent out of RuleOf.
  const bool isFunction = isMain || RuleOf(parent) == R::Function;
  // A debug unit compiles its main part into an existing routine instead of declaring a new one.
  // LastInstruction is the inPrepare emitted above. As the routine is no longer a function,
  // MainEntry adds no result variable and RoutineExit pushes no result.
  if (IsDebugUnit() && name.compare(kMain, Qt::CaseInsensitive) == 0 && DebugScriptMainRoutine()) {
    FCurrentRoutine = DebugScriptMainRoutine();
    FCurrentRoutine->SetDeclarationInstruction(LastInstruction());
    FCurrentRoutine->SetIsFunction(false);
    return;
  }
  // A known name is accepted just once more, as the body of an earlier prototype with the same
  // visibility. A "Private" prototype followed by a body without that word is reported, because
  // the body counts as public.
  if (TwsRoutineInfo* existing = ScriptInfo().RoutineByName(name)) {
    if (prototype) ReportCompileError(FormatMessage(wsmsg::cg::SIllegalRedeclaration, {name}), ScanningInputPos());
    if (existing->DeclarationInstruction())
      ReportCompileError(FormatMessage(wsmsg::cg::SIllegalReimplementation, {name}), ScanningInputPos());
    if (existing->Visibility() != vis)
      ReportCompileError(FormatMessage(wsmsg::basic::SDifferentVisibility, {name}), ScanningInputPos());
    // The prototype gives up its plain name, so that a lookup finds the routine with the body. It
    // stays linked to that routine for the comparison in Parameters.
    existing->SetName(QStringLiteral("#") + name);
    FCurrentRoutine = ScriptInfo().DeclareRoutine(name, prepare, isFunction);
    FCurrentRoutine->SetPrototype(existing);
  } else {
    FCurrentRoutine = ScriptInfo().DeclareRoutine(name, prepare, isFunction);
  }
  // Kept on the routine for now; the result variable does not exist until Parameters declares it
  // and copies this type.
  if (isFunction && parent && HasChildRule(parent, R::Argtype))
    FCurrentRoutine->SetResultTypeDecl(Text(Child(parent, parent->Nodes().IndexOf(R::Argtype))));
  FCurrentRoutine->SetVisibility(vis);
}

void TwsBasicScript::MainEntry(TNoTerminalNode* node) {
  // RoutineHeader takes its name from the stack, and no identifier in the source supplies one for
  // the main part.
  PushStackElement(stIdentifierList, kMain);
  RoutineHeader(node);
  ScriptInfo().SetMainRoutine(FCurrentRoutine);
  if (FCurrentRoutine && FCurrentRoutine->IsFunction()) {
    // The variable "Main" holds the result of the script, and RoutineExit pushes its value through
    // the result index.
    TwsVariableInfo* r = FCurrentRoutine->DeclareVariable(QStringLiteral("Main"), ScanningInputPos(), -1, moNone);
    FCurrentRoutine->SetResultIndex(r->VarIndex());
  }
}

void TwsBasicScript::RoutineExit(TNoTerminalNode*) {
  TwsRoutineInfo* r = FCurrentRoutine;
  // Leaves early for a prototype, which has no code to close.
  if (!r || !r->DeclarationInstruction()) return;
  // The label stands before the push of the result, so a jump to it still returns the value of a
  // function.
  DefineLabel(QStringLiteral("@EndSub%1").arg(RoutineIndex(r)));
  if (r->IsFunction()) Emit(inPushVar, r->ResultIndex(), r->Name());
  // Set this late because declarations in the body add locals after the header has been emitted.
  r->DeclarationInstruction()->vInteger = r->LocalVarCount();
  Emit(inRet);
}

void TwsBasicScript::LibraryClause(TNoTerminalNode* node, bool isDefault) {
  for (int i = 0; i < ChildCount(node); ++i) {
    TNoTerminalNode* idNode = Child(node, i);
    // Skipping other children matters for the stack too: one name is popped for each identifier,
    // no more.
    if (RuleOf(idNode) != R::Id) continue;
    // The rule walks backwards, so the names come off the stack in source order.
    const QString name = PopStackString(stIdentifierList);
    QString error;
    void* library = nullptr;
    // A failed load is caught here to become a compile error of the script. The library then stays
    // null, and IsScript below is false.
    try {
      library = LoadLibrary(name, isDefault);
    } catch (const Exception& e) {
      error = e.Message();
    }
    if (!error.isEmpty()) ReportCompileError(error, ScanningInputPos());
    TwsUsedUnit* used = UsedUnits().Add();
    used->SetUnitName(name);
    used->SetIsDefault(isDefault);
    used->SetIsScript(library && Scripter() && Scripter()->IsScriptLibrary(library));
    used->SetDeclSourcePos(idNode->InputInitialPos());
  }
}

void TwsBasicScript::ExternalRoutine(TNoTerminalNode* node) {
  TwsRoutineInfo* r = FCurrentRoutine;
  if (!r) return;
  // The first child is the literal with the library's name. The defaults come next, the routine's
  // own name and stdcall, and the loop replaces them where the source says otherwise.
  r->SetExternalDll(DecodeLiteral(Child(node, 0)->InputToken()));
  r->SetExternalName(r->Name());
  r->SetCallingConvention(ccStdCall);
  for (int i = 1; i < ChildCount(node); ++i) {
    TNoTerminalNode* c = Child(node, i);
    if (RuleOf(c) == R::ExternalName) r->SetExternalName(DecodeLiteral(c->InputToken()));
    if (RuleOf(c) != R::CallingConvention) continue;
    // Lower case makes the match ignore case; a word that is not in the table leaves stdcall in
    // force.
    const QString word = Text(c).toLower();
    static const struct {
      const char* Word;
      TwsCallingConvention Value;
    } table[] = {{"stdcall", ccStdCall}, {"safecall", ccSafeCall}, {"cdecl", ccCDecl}, {"pascal", ccPascal},
                 {"register", ccRegister}};
    for (const auto& e : table)
      if (word == QLatin1String(e.Word)) r->SetCallingConvention(e.Value);
  }
  // Calls reach the native routine as a method of the pseudo library "_DLL_"; the routine
  // itself takes the marker name, so script calls resolve to that method.
  r->SetName(QStringLiteral("@") + r->Name());
  // Comes last, when library, external name, convention and marker name are all set. For a routine
  // Foo without an external name, those names are now "Foo" outside and "@Foo" in the script.
  if (Scripter()) wsPrepareExternalRoutine(this, r);
}

void TwsBasicScript::Parameters(TNoTerminalNode* node) {
  TwsRoutineInfo* r = FCurrentRoutine;
  if (!r) return;
  // Counts just the parameters that have an identifier. For "a, ByRef b" the numbers are 0 and 1,
  // and b alone gets moVar.
  int argNo = 0;
  for (int i = 0; i < ChildCount(node); ++i) {
    TNoTerminalNode* param = Child(node, i);
    TNoTerminalNode* id = Child(param, param->Nodes().IndexOf(R::Id));
    if (!id) continue;
    TNoTerminalNode* type = RuleOf(LastChild(param)) == R::Argtype ? LastChild(param) : nullptr;
    TwsVariableInfo* var =
        r->DeclareVariable(Text(id), id->InputInitialPos(), argNo++, RuleOf(param) == R::Byref ? moVar : moNone);
    if (type) {
      var->SetTypeDecl(Text(type));
      var->SetTypeFromString(var->TypeDecl());
    }
    // The name was read from the node, so this only removes the entry the scan left on the stack.
    PopStackElement(stIdentifierList);
  }
  // The result is a local with the function's own name, which is how assigning to that name in the
  // body sets it. It is declared after the parameters and takes no argument number.
  if (r->IsFunction()) {
    TwsVariableInfo* res = r->DeclareVariable(r->Name(), ScanningInputPos(), -1, moNone);
    r->SetResultIndex(res->VarIndex());
    res->SetTypeDecl(r->ResultTypeDecl());
    res->SetTypeFromString(res->TypeDecl());
  }
  // Runs after the result variable is declared, so that it is compared as well: a prototype "Sub
  // F(a)" has one variable, a body "Function F(a)" two, and the counts differ. With equal counts,
  // the first pair that disagrees is reported at its own position.
  if (TwsRoutineInfo* proto = r->Prototype()) {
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

void TwsBasicScript::Constant(TNoTerminalNode* node) {
  if (ChildCount(node) == 0) return;
  TNoTerminalNode* nameNode = Child(node, 0);
  TwsVariableInfo* v =
      DeclareVariable(Text(nameNode), -1, moConst, FCurrentRoutine == nullptr, nameNode->InputInitialPos());
  // The callback runs on leaving the node, so the code that computes the value has already been
  // emitted and the store can follow it.
  EmitStoreVariable(v, true);
  PopStackElement(stIdentifierList);
}

// Runs when each <varlist> of a "Dim", "Public" or "Private" ends, so that a list's
// initializer, computed just before, is stored before the next list computes its own.
void TwsBasicScript::Variables(TNoTerminalNode* list) {
  TNoTerminalNode* decl = list->ParentNode();
  TNoTerminalNode* visibility = Child(decl, decl ? decl->Nodes().IndexOf(R::Globalvisibility) : -1);
  const TwsVariableVisibility vis =
      visibility && Text(visibility).compare(QLatin1String("private"), Qt::CaseInsensitive) == 0 ? vvPrivate : vvPublic;
  const bool global = FCurrentRoutine == nullptr;
  // One type serves the whole list and is given to each of its names.
  TNoTerminalNode* type = Child(list, list->Nodes().IndexOf(R::Argtype));
  const bool initialized = HasChildRule(list, R::Expression);
  const int names = CountChildren(list, R::Id);
  for (int i = 0, k = 0; i < ChildCount(list); ++i) {
    TNoTerminalNode* id = Child(list, i);
    if (RuleOf(id) != R::Id) continue;
    TwsVariableInfo* v = DeclareVariable(Text(id), -1, moNone, global, id->InputInitialPos());
    v->SetVisibility(vis);
    if (type) {
      v->SetTypeFromString(Text(type));
      v->SetTypeDecl(Text(type));
    }
    // The initializer's value was computed once; every name of the list gets it, so each
    // store but the last works on a copy.
    if (initialized) {
      // With three names, k is 1 and 2 for the first two, which duplicate the value, and 3 for the
      // last, which uses up the original. Nothing is left on the value stack.
      if (++k < names) Emit(inDuplicate);
      EmitStoreVariable(v, false);
    }
  }
  // Removes one stack entry per name; their order does not matter, since the names were taken from
  // the nodes.
  for (int i = 0; i < names; ++i) PopStackElement(stIdentifierList);
}
