/*
 * Starts a peer program with its standard output on a pipe, compares the bytes it writes, then
 * closes the reading end and expects the peer to exit normally.
 */
#include "platform/os/stdoutput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

TEST(StdOutput, LinesAreUtf8WithCrLfAndAVanishedReaderDoesNotKillTheWriter)
{
    int fds[2];
    // Close-on-exec keeps the read end out of the child, which would otherwise count as a reader
    // itself.
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    char peer[] = QV_OS_PEER;
    char mode[] = "write-lines";
    char* argv[] = {peer, mode, nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, peer, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);

    QByteArray got;
    const QByteArray expected = QStringLiteral("first ğ\r\nsecond\r\n").toUtf8();
    // A single read may return only part of the 18 expected bytes, of which ğ takes two.
    while (got.size() < expected.size()) {
        pollfd p{fds[0], POLLIN, 0};
        ASSERT_GT(poll(&p, 1, 5000), 0);
        char buf[256];
        const ssize_t n = read(fds[0], buf, sizeof(buf));
        ASSERT_GT(n, 0);
        got.append(buf, n);
    }
    EXPECT_EQ(got, expected);
    close(fds[0]);  // the reader goes away

    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Writing to a pipe without a reader raises SIGPIPE, which by default would end the peer by
    // signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
