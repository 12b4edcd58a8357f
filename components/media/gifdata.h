// One GIF document: the complete input bytes, the logical screen header, the global colour
// table and the decoded frames. It renders any frame, with the frames before it composed by
// their disposal methods, into a straight-ARGB image. There is no encoder: saving writes the
// bytes that were loaded.
#pragma once

#include "platform/component/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <vector>

QV_DECLARE_EXCEPTION(EGIFImageError, Exception);

class TBufferedStream;

// 0xAARRGGBB, straight (not premultiplied) alpha.
using TAlphaColor = quint32;

enum TGIFDisposalMethod {
  dmNoRemoval = 0,
  dmLeave = 1,
  dmRestoreBackground = 2,
  dmRestorePrevious = 3,
  dmReserved4 = 4,
  dmReserved5 = 5,
  dmReserved6 = 6,
  dmReserved7 = 7,
};
QV_ENUM(TGIFDisposalMethod, "dmNoRemoval", "dmLeave", "dmRestoreBackground", "dmRestorePrevious", "dmReserved4",
        "dmReserved5", "dmReserved6", "dmReserved7")

#pragma pack(push, 1)
// The logical screen descriptor, as in the file.
struct TGIFHeader {
  char Signature[3];
  char Version[3];
  quint16 ScreenWidth;
  quint16 ScreenHeight;
  quint8 PackedFields;
  quint8 BackColorIndex;
  quint8 AspectRatio;
};
#pragma pack(pop)
static_assert(sizeof(TGIFHeader) == 13);

// A frame's colour indices (row by row) and its 256-entry palette.
struct TGIFPaletteImage {
  qint32 Width = 0;
  qint32 Height = 0;
  qint32 Delay = 0;
  qint32 Size = 0;
  quint8* Bits = nullptr;
  TAlphaColor* Palette = nullptr;
  void* Tag = nullptr;

  bool IsValid() const { return qint64(Width) * Height == Size; }
};

class TGIFData : public TPersistent {
  QV_OBJECT(TGIFData)
public:
  // Sizes are checked before anything is allocated for them.
  static constexpr qint64 DefaultMaxScreenPixels = 16777216;
  static constexpr qint64 DefaultMaxTotalPixels = 268435456;

  class TGIFFrame {
  public:
    TGIFFrame();
    TGIFFrame(const TGIFFrame&) = delete;
    TGIFFrame& operator=(const TGIFFrame&) = delete;

    qint32 Left() const { return FLeft; }
    qint32 Top() const { return FTop; }
    qint32 Width() const { return FWidth; }
    qint32 Height() const { return FHeight; }
    TGIFDisposalMethod Disposal() const { return FDisposal; }
    qint32 Delay() const { return FDelay; }
    bool HasTransparency() const { return FHasTransparency; }
    bool HasLocalPal() const { return FHasLocalPal; }
    qint32 TransIndex() const { return FTransIndex; }
    qint32 BackIndex() const { return FBackIndex; }
    const TGIFPaletteImage& Data() const { return FData; }
    quint8 Index(int x, int y) const { return FBits[size_t(y) * size_t(FWidth) + size_t(x)]; }
    TAlphaColor PaletteEntry(int i) const { return FPalette[size_t(i & 0xFF)]; }

  private:
    friend class TGIFData;
    // Allocates width × height indices (all 0) and the palette (all 0).
    void Allocate(qint32 width, qint32 height);

    bool FHasLocalPal = false;
    qint32 FTransIndex = -1;
    qint32 FBackIndex = 0;
    qint32 FLeft = 0;
    qint32 FTop = 0;
    qint32 FWidth = 0;
    qint32 FHeight = 0;
    TGIFDisposalMethod FDisposal = dmNoRemoval;
    qint32 FDelay = 0;
    bool FHasTransparency = false;
    TGIFPaletteImage FData;
    std::vector<quint8> FBits;
    std::array<TAlphaColor, 256> FPalette{};
  };

  TGIFData();
  ~TGIFData() override;

  // From another document: loads the source's bytes unless the two are equal.
  void Assign(const TPersistent* Source) override;
  // Same byte-copy size and same bytes.
  bool EqualsTo(const TGIFData* AData) const;
  bool IsEmpty() const { return FStream.Bytes().isEmpty(); }

  // Always reads from offset 0 of the stream. Whatever happens, the byte copy afterwards
  // holds the whole input and the change notification is sent; frames that could not be
  // decoded are dropped, size and read failures are raised after that.
  void LoadFromStream(TStream& AStream);
  void LoadFromFile(const QString& AFilename);
  void SaveToStream(TStream& AStream) const;
  // Written beside the target and moved over it.
  void SaveToFile(const QString& AFilename) const;

  // The logical screen with frame AFrameIndex composed; 0 × 0 outside the frame list.
  void Render(int AFrameIndex, QImage& ABitmap);
  void Clear();
  // EArgumentOutOfRangeException outside 0 .. FrameCount-1.
  const TGIFFrame* GetFrame(int AIndex) const;

  const TGIFHeader& Header() const { return FHeader; }
  int FrameCount() const { return int(FFrames.size()); }
  bool HasPalette() const { return FHasPalette; }
  qint32 PaletteLength() const { return FPaletteLength; }
  TAlphaColor GlobalPaletteEntry(int i) const { return FPalette[size_t(i & 0xFF)]; }
  const TMemoryStream& Bytes() const { return FStream; }

  // The form-text binary property "GIF": written when there is no ancestor and the document
  // is not empty, or when the ancestor is not an equal document.
  static QString BinaryPropertyName() { return QStringLiteral("GIF"); }
  bool ShouldWriteBinary(const TGIFData* AAncestor) const;
  void ReadBinary(TStream& AStream) { LoadFromStream(AStream); }
  void WriteBinary(TStream& AStream) const { SaveToStream(AStream); }

  // Lower limits for tests and fuzzing; the defaults are the constants above.
  void SetLimits(qint64 maxScreenPixels, qint64 maxTotalPixels);

protected:
  // Sent after loading (once) and clearing.
  virtual void Changed();

private:
  // Empties the byte copy and the frames without telling anyone.
  void Reset();
  void ReadHeader(TBufferedStream& in);
  int ReadExtensions(TBufferedStream& in, int current);
  void ReadFrame(TBufferedStream& in);
  void SkipSubBlocks(TBufferedStream& in);

  TAlphaColor BackgroundOf(int n) const;
  // The colour the rectangle of frame i is cleared to when it is disposed before frame i + 1.
  TAlphaColor DisposalColorOf(int i) const;
  void DrawFrame(int i, QImage& picture) const;
  void FillRect(int i, QImage& picture, TAlphaColor color) const;
  void Compose(int n, QImage& picture);
  QRect ClippedRect(int i, const QImage& picture) const;
  void SaveUnder(int n, const QImage& picture);
  void RestoreUnder(int i, QImage& picture) const;

  TMemoryStream FStream;
  TGIFHeader FHeader{};
  std::vector<std::unique_ptr<TGIFFrame>> FFrames;
  QImage FCachedFrame;
  qint32 FCachedIndex = -1;
  // The picture under the cached frame when that frame restores the previous picture.
  QImage FPreviousUnder;
  qint32 FPreviousIndex = -1;
  bool FHasPalette = false;
  qint32 FPaletteLength = 2;
  std::array<TAlphaColor, 256> FPalette{};

  // The graphic control extension in force for the next frame.
  bool FHasGce = false;
  quint8 FGce[6]{};
  qint64 FTotalPixels = 0;
  qint64 FMaxScreenPixels = DefaultMaxScreenPixels;
  qint64 FMaxTotalPixels = DefaultMaxTotalPixels;
};

using TGIFFrame = TGIFData::TGIFFrame;
