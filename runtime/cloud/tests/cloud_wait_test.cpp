// QvCloudWait: deadlines on the runtime clock, late answers, the one-request guard and the texts.
#include "platform/os/mainqueue.h"
#include "runtime/cloud/cloud_wait.h"
#include "runtime/cloud/runtime_clock.h"
#include "runtime/core/ui_language.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct TQueryResult {
  bool Success = false;
  QString Json;
  QString ErrorMessage;
};

// Shows both halves of a timeout: the wait ends with the prepared result, and an answer that comes
// later still has somewhere to go.
TEST(CloudWait, DeadlineOnTheRuntimeClockThenALateAnswerLandsInTheState) {
  Qv::SetUiLang(QStringLiteral("en"));
  auto clock = std::make_shared<TQvManualClock>();
  TQvClockScope scope(clock);
  // The state starts out holding the timeout result, so a caller whose wait runs out just reads
  // Result and needs no extra branch.
  auto state = MakeCloudWaitState(TQueryResult{false, QStringLiteral("[]"), CloudTimedOutText(TQvCloudCall::Query)});
  std::thread mover([clock] {
    // Real time, to let the wait below read its start first: a jump made before that would not
    // count towards the limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock->Advance(kCloudQueryWaitMs);
  });
  EXPECT_FALSE(QvCloudWait([state] { return state->Done; }, kCloudQueryWaitMs));
  mover.join();
  // A copy, because the late answer below changes the result inside the state.
  const TQueryResult seen = state->Result;
  EXPECT_FALSE(seen.Success);
  EXPECT_EQ(seen.Json, QStringLiteral("[]"));
  EXPECT_EQ(seen.ErrorMessage, QStringLiteral("Cloud query timed out."));
  // the answer comes after the wait: it writes into the state that is still alive
  MainQueue::ForceQueue([state] { state->Done = true; state->Result.Success = true; });
  MainQueue::CheckSynchronize(0);
  EXPECT_TRUE(state->Result.Success);
}

TEST(CloudWait, AnswerQueuedFromAWorkerEndsTheWaitAndTheLastTurnRuns) {
  // Nobody moves this clock, so the 1000 ms can never run out and only the answer can end the
  // wait.
  auto clock = std::make_shared<TQvManualClock>();
  TQvClockScope scope(clock);
  auto state = MakeCloudWaitState(0);
  // The worker only queues the answer; the main thread runs it while it waits. Done and Result are
  // therefore set in one turn, and the wait cannot see one without the other.
  std::thread worker([state] { MainQueue::Queue([state] { state->Done = true; state->Result = 7; }); });
  EXPECT_TRUE(QvCloudWait([state] { return state->Done; }, 1000, kBridgeCloudWaitSliceMs));
  worker.join();
  EXPECT_EQ(state->Result, 7);
  // a zero limit still gives queued work its last turn
  auto late = MakeCloudWaitState(0);
  // Queued before the wait starts, so the result depends on that last turn alone.
  MainQueue::ForceQueue([late] { late->Done = true; });
  EXPECT_TRUE(QvCloudWait([late] { return late->Done; }, 0));
}

// The inner block ends before the last check on purpose: the refused guard is destroyed there, and
// the outer one must still hold the slot.
TEST(CloudWait, OneRequestAtATime) {
  TQvCloudWaitGuard outer;
  ASSERT_TRUE(outer.Acquired());
  EXPECT_TRUE(TQvCloudWaitGuard::Busy());
  {
    TQvCloudWaitGuard nested;
    EXPECT_FALSE(nested.Acquired());
  }
  EXPECT_TRUE(TQvCloudWaitGuard::Busy()) << "a refused guard gives nothing back";
}

// The language is process-wide, so each group of checks sets it first. The texts are looked up at
// the time of the call.
TEST(CloudWait, TextsFollowTheUiLanguage) {
  Qv::SetUiLang(QStringLiteral("tr"));
  EXPECT_EQ(CloudBusyText(), QStringLiteral("Cloud isteği zaten devam ediyor."));
  EXPECT_EQ(CloudEmptyErrorText(TQvCloudCall::Sql), QStringLiteral("SQL sorgu servisi boş hata mesajı döndürdü."));
  Qv::SetUiLang(QStringLiteral("en"));
  EXPECT_EQ(CloudTimedOutText(TQvCloudCall::Param), QStringLiteral("Project parameter timed out."));
  EXPECT_EQ(CloudTimedOutText(TQvCloudCall::Send), QStringLiteral("Request timed out (20s); no response from the server."));
  // A parameter call has no text of its own for an empty error, so callers must be ready for an
  // empty string.
  EXPECT_TRUE(CloudEmptyErrorText(TQvCloudCall::Param).isEmpty());
}

}  // namespace
