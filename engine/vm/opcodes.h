// The operations of the machine (`TInstruction`), generated from opcodes.def.
#pragma once

#include <QString>
#include <QtGlobal>

enum TInstruction : quint8 {
#define QV_OPCODE(no, name) name = no,
#include "engine/vm/opcodes.def"
};

// Number of operations; valid opcodes are 0 .. kInstructionCount - 1.
inline constexpr int kInstructionCount = 83;

// "inPrepare", "inOperDiv", ...; "in?" followed by the number for a value outside the set.
QString InstructionName(int opcode);
// The name without its "in" prefix, as run-time error texts show it ("OperDiv").
QString InstructionShortName(int opcode);
// The opcode of a name ("inJump" or "Jump", case-insensitive); -1 when unknown.
int InstructionByName(const QString& name);
// True for a value inside the instruction set.
constexpr bool IsValidInstruction(int opcode) { return opcode >= 0 && opcode < kInstructionCount; }
