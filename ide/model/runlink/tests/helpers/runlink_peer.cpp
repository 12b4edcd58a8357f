// The runner's end of the debug channel for the tests.
//
//   qv_runlink_peer client <name>   connects, sends {"event":"ready"}, then answers every command:
//                                   "continue" with running, "evaluate" with evaluated (value =
//                                   the expression), "quit" ends the program (exit 0), anything
//                                   else is echoed back as evaluated with the line as expression.
//                                   Exits 2 when it cannot connect, 3 when the channel goes.
//   qv_runlink_peer flood <name> <n> connects and sends n numbered evaluated events at once.
//   qv_runlink_peer bench <name> <w> as client, but answers "continue" with a paused event of one
//                                   frame and w watches.
//   qv_runlink_peer echo <name>     connects a bare channel and sends back every byte it reads.

#include "ide/model/runlink/debugipc.h"
#include "ide/model/runlink/debugmessages.h"
#include "platform/os/localchannel.h"
#include "platform/os/mainqueue.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
  if (argc < 3)
    return 64;
  MainQueue::SetMainThread();
  const QString mode = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  if (mode == QLatin1String("echo")) {
    TLocalChannel raw;
    if (!raw.Connect(name))
      return 2;
    char buf[65536];
    for (;;) {
      const qint64 n = raw.Read(buf, sizeof(buf));
      if (n <= 0 || !raw.Write(QByteArray(buf, int(n))))
        return 0;
    }
  }
  TQvDebugState benchState;
  if (mode == QLatin1String("bench")) {
    benchState.UnitName = QStringLiteral("Main");
    benchState.Line = 4;
    benchState.Stack.append({QStringLiteral("Main"), 4, QStringLiteral("Button1Click")});
    const int w = argc > 3 ? atoi(argv[3]) : 2;
    for (int i = 0; i < w; ++i)
      benchState.Watches.append({QStringLiteral("w%1").arg(i), QStringLiteral("'value %1'").arg(i), QString()});
  }
  TIDEDebugIpc ipc;
  bool quit = false;
  const auto onLine = [&](const QString& line) {
    QString kind;
    const auto message = ParseDebugMessage(line, kind);
    if (!message) {
      ipc.Send(DebugEventEvaluated(line, QString(), QStringLiteral("not an object")));
    } else if (kind == QLatin1String("quit")) {
      quit = true;
    } else if (kind == QLatin1String("continue")) {
      ipc.Send(mode == QLatin1String("bench") ? DebugEventPaused(benchState) : DebugEventRunning());
    } else if (kind == QLatin1String("evaluate")) {
      const QString expr = message->GetString(QStringLiteral("expr"));
      ipc.Send(DebugEventEvaluated(expr, expr, QString()));
    } else {
      ipc.Send(DebugEventEvaluated(line, QString(), QString()));
    }
  };
  if (!ipc.ConnectClient(name, onLine))
    return 2;
  if (mode == QLatin1String("flood")) {
    const int n = argc > 3 ? atoi(argv[3]) : 0;
    for (int i = 0; i < n; ++i)
      ipc.Send(DebugEventEvaluated(QString::number(i), QStringLiteral("ı%1").arg(i), QString()));
    ipc.Stop();
    return 0;
  }
  ipc.Send(DebugEventReady());
  while (!quit) {
    MainQueue::CheckSynchronize(50);
    if (!ipc.Connected() && MainQueue::PendingCount() == 0)
      return 3;
  }
  ipc.Stop();
  return 0;
}
