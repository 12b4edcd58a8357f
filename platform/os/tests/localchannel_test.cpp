/*
 * Covers the mapping of names to socket paths and the life of a local channel: listen, accept,
 * exchange, disconnect, close. Some tests start a helper process as the peer; others hold both
 * ends here and run a blocking call on a TThread while the test thread connects, writes or
 * cancels. Tests that open sockets set up IsolatedDirs first, because the socket paths lie in a
 * runtime folder below it. Results from worker threads travel through atomics, or through a list
 * guarded by a mutex and read once the thread has ended.
 */
#include "platform/os/localchannel.h"

#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "os_test_util.h"
#include "platform/os/childprocess.h"
#include "platform/os/ipcnames.h"
#include "platform/os/linesplitter.h"
#include "platform/os/threads.h"

namespace {

// A random name per call keeps the tests from meeting each other's sockets. ChannelPath
// lower-cases it, so the file name differs from this text.
QString NewName()
{
    return QStringLiteral("QuorvelDebug-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

TEST(IpcNames, WindowsNamesMapIntoThePerUserFolder)
{
    ostest::IsolatedDirs dirs;
    const QString rt = dirs.dir.path() + QStringLiteral("/rt");
    // The Windows prefix is dropped, the rest is lower-cased and an ending is added for the kind:
    // "\\.\pipe\QuorvelDebug-AB" becomes "quorveldebug-ab.sock".
    EXPECT_EQ(IpcNames::ChannelPath(QStringLiteral("QuorvelDebug-AB-12")), rt + QStringLiteral("/quorveldebug-ab-12.sock"));
    EXPECT_EQ(IpcNames::ChannelPath(QStringLiteral("\\\\.\\pipe\\QuorvelDebug-AB")), rt + QStringLiteral("/quorveldebug-ab.sock"));
    EXPECT_EQ(IpcNames::StopEventPath(QStringLiteral("Local\\QuorvelRunner-stop-1")),
              rt + QStringLiteral("/quorvelrunner-stop-1.event"));
    // The prefix is optional and case does not count, so two processes that spell the name
    // differently still meet at one event.
    EXPECT_EQ(IpcNames::StopEventPath(QStringLiteral("Local\\quorvelrunner-STOP-1")),
              IpcNames::StopEventPath(QStringLiteral("QuorvelRunner-stop-1")));
    // In Qt's permission flags 0x0077 covers group and others, so zero means that the owner alone
    // has access.
    EXPECT_EQ(QFileInfo(rt).permissions() & 0x0077, 0);
    // A refused name gives an empty path, which callers have to test for. Separators and ".."
    // could lead out of the folder, and a prefix is stripped only once, so "Local\Global\x" still
    // holds a backslash.
    for (const char* bad : {"../../etc/passwd", "a/b", "a..b", "\\\\.\\pipe\\..", "Local\\Global\\x", "ç"})
        EXPECT_TRUE(IpcNames::ChannelPath(QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST(IpcNames, ARuntimeFolderOfAnotherUserIsRefused)
{
    QTemporaryDir dir;
    const QString foreign = dir.path() + QStringLiteral("/foreign");
    // Mode 0700 leaves the owner as the one thing to object to.
    ASSERT_EQ(mkdir(QFile::encodeName(foreign).constData(), 0700), 0);
    if (geteuid() != 0 || chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "needs root to hand a folder to another user";
    ostest::ScopedEnv env("QUORVEL_RUNTIME_DIR", foreign.toUtf8());
    QString error;
    EXPECT_TRUE(IpcNames::RuntimeDir(&error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("another user")));
}

// The child echoes lines until it reads "quit" and then exits with 0, so one run covers both
// directions, the end of the stream and the removal of the socket file.
TEST(TLocalChannel, TwoProcessesTalkBothWays)
{
    ostest::IsolatedDirs dirs;
    const QString name = NewName();
    TLocalChannel server;
    QString error;
    ASSERT_TRUE(server.Listen(name, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(server.Path()).permissions() & 0x0077, 0);

    TChildProcess peer;
    bool exited = false;
    int code = -1;
    // Listening has already begun, so the child can find the socket on its first attempt. The last
    // argument is its exit callback.
    ASSERT_TRUE(peer.Start(QStringLiteral(QV_OS_PEER), {QStringLiteral("channel-echo"), name}, QString(), nullptr,
                           [&](int c) {
                               exited = true;
                               code = c;
                           }));
    ASSERT_TRUE(server.Accept(10000));
    EXPECT_TRUE(server.IsConnected());

    // The reader runs on its own thread while this thread writes.
    QStringList got;
    std::mutex m;
    // Echoes are taken off the stream while later lines are still being sent, so neither side
    // depends on a buffer that can hold the whole exchange.
    TThread reader([&](TThread& self) {
        // Lives outside the read loop because a read may end in the middle of a line or of a UTF-8
        // character, and the rest comes with the next one.
        TLineSplitter split;
        char buf[2048];
        while (!self.Terminated()) {
            const qint64 n = server.Read(buf, sizeof(buf), -1);
            if (n <= 0)
                break;
            split.Feed(buf, n, [&](const QString& l) {
                std::lock_guard<std::mutex> lock(m);
                got << l;
            });
        }
    });
    QStringList sent;
    for (int i = 0; i < 200; ++i) {
        sent << QStringLiteral("message %1 şğü").arg(i);
        ASSERT_TRUE(server.Write((sent.last() + QStringLiteral("\r\n")).toUtf8(), 5000));
    }
    // "quit" gets no echo. The child handles lines in order, so the 200 echoes are sent before it
    // leaves, and got must end up as long as sent.
    ASSERT_TRUE(server.Write("quit\r\n", 5000));
    EXPECT_TRUE(reader.WaitFor(10000));  // the peer ends: the read sees the end of the stream
    // The exit callback sets a plain bool, so this thread pumps until the callback has run instead
    // of blocking.
    ASSERT_TRUE(ostest::PumpUntil([&] { return exited; }, 10000));
    EXPECT_EQ(code, 0);
    // Stops the test on a mismatch, since the loop below indexes got by the size of sent.
    ASSERT_EQ(got.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i)
        EXPECT_EQ(got[i], QStringLiteral("echo:") + sent[i]);

    // Copied before Close, which has to remove the file at this path.
    const QString path = server.Path();
    server.Close();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(TLocalChannel, APeerOfAnotherUserIsRefused)
{
    // Only equal uids pass; root gets no exception on either side.
    EXPECT_TRUE(TLocalChannel::PeerAllowed(1000, 1000));
    EXPECT_FALSE(TLocalChannel::PeerAllowed(0, 1000));
    EXPECT_FALSE(TLocalChannel::PeerAllowed(1000, 0));
    if (geteuid() != 0)
        GTEST_SKIP() << "the uid check itself is covered above; a real foreign peer needs root";

    ostest::IsolatedDirs dirs;
    const QString name = NewName();
    TLocalChannel server;
    ASSERT_TRUE(server.Listen(name));
    // Let the other user reach the socket at all, so that only the listener's own check stands.
    chmod(QFile::encodeName(dirs.dir.path()).constData(), 0711);
    chmod(QFile::encodeName(dirs.dir.path() + QStringLiteral("/rt")).constData(), 0711);
    // On Linux, connecting needs write permission on the socket file and search permission on the
    // folders above it, hence 0666 here and 0711 there.
    chmod(QFile::encodeName(server.Path()).constData(), 0666);

    QStringList lines;
    bool exited = false;
    TChildProcess intruder;
    ASSERT_TRUE(intruder.Start(QStringLiteral(QV_OS_PEER), {QStringLiteral("connect-path-as"), QStringLiteral("65534"),
                                                            server.Path()},
                               QString(), [&](const QString& l) { lines << l; }, [&](int) { exited = true; }));
    EXPECT_FALSE(server.Accept(1500));  // the foreign peer is closed, nobody is accepted
    ASSERT_TRUE(ostest::PumpUntil([&] { return exited; }, 10000));
    // The child prints "nosetuid", "noconnect" or "timeout" when it gets no further, so "closed"
    // shows that it did connect and the listener ended the connection.
    EXPECT_EQ(lines, QStringList{QStringLiteral("closed")});
    EXPECT_EQ(server.RefusedPeers(), 1);
    EXPECT_FALSE(server.IsConnected());
}

TEST(TLocalChannel, CancelWakesAcceptReadAndConnect)
{
    ostest::IsolatedDirs dirs;
    const QString name = NewName();
    TLocalChannel server;
    ASSERT_TRUE(server.Listen(name));
    // Starts as true, so the false expected below has to come from Accept itself.
    std::atomic<bool> accepted{true};
    TThread acceptor([&](TThread&) { accepted = server.Accept(-1); });
    // Gives the thread time to be waiting inside Accept; Cancel has to wake a call already in
    // progress.
    TThread::Sleep(30);
    server.Cancel();
    EXPECT_TRUE(acceptor.WaitFor(5000));
    EXPECT_FALSE(accepted);

    // A connect to nobody gives up after its attempts, and sooner when cancelled.
    TLocalChannel client;
    QString error;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Connect(NewName(), 3, 50, 20, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(error.isEmpty());
    std::atomic<bool> connected{true};
    // A far larger count than the 3 above keeps this connect trying long enough for Cancel to
    // interrupt it.
    TThread connector([&](TThread&) { connected = client.Connect(NewName(), 1000, 50, 50); });
    TThread::Sleep(50);
    client.Cancel();
    EXPECT_TRUE(connector.WaitFor(5000));
    EXPECT_FALSE(connected);

    // A connected pair: a read waiting without limit is woken by Cancel.
    ASSERT_TRUE(server.Listen(name));
    TLocalChannel peer;
    std::atomic<bool> ok{false};
    // The server is listening again after its Cancel, so cancelling ends the waiting call and not
    // the use of the object. Accept runs on a thread so that this one can connect.
    TThread acc([&](TThread&) { ok = server.Accept(5000); });
    ASSERT_TRUE(peer.Connect(name, 40, 250, 50));
    ASSERT_TRUE(acc.WaitFor(5000));
    ASSERT_TRUE(ok);
    // 99 cannot result from a one-byte read. The -1 expected below means cancelled, as opposed to
    // 0 for a peer that closed.
    std::atomic<qint64> readResult{99};
    TThread reader([&](TThread&) {
        char c;
        readResult = server.Read(&c, 1, -1);
    });
    TThread::Sleep(30);
    server.Cancel();
    EXPECT_TRUE(reader.WaitFor(5000));
    EXPECT_EQ(readResult.load(), -1);
}

TEST(TLocalChannel, AfterAPeerLeavesTheNextOneIsAccepted)
{
    ostest::IsolatedDirs dirs;
    const QString name = NewName();
    TLocalChannel server;
    ASSERT_TRUE(server.Listen(name));
    for (int round = 0; round < 2; ++round) {
        TLocalChannel client;
        std::atomic<bool> ok{false};
        TThread acc([&](TThread&) { ok = server.Accept(5000); });
        ASSERT_TRUE(client.Connect(name, 40, 250, 50));
        ASSERT_TRUE(acc.WaitFor(5000));
        ASSERT_TRUE(ok);
        // A timeout of 0 asks without waiting, and the answer is no while a peer is connected.
        EXPECT_FALSE(server.Accept(0));  // one peer at a time
        const QByteArray msg = QByteArray("round ") + QByteArray::number(round);
        ASSERT_TRUE(client.Write(msg, 1000));
        char buf[64];
        const qint64 n = server.Read(buf, sizeof(buf), 1000);
        // A failed read gives a negative n; raising it to 0 keeps the length valid and lets the
        // comparison report the failure.
        EXPECT_EQ(QByteArray(buf, int(std::max<qint64>(n, 0))), msg);
        client.Close();
        EXPECT_EQ(server.Read(buf, sizeof(buf), 1000), 0);  // the peer closed
        // The peer's close does not free the server's end. This does, so that the next round can
        // accept on the same listener.
        server.DisconnectPeer();
    }
}

TEST(TLocalChannel, PeerPidListenerCloseAndPartialWrites)
{
    ostest::IsolatedDirs dirs;
    const QString name = NewName();
    TLocalChannel server;
    ASSERT_TRUE(server.Listen(name));
    TLocalChannel client;
    std::atomic<bool> ok{false};
    TThread acc([&](TThread&) { ok = server.Accept(5000); });
    ASSERT_TRUE(client.Connect(name, 40, 250, 50));
    ASSERT_TRUE(acc.WaitFor(5000));
    ASSERT_TRUE(ok);
    // Both ends belong to this process, so each reports the test's own pid.
    EXPECT_EQ(server.PeerPid(), qint64(getpid()));
    EXPECT_EQ(client.PeerPid(), qint64(getpid()));

    // Listening ends, the file goes, the connected peer stays.
    const QString path = server.Path();
    server.CloseListener();
    EXPECT_FALSE(server.IsListening());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(server.IsConnected());

    // The peer never reads: a big write stops part way and says how much went; the next one, with
    // the buffers full, sends nothing.
    const QByteArray big(16 * 1024 * 1024, 'x');
    qint64 sent = -1;
    // Nobody reads, so 16 MiB cannot all fit into the socket buffers and the write gives up after
    // 200 ms. False means incomplete; sent tells the caller how many bytes are already in the
    // stream.
    EXPECT_FALSE(server.Write(big, 200, &sent));
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, big.size());
    EXPECT_FALSE(server.Write(QByteArray("more\n"), 100, &sent));
    EXPECT_EQ(sent, 0);
    server.DisconnectPeer();
    EXPECT_EQ(server.PeerPid(), 0);
}

TEST(TLocalChannel, AServedNameCannotBeTakenAStaleOneIsReplaced)
{
    ostest::IsolatedDirs dirs;
    const QString name = NewName();
    TLocalChannel first;
    ASSERT_TRUE(first.Listen(name));
    TLocalChannel second;
    QString error;
    // The refusal must leave the first channel's socket alone; the second object stays usable and
    // listens on another name below.
    EXPECT_FALSE(second.Listen(name, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("in use")));
    first.Close();

    // A socket file that nobody serves any more (left by a run that crashed).
    const QString stale = NewName();
    const QByteArray path = QFile::encodeName(IpcNames::ChannelPath(stale));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // The structure is zeroed and one byte is held back, so the path stays null-terminated.
    strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // Closing a bound Unix socket does not delete its file, which leaves the path in place with no
    // listener behind it.
    close(fd);
    ASSERT_TRUE(QFileInfo::exists(QString::fromUtf8(path)));
    ASSERT_TRUE(second.Listen(stale, &error)) << error.toStdString();
}

} // namespace
