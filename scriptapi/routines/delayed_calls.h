#pragma once
// The delayed routine calls of "SleepAndCall": one timer thread keeps every pending call in
// due order; when a call is due it is queued to the UI thread (never waited for), where it
// runs only if the routine-call hook is still the one installed when the call was made, so a
// call made before a project stopped never runs in the next one.

#include <QString>

// Schedules `routine` through GCallRoutineHook after `delayMs` (>= 0).
void QvScheduleDelayedCall(int delayMs, const QString& routine);
// Calls not yet due (diagnostics and tests).
int QvPendingDelayedCalls();
// Drops the pending calls and ends the timer thread (program end, tests); a later schedule
// starts it again.
void QvStopDelayedCalls();
