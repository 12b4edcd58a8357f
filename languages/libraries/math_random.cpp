// The math library's random numbers: normally distributed doubles and integer ranges, drawn
// from the process-wide pseudo-random sequence that the system library's Random uses.
#include "languages/libraries/math_functions.h"

#include "languages/libraries/math_library.h"
#include "languages/libraries/math_routines.h"

#include <cmath>
#include <atomic>
#include <mutex>
#include <random>

namespace wsmath {

namespace {

// The library's own generator until the system library connects the shared one.
quint32 OwnRandom32() {
  static std::mutex lock;
  static std::mt19937 generator{std::random_device{}()};
  const std::lock_guard<std::mutex> guard(lock);
  return quint32(generator());
}

std::atomic<TwsRandom32Source> gSource{&OwnRandom32};

// A uniform double in [0, 1) from a 32-bit pseudo-random number, as Random gives it.
double UniformDouble() { return double(wsMathRandom32()) * (1.0 / 4294967296.0); }

}  // namespace

double RandG(double mean, double stdDev) {
  // Polar method: a point drawn uniformly inside the unit circle.
  double u, v, s;
  do {
    u = 2 * UniformDouble() - 1;
    v = 2 * UniformDouble() - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  return u * std::sqrt(-2 * std::log(s) / s) * stdDev + mean;
}

qint32 RandomRange(qint32 from, qint32 to) {
  const qint64 low = from < to ? from : to;
  const qint64 high = from < to ? to : from;
  // Random(range): the upper half of a 32-bit random number times the range.
  const quint32 range = quint32(high - low);
  const quint64 offset = (quint64(wsMathRandom32()) * range) >> 32;
  return qint32(low + qint64(offset));
}


namespace {

void RandGHandler(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(RandG(FloatArg(m, 0), FloatArg(m, 1)))); }

void RandomRangeHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(RandomRange(IntArg(m, 0), IntArg(m, 1))));
}

const Routine kRandom[] = {
    {"RandG", 2, tkVariant, 0, "Mean: Single; StdDev: Single", &RandGHandler},
    {"RandomRange", 2, tkInteger, 0, "AFrom: Integer; ATo: Integer", &RandomRangeHandler},
};

}  // namespace

}  // namespace wsmath

void TwsMathLibrary::RegisterRandom(TwsClass* cls) { wsmath::DefineRoutines(cls, this, wsmath::kRandom); }

void wsSetMathRandomSource(TwsRandom32Source source) {
  wsmath::gSource.store(source ? source : &wsmath::OwnRandom32);
}

quint32 wsMathRandom32() { return wsmath::gSource.load()(); }
