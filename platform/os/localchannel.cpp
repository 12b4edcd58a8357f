/*
 * Carries bytes between two processes over a Unix stream socket, with one peer at a time. One side
 * calls Listen and then Accept, the other Connect; after that both use Read and Write until
 * DisconnectPeer or Close. A peer is taken only when PeerAllowed approves its user id. Waiting
 * goes through WaitFd, which polls an eventfd along with the socket so that Cancel can end it from
 * another thread. A cancelled channel stays so until the next Listen or Connect.
 */
#include "platform/os/localchannel.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/os/ipcnames.h"

namespace {

using Clock = std::chrono::steady_clock;

bool MakeAddress(const QString& path, sockaddr_un& addr, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    // The comparison leaves room for the closing zero byte, which the memset above has already put
    // there.
    if (native.size() >= int(sizeof(addr.sun_path))) {
        if (error)
            *error = QStringLiteral("The channel path \"%1\" is too long").arg(path);
        return false;
    }
    memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// The kernel supplies these ids, so they do not depend on anything the peer sends.
bool PeerCred(int fd, uid_t& uid, pid_t& pid)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    uid = cred.uid;
    pid = cred.pid;
    return true;
}

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A passed deadline must become 0, because poll takes a negative timeout as waiting without
    // limit.
    return left <= 0 ? 0 : int(left);
}

} // namespace

TLocalChannel::TLocalChannel()
{
    // Non-blocking mode lets ResetCancel read until the counter is empty without hanging there.
    cancelFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TLocalChannel::~TLocalChannel()
{
    Close();
    if (cancelFd_ >= 0)
        close(cancelFd_);
}

void TLocalChannel::ResetCancel()
{
    cancelled_.store(false);
    uint64_t v;
    while (cancelFd_ >= 0 && read(cancelFd_, &v, sizeof(v)) == sizeof(v)) {
    }
}

// The flag is set before the write, so a thread woken by the eventfd already sees it. Waiters only
// poll the eventfd and never read it, so one call ends all current waits and later ones too, until
// ResetCancel.
void TLocalChannel::Cancel()
{
    cancelled_.store(true);
    const uint64_t one = 1;
    if (cancelFd_ >= 0)
        (void)!write(cancelFd_, &one, sizeof(one));
}

// A negative timeout waits without limit and 0 only looks at the present state. When the socket is
// ready and a cancel has arrived as well, the cancel wins.
TLocalChannel::WaitResult TLocalChannel::WaitFd(int fd, short events, int timeoutMs)
{
    if (cancelled_.load())
        return WaitResult::Cancelled;
    if (fd < 0)
        return WaitResult::Error;
    // The deadline is fixed once, so repeated interruptions by signals do not lengthen the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {cancelFd_, POLLIN, 0}};
        const int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
        const int n = poll(fds, 2, wait);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return WaitResult::Error;
        }
        if (cancelled_.load() || (fds[1].revents & POLLIN))
            return WaitResult::Cancelled;
        if (n == 0)
            return WaitResult::Timeout;
        // Hang-up and error count as ready, so that the caller's next socket call finds out what
        // happened.
        if (fds[0].revents & (events | POLLHUP | POLLERR))
            return WaitResult::Ready;
        if (fds[0].revents & POLLNVAL)
            return WaitResult::Error;
    }
}

bool TLocalChannel::Listen(const QString& name, QString* error)
{
    Close();
    ResetCancel();
    refused_.store(0);
    const QString path = IpcNames::ChannelPath(name, error);
    if (path.isEmpty())
        return false;
    sockaddr_un addr;
    if (!MakeAddress(path, addr, error))
        return false;
    const QByteArray native = QFile::encodeName(path);

    // A socket file left by an earlier run that nobody serves is replaced; anything else is kept.
    struct stat st {};
    if (lstat(native.constData(), &st) == 0) {
        bool stale = false;
        if (S_ISSOCK(st.st_mode) && st.st_uid == geteuid()) {
            // A refused connection shows that the socket file has no listener behind it. Any other
            // outcome, including a successful connection, leaves the file alone and reports the
            // name as in use.
            const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            stale = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 &&
                    errno == ECONNREFUSED;
            if (probe >= 0)
                close(probe);
        }
        if (!stale) {
            if (error)
                *error = QStringLiteral("The channel \"%1\" is already in use").arg(name);
            return false;
        }
        unlink(native.constData());
    }

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("Cannot create a socket: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // The mode is restricted between bind and listen, so no client can connect while the file
    // still has its initial mode.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || chmod(native.constData(), 0600) != 0 ||
        listen(fd, 1) != 0) {
        // The message is built before close and unlink, which could change errno.
        if (error)
            *error = QStringLiteral("Cannot listen on \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        close(fd);
        unlink(native.constData());
        return false;
    }
    // path_ is set only after everything succeeded, so CloseListener removes only a socket file
    // this object has created.
    path_ = path;
    listenFd_.store(fd);
    return true;
}

// Returns false at once while a peer is still connected. Refused peers are counted and closed, and
// the wait goes on with the time left: after a refusal at 300 ms of 1000, 700 ms remain.
bool TLocalChannel::Accept(int timeoutMs)
{
    const int lfd = listenFd_.load();
    if (lfd < 0 || peerFd_.load() >= 0)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
        if (WaitFd(lfd, POLLIN, wait) != WaitResult::Ready)
            return false;
        const int fd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // A client may give up between the poll and this call; that is no reason to stop
            // waiting for the next one.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            return false;
        }
        uid_t uid = 0;
        pid_t pid = 0;
        if (!PeerCred(fd, uid, pid) || !PeerAllowed(uid, geteuid())) {
            refused_.fetch_add(1);
            close(fd);
            continue;
        }
        peerPid_.store(pid);
        // Stored after the process id, so a thread that sees the descriptor finds the id already
        // set.
        peerFd_.store(fd);
        return true;
    }
}

// Makes up to attempts tries with a pause between them. With 3 attempts, 200 ms of waiting each
// and 100 ms pauses, it takes at most about 3 * 200 + 2 * 100 = 800 ms.
bool TLocalChannel::Connect(const QString& name, int attempts, int attemptWaitMs, int pauseMs, QString* error)
{
    Close();
    ResetCancel();
    const QString path = IpcNames::ChannelPath(name, error);
    if (path.isEmpty())
        return false;
    sockaddr_un addr;
    if (!MakeAddress(path, addr, error))
        return false;
    QString lastError = QStringLiteral("No listener on \"%1\"").arg(name);
    for (int i = 0; i < attempts && !cancelled_.load(); ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            lastError = QStringLiteral("Cannot create a socket: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            break;
        }
        bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        if (!connected && (errno == EINPROGRESS || errno == EAGAIN)) {
            if (WaitFd(fd, POLLOUT, attemptWaitMs) == WaitResult::Ready) {
                int soerr = 0;
                socklen_t len = sizeof(soerr);
                connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) == 0 && soerr == 0;
            }
        }
        if (connected) {
            uid_t uid = 0;
            pid_t pid = 0;
            if (PeerCred(fd, uid, pid) && PeerAllowed(uid, geteuid())) {
                // Non-blocking mode was needed only for the timed connect; Read and Write ask for
                // it on each call with MSG_DONTWAIT.
                const int flags = fcntl(fd, F_GETFL);
                fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
                path_.clear();
                peerPid_.store(pid);
                peerFd_.store(fd);
                return true;
            }
            lastError = QStringLiteral("The listener of \"%1\" runs as another user").arg(name);
            close(fd);
            // Trying again would meet the same listener, so this ends the loop.
            break;
        }
        close(fd);
        // Waiting on the cancel descriptor serves as a sleep that Cancel can interrupt, so a
        // timeout is the normal result. There is no pause after the last attempt.
        if (pauseMs > 0 && i + 1 < attempts && WaitFd(cancelFd_, POLLIN, pauseMs) != WaitResult::Timeout)
            break;  // cancelled
    }
    if (cancelled_.load())
        lastError = QStringLiteral("Connecting to \"%1\" was cancelled").arg(name);
    if (error)
        *error = lastError;
    return false;
}

// Returns the number of bytes read, 0 when the peer has closed, and -1 on timeout, cancel or
// error. A maxSize of 0 is refused because its result of 0 would look like the end of the stream.
qint64 TLocalChannel::Read(char* data, qint64 maxSize, int timeoutMs)
{
    const int fd = peerFd_.load();
    if (fd < 0 || maxSize <= 0)
        return -1;
    for (;;) {
        if (WaitFd(fd, POLLIN, timeoutMs) != WaitResult::Ready)
            return -1;
        const ssize_t n = recv(fd, data, size_t(maxSize), MSG_DONTWAIT);
        if (n >= 0)
            return qint64(n);
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        return errno == ECONNRESET ? 0 : -1;
    }
}

bool TLocalChannel::Write(const QByteArray& data, int timeoutMs, qint64* sent)
{
    // One send may take only part of the data, so the lock covers the whole loop; otherwise
    // messages from two threads could mix.
    std::lock_guard<std::mutex> lock(writeLock_);
    qint64 done = 0;
    // The destructor reports the count on every return, so the caller learns how much went out
    // even after a timeout or error.
    struct Report {
        qint64* out;
        const qint64& done;
        ~Report()
        {
            if (out)
                *out = done;
        }
    } report{sent, done};
    const int fd = peerFd_.load();
    if (fd < 0)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would by
        // default end the process.
        const ssize_t n = send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // Waiting starts only once the socket buffer is full, so a timeout of 0 still sends
        // whatever fits.
        const int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
        if (timeoutMs >= 0 && wait == 0)
            return false;
        if (WaitFd(fd, POLLOUT, wait) != WaitResult::Ready)
            return false;
    }
    return true;
}

void TLocalChannel::DisconnectPeer()
{
    peerPid_.store(0);
    // The exchange gives the descriptor to one caller only, so two threads disconnecting at once
    // cannot close it twice.
    const int fd = peerFd_.exchange(-1);
    if (fd >= 0) {
        // shutdown wakes another thread that is polling this socket, which close alone would not
        // do.
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
}

void TLocalChannel::CloseListener()
{
    std::lock_guard<std::mutex> lock(listenLock_);
    const int lfd = listenFd_.exchange(-1);
    if (lfd >= 0) {
        close(lfd);
        if (!path_.isEmpty())
            unlink(QFile::encodeName(path_).constData());
    }
}

void TLocalChannel::Close()
{
    DisconnectPeer();
    CloseListener();
    // Cleared last, because CloseListener needs the path to remove the socket file.
    path_.clear();
}
