#pragma once
// Child processes: started from an executable and an argument vector (no shell, so nothing needs
// quoting), in a working folder, with the parent's environment and standard input, and with
// standard output and standard error merged into one pipe. Descriptors of the parent do not leak
// into the child. The child runs in a process group of its own so that terminating it also ends the
// programs it started.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/os/threads.h"

struct TProcessResult {
    bool started = false;     // false: the program could not be started (see error)
    bool timedOut = false;    // the deadline passed and the child was killed
    bool outputLimited = false;  // the child wrote more than options.maxOutputBytes and was killed
    int exitCode = -1;        // exit status; 128 + signal number when a signal ended it; -1 when not started
    QByteArray output;        // everything the child wrote to standard output and standard error
    QString error;            // why it did not start
};

// How a child is started beyond program, arguments and folder.
struct TProcessOptions {
    // Standard input from /dev/null instead of the parent's (a child that asks for input sees its end).
    bool stdinNull = false;
    // Variables set (or replaced) in the child's copy of the parent's environment.
    QList<QPair<QString, QString>> setEnv;
    // Variables removed from it (applied before setEnv).
    QStringList removeEnv;
    // Most output kept (0: no limit, the default). Once the child writes more, it and its process
    // group are killed and reaped, outputLimited is set and output holds exactly this many bytes.
    qint64 maxOutputBytes = 0;
};

// Runs a program to its end, collecting its merged output. At the deadline (timeoutMs, at least
// 1 ms; < 0 waits without limit) the child and its process group are killed and reaped (at most
// 2000 ms more) and timedOut is set.
TProcessResult RunProcess(const QString& program, const QStringList& args, const QString& workDir = QString(),
                          int timeoutMs = -1);
// The same with start options; a PATH given in options.setEnv is also where the program is looked up.
TProcessResult RunProcess(const QString& program, const QStringList& args, const QString& workDir, int timeoutMs,
                          const TProcessOptions& options);

// Finds an executable on PATH (or checks a path containing "/"); empty when not found.
QString FindExecutable(const QString& name);
// The same on the given search path (folders separated by ":").
QString FindExecutableOn(const QString& name, const QString& searchPath);

// A running child with a reader thread (lines of its merged output) and a waiter thread (its exit).
class TChildProcess {
public:
    using LineProc = std::function<void(const QString&)>;
    using ExitProc = std::function<void(int exitCode)>;

    TChildProcess();
    // Terminates a child that still runs, then joins both threads and drops what they queued.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Where the callbacks run: queued to the main thread (the default; source = this object, see
    // MainQueue) or called directly on the reader / waiter thread. Set before Start.
    void SetDeliverOnMainQueue(bool value) { onMainQueue_ = value; }
    // Longest output line kept (0: no limit, the default); a longer one is dropped up to its LF,
    // so a child writing without line ends cannot grow the reader's buffer. Set before Start.
    void SetMaxLineBytes(qint64 value) { maxLineBytes_ = value; }
    // Lines dropped for the cap so far.
    int DroppedLines() const { return droppedLines_.load(); }
    // At most this many lines wait for the main thread (0: no limit, the default). With the limit
    // reached the reader pauses until the main thread has taken one, so a child printing faster
    // than its lines are shown waits on its output instead of growing the parent's queue. Only
    // with delivery on the main queue. Set before Start.
    void SetMaxQueuedLines(int value) { maxQueuedLines_ = value; }
    // Lines read from now on are dropped and the reader no longer pauses, so a child being
    // stopped is never held up by a full pipe. Any thread.
    void DropOutput();
    // Lines are delivered in the order the child wrote them, without their line end; empty lines
    // are not delivered. onExit comes after the last line.
    bool Start(const QString& program, const QStringList& args, const QString& workDir, LineProc onLine,
               ExitProc onExit, QString* error = nullptr);

    pid_t Pid() const { return pid_; }
    bool IsRunning() const;
    // Exit status as in TProcessResult; -1 while running or when never started.
    int ExitCode() const { return exitCode_.load(); }
    // Kills the child and its process group (the exit still arrives through onExit).
    void Terminate();
    // Waits for the child's exit (timeoutMs < 0: without limit); true when it has exited.
    bool WaitForExit(int timeoutMs = -1);
    // Stops delivery: terminates a running child, cancels the reader, joins both threads and
    // removes their queued callbacks. No callback runs afterwards.
    void Stop();

private:
    void ReaderBody(TThread& self);
    void WaiterBody(TThread& self);
    void Deliver(std::function<void()> proc);

    pid_t pid_ = -1;
    int readFd_ = -1;
    int cancelFd_ = -1;
    bool onMainQueue_ = true;
    qint64 maxLineBytes_ = 0;
    int maxQueuedLines_ = 0;
    std::atomic<int> droppedLines_{0};
    std::atomic<bool> dropOutput_{false};
    // Lines queued to the main thread and not yet run; the reader waits on queueRoom_.
    std::mutex queueLock_;
    std::condition_variable queueRoom_;
    int queuedLines_ = 0;
    LineProc onLine_;
    ExitProc onExit_;
    std::atomic<int> exitCode_{-1};
    std::atomic<bool> exited_{false};
    std::atomic<bool> stopping_{false};
    std::mutex reapLock_;
    std::unique_ptr<TThread> reader_;
    std::unique_ptr<TThread> waiter_;
    TEvent readerDone_;
    TEvent exitedEvent_;
};
