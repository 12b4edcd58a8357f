#pragma once
// The debug channel between the IDE (server) and QuorvelRunner (client): one local channel of
// the current user, lines of JSON both ways (see debugmessages.h).
//
// The IDE listens (StartServer) and a worker thread accepts the one peer and then reads. Only the
// expected process may stay: the IDE names it (SetExpectedPeer, right after starting the runner) and
// a peer waits at most kExpectedPeerWaitMs for that; any other is dropped and counted, and
// listening goes on. Once the runner is connected the listening socket closes and its file goes. The
// runner connects (ConnectClient: 40 tries of up to 250 ms, 50 ms apart) and a worker thread
// reads. Received lines are cut with the line cap (over-long ones are dropped and counted) and
// handed to the callback on the main thread, in order. Send writes one line under a lock, with
// up to 500 ms for the peer to take it. Stop wakes and joins the worker at once and drops the
// lines it queued and that have not run yet: no callback runs after Stop returns.
//
// StartServer, ConnectClient, Send and Stop are called on the main thread.

#include "platform/os/localchannel.h"
#include "platform/os/threads.h"
#include "ide/model/runlink/debuglines.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <memory>
#include <thread>

using TIDEDebugLineEvent = std::function<void(const QString& line)>;

class TIDEDebugIpc {
public:
  // Time a peer has to take one message before the channel is given up.
  static constexpr int kWriteTimeoutMs = 500;
  static constexpr int kConnectAttempts = 40;
  static constexpr int kConnectAttemptWaitMs = 250;
  static constexpr int kConnectPauseMs = 50;
  // How long an accepted peer waits for SetExpectedPeer.
  static constexpr int kExpectedPeerWaitMs = 1000;

  TIDEDebugIpc() = default;
  ~TIDEDebugIpc();
  TIDEDebugIpc(const TIDEDebugIpc&) = delete;
  TIDEDebugIpc& operator=(const TIDEDebugIpc&) = delete;

  // "QuorvelDebug-" and a new GUID in upper-case 8-4-4-4-12 form without braces.
  static QString NewPipeName();

  // IDE: listens on name; false when the channel cannot be created (then run without debugging).
  bool StartServer(const QString& name, TIDEDebugLineEvent onLine, QString* error = nullptr);
  // Runner: connects to name; false when nobody served it after all attempts.
  bool ConnectClient(const QString& name, TIDEDebugLineEvent onLine, QString* error = nullptr);

  bool Connected() const { return connected_.load() && channel_.IsConnected(); }
  bool Listening() const { return channel_.IsListening(); }
  QString Name() const { return name_; }
  bool IsServer() const { return isServer_; }

  // The process id the connecting runner must have (any thread).
  void SetExpectedPeer(qint64 pid);

  // Writes json and CR LF as one line; nothing when not connected or json is blank. A write that
  // does not complete in time closes the channel when part of the line went, since the peer can
  // no longer trust the stream; one that sent nothing is dropped and the channel goes on.
  void Send(const QString& json);

  // Closes the channel; the object can be started again.
  void Stop();

  // Called on the main thread, after the last line, when the peer goes or the channel breaks
  // while connected (not after Stop). Set before starting.
  void SetOnClosed(std::function<void()> AOnClosed) { onClosed_ = std::move(AOnClosed); }

  // Over-long lines dropped since the last start.
  int DroppedLines() const { return dropped_.load(); }
  // Peers refused since the last StartServer (another user, or not the expected process).
  int RefusedPeers() const { return channel_.RefusedPeers() + wrongPeers_.load(); }
  // Messages Send dropped without sending a byte.
  int DroppedWrites() const { return droppedWrites_.load(); }

private:
  // What queued line callbacks reach; cut off by Stop on the main thread.
  struct Sink {
    bool Live = true;
    TIDEDebugLineEvent OnLine;
    std::function<void()> OnClosed;
  };

  void Begin(const QString& name, TIDEDebugLineEvent onLine, bool server);
  void ReadLoop(const std::shared_ptr<Sink>& sink);
  // Waits for SetExpectedPeer (or Stop) and tells whether the connected peer is that process.
  bool PeerIsExpected();

  TLocalChannel channel_;
  TCriticalSection lock_;
  std::thread worker_;
  std::shared_ptr<Sink> sink_;
  std::atomic<bool> connected_{false};
  std::atomic<int> dropped_{0};
  std::atomic<int> wrongPeers_{0};
  std::atomic<int> droppedWrites_{0};
  std::mutex expectedLock_;
  std::condition_variable expectedSet_;
  qint64 expectedPid_ = 0;
  bool stopping_ = false;
  QString name_;
  bool isServer_ = false;
  std::function<void()> onClosed_;
};
