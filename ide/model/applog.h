#pragma once
// The IDE's log "app.log" in the data folder: one line per call, "yyyy-mm-dd hh:nn:ss.zzz
// [LEVEL] message" and CR LF, UTF-8 without byte-order mark. Any thread may log; lines from
// several threads or processes never mix and are never lost (each is one write on a file
// opened for appending). Logging never raises.

#include <QString>

void AppendLogLine(const QString& ALevel, const QString& AMessage);
void LogInfo(const QString& AMessage);
void LogWarn(const QString& AMessage);
void LogError(const QString& AMessage);
