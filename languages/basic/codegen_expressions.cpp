// Basic code generation: operators with their precedence and short-circuit evaluation,
// literals, vectors, argument lists and the resolution of each element of a chain of names,
// the class named after "New" included.
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/members.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "languages/basic/basic_unit.h"
#include "languages/basic/codegen_messages.h"
#include "languages/basic/grammar.h"
#include "languages/wyxpascal/codegen_messages.h"
#include "languages/wyxpascal/codegen_nodes.h"

#include <algorithm>
#include <cmath>

using namespace wyxcg;
namespace R = BasicRule;

namespace {

constexpr int kOpShift = 20;
constexpr qint32 kOpMask = (1 << kOpShift) - 1;

int Precedence(TInstruction op) {
  switch (op) {
    case inOperNeg:
    case inOperNot: return 0;
    case inOperExp:
    case inOperIs: return 1;
    case inOperMul:
    case inOperSlash:
    case inOperDiv:
    case inOperMod:
    case inOperAnd:
    case inOperShl:
    case inOperShr: return 2;
    case inOperAdd:
    case inOperConcat:
    case inOperSub:
    case inOperOr:
    case inOperXor: return 3;
    default: return 4;
  }
}

// The operator texts in opcode order from inOperNE; "&" joins texts.
TInstruction BinaryOpcode(const QString& upper) {
  static const char* const table[] = {"<>", ">=", "<=", "=",   "<",   ">",   "+",   "&",   "-",   "OR",  "XOR",
                                      "*",  "/",  "DIV", "MOD", "AND", "SHL", "SHR", "^",   "IS"};
  static const TInstruction ops[] = {inOperNE,  inOperGE,   inOperLE,  inOperEqual, inOperLess, inOperGreater,
                                     inOperAdd, inOperConcat, inOperSub, inOperOr,  inOperXor,  inOperMul,
                                     inOperSlash, inOperDiv, inOperMod, inOperAnd,  inOperShl,  inOperShr,
                                     inOperExp, inOperIs};
  for (size_t i = 0; i < std::size(table); ++i)
    if (upper == QLatin1String(table[i])) return ops[i];
  return inOperEqual;
}

int ExpressionCount(const TNoTerminalNode* n) { return CountChildren(n, R::Expression); }

}  // namespace

// ---- operators ----

bool TwsBasicScript::ShortBooleanEval() const { return Scripter() && Scripter()->ShortBooleanEval(); }

void TwsBasicScript::OperatorMarker(TNoTerminalNode*) { PushStackMarker(stPendingOperators); }

void TwsBasicScript::EmitPendingOperator(qint32 pending) {
  const auto op = TInstruction(pending >> kOpShift);
  Emit(op);
  if (ShortBooleanEval() && (op == inOperOr || op == inOperAnd))
    DefineLabel(QStringLiteral("@Oper%1").arg(pending & kOpMask));
}

void TwsBasicScript::BinaryOperator(TNoTerminalNode* node) {
  const TInstruction op = BinaryOpcode(Text(node).toUpper());
  FCurrentOperator = ++FOperatorCount;
  while (!StackIsEmpty(stPendingOperators) && !PeekStackIsNull(stPendingOperators) &&
         Precedence(TInstruction(PeekStackInteger(stPendingOperators) >> kOpShift)) <= Precedence(op))
    EmitPendingOperator(PopStackInteger(stPendingOperators));
  if (ShortBooleanEval() && op == inOperOr) EmitJump(inTestIfTrue, QStringLiteral("@Oper%1").arg(FCurrentOperator));
  if (ShortBooleanEval() && op == inOperAnd) EmitJump(inTestIfFalse, QStringLiteral("@Oper%1").arg(FCurrentOperator));
  PushStackElement(stPendingOperators, qint32((qint32(op) << kOpShift) | (FCurrentOperator & kOpMask)));
}

void TwsBasicScript::UnaryOperator(TNoTerminalNode* node) {
  FCurrentOperator = ++FOperatorCount;
  const QString t = Text(node).toUpper();
  if (t == QLatin1String("-"))
    PushStackElement(stPendingOperators, qint32((qint32(inOperNeg) << kOpShift) | (FCurrentOperator & kOpMask)));
  else if (t == QLatin1String("NOT"))
    PushStackElement(stPendingOperators, qint32((qint32(inOperNot) << kOpShift) | (FCurrentOperator & kOpMask)));
}

void TwsBasicScript::FlushOperators(TNoTerminalNode*) {
  while (!StackIsEmpty(stPendingOperators) && !PeekStackIsNull(stPendingOperators))
    EmitPendingOperator(PopStackInteger(stPendingOperators));
  if (!StackIsEmpty(stPendingOperators)) PopStackElement(stPendingOperators);
}

// ---- literals ----

void TwsBasicScript::NumberLiteral(TNoTerminalNode* node) {
  const QString text = Text(node);
  if (!HasChildRule(node, R::Frac) && !HasChildRule(node, R::Exp)) {
    bool ok = false;
    qint64 v = text.toLongLong(&ok);
    quint8 isUnsigned = 0;
    if (!ok) {
      // Beyond the signed range: the literal is an unsigned 64-bit integer.
      v = qint64(text.toULongLong(&ok));
      isUnsigned = 1;
    }
    if (!ok) throw EConvertError(FormatMessage(wsmsg::basic::SInvalidInteger, {text}));
    Emit(inPushInteger);
    LastInstruction()->vByte = isUnsigned;
    LastInstruction()->valueInt64 = v;
    return;
  }
  bool ok = false;
  const double d = text.toDouble(&ok);
  if (!ok || !std::isfinite(d)) throw EConvertError(FormatMessage(wsmsg::cg::SInvalidNumber, {text}));
  Emit(inPushDouble);
  LastInstruction()->vDouble = d;
}

void TwsBasicScript::HexLiteral(TNoTerminalNode* node) {
  // Every character after the first shifts in four bits ("x" counts as 0), in 32 bits.
  quint32 v = 0;
  const QString text = Text(node);
  for (int i = 1; i < text.size(); ++i) v = (v << 4) | quint32(QString(text.at(i)).toUInt(nullptr, 16));
  Emit(inPushInteger);
  LastInstruction()->valueInt64 = qint64(qint32(v));
}

void TwsBasicScript::StringLiteral(TNoTerminalNode* node) {
  const QString t = node->InputToken();
  QString value;
  qsizetype i = t.indexOf(u'"');
  if (i >= 0) {
    for (++i; i < t.size(); ++i) {
      if (t.at(i) != u'"') {
        value += t.at(i);
      } else if (i + 1 < t.size() && t.at(i + 1) == u'"') {
        value += u'"';
        ++i;
      } else {
        break;
      }
    }
  }
  Emit(inPushString, 0, value);
}

void TwsBasicScript::VectorLiteral(TNoTerminalNode* node) { Emit(inArrayOf, ExpressionCount(node)); }

// ---- argument lists and indexes ----

void TwsBasicScript::OpenArgList(TNoTerminalNode* node) {
  FChainStates.push_back({FCurrentClass, FIsClassReference, FByRefArgMask, FPushVarList});
  FPushVarListObjects.push_back(std::make_unique<PushList>());
  FPushVarList = FPushVarListObjects.back().get();
  if (ExpressionCount(node) > 0) FByRefArgMask = 0;
}

void TwsBasicScript::CloseArgList(TNoTerminalNode* node) {
  if (FChainStates.empty()) return;
  const ChainState s = FChainStates.back();
  FChainStates.pop_back();
  if (ExpressionCount(node) > 0) {
    FLastByRefArgMask = FByRefArgMask;
    FByRefArgMask = s.ByRefArgMask;
    FIsClassReference = s.IsClassReference;
    FCurrentClass = s.CurrentClass;
  }
  FLastPushVarList = FPushVarList;
  FPushVarList = s.PushVarList;
}

void TwsBasicScript::SaveChainState(TNoTerminalNode* node) {
  if (ExpressionCount(node) > 0) FChainStates.push_back({FCurrentClass, FIsClassReference, 0, FLastPushVarList});
}

void TwsBasicScript::RestoreChainState(TNoTerminalNode* node) {
  if (ExpressionCount(node) == 0 || FChainStates.empty()) return;
  const ChainState s = FChainStates.back();
  FChainStates.pop_back();
  FLastPushVarList = s.PushVarList;
  FIsClassReference = s.IsClassReference;
  FCurrentClass = s.CurrentClass;
}

// ---- chains ----

void TwsBasicScript::ReleaseLastPushList() {
  if (!FLastPushVarList) return;
  auto it = std::find_if(FPushVarListObjects.begin(), FPushVarListObjects.end(),
                         [this](const std::unique_ptr<PushList>& p) { return p.get() == FLastPushVarList; });
  FLastPushVarList = nullptr;
  if (it != FPushVarListObjects.end()) FPushVarListObjects.erase(it);
}

void TwsBasicScript::FixByRefPushes(TwsRoutineInfo* routine) {
  if (!FLastPushVarList) return;
  for (TSimplifiedCode* c : *FLastPushVarList) {
    TwsVariableInfo* param = routine ? routine->Variables().GetItem(c->vInteger2) : nullptr;
    const bool byRef = param && param->ArgIndex() >= 0 && param->Modifier() == moVar;
    if (!byRef) c->OpCode = c->OpCode == inPushVarByRef ? inPushVar : inPushGlobalVar;
    c->vInteger2 = 0;
  }
}

// Reports a by-reference parameter that got no variable, at the argument of the lowest
// such parameter.
void TwsBasicScript::ReportMissingRef(const char* message, const QString& name, quint32 mask, TNoTerminalNode* args) {
  int bit = 0;
  while (!((mask >> bit) & 1u)) ++bit;
  int errPos = ScanningInputPos();
  for (int i = 0, k = 0; i < ChildCount(args); ++i)
    if (RuleOf(Child(args, i)) == R::Expression && k++ == bit) errPos = Child(args, i)->InputInitialPos() - 1;
  ReportCompileError(FormatMessage(message, {name}), errPos);
}

void TwsBasicScript::ResolveElement(TNoTerminalNode* codeNode, TDataOperation operation) {
  TNoTerminalNode* element = codeNode->ParentNode();
  const QString name = PopStackString(stIdentifierList);
  const bool isNew = RuleOf(element) == R::New_call;
  const bool M = RuleOf(element->ParentNode()) == RuleOf(element);
  if (!M) {
    FCurrentClass = nullptr;
    FIsClassReference = false;
  }
  if (LookUpElement(element, name, operation, isNew)) return;

  TNoTerminalNode* args = Child(element, element->Nodes().IndexOf(R::Arg_list));
  TNoTerminalNode* indexing = Child(element, element->Nodes().IndexOf(R::Indexing));
  const int A = ExpressionCount(args);
  const bool P = A > 0 || !Text(args).isEmpty();
  const bool S = LastChild(element) != codeNode;
  // The host may know the name, and may ask for the lookups to run once more.
  TElementContext context;
  context.HasArgList = P;
  context.HasUpnode = M;
  context.HasSubNode = S;
  context.IsNewClause = isNew;
  context.Operation = operation;
  context.ArgCount = A;
  context.IdxCount = ExpressionCount(indexing);
  context.ElementName = name;
  context.CurrentClass = FCurrentClass;
  DoUnknownElement(context);
  if (context.RepeatChecking && LookUpElement(element, name, operation, isNew)) return;

  // An implicit local, or an error.
  if (!OptionExplicit() && operation == doWrite && !P && !M && !S && !isNew) {
    TwsVariableInfo* v = FCurrentRoutine ? FCurrentRoutine->DeclareVariable(name, element->InputInitialPos(), -1, moNone)
                                         : DeclareVariable(name, -1, moNone, true, element->InputInitialPos());
    if (context.IdxCount == 0) {
      EmitStoreVariable(v, false);
    } else {
      Emit(v->Global() ? inStoreGlobalIdxVar : inStoreIdxVar, v->VarIndex(), v->VarName());
      LastInstruction()->vByte = quint8(context.IdxCount);
    }
    ReleaseLastPushList();
    return;
  }
  const char* msg = nullptr;
  if (M) {
    const bool object = FCurrentClass != nullptr;
    msg = P ? (object ? wsmsg::cg::SUnknownMemberMethod : wsmsg::cg::SObjectRequiredMethod)
            : (object ? wsmsg::cg::SUnknownMemberIdentifier : wsmsg::cg::SObjectRequiredMember);
  } else if (isNew) {
    msg = wsmsg::basic::SUnknownNewClass;
  } else {
    msg = P ? wsmsg::cg::SUnknownRoutine : wsmsg::cg::SUnknownIdentifier;
  }
  ReportCompileError(FormatMessage(msg, {name}), ScanningInputPos());
  ReleaseLastPushList();
}

bool TwsBasicScript::LookUpElement(TNoTerminalNode* element, const QString& name, TDataOperation operation,
                                   bool isNew) {
  TNoTerminalNode* args = Child(element, element->Nodes().IndexOf(R::Arg_list));
  TNoTerminalNode* indexing = Child(element, element->Nodes().IndexOf(R::Indexing));
  TNoTerminalNode* codeNode = Child(element, element->Nodes().IndexOf(R::Indexing) >= 0 ? 3 : 2);
  const int A = ExpressionCount(args);
  const bool P = A > 0 || !Text(args).isEmpty();
  const int I = ExpressionCount(indexing);
  const bool M = RuleOf(element->ParentNode()) == RuleOf(element);
  const bool S = LastChild(element) != codeNode;
  const int pos = ScanningInputPos();
  auto done = [this] {
    ReleaseLastPushList();
    return true;
  };

  // The class named after "New": its class method "Create", called on the class.
  if (isNew) {
    TwsClass* cls = !M && !FCurrentClass && Classes() ? Classes()->ClassByName(name) : nullptr;
    TwsMethod* create = cls ? cls->ClassMethodByName(QStringLiteral("Create")) : nullptr;
    if (!create) return false;
    FCurrentClass = cls;
    FIsClassReference = true;
    // The call goes to the class named, whichever class registered the constructor.
    MethodCall(create, -1, create->Name(), operation, S, A, I, args, cls);
    return done();
  }

  // A variable.
  if (!P && !M) {
    TwsVariableInfo* v = FCurrentRoutine ? FCurrentRoutine->VariableByName(name) : nullptr;
    if (!v) v = ScriptInfo().Globals().FindByName(name);
    if (v) {
      // An indexed object variable whose class has a default property: the indexes belong to
      // that property and are set aside while the variable itself is pushed.
      TwsClass* own = v->DeclaredClass();
      TwsProperty* dp = (I > 0 && own && own != wsUntypedClass()) ? own->DefaultProperty() : nullptr;
      if (dp && dp->IndexCount() == I) {
        Emit(inSaveStackValue, I);
        Emit(v->Global() ? inPushGlobalVar : inPushVar, v->VarIndex(), v->VarName());
        Emit(inLoadStackValue, I);
        FCurrentClass = own;
        FIsClassReference = false;
        PropertyAccess(dp, false, -1, dp->Name(), operation, S, I);
        return done();
      }
      if (S || operation == doRead) {
        TNoTerminalNode* expr = element->ParentNode();
        TNoTerminalNode* list = expr ? expr->ParentNode() : nullptr;
        const bool alone = operation == doRead && !S && I == 0 && RuleOf(expr) == R::Expression &&
                           ChildCount(expr) == 1 && RuleOf(list) == R::Arg_list && FPushVarList;
        if (alone) {
          int position = 0;
          for (int i = 0; i < ChildCount(list) && Child(list, i) != expr; ++i)
            position += RuleOf(Child(list, i)) == R::Expression;
          Emit(v->Global() ? inPushGlobalVarByRef : inPushVarByRef, v->VarIndex(), v->VarName());
          LastInstruction()->vInteger2 = position;
          FPushVarList->push_back(LastInstruction());
          FByRefArgMask |= 1u << (unsigned(position) % 32u);
        } else if (I == 0) {
          Emit(v->Global() ? inPushGlobalVar : inPushVar, v->VarIndex(), v->VarName());
        } else {
          Emit(v->Global() ? inPushGlobalIdxVar : inPushIdxVar, v->VarIndex(), v->VarName());
          LastInstruction()->vByte = quint8(I);
        }
        FCurrentClass = ((Scripter() && Scripter()->DeferObjectResolution()) || !v->DeclaredClass())
                            ? wsUntypedClass()
                            : v->DeclaredClass();
      } else if (operation == doExec) {
        ReportCompileError(FormatMessage(wsmsg::cg::SVariableCalled, {name}), pos);
      } else if (I == 0) {
        EmitStoreVariable(v, false);
      } else {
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
      if (operation == doWrite && !S) {
        ReportCompileError(FormatMessage(wsmsg::cg::SAssignToRoutine, {name}), pos);
      } else if (A == r->ArgCount()) {
        const quint32 missing = A > 0 ? (r->ByRefArgMask() & ~FLastByRefArgMask) : 0;
        if (missing) ReportMissingRef(wsmsg::cg::SRoutineExpectsRef, name, missing, args);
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
      TwsProperty* prop = P ? nullptr : cls->PropertyByName(name);
      TwsMethod* method = prop ? nullptr : cls->MethodByName(name);
      if (!prop && !method) continue;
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
        late = FCurrentClass == wsUntypedClass();
        prop = late ? nullptr
                    : (FIsClassReference ? FCurrentClass->ClassPropertyByName(name) : FCurrentClass->PropertyByName(name));
        found = late || prop;
      } else if (!M) {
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
        FCurrentClass = cls;
        FIsClassReference = true;
      } else {
        Emit(inPushClass, cls->Index(), name);
      }
      return done();
    }
    if (cls && P && A == 1) {
      FCurrentClass = cls;
      return done();
    }
  }
  // A constant word; Basic has no statement words.
  if (!P && !S && !M && operation == doRead) {
    const QString upper = name.toUpper();
    static const char* const words[] = {"TRUE", "FALSE", "NULL", "EMPTY", "NOTHING"};
    for (int k = 0; k < 5; ++k)
      if (upper == QLatin1String(words[k])) {
        Emit(inPushConst, 0, upper);
        LastInstruction()->vByte = quint8(k);
        FCurrentClass = nullptr;
        return done();
      }
  }
  return false;
}

void TwsBasicScript::PropertyAccess(TwsProperty* prop, bool late, qint32 instance, const QString& name,
                                    TDataOperation operation, bool S, int I) {
  const int pos = ScanningInputPos();
  TwsClass* owner = prop ? prop->wsClass() : nullptr;
  const bool classRef = FIsClassReference && owner;
  if (S || operation != doWrite) {
    if (!S && operation != doRead && !late) {
      ReportCompileError(FormatMessage(wsmsg::cg::SPropertyCalled, {name}), pos);
      return;
    }
    if (prop) {
      if (!prop->Getter().Assigned()) ReportCompileError(FormatMessage(wsmsg::basic::SPropertyNotReadable, {name}), pos);
      if (prop->IndexCount() != I)
        ReportCompileError(FormatMessage(wsmsg::cg::SPropertyIndexing, {name, prop->IndexCount()}), pos);
      Emit(classRef ? inCallClassProc : inCallProc, classRef ? owner->Index() : instance, name);
      SaveGetterRef(prop, LastInstruction());
      LastInstruction()->vInteger1 = I;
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
  FIsClassReference = false;
}

void TwsBasicScript::MethodCall(TwsMethod* method, qint32 instance, const QString& name, TDataOperation operation,
                                bool S, int A, int I, TNoTerminalNode* args, TwsClass* target) {
  const int pos = ScanningInputPos();
  TwsClass* owner = method ? (target ? target : method->wsClass()) : nullptr;
  const bool classRef = FIsClassReference && owner;
  if (method) {
    const TwsTypeKind kind = method->ResultDataType();
    const int max = method->ArgCount();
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
    if (FLastPushVarList)
      for (TSimplifiedCode* c : *FLastPushVarList) {
        if (!method->IsByRefArg(quint8(c->vInteger2)))
          c->OpCode = c->OpCode == inPushVarByRef ? inPushVar : inPushGlobalVar;
        c->vInteger2 = 0;
      }
    Emit(classRef ? inCallClassProc : inCallProc, classRef ? owner->Index() : instance, name);
    LastInstruction()->vByte = quint8(A);
    LastInstruction()->vSmallInt = 1;
    SaveMethodRef(method, LastInstruction());
    FCurrentClass = method->UpdateObjectInfo(FCurrentClass);
  } else {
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
