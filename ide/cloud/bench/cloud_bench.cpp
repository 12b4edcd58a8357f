// The cloud client against raw platform/net calls on the same local cloud (not part of the test run).
//
//   ListByFirm/1000      Project.ListByFirm of 1,000 projects into TAppProject records, against
//   RawListByFirm/1000   a raw session check + POST + ReadJson of the same reply (goal: at most 1.25x)
//   ParseProjects/1000   the record building alone, against
//   QJsonParse/1000      QJsonDocument::fromJson of the bytes (goal: at most 2x);
//   ParseJsonTree/1000   the platform JSON tree alone, for the share of the records
//   GatedFirmList/100    100 gated Firm.List in one turn, against
//   RawFirmList/100      one check + 100 raw ExecuteAsync GETs (goal: at most 1.2x wall time)
// Medians: run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true.
#include "cloud/testing/localcloud.h"
#include "ide/cloud/apifirm.h"
#include "ide/cloud/quorvelapi.h"
#include "platform/json/json.h"
#include "platform/os/mainqueue.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <thread>
#include <benchmark/benchmark.h>

namespace {

const QString kFirm = QStringLiteral("F1000000-0000-4000-8000-00000000000A");

// Builds the reply bytes once per caller, outside the timed loops. The rows differ by index, so i
// = 7 gives a GUID ending in 000000000007.
QByteArray ProjectsReply(int n)
{
  JsonObject reply;
  reply.AddBoolean(QStringLiteral("status"), true);
  reply.AddString(QStringLiteral("message"), QString());
  JsonArray* data = reply.AddArray(QStringLiteral("data"));
  for (int i = 0; i < n; ++i) {
    JsonObject* p = data->AddObject();
    p->AddString(QStringLiteral("Project_GUID"), QStringLiteral("E1000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
    p->AddString(QStringLiteral("Firm_GUID"), kFirm);
    // The Turkish letters take several bytes in UTF-8, so the parsers are not timed on plain ASCII
    // alone.
    p->AddString(QStringLiteral("Project_Name"), QStringLiteral("Proje %1 çalışma").arg(i));
    p->AddString(QStringLiteral("Project_Title"), QStringLiteral("Title %1").arg(i));
    p->AddInteger(QStringLiteral("Units"), i % 40);
    p->AddInteger(QStringLiteral("Members"), 3);
    p->AddString(QStringLiteral("Rec_Date"), QStringLiteral("2026-01-05T09:00:00Z"));
    p->AddBoolean(QStringLiteral("IsTable"), i % 2 == 0);
    // LL keeps the product in 64 bits; as int it would overflow from i = 2048.
    p->AddInteger(QStringLiteral("StorageBytes"), 1048576LL * i);
  }
  return WriteJsonUtf8(reply);
}

// The local cloud and the client settings shared by the network benchmarks. When the start fails,
// Ok stays false and the token empty, so those benchmarks test Ok first and skip.
struct TCloud {
  qvcloud::TLocalCloud Cloud;
  QTemporaryDir Data;
  QString Token;
  bool Ok = false;
  TCloud()
  {
    // The benchmarks pump the main queue from this thread, so it has to be registered as the main
    // one before any request is made.
    MainQueue::SetMainThread();
    // Both directories lead into the temporary folder, and are set before the cloud starts and
    // before the client is first called here.
    qputenv("QUORVEL_DATA_DIR", Data.path().toLocal8Bit());
    qputenv("QUORVEL_CONFIG_DIR", Data.path().toLocal8Bit());
    Ok = Cloud.Start(QStringLiteral(QV_SOURCE_DIR "/ide/cloud/tests/data/seed.json"));
    if (!Ok)
      return;
    Token = Cloud.Token(QStringLiteral("dev@example.com"));
    // One fixed reply of 1,000 rows answers the project request, so ListByFirm and RawListByFirm
    // read the same bytes. The row count comes from here: Arg(1000) only labels those two
    // benchmarks, and changing it alone changes nothing they measure.
    JsonObject action;
    action.AddString(QStringLiteral("action"), QStringLiteral("reply"));
    action.AddInteger(QStringLiteral("status"), 200);
    action.AddString(QStringLiteral("type"), QStringLiteral("application/json"));
    action.AddString(QStringLiteral("body"), QString::fromUtf8(ProjectsReply(1000)));
    Cloud.AddFault({QStringLiteral("POST"), QStringLiteral("/services/Projects/GetProjectsByFirm"), QString()}, action);
    QuorvelApiClient().SetBaseUrl(Cloud.BaseUrl());
    QuorvelApiClient().SetBearerToken(Token);
  }
};

// Starts the cloud on first use, so a run filtered to the parsing benchmarks never starts it.
TCloud& Cloud()
{
  static TCloud cloud;
  return cloud;
}

// Builds a request with the bearer token of the shared cloud; the content type is added only when
// there is a body, so the GETs go without it.
THttpRequest Raw(THttpMethod method, const QString& path, const QByteArray& body = {})
{
  THttpRequest r;
  r.Method = method;
  r.Url = Cloud().Cloud.Url(path);
  r.Headers.Set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + Cloud().Token);
  r.Headers.Set(QStringLiteral("Accept"), QStringLiteral("application/json"));
  if (!body.isEmpty())
    r.Headers.Set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  r.Body = body;
  // No redirect is followed, which keeps each raw call to a single round trip.
  r.FollowRedirects = 0;
  return r;
}

void ListByFirm(benchmark::State& state)
{
  if (!Cloud().Ok)
    return state.SkipWithError("no local cloud");
  for (auto _ : state) {
    // -1 means no answer yet. An error sets 0, which ends the pumping at once and then fails the
    // count check, instead of waiting out the 30 seconds.
    int count = -1;
    QuorvelApiClient().Project().ListByFirm(
        kFirm, [&](TObject*, const QList<TAppProject>& p) { count = p.size(); },
        [&](TObject*, const TQuorvelApiError&) { count = 0; });
    MainQueue::PumpUntil([&] { return count >= 0; }, 30000, 1);
    if (count != 1000)
      return state.SkipWithError("wrong count");
  }
}
// Real time is needed because the work is mostly waiting for the network, which the CPU time of
// this thread would not show.
BENCHMARK(ListByFirm)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void RawListByFirm(benchmark::State& state)
{
  if (!Cloud().Ok)
    return state.SkipWithError("no local cloud");
  THttpClient http;
  for (auto _ : state) {
    int count = -1;
    // The POST is sent from inside the check's callback, so the two round trips follow one another
    // and their times add up.
    http.ExecuteAsync(Raw(THttpMethod::Get, QStringLiteral("Auth/SessionKontrol")), [&](const THttpResponse&) {
      http.ExecuteAsync(Raw(THttpMethod::Post, QStringLiteral("Projects/GetProjectsByFirm"),
                            QByteArray("{\"firmGuid\":\"") + kFirm.toUtf8() + "\"}"),
                        [&](const THttpResponse& r) {
                          auto json = ParseJsonObject(r.Body);
                          // A body that cannot be parsed or has no data array counts as 0, so the
                          // pumping still ends.
                          count = json && json->GetArray(QStringLiteral("data")) ? json->GetArray(QStringLiteral("data"))->Count() : 0;
                        });
    });
    MainQueue::PumpUntil([&] { return count >= 0; }, 30000, 1);
  }
}
BENCHMARK(RawListByFirm)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void ParseProjects(benchmark::State& state)
{
  const QByteArray bytes = ProjectsReply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The tree is parsed anew in every iteration and is part of this time; subtract
    // ParseJsonTree/1000 to get the cost of the records.
    auto json = ParseJsonObject(bytes);
    benchmark::DoNotOptimize(ParseProjectArray(json->GetArray(QStringLiteral("data")), kFirm));
  }
  // Gives a throughput figure that can be compared across the three parsing benchmarks, which all
  // read the same bytes.
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(ParseProjects)->Arg(1000)->Unit(benchmark::kMillisecond);

// The platform JSON tree alone, without the records: the share of ParseProjects that is not ours.
void ParseJsonTree(benchmark::State& state)
{
  const QByteArray bytes = ProjectsReply(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(ParseJsonObject(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(ParseJsonTree)->Arg(1000)->Unit(benchmark::kMillisecond);

void QJsonParse(benchmark::State& state)
{
  const QByteArray bytes = ProjectsReply(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(QJsonParse)->Arg(1000)->Unit(benchmark::kMillisecond);

void GatedFirmList(benchmark::State& state)
{
  if (!Cloud().Ok)
    return state.SkipWithError("no local cloud");
  // The longest turn of the UI thread's queue that ran work, and the longest time per completion
  // within one turn (a turn may run many completions that arrived together; goal: 10 ms each).
  double longestTurnMs = 0, longestPerCompletionMs = 0;
  for (auto _ : state) {
    int done = 0;
    // All calls are issued before the queue is pumped, as a burst within one UI turn. Errors count
    // as done too, so a failed call does not hold up the wait.
    for (int i = 0; i < state.range(0); ++i)
      QuorvelApiClient().Firm().List([&](TObject*, const QList<TAppFirm>&) { ++done; },
                                     [&](TObject*, const TQuorvelApiError&) { ++done; });
    QElapsedTimer all;
    all.start();
    // Pumps by hand rather than with PumpUntil, because each turn has to be timed on its own.
    while (done < state.range(0) && all.elapsed() < 60000) {
      QElapsedTimer turn;
      turn.start();
      const int before = done;
      if (MainQueue::CheckSynchronize(0)) {
        const double ms = double(turn.nsecsElapsed()) / 1e6;
        longestTurnMs = std::max(longestTurnMs, ms);
        // A turn of 12 ms that finishes 4 calls counts as 3 ms each. Turns that finish none are
        // left out, which also avoids dividing by zero.
        if (done > before)
          longestPerCompletionMs = std::max(longestPerCompletionMs, ms / (done - before));
      } else
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // Both counters are the worst case over all iterations of the run, not averages, since the
  // variables live outside the loop.
  state.counters["longest_ui_turn_ms"] = longestTurnMs;
  state.counters["per_completion_ms"] = longestPerCompletionMs;
}
BENCHMARK(GatedFirmList)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

void RawFirmList(benchmark::State& state)
{
  if (!Cloud().Ok)
    return state.SkipWithError("no local cloud");
  THttpClient http;
  for (auto _ : state) {
    int done = 0;
    const int n = static_cast<int>(state.range(0));
    // One check comes first and its callback starts all n GETs together, so the raw side pays for
    // a single check per burst.
    http.ExecuteAsync(Raw(THttpMethod::Get, QStringLiteral("Auth/SessionKontrol")), [&](const THttpResponse&) {
      for (int i = 0; i < n; ++i)
        http.ExecuteAsync(Raw(THttpMethod::Get, QStringLiteral("Firms")), [&](const THttpResponse& r) {
          // The body is parsed here as well, so the comparison is not between a parsed list and
          // bare transport.
          benchmark::DoNotOptimize(ParseJson(r.Body));
          ++done;
        });
    });
    MainQueue::PumpUntil([&] { return done == n; }, 60000, 1);
  }
}
BENCHMARK(RawFirmList)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
