// One compiled instruction (`TSimplifiedCode`), the element references of member accesses,
// and the owned list a unit's instructions live in.
#pragma once

#include "engine/vm/machine_proc.h"
#include "engine/vm/opcodes.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

struct TSimplifiedCode;
using pSimplifiedCode = TSimplifiedCode*;

// The bound handler of an instruction: the machine's entry for the opcode together with the
// machine it runs on. Calling it executes the machine's current instruction.
struct TComputeProc {
  using Code = void (*)(void* machine);
  Code FCode = nullptr;
  void* FData = nullptr;
  bool Assigned() const { return FCode != nullptr; }
  void operator()() const { FCode(FData); }
};

struct TSimplifiedCode {
  TInstruction OpCode = inPrepare;
  // Small operand: argument count of a call (255: property write), number of indexes, constant
  // index, unsigned flag of an integer constant, jump sense of a test.
  quint8 vByte = 0;
  // Call kind of a member access: 1 called as a method, 0 otherwise.
  qint16 vSmallInt = 0;
  // Main operand: slot, count, class index, default-instance index or target record number.
  qint32 vInteger = 0;
  // Number of array indexes of a member access; slot of the variable of inVarTestDouble.
  qint32 vInteger1 = 0;
  // Name or text operand.
  QString vString;
  // Source position: the 1-based character position until the unit expands it, then
  // (column shl 20) + row.
  qint32 vDebugInfo = 0;
  // Next record in list order; null at the end.
  pSimplifiedCode Next = nullptr;
  // Set by binding: the machine's handler of OpCode.
  TComputeProc Compute;
  // Class name of a member reference.
  QString vString2;
  // Bound reference: target record of a jump, test, call or protected block; registry class of
  // a class operand; fixed object of a member access.
  void* vPointer = nullptr;
  // Second bound target: end of a protected block.
  void* vPointer2 = nullptr;
  // The variant part: one of these, as the opcode needs. vProc lies over all the others, so a
  // bound member access keeps nothing else there.
  union {
    struct {
      qint64 vSave1;
      qint64 vSave2;  // before binding: the element reference of a member access
    };
    double vDouble;
    TMachineProc vProc;  // host handler of a member access, or the debugger's breakpoint handler
    struct {
      qint32 vInteger2;
      qint32 vInteger3;
    };
    qint64 valueInt64;
    quint64 valueUInt64;
  };
  // The element reference of a member access as binding first read it (vProc overwrites
  // vSave2), so that the list can be bound again.
  quint32 FElementRef = 0;
  bool FElementRefSaved = false;
  // Prepared by binding for the push instructions, so that running them copies a value instead
  // of building one (strings share their text).
  Variant FConstValue;

  TSimplifiedCode() : vSave1(0), vSave2(0) {}
  explicit TSimplifiedCode(TInstruction op) : OpCode(op), vSave1(0), vSave2(0) {}

  pSimplifiedCode Target() const { return static_cast<pSimplifiedCode>(vPointer); }
  pSimplifiedCode Target2() const { return static_cast<pSimplifiedCode>(vPointer2); }
};

// The 0-based row and column of an instruction's expanded position; -1 for no instruction.
qint32 InstructionRow(const TSimplifiedCode* instruction);
qint32 InstructionCol(const TSimplifiedCode* instruction);

// Element references (vSave2 of a member access before binding, read as 32-bit unsigned):
// bits 0-1 the kind, bits 2-16 the member index within its class, bits 17-31 the class index
// in the registry. A value that is the kind alone names no member: binding gives it the
// machine's late-bound handler.
enum TwsElementKind : quint32 { ekGetter = 1, ekSetter = 2, ekMethod = 3 };
inline constexpr quint32 kMaxElementIndex = 32767;
inline constexpr quint32 MakeElementRef(TwsElementKind kind, quint32 elementIndex, quint32 classIndex) {
  return (classIndex << 17) + (elementIndex << 2) + quint32(kind);
}
inline constexpr quint32 ElementRefKind(quint32 ref) { return ref & 3u; }
inline constexpr quint32 ElementRefIndex(quint32 ref) { return (ref >> 2) & 0x7FFFu; }
inline constexpr quint32 ElementRefClass(quint32 ref) { return (ref >> 17) & 0x7FFFu; }
inline constexpr bool ElementRefIsLateBound(quint32 ref) { return ref >= 1 && ref <= 3; }

// A unit's instructions: records numbered 0, 1, 2, ... in list order, linked by Next. The
// list owns them; addresses stay stable while records are appended.
class TwsCodeList {
public:
  TwsCodeList() = default;
  TwsCodeList(const TwsCodeList&) = delete;
  TwsCodeList& operator=(const TwsCodeList&) = delete;

  // Appends a record and links it after the last one.
  TSimplifiedCode* Add(TInstruction op);
  // Takes ownership of `record` and links it after the last one.
  void Adopt(TSimplifiedCode* record);
  void Clear();
  int Count() const { return int(FRecords.size()); }
  bool IsEmpty() const { return FRecords.empty(); }
  TSimplifiedCode* First() const { return FRecords.empty() ? nullptr : FRecords.front().get(); }
  TSimplifiedCode* Last() const { return FRecords.empty() ? nullptr : FRecords.back().get(); }
  // Record `number`; null outside 0 .. Count() - 1.
  TSimplifiedCode* Item(int number) const;
  // Number of a record of this list; -1 when it is not one.
  int IndexOf(const TSimplifiedCode* record) const;

private:
  std::vector<std::unique_ptr<TSimplifiedCode>> FRecords;
};
