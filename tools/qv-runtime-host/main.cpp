// qv-runtime-host: a project file through the runtime, headless, with a debug mode.
//
//   qv-runtime-host [--lang en|tr] [--name X] [--guid X] [--firm X] [--answer yes|no]
//                   [--run-for MS] [--show] [--debug [--break U:L]... [--watch E]...
//                   [--do continue|stepInto|stepOver|pause|evaluate=E]...] FILE
//
// Loads and compiles the project, runs its entry unit (with --debug: the debugger is set up
// as the runner does it between the two), pumps while a script form shows (at most --run-for
// milliseconds), closes the session and exits 0. Log lines go to stdout in UTF-8, one per
// line. A pause prints its "paused" event as one JSON line and queues the next --do items up
// to one that resumes; with none left a pause continues, and an exception pause ends by
// switching debugging off. Exit 1: loading or compiling failed; 2: the entry run failed (the
// message on stderr); 3: bad usage.
#include "engine/forms/script_form.h"
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/json/json_writer.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/controlpeer.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"
#include "runtime/core/session_manager.h"
#include "runtime/core/ui_language.h"
#include "scriptapi/script_api.h"
#include "services/network/factory/init_services.h"
#include "tools/qv-runtime-host/project_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>
#include <cstdio>
#include <deque>

namespace {

constexpr int kExitLoad = 1;
constexpr int kExitRun = 2;
constexpr int kExitUsage = 3;

// Carriage returns are turned into newlines before one newline is appended, so "a\r\nb\rc" comes
// out as three lines. The flush after each call lets a reader of the pipe see a line at once and
// keeps it if the process later dies.
void Write(FILE* to, QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Must come after the CRLF replacement: done first, it would turn each CRLF into two newlines.
  text.replace(u'\r', u'\n');
  const QByteArray bytes = text.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
  std::fflush(to);
}

struct Options {
  QString Lang = QStringLiteral("en");
  QString Name, Guid, Firm;
  // Kept apart from the strings so that an explicitly empty value, as in --name "", still
  // overrides what the project file says.
  bool NameSet = false, GuidSet = false, FirmSet = false;
  bool AnswerYes = false;
  // With 0 the pump loop in main ends before its first round, even if a script form is showing.
  int RunForMs = 0;
  bool Show = false;
  bool Debug = false;
  QVector<TQvBreakpoint> Breaks;
  QStringList Watches;
  QStringList Do;
  QString File;
};

// Returns an empty string on success, otherwise the message main prints above the usage text. It
// stops at the first bad argument, so o may then be partly filled. A repeated single-value option
// keeps its last value, while --break, --watch and --do collect theirs in command-line order.
QString Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    // Takes the next argument whatever it looks like and moves i past it. At the end of the list
    // it returns false and leaves i alone.
    auto value = [&](QString& out) -> bool {
      if (i + 1 >= argc) return false;
      out = QString::fromLocal8Bit(argv[++i]);
      return true;
    };
    QString v;
    if (a == u"--lang") {
      if (!value(v) || (v != u"en" && v != u"tr")) return QStringLiteral("--lang takes en or tr");
      o.Lang = v;
    } else if (a == u"--name") {
      if (!value(o.Name)) return QStringLiteral("--name needs a value");
      o.NameSet = true;
    } else if (a == u"--guid") {
      if (!value(o.Guid)) return QStringLiteral("--guid needs a value");
      o.GuidSet = true;
    } else if (a == u"--firm") {
      if (!value(o.Firm)) return QStringLiteral("--firm needs a value");
      o.FirmSet = true;
    } else if (a == u"--answer") {
      if (!value(v) || (v != u"yes" && v != u"no")) return QStringLiteral("--answer takes yes or no");
      o.AnswerYes = v == u"yes";
    } else if (a == u"--run-for") {
      bool ok = false;
      // The comma expression stores the number first and then tests ok, which toInt has just set,
      // so text that is no number and negative numbers are both refused.
      if (!value(v) || (o.RunForMs = v.toInt(&ok), !ok) || o.RunForMs < 0) return QStringLiteral("--run-for takes milliseconds");
    } else if (a == u"--show") {
      o.Show = true;
    } else if (a == u"--debug") {
      o.Debug = true;
    } else if (a == u"--break") {
      const qsizetype colon = value(v) ? v.lastIndexOf(u':') : -1;
      bool ok = false;
      const int line = colon > 0 ? v.mid(colon + 1).toInt(&ok) : 0;
      if (!ok) return QStringLiteral("--break takes UNIT:LINE");
      o.Breaks.push_back({v.left(colon), line});
    } else if (a == u"--watch") {
      if (!value(v)) return QStringLiteral("--watch needs an expression");
      o.Watches << v;
    } else if (a == u"--do") {
      if (!value(v) || !(v == u"continue" || v == u"stepInto" || v == u"stepOver" || v == u"pause" || v.startsWith(u"evaluate=")))
        return QStringLiteral("--do takes continue, stepInto, stepOver, pause or evaluate=EXPR");
      o.Do << v;
    } else if (a.startsWith(u"--")) {
      return QStringLiteral("unknown option: %1").arg(a);
    } else if (o.File.isEmpty()) {
      o.File = a;
    } else {
      return QStringLiteral("only one project file");
    }
  }
  // Checked after the loop so that --debug may come before or after the options that depend on it.
  if (!o.Debug && (!o.Breaks.isEmpty() || !o.Watches.isEmpty() || !o.Do.isEmpty()))
    return QStringLiteral("--break, --watch and --do need --debug");
  if (o.File.isEmpty()) return QStringLiteral("no project file given");
  return QString();
}

// Answers every dialog the way --answer says.
class HostAnswerer : public TDialogAnswerer {
public:
  explicit HostAnswerer(bool yes) : FYes(yes) {}
  void ShowMessage(const QString&) override {}
  TModalResult MessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons buttons, TMsgDlgBtn) override {
    // A dialog without a Yes button gets mrOk, and below one without a No button gets mrCancel, so
    // an OK/Cancel dialog is answered in the sense of --answer too.
    if (FYes) return buttons.Contains(mbYes) ? mrYes : mrOk;
    return buttons.Contains(mbNo) ? mrNo : mrCancel;
  }
  // The text parameter is left untouched, so a yes accepts whatever value the script preset.
  bool InputQuery(const QString&, const QString&, QString&) override { return FYes; }
  // Refused even with --answer yes, as there is no file name to give.
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }

private:
  bool FYes;
};

// Builds the event by hand in a fixed key order, which keeps transcripts comparable. A plain pause
// has an empty exception text, for example
// {"event":"paused","unit":"Main","line":3,"exception":"","stack":[],"watches":[]}.
QString PausedEvent(const TQvDebugState& s) {
  QString out = QStringLiteral("{\"event\":\"paused\",\"unit\":");
  AppendJsonString(out, s.UnitName, false);
  out += QStringLiteral(",\"line\":") + QString::number(s.Line) + QStringLiteral(",\"exception\":");
  AppendJsonString(out, s.ExceptionText, false);
  out += QStringLiteral(",\"stack\":[");
  for (qsizetype i = 0; i < s.Stack.size(); ++i) {
    if (i) out += u',';
    out += QStringLiteral("{\"unit\":");
    AppendJsonString(out, s.Stack[i].UnitName, false);
    out += QStringLiteral(",\"line\":") + QString::number(s.Stack[i].Line) + QStringLiteral(",\"name\":");
    AppendJsonString(out, s.Stack[i].Routine, false);
    out += u'}';
  }
  out += QStringLiteral("],\"watches\":[");
  for (qsizetype i = 0; i < s.Watches.size(); ++i) {
    if (i) out += u',';
    out += QStringLiteral("{\"expr\":");
    AppendJsonString(out, s.Watches[i].Expression, false);
    out += QStringLiteral(",\"value\":");
    AppendJsonString(out, s.Watches[i].Value, false);
    out += QStringLiteral(",\"error\":");
    AppendJsonString(out, s.Watches[i].Error, false);
    out += u'}';
  }
  out += QStringLiteral("]}");
  return out;
}

// Plays the --do items into the debugger, one pause at a time.
class DebugDriver {
public:
  // The items are copied, but the manager is held by reference, so it has to outlive the driver;
  // main declares it first for that reason.
  DebugDriver(TQvSessionManager& manager, const QStringList& items)
      : FManager(manager), FItems(items.begin(), items.end()) {}

  // Prints the event at once and leaves the commands to Play. Only the flag is captured, not the
  // state, because the queued call runs after this one has returned.
  void OnPaused(const TQvDebugState& state) {
    Write(stdout, PausedEvent(state));
    const bool exceptionPause = !state.ExceptionText.isEmpty();
    // Queued, so the commands run inside the pause wait, as the runner's channel does.
    MainQueue::ForceQueue([this, exceptionPause] { Play(exceptionPause); });
  }

private:
  // Works through the items until one resumes the script and leaves the rest for the next pause.
  // With evaluate=X, stepOver, continue, the first pause prints X and steps, the second continues,
  // and a third finds the list empty and continues by default.
  void Play(bool exceptionPause) {
    IQvScriptDebuggerPtr d = FManager.Debugger();
    if (!d) return;
    for (;;) {
      if (FItems.empty()) {
        if (exceptionPause) d->SetDebugEnabled(false);
        else d->DebugContinue();
        return;
      }
      const QString item = FItems.front();
      FItems.pop_front();
      if (item.startsWith(u"evaluate=")) {
        QString value, error;
        // 9 is the length of "evaluate=", so later equals signs stay in the expression:
        // "evaluate=a=b" evaluates "a=b".
        const QString expr = item.mid(9);
        d->EvaluateWatch(expr, value, error);
        QString out = QStringLiteral("{\"event\":\"evaluated\",\"expr\":");
        AppendJsonString(out, expr, false);
        out += QStringLiteral(",\"value\":");
        AppendJsonString(out, value, false);
        out += QStringLiteral(",\"error\":");
        AppendJsonString(out, error, false);
        Write(stdout, out + u'}');
        continue;
      }
      if (item == u"pause") {
        // This does not resume the script, so the loop goes on to the next item, or to the default
        // ending if there is none.
        d->DebugPause();
        continue;
      }
      // No final else is needed, since Parse lets no other words into the list.
      if (item == u"continue") d->DebugContinue();
      else if (item == u"stepInto") d->DebugStepInto();
      else if (item == u"stepOver") d->DebugStepOver();
      return;
    }
  }

  TQvSessionManager& FManager;
  std::deque<QString> FItems;
};

// Finds script forms through Qt's top-level widgets: the widget must be a control peer, be
// visible, and belong to a TScriptForm. Hidden forms do not count, so hiding the last one ends the
// pumping in main.
bool ScriptFormShowing() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* peer = dynamic_cast<TControlPeer*>(w);
    if (peer && w->isVisible() && dynamic_cast<TScriptForm*>(peer->Control())) return true;
  }
  return false;
}

// The queue is served again after the messages because handling them may queue further calls. The
// application object may not exist, in which case just the queue is served.
void QueueTurn() {
  MainQueue::CheckSynchronize(0);
  if (TApplication* app = ExistingApplication()) app->ProcessMessages();
  MainQueue::CheckSynchronize(0);
}

} // namespace

int main(int argc, char** argv) {
  Options opt;
  if (const QString why = Parse(argc, argv, opt); !why.isEmpty()) {
    Write(stderr, QStringLiteral("qv-runtime-host: ") + why);
    Write(stderr, QStringLiteral("usage: qv-runtime-host [--lang en|tr] [--name X] [--guid X] [--firm X] [--answer yes|no] "
                                 "[--run-for MS] [--show] [--debug [--break U:L]... [--watch E]... [--do CMD]...] FILE"));
    return kExitUsage;
  }
  // Qt reads this variable while the application object is constructed, so it has to be set before
  // that. A platform already chosen in the environment wins over offscreen.
  if (!opt.Show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QvPrepareWebAndMedia();  // scripts may make web browsers and media players: before the application
  QvApplication app(argc, argv);
  MainQueue::SetMainThread();
  QvInitScriptApi();
  QvInitServices();
  Qv::SetUiLang(opt.Lang);
  HostAnswerer answerer(opt.AnswerYes);
  DialogService::SetAnswerer(&answerer);

  QFile file(opt.File);
  if (!file.open(QIODevice::ReadOnly)) {
    Write(stderr, QStringLiteral("qv-runtime-host: cannot read %1: %2").arg(opt.File, file.errorString()));
    // An unreadable or malformed project file counts as bad usage; kExitLoad is kept for failures
    // in LoadAndCompile.
    return kExitUsage;
  }
  TQvProject project;
  QString error;
  if (!ReadProjectText(file.readAll(), project, error)) {
    Write(stderr, QStringLiteral("qv-runtime-host: %1: %2").arg(opt.File, error));
    return kExitUsage;
  }
  // Set after ReadProjectText, which resets the whole project; the path and the overrides below
  // would be lost if they came earlier.
  project.SourcePath = opt.File;
  if (opt.NameSet) project.Name = opt.Name;
  if (opt.GuidSet) project.Guid = opt.Guid;
  if (opt.FirmSet) project.FirmGuid = opt.Firm;

  int rc = 0;
  {
    // The inner block destroys the driver and the manager before QvShutdownScriptApi runs.
    TQvSessionManager manager;
    DebugDriver driver(manager, opt.Do);
    auto log = [](const QString& line) { Write(stdout, line); };
    try {
      manager.LoadAndCompile(project, log, QString(), QString(), 0);
    } catch (const Exception& e) {
      Write(stderr, e.Message());
      rc = kExitLoad;
    }
    if (rc == 0) {
      try {
        if (opt.Debug) {
          IQvScriptDebuggerPtr d = manager.Debugger();
          // All of this happens before RunEntry because a pause can arise while the entry unit is
          // still running, and the handler, breakpoints and watches must be in place by then.
          d->SetDebugEnabled(true);
          d->DebugContinue();
          d->SetOnDebugPaused([&driver](const TQvDebugState& s) { driver.OnPaused(s); });
          d->SetBreakpoints(opt.Breaks);
          d->SetWatchExpressions(opt.Watches);
        }
        manager.RunEntry();
      } catch (const Exception& e) {
        Write(stderr, e.Message());
        rc = kExitRun;
      }
    }
    if (rc == 0) {
      // Pumping ends at whichever comes first, no visible script form or the time limit. With
      // --run-for 500, a form closed after 100 ms ends it then, and one left open ends it at about
      // 500 ms.
      QElapsedTimer timer;
      timer.start();
      while (ScriptFormShowing() && timer.elapsed() < opt.RunForMs) app.processEvents(QEventLoop::AllEvents, 10), MainQueue::CheckSynchronize(0);
      // Detaches the driver first, so a pause while the session closes no longer prints an event
      // or uses up --do items.
      if (IQvScriptDebuggerPtr d = manager.Debugger()) d->SetOnDebugPaused({});
      try {
        manager.CloseSession();
      } catch (const Exception& e) {
        // A failure while closing is reported on stderr but leaves the exit code at 0.
        Write(stderr, e.Message());
      }
    }
    // Runs calls still queued while the driver and manager exist, since a queued Play holds a
    // pointer to the driver. It is reached after a failed load or run as well.
    QueueTurn();
  }
  // A second turn for calls queued while the manager was being destroyed.
  QueueTurn();
  // The answerer is a local of main, so the service must let go of it before it disappears.
  DialogService::SetAnswerer(nullptr);
  QvShutdownScriptApi();
  return rc;
}
