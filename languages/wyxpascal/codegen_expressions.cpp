// WyxPascal code generation: the operator texts, literals, the resolution of each element of a
// chain of names and casts. Operators, vectors, argument lists and member access are those
// every script language generates the same way.
#include "engine/registry/classes.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "languages/wyxpascal/codegen_messages.h"
#include "languages/wyxpascal/codegen_nodes.h"
#include "languages/wyxpascal/grammar.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <cmath>

using namespace wyxcg;
namespace R = WyxPascalRule;

// ---- operators ----

TInstruction TwsWyxPascalScript::BinaryOpcode(const QString& upper) {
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

// ---- literals ----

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

// ---- chains ----

void TwsWyxPascalScript::ResolveElement(TNoTerminalNode* codeNode, TDataOperation operation) {
  TNoTerminalNode* element = codeNode->ParentNode();
  TElementShape e;
  e.Element = element;
  e.Name = PopStackString(stIdentifierList);
  e.Args = Child(element, 1);
  e.A = ExpressionCount(e.Args);
  e.P = e.A > 0 || !Text(e.Args).isEmpty();
  e.I = ExpressionCount(Child(element, 2));
  e.M = RuleOf(element->ParentNode()) == RuleOf(element);
  e.S = LastChild(element) != codeNode;
  if (!e.M) {
    FCurrentClass = nullptr;
    FIsClassReference = false;
  }
  // 1. to 8. A variable, a script routine, a member of an open with object, of the value
  // reached so far or of a default instance, a class reference or a cast.
  if (LookUpMember(e, operation)) return;
  // 9. A statement word or a constant word.
  if (!e.P && !e.S && operation != doWrite && !e.M) {
    const QString upper = e.Name.toUpper();
    if (operation == doExec && StatementWord(upper)) {
      ReleaseLastPushList();
      return;
    }
    static const char* const words[] = {"TRUE", "FALSE", "NULL", "UNASSIGNED", "NIL"};
    if (operation == doRead && ConstantWord(upper, words, 5)) return;
  }
  // 10. The host may know the name.
  TElementContext context;
  context.HasArgList = e.P;
  context.HasUpnode = e.M;
  context.HasSubNode = e.S;
  context.Operation = operation;
  context.ArgCount = e.A;
  context.IdxCount = e.I;
  context.ElementName = e.Name;
  context.CurrentClass = FCurrentClass;
  DoUnknownElement(context);
  // 11. An implicit local, or an error.
  ImplicitOrUnknown(e, operation);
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
