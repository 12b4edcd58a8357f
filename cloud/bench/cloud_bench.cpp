// cloud_bench: requests per second and p99 latency of the local cloud over HTTPS with
// 8 keep-alive connections, beside a bare cpp-httplib HTTPS peer that answers 60 fixed bytes
// on the same certificate:
//   - Auth/SessionKontrol (goal: at least half of the bare peer's rate)
//   - Projects/GetProjectsByFirm of a firm with 1,000 projects (goal: 100/s, p99 < 100 ms)
//
//   cloud_bench [seconds per run, default 5]
#include "cloud/server.h"
#include "cloud/service.h"
#include "cloud/tls.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace qvcloud;
using TClock = std::chrono::steady_clock;

namespace {
// The number of threads in Load and of latency vectors, so each connection has a slot of its own.
constexpr int kConnections = 8;
// Sets the seed loop and the banner, while the "(1,000)" in the printed result name is fixed text
// and has to be changed along with it.
constexpr int kProjects = 1000;

// Latencies are in milliseconds. A run without a single request leaves the three figures at 0.
struct TResult {
  double PerSecond = 0;
  double P50 = 0;
  double P99 = 0;
  int Failures = 0;
};

// Runs a closed loop: each thread sends its next request when the previous one has been answered,
// so at most kConnections requests are open at once and a slower server also receives fewer. The
// samples of all threads are merged after the join and sorted for the percentiles.
TResult Load(int port, const std::string& ca, const std::string& method, const std::string& path,
             const std::string& token, const std::string& body, double seconds) {
  // One vector per thread, sized before the threads start, lets them record without a lock. The
  // failure counter is shared and therefore atomic.
  std::vector<std::vector<double>> latencies(kConnections);
  std::atomic<int> failures{0};
  const auto until = TClock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  for (int c = 0; c < kConnections; ++c) {
    // The index is captured by value because the loop changes it while threads run. The rest is
    // captured by reference, which holds because the threads are joined before Load returns.
    threads.emplace_back([&, c] {
      // The client lives as long as its thread, so with keep-alive the cost of the TLS handshake
      // falls on the first request and not on each one.
      httplib::SSLClient client("127.0.0.1", port);
      client.set_ca_cert_path(ca.c_str());
      client.enable_server_certificate_verification(true);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      httplib::Headers headers;
      if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
      // The deadline is tested before a request, so the last one of each thread may finish after
      // it and is still counted.
      while (TClock::now() < until) {
        const auto start = TClock::now();
        auto res = method == "GET" ? client.Get(path.c_str(), headers)
                                   : client.Post(path.c_str(), headers, body, "application/json");
        const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        // No answer at all and any status but 200 both count as failures. Their times are recorded
        // too, so a rate means little unless the failure count is 0.
        if (!res || res->status != 200) ++failures;
        latencies[c].push_back(ms);
      }
    });
  }
  for (auto& t : threads) t.join();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  TResult r;
  r.Failures = failures;
  if (all.empty()) return r;
  r.PerSecond = double(all.size()) / seconds;
  r.P50 = all[all.size() / 2];
  // The index is cut to a whole number: 1000 samples give index 990, 50 samples give 49. The min
  // keeps it inside the vector.
  r.P99 = all[std::min(all.size() - 1, size_t(double(all.size()) * 0.99))];
  return r;
}

void Print(const char* name, const TResult& r) {
  std::printf("%-38s %10.0f req/s   p50 %7.2f ms   p99 %7.2f ms   failures %d\n", name, r.PerSecond, r.P50, r.P99,
              r.Failures);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  // Declared before the service, so the folder is removed after the service that keeps its data
  // there is destroyed.
  QTemporaryDir dir;
  const QString data = dir.path() + QStringLiteral("/data");
  TCloudService service(data);
  {
    // The pointers below point into the tree that seed owns. The block ends their use and frees
    // the tree before any measurement.
    JsonObject seed;
    JsonObject* m = seed.AddArray("members")->AddObject();
    m->AddString("guid", "A0000000-0000-4000-8000-000000000001");
    m->AddString("email", "bench@example.test");
    m->AddString("displayName", "Bench");
    m->AddString("password", "Bench-Pass1");
    JsonObject* f = seed.AddArray("firms")->AddObject();
    f->AddString("guid", "F0000000-0000-4000-8000-00000000000A");
    f->AddString("name", "Bench Firm");
    f->AddArray("members")->AddString("A0000000-0000-4000-8000-000000000001");
    JsonArray* projects = f->AddArray("projects");
    for (int i = 0; i < kProjects; ++i) {
      JsonObject* p = projects->AddObject();
      p->AddString("name", QStringLiteral("Project %1").arg(i));
      JsonArray* params = p->AddArray("params");
      JsonObject* row = params->AddObject();
      row->AddString("moduleName", "PROJECT.SCRIPT");
      row->AddString("paramName", "MAIN");
      row->AddString("valueStr", "WyxCode");
      row->AddString("valueText", "begin\r\n  ShowMessage('x');\r\nend.");
    }
    service.SeedFromJson(seed);
  }
  TServerOptions options;
  // Port 0 lets the system choose a free port, so server.Port() is read only after Bind.
  options.Port = 0;
  options.AdminToken = "bench-admin-token-bench-admin-token";
  options.Tls = EnsureTlsMaterial(data);
  TCloudServer server(service, options);
  server.Bind();
  server.Start();

  httplib::SSLServer bare(options.Tls.ServerPem.toLocal8Bit().constData(), options.Tls.ServerKey.toLocal8Bit().constData());
  const std::string fixed(60, 'x');
  bare.Get(".*", [&](const httplib::Request&, httplib::Response& res) { res.set_content(fixed, "application/json"); });
  bare.set_tcp_nodelay(true);
  // Binding here and listening in the thread makes the port number known before the first client
  // is created.
  const int barePort = bare.bind_to_any_port("127.0.0.1");
  std::thread bareThread([&] { bare.listen_after_bind(); });

  const std::string ca = options.Tls.CaPem.toStdString();
  const std::string token = service.IssueTokenFor("bench@example.test").toStdString();
  std::printf("cloud_bench: %d keep-alive connections, %.1f s per run, %d projects\n", kConnections, seconds, kProjects);
  // The runs follow one another, so they don't compete for the processor, and the bare peer goes
  // first as the yardstick for the session check.
  const TResult peer = Load(barePort, ca, "GET", "/", "", "", seconds);
  Print("bare cpp-httplib HTTPS peer (60 bytes)", peer);
  const TResult session = Load(server.Port(), ca, "GET", "/services/Auth/SessionKontrol", token, "", seconds);
  Print("Auth/SessionKontrol", session);
  const TResult listing = Load(server.Port(), ca, "POST", "/services/Projects/GetProjectsByFirm", token,
                               R"({"firmGuid":"F0000000-0000-4000-8000-00000000000A"})", seconds);
  Print("Projects/GetProjectsByFirm (1,000)", listing);
  {
    // The dispatcher alone, without sockets and TLS.
    TCloudRequest q;
    q.Method = QStringLiteral("POST");
    q.Path = QStringLiteral("/services/Projects/GetProjectsByFirm");
    q.Body = R"({"firmGuid":"F0000000-0000-4000-8000-00000000000A"})";
    q.SetHeader("authorization", "Bearer " + QByteArray::fromStdString(token));
    // One thread calls Handle directly for half the time of a network run. The gap between these
    // times and the listing above shows what sockets, TLS and parallel load add.
    std::vector<double> times;
    size_t bytes = 0;
    const auto until = TClock::now() + std::chrono::duration<double>(seconds / 2);
    while (TClock::now() < until) {
      const auto start = TClock::now();
      bytes = service.Handle(q).Body.size();
      times.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // The rate here comes from the median and not from a count: a median of 4 ms prints as 250
    // req/s.
    std::printf("%-38s %10.0f req/s   p50 %7.2f ms   p99 %7.2f ms   (%zu bytes)\n", "  the same in process, one thread",
                1000.0 / times[times.size() / 2], times[times.size() / 2],
                times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))], bytes);
  }
  // A session rate of 30,000 against 50,000 for the peer prints 60 %. A peer rate of 0 prints 0
  // instead of dividing by it. The goals are only printed; a missed one doesn't change the exit
  // code.
  std::printf("session check: %.0f %% of the bare peer (goal >= 50 %%); listing: %.0f/s (goal >= 100), p99 %.1f ms "
              "(goal < 100)\n",
              peer.PerSecond > 0 ? 100.0 * session.PerSecond / peer.PerSecond : 0.0, listing.PerSecond, listing.P99);
  // Stopping makes listen_after_bind return, which lets the join finish. A thread still joinable
  // at its destruction would terminate the program.
  bare.stop();
  bareThread.join();
  server.Stop();
  return 0;
}
