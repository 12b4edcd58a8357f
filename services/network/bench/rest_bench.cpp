// The REST object against curl, both on one local echo stub (not part of the test run):
// build/fast/services/network/qv_services_network_bench
//
//   RestSequential       N sequential 1 KiB GETs through TQVRest::Execute
//   CurlSequential       the same N addresses through one `curl -K` list
//   RestParallel8        N GETs with 8 TQVRest objects in flight (ExecuteAsync)
//   CurlParallel8        `curl --parallel --parallel-max 8` over the same list
#include "services/network/rest.h"

#include "platform/os/childprocess.h"
#include "platform/os/mainqueue.h"
#include "services/tests/peers/service_stub_peer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRequests = 10000;

// The stub starts at the first call, and later calls share it. It is never deleted, so it serves
// all benchmarks until the process ends.
qvpeers::TServiceStubPeer& Stub() {
  static qvpeers::TServiceStubPeer* stub = [] {
    MainQueue::SetMainThread();
    auto* s = new qvpeers::TServiceStubPeer;
    s->Start(QStringLiteral("echo"));
    return s;
  }();
  return *stub;
}

QString Url() { return Stub().Url(QStringLiteral("/bytes/1024")); }

void RestSequential(benchmark::State& state) {
  // One object serves all requests, and it is set up before the timed loop.
  TQVRest r;
  r.SetBaseURL(Url());
  for (auto _ : state)
    for (int i = 0; i < kRequests; ++i) r.Execute();
  // kIsRate divides the total by the elapsed time: 10000 requests in 2 seconds show as 5000.
  state.counters["req/s"] = benchmark::Counter(double(kRequests) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Each address gets an output line of its own, since curl pairs them one to one and would print
// the remaining bodies. The file is flushed and closed when f goes out of scope, before curl reads
// it. The caller's dir must outlive the run, because it deletes the file.
QString CurlConfig(QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("curl.cfg"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  for (int i = 0; i < kRequests; ++i) f.write("url = \"" + Url().toUtf8() + "\"\noutput = \"/dev/null\"\n");
  return path;
}

void CurlSequential(benchmark::State& state) {
  QTemporaryDir dir;
  const QString cfg = CurlConfig(dir);
  // One process fetches the whole list, so curl's start-up is counted once and not per request.
  // The limit is 300 seconds.
  for (auto _ : state) RunProcess(QStringLiteral("/usr/bin/curl"), {QStringLiteral("-s"), QStringLiteral("-K"), cfg}, QString(), 300000);
  state.counters["req/s"] = benchmark::Counter(double(kRequests) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void RestParallel8(benchmark::State& state) {
  std::vector<std::unique_ptr<TQVRest>> pool;
  for (int i = 0; i < 8; ++i) {
    pool.push_back(std::make_unique<TQVRest>());
    pool.back()->SetBaseURL(Url());
  }
  for (auto _ : state) {
    int started = 0, done = 0;
    // Starts one request unless all have been started. Each completion leads to at most one new
    // start, so no more than 8 are in flight. Near the end the calls do nothing while done catches
    // up with started.
    std::function<void(TQVRest&)> next = [&](TQVRest& r) {
      if (started >= kRequests) return;
      ++started;
      r.ExecuteAsync();
    };
    struct TCtx {
      int* Done;
      std::function<void(TQVRest&)>* Next;
      TQVRest* Rest;
    };
    // Sized at once, because the events keep pointers to the elements and growth would move them.
    std::vector<TCtx> ctx(8);
    for (int i = 0; i < 8; ++i) {
      ctx[size_t(i)] = {&done, &next, pool[size_t(i)].get()};
      pool[size_t(i)]->OnCompleted = TNotifyEvent::Make(&ctx[size_t(i)], [](void* data, TObject*) {
        auto* c = static_cast<TCtx*>(data);
        ++*c->Done;
        // The next start is queued and not called here, so ExecuteAsync does not run inside the
        // object's own completion event.
        MainQueue::ForceQueue([c] { (*c->Next)(*c->Rest); });
      });
      // The handler has to be in place before the first request starts, or its completion would
      // not be counted.
      next(*pool[size_t(i)]);
    }
    MainQueue::PumpUntil([&] { return done >= kRequests; }, 300000, 1);
  }
  state.counters["req/s"] = benchmark::Counter(double(kRequests) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void CurlParallel8(benchmark::State& state) {
  QTemporaryDir dir;
  const QString cfg = CurlConfig(dir);
  for (auto _ : state)
    RunProcess(QStringLiteral("/usr/bin/curl"),
               {QStringLiteral("-s"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"), QStringLiteral("8"),
                QStringLiteral("-K"), cfg},
               QString(), 300000);
  state.counters["req/s"] = benchmark::Counter(double(kRequests) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// One iteration is enough because each already makes 10000 requests. Real time is needed for a
// fair comparison: curl works in a child process, whose CPU time does not count as this one's.
BENCHMARK(RestSequential)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(CurlSequential)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(RestParallel8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(CurlParallel8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
