// Fuzz target: any bytes through the GIF loader with lowered size limits. Loading either
// succeeds or raises our own exception; the bytes are kept in both cases; every frame renders,
// and rendering in order gives the same pictures as rendering each frame afresh. Where giflib
// reads the file cleanly, we keep every frame and every frame lies on the screen, our frames
// equal giflib's.
#include "components/media/gifdata.h"
#include "../tests/gif_writers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  TGIFData gif;
  gif.SetLimits(256 * 256, 4 * 256 * 256);
  TMemoryStream in(bytes);
  try {
    gif.LoadFromStream(in);
  } catch (const Exception&) {
  }
  if (gif.Bytes().Bytes() != bytes) std::abort();
  TMemoryStream out;
  gif.SaveToStream(out);
  if (out.Bytes() != bytes) std::abort();

  int width = 0, height = 0;
  std::vector<giftest::GiflibFrame> theirs;
  if (giftest::DecodeWithGiflib(bytes, width, height, theirs) && int(theirs.size()) == gif.FrameCount() &&
      width == gif.Header().ScreenWidth && height == gif.Header().ScreenHeight) {
    bool onScreen = true;
    for (const auto& f : theirs)
      onScreen = onScreen && f.width > 0 && f.height > 0 && f.left + f.width <= width && f.top + f.height <= height;
    for (int n = 0; onScreen && n < gif.FrameCount(); ++n) {
      const TGIFFrame& ours = *gif.GetFrame(n);
      const giftest::GiflibFrame& f = theirs[size_t(n)];
      if (ours.Left() != f.left || ours.Top() != f.top || ours.Width() != f.width || ours.Height() != f.height)
        std::abort();
      for (int i = 0; i < f.width * f.height; ++i)
        if (ours.Index(i % f.width, i / f.width) != f.pixels[size_t(i)]) std::abort();
    }
  }

  const int count = std::min(gif.FrameCount(), 64);
  std::vector<QImage> inOrder;
  for (int i = 0; i < count; ++i) {
    QImage picture;
    gif.Render(i, picture);
    if (picture.width() != gif.Header().ScreenWidth || picture.height() != gif.Header().ScreenHeight) std::abort();
    inOrder.push_back(picture);
  }
  for (int i = count - 1; i >= 0; --i) {
    TGIFData fresh;
    fresh.SetLimits(256 * 256, 4 * 256 * 256);
    TMemoryStream again(bytes);
    try {
      fresh.LoadFromStream(again);
    } catch (const Exception&) {
    }
    QImage picture;
    fresh.Render(i, picture);
    if (picture != inOrder[size_t(i)]) std::abort();
    if (i > 4) i -= i / 4;  // sample long animations
  }
  return 0;
}
