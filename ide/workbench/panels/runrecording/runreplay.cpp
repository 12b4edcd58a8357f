/*
 * Checks a recording's text line by line into a list, then replays that list by raising callbacks.
 * Loading swaps the new list in after the last line has passed and rewinds, so playing starts at
 * the first line with the run flags down. Stepping takes the line at the position and hands it to
 * the routine that updates the flags and raises the callback; playing to a match or to the end
 * repeats that step. The kept text is parsed again at play time, so loading refuses malformed
 * lines up front.
 */
#include "ide/workbench/panels/runrecording/runreplay.h"

#include "ide/model/runlink/debugmessages.h"
#include "platform/json/json.h"

#include <QFile>

namespace {

const QString kLog = QStringLiteral("log");
const QString kText = QStringLiteral("text");
const QString kExit = QStringLiteral("exit");

bool SameName(const QString& A, const char* B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

} // namespace

bool TRunReplay::LoadFromFile(const QString& APath)
{
  QFile f(APath);
  if (!f.open(QIODevice::ReadOnly)) {
    FLastError = QStringLiteral("Recorded run not read: %1").arg(f.errorString());
    return false;
  }
  return LoadFromText(f.readAll());
}

bool TRunReplay::LoadFromText(const QByteArray& AUtf8)
{
  QByteArray bytes = AUtf8;
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  QVector<TLine> lines;
  bool hasDebug = false;
  // The '\r' of a CRLF file goes with trimmed(), and the empty piece after a final newline is
  // skipped as blank. Blank lines still count in i, so the number in an error matches the file.
  const QList<QByteArray> raw = bytes.split('\n');
  for (int i = 0; i < raw.size(); ++i) {
    const QString text = QString::fromUtf8(raw[i]).trimmed();
    if (text.isEmpty())
      continue;
    const auto bad = [&](const char* AWhy) {
      FLastError = QStringLiteral("Recorded run line %1: %2").arg(i + 1).arg(QLatin1String(AWhy));
      return false;
    };
    QString name;
    const std::unique_ptr<JsonObject> o = ParseDebugMessage(text, name);
    if (!o)
      return bad("not a JSON object");
    TLine line;
    line.Text = text;
    if (const JsonValue* kind = o->Find(kLog)) {
      if (!kind->IsInteger() || kind->AsInteger() < 0 || kind->AsInteger() > 255)
        return bad("\"log\" is not a message kind");
      const JsonValue* t = o->Find(kText);
      if (!t || !t->IsString())
        return bad("\"text\" is not a string");
      line.Kind = lkLog;
    } else if (o->Contains(QStringLiteral("event"))) {
      if (name.isEmpty())
        return bad("\"event\" is not a string");
      line.Kind = lkEvent;
      line.Event = name;
      hasDebug = true;
    } else if (o->GetBoolean(kExit)) {
      line.Kind = lkExit;
    } else {
      return bad("neither a log, an event nor the exit");
    }
    lines.append(line);
  }
  // Reached when no line was refused; until here the earlier recording and its position are
  // untouched.
  FLines = std::move(lines);
  FHasDebugEvents = hasDebug;
  FLastError.clear();
  Rewind();
  return true;
}

void TRunReplay::Rewind()
{
  FPosition = 0;
  FRunning = FPaused = FDebugging = false;
  FLastState = TQvDebugState();
}

bool TRunReplay::Step()
{
  if (AtEnd())
    return false;
  // A copy, with the position already moved on: a callback may load, rewind or step from inside
  // Play without leaving it a dangling line.
  const TLine line = FLines[FPosition++];
  Play(line);
  return true;
}

bool TRunReplay::PlayThrough(TLineKind AKind, const QString& AEventName)
{
  while (!AtEnd()) {
    const TLine& line = FLines[FPosition];
    // Decided before Step, because a callback raised there may replace FLines and end the
    // reference.
    const bool match = line.Kind == AKind &&
                       (AKind != lkEvent || AEventName.isEmpty() ||
                        line.Event.compare(AEventName, Qt::CaseInsensitive) == 0);
    Step();
    if (match)
      return true;
  }
  return false;
}

void TRunReplay::PlayAll()
{
  while (Step()) {
  }
}

void TRunReplay::Play(const TLine& ALine)
{
  // The first line stands for the run's start, as the service runs from Execute on.
  if (!FRunning && ALine.Kind != lkExit) {
    FRunning = true;
    FDebugging = FHasDebugEvents;
  }
  QString name;
  const std::unique_ptr<JsonObject> o = ParseDebugMessage(ALine.Text, name);
  switch (ALine.Kind) {
  case lkLog:
    if (OnLog)
      OnLog(TIDEMessageKind(o->GetInteger(kLog)), o->GetString(kText));
    break;
  case lkExit:
    // Lowered before the callback, so a handler asking IsRunning gets false.
    FRunning = FPaused = FDebugging = false;
    if (OnRunnerExit)
      OnRunnerExit();
    break;
  case lkEvent:
    if (SameName(name, "paused")) {
      FLastState = ParseDebugState(*o);
      FPaused = true;
      if (OnDebugPaused)
        OnDebugPaused(FLastState);
    } else if (SameName(name, "running")) {
      FPaused = false;
      if (OnDebugRunning)
        OnDebugRunning();
    } else if (SameName(name, "evaluated")) {
      if (OnDebugEvaluated)
        OnDebugEvaluated(o->GetString(QStringLiteral("expr")), o->GetString(QStringLiteral("value")),
                         o->GetString(QStringLiteral("error")));
    }
    break;
  }
}
