// Cost of the Variant operations the virtual machine runs most.
#include "platform/rtl/variant.h"

#include <benchmark/benchmark.h>

namespace {

// Each iteration times one copy and its destruction; DoNotOptimize keeps the unused copy from
// being removed.
void BM_VariantCopyInteger(benchmark::State& state) {
  const Variant v(42);
  for (auto _ : state) {
    Variant c(v);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_VariantCopyInteger);

// The same loop with a string held, to be read against the integer case.
void BM_VariantCopyString(benchmark::State& state) {
  const Variant v(QStringLiteral("some text of a script"));
  for (auto _ : state) {
    Variant c(v);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_VariantCopyString);

void BM_VariantAssign(benchmark::State& state) {
  const Variant a(1), b(2.5);
  Variant slot;
  bool flip = false;
  for (auto _ : state) {
    // Alternating makes each assignment after the first replace a value of the other type: 2.5,
    // then 1, then 2.5 again.
    slot = flip ? a : b;
    flip = !flip;
    benchmark::DoNotOptimize(slot);
  }
}
BENCHMARK(BM_VariantAssign);

void BM_VariantMove(benchmark::State& state) {
  Variant a(QStringLiteral("moved")), b;
  for (auto _ : state) {
    // The pair brings the string back to a, so each iteration starts alike and its time covers two
    // moves.
    b = std::move(a);
    a = std::move(b);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_VariantMove);

// r = a op b with both operands in memory, as the machine's stack slots hold them.
template <Variant (*Op)(const Variant&, const Variant&)>
void AddLoop(benchmark::State& state, Variant a, const Variant b) {
  for (auto _ : state) {
    // Makes the compiler treat a as possibly changed, so that Op cannot be computed once outside
    // the loop.
    benchmark::DoNotOptimize(a);
    Variant r = Op(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void BM_VariantAddInteger(benchmark::State& state) { AddLoop<VarAdd>(state, Variant(20), Variant(22)); }
BENCHMARK(BM_VariantAddInteger);

// 2147483647 + 1 is 2147483648, one past the largest signed 32-bit integer, so the sum does not
// fit the operands' type.
void BM_VariantAddIntegerOverflow(benchmark::State& state) {
  AddLoop<VarAdd>(state, Variant(2147483647), Variant(1));
}
BENCHMARK(BM_VariantAddIntegerOverflow);

// Two different narrow types, signed 16-bit and unsigned 8-bit, meet in one addition.
void BM_VariantAddSmallintByte(benchmark::State& state) {
  AddLoop<VarAdd>(state, Variant(qint16(3)), Variant(quint8(4)));
}
BENCHMARK(BM_VariantAddSmallintByte);

void BM_VariantAddDouble(benchmark::State& state) { AddLoop<VarAdd>(state, Variant(1.5), Variant(0.25)); }
BENCHMARK(BM_VariantAddDouble);

void BM_VariantAddDoubleInteger(benchmark::State& state) { AddLoop<VarAdd>(state, Variant(1.5), Variant(2)); }
BENCHMARK(BM_VariantAddDoubleInteger);

void BM_VariantMulInteger(benchmark::State& state) { AddLoop<VarMul>(state, Variant(6), Variant(7)); }
BENCHMARK(BM_VariantMulInteger);

// 7 / 2 leaves a remainder, so no whole number is the exact quotient.
void BM_VariantDivInteger(benchmark::State& state) { AddLoop<VarDiv>(state, Variant(7), Variant(2)); }
BENCHMARK(BM_VariantDivInteger);

// acc := acc + 1, each add waiting for the one before.
void BM_VariantAddIntegerChain(benchmark::State& state) {
  Variant acc(0);
  const Variant one(1);
  for (auto _ : state) {
    acc = VarAdd(acc, one);
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_VariantAddIntegerChain);

void BM_VariantCompareInteger(benchmark::State& state) {
  const Variant a(3), b(4);
  for (auto _ : state) benchmark::DoNotOptimize(VarCompare(a, b));
}
BENCHMARK(BM_VariantCompareInteger);

// Each pass joins the texts into 12 characters anew, since the operands stay unchanged.
void BM_VariantConcatStrings(benchmark::State& state) {
  AddLoop<VarAdd>(state, Variant(QStringLiteral("Hello, ")), Variant(QStringLiteral("world")));
}
BENCHMARK(BM_VariantConcatStrings);

void BM_VariantArrayGet(benchmark::State& state) {
  // Both bounds count, giving 1000 elements; i runs from 0 to 999 and wraps, so it stays in range.
  const Variant arr = VarArrayCreate({0, 999}, varInteger);
  qint32 i = 0;
  for (auto _ : state) {
    Variant e = VarArrayGet(arr, {i});
    benchmark::DoNotOptimize(e);
    i = (i + 1) % 1000;
  }
}
BENCHMARK(BM_VariantArrayGet);

void BM_VariantArrayPut(benchmark::State& state) {
  // The elements are Variants here, not integers as in the read case, so each put stores a whole
  // Variant.
  Variant arr = VarArrayCreate({0, 999}, varVariant);
  const Variant value(7);
  qint32 i = 0;
  for (auto _ : state) {
    VarArrayPut(arr, value, {i});
    i = (i + 1) % 1000;
  }
  benchmark::DoNotOptimize(arr);
}
BENCHMARK(BM_VariantArrayPut);

void BM_VariantArrayCopyLarge(benchmark::State& state) {
  // About 8 MB of doubles, created before timing starts; copying the elements would show plainly
  // against the small copies above.
  const Variant arr = VarArrayCreate({0, 999999}, varDouble);
  for (auto _ : state) {
    Variant c(arr);  // shares the payload: no element is copied
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_VariantArrayCopyLarge);

}  // namespace
