// Asynchronous HTTP calls: completion on the UI thread through MainQueue, exactly once.
#include "platform/net/httpclient.h"
#include "platform/net/tests/https_peer.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace HttpsPeer;

namespace {

THttpRequest Req(THttpMethod method, const QString& url)
{
  THttpRequest r;
  r.Method = method;
  r.Url = url;
  return r;
}

// Holds a worker thread in its exit: a thread-local object made on the worker blocks in its
// destructor until the test opens the gate.
struct ExitGate {
  // Guards both flags below; `cv` is signalled once `open` has been set.
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  bool exited = false;
};

ExitGate& Gate()
{
  // One gate for the whole process. Nothing closes it again, so once opened it lets later exits
  // pass without waiting.
  static ExitGate gate;
  return gate;
}

struct HeldExit {
  ~HeldExit()
  {
    ExitGate& g = Gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    // With the predicate the wait ends at once when the gate is already open, so it does not
    // matter whether the opener or the exiting thread comes first.
    g.cv.wait(lock, [&] { return g.open; });
    // Written under the lock and after the wait, so a reader that sees true under the same mutex
    // knows this destructor got past the gate.
    g.exited = true;
  }
};

// Takes the answer body on the worker thread and ties that thread's exit to the gate.
class TExitHoldingStream : public TMemoryStream {
public:
  qint64 Write(const void* buffer, qint64 count) override
  {
    // Constructed when a thread first gets here and destroyed when that thread exits. Several
    // writes on one thread share a single object, so the exit is held once.
    thread_local HeldExit held;
    (void)held;
    return TMemoryStream::Write(buffer, count);
  }
};

} // namespace

TEST(HttpAsync, CompletionRunsOnceOnTheUiThreadNeverOnTheCallingStack)
{
  REQUIRE_PEER();
  ASSERT_TRUE(MainQueue::IsMainThread());
  const std::thread::id ui = std::this_thread::get_id();
  int calls = 0;
  std::thread::id ranOn;
  THttpResponse got;
  auto call = THttpClient().ExecuteAsync(Req(THttpMethod::Get, Url("/status/201")),
                                         [&](const THttpResponse& r) {
                                           ++calls;
                                           ranOn = std::this_thread::get_id();
                                           got = r;
                                         });
  // Nothing has pumped the main queue yet, so a count above 0 would mean the handler ran outside
  // it.
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
  EXPECT_EQ(ranOn, ui);
  EXPECT_EQ(got.StatusCode, 201);
  EXPECT_EQ(got.Body, "status 201");
  EXPECT_TRUE(call->IsFinished());
  // Lets the workers end and then empties the queue, so that a second completion would be counted
  // before the last check.
  THttpClient::WaitForAsyncIdle(5000);
  while (MainQueue::CheckSynchronize(50)) {
  }
  EXPECT_EQ(calls, 1);
}

TEST(HttpAsync, CompletionIsQueuedWhenStartedFromAWorker)
{
  REQUIRE_PEER();
  int calls = 0;
  bool onUi = false;
  std::thread worker([&] {
    THttpClient().ExecuteAsync(Req(THttpMethod::Get, Url("/echo")), [&](const THttpResponse& r) {
      onUi = MainQueue::IsMainThread() && r.StatusCode == 200;
      ++calls;
    });
  });
  // The starting thread is gone before the queue is pumped, so the completion cannot depend on it.
  // `calls` and `onUi` need no lock because the handler is expected on this thread.
  worker.join();
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
  EXPECT_TRUE(onUi);
}

TEST(HttpAsync, TransportFailuresArriveAsStatusZeroNotExceptions)
{
  REQUIRE_PEER();
  THttpResponse refused, badCert;
  int calls = 0;
  THttpClient client;
  client.ExecuteAsync(Req(THttpMethod::Get, RefusedUrl("/")), [&](const THttpResponse& r) {
    refused = r;
    ++calls;
  });
  client.ExecuteAsync(Req(THttpMethod::Get, BadCaUrl("/")), [&](const THttpResponse& r) {
    badCert = r;
    ++calls;
  });
  // Waits for both handlers, in whichever order the two failures arrive.
  ASSERT_TRUE(PumpUntil([&] { return calls == 2; }));
  EXPECT_EQ(refused.StatusCode, 0);
  EXPECT_FALSE(refused.ErrorMessage.isEmpty());
  EXPECT_EQ(badCert.StatusCode, 0);
  EXPECT_FALSE(badCert.ErrorMessage.isEmpty());
}

TEST(HttpAsync, ManyConcurrentCallsEachCompleteOnce)
{
  REQUIRE_PEER();
  const int n = 24;
  // One counter per call: a plain total of 24 would also be reached if one call completed twice
  // and another never did.
  std::vector<int> seen(n, 0);
  int ok = 0;
  THttpClient client;
  for (int i = 0; i < n; ++i) {
    THttpRequest req = Req(THttpMethod::Post, Url("/echo"));
    req.Body = QByteArray::number(i);
    // `i` is captured by value because the loop has moved on by the time the handler runs.
    client.ExecuteAsync(req, [&, i](const THttpResponse& r) {
      ++seen[i];
      // The closing quote matters: for i = 1 the search text ends in "1" plus a quote, which the
      // echo of 12 does not contain. This ties each answer to its own request.
      if (r.StatusCode == 200 && r.Body.contains(QByteArray("\"body\": \"" + QByteArray::number(i) + "\"")))
        ++ok;
    });
  }
  ASSERT_TRUE(PumpUntil([&] { return std::count(seen.begin(), seen.end(), 1) == n; }, 20000));
  // A late duplicate would raise its counter to 2 and bring the count of ones below 24 in the last
  // check.
  THttpClient::WaitForAsyncIdle(5000);
  while (MainQueue::CheckSynchronize(50)) {
  }
  EXPECT_EQ(ok, n);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n);
}

TEST(HttpAsync, OwnerGoneDropsTheCompletionAndAbortsTheTransfer)
{
  REQUIRE_PEER();
  bool ran = false;
  // Only the lifetime of this object matters, not its value. The call must not keep it alive, or
  // the reset below would have no effect.
  auto owner = std::make_shared<int>(1);
  QElapsedTimer t;
  t.start();
  auto call = THttpClient().ExecuteAsync(Req(THttpMethod::Get, Url("/delay/5000")),
                                         [&](const THttpResponse&) { ran = true; }, owner);
  owner.reset();
  ASSERT_TRUE(THttpClient::WaitForAsyncIdle(4000));
  // The route is asked for a delay of 5000, so ending below 4000 shows that the transfer was cut
  // short and not waited out.
  EXPECT_LT(t.elapsed(), 4000);
  while (MainQueue::CheckSynchronize(50)) {
  }
  EXPECT_FALSE(ran);
  // A dropped completion still leaves the call finished, so `IsFinished` alone does not tell that
  // the handler ran.
  EXPECT_TRUE(call->IsFinished());
}

TEST(HttpAsync, CancelStillCompletesOnceWithTheReason)
{
  REQUIRE_PEER();
  THttpResponse got;
  int calls = 0;
  auto call = THttpClient().ExecuteAsync(Req(THttpMethod::Get, Url("/delay/5000")),
                                         [&](const THttpResponse& r) {
                                           got = r;
                                           ++calls;
                                         });
  // May reach the worker before or during its transfer; the outcome checked below has to be the
  // same for both.
  call->Cancel();
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }, 4000));
  EXPECT_EQ(got.StatusCode, 0);
  EXPECT_EQ(got.ErrorMessage, "Request cancelled");
}

TEST(HttpAsync, RemovedQueuedCompletionRunsNeverAndCheckSynchronizeRunsOnlyQueuedWork)
{
  REQUIRE_PEER();
  bool ran = false;
  auto call = THttpClient().ExecuteAsync(Req(THttpMethod::Get, Url("/echo")),
                                         [&](const THttpResponse&) { ran = true; });
  // Waits for the workers without running the queue, which leaves the completion pending for the
  // checks below.
  ASSERT_TRUE(THttpClient::WaitForAsyncIdle(5000));
  // The answer is waiting in the queue, not delivered behind our back.
  EXPECT_FALSE(ran);
  EXPECT_GE(MainQueue::PendingCount(), 1);
  // Queued work is found by the address of the call object, so `call` has to be held until here.
  MainQueue::RemoveQueuedEvents(call.get());
  while (MainQueue::CheckSynchronize(50)) {
  }
  EXPECT_FALSE(ran);
}

TEST(HttpAsync, WaitForAsyncIdleReturnsOnlyOnceTheWorkerThreadHasEnded)
{
  REQUIRE_PEER();
  THttpRequest req = Req(THttpMethod::Get, Url("/status/200"));
  // Shared with the request, so the test can still read the bytes after the exchange.
  auto sink = std::make_shared<TExitHoldingStream>();
  req.ResponseStream = sink;
  int status = -1;
  auto call = THttpClient().ExecuteAsync(req, [&](const THttpResponse& r) { status = r.StatusCode; });
  // The answer is delivered while the worker's thread is still held in its exit.
  ASSERT_TRUE(PumpUntil([&] { return call->IsFinished(); }));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(sink->Bytes(), "status 200");
  // Another thread lets the worker's exit go on; the wait must cover that exit.
  std::thread opener([] {
    {
      std::lock_guard<std::mutex> lock(Gate().mutex);
      Gate().open = true;
    }
    Gate().cv.notify_all();
  });
  // EXPECT and not ASSERT: a failed ASSERT would leave the test before `opener.join()`, and
  // destroying a joinable thread ends the process.
  EXPECT_TRUE(THttpClient::WaitForAsyncIdle(5000));
  {
    std::lock_guard<std::mutex> lock(Gate().mutex);
    EXPECT_TRUE(Gate().exited);  // the thread's exit was over before the wait returned
  }
  EXPECT_EQ(THttpClient::AsyncInFlight(), 0);
  opener.join();
}
