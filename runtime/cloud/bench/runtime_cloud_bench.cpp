// runtime_cloud_bench [calls]: FetchList through TApiClient against a local cloud, beside the same
// requests from four raw THttpClient threads. Prints time, rate and the service's peak in flight.
#include "cloud/testing/localcloud.h"
#include "platform/os/mainqueue.h"
#include "runtime/cloud/api_client.h"
#include "runtime/cloud/app_config.h"
#include "runtime/cloud/app_session.h"
#include "runtime/cloud/cloud_data_service.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const QString kFirm = QStringLiteral("F0000000-0000-4000-8000-00000000000A");
const QString kProject = QStringLiteral("P0000000-0000-4000-8000-0000000000A1");

// Written by hand to match the body FetchList builds when both filters are empty: the same four
// fields in the same order. A field added there has to be added here too, or the two rates no
// longer compare equal requests.
QByteArray ListBody() {
  return QStringLiteral(R"({"FirmGuid":"%1","ProjectGuid":"%2","FilterGuid":"","FilterStr":""})").arg(kFirm, kProject).toUtf8();
}

}  // namespace

int main(int argc, char** argv) {
  // atoi yields 0 for text that is no number, and the floor of 1 lifts that and negative counts,
  // so "abc" runs one call; no argument runs 1000.
  const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
  QTemporaryDir home;
  // Set before the runtime code below runs, so that documents and configuration resolve inside the
  // temporary folder, which QTemporaryDir removes on exit.
  qputenv("QUORVEL_DOCUMENTS_DIR", (home.path() + QStringLiteral("/documents")).toUtf8());
  qputenv("QUORVEL_CONFIG_DIR", (home.path() + QStringLiteral("/config")).toUtf8());
  MainQueue::SetMainThread();
  qvcloud::TLocalCloud cloud;
  if (!cloud.Start(QStringLiteral(QV_SEED_FILE))) {
    std::fprintf(stderr, "local cloud did not start: %s\n", qPrintable(cloud.Error()));
    return 1;
  }
  GServiceBaseUrl = cloud.BaseUrl();
  const QString token = cloud.Token(QStringLiteral("alice@example.test"));
  SetSessionToken(token);

  // Through the runtime: FetchList, callbacks on the main queue.
  cloud.ClearRequests();
  // Plain ints suffice because the callbacks run on this thread, inside PumpUntil. A failed call
  // raises done as well, otherwise one error would keep the pump waiting until its 300000 ms
  // limit.
  int done = 0, failed = 0;
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < calls; ++i)
    TCloudDataService::FetchList(2, kFirm, kProject, QString(), QString(), [&](const QString&) { ++done; },
                                 [&](const QString&) { ++done; ++failed; });
  MainQueue::PumpUntil([&] { return done == calls; }, 300000, 10);
  const qint64 runtimeMs = timer.elapsed();
  // Read before the second ClearRequests, so the peak belongs to the FetchList run alone; -1 is
  // printed when there is no log.
  auto log = cloud.Requests();
  const qint64 peak = log ? log->GetInteger(QStringLiteral("peakInFlight")) : -1;

  // Raw: four threads, one client each.
  cloud.ClearRequests();
  // A shared ticket counter splits the work: with 10 calls the tickets 0 to 9 each send one
  // request, then each thread draws one ticket of 10 or more and stops.
  std::atomic<int> next{0}, rawFailed{0};
  timer.restart();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      THttpClient client;
      client.SetConnectTimeout(kApiConnectTimeoutMs);
      client.SetResponseTimeout(kApiResponseTimeoutMs);
      THttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}};
      while (next.fetch_add(1) < calls)
        if (!client.Post(cloud.Url(QStringLiteral("Products/listoff")), ListBody(), QStringLiteral("application/json"), headers).IsSuccess())
          ++rawFailed;
    });
  for (auto& t : threads)
    t.join();
  const qint64 rawMs = timer.elapsed();

  // The floor of 1 ms avoids dividing by zero on a very short run. 1000 calls in 2500 ms give
  // 400/s; against a raw 500/s the last line prints 80 %.
  const double runtimeRate = calls * 1000.0 / std::max<qint64>(1, runtimeMs);
  const double rawRate = calls * 1000.0 / std::max<qint64>(1, rawMs);
  std::printf("FetchList via TApiClient: %d calls in %lld ms (%.0f/s), %d failed, peak in flight %lld\n", calls,
              static_cast<long long>(runtimeMs), runtimeRate, failed, static_cast<long long>(peak));
  std::printf("raw THttpClient x4:       %d calls in %lld ms (%.0f/s), %d failed\n", calls, static_cast<long long>(rawMs),
              rawRate, rawFailed.load());
  std::printf("runtime / raw rate: %.0f %% (goal: at least 70 %%)\n", 100.0 * runtimeRate / rawRate);
  TApiClient::Shutdown(2000);
  ClearAppSession();
  return 0;
}
