/*
 * Builds the name table and a compile-time order check from opcodes.def, then translates between
 * opcode numbers and names by position in that table.
 */
#include "engine/vm/opcodes.h"

namespace {

const char* const kNames[kInstructionCount] = {
#define QV_OPCODE(no, name) #name,
#include "engine/vm/opcodes.def"
};

// Every number of the table is its position, so the enum and the names agree.
constexpr int kNumbers[kInstructionCount] = {
#define QV_OPCODE(no, name) no,
#include "engine/vm/opcodes.def"
};
constexpr bool NumbersInOrder() {
  // A list with fewer entries than kInstructionCount fails too, as its missing numbers are zero.
  for (int i = 0; i < kInstructionCount; ++i)
    if (kNumbers[i] != i) return false;
  return true;
}
static_assert(NumbersInOrder(), "opcodes.def must list the opcodes in number order");

}  // namespace

QString InstructionName(int opcode) {
  if (!IsValidInstruction(opcode)) return QStringLiteral("in?%1").arg(opcode);
  return QLatin1String(kNames[opcode]);
}

// An invalid opcode keeps its mark: 200 gives "?200".
QString InstructionShortName(int opcode) { return InstructionName(opcode).mid(2); }

int InstructionByName(const QString& name) {
  for (int i = 0; i < kInstructionCount; ++i) {
    const QLatin1String full(kNames[i]);
    if (name.compare(full, Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String(kNames[i] + 2), Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}
