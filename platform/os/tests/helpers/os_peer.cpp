// Second process for the stop event and local channel tests.
//   stop-wait <name>              open the event, print "ready", wait, print "signalled"
//   stop-set <name>               open the event (creating it when missing) and set it
//   channel-echo <name>           connect, answer every line "x" with "echo:x", end at "quit"
//   connect-path-as <uid> <path>  become uid, connect to the socket path, report what the listener did
//   list-fds                      print the open descriptor numbers
#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/os/linesplitter.h"
#include "platform/os/localchannel.h"
#include "platform/os/stdoutput.h"
#include "platform/os/stopevent.h"

static void Say(const char* text)
{
    (void)!write(STDOUT_FILENO, text, strlen(text));
    (void)!write(STDOUT_FILENO, "\n", 1);
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const QByteArray mode = argv[1];
    if (mode == "stop-wait" && argc == 3) {
        QString err;
        auto ev = TNamedStopEvent::Open(QString::fromUtf8(argv[2]), true, &err);
        if (!ev) {
            Say(err.toUtf8().constData());
            return 3;
        }
        Say("ready");
        if (!ev->Wait(-1))
            return 4;
        Say("signalled");
        return 0;
    }
    if (mode == "stop-set" && argc == 3) {
        auto ev = TNamedStopEvent::Open(QString::fromUtf8(argv[2]), true);
        if (!ev)
            return 3;
        ev->Set();
        return 0;
    }
    if (mode == "channel-echo" && argc == 3) {
        TLocalChannel ch;
        QString err;
        if (!ch.Connect(QString::fromUtf8(argv[2]), 40, 250, 50, &err)) {
            Say(err.toUtf8().constData());
            return 3;
        }
        TLineSplitter split;
        bool quit = false;
        char buf[2048];
        while (!quit) {
            const qint64 n = ch.Read(buf, sizeof(buf), 10000);
            if (n <= 0)
                return 4;
            split.Feed(buf, n, [&](const QString& line) {
                if (line == QLatin1String("quit")) {
                    quit = true;
                    return;
                }
                ch.Write((QStringLiteral("echo:") + line + QStringLiteral("\r\n")).toUtf8(), 5000);
            });
        }
        return 0;
    }
    if (mode == "connect-path-as" && argc == 4) {
        const uid_t uid = uid_t(atoi(argv[2]));
        if (setgid(gid_t(uid)) != 0 || setuid(uid) != 0) {
            Say("nosetuid");
            return 0;
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        strncpy(addr.sun_path, argv[3], sizeof(addr.sun_path) - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            Say("noconnect");
            return 0;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) {
            Say("timeout");
            return 0;
        }
        char c;
        const ssize_t n = read(fd, &c, 1);
        Say(n == 0 || n < 0 ? "closed" : "data");
        return 0;
    }
    if (mode == "write-lines") {
        // Lines in UTF-8 with CR LF; after the reader has gone the writes fail without ending us.
        bool ok = StdOutput::WriteLine(QStringLiteral("first ğ")) && StdOutput::WriteLine(QStringLiteral("second"));
        if (!ok)
            return 3;
        sleep(1);  // the test closes the pipe meanwhile
        ok = StdOutput::WriteLine(QStringLiteral("gone"));
        return ok ? 4 : 0;
    }
    if (mode == "list-fds") {
        const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
        QByteArray line;
        for (const QString& e : entries)
            line += e.toUtf8() + ' ';
        Say(line.trimmed().constData());
        return 0;
    }
    return 2;
}
