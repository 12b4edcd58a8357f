// Reader and writer throughput on a document shaped like the cloud service's table replies:
// an envelope whose "data" holds many flat records with text, numbers and non-ASCII letters.
#include "platform/json/json.h"

#include <benchmark/benchmark.h>

namespace {

// Measures how many bytes per second the JSON reader and writer handle. MakeReply builds the
// document from row numbers alone, so equal row counts give equal content. Both benchmarks prepare
// their input once, outside the timed loop: text for the reader, a document tree for the writer.
std::unique_ptr<JsonObject> MakeReply(int rows) {
  auto reply = std::make_unique<JsonObject>();
  reply->AddBoolean("status", true);
  reply->AddString("message", "OK");
  JsonArray* data = reply->AddArray("data");
  for (int i = 0; i < rows; ++i) {
    JsonObject* row = data->AddObject();
    row->AddString("Guid", QStringLiteral("{0F8E2D4C-1A2B-4C3D-9E8F-%1}").arg(i, 12, 10, QLatin1Char('0')));
    // The literal is split after \x87 because a hex escape takes in every hex digit that follows,
    // and the next letter, a, is one.
    row->AddString("Name", QString::fromUtf8("M\xC3\xBC\xC5\x9Fteri \xC3\x87""al\xC4\xB1\xC5\x9Fkan %1").arg(i));
    row->AddInteger("Count", i * 7);
    row->AddFloat("Amount", i * 1.25 + 0.1);
    row->AddBoolean("Rec_Deleted", i % 10 == 0);
    row->AddNull("Note");
  }
  return reply;
}

void BM_ParseReply(benchmark::State& state) {
  const QByteArray text = WriteJsonUtf8(*MakeReply(int(state.range(0))), JsonStyle::Raw);
  for (auto _ : state) benchmark::DoNotOptimize(ParseJson(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseReply)->Arg(100)->Arg(10000);

void BM_WriteReply(benchmark::State& state) {
  const auto reply = MakeReply(int(state.range(0)));
  const JsonStyle style = JsonStyle(state.range(1));
  // Bytes are summed from the real output, since its size depends on the style.
  qint64 bytes = 0;
  for (auto _ : state) {
    QByteArray out = WriteJsonUtf8(*reply, style);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(bytes);
}
// Each pair is the row count and the style.
BENCHMARK(BM_WriteReply)->Args({10000, int(JsonStyle::Escaped)})->Args({10000, int(JsonStyle::Raw)})->Args({10000, int(JsonStyle::Pretty)});

}  // namespace
