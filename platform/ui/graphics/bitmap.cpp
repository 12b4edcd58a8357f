/*
 * Holds a picture as straight ARGB pixels and moves it between files, streams, byte arrays, a
 * canvas and mapped buffers. Loading from a file or stream ends in LoadFromData, which decodes
 * completely before it replaces the image; saving to either goes through SaveToData. Size limits
 * are checked in one place, used both for requested sizes and for decoded pictures. Methods that
 * replace or edit the pixels finish with Changed(), which runs the OnChange callback. The canvas
 * works on the same image member, so resizing is refused while it is drawing.
 */
#include "platform/ui/graphics/bitmap.h"

#include "platform/rtl/streams.h"
#include "platform/ui/graphics/canvas.h"
#include "platform/ui/graphics/streaming.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Straight (not premultiplied) pixels: a fully transparent pixel keeps its colour, which
// mapped pixels and saved pictures carry through.
constexpr QImage::Format kFormat = QImage::Format_ARGB32;

[[noreturn]] void BadImage() { throw EInvalidGraphic(QStringLiteral("Unsupported or invalid image data")); }

// Decides between the SVG renderer and the raster reader by content alone. An XML prologue is not
// enough: "<svg" must also appear within the first 4096 bytes, so other XML falls through to the
// raster reader.
bool LooksLikeSvg(const QByteArray& bytes) {
  const QByteArray head = bytes.left(1024).trimmed();
  return head.startsWith("<svg") || (head.startsWith("<?xml") && bytes.left(4096).contains("<svg"));
}

}  // namespace

// The parameters are 64-bit so that the product cannot overflow, and the side tests come first to
// bound it. 16384 x 4096 is exactly the pixel limit and passes; 16384 x 4097 raises although both
// sides are allowed.
void TBitmap::CheckSize(qint64 width, qint64 height) {
  if (width < 0 || height < 0)
    throw EArgumentOutOfRangeException(QStringLiteral("Invalid bitmap size (%1 x %2)").arg(width).arg(height));
  if (width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > kMaxBitmapPixels)
    throw EBitmapSizeTooBig(QStringLiteral("Bitmap size too big (%1 x %2)").arg(width).arg(height));
}

QImage TBitmap::DecodeImage(const QByteArray& bytes) {
  if (bytes.isEmpty()) BadImage();
  if (LooksLikeSvg(bytes)) {
    QSvgRenderer svg(bytes);
    if (!svg.isValid()) BadImage();
    QSize size = svg.defaultSize();
    // An SVG without a usable size of its own is drawn at 256 x 256.
    if (size.isEmpty()) size = QSize(256, 256);
    CheckSize(size.width(), size.height());
    QImage img(size, kFormat);
    if (img.isNull()) throw EOutOfMemory(QStringLiteral("Out of memory"));
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    p.end();
    return img;
  }
  QBuffer buf;
  buf.setData(bytes);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf);
  reader.setDecideFormatFromContent(true);
  // The size is asked for before decoding, so an oversized picture is refused before its pixels
  // are allocated. Some formats cannot tell it in advance; the second check after reading covers
  // those.
  const QSize size = reader.size();
  if (size.isValid()) CheckSize(size.width(), size.height());
  QImage img;
  if (!reader.read(&img) || img.isNull()) BadImage();
  CheckSize(img.width(), img.height());
  return img.convertToFormat(kFormat);
}

TBitmap::TBitmap() { EnsureGraphicsStreaming(); }

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  CheckSize(width, height);
  // Asking for the current size keeps the pixels and sends no notification; only a real change of
  // size clears to transparent.
  if (width == Width() && height == Height() && !FImage.isNull()) return;
  // The canvas was given the address of FImage, so replacing the image now would pull the pixels
  // from under a running scene.
  if (FCanvas && FCanvas->InScene())
    throw EInvalidOperation(QStringLiteral("A bitmap cannot change its size while its canvas draws"));
  // A zero in either direction empties the bitmap, so 0 x 5 ends up as 0 x 0.
  if (width == 0 || height == 0) {
    FImage = QImage();
  } else {
    // The new image is built apart from FImage, so running out of memory leaves the old pixels in
    // place.
    QImage img(width, height, kFormat);
    if (img.isNull()) throw EOutOfMemory(QStringLiteral("Out of memory"));
    img.fill(Qt::transparent);
    FImage = img;
  }
  Changed();
}

void TBitmap::Clear(TAlphaColor color) {
  if (IsEmpty()) return;
  // During a scene the fill goes through the canvas, in order with its other drawing, instead of
  // changing the image beneath it.
  if (FCanvas && FCanvas->InScene()) {
    FCanvas->Clear(color);
  } else {
    FImage.fill(ToQColor(color));
  }
  Changed();
}

void TBitmap::ClearRect(const TRectF& r, TAlphaColor color) {
  if (IsEmpty()) return;
  if (FCanvas && FCanvas->InScene()) {
    FCanvas->ClearRect(r, color);
  } else {
    QPainter p(&FImage);
    // Source mode overwrites the pixels, alpha included. With the default blending, clearing to a
    // transparent colour would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r.ToQt(), ToQColor(color));
  }
  Changed();
}

// An empty bitmap has width and height 0, so each coordinate counts as outside and the image is
// not touched.
TAlphaColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return TAlphaColor(FImage.pixel(x, y));
}

TCanvas* TBitmap::Canvas() {
  // Made on first use and given the address of the member, not a copy, so it still refers to the
  // right image after FImage is assigned anew.
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(&FImage);
  return FCanvas.get();
}

bool TBitmap::Map(TMapAccess access, TBitmapData& data) {
  if (IsEmpty()) return false;
  // A deep copy: writes through Data stay invisible in the bitmap until Unmap. Data points into
  // this buffer, so the buffer has to live as long as the pointer is used.
  data.Buffer = FImage.copy();
  if (data.Buffer.isNull()) throw EOutOfMemory(QStringLiteral("Out of memory"));
  data.Width = Width();
  data.Height = Height();
  data.Pitch = int(data.Buffer.bytesPerLine());
  data.Data = reinterpret_cast<quint32*>(data.Buffer.bits());
  data.Access = access;
  return true;
}

void TBitmap::Unmap(TBitmapData& data) {
  // Writes are dropped without an error when the bitmap was resized since Map, because the buffer
  // no longer fits. Resetting the record afterwards makes a second Unmap do nothing.
  if (data.Data && data.Access != TMapAccess::Read && data.Width == Width() && data.Height == Height()) {
    FImage = data.Buffer.convertToFormat(kFormat);
    Changed();
  }
  data = TBitmapData();
}

void TBitmap::SetImage(const QImage& image) {
  // A null image empties the bitmap through SetSize, so this raises while the canvas draws.
  if (image.isNull()) {
    SetSize(0, 0);
    return;
  }
  CheckSize(image.width(), image.height());
  FImage = image.convertToFormat(kFormat);
  Changed();
}

void TBitmap::LoadFromData(const QByteArray& bytes) {
  QImage img = DecodeImage(bytes);  // raises before anything changes
  FImage = img;
  Changed();
}

void TBitmap::LoadFromFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
  LoadFromData(f.readAll());
}

void TBitmap::LoadFromStream(TStream* stream) {
  if (!stream) throw EArgumentException(QStringLiteral("No stream to read"));
  // Reads from the current position to the end, so the picture has to be the last thing in the
  // stream.
  const qint64 left = stream->Size() - stream->Position();
  if (left <= 0) BadImage();
  QByteArray bytes(qsizetype(left), Qt::Uninitialized);
  stream->ReadBuffer(bytes.data(), left);
  LoadFromData(bytes);
}

QByteArray TBitmap::SaveToData(const char* format, int quality) const {
  QByteArray out;
  if (IsEmpty()) return out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, format);
  if (quality >= 0) w.setQuality(quality);
  const QByteArray fmt = QByteArray(format).toLower();
  // JPEG and BMP are written from a copy without alpha; other formats keep the straight alpha.
  const QImage img = (fmt == "jpg" || fmt == "jpeg" || fmt == "bmp") ? FImage.convertToFormat(QImage::Format_RGB32)
                                                                     : FImage.convertToFormat(QImage::Format_ARGB32);
  if (!w.write(img)) throw EInvalidGraphic(QStringLiteral("Cannot write the image as %1: %2").arg(QString::fromLatin1(format), w.errorString()));
  return out;
}

void TBitmap::SaveToStream(TStream* stream, const char* format, int quality) const {
  if (!stream) throw EArgumentException(QStringLiteral("No stream to write"));
  const QByteArray data = SaveToData(format, quality);
  // An empty bitmap yields no bytes, and the stream is left untouched.
  if (!data.isEmpty()) stream->WriteBuffer(data.constData(), data.size());
}

void TBitmap::SaveToFile(const QString& fileName, int quality) const {
  QString ext = QFileInfo(fileName).suffix().toLower();
  if (ext == QLatin1String("jpeg")) ext = QStringLiteral("jpg");
  // Checked before any file is opened, so an unknown extension leaves nothing on disk.
  if (ext.isEmpty() || !QImageWriter::supportedImageFormats().contains(ext.toLatin1()))
    throw EInvalidGraphic(QStringLiteral("No image writer for the file extension \"%1\"").arg(ext));
  // Encoding also comes before the temporary file, so an encoder error leaves the disk unchanged.
  const QByteArray data = SaveToData(ext.toLatin1().constData(), quality);
  // Written beside the target and renamed over it, so a failed save leaves the old file.
  const QString tmp = fileName + QStringLiteral(".part");
  QFile f(tmp);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
  if (f.write(data) != data.size() || !f.flush()) {
    f.close();
    f.remove();
    throw EWriteError(QStringLiteral("Cannot write file \"%1\"").arg(fileName));
  }
  f.close();
  // QFile::rename does not replace an existing file, so the target has to go first.
  QFile::remove(fileName);
  if (!QFile::rename(tmp, fileName)) {
    QFile::remove(tmp);
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
  }
}

TBitmap* TBitmap::CreateThumbnail(int width, int height) const {
  auto* b = new TBitmap();
  if (IsEmpty() || width <= 0 || height <= 0) return b;
  try {
    const TRectF fit = FitRect(BoundsF(), TRectF(0, 0, float(width), float(height)));
    // Rounds to whole pixels but never to none: a 1000 x 1 picture fitted into 100 x 100 would be
    // 0.1 high, which rounds to 0 and is raised to 1.
    const int w = std::max(1, int(fit.Width() + 0.5f)), h = std::max(1, int(fit.Height() + 0.5f));
    b->SetImage(FImage.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  } catch (...) {
    // The caller owns the result only once it is returned, so a failure on the way has to free it
    // here.
    delete b;
    throw;
  }
  return b;
}

void TBitmap::CopyFrom(const TBitmap& other) {
  if (&other == this) return;
  // QImage shares its data until one side writes, so this is cheap and the two bitmaps still
  // change independently. The canvas and the OnChange callback stay with their own bitmap.
  FImage = other.FImage;
  FScale = other.FScale;
  Changed();
}

void TBitmap::Assign(const TPersistent* source) {
  if (!source) {
    SetSize(0, 0);
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(source)) {
    CopyFrom(*b);
    return;
  }
  TPersistent::Assign(source);
}

void TBitmap::Changed() {
  if (OnChange) OnChange();
}

// SaveToFile is bound through a lambda that takes the name alone, so a call by this route uses the
// default quality of -1.
QV_CLASS(TBitmap, TPersistent)
  .Factory([](TObject*) -> TObject* { return new TBitmap(); })
  .Property("Width", &TBitmap::Width, &TBitmap::SetWidth)
  .Property("Height", &TBitmap::Height, &TBitmap::SetHeight)
  .Property("BitmapScale", &TBitmap::BitmapScale)
  .Property("Canvas", &TBitmap::Canvas)
  .Method("SetSize", &TBitmap::SetSize).Params({"AWidth", "AHeight"})
  .Method("Clear", &TBitmap::Clear).ParamType(0, QStringLiteral("TAlphaColor")).Params({"AColor"})
  .Method("IsEmpty", &TBitmap::IsEmpty)
  .Method("LoadFromFile", &TBitmap::LoadFromFile).Params({"AFileName"})
  .Method("SaveToFile", [](TBitmap& b, const QString& name) { b.SaveToFile(name); }).Params({"AFileName"})
  .Method("CreateThumbnail", &TBitmap::CreateThumbnail).Params({"AWidth", "AHeight"})
QV_END_CLASS
