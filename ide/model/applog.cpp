/*
 * Appends one formatted line per call, opening and closing the file each time, so no descriptor or
 * buffer outlives a call. Threads of this process take turns through one mutex around the file
 * work. A failure ends the call silently and the caller is not told.
 */
#include "ide/model/applog.h"

#include "ide/model/apppaths.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // write may take only part of the bytes: if 60 of 100 are taken, the next pass sends the other
    // 40. EINTR means nothing was written, so the same part is tried again.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

void AppendLogLine(const QString& ALevel, const QString& AMessage)
{
    try {
        // The time is read before the lock, so lines of two threads may stand slightly out of time
        // order.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        const QByteArray line = (stamp + QStringLiteral(" [") + ALevel + QStringLiteral("] ") + AMessage +
                                 QStringLiteral("\r\n"))
                                    .toUtf8();
        EnsureDataDir();
        const QByteArray path = QFile::encodeName(AppLogPath());
        std::lock_guard<std::mutex> guard(LogLock());
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        // O_APPEND makes the seek and the write one step, so processes logging at once each
        // get their whole line.
        WriteAll(fd, line);
        ::close(fd);
    } catch (...) {
    }
}

void LogInfo(const QString& AMessage) { AppendLogLine(QStringLiteral("INFO"), AMessage); }
void LogWarn(const QString& AMessage) { AppendLogLine(QStringLiteral("WARN"), AMessage); }
void LogError(const QString& AMessage) { AppendLogLine(QStringLiteral("ERROR"), AMessage); }
