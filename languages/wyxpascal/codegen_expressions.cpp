// WyxPascal code generation: operators with their precedence and short-circuit evaluation,
// literals, vectors, argument lists and the resolution of each element of a chain of names.
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/members.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "languages/wyxpascal/codegen_messages.h"
#include "languages/wyxpascal/codegen_nodes.h"
#include "languages/wyxpascal/grammar.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <algorithm>
#include <cmath>

using namespace wyxcg;
namespace R = WyxPascalRule;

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
    case inOperSub:
    case inOperOr:
    case inOperXor: return 3;
    default: return 4;
  }
}

TInstruction BinaryOpcode(const QString& upper) {
  static const struct {
    const char* Text;
    TInstruction Op;
  } table[] = {{"^", inOperExp},   {"IS", inOperIs},    {"*", inOperMul},   {"/", inOperSlash}, {"DIV", inOperDiv},
               {"MOD", inOperMod}, {"AND", inOperAnd},  {"SHL", inOperShl}, {"SHR", inOperShr}, {"+", inOperAdd},
               {"-", inOperSub},   {"OR", inOperOr},    {"XOR", inOperXor}, {"<>", inOperNE},   {">=", inOperGE},
               {"<=", inOperLE},   {"=", inOperEqual},  {">", inOperGreater}, {"<", inOperLess},
               // WyxObject spells three of them its own way.
               {"==", inOperEqual}, {"&&", inOperAnd},  {"||", inOperOr}};
  for (const auto& e : table)
    if (upper == QLatin1String(e.Text)) return e.Op;
  return inOperEqual;
}

int ExpressionCount(const TNoTerminalNode* n) { return CountChildren(n, R::Expression); }

}  // namespace

// ---- operators ----

void TwsWyxPascalScript::OperatorMarker(TNoTerminalNode*) { PushStackMarker(stPendingOperators); }

void TwsWyxPascalScript::EmitPendingOperator(qint32 pending) {
  const auto op = TInstruction(pending >> kOpShift);
  Emit(op);
  if (ShortBooleanEval() && (op == inOperOr || op == inOperAnd))
    DefineLabel(QStringLiteral("@Oper%1").arg(pending & kOpMask));
}

void TwsWyxPascalScript::BinaryOperator(TNoTerminalNode* node) {
  const TInstruction op = BinaryOpcode(Text(node).toUpper());
  FCurrentOperator = ++FOperatorCount;
  while (!StackIsEmpty(stPendingOperators) && !PeekStackIsNull(stPendingOperators) &&
         Precedence(TInstruction(PeekStackInteger(stPendingOperators) >> kOpShift)) <= Precedence(op))
    EmitPendingOperator(PopStackInteger(stPendingOperators));
  if (ShortBooleanEval() && op == inOperOr) EmitJump(inTestIfTrue, (QStringLiteral("@Oper%1").arg(FCurrentOperator)));
  if (ShortBooleanEval() && op == inOperAnd)
    EmitJump(inTestIfFalse, (QStringLiteral("@Oper%1").arg(FCurrentOperator)));
  PushStackElement(stPendingOperators, qint32((qint32(op) << kOpShift) | (FCurrentOperator & kOpMask)));
}

void TwsWyxPascalScript::UnaryOperator(TNoTerminalNode* node) {
  FCurrentOperator = ++FOperatorCount;
  const QString t = Text(node).toUpper();
  if (t == QLatin1String("-"))
    PushStackElement(stPendingOperators, qint32((qint32(inOperNeg) << kOpShift) | (FCurrentOperator & kOpMask)));
  else if (t == QLatin1String("NOT"))
    PushStackElement(stPendingOperators, qint32((qint32(inOperNot) << kOpShift) | (FCurrentOperator & kOpMask)));
}

void TwsWyxPascalScript::FlushOperators(TNoTerminalNode*) {
  while (!StackIsEmpty(stPendingOperators) && !PeekStackIsNull(stPendingOperators))
    EmitPendingOperator(PopStackInteger(stPendingOperators));
  if (!StackIsEmpty(stPendingOperators)) PopStackElement(stPendingOperators);
}

// ---- literals ----

void TwsWyxPascalScript::NumberLiteral(TNoTerminalNode* node) {
  const QString text = Text(node);
  if (!HasChildRule(node, R::Frac) && !HasChildRule(node, R::Exp)) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    Emit(inPushInteger);
    LastInstruction()->vByte = 0;
    LastInstruction()->valueInt64 = v;
    return;
  }
  bool ok = false;
  const double d = text.toDouble(&ok);
  if (!ok || !std::isfinite(d)) throw EConvertError(FormatMessage(wsmsg::cg::SInvalidNumber, {text}));
  Emit(inPushDouble);
  LastInstruction()->vDouble = d;
}

void TwsWyxPascalScript::HexLiteral(TNoTerminalNode* node) {
  // Up to 8 significant digits: a 32-bit two's-complement value ($FFFFFFFF is -1); up to 16:
  // a 64-bit one. Longer literals are refused rather than cut.
  quint64 v = 0;
  int digits = 0;
  const QString text = Text(node);
  for (int i = 1; i < text.size(); ++i) {
    const quint64 d = QString(text.at(i)).toUInt(nullptr, 16);
    if (digits > 0 || d != 0) ++digits;
    if (digits > 16) throw EConvertError(FormatMessage(wsmsg::cg::SInvalidNumber, {text}));
    v = (v << 4) | d;
  }
  Emit(inPushInteger);
  LastInstruction()->valueInt64 = digits <= 8 ? qint64(qint32(quint32(v))) : qint64(v);
}

void TwsWyxPascalScript::StringLiteral(TNoTerminalNode* node) {
  const QString t = node->InputToken();
  QString value;
  int i = 0;
  while (i < t.size()) {
    const QChar c = t.at(i);
    if (c == u'\'') {
      ++i;
      while (i < t.size()) {
        if (t.at(i) == u'\'') {
          if (i + 1 < t.size() && t.at(i + 1) == u'\'') {
            value += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += t.at(i++);
      }
    } else if (c == u'#') {
      ++i;
      const bool hex = i < t.size() && t.at(i) == u'$';
      if (hex) ++i;
      const int start = i;
      while (i < t.size() && (hex ? QString(t.at(i)).toUInt(nullptr, 16) < 16 && t.at(i).isLetterOrNumber()
                                  : t.at(i).isDigit()))
        ++i;
      const QString digits = t.mid(start, i - start);
      if (hex) {
        quint32 v = 0;
        for (QChar d : digits) v = (v << 4) | quint32(QString(d).toUInt(nullptr, 16));
        value += QChar(char16_t(v & 0xFFFFu));
      } else {
        bool ok = false;
        const qint32 v = digits.toInt(&ok);
        value += ok ? QChar(char16_t(quint32(v) & 0xFFFFu)) : QChar(u'.');
      }
    } else {
      ++i;  // blanks or comments after the literal
    }
  }
  Emit(inPushString, 0, value);
}

void TwsWyxPascalScript::VectorLiteral(TNoTerminalNode* node) { Emit(inArrayOf, ExpressionCount(node)); }

// ---- argument lists and indexes ----

void TwsWyxPascalScript::OpenArgList(TNoTerminalNode* node) {
  FChainStates.push_back({FCurrentClass, FIsClassReference, FByRefArgMask, FPushVarList});
  FPushVarListObjects.push_back(std::make_unique<PushList>());
  FPushVarList = FPushVarListObjects.back().get();
  if (ExpressionCount(node) > 0) FByRefArgMask = 0;
}

void TwsWyxPascalScript::CloseArgList(TNoTerminalNode* node) {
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

void TwsWyxPascalScript::SaveChainState(TNoTerminalNode* node) {
  if (ExpressionCount(node) > 0) FChainStates.push_back({FCurrentClass, FIsClassReference, 0, FLastPushVarList});
}

void TwsWyxPascalScript::RestoreChainState(TNoTerminalNode* node) {
  if (ExpressionCount(node) == 0 || FChainStates.empty()) return;
  const ChainState s = FChainStates.back();
  FChainStates.pop_back();
  FLastPushVarList = s.PushVarList;
  FIsClassReference = s.IsClassReference;
  FCurrentClass = s.CurrentClass;
}

// ---- chains ----

void TwsWyxPascalScript::FixByRefPushes(TwsRoutineInfo* routine) {
  if (!FLastPushVarList) return;
  for (TSimplifiedCode* c : *FLastPushVarList) {
    TwsVariableInfo* param = routine ? routine->Variables().GetItem(c->vInteger2) : nullptr;
    const bool byRef = param && param->ArgIndex() >= 0 && param->Modifier() == moVar;
    if (!byRef) c->OpCode = c->OpCode == inPushVarByRef ? inPushVar : inPushGlobalVar;
    c->vInteger2 = 0;
  }
}

void TwsWyxPascalScript::ResolveElement(TNoTerminalNode* codeNode, TDataOperation operation) {
  TNoTerminalNode* element = codeNode->ParentNode();
  const QString name = PopStackString(stIdentifierList);
  TNoTerminalNode* args = Child(element, 1);
  TNoTerminalNode* indexing = Child(element, 2);
  const int A = ExpressionCount(args);
  const bool P = A > 0 || !Text(args).isEmpty();
  const int I = ExpressionCount(indexing);
  const bool M = RuleOf(element->ParentNode()) == RuleOf(element);
  const bool S = LastChild(element) != codeNode;
  if (!M) {
    FCurrentClass = nullptr;
    FIsClassReference = false;
  }
  auto finish = [this] {
    if (FLastPushVarList) {
      auto it = std::find_if(FPushVarListObjects.begin(), FPushVarListObjects.end(),
                             [this](const std::unique_ptr<PushList>& p) { return p.get() == FLastPushVarList; });
      FLastPushVarList = nullptr;
      if (it != FPushVarListObjects.end()) FPushVarListObjects.erase(it);
    }
  };
  const int pos = ScanningInputPos();

  // 1. A variable.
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
        finish();
        return;
      }
      if (S || operation == doRead) {
        TNoTerminalNode* expr = element->ParentNode();
        const bool alone = operation == doRead && !S && I == 0 && RuleOf(expr) == R::Expression &&
                           ChildCount(expr) == 1 && RuleOf(expr->ParentNode()) == R::Arg_list && FPushVarList;
        if (alone) {
          const int position = CountChildren(expr->ParentNode(), R::Expression) > 0 ? [&] {
            int k = 0;
            for (int i = 0; i < ChildCount(expr->ParentNode()); ++i) {
              if (Child(expr->ParentNode(), i) == expr) return k;
              k += RuleOf(Child(expr->ParentNode(), i)) == R::Expression;
            }
            return k;
          }() : 0;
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
        FCurrentClass = ((Scripter() && Scripter()->DeferObjectResolution()) || !v->DeclaredClass()) ? wsUntypedClass() : v->DeclaredClass();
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
      finish();
      return;
    }
  }
  // 2. A script routine.
  if (!M && !(!P && operation == doWrite && !S)) {
    if (TwsRoutineInfo* r = ScriptInfo().RoutineByName(name)) {
      if (operation == doWrite && !S) {
        ReportCompileError(FormatMessage(wsmsg::cg::SAssignToRoutine, {name}), pos);
      } else if (A == r->ArgCount()) {
        const quint32 missing = A > 0 ? (r->ByRefArgMask() & ~FLastByRefArgMask) : 0;
        if (missing) {
          int bit = 0;
          while (!((missing >> bit) & 1u)) ++bit;
          int errPos = pos;
          for (int i = 0, k = 0; i < ChildCount(args); ++i)
            if (RuleOf(Child(args, i)) == R::Expression && k++ == bit) errPos = Child(args, i)->InputInitialPos() - 1;
          ReportCompileError(FormatMessage(wsmsg::cg::SRoutineExpectsRef, {name}), errPos);
        }
        FixByRefPushes(r);
        EmitJump(inCall, (name), name);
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
      finish();
      return;
    }
  }
  // 3. and 4. A property or a method of an open with object, innermost first.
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
      finish();
      return;
    }
  }
  // 5. and 6. A property or a method of the value reached so far, or of a default instance.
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
        finish();
        return;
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
      finish();
      return;
    }
  }
  // 7. and 8. A class reference, or a cast written as a class name with one argument.
  if (!M && Classes()) {
    TwsClass* cls = Classes()->ClassByName(name);
    if (cls && !P && (S || operation == doRead)) {
      if (S) {
        FCurrentClass = cls;
        FIsClassReference = true;
      } else {
        Emit(inPushClass, cls->Index(), name);
      }
      finish();
      return;
    }
    if (cls && P && A == 1) {
      FCurrentClass = cls;
      finish();
      return;
    }
  }
  // 9. A statement word or a constant word.
  if (!P && !S && operation != doWrite && !M) {
    const QString upper = name.toUpper();
    if (operation == doExec && StatementWord(upper)) {
      finish();
      return;
    }
    if (operation == doRead) {
      static const char* words[] = {"TRUE", "FALSE", "NULL", "UNASSIGNED", "NIL"};
      for (int k = 0; k < 5; ++k)
        if (upper == QLatin1String(words[k])) {
          Emit(inPushConst, 0, upper);
          LastInstruction()->vByte = quint8(k);
          FCurrentClass = nullptr;
          finish();
          return;
        }
    }
  }
  // 10. The host may know the name.
  TElementContext context;
  context.HasArgList = P;
  context.HasUpnode = M;
  context.HasSubNode = S;
  context.Operation = operation;
  context.ArgCount = A;
  context.IdxCount = I;
  context.ElementName = name;
  context.CurrentClass = FCurrentClass;
  DoUnknownElement(context);
  // 11. An implicit local, or an error.
  if (!OptionExplicit() && operation == doWrite && !P && !M && !S) {
    TwsVariableInfo* v = FCurrentRoutine ? FCurrentRoutine->DeclareVariable(name, element->InputInitialPos(), -1, moNone)
                                         : DeclareVariable(name, -1, moNone, true, element->InputInitialPos());
    if (I == 0)
      EmitStoreVariable(v, false);
    else {
      Emit(v->Global() ? inStoreGlobalIdxVar : inStoreIdxVar, v->VarIndex(), v->VarName());
      LastInstruction()->vByte = quint8(I);
    }
    finish();
    return;
  }
  const char* msg = nullptr;
  if (M) {
    const bool object = FCurrentClass != nullptr;
    msg = P ? (object ? wsmsg::cg::SUnknownMemberMethod : wsmsg::cg::SObjectRequiredMethod)
            : (object ? wsmsg::cg::SUnknownMemberIdentifier : wsmsg::cg::SObjectRequiredMember);
  } else {
    msg = P ? wsmsg::cg::SUnknownRoutine : wsmsg::cg::SUnknownIdentifier;
  }
  ReportCompileError(FormatMessage(msg, {name}), pos);
  finish();
}

void TwsWyxPascalScript::PropertyAccess(TwsProperty* prop, bool late, qint32 instance, const QString& name,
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
      if (!prop->Getter().Assigned()) ReportCompileError(FormatMessage(wsmsg::cg::SPropertyNotReadable, {name}), pos);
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

void TwsWyxPascalScript::MethodCall(TwsMethod* method, qint32 instance, const QString& name, TDataOperation operation,
                                    bool S, int A, int I, TNoTerminalNode* args) {
  const int pos = ScanningInputPos();
  TwsClass* owner = method ? method->wsClass() : nullptr;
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
    if (missing) {
      int bit = 0;
      while (!((missing >> bit) & 1u)) ++bit;
      int errPos = pos;
      for (int i = 0, k = 0; i < ChildCount(args); ++i)
        if (RuleOf(Child(args, i)) == R::Expression && k++ == bit) errPos = Child(args, i)->InputInitialPos() - 1;
      ReportCompileError(FormatMessage(wsmsg::cg::SMethodExpectsRef, {name}), errPos);
    }
    if (FLastPushVarList)
      for (TSimplifiedCode* c : *FLastPushVarList) {
        if (!method->IsByRefArg(quint8(c->vInteger2))) c->OpCode = c->OpCode == inPushVarByRef ? inPushVar : inPushGlobalVar;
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

void TwsWyxPascalScript::CastAs(TNoTerminalNode* node) {
  const QString name = Text(node);
  if (!FCurrentClass) {
    ReportCompileError(FormatMessage(wsmsg::cg::SCastObjectRequired, {name}), ScanningInputPos());
    return;
  }
  TwsClasses* classes = Classes();
  TwsClass* cls = classes ? classes->ClassByName(name) : nullptr;
  Emit(inCastClass, cls ? cls->Index() : -1, name);
  FCurrentClass = cls ? cls : wsUntypedClass();
}
