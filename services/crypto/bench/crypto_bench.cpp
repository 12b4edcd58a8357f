// Throughput of the script crypto objects' byte paths on 16 KiB blocks (the peer is
// `openssl speed -evp <cipher> -bytes 16384`), and a script-level Encrypt/Hash of 1 and 16 MiB
// (hexa output) to show the cost grows linearly.
#include "services/crypto/aes_core.h"
#include "services/crypto/aes_objects.h"
#include "services/crypto/evp_util.h"
#include "services/crypto/hash_objects.h"

#include <benchmark/benchmark.h>

namespace {

// One shared input, so the cipher and digest figures refer to the same 16384 bytes.
const QByteArray kBlock(16384, 'x');

// Times one mode. The fixed IV keeps the random draw out of the loop, and the context outlives the
// iterations, so the key schedule is not made again for each block.
void AesMode(benchmark::State& state, TQvAesMode mode) {
  TQvAesSetup setup;
  setup.Mode = mode;
  setup.Key = QByteArray(16, 'k');
  setup.IvSource = TQvAesIv::User;
  // GCM uses the first 12 of these 16 bytes.
  setup.UserIv = QByteArray(16, 'i');
  TQvAesContext context;  // as an AES object keeps it
  setup.Context = &context;
  for (auto _ : state) benchmark::DoNotOptimize(QvAesEncrypt(setup, kBlock));
  state.SetBytesProcessed(int64_t(state.iterations()) * kBlock.size());
}

void BM_AesCbc(benchmark::State& s) { AesMode(s, TQvAesMode::Cbc); }
void BM_AesCtr(benchmark::State& s) { AesMode(s, TQvAesMode::Ctr); }
void BM_AesGcm(benchmark::State& s) { AesMode(s, TQvAesMode::Gcm); }
void BM_AesCfb128(benchmark::State& s) { AesMode(s, TQvAesMode::Cfb128); }

// The digest is passed by name in each iteration, so whatever QvEvpDigest does with the name is
// part of the time.
void Digest(benchmark::State& state, const char* name) {
  for (auto _ : state) benchmark::DoNotOptimize(QvEvpDigest(name, kBlock));
  state.SetBytesProcessed(int64_t(state.iterations()) * kBlock.size());
}

void BM_Sha256(benchmark::State& s) { Digest(s, "SHA2-256"); }
void BM_Sha3_256(benchmark::State& s) { Digest(s, "SHA3-256"); }

void BM_ScriptEncrypt(benchmark::State& state) {
  // The argument counts MiB: 1 << 20 is 1048576 characters, and 16 gives 16777216.
  const QString text(int(state.range(0)) << 20, u'a');
  TQVAES aes;
  // Sixteen ASCII characters are 16 bytes, which fits the default 128-bit key length.
  aes.SetKey(QStringLiteral("0123456789abcdef"));
  for (auto _ : state) benchmark::DoNotOptimize(aes.Encrypt(text));
  // An ASCII letter is one byte in UTF-8, so the character count is also the byte count.
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void BM_ScriptHash(benchmark::State& state) {
  const QString text(int(state.range(0)) << 20, u'a');
  // Built before the loop, as the text is, so only Hash is timed.
  TQVSHA2Hash h;
  for (auto _ : state) benchmark::DoNotOptimize(h.Hash(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

} // namespace

BENCHMARK(BM_AesCbc);
BENCHMARK(BM_AesCtr);
BENCHMARK(BM_AesGcm);
BENCHMARK(BM_AesCfb128);
BENCHMARK(BM_Sha256);
BENCHMARK(BM_Sha3_256);
BENCHMARK(BM_ScriptEncrypt)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptHash)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
