// A readable listing of an instruction list, for debugging the compiler and the machine.
//
// One line per record: its number, the opcode name and the operands the opcode uses, for
// example "   3  inCall          target=12 args=2 'Add'".
#pragma once

#include "engine/vm/instruction.h"

#include <QString>

// The operands of one record as text (without number and name).
QString DisassembleOperands(const TSimplifiedCode& record);
// One line for record `number`.
QString DisassembleInstruction(const TSimplifiedCode& record, int number);
// The whole list, lines ending with "\n".
QString Disassemble(const TwsCodeList& code);
