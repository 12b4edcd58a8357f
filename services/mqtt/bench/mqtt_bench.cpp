// MQTT client against Mosquitto's own tools, both on one local broker (not part of the test
// run): build/fast/services/mqtt/qv_services_mqtt_bench
//
//   PublishOurs/<qos>/<n>/<version>  N publishes of 100 bytes through TqvMQTTClient (MQTT 5 or 3.1.1)
//   PublishTool/<qos>/<n>            the same N lines through `mosquitto_pub -l`
//   both until `mosquitto_sub -C N` has received all of them (messages/s as a counter);
//   RoundTrip/ours          publish and wait for the echo on the UI thread (p50 in µs).
#include "services/mqtt/mqtt_client.h"

#include "platform/os/childprocess.h"
#include "platform/os/mainqueue.h"
#include "services/tests/peers/mosquitto_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The broker is started on first use and then shared by all benchmarks. The same step makes the
// calling thread the main one, which the queue pumping below relies on. A failed start is printed,
// and the object is returned all the same.
qvpeers::TMosquittoPeer& Broker() {
  static qvpeers::TMosquittoPeer* broker = [] {
    MainQueue::SetMainThread();
    auto* b = new qvpeers::TMosquittoPeer;
    if (!b->Start()) std::fprintf(stderr, "broker: %s\n", qPrintable(b->Error()));
    return b;
  }();
  return *broker;
}

const QByteArray kPayload(100, 'x');

// A mosquitto_sub that exits after `count` messages; true once it is subscribed.
bool StartSubscriber(qvpeers::TSpawned& sub, const QString& topic, int count, int qos, const QString& out) {
  QString error;
  // The broker's log tells when the subscription is in place. Matches already there are counted
  // first, so only a new line ends the wait, which lasts at most 500 x 10 ms = 5 s.
  const qsizetype before = Broker().Log().count(QStringLiteral("\t") + topic + QStringLiteral(" (QoS"));
  if (!sub.Start({FindExecutable(QStringLiteral("mosquitto_sub")), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                  QStringLiteral("-p"), QString::number(Broker().Port()), QStringLiteral("-t"), topic, QStringLiteral("-q"),
                  QString::number(qos), QStringLiteral("-C"), QString::number(count)},
                 out, error))
    return false;
  for (int i = 0; i < 500; ++i) {
    if (Broker().Log().count(QStringLiteral("\t") + topic + QStringLiteral(" (QoS")) > before) return true;
    QThread::msleep(10);
  }
  return false;
}

// Keeps pumping the main queue while it waits, so that work the client hands to this thread still
// runs. False when the process outlives ms.
bool WaitForExit(qvpeers::TSpawned& sub, int ms) {
  QElapsedTimer t;
  t.start();
  while (sub.IsRunning()) {
    if (t.elapsed() > ms) return false;
    MainQueue::CheckSynchronize(1);
  }
  return true;
}

void PublishOurs(benchmark::State& state) {
  const int qos = int(state.range(0));
  const int count = int(state.range(1));
  TqvMQTTClient c;
  c.MqttVersion = int(state.range(2));
  c.BrokerHost = QStringLiteral("127.0.0.1");
  c.Port = Broker().Port();
  c.Connect();
  // Connecting completes in the background, so the queue is pumped until it is done, for up to 10
  // s. It happens before the loop and is not part of the measured time.
  MainQueue::PumpUntil([&] { return c.Connected(); }, 10000, 5);
  QTemporaryDir dir;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qvpeers::TSpawned sub;
    // A topic of its own for each round keeps messages and log lines of an earlier round from
    // being counted.
    const QString topic = QStringLiteral("bench/ours/%1/%2").arg(qos).arg(round++);
    if (!StartSubscriber(sub, topic, count, qos, dir.filePath(QStringLiteral("sub.txt")))) {
      state.SkipWithError("subscriber did not start");
      return;
    }
    // The clock runs only from here, leaving out the start of the subscriber.
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) c.PublishRaw(topic, kPayload, qos, false, "Publish");
    // The subscriber exits after its last message, so its exit marks full delivery. A lost message
    // shows up as this wait running out.
    if (!WaitForExit(sub, 60000)) {
      std::fprintf(stderr, "not all arrived within 60 s (connected %d, last error '%s')\n", int(c.Connected()),
                   qPrintable(c.LastError()));
      state.SkipWithError("messages lost");
      break;
    }
  }
  // All messages of the run divided by the measured time: 3 rounds of 100000 make 300000.
  state.counters["msgs/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void PublishTool(benchmark::State& state) {
  const int qos = int(state.range(0));
  const int count = int(state.range(1));
  QTemporaryDir dir;
  const QString lines = dir.filePath(QStringLiteral("lines.txt"));
  {
    // The inner block closes the file, and so flushes it, before the tool reads it. The payload
    // holds no line break, so each line is exactly one message.
    QFile f(lines);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < count; ++i) f.write(kPayload + '\n');
  }
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qvpeers::TSpawned sub;
    const QString topic = QStringLiteral("bench/tool/%1/%2").arg(qos).arg(round++);
    if (!StartSubscriber(sub, topic, count, qos, dir.filePath(QStringLiteral("sub.txt")))) {
      state.SkipWithError("subscriber did not start");
      return;
    }
    state.ResumeTiming();
    // The shell is needed for the "<" redirection. Starting the processes and connecting fall
    // within the measured time here, while PublishOurs connects beforehand.
    RunProcess(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), QStringLiteral("mosquitto_pub -h 127.0.0.1 -p %1 -t %2 -q %3 -l < %4")
                                          .arg(Broker().Port()).arg(topic).arg(qos).arg(lines)},
               QString(), 120000);
    if (!WaitForExit(sub, 120000)) {
      state.SkipWithError("messages lost");
      break;
    }
  }
  state.counters["msgs/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void RoundTripOurs(benchmark::State& state) {
  TqvMQTTClient c;
  c.BrokerHost = QStringLiteral("127.0.0.1");
  c.Port = Broker().Port();
  int received = 0;
  // Called as the loop below pumps the main queue, so the counter is changed and read on the same
  // thread.
  c.MessageListener = [&](const QString&, const QByteArray&) { ++received; };
  c.Connect();
  MainQueue::PumpUntil([&] { return c.Connected(); }, 10000, 5);
  c.Subscribe(QStringLiteral("bench/rt"), 0);
  // A publish that reaches the broker before the subscription gets no echo, and the loop below
  // waits for one; the pause gives the subscription time to take effect.
  QThread::msleep(200);
  std::vector<double> us;
  for (auto _ : state) {
    // Worked out before publishing, so an echo that arrives quickly is still counted as this
    // round's.
    const int want = received + 1;
    QElapsedTimer t;
    t.start();
    c.PublishRaw(QStringLiteral("bench/rt"), kPayload, 0, false, "Publish");
    while (received < want) MainQueue::CheckSynchronize(1);
    us.push_back(double(t.nsecsElapsed()) / 1000.0);
  }
  std::sort(us.begin(), us.end());
  // The middle of the sorted times; with 1000 samples this is index 500, the upper of the two
  // middle ones.
  if (!us.empty()) state.counters["p50_us"] = us[us.size() / 2];
}

}  // namespace

// The arguments are QoS, message count and protocol version, so {1, 10000, 4} is QoS 1 with 10000
// messages over MQTT 3.1.1. Real time is used because much of the work is done in other processes,
// which this thread's CPU time would miss.
BENCHMARK(PublishOurs)->Args({0, 100000, 5})->Args({1, 10000, 5})->Args({0, 100000, 4})->Args({1, 10000, 4})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PublishTool)->Args({0, 100000})->Args({1, 10000})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// The fixed number of iterations gives the median the same number of samples in every run.
BENCHMARK(RoundTripOurs)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
