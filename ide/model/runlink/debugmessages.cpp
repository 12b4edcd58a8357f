/*
 * Turns debugger commands, events and states into single-line JSON text and back again. Builders
 * for messages with data fill a JsonObject and pass it to Write, while messages without data are
 * fixed literals. On the receiving end ParseDebugMessage comes first: it yields the object and the
 * name by which a caller can pick the matching parser, and that parser takes the object. The
 * functions share nothing but constant member names, so each call stands alone.
 */
#include "ide/model/runlink/debugmessages.h"

#include "platform/json/json.h"

#include <climits>

namespace {

const QString kCmd = QStringLiteral("cmd");
const QString kEvent = QStringLiteral("event");
const QString kItems = QStringLiteral("items");
const QString kUnit = QStringLiteral("unit");
const QString kLine = QStringLiteral("line");

// JSON escapes line breaks inside strings, so a text of several lines still fits on one line of
// the channel.
QString Write(const JsonObject& message) { return WriteJson(message, JsonStyle::Escaped); }

void Command(JsonObject& o, const QString& name) { o.AddString(kCmd, name); }

// Gives 0 for a missing, non-integer or out-of-range line, so 2147483648 becomes 0 instead of
// wrapping to a negative int.
int LineOf(const JsonObject& o)
{
  const JsonValue* v = o.Find(kLine);
  if (!v || !v->IsInteger())
    return 0;
  const qint64 n = v->AsInteger();
  return n < INT_MIN || n > INT_MAX ? 0 : int(n);
}

} // namespace

QString DebugExpressionTooLongText() { return QStringLiteral("Expression too long.|İfade çok uzun."); }

QString CutDebugText(const QString& text, int maxChars)
{
  if (text.size() <= maxChars)
    return text;
  if (maxChars <= 0)
    return QString();
  // One place is kept for the ellipsis: with maxChars 5, "abcdefgh" gives keep 4 and becomes
  // "abcd…". With maxChars 1 only the ellipsis is left.
  qsizetype keep = maxChars - 1;
  // When the last kept unit is the first half of a pair it goes too, and the result is one shorter
  // than maxChars.
  if (keep > 0 && text.at(keep - 1).isHighSurrogate())
    --keep;
  return text.left(keep) + QChar(0x2026);
}

QString DebugCmdContinue() { return QStringLiteral("{\"cmd\":\"continue\"}"); }
QString DebugCmdStepInto() { return QStringLiteral("{\"cmd\":\"stepInto\"}"); }
QString DebugCmdStepOver() { return QStringLiteral("{\"cmd\":\"stepOver\"}"); }

// Items go out unfiltered and in order; ParseBreakpointItems applies the limits on unit and line
// when reading. An empty list still writes "items" as an empty array.
QString DebugCmdSetBreakpoints(const QVector<TQvBreakpoint>& items)
{
  JsonObject o;
  Command(o, QStringLiteral("setBreakpoints"));
  JsonArray* a = o.AddArray(kItems);
  for (const TQvBreakpoint& bp : items) {
    JsonObject* e = a->AddObject();
    e->AddString(kUnit, bp.UnitName);
    e->AddInteger(kLine, bp.Line);
  }
  return Write(o);
}

QString DebugCmdSetWatches(const QStringList& items)
{
  JsonObject o;
  Command(o, QStringLiteral("setWatches"));
  JsonArray* a = o.AddArray(kItems);
  for (const QString& w : items)
    a->AddString(w);
  return Write(o);
}

QString DebugCmdEvaluate(const QString& expr)
{
  JsonObject o;
  Command(o, QStringLiteral("evaluate"));
  o.AddString(QStringLiteral("expr"), expr);
  return Write(o);
}

QString DebugEventReady() { return QStringLiteral("{\"event\":\"ready\"}"); }
QString DebugEventRunning() { return QStringLiteral("{\"event\":\"running\"}"); }

QString DebugEventPaused(const TQvDebugState& state)
{
  JsonObject o;
  o.AddString(kEvent, QStringLiteral("paused"));
  o.AddString(kUnit, CutDebugText(state.UnitName, kDebugMaxTextChars));
  o.AddInteger(kLine, state.Line);
  o.AddString(QStringLiteral("exception"), CutDebugText(state.ExceptionText, kDebugMaxValueChars));
  JsonArray* stack = o.AddArray(QStringLiteral("stack"));
  // Frames past the cap are left out, so deep recursion still gives a bounded message: of 100
  // frames, indexes 0 to 63 are written.
  for (qsizetype i = 0; i < state.Stack.size() && i < kDebugMaxFrames; ++i) {
    const TQvDebugFrame& f = state.Stack.at(i);
    JsonObject* e = stack->AddObject();
    e->AddString(kUnit, CutDebugText(f.UnitName, kDebugMaxTextChars));
    e->AddInteger(kLine, f.Line);
    e->AddString(QStringLiteral("name"), CutDebugText(f.Routine, kDebugMaxTextChars));
  }
  JsonArray* watches = o.AddArray(QStringLiteral("watches"));
  for (qsizetype i = 0; i < state.Watches.size() && i < kDebugMaxWatches; ++i) {
    const TQvWatchValue& w = state.Watches.at(i);
    JsonObject* e = watches->AddObject();
    e->AddString(QStringLiteral("expr"), CutDebugText(w.Expression, kDebugMaxTextChars));
    e->AddString(QStringLiteral("value"), CutDebugText(w.Value, kDebugMaxValueChars));
    e->AddString(QStringLiteral("error"), CutDebugText(w.Error, kDebugMaxTextChars));
  }
  return Write(o);
}

QString DebugEventEvaluated(const QString& expr, const QString& value, const QString& error)
{
  JsonObject o;
  o.AddString(kEvent, QStringLiteral("evaluated"));
  // The expression comes back whole (up to the longest one evaluated) so the IDE can match it.
  o.AddString(QStringLiteral("expr"), CutDebugText(expr, kDebugMaxExpressionChars));
  o.AddString(QStringLiteral("value"), CutDebugText(value, kDebugMaxValueChars));
  o.AddString(QStringLiteral("error"), CutDebugText(error, kDebugMaxTextChars));
  return Write(o);
}

std::unique_ptr<JsonObject> ParseDebugMessage(const QString& line, QString& name)
{
  // Cleared first, so that a failed parse cannot leave the name of an earlier message with the
  // caller.
  name.clear();
  std::unique_ptr<JsonObject> o = ParseJsonObject(QStringView(line));
  if (!o)
    return nullptr;
  const JsonValue* cmd = o->Find(kCmd);
  const JsonValue* event = o->Find(kEvent);
  // A "cmd" that is not a string does not hide the event: {"cmd":1,"event":"ready"} gives "ready".
  // With neither, the object is still returned.
  if (cmd && cmd->IsString())
    name = cmd->AsString();
  else if (event && event->IsString())
    name = event->AsString();
  return o;
}

TQvDebugState ParseDebugState(const JsonObject& message)
{
  TQvDebugState state;
  // The message carries neither flag, so both are set here rather than read.
  state.Paused = true;
  state.Running = true;
  state.UnitName = message.GetString(kUnit);
  state.ExceptionText = message.GetString(QStringLiteral("exception"));
  state.Line = LineOf(message);
  if (const JsonArray* stack = message.GetArray(QStringLiteral("stack"))) {
    for (qsizetype i = 0; i < stack->Count(); ++i) {
      if (const JsonObject* e = stack->At(i)->AsObject())
        state.Stack.append({e->GetString(kUnit), LineOf(*e), e->GetString(QStringLiteral("name"))});
    }
  }
  if (const JsonArray* watches = message.GetArray(QStringLiteral("watches"))) {
    for (qsizetype i = 0; i < watches->Count(); ++i) {
      if (const JsonObject* e = watches->At(i)->AsObject())
        state.Watches.append({e->GetString(QStringLiteral("expr")), e->GetString(QStringLiteral("value")),
                              e->GetString(QStringLiteral("error"))});
    }
  }
  return state;
}

QVector<TQvBreakpoint> ParseBreakpointItems(const JsonObject& message)
{
  QVector<TQvBreakpoint> result;
  const JsonArray* items = message.GetArray(kItems);
  if (!items)
    return result;
  for (qsizetype i = 0; i < items->Count(); ++i) {
    const JsonObject* e = items->At(i)->AsObject();
    if (!e)
      continue;
    const QString unit = e->GetString(kUnit);
    const JsonValue* line = e->Find(kLine);
    // Blankness is tested on a trimmed copy, but the unit is stored untrimmed and its length limit
    // counts outer spaces too.
    if (unit.trimmed().isEmpty() || unit.size() > kDebugMaxUnitNameChars || !line || !line->IsInteger())
      continue;
    // The range is tested on the 64-bit value before narrowing: 4294967297 would otherwise shrink
    // to 1 and pass as a valid line.
    const qint64 n = line->AsInteger();
    if (n < 1 || n > kDebugMaxLine)
      continue;
    result.append({unit, int(n)});
  }
  return result;
}

QStringList ParseWatchItems(const JsonObject& message)
{
  QStringList result;
  const JsonArray* items = message.GetArray(kItems);
  if (!items)
    return result;
  for (qsizetype i = 0; i < items->Count(); ++i) {
    const JsonValue* v = items->At(i);
    // ["a", 5, true, null] gives "a", "5" and "true"; the null leaves no entry, so indexes can
    // differ from those in the message.
    if (v->IsString())
      result.append(v->AsString());
    else if (v->IsNumber() || v->IsBoolean())
      result.append(v->ToJson(JsonStyle::Escaped));
  }
  return result;
}
