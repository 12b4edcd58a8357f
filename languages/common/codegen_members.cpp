// The lookups of an element of a chain of names, and the access to properties and methods.
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/members.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "languages/common/codegen_messages.h"
#include "languages/common/codegen_nodes.h"
#include "languages/common/codegen_unit.h"

#include <algorithm>

using namespace wyxcg;

// ---- chains ----

void TwsCodegenScript::ReleaseLastPushList() {
  // Without a list there is nothing to release, so callers need not check first.
  if (!FLastPushVarList) return;
  auto it = std::find_if(FPushVarListObjects.begin(), FPushVarListObjects.end(),
                         [this](const std::unique_ptr<PushList>& p) { return p.get() == FLastPushVarList; });
  // FPushVarListObjects owns the lists and FLastPushVarList only points into it. The pointer is
  // cleared before the erase, so it never refers to a destroyed list.
  FLastPushVarList = nullptr;
  if (it != FPushVarListObjects.end()) FPushVarListObjects.erase(it);
}

// Argument variables are pushed by reference before the callee is known. Once it is, each push
// whose parameter is not by reference becomes a push by value. For F(a, b) with only the second
// parameter moVar, a changes to a value push and b stays as it is. A null routine turns all of
// them into value pushes.
void TwsCodegenScript::FixByRefPushes(TwsRoutineInfo* routine) {
  if (!FLastPushVarList) return;
  for (TSimplifiedCode* c : *FLastPushVarList) {
    // vInteger2 holds the argument's position, used here as an index into the routine's variables.
    // The ArgIndex() test below keeps a variable that is no parameter from counting as one.
    TwsVariableInfo* param = routine ? routine->Variables().GetItem(c->vInteger2) : nullptr;
    const bool byRef = param && param->ArgIndex() >= 0 && param->Modifier() == moVar;
    // The list may hold only the two by-reference push opcodes, since whatever is not
    // inPushVarByRef is taken for the global one.
    if (!byRef) c->OpCode = c->OpCode == inPushVarByRef ? inPushVar : inPushGlobalVar;
    // The position was needed only to match the parameter, so the operand is reset.
    c->vInteger2 = 0;
  }
}

// Reports a by-reference parameter that got no variable, at the argument of the lowest
// such parameter.
void TwsCodegenScript::ReportMissingRef(const char* message, const QString& name, quint32 mask,
                                        TNoTerminalNode* args) {
  // The mask must have a bit set or the search would not end; both callers test it first. With
  // mask 0b110 the lowest bit is 1, the second argument.
  int bit = 0;
  while (!((mask >> bit) & 1u)) ++bit;
  // Stays the reported position if no expression child with that number is found.
  int errPos = ScanningInputPos();
  for (int i = 0, k = 0; i < ChildCount(args); ++i)
    if (RuleOf(Child(args, i)) == FSyntax.Expression && k++ == bit) errPos = Child(args, i)->InputInitialPos() - 1;
  ReportCompileError(FormatMessage(message, {name}), errPos);
}

// Resolves one name in a fixed order: local variable, global, script routine, open with objects,
// current value or default instances, and last a class name. The first match wins, so changing the
// order changes what a script means. True says the name was recognised, even if its use was
// reported as an error.
bool TwsCodegenScript::LookUpMember(const TElementShape& e, TDataOperation operation) {
  TNoTerminalNode* element = e.Element;
  TNoTerminalNode* args = e.Args;
  const QString& name = e.Name;
  const int A = e.A;
  const bool P = e.P;
  const int I = e.I;
  const bool M = e.M;
  const bool S = e.S;
  const int pos = ScanningInputPos();
  // Each successful exit goes through this, so the argument list just used is dropped exactly
  // once.
  auto done = [this] {
    ReleaseLastPushList();
    return true;
  };

  // A variable.
  if (!P && !M) {
    // A local variable hides a global one of the same name.
    TwsVariableInfo* v = FCurrentRoutine ? FCurrentRoutine->VariableByName(name) : nullptr;
    if (!v) v = ScriptInfo().Globals().FindByName(name);
    if (v) {
      // An indexed object variable whose class has a default property: the indexes belong to
      // that property and are set aside while the variable itself is pushed.
      TwsClass* own = v->DeclaredClass();
      // The default property applies only if its index count equals I; otherwise the variable is
      // indexed directly further down.
      TwsProperty* dp = (I > 0 && own && own != wsUntypedClass()) ? own->DefaultProperty() : nullptr;
      if (dp && dp->IndexCount() == I) {
        Emit(inSaveStackValue, I);
        Emit(v->Global() ? inPushGlobalVar : inPushVar, v->VarIndex(), v->VarName());
        Emit(inLoadStackValue, I);
        FCurrentClass = own;
        // Must be off before PropertyAccess, which would otherwise emit a class call instead of a
        // call on the pushed object.
        FIsClassReference = false;
        PropertyAccess(dp, false, -1, dp->Name(), operation, S, I);
        return done();
      }
      if (S || operation == doRead) {
        TNoTerminalNode* expr = element->ParentNode();
        TNoTerminalNode* list = expr ? expr->ParentNode() : nullptr;
        // A reference can be passed only if the variable is the whole argument: a direct child of
        // an argument list, without index or further operands. In any other place its value is
        // pushed.
        const bool alone = operation == doRead && !S && I == 0 && RuleOf(expr) == FSyntax.Expression &&
                           ChildCount(expr) == 1 && RuleOf(list) == FSyntax.ArgList && FPushVarList;
        if (alone) {
          // Counts the expressions before this one; other children of the list do not take up a
          // position.
          int position = 0;
          for (int i = 0; i < ChildCount(list) && Child(list, i) != expr; ++i)
            position += RuleOf(Child(list, i)) == FSyntax.Expression;
          Emit(v->Global() ? inPushGlobalVarByRef : inPushVarByRef, v->VarIndex(), v->VarName());
          // FixByRefPushes or MethodCall reads the position back once the callee is known.
          LastInstruction()->vInteger2 = position;
          FPushVarList->push_back(LastInstruction());
          // Records that this position got a reference: the third argument, position 2, sets
          // 0b100. The modulo keeps the shift within the mask's 32 bits.
          FByRefArgMask |= 1u << (unsigned(position) % 32u);
        } else if (I == 0) {
          Emit(v->Global() ? inPushGlobalVar : inPushVar, v->VarIndex(), v->VarName());
        } else {
          Emit(v->Global() ? inPushGlobalIdxVar : inPushIdxVar, v->VarIndex(), v->VarName());
          LastInstruction()->vByte = quint8(I);
        }
        // With the untyped class, the members that follow are not looked up at compile time but
        // emitted as late calls by name.
        FCurrentClass = ((Scripter() && Scripter()->DeferObjectResolution()) || !v->DeclaredClass())
                            ? wsUntypedClass()
                            : v->DeclaredClass();
      } else if (operation == doExec) {
        ReportCompileError(FormatMessage(wsmsg::cg::SVariableCalled, {name}), pos);
      } else if (I == 0) {
        EmitStoreVariable(v, false);
      } else {
        // An indexed store into a by-reference parameter needs its own opcode, to reach the
        // caller's variable.
        const TInstruction op =
            v->Global() ? inStoreGlobalIdxVar : v->Modifier() == moVar ? inStoreIdxVarRef : inStoreIdxVar;
        Emit(op, v->VarIndex(), v->VarName());
        LastInstruction()->vByte = quint8(I);
      }
      return done();
    }
  }
  // A script routine.
  if (!M && !(!P && operation == doWrite && !S)) {
    if (TwsRoutineInfo* r = ScriptInfo().RoutineByName(name)) {
      // Given the condition around this block, a write gets here only when P is set; a plain write
      // to a routine's name is left to the later steps.
      if (operation == doWrite && !S) {
        ReportCompileError(FormatMessage(wsmsg::cg::SAssignToRoutine, {name}), pos);
      } else if (A == r->ArgCount()) {
        // Bits of by-reference parameters whose argument was not pushed as a reference. Parameters
        // 0b11 against arguments 0b01 leave 0b10, so the second argument is reported. With no
        // arguments the mask of the last list does not apply.
        const quint32 missing = A > 0 ? (r->ByRefArgMask() & ~FLastByRefArgMask) : 0;
        if (missing) ReportMissingRef(wsmsg::cg::SRoutineExpectsRef, name, missing, args);
        // Must come before done(), which destroys the list whose pushes are corrected here.
        FixByRefPushes(r);
        EmitJump(inCall, name, name);
        LastInstruction()->vByte = quint8(A);
        LastInstruction()->vSave1 = 0;
        LastInstruction()->vSave2 = 0;
      } else if (A < r->ArgCount()) {
        ReportCompileError(FormatMessage(wsmsg::cg::SNotEnoughRoutineArgs, {name, r->ArgCount()}), pos);
      } else {
        ReportCompileError(FormatMessage(wsmsg::cg::STooManyRoutineArgs, {name, r->ArgCount()}), pos);
      }
      if (I > 0) ReportCompileError(QString::fromLatin1(wsmsg::cg::SCallIndexation), pos);
      // The result is pushed only if something uses it; a call standing as a statement leaves the
      // stack alone.
      if (S || operation == doRead) Emit(inPushOutput, 0);
      FCurrentClass = wsUntypedClass();
      return done();
    }
  }
  // A property or a method of an open with object, innermost first.
  if (!FCurrentClass && !M) {
    for (auto it = FWithVariables.rbegin(); it != FWithVariables.rend(); ++it) {
      TwsVariableInfo* w = *it;
      TwsClass* cls = w->DeclaredClass();
      if (!P && cls == wsUntypedClass()) {
        ReportCompileError(QString::fromLatin1(wsmsg::cg::SWithVariables), pos);
        continue;
      }
      if (!cls || cls == wsUntypedClass()) continue;
      // A property takes precedence over a method of the same name in the same class.
      TwsProperty* prop = P ? nullptr : cls->PropertyByName(name);
      TwsMethod* method = prop ? nullptr : cls->MethodByName(name);
      if (!prop && !method) continue;
      // Supplies the object that the script left out, so that the member call emitted next finds
      // it.
      Emit(inWithObject, w->VarIndex(), w->VarName());
      FCurrentClass = cls;
      if (prop)
        PropertyAccess(prop, false, -1, name, operation, S, I);
      else
        MethodCall(method, -1, name, operation, S, A, I, args);
      return done();
    }
  }
  // A property or a method of the value reached so far, or of a default instance.
  {
    TwsProperty* prop = nullptr;
    TwsMethod* method = nullptr;
    qint32 instance = -1;
    bool late = false;
    // Searches the script's own instances before the shared ones and encodes the origin in one
    // number: own index 0 becomes -2 and 1 becomes -3, shared indexes stay 0 and up, and -1 keeps
    // meaning that no default instance is involved.
    auto fromDefaults = [&](auto find) {
      int k = find(DefInstances());
      if (k >= 0) {
        instance = -k - 2;
        return true;
      }
      TwsObjects* shared = Scripter() ? Scripter()->DefaultInstances() : nullptr;
      k = shared ? find(*shared) : -1;
      if (k >= 0) instance = k;
      return k >= 0;
    };
    bool found = false;
    if (!P) {
      if (FCurrentClass) {
        // On an untyped value each name counts as found and is resolved when the script runs.
        // Without P it is emitted as a property access, whose doExec case marks it as a possible
        // method call.
        late = FCurrentClass == wsUntypedClass();
        prop = late ? nullptr
                    : (FIsClassReference ? FCurrentClass->ClassPropertyByName(name) : FCurrentClass->PropertyByName(name));
        found = late || prop;
      } else if (!M) {
        // Default instances are considered only if no value has been reached yet; otherwise an
        // unknown member of an object could silently bind to a global instance.
        found = fromDefaults([&](TwsObjects& o) { return o.FindInstanceByPropertyName(name, prop); });
      }
      if (found) {
        PropertyAccess(prop, late, instance, name, operation, S, I);
        return done();
      }
    }
    if (FCurrentClass) {
      late = FCurrentClass == wsUntypedClass();
      method = late ? nullptr
                    : (FIsClassReference ? FCurrentClass->ClassMethodByName(name) : FCurrentClass->MethodByName(name));
      found = late || method;
    } else if (!M) {
      found = fromDefaults([&](TwsObjects& o) { return o.FindInstanceByMethodName(name, method); });
    }
    if (found) {
      MethodCall(method, instance, name, operation, S, A, I, args);
      return done();
    }
  }
  // A class reference, or a cast written as a class name with one argument.
  if (!M && Classes()) {
    TwsClass* cls = Classes()->ClassByName(name);
    if (cls && !P && (S || operation == doRead)) {
      if (S) {
        // The name that follows is then looked up among the class properties and class methods.
        FCurrentClass = cls;
        FIsClassReference = true;
      } else {
        Emit(inPushClass, cls->Index(), name);
      }
      return done();
    }
    if (cls && P && A == 1) {
      // A cast emits no instruction: the argument's value stays where it is and only the class
      // used for the following members changes.
      FCurrentClass = cls;
      return done();
    }
  }

  // No instruction has been emitted at this point, and the last argument list is still held;
  // ImplicitOrUnknown releases it.
  return false;
}

// The comparison is exact, so both the name and the words must be in upper case already.
bool TwsCodegenScript::ConstantWord(const QString& upper, const char* const* words, int count) {
  for (int k = 0; k < count; ++k)
    if (upper == QLatin1String(words[k])) {
      Emit(inPushConst, 0, upper);
      // The constant is identified by its place in the list, so reordering the words changes the
      // emitted code.
      LastInstruction()->vByte = quint8(k);
      FCurrentClass = nullptr;
      ReleaseLastPushList();
      return true;
    }
  return false;
}

// Last step for a name nothing else matched. With OptionExplicit off, a plain write declares it:
// as a local inside a routine, as a global outside. Reading an unknown name is an error in either
// mode, and passing newMessage rules out the declaration.
void TwsCodegenScript::ImplicitOrUnknown(const TElementShape& e, TDataOperation operation, const char* newMessage) {
  const QString& name = e.Name;
  if (!OptionExplicit() && operation == doWrite && !e.P && !e.M && !e.S && !newMessage) {
    TwsVariableInfo* v = FCurrentRoutine
                             ? FCurrentRoutine->DeclareVariable(name, e.Element->InputInitialPos(), -1, moNone)
                             : DeclareVariable(name, -1, moNone, true, e.Element->InputInitialPos());
    if (e.I == 0) {
      EmitStoreVariable(v, false);
    } else {
      Emit(v->Global() ? inStoreGlobalIdxVar : inStoreIdxVar, v->VarIndex(), v->VarName());
      LastInstruction()->vByte = quint8(e.I);
    }
    ReleaseLastPushList();
    return;
  }
  const char* msg = nullptr;
  if (e.M) {
    // Tells a wrong name on a known object from a member access that has no object at all.
    const bool object = FCurrentClass != nullptr;
    msg = e.P ? (object ? wsmsg::cg::SUnknownMemberMethod : wsmsg::cg::SObjectRequiredMethod)
              : (object ? wsmsg::cg::SUnknownMemberIdentifier : wsmsg::cg::SObjectRequiredMember);
  } else if (newMessage) {
    msg = newMessage;
  } else {
    msg = e.P ? wsmsg::cg::SUnknownRoutine : wsmsg::cg::SUnknownIdentifier;
  }
  ReportCompileError(FormatMessage(msg, {name}), ScanningInputPos());
  ReleaseLastPushList();
}

// ---- properties and methods ----

void TwsCodegenScript::PropertyAccess(TwsProperty* prop, bool late, qint32 instance, const QString& name,
                                      TDataOperation operation, bool S, int I) {
  const int pos = ScanningInputPos();
  TwsClass* owner = prop ? prop->wsClass() : nullptr;
  // A late access has no owner, so it is never emitted as a class call.
  const bool classRef = FIsClassReference && owner;
  // With S set the getter is called even under doWrite; the setter is used only for a write
  // without S.
  if (S || operation != doWrite) {
    // A late name may turn out to be a method, so it is let through as a statement; a known
    // property is rejected.
    if (!S && operation != doRead && !late) {
      ReportCompileError(FormatMessage(wsmsg::cg::SPropertyCalled, {name}), pos);
      return;
    }
    if (prop) {
      if (!prop->Getter().Assigned()) ReportCompileError(FormatMessage(FSyntax.PropertyNotReadable, {name}), pos);
      if (prop->IndexCount() != I)
        ReportCompileError(FormatMessage(wsmsg::cg::SPropertyIndexing, {name, prop->IndexCount()}), pos);
      Emit(classRef ? inCallClassProc : inCallProc, classRef ? owner->Index() : instance, name);
      // SaveGetterRef works on the last instruction, so nothing may be emitted between the call
      // and this line.
      SaveGetterRef(prop, LastInstruction());
      LastInstruction()->vInteger1 = I;
      // Sets the class in which the next name of the chain is looked up. The late branch leaves
      // the untyped class in place.
      FCurrentClass = prop->UpdateObjectInfo(FCurrentClass);
    } else {
      Emit(inCallProc, instance, name);
      SaveGetterRef(nullptr, LastInstruction());
      if (!S && operation == doExec)
        LastInstruction()->vSmallInt = 1;
      else
        LastInstruction()->vInteger1 = I;
    }
  } else {
    if (prop && !prop->Writeable()) ReportCompileError(FormatMessage(wsmsg::cg::SPropertyNotWritable, {name}), pos);
    if (prop && prop->IndexCount() != I)
      ReportCompileError(FormatMessage(wsmsg::cg::SPropertyIndexing, {name, prop->IndexCount()}), pos);
    Emit(classRef ? inCallClassProc : inCallProc, classRef ? owner->Index() : instance, name);
    LastInstruction()->vByte = classRef ? 1 : 255;
    SaveSetterRef(prop, LastInstruction());
    LastInstruction()->vInteger1 = I;
  }
  if (S || operation == doRead) Emit(inPushOutput, 0);
  // The class reference covers one member only; what follows works on that member's result.
  FIsClassReference = false;
}

void TwsCodegenScript::MethodCall(TwsMethod* method, qint32 instance, const QString& name, TDataOperation operation,
                                  bool S, int A, int I, TNoTerminalNode* args, TwsClass* target) {
  const int pos = ScanningInputPos();
  // A given target replaces the class that declares the method, so the class call carries the
  // target's index.
  TwsClass* owner = method ? (target ? target : method->wsClass()) : nullptr;
  const bool classRef = FIsClassReference && owner;
  if (method) {
    const TwsTypeKind kind = method->ResultDataType();
    const int max = method->ArgCount();
    // With three arguments of which one has a default, min is 2 and max 3. The checks below form
    // one chain, so only the first problem found is reported.
    const int min = max - method->DefArgCount();
    if (kind == tkNone && (S || operation == doRead))
      ReportCompileError(FormatMessage(wsmsg::cg::SMethodNoResult, {name}), pos);
    else if (S && kind != tkClass && kind != tkVariant)
      ReportCompileError(FormatMessage(wsmsg::cg::SMethodNoObject, {name}), pos);
    else if (!method->Proc().Assigned())
      ReportCompileError(FormatMessage(wsmsg::cg::SMethodUndefined, {name}), pos);
    else if (operation == doWrite && !S)
      ReportCompileError(FormatMessage(wsmsg::cg::SAssignToMethod, {name}), pos);
    else if (A < min && method->DefArgCount() > 0)
      ReportCompileError(FormatMessage(wsmsg::cg::SNotEnoughMethodArgsRange, {name, min, max}), pos);
    else if (A < min)
      ReportCompileError(FormatMessage(wsmsg::cg::SNotEnoughMethodArgs, {name, max}), pos);
    else if (A > max)
      ReportCompileError(FormatMessage(wsmsg::cg::STooManyMethodArgs, {name, max}), pos);
    const quint32 missing = A > 0 ? (quint32(method->ByRefArgMask()) & ~FLastByRefArgMask) : 0;
    if (missing) ReportMissingRef(wsmsg::cg::SMethodExpectsRef, name, missing, args);
    // Same correction as in FixByRefPushes, but the method itself is asked which positions are by
    // reference.
    if (FLastPushVarList)
      for (TSimplifiedCode* c : *FLastPushVarList) {
        if (!method->IsByRefArg(quint8(c->vInteger2)))
          c->OpCode = c->OpCode == inPushVarByRef ? inPushVar : inPushGlobalVar;
        c->vInteger2 = 0;
      }
    Emit(classRef ? inCallClassProc : inCallProc, classRef ? owner->Index() : instance, name);
    LastInstruction()->vByte = quint8(A);
    // The same mark that PropertyAccess puts on a late name executed as a statement.
    LastInstruction()->vSmallInt = 1;
    SaveMethodRef(method, LastInstruction());
    FCurrentClass = method->UpdateObjectInfo(FCurrentClass);
  } else {
    // Without a known method neither argument count nor references can be checked, and variables
    // pushed by reference stay that way.
    if (operation == doWrite && !S) ReportCompileError(FormatMessage(wsmsg::cg::SAssignToMethod, {name}), pos);
    Emit(inCallProc, instance, name);
    LastInstruction()->vByte = quint8(A);
    LastInstruction()->vSmallInt = 1;
    SaveMethodRef(nullptr, LastInstruction());
  }
  if (I > 0) ReportCompileError(QString::fromLatin1(wsmsg::cg::SMethodIndexation), pos);
  if (S || operation == doRead) Emit(inPushOutput, 0);
  FIsClassReference = false;
}
