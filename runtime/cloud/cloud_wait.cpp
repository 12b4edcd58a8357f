/*
 * Makes an asynchronous cloud call look synchronous on the UI thread. The parts fit together in
 * this order: a TQvCloudWaitGuard claims the single wait slot, NewCloudQueryState creates the
 * shared result, CloudQueryOk and CloudQueryError become the service's callbacks, and QvCloudWait
 * pumps the queue until one of them has set Done. The result starts out as a time-out, so a wait
 * that ends without an answer needs no extra handling.
 */
#include "runtime/cloud/cloud_wait.h"

#include "platform/os/mainqueue.h"
#include "runtime/cloud/cloud_texts.h"
#include "runtime/cloud/runtime_clock.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "runtime/core/blocking_wait.h"

#include <QCoreApplication>

namespace {

struct TCallTexts {
  TQvCloudCall Call;
  const char* TimedOut;
  const char* EmptyError;
};

// Entries are found by their Call value, so their order is free. A nullptr marks a call without an
// empty-error text, which CloudEmptyErrorText turns into an empty string.
const TCallTexts kCallTexts[] = {
    {TQvCloudCall::Query, "Cloud query timed out.|Cloud sorgusu zaman aşımına uğradı.",
     "Cloud query service returned an empty error.|Cloud sorgu servisi boş hata mesajı döndürdü."},
    {TQvCloudCall::Post, "Cloud save timed out.|Cloud kayıt işlemi zaman aşımına uğradı.",
     "Cloud save service returned an empty error.|Cloud kayıt servisi boş hata mesajı döndürdü."},
    {TQvCloudCall::Sql, "SQL query timed out.|SQL sorgusu zaman aşımına uğradı.",
     "SQL query service returned an empty error.|SQL sorgu servisi boş hata mesajı döndürdü."},
    {TQvCloudCall::UserData, "Project user data timed out.|Proje kullanıcı bilgisi zaman aşımına uğradı.",
     "Project user service returned an empty error.|Proje kullanıcı servisi boş hata mesajı döndürdü."},
    {TQvCloudCall::Notifications, "Notifications timed out.|Bildirimler alınırken zaman aşımına uğradı.",
     "Notification service returned an empty error.|Bildirim servisi boş hata mesajı döndürdü."},
    {TQvCloudCall::Param, "Project parameter timed out.|Proje parametresi zaman aşımına uğradı.", nullptr},
    {TQvCloudCall::Send,
     "Request timed out (20s); no response from the server.|İstek zaman aşımına uğradı (20sn) - sunucudan yanıt alınamadı.",
     nullptr},
    {TQvCloudCall::Mail,
     "Request timed out (20s); no response from the server.|İstek zaman aşımına uğradı (20sn) - sunucudan yanıt alınamadı.",
     nullptr},
};

const TCallTexts* Find(TQvCloudCall call) {
  for (const TCallTexts& t : kCallTexts)
    if (t.Call == call)
      return &t;
  return nullptr;
}

int GCloudWaitDepth = 0;  // UI thread only

}  // namespace

QString CloudTimedOutText(TQvCloudCall call) {
  const TCallTexts* t = Find(call);
  return t && t->TimedOut ? CloudText(t->TimedOut) : QString();
}

QString CloudEmptyErrorText(TQvCloudCall call) {
  const TCallTexts* t = Find(call);
  return t && t->EmptyError ? CloudText(t->EmptyError) : QString();
}

QString CloudBusyText() { return CloudText("A cloud request is already in progress.|Cloud isteği zaten devam ediyor."); }

QString CloudServerEmptyErrorText() { return CloudText("The server returned an empty error.|Sunucu boş hata yanıtı döndürdü."); }

bool QvCloudWait(const std::function<bool()>& done, int timeoutMs, int sliceMs) {
  TQvBlockingWaitScope scope;
  // A negative time-out counts as 0: the loop is skipped, but the queue still gets its last turn.
  // The deadline is tested only between slices, so a long-running handler can push the return past
  // it.
  const qint64 deadline = TQvRuntimeClock::NowMs() + qMax(0, timeoutMs);
  while (!QvStopRequested() && !done() && TQvRuntimeClock::NowMs() < deadline) {
    MainQueue::CheckSynchronize(sliceMs);
    // Without an application object there are no Qt events to process, and the queue alone drives
    // the wait.
    if (QCoreApplication::instance())
      QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
  }
  // An answer already queued when the deadline passes is still delivered here, so it counts as
  // done instead of timed out.
  MainQueue::CheckSynchronize(0);
  // A stop request ends the wait as a timeout would.
  return !QvStopRequested() && done();
}

// Only the guard that finds the depth at 0 takes the slot. A nested one gets FAcquired false and
// its destructor leaves the depth alone, so the outer wait stays marked busy until its own guard
// goes.
TQvCloudWaitGuard::TQvCloudWaitGuard() : FAcquired(GCloudWaitDepth == 0) {
  if (FAcquired)
    GCloudWaitDepth = 1;
}

TQvCloudWaitGuard::~TQvCloudWaitGuard() {
  if (FAcquired && GCloudWaitDepth > 0)
    --GCloudWaitDepth;
}

bool TQvCloudWaitGuard::Busy() { return GCloudWaitDepth > 0; }

TQvCloudQueryResult CloudBusyResult() {
  TQvCloudQueryResult r;
  r.Json = QStringLiteral("[]");
  r.ErrorMessage = CloudBusyText();
  return r;
}

// The time-out text is stored up front and stands until a callback replaces it.
TQvCloudQueryState NewCloudQueryState(TQvCloudCall call, const QString& json) {
  TQvCloudQueryResult initial;
  initial.Json = json;
  initial.ErrorMessage = CloudTimedOutText(call);
  return MakeCloudWaitState(initial);
}

// The closure holds its own reference to the state, which keeps it alive for as long as the
// service keeps the callback. The old time-out text must be cleared here, or a success would still
// carry an error.
std::function<void(const QString&)> CloudQueryOk(const TQvCloudQueryState& state) {
  return [state](const QString& json) {
    state->Result.Success = true;
    state->Result.Json = json;
    state->Result.ErrorMessage.clear();
    state->Done = true;
  };
}

// Json keeps the text given to NewCloudQueryState, so after an error the caller still reads that
// starting value.
std::function<void(const QString&)> CloudQueryError(const TQvCloudQueryState& state, TQvCloudCall call) {
  return [state, call](const QString& message) {
    state->Result.Success = false;
    state->Result.ErrorMessage = message.trimmed().isEmpty() ? CloudEmptyErrorText(call) : message;
    state->Done = true;
  };
}
