// Feeds the bytes to the animated-image decoders (GIF, WebP, Lottie) under their caps, then
// shows every frame they give. Bad data may raise EInvalidGraphic, never crash; the prefixes
// "GIF89a", "RIFF....WEBP" and "{" steer mutations into each decoder.
#include "platform/kit/media/animatedimage.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
void EnsureApp() {
  static int argc = 1;
  static char name[] = "kit_animatedimage_fuzz";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QvApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto a = std::make_unique<QvApplication>(argc, argv);
    MainQueue::SetMainThread();
    return a;
  }();
  (void)app;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApp();
  TSkAnimatedImage image;
  image.SetBounds(0, 0, 64, 48);
  image.Animation()->SetEnabled(false);
  try {
    image.LoadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  } catch (const Exception&) {
    return 0;
  }
  QImage canvas(64, 48, QImage::Format_ARGB32_Premultiplied);
  const int n = std::min(image.FrameCount(), 64);
  for (int i = 0; i < n; ++i) {
    image.Animation()->SetProgress(n > 1 ? double(i) / n : 0);
    QPainter p(&canvas);
    image.Paint(p);
  }
  return 0;
}
