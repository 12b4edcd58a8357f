/*
 * Runs Python code by writing it to a temporary file and starting an interpreter on it. In
 * TPythonEngine every form of execution ends in ExecString, which stores the text from Run, output
 * or failure message, in FLastOutput. Run looks for the interpreter when none is loaded and leaves
 * the child to RunInterpreter, which keeps the UI going when called on the main thread.
 * TqvPythonEngine wraps one such engine, which it frees on replacement or destruction, and
 * forwards scripts to it.
 */
#include "services/legacy/python/python_engine.h"

#include "platform/os/childprocess.h"
#include "platform/os/mainqueue.h"
#include "platform/os/threads.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/typeinfo/builder.h"
#include "runtime/core/blocking_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>

QV_CLASS(TPythonEngine, TComponent)
  .Factory(ComponentFactory<TPythonEngine>())
  .Constructor("Create", [](TComponent* AOwner) { return new TPythonEngine(AOwner); }).Params({"AOwner"})
  .Method("LoadDll", &TPythonEngine::LoadDll)
  .Method("UnloadDll", &TPythonEngine::UnloadDll)
  .Method("ExecString", &TPythonEngine::ExecString).Params({"ACode"})
  .Method("ExecStrings", [](TPythonEngine& e, TObject* AStrings) { e.ExecStrings(AStrings); }).Params({"AStrings"})
  .Method("ExecuteScript", &TPythonEngine::ExecuteScript).Params({"ACode"})
  .Property("IO", &TPythonEngine::IO, &TPythonEngine::IO).Published()
  .Property("LastOutput", &TPythonEngine::LastOutput).Published()
  .Property("Loaded", &TPythonEngine::Loaded).Published()
  .Property("PythonExecutable", &TPythonEngine::PythonExecutable, &TPythonEngine::PythonExecutable).Published()
  .Property("UseLastKnownVersion", &TPythonEngine::UseLastKnownVersion, &TPythonEngine::UseLastKnownVersion).Published()
  .Property("TimeoutMs", &TPythonEngine::TimeoutMs, &TPythonEngine::TimeoutMs).Published().Default(kQvPythonDefaultTimeoutMs)
QV_END_CLASS

QV_CLASS(TqvPythonEngine, TComponent)
  .Factory(ComponentFactory<TqvPythonEngine>())
  .Constructor("Create", [](TComponent* AOwner) { return new TqvPythonEngine(AOwner); }).Params({"AOwner"})
  .Property("PyEngine", &TqvPythonEngine::GetPyEngine, &TqvPythonEngine::SetPyEngine).Public()
  .Property("PyInputOutput", &TqvPythonEngine::PyInputOutput, &TqvPythonEngine::PyInputOutput).Public()
  .Method("ExecScript", &TqvPythonEngine::ExecScript).Params({"pyScript"})
QV_END_CLASS

namespace {

// The absolute-path test comes first, so a bare name such as "python3" is refused here and never
// resolved against the current folder.
bool IsAbsoluteExecutable(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

// PATH without its relative entries (an empty entry means the current folder).
QString AbsoluteSearchPath() {
  // For example, ":/usr/bin:bin:/opt/py" becomes "/usr/bin:/opt/py".
  QStringList kept;
  for (const QString& dir : qEnvironmentVariable("PATH").split(u':'))
    if (!dir.isEmpty() && QDir::isAbsolutePath(dir)) kept << dir;
  return kept.join(u':');
}

// Blocks until the child has ended, on any thread; the calling thread decides only how the wait is
// done.
TProcessResult RunInterpreter(const QString& interpreter, const QString& file, int timeoutMs) {
  TProcessOptions options;
  options.stdinNull = true;
  options.setEnv = {{QStringLiteral("PYTHONUTF8"), QStringLiteral("1")},
                    {QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8")}};
  options.maxOutputBytes = kQvPythonMaxOutput;
  // Zero and negative timeouts both become -1, which stands for no deadline.
  const int deadline = timeoutMs > 0 ? timeoutMs : -1;
  if (!MainQueue::IsMainThread()) return RunProcess(interpreter, {file}, QString(), deadline, options);
  // On the UI thread the child runs from a worker while the UI keeps its queue and timers.
  TProcessResult result;
  // Set only after `result` is complete, so the waiting thread never reads a half-written result.
  std::atomic<bool> done{false};
  TThread worker([&](TThread&) {
    result = RunProcess(interpreter, {file}, QString(), deadline, options);
    done.store(true);
  });
  {
    TQvBlockingWaitScope scope;
    QvBlockingWait([&] { return done.load(); });
  }
  // The worker's lambda holds references to this function's locals, so the thread must have ended
  // before they go out of scope.
  worker.WaitFor();
  return result;
}

} // namespace

// ---- TPythonEngine ----

TPythonEngine::TPythonEngine(TComponent* AOwner) : TComponent(AOwner) {}

QString TPythonEngine::LocateInterpreter(const QString& configured) {
  // A configured path that fails the check is no error; the search moves on to the next source.
  if (IsAbsoluteExecutable(configured)) return configured;
  const QString fromEnv = qEnvironmentVariable("PYTHON");
  if (IsAbsoluteExecutable(fromEnv)) return fromEnv;
  const QString path = AbsoluteSearchPath();
  // The name is the outer loop, so a python3 anywhere on the path wins over a python in an earlier
  // folder.
  for (const char* name : {"python3", "python"}) {
    const QString found = FindExecutableOn(QLatin1String(name), path);
    if (!found.isEmpty()) return found;
  }
  return QString();
}

bool TPythonEngine::LoadDll() {
  // The result replaces the configured value: an unusable path is overwritten by the interpreter
  // found, or by an empty string when there is none.
  PythonExecutable = LocateInterpreter(PythonExecutable);
  FLoaded = !PythonExecutable.isEmpty();
  return FLoaded;
}

QString TPythonEngine::Run(const QString& code) {
  // The search runs only while nothing is loaded, as on a first run or after UnloadDll, so a
  // failed search is repeated by the next call.
  if (!FLoaded && !LoadDll()) return QStringLiteral("Python runtime not found. Set TPythonEngine.PythonExecutable.");
  QTemporaryDir folder;  // 0700, removed with everything in it when this returns
  if (!folder.isValid()) return QStringLiteral("Python execution failed: ") + folder.errorString();
  QFile file(folder.filePath(QStringLiteral("script.py")));
  // Permissions are narrowed while the file is still empty, so the code is never on disk with
  // wider ones.
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
    return QStringLiteral("Python execution failed: ") + file.errorString();
  // The UTF-8 byte order mark, which Python accepts at the start of a source file and reads as the
  // encoding.
  file.write("\xEF\xBB\xBF");
  file.write(code.toUtf8());
  // Closing flushes the buffer; the child would otherwise find an empty or cut-off script.
  file.close();
  const TProcessResult r = RunInterpreter(PythonExecutable, file.fileName(), TimeoutMs);
  // Failures are tested before the output is used, so what a child wrote before a timeout or
  // before passing the limit is dropped in favour of the message.
  if (!r.started) return QStringLiteral("Python execution failed: ") + r.error;
  if (r.timedOut) return QStringLiteral("Python execution timed out after %1 ms.").arg(TimeoutMs);
  if (r.outputLimited) return QStringLiteral("Python execution failed: the output passed 16 MiB.");
  QByteArray bytes = r.output;
  // Drops a mark the child may have written, so it doesn't show up as an invisible first
  // character.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  const QString text = QString::fromUtf8(bytes);
  // A failed run that printed something returns that text, usually the traceback, without the exit
  // code. Only a silent failure gets this message, and a silent success returns "".
  if (r.exitCode != 0 && text.isEmpty()) return QStringLiteral("Python process exited with code %1.").arg(r.exitCode);
  return text;
}

void TPythonEngine::ExecString(const QString& code) { FLastOutput = Run(code); }

void TPythonEngine::ExecStrings(const QStringList* lines) {
  // Nil only clears the output and starts no interpreter, whereas an empty list does run, as an
  // empty script.
  if (!lines) {
    FLastOutput.clear();
    return;
  }
  ExecString(lines->join(QStringLiteral("\r\n")));
}

void TPythonEngine::ExecStrings(TObject* strings) {
  if (!strings) {
    FLastOutput.clear();
    return;
  }
  // The script's string lists are run-time string lists made objects.
  auto* list = dynamic_cast<TStringList*>(strings);
  // Raised before anything runs, so LastOutput keeps its earlier text.
  if (!list) throw EInvalidCast(QStringLiteral("ExecStrings: a TStrings is required"));
  const QStringList lines = list->ToStringList();
  ExecStrings(&lines);
}

QString TPythonEngine::ExecuteScript(const QString& code) {
  ExecString(code);
  return FLastOutput;
}

// ---- TqvPythonEngine ----

TqvPythonEngine::TqvPythonEngine(TComponent* AOwner) : TComponent(AOwner) {
  // Owned by this component and also held in FPyEngine. A missing interpreter does not fail the
  // construction: LoadDll's result is ignored, and Run searches again.
  auto* engine = new TPythonEngine(this);
  engine->UseLastKnownVersion = true;
  SetPyEngine(engine);
  engine->LoadDll();
}

// Frees the engine held, even one with another owner, while this object can still take
// notifications.
TqvPythonEngine::~TqvPythonEngine() { SetPyEngine(nullptr); }

void TqvPythonEngine::SetPyEngine(TPythonEngine* engine) {
  // Without this return, setting the same engine again would free it while FPyEngine still points
  // to it.
  if (engine == FPyEngine) return;
  TPythonEngine* old = FPyEngine;
  // The field changes before the old engine is freed, so it never points to a destroyed engine
  // while that one's destructor runs.
  FPyEngine = engine;
  // Needed for engines this component does not own: their destruction then reaches Notification.
  if (engine) engine->FreeNotification(this);
  if (old) {
    old->RemoveFreeNotification(this);
    TObject::Free(old);
  }
}

void TqvPythonEngine::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  // Covers an engine freed from outside, after which ExecScript answers with its message instead
  // of using a dead pointer.
  if (operation == opRemove && AComponent == FPyEngine) FPyEngine = nullptr;
}

QString TqvPythonEngine::ExecScript(const QString& pyScript) {
  if (!FPyEngine) return QStringLiteral("Python engine is not assigned.");
  return FPyEngine->ExecuteScript(pyScript);
}
