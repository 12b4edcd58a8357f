/*
 * Builds GIF bytes for tests and reads them back through giflib as an independent reference.
 * EncodeWithGiflib writes whole files from a GifSpec, while RawGif appends single blocks
 * unchecked, so a test can break the format on purpose. The two Lzw functions make code streams to
 * pass to RawGif::ImageData, which cuts them into sub-blocks. DecodeWithGiflib returns plain
 * copies of the frames, so nothing giflib owns outlives the call.
 */
#include "gif_writers.h"

#include <gif_lib.h>

#include <cstring>
#include <map>

namespace giftest {

namespace {

// UserData is the array given to EGifOpen. Returning the full length tells giflib that the write
// succeeded.
int WriteToByteArray(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

struct ReadState {
  const QByteArray* bytes;
  qsizetype at;
};

int ReadFromByteArray(GifFileType* gif, GifByteType* data, int length) {
  auto* state = static_cast<ReadState*>(gif->UserData);
  // At the end of the bytes the count falls short of the request, down to 0, which giflib treats
  // as a read error.
  const int n = int(std::min<qsizetype>(length, state->bytes->size() - state->at));
  std::memcpy(data, state->bytes->constData() + state->at, size_t(n));
  state->at += n;
  return n;
}

// Gives the smallest width whose power of two holds the entries, but at least 1: 2 entries need 1
// bit, 5 need 3.
int BitsFor(size_t entries) {
  int bits = 1;
  while ((size_t(1) << bits) < entries) ++bits;
  return bits;
}

ColorMapObject* MakeMap(const std::vector<Rgb>& palette) {
  if (palette.empty()) return nullptr;
  const int bits = BitsFor(palette.size());
  // GIF colour tables hold a power of two of entries, so 5 colours become 8, the last three black.
  // The caller frees the map.
  std::vector<GifColorType> colors(size_t(1) << bits, GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.size(); ++i) colors[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
  return GifMakeMapObject(1 << bits, colors.data());
}

}  // namespace

QByteArray EncodeWithGiflib(const GifSpec& spec) {
  QByteArray out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToByteArray, &error);
  if (!gif) return {};
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeMap(spec.globalPalette);
  EGifPutScreenDesc(gif, spec.width, spec.height, global ? global->BitsPerPixel : 1, spec.background, global);
  for (const FrameSpec& f : spec.frames) {
    // The graphic control extension applies to the image that follows it, so it has to be written
    // before the descriptor.
    if (f.hasGce) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = f.disposal;
      gcb.UserInputFlag = false;
      gcb.DelayTime = f.delay;
      // An index of -1 is giflib's value for no transparent colour and leaves the transparency
      // flag clear.
      gcb.TransparentColor = f.transIndex;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    ColorMapObject* local = MakeMap(f.localPalette);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
    std::vector<int> rows;
    if (f.interlaced) {
      // giflib writes lines in the order it receives them, so the interlaced order is made here.
      // Height 5 gives rows 0, 4, 2, 1, 3.
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < f.height; y += step[p]) rows.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      // EGifPutLine takes a writable line and may mask its pixels, so it gets a copy and the spec
      // stays unchanged.
      std::vector<GifPixelType> line(f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
      EGifPutLine(gif, line.data(), f.width);
    }
    if (local) GifFreeMapObject(local);
    // giflib drops its copy of a local table without freeing it when the next frame has none.
    if (gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
  }
  if (global) GifFreeMapObject(global);
  // Closing writes the trailer and frees the giflib state, so the array is complete only after
  // this call.
  EGifCloseFile(gif, &error);
  return out;
}

// Sends each pixel as its own code and clears the table before the code width would grow. With
// minCodeSize 2 and pixels 1, 2, 3 the codes are 4, 1, 2, 4, 3, 5 at 3 bits each, which pack into
// the bytes 8C B8 02.
QByteArray LzwLiteral(int minCodeSize, const std::vector<quint8>& pixels, bool endCode) {
  QByteArray out;
  quint32 buffer = 0;
  int count = 0;
  const int size = minCodeSize + 1;
  const int clear = 1 << minCodeSize;
  auto put = [&](int code) {
    buffer |= quint32(code) << count;
    count += size;
    while (count >= 8) {
      out.append(char(buffer & 0xFF));
      buffer >>= 8;
      count -= 8;
    }
  };
  // The first code after a clear adds no table entry. A run of clear - 2 pixels therefore leaves
  // the decoder's next code at 2 * clear - 1, one short of a wider code.
  const int run = std::max(1, clear - 2);
  // Starting with a full run makes the first pixel emit a clear code.
  int inRun = run;
  for (quint8 p : pixels) {
    if (inRun == run) {
      put(clear);
      inRun = 0;
    }
    put(p);
    ++inRun;
  }
  if (endCode) put(clear + 1);
  // The last bits go out in a byte of their own, filled up with zero bits.
  if (count > 0) out.append(char(buffer & 0xFF));
  return out;
}

QByteArray LzwDeferredClear(int minCodeSize, const std::vector<quint8>& pixels) {
  QByteArray out;
  quint32 buffer = 0;
  int count = 0;
  int size = minCodeSize + 1;
  auto put = [&](int code) {
    buffer |= quint32(code) << count;
    count += size;
    while (count >= 8) {
      out.append(char(buffer & 0xFF));
      buffer >>= 8;
      count -= 8;
    }
  };
  const int clear = 1 << minCodeSize;
  // Maps the code of a known string and the pixel after it to the code of the longer string.
  std::map<std::pair<int, int>, int> table;
  int next = clear + 2;
  put(clear);
  int current = -1;
  for (quint8 p : pixels) {
    if (current < 0) {
      current = p;
      continue;
    }
    const auto found = table.find({current, p});
    // The string grows as long as it is known. Pixels 1, 1, 1 with minCodeSize 2 give the codes 4,
    // 1, 6, 5, where 6 is used right after it was defined.
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    put(current);
    if (next < 4096) {
      table[{current, p}] = next++;
      // The decoder adds each entry one code later than this table does, so the width grows when
      // next passes the power of two, not when it reaches it. With minCodeSize 2, both sides
      // switch to 4 bits for the fourth code after the clear.
      if (next > (1 << size) && size < 12) ++size;
    }
    current = p;
  }
  if (current >= 0) put(current);
  put(clear + 1);
  if (count > 0) out.append(char(buffer & 0xFF));
  return out;
}

RawGif& RawGif::Header(int width, int height, int packed, int background, const char* sig) {
  FData.append(sig, 6);
  // Sizes are stored low byte first: 300 becomes 2C 01. The packed byte is the caller's job and
  // has to announce the palette if one follows.
  Byte(width & 0xFF).Byte(width >> 8).Byte(height & 0xFF).Byte(height >> 8);
  return Byte(packed).Byte(background).Byte(0);
}

RawGif& RawGif::Palette(int entries, quint8 seed) {
  // Values wrap at 256, so entry 100 gets blue 300 - 256 = 44.
  for (int i = 0; i < entries; ++i) Byte(quint8(i + seed)).Byte(quint8(2 * i)).Byte(quint8(3 * i));
  return *this;
}

RawGif& RawGif::Gce(int disposal, int delay, int transIndex) {
  // The disposal method sits above the two lowest bits, and bit 0 marks a transparent index:
  // disposal 2 with an index gives 9.
  Byte(0x21).Byte(0xF9).Byte(4).Byte((disposal << 2) | (transIndex >= 0 ? 1 : 0));
  return Byte(delay & 0xFF).Byte(delay >> 8).Byte(transIndex >= 0 ? transIndex : 0).Byte(0);
}

RawGif& RawGif::Descriptor(int left, int top, int width, int height, int packed) {
  Byte(0x2C).Byte(left & 0xFF).Byte(left >> 8).Byte(top & 0xFF).Byte(top >> 8);
  return Byte(width & 0xFF).Byte(width >> 8).Byte(height & 0xFF).Byte(height >> 8).Byte(packed);
}

RawGif& RawGif::ImageData(int minCodeSize, const QByteArray& data, bool terminate) {
  Byte(minCodeSize);
  // 600 bytes become sub-blocks of 255, 255 and 90. Empty data writes no sub-block, as a length of
  // 0 would be the terminator.
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const qsizetype n = std::min<qsizetype>(255, data.size() - at);
    Byte(int(n));
    FData.append(data.mid(at, n));
  }
  if (terminate) Byte(0);
  return *this;
}

RawGif& RawGif::Bytes(const QByteArray& raw) {
  FData.append(raw);
  return *this;
}

// The outputs count only when the result is true: a frame rejected late leaves the size and the
// earlier frames filled in.
bool DecodeWithGiflib(const QByteArray& bytes, int& width, int& height, std::vector<GiflibFrame>& frames) {
  ReadState state{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&state, ReadFromByteArray, &error);
  if (!gif) return false;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return false;
  }
  width = gif->SWidth;
  height = gif->SHeight;
  frames.clear();
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GiflibFrame f{};
    f.left = image.ImageDesc.Left;
    f.top = image.ImageDesc.Top;
    f.width = image.ImageDesc.Width;
    f.height = image.ImageDesc.Height;
    f.interlaced = image.ImageDesc.Interlace;
    // The pixels are copied because closing the file frees giflib's raster.
    f.pixels.assign(image.RasterBits, image.RasterBits + size_t(f.width) * size_t(f.height));
    // A frame's own table takes precedence over the global one. With neither, the palette stays
    // empty.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map)
      for (int c = 0; c < map->ColorCount; ++c)
        f.palette.push_back(0xFF000000u | (quint32(map->Colors[c].Red) << 16) | (quint32(map->Colors[c].Green) << 8) |
                            map->Colors[c].Blue);
    GraphicsControlBlock gcb{};
    f.hasGce = DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK;
    bool found = false;
    for (int e = 0; e < image.ExtensionBlockCount; ++e)
      if (image.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE) {
        found = true;
        // giflib stores further sub-blocks of an extension as separate continuation entries, so a
        // 4-byte first block alone does not prove that the extension ends there.
        const bool continued =
            e + 1 < image.ExtensionBlockCount && image.ExtensionBlocks[e + 1].Function == CONTINUE_EXT_FUNC_CODE;
        if (image.ExtensionBlocks[e].ByteCount != 4 || continued) {
          DGifCloseFile(gif, &error);
          return false;
        }
      }
    f.hasGce = f.hasGce && found;
    f.disposal = gcb.DisposalMode;
    f.delay = gcb.DelayTime;
    f.transIndex = gcb.TransparentColor;
    frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  return true;
}

}  // namespace giftest
