/*
 * Implements the event as one shared int, 0 for clear and 1 for set, in a mapped file. OpenImpl
 * creates or opens the file, checks it, sizes it and maps it, in that order, and only then builds
 * the object. Set and Reset change the shared word for every process, while the cancel flag
 * belongs to one object. Wait ties the two together by testing both before each sleep.
 */
#include "platform/os/stopevent.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/os/ipcnames.h"

namespace {

// The word is passed to the kernel as an int and the file holds exactly sizeof(int) bytes, so the
// atomic may add nothing to it.
static_assert(sizeof(std::atomic<int>) == sizeof(int), "the event word must be a plain int");

// The operations are used without FUTEX_PRIVATE_FLAG, because waiters and wakers may be in
// different processes.
int Futex(std::atomic<int>* word, int op, int value, const struct timespec* timeout)
{
    return int(syscall(SYS_futex, reinterpret_cast<int*>(word), op, value, timeout, nullptr, 0));
}

// Reads errno, so it has to run before close or unlink, which can overwrite it.
QString Errno(const char* what, const QString& path)
{
    return QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

std::unique_ptr<TNamedStopEvent> TNamedStopEvent::Create(const QString& name, QString* error)
{
    return OpenImpl(name, true, false, error);
}

std::unique_ptr<TNamedStopEvent> TNamedStopEvent::Open(const QString& name, bool createIfMissing, QString* error)
{
    return OpenImpl(name, createIfMissing, false, error);
}

std::unique_ptr<TNamedStopEvent> TNamedStopEvent::OpenImpl(const QString& name, bool create, bool exclusive,
                                                           QString* error)
{
    const QString path = IpcNames::StopEventPath(name, error);
    if (path.isEmpty())
        return nullptr;
    const QByteArray native = QFile::encodeName(path);
    const int baseFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;

    bool created = false;
    int fd = -1;
    // Try to create it first so exactly one process becomes the creator.
    if (create) {
        // O_EXCL lets the kernel pick one winner. A loser gets EEXIST and, unless exclusive is
        // set, goes on to the plain open below with created still false.
        fd = open(native.constData(), baseFlags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0)
            created = true;
        else if (errno != EEXIST || exclusive) {
            if (error)
                *error = Errno("Cannot create the event", path);
            return nullptr;
        }
    }
    if (fd < 0) {
        fd = open(native.constData(), baseFlags);
        if (fd < 0) {
            if (error)
                *error = errno == ENOENT ? QStringLiteral("The event \"%1\" does not exist").arg(name)
                                         : Errno("Cannot open the event", path);
            return nullptr;
        }
    }

    // The file may have been there before, so it must be a regular file of this user with no group
    // or other permissions. Size 0 is accepted because another process may have created it and not
    // sized it yet; the bytes that ftruncate adds read as 0, which means not set.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 0077) != 0 ||
        (st.st_size != 0 && st.st_size != off_t(sizeof(int)))) {
        if (error)
            *error = QStringLiteral("\"%1\" is not an event of the current user").arg(path);
        close(fd);
        if (created)
            unlink(native.constData());
        return nullptr;
    }
    // A new file is empty until its creator sizes it; sizing to the same length keeps the content.
    if (ftruncate(fd, sizeof(int)) != 0) {
        if (error)
            *error = Errno("Cannot size the event", path);
        close(fd);
        if (created)
            unlink(native.constData());
        return nullptr;
    }
    void* mem = mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mem == MAP_FAILED) {
        if (error)
            *error = Errno("Cannot map the event", path);
        close(fd);
        if (created)
            unlink(native.constData());
        return nullptr;
    }

    std::unique_ptr<TNamedStopEvent> ev(new TNamedStopEvent());
    ev->name_ = name;
    ev->path_ = path;
    ev->fd_ = fd;
    ev->word_ = static_cast<std::atomic<int>*>(mem);
    ev->creator_ = created;
    return ev;
}

TNamedStopEvent::~TNamedStopEvent()
{
    if (word_) {
        CancelWait();
        munmap(static_cast<void*>(word_), sizeof(int));
    }
    if (fd_ >= 0)
        close(fd_);
    // Processes that have the file mapped keep their shared word after the unlink; only the name
    // goes away.
    if (creator_)
        unlink(QFile::encodeName(path_).constData());
}

void TNamedStopEvent::Set()
{
    // The store comes before the wake, so a woken thread finds the word already 1.
    word_->store(1);
    Futex(word_, FUTEX_WAKE, INT_MAX, nullptr);
}

void TNamedStopEvent::Reset()
{
    word_->store(0);
}

bool TNamedStopEvent::IsSet() const
{
    return word_->load() != 0;
}

bool TNamedStopEvent::Wait(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // Tested before the cancel flag, so an event that is both set and cancelled counts as set.
        // A time-out of 0 still gets this one look.
        if (word_->load() != 0)
            return true;
        if (cancelled_.load())
            return false;
        // Sleep in slices: a CancelWait that lands between the check above and the sleep is then
        // noticed within one slice. Set is never missed: the futex sleeps only while the word is 0.
        long long sliceNs = 200LL * 1000000;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            // The last slice is cut to the time left: a time-out of 500 ms sleeps about 200, 200
            // and 100 ms.
            if (left < sliceNs)
                sliceNs = left;
        }
        struct timespec ts {};
        ts.tv_sec = time_t(sliceNs / 1000000000);
        ts.tv_nsec = long(sliceNs % 1000000000);
        // The result is not needed: after a wake, a time-out, a signal or a word that is no longer
        // 0, the loop tests everything again.
        Futex(word_, FUTEX_WAIT, 0, &ts);
    }
}

void TNamedStopEvent::CancelWait()
{
    // The flag must be stored before the wake, or a woken thread would see no reason to leave and
    // sleep again. Waiters of other objects on the same word wake too, find their own flag clear
    // and go back to sleep.
    cancelled_.store(true);
    Futex(word_, FUTEX_WAKE, INT_MAX, nullptr);
}

void TNamedStopEvent::ResetCancel()
{
    cancelled_.store(false);
}
