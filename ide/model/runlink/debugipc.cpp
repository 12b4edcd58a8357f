#include "ide/model/runlink/debugipc.h"

#include "platform/os/mainqueue.h"

#include <QFile>
#include <QUuid>

#include <mutex>
#include <unistd.h>

TIDEDebugIpc::~TIDEDebugIpc() { Stop(); }

QString TIDEDebugIpc::NewPipeName()
{
  return QStringLiteral("QuorvelDebug-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void TIDEDebugIpc::Begin(const QString& name, TIDEDebugLineEvent onLine, bool server)
{
  Stop();
  name_ = name;
  isServer_ = server;
  dropped_.store(0);
  sink_ = std::make_shared<Sink>();
  sink_->OnLine = std::move(onLine);
}

bool TIDEDebugIpc::StartServer(const QString& name, TIDEDebugLineEvent onLine, QString* error)
{
  Begin(name, std::move(onLine), true);
  if (!channel_.Listen(name, error))
    return false;
  std::shared_ptr<Sink> sink = sink_;
  worker_ = std::thread([this, sink] {
    if (!channel_.Accept(-1))
      return;
    // With the one peer connected, nobody else can reach the channel: its file goes.
    unlink(QFile::encodeName(channel_.Path()).constData());
    connected_.store(true);
    ReadLoop(sink);
  });
  return true;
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
  TDebugLineCutter cutter;
  const std::weak_ptr<Sink> weak = sink;
  int counted = 0;
  const auto countDrops = [this, &cutter, &counted] {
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
}

void TIDEDebugIpc::Send(const QString& json)
{
  if (!Connected() || json.trimmed().isEmpty())
    return;
  const QByteArray bytes = json.toUtf8() + "\r\n";
  std::lock_guard<TCriticalSection> guard(lock_);
  if (!Connected())
    return;
  if (!channel_.Write(bytes, kWriteTimeoutMs)) {
    // Part of the line may have gone: nothing after it could be read right, so end the channel
    // (the reader wakes and ends; Stop closes the rest).
    connected_.store(false);
    channel_.Cancel();
  }
}

void TIDEDebugIpc::Stop()
{
  if (sink_) {
    sink_->Live = false;
    sink_->OnLine = nullptr;
  }
  connected_.store(false);
  channel_.Cancel();
  if (worker_.joinable())
    worker_.join();
  {
    std::lock_guard<TCriticalSection> guard(lock_);
    channel_.Close();
  }
  MainQueue::RemoveQueuedEvents(this);
  sink_.reset();
}
