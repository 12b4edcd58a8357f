// The layout constants of a compiled-code image ("zoDovido Executable File" + #26, version 4).
//
// An image is: a 92-byte header; the class-reference records of the registry's implicit
// classes; the used-unit records; the symbol-info block; then one instruction record per
// instruction up to the end. Numbers are little-endian, strings UTF-16LE code units with their
// length stored in a fixed field before them.
#pragma once

#include <QString>
#include <QtGlobal>

namespace wsimage {

inline constexpr quint8 kVersion = 4;
inline constexpr int kSignatureLength = 25;   // code units
inline constexpr int kHeaderSize = 92;
inline constexpr int kClassRefSize = 28;      // fixed part of a class-reference record
inline constexpr int kUsedUnitSize = 12;      // fixed part of a used-unit record
inline constexpr int kInstructionSize = 40;   // fixed part of an instruction record

// The 25 code units at the start of every image.
inline QString Signature() { return QStringLiteral("zoDovido Executable File") + QChar(26); }

}  // namespace wsimage
