// The GIF variant of LZW: variable-width codes (minimum code size + 1 bits, growing to 12),
// least significant bit first, clear and end-of-information codes, and a table that stops
// growing at 4096 entries until the next clear code.
#pragma once

#include <QtGlobal>

namespace gif {

constexpr int MinCodeSize = 2;
constexpr int MaxCodeSize = 9;
constexpr int MaxCodeBits = 12;
constexpr int MaxCodes = 1 << MaxCodeBits;

// Decodes `dataSize` bytes (the concatenated sub-blocks) into `width` × `height` indices,
// row by row or in the interlaced row order. Stops at the end-of-information code, when the
// last row is complete, or when the data ends (the rest keeps its value). Raises
// EGIFImageError "Error when decoding GIF data" for a minimum code size outside 2..9, a code
// that is not yet in the table, or a chain longer than the table.
void DecodeLzw(int minCodeSize, const quint8* data, qsizetype dataSize, quint8* pixels, int width,
               int height, bool interlaced);

}  // namespace gif
