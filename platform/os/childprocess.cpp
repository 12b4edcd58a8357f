/*
 * Starts programs with posix_spawn and collects their merged output in two ways. RunProcess works
 * on the calling thread: it polls the pipe, watches the deadline and the output limit, and reaps
 * the child before it returns its result. TChildProcess instead gives the pipe to a reader thread
 * and the exit to a waiter thread, which pass lines and the exit code on through Deliver. Both
 * ways go through SpawnMerged, and both kill by process group. In TChildProcess the stop flags,
 * the cancel descriptor and the reap lock tie the threads to Stop, which joins them before it
 * releases what they use.
 */
#include "platform/os/childprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/os/linesplitter.h"
#include "platform/os/mainqueue.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Folds a wait status into one number: exit(3) gives 3, and death by SIGKILL (9) gives 128 + 9 =
// 137. A program that itself exits with 137 looks the same.
int StatusToCode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

QString SysError(int err)
{
    return QString::fromLocal8Bit(strerror(err));
}

// Starts program with merged stdout+stderr on a new pipe; the parent keeps the read end.
// The child's environment: the parent's with the options' removals and settings applied.
std::vector<QByteArray> ChildEnvironment(const TProcessOptions& options)
{
    std::vector<QByteArray> env;
    auto nameOf = [](const QByteArray& entry) {
        const qsizetype eq = entry.indexOf('=');
        return eq < 0 ? entry : entry.left(eq);
    };
    // Names to be set are dropped from the inherited entries too, so none appears twice. A name in
    // both lists ends up set, because the settings are added afterwards.
    QList<QByteArray> drop;
    for (const QString& n : options.removeEnv)
        drop << n.toLocal8Bit();
    for (const auto& kv : options.setEnv)
        drop << kv.first.toLocal8Bit();
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        if (!drop.contains(nameOf(entry)))
            env.push_back(entry);
    }
    for (const auto& kv : options.setEnv) {
        // A later setting of the same name wins.
        const QByteArray name = kv.first.toLocal8Bit();
        // With A=1 followed by A=2 in setEnv, the second round erases "A=1" and appends "A=2".
        // Whole names are compared, so setting PATH leaves PATHX alone.
        env.erase(std::remove_if(env.begin(), env.end(), [&](const QByteArray& x) { return nameOf(x) == name; }),
                  env.end());
        env.push_back(name + '=' + kv.second.toLocal8Bit());
    }
    return env;
}

QString SearchPathOf(const TProcessOptions* options)
{
    if (options) {
        // Searched from the end so that the last PATH wins, as in ChildEnvironment; a set PATH
        // also beats a removed one.
        for (qsizetype i = options->setEnv.size() - 1; i >= 0; --i)
            if (options->setEnv[i].first == QLatin1String("PATH"))
                return options->setEnv[i].second;
        // With PATH removed, a bare program name is not found, while a name containing "/" still
        // works.
        if (options->removeEnv.contains(QStringLiteral("PATH")))
            return QString();
    }
    return qEnvironmentVariable("PATH");
}

bool SpawnMerged(const QString& program, const QStringList& args, const QString& workDir, pid_t& pid, int& readFd,
                 QString& error, const TProcessOptions* options = nullptr)
{
    // posix_spawn does not search PATH, so the lookup comes first. It yields an absolute path, so
    // a relative program name refers to the parent's current folder and not to workDir.
    const QString exe = FindExecutableOn(program, SearchPathOf(options));
    if (exe.isEmpty()) {
        error = QStringLiteral("The program \"%1\" was not found").arg(program);
        return false;
    }
    const QString dir = workDir.trimmed();
    // Checked before the pipe exists, so that these early returns have nothing to close.
    if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
        error = QStringLiteral("The working folder \"%1\" does not exist").arg(dir);
        return false;
    }
    int fds[2];
    // Close-on-exec keeps the write end out of programs that other threads start meanwhile; a copy
    // held there would delay the end of output.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = QStringLiteral("Cannot create a pipe: %1").arg(SysError(errno));
        return false;
    }
    // argv holds bare pointers into these byte arrays, so storage must live until posix_spawn has
    // returned; envStorage serves envp in the same way.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(exe));
    for (const QString& a : args)
        storage.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray nativeDir = QFile::encodeName(dir);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // dup2 clears close-on-exec on the copies; everything else of the parent closes on exec.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // File actions run in the order added. This one must follow the two dup2 calls, since it
    // closes the pipe's original descriptors in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!dir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, nativeDir.constData());
    if (options && options->stdinNull)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<QByteArray> envStorage;
    std::vector<char*> envp;
    if (options) {
        envStorage = ChildEnvironment(*options);
        for (QByteArray& e : envStorage)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    // Ignored signals and the signal mask survive exec. Without this reset, a parent that ignores
    // SIGPIPE or blocks SIGTERM would pass that on to the child.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    // Group 0 means a new group whose id equals the child's pid, which is what lets KillGroup
    // address the group as -pid.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), options ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must give up its write end, or reading would not reach the end of output after
    // the child has closed its own.
    close(fds[1]);
    // posix_spawn returns the error number and does not report it through errno, so rc is what
    // goes into the message.
    if (rc != 0) {
        close(fds[0]);
        error = QStringLiteral("Cannot start \"%1\": %2").arg(program, SysError(rc));
        pid = -1;
        return false;
    }
    readFd = fds[0];
    return true;
}

void KillGroup(pid_t pid)
{
    if (pid > 0) {
        // The negative pid signals the whole group; the second call addresses the child itself.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
}

// Reaps pid within timeoutMs; true with status when it was reaped.
bool ReapWithin(pid_t pid, int timeoutMs, int& status)
{
    // Polls every 2 ms, because waitpid has no timeout. The first try comes before the deadline
    // check, so a timeout of 0 still reaps a child that has already ended. On false, status must
    // not be used.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
        if (Clock::now() >= deadline)
            return false;
        usleep(2000);
    }
}

TProcessResult RunProcessWith(const QString& program, const QStringList& args, const QString& workDir, int timeoutMs,
                              const TProcessOptions* options);

} // namespace

QString FindExecutable(const QString& name)
{
    return FindExecutableOn(name, qEnvironmentVariable("PATH"));
}

QString FindExecutableOn(const QString& name, const QString& searchPath)
{
    if (name.isEmpty())
        return QString();
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo fi(name);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    const QStringList dirs = searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& d : dirs) {
        const QFileInfo fi(d + QLatin1Char('/') + name);
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return QString();
}

TProcessResult RunProcess(const QString& program, const QStringList& args, const QString& workDir, int timeoutMs)
{
    return RunProcessWith(program, args, workDir, timeoutMs, nullptr);
}

TProcessResult RunProcess(const QString& program, const QStringList& args, const QString& workDir, int timeoutMs,
                          const TProcessOptions& options)
{
    return RunProcessWith(program, args, workDir, timeoutMs, &options);
}

namespace {

TProcessResult RunProcessWith(const QString& program, const QStringList& args, const QString& workDir, int timeoutMs,
                              const TProcessOptions* options)
{
    TProcessResult result;
    pid_t pid = -1;
    int fd = -1;
    if (!SpawnMerged(program, args, workDir, pid, fd, result.error, options))
        return result;
    result.started = true;
    // Only a negative timeout means no limit, so 0 becomes the shortest real one.
    if (timeoutMs == 0)
        timeoutMs = 1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    char buf[4096];
    bool eof = false;
    int status = 0;
    bool reaped = false;
    const qint64 limit = options ? options->maxOutputBytes : 0;
    // Appends what was read; false once the limit is passed (the excess is dropped).
    auto take = [&](const char* data, qint64 size) {
        // With a limit of 10 and 8 bytes held, reading 5 more keeps 2 and sets outputLimited.
        // Reaching exactly 10 does not count as passing the limit.
        if (limit > 0 && result.output.size() + size > limit) {
            result.output.append(data, limit - result.output.size());
            result.outputLimited = true;
            return false;
        }
        result.output.append(data, size);
        return true;
    };
    while (!eof && !result.outputLimited) {
        // A poll lasts at most 50 ms, so the exit check below also runs for a child that ended
        // while another program holds the pipe open.
        int wait = 50;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                result.timedOut = true;
                break;
            }
            wait = int(std::min<long long>(left, 50));
        }
        pollfd p{fd, POLLIN, 0};
        const int n = poll(&p, 1, wait);
        if (n < 0 && errno != EINTR)
            break;
        // A closed pipe also makes poll return above 0; read then gives 0 and ends the loop.
        if (n > 0) {
            const ssize_t got = read(fd, buf, sizeof(buf));
            if (got > 0)
                take(buf, got);
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                eof = true;
            // Going back to the top checks the deadline between reads, so a child that prints
            // without pause is still timed out.
            continue;
        }
        // Nothing to read: when the child has ended, take what is still waiting and stop, even if a
        // program it started keeps the pipe open.
        if (!reaped && waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            // A read on the still open pipe could block for good, so the rest is taken without
            // blocking until read finds nothing.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            for (;;) {
                const ssize_t got = read(fd, buf, sizeof(buf));
                if (got <= 0 || !take(buf, got))
                    break;
            }
            break;
        }
    }
    close(fd);
    if (result.outputLimited) {
        if (!reaped) {
            KillGroup(pid);
            ReapWithin(pid, 2000, status);
        }
        // A child killed here reports -1 and not 137. One that had ended before its remaining
        // output passed the limit keeps its real code.
        result.exitCode = reaped ? StatusToCode(status) : -1;
        return result;
    }
    if (result.timedOut) {
        if (!reaped)
            KillGroup(pid);
        if (!reaped)
            ReapWithin(pid, 2000, status);
        result.exitCode = -1;
        return result;
    }
    if (!reaped) {
        // End of output: wait for the exit, still bounded by the deadline.
        for (;;) {
            // Closing its output does not end a child, so the wait goes on: in rounds of 1000 ms
            // without a limit, otherwise for the time left. A deadline that has just passed is
            // raised to 0, which still allows one try.
            const int left = timeoutMs < 0 ? 1000 : int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (ReapWithin(pid, std::max(left, 0), status)) {
                reaped = true;
                break;
            }
            if (timeoutMs >= 0) {
                result.timedOut = true;
                KillGroup(pid);
                ReapWithin(pid, 2000, status);
                result.exitCode = -1;
                return result;
            }
        }
    }
    result.exitCode = StatusToCode(status);
    return result;
}

} // namespace

// ---- TChildProcess --------------------------------------------------------------------------------

TChildProcess::TChildProcess() : readerDone_(true, false), exitedEvent_(true, false)
{
    // Non-blocking, so that the loop in Start that empties it ends once the counter is 0.
    cancelFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TChildProcess::~TChildProcess()
{
    Stop();
    if (cancelFd_ >= 0)
        close(cancelFd_);
}

bool TChildProcess::Start(const QString& program, const QStringList& args, const QString& workDir, LineProc onLine,
                          ExitProc onExit, QString* error)
{
    // An object can be started again: the previous run is fully stopped before its flags, counters
    // and events are reset, so no old thread can change them afterwards.
    Stop();
    stopping_.store(false);
    dropOutput_.store(false);
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queuedLines_ = 0;
    }
    exited_.store(false);
    exitCode_.store(-1);
    readerDone_.ResetEvent();
    exitedEvent_.ResetEvent();
    uint64_t v;
    // Takes back the cancel that Stop has just written. Left in place, it would make the new
    // reader quit at its first poll.
    while (read(cancelFd_, &v, sizeof(v)) == sizeof(v)) {
    }
    QString err;
    pid_t pid = -1;
    int fd = -1;
    if (!SpawnMerged(program, args, workDir, pid, fd, err)) {
        if (error)
            *error = err;
        return false;
    }
    // The threads use the pid, the descriptor and the callbacks without a lock, so these must be
    // set before either thread is created.
    pid_ = pid;
    readFd_ = fd;
    onLine_ = std::move(onLine);
    onExit_ = std::move(onExit);
    reader_ = std::make_unique<TThread>([this](TThread& t) { ReaderBody(t); });
    waiter_ = std::make_unique<TThread>([this](TThread& t) { WaiterBody(t); });
    return true;
}

void TChildProcess::Deliver(std::function<void()> proc)
{
    if (stopping_.load())
        return;
    // Passing this as the source lets Stop find and remove the queued calls. The flag is tested
    // again when the call runs, since Stop may have begun after it was queued.
    if (onMainQueue_)
        MainQueue::ForceQueue([this, proc = std::move(proc)] {
            if (!stopping_.load())
                proc();
        }, this);
    else
        proc();
}

void TChildProcess::ReaderBody(TThread& self)
{
    TLineSplitter splitter(maxLineBytes_);
    // Direct delivery has no queue that could grow, so the line limit applies only on the main
    // queue.
    const bool bounded = onMainQueue_ && maxQueuedLines_ > 0;
    auto emit = [this, bounded, &self](const QString& line) {
        if (!onLine_ || dropOutput_.load())
            return;
        if (!bounded) {
            Deliver([this, line] {
                if (onLine_)
                    onLine_(line);
            });
            return;
        }
        {
            // Wait for room; Stop (self terminated) and DropOutput end the wait.
            std::unique_lock<std::mutex> lock(queueLock_);
            // With a limit of 2 and two lines queued, the third waits until one has run. The 20 ms
            // slices make the loop look at its flags again even when no notification comes.
            while (queuedLines_ >= maxQueuedLines_ && !self.Terminated() && !stopping_.load() && !dropOutput_.load())
                queueRoom_.wait_for(lock, std::chrono::milliseconds(20));
            if (self.Terminated() || stopping_.load() || dropOutput_.load())
                return;
            ++queuedLines_;
        }
        Deliver([this, line] {
            {
                // The count drops even if the line is then discarded, or a paused reader would
                // wait for room that never appears. The lock is released before onLine_ runs, so
                // the callback does not hold up the reader.
                std::lock_guard<std::mutex> lock(queueLock_);
                --queuedLines_;
            }
            queueRoom_.notify_one();
            if (onLine_ && !dropOutput_.load())
                onLine_(line);
        });
    };
    char buf[2048];
    while (!self.Terminated()) {
        // The poll has no timeout, so a silent child costs nothing; the cancel descriptor is what
        // wakes the reader for Stop.
        pollfd fds[2] = {{readFd_, POLLIN, 0}, {cancelFd_, POLLIN, 0}};
        const int n = poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Cancel is looked at before the pipe, so output still waiting there is left unread.
        if (fds[1].revents & POLLIN)
            break;
        const ssize_t got = read(readFd_, buf, sizeof(buf));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;
        splitter.Feed(buf, got, emit);
        droppedLines_.store(splitter.DroppedLines());
    }
    // Text still held by the splitter is handed over only at a normal end of output, not after
    // Stop.
    if (!self.Terminated())
        splitter.Finish(emit);
    readerDone_.SetEvent();
}

void TChildProcess::WaiterBody(TThread& self)
{
    // Wait for the exit without reaping, then reap under the lock Terminate takes, so a signal is
    // never sent to a pid that may already belong to another process.
    for (;;) {
        siginfo_t info {};
        // This long wait holds no lock, so Terminate can get in while the child runs. The waitpid
        // below then finds the child already ended and holds the lock only briefly.
        if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT) == 0 || errno != EINTR)
            break;
    }
    int status = 0;
    {
        std::lock_guard<std::mutex> lock(reapLock_);
        pid_t r;
        do {
            r = waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
        exitCode_.store(r == pid_ ? StatusToCode(status) : -1);
        // Set after exitCode_, so whoever sees exited_ as true also finds the final code.
        exited_.store(true);
    }
    exitedEvent_.SetEvent();
    // The last lines come first: give the reader a moment to reach the end of the output (a
    // program the child started may keep the pipe open; then the exit is reported anyway).
    readerDone_.WaitFor(2000);
    // During Stop the exit is not reported.
    if (self.Terminated())
        return;
    const int code = exitCode_.load();
    if (onExit_)
        Deliver([this, code] {
            if (onExit_)
                onExit_(code);
        });
}

bool TChildProcess::IsRunning() const
{
    return pid_ > 0 && !exited_.load();
}

void TChildProcess::Terminate()
{
    // The waiter reaps the child; a pid is only signalled while it is known not to be reaped yet,
    // and the process group outlives the leader only while members remain.
    std::lock_guard<std::mutex> lock(reapLock_);
    if (pid_ > 0 && !exited_.load())
        KillGroup(pid_);
}

bool TChildProcess::WaitForExit(int timeoutMs)
{
    // A process that was never started counts as exited, so the caller does not wait for an event
    // that nobody would set.
    if (pid_ <= 0)
        return true;
    return exitedEvent_.WaitFor(timeoutMs) == TWaitResult::wrSignaled;
}

void TChildProcess::DropOutput()
{
    // Lines already queued skip onLine_ under a queue limit but still run, which keeps the count
    // right. Without such a limit they are still delivered.
    dropOutput_.store(true);
    queueRoom_.notify_all();
}

void TChildProcess::Stop()
{
    stopping_.store(true);
    queueRoom_.notify_all();
    // The waiter is blocked until the child exits, so the kill must come before the joins below.
    Terminate();
    const uint64_t one = 1;
    if (cancelFd_ >= 0)
        (void)!write(cancelFd_, &one, sizeof(one));
    // Stop joins both threads and so must not be called from a callback running on one of them.
    // The reader goes first: it sets readerDone_ on its way out, so the waiter need not sit
    // through its 2000 ms.
    if (reader_) {
        reader_->Terminate();
        reader_->WaitFor(-1);
        reader_.reset();
    }
    if (waiter_) {
        waiter_->Terminate();
        waiter_->WaitFor(-1);
        waiter_.reset();
    }
    // Only after both joins can nothing new be queued; removing the calls earlier could miss one.
    MainQueue::RemoveQueuedEvents(this);
    // Closed after the join, because the number could otherwise be reused while the reader still
    // polls it.
    if (readFd_ >= 0) {
        close(readFd_);
        readFd_ = -1;
    }
    onLine_ = nullptr;
    onExit_ = nullptr;
}
