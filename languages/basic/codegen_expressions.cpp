// Basic code generation: the operator texts, literals and the resolution of each element of
// a chain of names, the class named after "New" included. Operators, vectors, argument lists
// and member access are those every script language generates the same way.
#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "languages/basic/basic_unit.h"
#include "languages/basic/codegen_messages.h"
#include "languages/basic/grammar.h"
#include "languages/common/codegen_messages.h"
#include "languages/common/codegen_nodes.h"

#include <cmath>

using namespace wyxcg;
namespace R = BasicRule;

// ---- operators ----

// The operator texts in opcode order from inOperNE; "&" joins texts.
TInstruction TwsBasicScript::BinaryOpcode(const QString& upper) {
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

bool TwsBasicScript::ShortBooleanEval() const { return Scripter() && Scripter()->ShortBooleanEval(); }

// ---- literals ----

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

// ---- chains ----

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
  ImplicitOrUnknown({element, args, name, A, P, context.IdxCount, M, S}, operation,
                    isNew ? wsmsg::basic::SUnknownNewClass : nullptr);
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

  // The class named after "New": its class method "Create", called on the class.
  if (isNew) {
    TwsClass* cls = !M && !FCurrentClass && Classes() ? Classes()->ClassByName(name) : nullptr;
    TwsMethod* create = cls ? cls->ClassMethodByName(QStringLiteral("Create")) : nullptr;
    if (!create) return false;
    FCurrentClass = cls;
    FIsClassReference = true;
    // The call goes to the class named, whichever class registered the constructor.
    MethodCall(create, -1, create->Name(), operation, S, A, I, args, cls);
    ReleaseLastPushList();
    return true;
  }
  // A variable, a script routine, a member of an open with object, of the value reached so
  // far or of a default instance, a class reference or a cast.
  if (LookUpMember({element, args, name, A, P, I, M, S}, operation)) return true;
  // A constant word; Basic has no statement words.
  static const char* const words[] = {"TRUE", "FALSE", "NULL", "EMPTY", "NOTHING"};
  return !P && !S && !M && operation == doRead && ConstantWord(name.toUpper(), words, 5);
}
