// Our loader and renderer against QMovie over the same 200-frame 480×480 animation (mixed
// disposals, transparency, partial frames), made with giflib at start.
#include "components/media/gifdata.h"
#include "../tests/gif_writers.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QMovie>

#include <random>

namespace {

const QByteArray& Animation() {
  // Encoded once, on the first call. The benchmarks call this before their timing loops, so
  // encoding is not measured.
  static const QByteArray bytes = [] {
    giftest::GifSpec spec;
    spec.width = 480;
    spec.height = 480;
    // The fixed seed repeats the same number sequence, which keeps runs comparable.
    std::mt19937 random(42);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // The blue value wraps at 256: entry 37 gives 259, stored as 3.
    for (int i = 0; i < 256; ++i) spec.globalPalette.push_back({quint8(i), quint8(255 - i), quint8(i * 7)});
    for (int n = 0; n < 200; ++n) {
      giftest::FrameSpec f;
      // Frames 0, 20, 40 and so on up to 180 cover the whole canvas; the others are patches with
      // sides of 60 to 300 pixels.
      const bool full = n % 20 == 0;
      f.width = full ? 480 : pick(60, 300);
      f.height = full ? 480 : pick(60, 300);
      // The upper limit keeps the frame inside the canvas: a width of 300 allows a left edge of at
      // most 180, and a full frame always gets 0.
      f.left = pick(0, 480 - f.width);
      f.top = pick(0, 480 - f.height);
      f.disposal = full ? 1 : pick(0, 3);
      f.delay = 4;
      f.transIndex = pick(0, 2) == 0 ? 0 : -1;
      f.pixels.resize(size_t(f.width) * size_t(f.height));
      // Draws 8×8 blocks whose colour index moves on by one per frame. In frame 180 the last pixel
      // gives 59 + 59 + 180 = 298, which wraps to 42.
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) f.pixels[size_t(y * f.width + x)] = quint8((x / 8 + y / 8 + n) % 256);
      spec.frames.push_back(std::move(f));
    }
    return giftest::EncodeWithGiflib(spec);
  }();
  return bytes;
}

void Ours_LoadAndRenderAll(benchmark::State& state) {
  const QByteArray& bytes = Animation();
  for (auto _ : state) {
    // The object is created inside the loop, so each iteration pays for loading as well as
    // rendering and inherits nothing from the one before.
    TGIFData gif;
    TMemoryStream in(bytes);
    gif.LoadFromStream(in);
    QImage picture;
    for (int n = 0; n < gif.FrameCount(); ++n) gif.Render(n, picture);
    benchmark::DoNotOptimize(picture.constBits());
  }
}
BENCHMARK(Ours_LoadAndRenderAll)->Unit(benchmark::kMillisecond);

void QMovie_LoadAndRenderAll(benchmark::State& state) {
  // A copy is needed because QBuffer takes a pointer to a non-const byte array.
  QByteArray bytes = Animation();
  for (auto _ : state) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QMovie movie(&buffer, "gif");
    // Keeps QMovie from storing decoded frames.
    movie.setCacheMode(QMovie::CacheNone);
    QImage picture;
    int frames = 0;
    while (movie.jumpToNextFrame()) {
      picture = movie.currentImage();
      ++frames;
    }
    benchmark::DoNotOptimize(picture.constBits());
    // Reports how many frames QMovie delivered, to compare with the 200 that were encoded.
    state.counters["frames"] = frames;
  }
}
BENCHMARK(QMovie_LoadAndRenderAll)->Unit(benchmark::kMillisecond);

// The last frame rendered straight after loading: the full recomposition.
void Ours_ColdRenderOfLastFrame(benchmark::State& state) {
  const QByteArray& bytes = Animation();
  TGIFData gif;
  TMemoryStream in(bytes);
  gif.LoadFromStream(in);
  for (auto _ : state) {
    QImage first, last;
    state.PauseTiming();
    // Rendering frame 0 with the clock stopped moves the object away from the last frame. Without
    // this, each iteration after the first would ask for the frame it had just rendered.
    gif.Render(0, first);
    state.ResumeTiming();
    gif.Render(gif.FrameCount() - 1, last);
    benchmark::DoNotOptimize(last.constBits());
  }
}
BENCHMARK(Ours_ColdRenderOfLastFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform plugin when constructed. The
  // offscreen plugin needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
