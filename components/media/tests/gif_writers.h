// Test GIF writers: giflib's encoder for well-formed files, and a raw block writer for files
// giflib would not write (bad code sizes, junk, truncation, odd extensions).
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace giftest {

struct Rgb {
  quint8 r, g, b;
};

struct FrameSpec {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<Rgb> localPalette;  // empty = none
  bool hasGce = true;
  int disposal = 0;
  int delay = 0;  // hundredths of a second
  int transIndex = -1;
  std::vector<quint8> pixels;  // row by row, width × height
};

struct GifSpec {
  int width = 0, height = 0;
  std::vector<Rgb> globalPalette;  // empty = none
  int background = 0;
  std::vector<FrameSpec> frames;
};

// Encodes with giflib (interlaced frames get their rows in interlaced order).
QByteArray EncodeWithGiflib(const GifSpec& spec);

// LSB-first LZW codes for `pixels` that never let the table grow past the first code size.
QByteArray LzwLiteral(int minCodeSize, const std::vector<quint8>& pixels, bool endCode = true);

// A real LZW encoding that, once the table is full, goes on with 12-bit codes and never sends
// another clear code (the deferred clear).
QByteArray LzwDeferredClear(int minCodeSize, const std::vector<quint8>& pixels);

// Raw GIF blocks, written as they stand.
class RawGif {
public:
  RawGif& Header(int width, int height, int packed = 0, int background = 0, const char* sig = "GIF89a");
  RawGif& Palette(int entries, quint8 seed = 0);  // entries × RGB(i+seed, 2i, 3i)
  RawGif& Gce(int disposal, int delay, int transIndex = -1);
  RawGif& Descriptor(int left, int top, int width, int height, int packed = 0);
  // The minimum code size byte and `data` as sub-blocks of up to 255 bytes, then 0 unless
  // `terminate` is false.
  RawGif& ImageData(int minCodeSize, const QByteArray& data, bool terminate = true);
  RawGif& Bytes(const QByteArray& raw);
  RawGif& Byte(int b) { FData.append(char(b)); return *this; }
  RawGif& Trailer() { return Byte(0x3B); }
  const QByteArray& Data() const { return FData; }

private:
  QByteArray FData;
};

struct GiflibFrame {
  int left, top, width, height;
  bool interlaced;
  std::vector<quint8> pixels;
  std::vector<quint32> palette;  // opaque 0xFFRRGGBB of the table in force
  bool hasGce;
  int disposal, delay, transIndex;
};

// Reads with giflib; false when giflib rejects the file or reads it only loosely: a graphic
// control extension that is not one 4-byte sub-block (giflib skips such a block by its sizes,
// a GIF reader that takes the block as its fixed six bytes does not).
bool DecodeWithGiflib(const QByteArray& bytes, int& width, int& height, std::vector<GiflibFrame>& frames);

}  // namespace giftest
