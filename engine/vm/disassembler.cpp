/*
 * Renders instruction records as text without changing them. DisassembleOperands chooses the
 * fields to print by opcode, DisassembleInstruction puts the record number and opcode name in
 * front, and Disassemble walks the Next links and joins the lines. Jump targets print as record
 * numbers, the same count from 0 that Disassemble gives its lines, so a target can be looked up in
 * the listing.
 */
#include "engine/vm/disassembler.h"

namespace {

QString Quoted(const QString& s) { return u'\'' + s + u'\''; }

// Takes the record number from vInteger, not the bound pointer in vPointer, so a list that was
// never bound can be listed too.
QString Target(const TSimplifiedCode& r) { return QStringLiteral("target=%1").arg(r.vInteger); }

// Reads nothing from the union, because vProc overwrites it once a member access is bound. With
// `where` "object", vByte 2, vSmallInt 1, vString2 "TList" and vString "Add" the result is "object
// args=2 call TList.Add".
QString Member(const TSimplifiedCode& r, const QString& where) {
  QString out = where;
  out += QStringLiteral(" args=%1").arg(r.vByte == 255 ? QStringLiteral("write") : QString::number(r.vByte));
  if (r.vInteger1) out += QStringLiteral(" indexes=%1").arg(r.vInteger1);
  if (r.vSmallInt == 1) out += QStringLiteral(" call");
  out += u' ' + (r.vString2.isEmpty() ? QString() : r.vString2 + u'.') + r.vString;
  return out;
}

}  // namespace

QString DisassembleOperands(const TSimplifiedCode& r) {
  switch (r.OpCode) {
    case inPrepare:
      return QStringLiteral("locals=%1 %2").arg(r.vInteger).arg(Quoted(r.vString));
    case inPushInteger:
      // vByte selects how the same 64 bits are read: with all bits set, 18446744073709551615 when
      // it is nonzero and -1 when it is 0.
      return r.vByte ? QString::number(r.valueUInt64) : QString::number(r.valueInt64);
    case inPushDouble:
      // 17 significant digits are enough to tell any two doubles apart, so 0.1 prints as
      // 0.10000000000000001.
      return QString::number(r.vDouble, 'g', 17);
    case inPushString:
      return Quoted(r.vString);
    case inPushConst:
    case inStoreVarConst:
    case inStoreVarRefConst: {
      static const char* const names[] = {"True", "False", "Null", "Unassigned", "0"};
      // The test keeps the index inside the five names; a vByte of 7 prints "const?7" instead of
      // reading past the array.
      const QString c = r.vByte < 5 ? QLatin1String(names[r.vByte]) : QStringLiteral("const?%1").arg(r.vByte);
      return r.OpCode == inPushConst ? c : QStringLiteral("local=%1 %2").arg(r.vInteger).arg(c);
    }
    case inPushOutput:
      return QStringLiteral("output=%1").arg(r.vInteger);
    case inPushClass:
    case inCastClass:
      return QStringLiteral("class=%1 %2").arg(r.vInteger).arg(r.vString);
    case inDrop:
    case inArrayOf:
    case inSaveStackValue:
    case inLoadStackValue:
    case inGlobalPrepare:
      return QStringLiteral("n=%1").arg(r.vInteger);
    case inJump:
      // A nonzero vByte is the number of protected blocks the machine unwinds before it reaches
      // the target.
      return r.vByte ? Target(r) + QStringLiteral(" leaves=%1").arg(r.vByte) : Target(r);
    case inJumpIfFalse:
    case inJumpIfTrue:
    case inTestIfFalse:
    case inTestIfTrue:
      return Target(r);
    case inStoreVar:
    case inStoreVarRef:
    case inStoreInput:
    case inPushVar:
    case inPushVarByRef:
    case inWithObject:
      return QStringLiteral("local=%1").arg(r.vInteger) + (r.vString.isEmpty() ? QString() : u' ' + r.vString);
    case inStoreIdxVar:
    case inStoreIdxVarRef:
    case inPushIdxVar:
      return QStringLiteral("local=%1 indexes=%2").arg(r.vInteger).arg(r.vByte);
    case inStoreGlobalIdxVar:
    case inPushGlobalIdxVar:
      return QStringLiteral("global=%1 indexes=%2").arg(r.vInteger).arg(r.vByte);
    case inStoreVarInteger:
    case inStoreVarRefInteger:
      return QStringLiteral("local=%1 %2").arg(r.vInteger).arg(r.vByte ? QString::number(r.valueUInt64)
                                                                        : QString::number(r.valueInt64));
    case inStoreVarDouble:
    case inStoreVarRefDouble:
      return QStringLiteral("local=%1 %2").arg(r.vInteger).arg(QString::number(r.vDouble, 'g', 17));
    case inStoreVarString:
    case inStoreVarRefString:
      // vInteger3 is the length of the text to use: 3 with "abcdef" prints 'abc'. The qMax matters
      // because QString::left returns the whole string for a negative length.
      return QStringLiteral("local=%1 %2").arg(r.vInteger).arg(Quoted(r.vString.left(qMax(r.vInteger3, 0))));
    case inCopyVar:
    case inCopyVarRef:
      return QStringLiteral("local=%1 to local=%2").arg(r.vInteger).arg(r.vInteger2);
    case inCopyGlobalVar:
      return QStringLiteral("global=%1 to global=%2").arg(r.vInteger).arg(r.vInteger2);
    case inVarTest:
      return QStringLiteral("%1 local=%2 when=%3").arg(Target(r)).arg(r.vInteger2).arg(r.vByte);
    case inVarTestInteger:
      return QStringLiteral("%1 local=%2 %3 when=%4").arg(Target(r)).arg(r.vInteger2).arg(r.vInteger3).arg(r.vByte);
    case inVarTestDouble:
      // The slot comes from vInteger1 here, unlike in the other variable tests, because vDouble
      // shares its storage with vInteger2 and vInteger3.
      return QStringLiteral("%1 local=%2 %3 when=%4")
          .arg(Target(r))
          .arg(r.vInteger1)
          .arg(QString::number(r.vDouble, 'g', 17))
          .arg(r.vByte);
    case inVarTestString:
      return QStringLiteral("%1 local=%2 %3 when=%4")
          .arg(Target(r))
          .arg(r.vInteger2)
          .arg(Quoted(r.vString.left(qMax(r.vInteger3, 0))))
          .arg(r.vByte);
    case inVarTestVar:
      return QStringLiteral("%1 local=%2 local=%3 when=%4").arg(Target(r)).arg(r.vInteger2).arg(r.vInteger3).arg(r.vByte);
    case inStoreGlobalVar:
    case inPushGlobalVar:
    case inPushGlobalVarByRef:
      return QStringLiteral("global=%1").arg(r.vInteger) + (r.vString.isEmpty() ? QString() : u' ' + r.vString);
    case inCall:
      return QStringLiteral("%1 args=%2 %3").arg(Target(r)).arg(r.vByte).arg(Quoted(r.vString));
    case inTryFinally:
    case inTryExcept:
      return QStringLiteral("handler=%1 end=%2").arg(r.vInteger).arg(r.vInteger2);
    case inCallProc:
      // An index of -1 stands for no default instance, so the listing says "object" instead of a
      // number.
      return Member(r, r.vInteger == -1 ? QStringLiteral("object") : QStringLiteral("instance=%1").arg(r.vInteger));
    case inCallClassProc:
      return Member(r, QStringLiteral("class=%1").arg(r.vInteger));
    default:
      return QString();
  }
}

QString DisassembleInstruction(const TSimplifiedCode& record, int number) {
  const QString operands = DisassembleOperands(record);
  QString line = QStringLiteral("%1  %2").arg(number, 4).arg(InstructionName(record.OpCode), -20);
  // Without operands the line would end in the padding that widens the name to 20 characters; the
  // loop below strips it.
  line += operands;
  while (line.endsWith(u' ')) line.chop(1);
  return line;
}

QString Disassemble(const TwsCodeList& code) {
  QString out;
  int number = 0;
  for (const TSimplifiedCode* r = code.First(); r; r = r->Next) out += DisassembleInstruction(*r, number++) + u'\n';
  return out;
}
