// Debug channel round trips between two processes: the IDE's end here sends continue, the
// runner's end (qv_runlink_peer) parses it and answers a paused event, which is parsed here on the
// main thread. Beside it, a bare echo of the same bytes over the same kind of socket. Latencies
// are reported as p50 and p99 counters (microseconds).
#include "ide/model/runlink/debugipc.h"
#include "ide/model/runlink/debugmessages.h"
#include "platform/os/localchannel.h"
#include "platform/os/mainqueue.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The process-wide setup of both benchmarks: sockets go to a temporary folder, and the benchmark's
// thread becomes the main thread that runs queued callbacks.
struct Env {
  Env()
  {
    qputenv("QUORVEL_RUNTIME_DIR", dir.path().toUtf8());
    MainQueue::SetMainThread();
  }
  QTemporaryDir dir;
};

Env& TheEnv()
{
  // Built on the first call and kept until the program ends, so repeated runs of the benchmarks
  // share one folder.
  static Env env;
  return env;
}

// Sorts the samples in place and reads the percentiles by index: 10000 samples give index 5000 for
// p50 and 9900 for p99. With no samples, as after a failed start, no counters are set.
void Report(benchmark::State& state, std::vector<double>& us)
{
  if (us.empty())
    return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

TQvDebugState PausedState(int watches)
{
  TQvDebugState s;
  s.UnitName = QStringLiteral("Main");
  s.Line = 4;
  s.Stack.append({QStringLiteral("Main"), 4, QStringLiteral("Button1Click")});
  for (int i = 0; i < watches; ++i)
    s.Watches.append({QStringLiteral("w%1").arg(i), QStringLiteral("'value %1'").arg(i), QString()});
  return s;
}

void BM_DebugRoundTrip(benchmark::State& state)
{
  TheEnv();
  const int watches = int(state.range(0));
  const QString name = TIDEDebugIpc::NewPipeName();
  TIDEDebugIpc ipc;
  int received = 0;
  TQvDebugState last;
  // Every line counts as received, including the peer's first one. The callback runs on this
  // thread out of the main queue, so parsing the state is part of the measured time and received
  // needs no lock.
  ipc.StartServer(name, [&](const QString& line) {
    QString kind;
    if (auto m = ParseDebugMessage(line, kind); m && kind == QLatin1String("paused"))
      last = ParseDebugState(*m);
    ++received;
  });
  QProcess peer;
  peer.start(QStringLiteral(QV_RUNLINK_PEER), {QStringLiteral("bench"), name, QString::number(watches)});
  peer.waitForStarted(5000);
  // The process id is known only once the process has started, so it is set after the server is
  // already listening.
  ipc.SetExpectedPeer(peer.processId());  // the server keeps only the process it started
  if (!MainQueue::PumpUntil([&] { return received > 0; }, 10000, 1)) {  // ready
    state.SkipWithError("the peer did not connect");
    ipc.Stop();
    return;
  }
  std::vector<double> us;
  for (auto _ : state) {
    const int want = received + 1;
    const auto t0 = Clock::now();
    ipc.Send(DebugCmdContinue());
    // CheckSynchronize runs the queued callback that raises received. The check on Connected ends
    // the wait when the channel breaks, where the loop would otherwise spin for good.
    while (received < want && ipc.Connected())
      MainQueue::CheckSynchronize(100);
    if (received < want) {
      state.SkipWithError("the channel ended");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  // Uses the parsed state, so the compiler cannot drop the parsing as dead work.
  benchmark::DoNotOptimize(last.Watches.size());
  ipc.Send(QStringLiteral("{\"cmd\":\"quit\"}"));
  peer.waitForFinished(5000);
  ipc.Stop();
  Report(state, us);
}
BENCHMARK(BM_DebugRoundTrip)->Arg(2)->Arg(64)->Iterations(10000)->UseRealTime();

void BM_BareSocketEcho(benchmark::State& state)
{
  TheEnv();
  const QString name = TIDEDebugIpc::NewPipeName();
  // Send ends its lines with the same two characters, so the echo carries a complete line.
  const QByteArray bytes = (DebugEventPaused(PausedState(int(state.range(0)))) + QStringLiteral("\r\n")).toUtf8();
  TLocalChannel server;
  server.Listen(name);
  QProcess peer;
  peer.start(QStringLiteral(QV_RUNLINK_PEER), {QStringLiteral("echo"), name});
  peer.waitForStarted(5000);
  server.Accept(10000);
  std::vector<double> us;
  QByteArray buf(int(bytes.size()) + 65536, Qt::Uninitialized);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    server.Write(bytes);
    qint64 got = 0;
    // A stream socket may hand the bytes back in pieces, so reading goes on until as many have
    // come as were sent.
    while (got < bytes.size()) {
      const qint64 n = server.Read(buf.data(), buf.size());
      if (n <= 0)
        break;
      got += n;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  server.Close();
  peer.waitForFinished(5000);
  Report(state, us);
}
BENCHMARK(BM_BareSocketEcho)->Arg(2)->Arg(64)->Iterations(10000)->UseRealTime();

} // namespace
