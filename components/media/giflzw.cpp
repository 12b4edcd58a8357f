/*
 * Turns the packed codes of a GIF image into colour indices. DecodeLzw collects bits into codes
 * and follows each code's prefix chain, which yields the string backwards, so a stack reverses it.
 * PixelWriter then places each index in its row, and its Done ends the decoding loop. Malformed
 * codes raise EGIFImageError, with the pixels written so far left in place.
 */
#include "components/media/giflzw.h"

#include "components/media/gifdata.h"

namespace gif {

namespace {

[[noreturn]] void DecodeError() { throw EGIFImageError(QStringLiteral("Error when decoding GIF data")); }

// Writes pixels in file order to their rows, interlaced or not; ignores writes past the end.
class PixelWriter {
public:
  PixelWriter(quint8* pixels, int width, int height, bool interlaced)
      : FPixels(pixels), FWidth(width), FHeight(height), FInterlaced(interlaced) {}

  bool Done() const { return FRow >= FHeight; }

  void Put(quint8 index) {
    if (FRow >= FHeight) return;
    FPixels[qsizetype(FRow) * FWidth + FColumn] = index;
    if (++FColumn < FWidth) return;
    FColumn = 0;
    if (!FInterlaced) {
      ++FRow;
      return;
    }
    static constexpr int Start[4] = {0, 4, 2, 1};
    static constexpr int Step[4] = {8, 8, 4, 2};
    FRow += Step[FPass];
    // Passes without a row in a low image are skipped. With height 3 the rows come as 0, 2, 1:
    // after row 0, rows 8 and 4 lie outside, so the third pass starts at 2.
    while (FRow >= FHeight && FPass < 3) {
      ++FPass;
      FRow = Start[FPass];
    }
  }

private:
  quint8* FPixels;
  int FWidth;
  int FHeight;
  bool FInterlaced;
  int FRow = 0;
  int FColumn = 0;
  int FPass = 0;
};

}  // namespace

void DecodeLzw(int minCodeSize, const quint8* data, qsizetype dataSize, quint8* pixels, int width,
               int height, bool interlaced) {
  if (minCodeSize < MinCodeSize || minCodeSize > MaxCodeSize) DecodeError();
  if (width <= 0 || height <= 0) return;

  quint16 prefix[MaxCodes];
  quint8 suffix[MaxCodes];
  quint8 stack[MaxCodes + 1];

  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  for (int i = 0; i < clearCode; ++i) {
    prefix[i] = 0;
    suffix[i] = quint8(i);
  }

  PixelWriter out(pixels, width, height, interlaced);
  int codeSize = minCodeSize + 1;
  int nextCode = clearCode + 2;
  int previous = -1;
  quint8 firstOfPrevious = 0;

  quint32 bitBuffer = 0;
  int bitCount = 0;
  qsizetype at = 0;

  while (!out.Done()) {
    // At most 11 bits are left over here, so adding a byte cannot overflow the 32-bit buffer.
    while (bitCount < codeSize && at < dataSize) {
      bitBuffer |= quint32(data[at++]) << bitCount;
      bitCount += 8;
    }
    if (bitCount < codeSize) return;  // the data ends here: the rest keeps index 0
    const int code = int(bitBuffer & ((1u << codeSize) - 1));
    bitBuffer >>= codeSize;
    bitCount -= codeSize;

    if (code == clearCode) {
      codeSize = minCodeSize + 1;
      nextCode = clearCode + 2;
      previous = -1;
      continue;
    }
    if (code == endCode) return;

    int sp = 0;
    int walk;
    if (previous < 0) {
      // After a clear there is no previous string to extend, so only a plain index is valid.
      if (code >= clearCode) DecodeError();
      walk = code;
    } else if (code < nextCode) {
      walk = code;
    } else if (code == nextCode && nextCode < MaxCodes) {
      // The code being defined right now: the previous string plus its own first byte.
      stack[sp++] = firstOfPrevious;
      // With minCodeSize 2, the codes 4, 1, 6 reach this point at 6: the stack gets 1, the walk
      // adds 1, and the output is 1, 1, 1 in all.
      walk = previous;
    } else {
      DecodeError();
    }
    while (walk >= clearCode) {
      if (sp >= MaxCodes) DecodeError();
      stack[sp++] = suffix[walk];
      walk = prefix[walk];
    }
    stack[sp++] = quint8(walk);
    const quint8 first = quint8(walk);

    if (previous >= 0 && nextCode < MaxCodes) {
      prefix[nextCode] = quint16(previous);
      suffix[nextCode] = first;
      ++nextCode;
      // With minCodeSize 2, codes start at 3 bits and grow to 4 once entry 7 is stored and
      // nextCode is 8.
      if (nextCode == (1 << codeSize) && codeSize < MaxCodeBits) ++codeSize;
    }
    previous = code;
    firstOfPrevious = first;

    while (sp > 0) out.Put(stack[--sp]);
  }
}

}  // namespace gif
