/*
 * Parses a GIF stream into palette-indexed frames and composes them on demand into screen-sized
 * ARGB pictures. LoadFromStream empties the document, walks the blocks through ReadHeader,
 * ReadExtensions and ReadFrame, then reads the input again into FStream, on which saving,
 * comparing and assigning work. A graphic control extension reaches its frame through FGce and
 * FHasGce, so ReadExtensions has to run just before ReadFrame. Render either returns the cached
 * picture or calls Compose, which advances that picture by one frame or replays the earlier ones.
 */
#include "components/media/gifdata.h"

#include "components/media/bufferedstream.h"
#include "components/media/giflzw.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int ExtensionIntroducer = 0x21;
constexpr int ImageSeparator = 0x2C;
constexpr int Trailer = 0x3B;
constexpr int GraphicControlLabel = 0xF9;
constexpr int CommentLabel = 0xFE;
constexpr int ApplicationLabel = 0xFF;
constexpr int PlainTextLabel = 0x01;
constexpr qint32 UnsetDelayMs = 65;

bool IsBlockMarker(int b) { return b == ExtensionIntroducer || b == ImageSeparator || b == Trailer; }

// A read byte; the end of the data counts as the trailer.
int NextMarkerByte(TBufferedStream& in) {
  const int b = in.ReadByte();
  return b < 0 ? Trailer : b;
}

TAlphaColor Opaque(quint8 r, quint8 g, quint8 b) {
  return 0xFF000000u | (TAlphaColor(r) << 16) | (TAlphaColor(g) << 8) | TAlphaColor(b);
}

// The buffer is zeroed first, so a table cut short by the end of the data gives opaque black for
// the bytes not read. Entries from count on are not written; in a frame they keep the 0 set by
// Allocate, which DrawFrame skips as transparent.
void ReadColorTable(TBufferedStream& in, TAlphaColor* table, int count) {
  quint8 rgb[3 * 256];
  std::memset(rgb, 0, sizeof rgb);
  in.Read(rgb, 3 * count);
  for (int i = 0; i < count; ++i) table[i] = Opaque(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

quint16 LittleEndian16(const quint8* p) { return quint16(p[0] | (p[1] << 8)); }

[[noreturn]] void TooLarge() { throw EGIFImageError(QStringLiteral("GIF image too large")); }

}  // namespace

// ---- TGIFFrame ----

TGIFData::TGIFFrame::TGIFFrame() = default;

// FData points into FBits and FPalette, so FBits must not be resized after this and the frame must
// stay in place, which holding it by unique_ptr ensures. Size is a 32-bit product and relies on
// ReadFrame checking the pixel count first.
void TGIFData::TGIFFrame::Allocate(qint32 width, qint32 height) {
  try {
    FBits.assign(size_t(width) * size_t(height), 0);
  } catch (const std::bad_alloc& e) {
    throw EGIFImageError(QString::fromLatin1(e.what()));
  } catch (const std::length_error& e) {
    throw EGIFImageError(QString::fromLatin1(e.what()));
  }
  FPalette.fill(0);
  FData.Width = width;
  FData.Height = height;
  FData.Size = width * height;
  FData.Bits = FBits.data();
  FData.Palette = FPalette.data();
}

// ---- TGIFData ----

TGIFData::TGIFData() = default;
TGIFData::~TGIFData() = default;

void TGIFData::Changed() {}

void TGIFData::SetLimits(qint64 maxScreenPixels, qint64 maxTotalPixels) {
  FMaxScreenPixels = maxScreenPixels;
  FMaxTotalPixels = maxTotalPixels;
}

void TGIFData::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TGIFData*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // Equal documents are left alone, without a reload or a change notification. Otherwise the bytes
  // are parsed again, under this document's own limits rather than the source's.
  if (source == this || EqualsTo(source)) return;
  TMemoryStream copy(source->FStream.Bytes());
  LoadFromStream(copy);
}

bool TGIFData::EqualsTo(const TGIFData* AData) const {
  return AData && AData->FStream.Bytes() == FStream.Bytes();
}

bool TGIFData::ShouldWriteBinary(const TGIFData* AAncestor) const {
  if (!AAncestor) return !IsEmpty();
  return !AAncestor->EqualsTo(this);
}

void TGIFData::Clear() {
  Reset();
  Changed();
}

// The cache has to go with the frames: an index left in FCachedIndex would let Render return a
// picture of the old document. The header and global palette are cleared by LoadFromStream, not
// here.
void TGIFData::Reset() {
  FStream.Clear();
  FFrames.clear();
  FCachedFrame = QImage();
  FCachedIndex = -1;
  FPreviousUnder = QImage();
  FPreviousIndex = -1;
  FTotalPixels = 0;
  FHasGce = false;
}

const TGIFFrame* TGIFData::GetFrame(int AIndex) const {
  if (AIndex < 0 || AIndex >= FrameCount())
    throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
  return FFrames[size_t(AIndex)].get();
}

void TGIFData::LoadFromFile(const QString& AFilename) {
  TFileStream file(AFilename, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TGIFData::SaveToStream(TStream& AStream) const {
  const QByteArray& bytes = FStream.Bytes();
  AStream.WriteBuffer(bytes.constData(), bytes.size());
}

void TGIFData::SaveToFile(const QString& AFilename) const {
  const_cast<TMemoryStream&>(FStream).SaveToFile(AFilename);
}

void TGIFData::LoadFromStream(TStream& AStream) {
  // One change notification per load, when it ends (a handler never sees the emptied
  // document in between).
  Reset();
  FPalette.fill(0);
  FHasPalette = false;
  FPaletteLength = 2;
  std::memset(&FHeader, 0, sizeof FHeader);

  const qint64 size = AStream.Size();
  // The byte copy holds the whole input, from offset 0 (as much of it as can be read when the
  // stream fails; the failure that ended the load is the one raised). False when short.
  auto finish = [&]() -> bool {
    QByteArray bytes;
    bool complete = true;
    if (size > 0 && size <= std::numeric_limits<qint32>::max()) {
      try {
        bytes.resize(qsizetype(size));
        AStream.Seek(0, soBeginning);
        qsizetype done = 0;
        while (done < bytes.size()) {
          // One read may return less than was asked for, so it is repeated until nothing more
          // comes.
          const qint64 got = AStream.Read(bytes.data() + done, bytes.size() - done);
          if (got <= 0) break;
          done += qsizetype(got);
        }
        complete = done == bytes.size();
        bytes.resize(done);
      } catch (const Exception&) {
        complete = false;
        bytes.clear();
      } catch (const std::bad_alloc&) {
        complete = false;
        bytes.clear();
      }
    }
    FStream.SetBytes(bytes);
    Changed();
    return complete;
  };
  try {
    if (size > std::numeric_limits<qint32>::max()) TooLarge();
    if (size > 0) {
      TBufferedStream in(&AStream);
      in.Seek(0, 0);
      ReadHeader(in);
      int b = NextMarkerByte(in);
      // Stray bytes are passed over only between the header and the first block, since later b
      // returns to the top of the loop only as a marker. After a frame, anything but a marker ends
      // the load without an error, and the frames read so far stay.
      while (b != Trailer) {
        while (!IsBlockMarker(b)) b = NextMarkerByte(in);
        if (b == Trailer) break;
        // An image separator comes back unchanged, but the call still clears FHasGce, so an
        // extension used by an earlier frame cannot reach this one.
        b = ReadExtensions(in, b);
        if (b == Trailer) break;
        if (b == ImageSeparator) ReadFrame(in);
        b = NextMarkerByte(in);
        if (!IsBlockMarker(b)) break;
      }
    }
  } catch (const std::bad_alloc& e) {
    finish();
    throw EGIFImageError(QString::fromLatin1(e.what()));
  } catch (...) {
    finish();
    throw;
  }
  if (!finish()) throw EReadError(QStringLiteral("Stream read error"));
}

void TGIFData::ReadHeader(TBufferedStream& in) {
  in.Read(&FHeader, sizeof FHeader);
  FHeader.ScreenWidth = LittleEndian16(reinterpret_cast<const quint8*>(&FHeader.ScreenWidth));
  FHeader.ScreenHeight = LittleEndian16(reinterpret_cast<const quint8*>(&FHeader.ScreenHeight));
  // Needed even without a global table, because ReadFrame then builds a palette of this length.
  // Low bits of 0 give 2 entries, 7 gives 256.
  FPaletteLength = 1 << ((FHeader.PackedFields & 7) + 1);
  if (FHeader.ScreenWidth == 0 || FHeader.ScreenHeight == 0)
    throw EGIFImageError(QStringLiteral("GIF logical screen has no size."));
  if (qint64(FHeader.ScreenWidth) * FHeader.ScreenHeight > FMaxScreenPixels) TooLarge();
  FHasPalette = (FHeader.PackedFields & 0x80) != 0;
  if (FHasPalette) ReadColorTable(in, FPalette.data(), FPaletteLength);
}

void TGIFData::SkipSubBlocks(TBufferedStream& in) {
  for (;;) {
    const int size = in.ReadByte();
    if (size <= 0) return;
    in.Seek(size, 1);
    if (in.Position() >= in.Size()) return;
  }
}

// Takes a run of extensions and returns the first byte that belongs to none of them, or the
// trailer at the end of the data. After a block, a further label is accepted without its
// introducer, hence the inner loop. Of several graphic control extensions the last one counts, and
// comments in between do not cancel it.
int TGIFData::ReadExtensions(TBufferedStream& in, int current) {
  FHasGce = false;
  bool applicationSeen = false;
  while (current == ExtensionIntroducer) {
    int label = in.ReadByte();
    while (label == GraphicControlLabel || label == CommentLabel || label == ApplicationLabel ||
           label == PlainTextLabel) {
      if (label == GraphicControlLabel) {
        std::memset(FGce, 0, sizeof FGce);
        in.Read(FGce, sizeof FGce);
        FHasGce = true;
      } else if (label == ApplicationLabel && !applicationSeen) {
        applicationSeen = true;
        // Kept so that, for an unknown application, the size byte can be read again as the start
        // of the chain.
        const qint32 sizeAt = in.Position();
        const int blockSize = in.ReadByte();
        bool known = false;
        if (blockSize >= 11) {
          char id[11];
          std::memset(id, 0, sizeof id);
          in.Read(id, sizeof id);
          known = std::memcmp(id, "NETSCAPE2.0", 11) == 0 || std::memcmp(id, "ANIMEXTS1.0", 11) == 0;
        }
        if (known) {
          // Sub-block 1 holds the loop count, sub-block 2 the buffer size. Looping is the
          // player's business, so both are passed over.
          SkipSubBlocks(in);
        } else {
          in.Seek(sizeAt, 0);
          SkipSubBlocks(in);
        }
      } else {
        SkipSubBlocks(in);
      }
      label = in.ReadByte();
    }
    current = label < 0 ? Trailer : label;
  }
  return current;
}

void TGIFData::ReadFrame(TBufferedStream& in) {
  quint8 descriptor[9];
  std::memset(descriptor, 0, sizeof descriptor);
  in.Read(descriptor, sizeof descriptor);
  const qint32 screenWidth = FHeader.ScreenWidth;
  const qint32 screenHeight = FHeader.ScreenHeight;
  const qint32 left = LittleEndian16(descriptor);
  const qint32 top = LittleEndian16(descriptor + 2);
  qint32 width = LittleEndian16(descriptor + 4);
  qint32 height = LittleEndian16(descriptor + 6);
  const quint8 packed = descriptor[8];
  const bool hasLocal = (packed & 0x80) != 0;
  const bool interlaced = (packed & 0x40) != 0;
  const int localLength = 1 << ((packed & 7) + 1);
  // A size of 0 or one beyond the screen becomes the screen's: on a screen 100 wide, a width of
  // 300 is decoded as 100. The position is not clamped, so a frame can still cross the edge and
  // the drawing methods clip it.
  if (width == 0 || width > screenWidth) width = screenWidth;
  if (height == 0 || height > screenHeight) height = screenHeight;
  if (width == 0 || height == 0) throw EGIFImageError(QStringLiteral("GIF frame has no size."));

  // A frame placed past the screen is dropped; its data is passed over so that the bytes
  // inside it are not taken for blocks.
  if (left > screenWidth + 1 || top > screenHeight + 1) {
    // The local table comes before the image data; low bits of 1 mean 4 entries, so 12 bytes.
    if (hasLocal) in.Seek(3 * localLength, 1);
    in.ReadByte();  // minimum code size
    SkipSubBlocks(in);
    return;
  }

  const qint64 pixels = qint64(width) * height;
  // Counted over the frames kept so far and checked before allocating. Going over ends the load,
  // but the earlier frames stay.
  if (FTotalPixels + pixels > FMaxTotalPixels) TooLarge();

  auto frame = std::make_unique<TGIFFrame>();
  frame->Allocate(width, height);
  FTotalPixels += pixels;
  frame->FLeft = left;
  frame->FTop = top;
  frame->FWidth = width;
  frame->FHeight = height;
  frame->FBackIndex = FHeader.BackColorIndex;
  frame->FHasLocalPal = hasLocal;
  if (hasLocal) {
    ReadColorTable(in, frame->FPalette.data(), localLength);
  } else if (FHasPalette) {
    frame->FPalette = FPalette;
  } else {
    // Without any table the colours are made from the index bits. Index 5 has red 0, green (5 >>
    // 1) & 7 = 2, giving 72, and blue 5 & 3 = 1, giving 85: 0xFF004855.
    const int count = std::min(FPaletteLength, 256);
    for (int g = 0; g < count; ++g)
      frame->FPalette[size_t(g)] = Opaque(quint8(((g >> 4) & 7) * 255 / 7), quint8(((g >> 1) & 7) * 255 / 7),
                                          quint8((g & 3) * 255 / 3));
  }

  if (FHasGce) {
    // A value of 0x09 sets transparency through bit 0 and disposal (9 >> 2) & 7 = 2,
    // dmRestoreBackground.
    const quint8 gcePacked = FGce[1];
    frame->FHasTransparency = (gcePacked & 1) != 0;
    frame->FDisposal = TGIFDisposalMethod((gcePacked >> 2) & 7);
    if (frame->FHasTransparency) {
      frame->FTransIndex = FGce[4];
      // Changes this frame's own copy of the palette and only the alpha, so the colour itself can
      // still be read.
      frame->FPalette[FGce[4]] &= 0x00FFFFFFu;
    }
    const qint32 delay = LittleEndian16(FGce + 2);
    frame->FDelay = delay == 0 ? UnsetDelayMs : delay * 10;
  }
  frame->FData.Delay = frame->FDelay;

  // The image data: the minimum code size, then sub-blocks up to a size of 0 or the end.
  const int minCodeSize = in.ReadByte();
  // LZW codes can cross sub-block borders, so the pieces are joined before decoding. Data cut off
  // by the end of the input is decoded as far as it goes.
  QByteArray data;
  for (;;) {
    const int blockSize = in.ReadByte();
    if (blockSize <= 0) break;
    const qsizetype at = data.size();
    data.resize(at + blockSize);
    const qint32 got = in.Read(data.data() + at, blockSize);
    data.resize(at + got);
    if (got < blockSize) break;
  }
  try {
    gif::DecodeLzw(minCodeSize, reinterpret_cast<const quint8*>(data.constData()), data.size(), frame->FBits.data(),
                   width, height, interlaced);
  } catch (const EGIFImageError&) {
    // The pixels were counted before decoding and are given back, so that a dropped frame does not
    // use up the limit for later ones.
    FTotalPixels -= pixels;
    return;  // the frame is dropped; loading goes on with the next block
  }
  FFrames.push_back(std::move(frame));
}

// ---- Rendering ----

TAlphaColor TGIFData::BackgroundOf(int n) const {
  const TGIFFrame& f = *FFrames[size_t(n)];
  return f.FHasTransparency ? 0 : f.FPalette[size_t(f.FBackIndex & 0xFF)];
}

TAlphaColor TGIFData::DisposalColorOf(int i) const {
  // The cleared area takes the background of the frame that follows, which may be transparent even
  // if this one is not. The last frame has no successor and uses its own.
  if (FFrames[size_t(i)]->FHasTransparency) return 0;
  return i + 1 < FrameCount() ? BackgroundOf(i + 1) : BackgroundOf(i);
}

// Overwrites without blending, so a colour of 0 makes the area transparent again. The max in the
// fill gives an empty range when the frame starts right of the screen.
void TGIFData::FillRect(int i, QImage& picture, TAlphaColor color) const {
  const TGIFFrame& f = *FFrames[size_t(i)];
  const int x0 = std::max(0, f.FLeft), y0 = std::max(0, f.FTop);
  const int x1 = std::min(picture.width(), f.FLeft + f.FWidth);
  const int y1 = std::min(picture.height(), f.FTop + f.FHeight);
  for (int y = y0; y < y1; ++y) {
    auto* line = reinterpret_cast<TAlphaColor*>(picture.scanLine(y));
    std::fill(line + x0, line + std::max(x0, x1), color);
  }
}

// Pixels with alpha 0 leave what is beneath them; the others replace it. Only the screen side is
// clipped, and source rows keep the full frame width as their step: a frame 20 wide at left 90 on
// a screen 100 wide draws 10 pixels a row but moves on by 20.
void TGIFData::DrawFrame(int i, QImage& picture) const {
  const TGIFFrame& f = *FFrames[size_t(i)];
  const int x1 = std::min(picture.width(), f.FLeft + f.FWidth);
  const int y1 = std::min(picture.height(), f.FTop + f.FHeight);
  for (int y = f.FTop; y < y1; ++y) {
    auto* line = reinterpret_cast<TAlphaColor*>(picture.scanLine(y));
    const quint8* bits = f.FBits.data() + size_t(y - f.FTop) * size_t(f.FWidth);
    for (int x = f.FLeft; x < x1; ++x) {
      const TAlphaColor c = f.FPalette[bits[x - f.FLeft]];
      if (c >> 24) line[x] = c;
    }
  }
}

// The picture of frame n is the same whichever frame was rendered before: the full path
// replays, from the start frame, the steps the incremental path takes one at a time. A frame
// that restores the previous picture leaves no trace on the frames after it; reserved
// disposals keep the frame, as no removal does.
void TGIFData::Compose(int n, QImage& picture) {
  // Going forward by one needs the picture of frame n - 1 as shown, before its disposal, and also
  // the area kept by SaveUnder if that frame restores the previous picture. Without them the
  // picture is rebuilt.
  const bool incremental = FCachedIndex == n - 1 && n - 1 >= 0 && !FCachedFrame.isNull() &&
                           (FFrames[size_t(n - 1)]->FDisposal != dmRestorePrevious || FPreviousIndex == n - 1);
  if (incremental) {
    picture = FCachedFrame;
    FCachedFrame = QImage();  // the picture is changed in place, not copied
    const TGIFDisposalMethod disposal = FFrames[size_t(n - 1)]->FDisposal;
    if (disposal == dmRestoreBackground) FillRect(n - 1, picture, DisposalColorOf(n - 1));
    if (disposal == dmRestorePrevious) RestoreUnder(n - 1, picture);
  } else {
    FCachedFrame = QImage();
    FCachedIndex = -1;
    if (picture.isNull()) {
      picture = QImage(FHeader.ScreenWidth, FHeader.ScreenHeight, QImage::Format_ARGB32);
      if (picture.isNull()) throw EGIFImageError(QStringLiteral("Out of memory"));
    }
    const int screenW = FHeader.ScreenWidth, screenH = FHeader.ScreenHeight;
    int s = 0;
    // Looks backwards for the last frame that wipes the whole screen, since nothing drawn before
    // it can still be seen. With n = 8 and frame 5 wiping, the picture starts in the disposal
    // colour of 5, frames 6 and 7 are replayed and 8 is drawn last. Finding none leaves s at 0, a
    // replay from the start.
    for (int i = n - 1; i >= 1; --i) {
      const TGIFFrame& f = *FFrames[size_t(i)];
      if (f.FDisposal == dmRestoreBackground && f.FLeft == 0 && f.FTop == 0 && f.FWidth >= screenW &&
          f.FHeight >= screenH) {
        s = i;
        break;
      }
    }
    int from = 0;
    if (s > 0) {
      // Frame s covers the screen and is cleared away after it is shown.
      picture.fill(DisposalColorOf(s));
      from = s + 1;
    } else {
      picture.fill(BackgroundOf(0));
    }
    for (int i = from; i < n; ++i) {
      const TGIFFrame& f = *FFrames[size_t(i)];
      if (f.FDisposal == dmRestorePrevious) continue;
      DrawFrame(i, picture);
      if (f.FDisposal == dmRestoreBackground) FillRect(i, picture, DisposalColorOf(i));
    }
  }
  // Has to come before DrawFrame, while the picture still shows what lies under frame n. For other
  // disposals the index is cleared, so that an older area is not taken for this frame's.
  if (FFrames[size_t(n)]->FDisposal == dmRestorePrevious) SaveUnder(n, picture);
  else FPreviousIndex = -1;
  DrawFrame(n, picture);
  FCachedFrame = picture;
  FCachedIndex = n;
}

QRect TGIFData::ClippedRect(int i, const QImage& picture) const {
  const TGIFFrame& f = *FFrames[size_t(i)];
  return QRect(f.FLeft, f.FTop, f.FWidth, f.FHeight).intersected(picture.rect());
}

// What a frame that restores the previous picture covers is kept, so that the next frame
// can still be composed from this one.
void TGIFData::SaveUnder(int n, const QImage& picture) {
  const QRect r = ClippedRect(n, picture);
  FPreviousUnder = r.isEmpty() ? QImage() : picture.copy(r);
  FPreviousIndex = n;
}

void TGIFData::RestoreUnder(int i, QImage& picture) const {
  const QRect r = ClippedRect(i, picture);
  if (r.isEmpty() || FPreviousUnder.size() != r.size()) return;
  for (int y = 0; y < r.height(); ++y)
    std::memcpy(picture.scanLine(r.top() + y) + size_t(r.left()) * 4, FPreviousUnder.constScanLine(y),
                size_t(r.width()) * 4);
}

void TGIFData::Render(int AFrameIndex, QImage& ABitmap) {
  if (AFrameIndex < 0 || AFrameIndex >= FrameCount()) {
    ABitmap = QImage();
    return;
  }
  // The null check matters: Compose empties FCachedFrame while FCachedIndex still names the old
  // frame, so the index alone does not prove that a picture is there.
  if (AFrameIndex == FCachedIndex && !FCachedFrame.isNull()) {
    ABitmap = FCachedFrame;
    return;
  }
  QImage picture;
  Compose(AFrameIndex, picture);
  ABitmap = FCachedFrame;
}

QV_CLASS(TGIFData, TPersistent)
  .Factory([](TObject*) -> TObject* { return new TGIFData(); })
  .Constructor("Create", [] { return new TGIFData(); })
  .Property("FrameCount", &TGIFData::FrameCount)
  .Method("EqualsTo", &TGIFData::EqualsTo).Params({"AData"})
  .Method("IsEmpty", &TGIFData::IsEmpty)
  .Method("LoadFromFile", &TGIFData::LoadFromFile).Params({"AFilename"})
  .Method("SaveToFile", &TGIFData::SaveToFile).Params({"AFilename"})
  .Method("Clear", &TGIFData::Clear)
QV_END_CLASS
