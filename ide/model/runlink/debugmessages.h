#pragma once
// The messages of the debug channel: one compact JSON object per line, pure ASCII (the Escaped
// writer). The IDE sends commands (member "cmd"), the runner sends events (member "event").
//
// The runner's builders keep every message well under the channel's line cap: watch values and
// exception texts at most kDebugMaxValueChars characters, every other text at most
// kDebugMaxTextChars (a cut text ends in "…"), at most kDebugMaxFrames frames and
// kDebugMaxWatches watches. The parsers never raise: elements that are not objects are skipped,
// and breakpoints without a usable unit or line are dropped.

#include "platform/json/json_value.h"
#include "runtime/core/script_runtime.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

inline constexpr int kDebugMaxValueChars = 4096;
inline constexpr int kDebugMaxTextChars = 1024;
inline constexpr int kDebugMaxFrames = 64;
inline constexpr int kDebugMaxWatches = 64;
// Longest expression the runner evaluates; a longer one answers DebugExpressionTooLongText.
inline constexpr int kDebugMaxExpressionChars = 4096;
inline constexpr int kDebugMaxUnitNameChars = 256;
inline constexpr int kDebugMaxLine = 1000000;

// Bilingual error text for an expression over kDebugMaxExpressionChars (pass to Qv::PickUiText).
QString DebugExpressionTooLongText();

// text itself when it has at most maxChars characters, else its start and "…" in maxChars
// characters (a surrogate pair is never split).
QString CutDebugText(const QString& text, int maxChars);

// IDE to runner.
QString DebugCmdContinue();
QString DebugCmdStepInto();
QString DebugCmdStepOver();
QString DebugCmdSetBreakpoints(const QVector<TQvBreakpoint>& items);
QString DebugCmdSetWatches(const QStringList& items);
QString DebugCmdEvaluate(const QString& expr);

// Runner to IDE.
QString DebugEventReady();
QString DebugEventRunning();
QString DebugEventPaused(const TQvDebugState& state);
QString DebugEventEvaluated(const QString& expr, const QString& value, const QString& error);

// The object on a line, or empty when the line is not a JSON object. name is the "cmd" member
// when that is a string, else the "event" member when that is a string, else empty.
std::unique_ptr<JsonObject> ParseDebugMessage(const QString& line, QString& name);

// A paused event as a state: Paused and Running set, missing members empty or 0.
TQvDebugState ParseDebugState(const JsonObject& message);
// The "items" of setBreakpoints: each object with a non-blank "unit" of at most
// kDebugMaxUnitNameChars characters and an integer "line" in 1..kDebugMaxLine.
QVector<TQvBreakpoint> ParseBreakpointItems(const JsonObject& message);
// The "items" of setWatches: strings as they are, numbers and booleans as their JSON text; null,
// arrays and objects are skipped.
QStringList ParseWatchItems(const JsonObject& message);
