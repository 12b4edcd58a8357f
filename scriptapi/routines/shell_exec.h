#pragma once
// Opening a document or starting a program for a script, without a shell: nothing in the
// texts is ever interpreted by one.
//   - http, https, mailto, tel and sms addresses and existing folders go to the desktop
//     opener; existing files that are not executable open with their desktop application;
//   - an existing executable file, or a program found on PATH, starts detached with the
//     parameter text split into arguments (quotes group, nothing else is special);
//   - anything else opens nothing. Nothing is reported either way.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

void QvShellExec(const QString& command, const QString& parameters);

// Replaces how files and programs are handed on (tests); empty functions restore the
// defaults (QDesktopServices for files, QProcess::startDetached for programs).
using TQvFileOpener = std::function<bool(const QUrl& file)>;
using TQvProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
void QvSetShellHandlers(TQvFileOpener fileOpener, TQvProgramStarter programStarter);
