#pragma once
// A local byte-stream channel between two processes of the same user (the debug channel's
// transport).
//
// The listening end binds a Unix socket (mode 0600) named after the channel in the per-user runtime
// folder (see IpcNames) and accepts one peer at a time; a peer that runs as another user is refused
// and closed. The connecting end retries until the listener is there and checks that the listener
// runs as the same user. Reading and writing may happen from two threads at once. Cancel() wakes
// every wait (accept, connect, read, write) of this object; Close() must only be called once the
// threads using the channel have stopped.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <sys/types.h>

class TLocalChannel {
public:
    TLocalChannel();
    ~TLocalChannel();
    TLocalChannel(const TLocalChannel&) = delete;
    TLocalChannel& operator=(const TLocalChannel&) = delete;

    // Listening end. A stale socket of an earlier run is replaced; one that is served is not.
    bool Listen(const QString& name, QString* error = nullptr);
    // Waits for a peer of the current user (timeoutMs < 0: without limit). False on time-out,
    // cancel or error. A connected peer must be dropped (DisconnectPeer) before the next Accept.
    bool Accept(int timeoutMs = -1);
    // Connecting end: up to `attempts` tries, each waiting up to attemptWaitMs for the connection,
    // then pausing pauseMs. False when no listener answered or the wait was cancelled.
    bool Connect(const QString& name, int attempts = 40, int attemptWaitMs = 250, int pauseMs = 50,
                 QString* error = nullptr);

    // Reads up to maxSize bytes: > 0 bytes read, 0 when the peer closed the channel, -1 on error,
    // cancel or time-out (timeoutMs < 0: without limit).
    qint64 Read(char* data, qint64 maxSize, int timeoutMs = -1);
    // Writes all bytes; false on error, cancel or time-out (then part of the data may have gone:
    // sent, when given, receives how many bytes did).
    bool Write(const QByteArray& data, int timeoutMs = -1, qint64* sent = nullptr);

    // Wakes every wait; later waits fail at once until the next Listen or Connect.
    void Cancel();
    bool IsCancelled() const { return cancelled_.load(); }
    // Drops the connected peer (listening end keeps listening). Like Close, only once no other
    // thread reads or writes.
    void DisconnectPeer();
    // Stops listening and removes the socket file; a connected peer stays.
    void CloseListener();
    // Closes everything; the listening end removes its socket file.
    void Close();

    bool IsListening() const { return listenFd_.load() >= 0; }
    bool IsConnected() const { return peerFd_.load() >= 0; }
    QString Path() const { return path_; }
    // Process id of the connected peer as the kernel reports it (0 when none).
    qint64 PeerPid() const { return peerPid_.load(); }
    // Peers refused because they run as another user (since the last Listen).
    int RefusedPeers() const { return refused_.load(); }
    // The uid check applied to every peer (exposed for tests).
    static bool PeerAllowed(uid_t peerUid, uid_t ownUid) { return peerUid == ownUid; }

private:
    enum class WaitResult { Ready, Timeout, Cancelled, Error };
    WaitResult WaitFd(int fd, short events, int timeoutMs);
    void ResetCancel();

    std::atomic<int> listenFd_{-1};
    std::atomic<int> peerFd_{-1};
    int cancelFd_ = -1;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> refused_{0};
    std::atomic<qint64> peerPid_{0};
    std::mutex listenLock_;
    QString path_;
    std::mutex writeLock_;
};
