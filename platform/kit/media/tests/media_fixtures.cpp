/*
 * Builds small media files in memory, so the tests need no sample files. GIF and WAV data are
 * written field by field through little-endian helpers, while the animated WebP wraps frames
 * encoded by Qt in a container written here. The Lottie animation is a fixed JSON text. The
 * functions share no state and return the complete file as a byte array.
 */
#include "media_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <cmath>

namespace {
// Writes the low byte first and drops everything above 16 bits.
void Put16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
// The low half goes first, so 0x12345678 is stored as 78 56 34 12.
void Put32(QByteArray& b, quint32 v) {
  Put16(b, int(v & 0xFFFF));
  Put16(b, int(v >> 16));
}

// LZW data for `count` pixels of colour index `index` with a 2-bit minimum code size. A clear
// code before every two pixels keeps every code 3 bits wide (never compressed, always valid).
QByteArray LzwSingleColour(int count, int index) {
  // Code 4 clears the decoder's table and code 5 ends the data. Three pixels of index 1 become 4 1
  // 1 4 1 5. The frequent clears keep the table too small for the code width to grow to 4 bits.
  QList<int> codes;
  for (int i = 0; i < count; i += 2) {
    codes << 4 << index;
    if (i + 1 < count) codes << index;
  }
  codes << 5;
  QByteArray out;
  quint32 acc = 0;
  int bits = 0;
  for (int c : codes) {
    // Codes are packed from the lowest bit up: 4, 1, 1 add up to 4 + 8 + 64 = 0x4C as the first
    // byte, with one bit left over for the next.
    acc |= quint32(c) << bits;
    bits += 3;
    while (bits >= 8) {
      out.append(char(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) out.append(char(acc & 0xFF));
  return out;
}
}  // namespace

QByteArray MakeGif(int w, int h, const QList<QRgb>& frames, int delayCs, bool loop) {
  QByteArray b("GIF89a");
  Put16(b, w);
  Put16(b, h);
  b.append(char(0xF1));  // global table of 4 colours
  b.append(char(0));
  b.append(char(0));
  for (int i = 0; i < 4; ++i) {
    // The table always has four entries, so a shorter list of frames is filled up with black.
    const QRgb c = i < frames.size() ? frames[i] : qRgb(0, 0, 0);
    b.append(char(qRed(c)));
    b.append(char(qGreen(c)));
    b.append(char(qBlue(c)));
  }
  if (loop) {
    // The length is given explicitly: 3 introducer bytes, 11 of the name and 2 that open the
    // sub-block. The count of 0 that follows means repeating without end.
    b.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    Put16(b, 0);
    b.append(char(0));
  }
  for (int f = 0; f < frames.size(); ++f) {
    b.append("\x21\xF9\x04", 3);
    b.append(char(0x04));  // keep the frame in place
    Put16(b, delayCs);
    b.append(char(0));
    b.append(char(0));
    b.append(char(0x2C));
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, w);
    Put16(b, h);
    b.append(char(0));
    b.append(char(2));
    const QByteArray data = LzwSingleColour(w * h, f % 4);
    // A sub-block's length is a single byte, so the data is cut into pieces of at most 255. The
    // zero written after the loop ends the frame's data.
    for (qsizetype i = 0; i < data.size(); i += 255) {
      const QByteArray chunk = data.mid(i, 255);
      b.append(char(chunk.size()));
      b.append(chunk);
    }
    b.append(char(0));
  }
  b.append(char(0x3B));
  return b;
}

namespace {
void Put24(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
  b.append(char((v >> 16) & 0xFF));
}
void PutChunk(QByteArray& b, const char* fourcc, const QByteArray& payload) {
  b.append(fourcc, 4);
  Put32(b, quint32(payload.size()));
  b.append(payload);
  // Chunks start at even offsets, so an odd payload gets a padding byte that the size field does
  // not count.
  if (payload.size() % 2) b.append(char(0));
}
// The image chunk (VP8L) of a still, lossless WebP of one colour, written by Qt.
QByteArray StillFrameChunk(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray webp;
  QBuffer buf(&webp);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "WEBP", 100);
  return webp.mid(12);  // after "RIFF" size "WEBP": the one image chunk
}
}  // namespace

QByteArray MakeAnimatedWebP(int w, int h, const QList<QRgb>& frames, int delayMs) {
  QByteArray body("WEBP");
  QByteArray vp8x;
  vp8x.append(char(0x02));  // animation
  vp8x.append(3, char(0));
  // The format stores width and height less one, so a width of 6 is written as 5; the frame
  // headers below do the same.
  Put24(vp8x, w - 1);
  Put24(vp8x, h - 1);
  PutChunk(body, "VP8X", vp8x);
  QByteArray anim;
  Put32(anim, 0xFFFFFFFF);  // background
  Put16(anim, 0);           // loop for ever
  PutChunk(body, "ANIM", anim);
  for (QRgb c : frames) {
    QByteArray anmf;
    Put24(anmf, 0);
    Put24(anmf, 0);
    Put24(anmf, w - 1);
    Put24(anmf, h - 1);
    Put24(anmf, delayMs);
    anmf.append(char(0x02));  // no blending, no disposal
    anmf.append(StillFrameChunk(w, h, c));
    PutChunk(body, "ANMF", anmf);
  }
  QByteArray b("RIFF");
  // The RIFF size covers everything after this field, including the "WEBP" mark that body starts
  // with.
  Put32(b, quint32(body.size()));
  b.append(body);
  return b;
}

QByteArray MakeLottieSquare() {
  // Tests alter this text by exact search, for example for "assets":[] and "w":64,"h":64, so
  // changing key order or spacing here breaks them. The second keyframe is at 29, the last of
  // frames 0 to 29.
  return QByteArrayLiteral(
      R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":64,"h":64,"nm":"square","ddd":0,"assets":[],"layers":[)"
      R"({"ddd":0,"ind":1,"ty":4,"nm":"box","sr":1,"ip":0,"op":30,"st":0,"bm":0,"ks":{)"
      R"("o":{"a":0,"k":100},"r":{"a":0,"k":0},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]},)"
      R"("p":{"a":1,"k":[{"t":0,"s":[12,32,0],"e":[52,32,0],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},)"
      R"({"t":29,"s":[52,32,0]}]}},"shapes":[{"ty":"gr","nm":"g","it":[)"
      R"({"ty":"rc","nm":"r","d":1,"p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[16,16]},"r":{"a":0,"k":0}},)"
      R"({"ty":"fl","nm":"f","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1},)"
      R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},)"
      R"("o":{"a":0,"k":100},"sk":{"a":0,"k":0},"sa":{"a":0,"k":0}}]}]}]})");
}

QByteArray MakeWav(int ms, int rate) {
  // Multiplied in 64 bits to avoid overflow before the division; 300 ms at 8000 Hz gives 2400
  // samples.
  const int samples = int(qint64(rate) * ms / 1000);
  QByteArray b("RIFF");
  // 36 is "WAVE" (4), the format chunk (8 + 16) and the data chunk's header (8); 2400 samples give
  // 4836.
  Put32(b, quint32(36 + samples * 2));
  b.append("WAVEfmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, quint32(rate));
  Put32(b, quint32(rate * 2));
  Put16(b, 2);
  Put16(b, 16);
  b.append("data");
  Put32(b, quint32(samples * 2));
  // The mask turns a negative sample into its 16-bit two's complement: -8000 is written as 0xE0C0.
  for (int i = 0; i < samples; ++i) Put16(b, int(std::lround(8000 * std::sin(2 * M_PI * 440 * i / rate))) & 0xFFFF);
  return b;
}
