// A stand-in runner for the host's tests: takes the runner's arguments and runs the "snapshot"
// file as a list of steps, one per line:
//   say TEXT / err TEXT    a line on standard output / standard error
//   hex HEX                raw bytes on standard output, written one byte at a time
//   many N                 N lines "line:0" .. "line:N-1"
//   big N                  one line of N bytes "x" (and its LF)
//   args / cwd             each argument as "arg:X" / the working folder as "cwd:X"
//   wait-stop              waits for the stop event, says "stopping" and ends
//   ignore-stop            never ends by itself
//   exit N                 ends with code N
#include "platform/os/stopevent.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
void Out(FILE* f, const QByteArray& bytes)
{
  fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
  fflush(f);
}
}  // namespace

int main(int argc, char** argv)
{
  QStringList args;
  for (int i = 1; i < argc; ++i)
    args << QString::fromLocal8Bit(argv[i]);
  const QString snapshot = args.value(args.indexOf(QStringLiteral("--project")) + 1);
  const QString eventName = args.value(args.indexOf(QStringLiteral("--stop-event")) + 1);
  QFile file(snapshot);
  if (!file.open(QIODevice::ReadOnly))
    return 5;
  const QList<QByteArray> steps = file.readAll().split('\n');
  for (const QByteArray& step : steps) {
    const QByteArray verb = step.left(step.indexOf(' ') < 0 ? step.size() : step.indexOf(' '));
    const QByteArray rest = step.mid(verb.size() + 1);
    if (verb == "say") {
      Out(stdout, rest + "\n");
    } else if (verb == "err") {
      Out(stderr, rest + "\n");
    } else if (verb == "hex") {
      for (char c : QByteArray::fromHex(rest)) {
        Out(stdout, QByteArray(1, c));
        usleep(2000);
      }
    } else if (verb == "many") {
      const int n = rest.trimmed().toInt();
      for (int i = 0; i < n; ++i)
        fprintf(stdout, "line:%d\n", i);
      fflush(stdout);
    } else if (verb == "big") {
      Out(stdout, QByteArray(rest.trimmed().toInt(), 'x') + "\n");
    } else if (verb == "args") {
      for (const QString& a : args)
        Out(stdout, "arg:" + a.toUtf8() + "\n");
    } else if (verb == "cwd") {
      Out(stdout, "cwd:" + QDir::currentPath().toUtf8() + "\n");
    } else if (verb == "wait-stop") {
      auto event = TNamedStopEvent::Open(eventName, false);
      if (!event)
        return 6;
      event->Wait(-1);
      Out(stdout, "stopping\n");
      return 0;
    } else if (verb == "ignore-stop") {
      for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    } else if (verb == "exit") {
      return rest.toInt();
    }
  }
  return 0;
}
