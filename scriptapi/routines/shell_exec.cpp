/*
 * Works out what a command text refers to by testing in a fixed order: an address, an existing
 * path, then a program on PATH. The first match decides, and the parameters count just when a
 * program is started. Files and programs pass through two replaceable functions held here, while
 * addresses and folders go straight to ShellOpen.
 */
#include "scriptapi/routines/shell_exec.h"

#include "platform/os/shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

TQvFileOpener& FileOpener() {
  static TQvFileOpener opener;
  return opener;
}
TQvProgramStarter& ProgramStarter() {
  static TQvProgramStarter starter;
  return starter;
}

bool OpenFile(const QString& path) {
  const QUrl url = QUrl::fromLocalFile(path);
  if (FileOpener()) return FileOpener()(url);
  return QDesktopServices::openUrl(url);
}

bool StartProgram(const QString& program, const QStringList& arguments) {
  if (ProgramStarter()) return ProgramStarter()(program, arguments);
  return QProcess::startDetached(program, arguments);
}

bool IsAddress(const QString& text) {
  static const char* kSchemes[] = {"http:", "https:", "mailto:", "tel:", "sms:"};
  // The colon is part of each prefix, so "httpd" is no address and goes on to the path and program
  // tests.
  for (const char* s : kSchemes)
    if (text.startsWith(QLatin1String(s), Qt::CaseInsensitive)) return true;
  return false;
}

} // namespace

void QvSetShellHandlers(TQvFileOpener fileOpener, TQvProgramStarter programStarter) {
  FileOpener() = std::move(fileOpener);
  ProgramStarter() = std::move(programStarter);
}

void QvShellExec(const QString& command, const QString& parameters) {
  const QString target = command.trimmed();
  if (target.isEmpty()) return;
  if (IsAddress(target)) {
    ShellOpen::Open(target);
    return;
  }
  const QFileInfo info(target);
  if (info.exists()) {
    // Folders are tested first because on Unix a folder normally has the execute permission too
    // and would pass isExecutable.
    if (info.isDir()) {
      ShellOpen::Open(info.absoluteFilePath());
    } else if (info.isExecutable()) {
      StartProgram(info.absoluteFilePath(), QProcess::splitCommand(parameters));
    } else {
      OpenFile(info.absoluteFilePath());
    }
    return;
  }
  // A bare program name found on PATH; a name with a folder part must exist as given.
  if (target.contains(u'/')) return;
  const QString program = QStandardPaths::findExecutable(target);
  if (!program.isEmpty()) StartProgram(program, QProcess::splitCommand(parameters));
}
