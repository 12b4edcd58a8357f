/*
 * Carries text lines between the IDE and the runner over a local channel, as server or as client.
 * A worker thread waits for the peer, cuts the incoming bytes into lines and queues each one for
 * the main thread, where the callback runs. Send writes from the caller's thread under a lock. The
 * callbacks live in a shared sink that queued calls hold weakly, so a call that comes up after
 * Stop finds nothing to do. Starting either role stops the previous use first.
 */
#include "ide/model/runlink/debugipc.h"

#include "platform/os/mainqueue.h"

#include <QUuid>

#include <chrono>
#include <mutex>
#include <unistd.h>

TIDEDebugIpc::~TIDEDebugIpc() { Stop(); }

QString TIDEDebugIpc::NewPipeName()
{
  return QStringLiteral("QuorvelDebug-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Resets the counters and the expected process for a new use. Stop has joined the old worker by
// then, so nothing else touches these fields.
void TIDEDebugIpc::Begin(const QString& name, TIDEDebugLineEvent onLine, bool server)
{
  Stop();
  name_ = name;
  isServer_ = server;
  dropped_.store(0);
  wrongPeers_.store(0);
  droppedWrites_.store(0);
  {
    std::lock_guard<std::mutex> guard(expectedLock_);
    expectedPid_ = 0;
    stopping_ = false;
  }
  sink_ = std::make_shared<Sink>();
  sink_->OnLine = std::move(onLine);
  sink_->OnClosed = onClosed_;
}

bool TIDEDebugIpc::StartServer(const QString& name, TIDEDebugLineEvent onLine, QString* error)
{
  Begin(name, std::move(onLine), true);
  if (!channel_.Listen(name, error))
    return false;
  std::shared_ptr<Sink> sink = sink_;
  // Connections from other processes are counted and dropped, and the loop accepts again. A failed
  // Accept, as after Cancel, ends the thread.
  worker_ = std::thread([this, sink] {
    for (;;) {
      if (!channel_.Accept(-1))
        return;
      if (PeerIsExpected())
        break;
      wrongPeers_.fetch_add(1);
      channel_.DisconnectPeer();
    }
    // With the runner connected, nobody else can reach the channel: listening ends, its file goes.
    channel_.CloseListener();
    connected_.store(true);
    ReadLoop(sink);
  });
  return true;
}

void TIDEDebugIpc::SetExpectedPeer(qint64 pid)
{
  {
    std::lock_guard<std::mutex> guard(expectedLock_);
    expectedPid_ = pid;
  }
  expectedSet_.notify_all();
}

bool TIDEDebugIpc::PeerIsExpected()
{
  std::unique_lock<std::mutex> guard(expectedLock_);
  // The runner may connect before its process id has been set, so the check waits for it up to a
  // limit. Stop wakes the wait too; in that case, or when the time runs out, the peer is refused.
  expectedSet_.wait_for(guard, std::chrono::milliseconds(kExpectedPeerWaitMs),
                        [this] { return expectedPid_ > 0 || stopping_; });
  return !stopping_ && expectedPid_ > 0 && channel_.PeerPid() == expectedPid_;
}

bool TIDEDebugIpc::ConnectClient(const QString& name, TIDEDebugLineEvent onLine, QString* error)
{
  Begin(name, std::move(onLine), false);
  if (!channel_.Connect(name, kConnectAttempts, kConnectAttemptWaitMs, kConnectPauseMs, error))
    return false;
  connected_.store(true);
  std::shared_ptr<Sink> sink = sink_;
  worker_ = std::thread([this, sink] { ReadLoop(sink); });
  return true;
}

void TIDEDebugIpc::ReadLoop(const std::shared_ptr<Sink>& sink)
{
  TLineSplitter cutter(kDebugMaxLineBytes);
  const std::weak_ptr<Sink> weak = sink;
  int counted = 0;
  const auto countDrops = [this, &cutter, &counted] {
    // The splitter's number is a running total, so only the difference is added: a total of 3 with
    // 1 already counted adds 2.
    if (cutter.DroppedLines() != counted) {
      dropped_.fetch_add(cutter.DroppedLines() - counted);
      counted = cutter.DroppedLines();
    }
  };
  // Drops are counted before the line after them is queued, so a callback sees them.
  const auto emit = [this, &weak, &countDrops](const QString& line) {
    countDrops();
    MainQueue::ForceQueue(
        [weak, line] {
          const std::shared_ptr<Sink> s = weak.lock();
          if (!s || !s->Live || !s->OnLine)
            return;
          // Stop empties OnLine, which would destroy the function while it is still running; the
          // copy keeps it alive until it returns.
          const TIDEDebugLineEvent onLine = s->OnLine;  // the callback may Stop the channel
          onLine(line);
        },
        this);
  };
  QByteArray buffer(64 * 1024, Qt::Uninitialized);
  for (;;) {
    const qint64 n = channel_.Read(buffer.data(), buffer.size(), -1);
    if (n <= 0)
      break;
    cutter.Feed(buffer.constData(), qsizetype(n), emit);
    countDrops();
  }
  connected_.store(false);
  // Queued after the last line, so the closing is reported behind the lines that came before it.
  MainQueue::ForceQueue(
      [weak] {
        const std::shared_ptr<Sink> s = weak.lock();
        if (!s || !s->Live || !s->OnClosed)
          return;
        const std::function<void()> onClosed = s->OnClosed;
        onClosed();
      },
      this);
}

void TIDEDebugIpc::Send(const QString& json)
{
  if (!Connected() || json.trimmed().isEmpty())
    return;
  const QByteArray bytes = json.toUtf8() + "\r\n";
  std::lock_guard<TCriticalSection> guard(lock_);
  // Checked again because the channel may have ended while this call waited for the lock.
  if (!Connected())
    return;
  qint64 sent = 0;
  if (!channel_.Write(bytes, kWriteTimeoutMs, &sent)) {
    // Nothing was written, so the stream is still at a line boundary: this line is lost, but later
    // ones can be sent.
    if (sent == 0) {
      droppedWrites_.fetch_add(1);
      return;
    }
    // Part of the line went: nothing after it could be read right, so end the channel (the
    // reader wakes and ends; Stop closes the rest).
    connected_.store(false);
    channel_.Cancel();
  }
}

void TIDEDebugIpc::Stop()
{
  {
    std::lock_guard<std::mutex> guard(expectedLock_);
    stopping_ = true;
  }
  expectedSet_.notify_all();
  if (sink_) {
    // Cleared before the worker is stopped, so lines already queued no longer reach the callbacks.
    sink_->Live = false;
    sink_->OnLine = nullptr;
    sink_->OnClosed = nullptr;
  }
  connected_.store(false);
  // Cancel wakes a worker blocked in Accept or Read, without which the join below would wait for
  // good. Closing comes after the join, when the worker no longer uses the channel, and under the
  // lock, so that it does not cut into a Send.
  channel_.Cancel();
  if (worker_.joinable())
    worker_.join();
  {
    std::lock_guard<TCriticalSection> guard(lock_);
    channel_.Close();
  }
  // After the join nothing new can be queued, so this removes the last calls made in this object's
  // name.
  MainQueue::RemoveQueuedEvents(this);
  sink_.reset();
}
