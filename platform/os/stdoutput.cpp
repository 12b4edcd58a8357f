#include "platform/os/stdoutput.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace StdOutput {

bool Usable()
{
    return fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

bool WriteLine(const QString& text)
{
    if (!Usable())
        return false;
    const QByteArray bytes = text.toUtf8() + "\r\n";

    // A reader that has gone would raise SIGPIPE: block it on this thread for the write and
    // consume the one the write may have raised.
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);

    qsizetype done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += n;
    }
    if (!ok && errno == EPIPE && !alreadyPending) {
        const struct timespec zero = {0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    return ok;
}

} // namespace StdOutput
