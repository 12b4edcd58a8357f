// Fuzz target: the IDE form's two untrusted inputs. The bytes are a project's debug.json, read by
// a bound form's LoadDebugState, and a debug channel line, handed as a paused event to the same
// form's ScripterDebugPaused. Never a crash, leak or hang; a file the form takes is the one it
// writes back (rewritten, it reads back equal, and the form saves those very bytes).
#include "ide/model/appcontext.h"
#include "ide/model/project.h"
#include "ide/model/runhost/quorvelide.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/model/runlink/debugmessages.h"
#include "ide/workbench/form/debugstate.h"
#include "ide/workbench/form/frmide.h"
#include "ide/workbench/panels/framedebug.h"
#include "platform/json/json.h"
#include "platform/os/mainqueue.h"
#include "platform/os/paths.h"
#include "platform/ui/application.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char kFirm[] = "F1000000-0000-4000-8000-00000000000A";
const char kProject[] = "E1000000-0000-4000-8000-0000000000A1";

[[noreturn]] void Fail(const char* AWhat)
{
  std::fprintf(stderr, "ide_form_input_fuzz: %s\n", AWhat);
  std::abort();
}

// The private folders every input runs in (the data folder holds the workspace and app.log).
const QTemporaryDir& Folders()
{
  static const QTemporaryDir dir = [] {
    QTemporaryDir d;
    if (!d.isValid())
      Fail("no temporary folder");
    for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"})
      qputenv(v, d.path().toUtf8());
    return d;
  }();
  return dir;
}

// One application per input, gone before the input returns (as the other UI fuzz targets do).
class TApp {
public:
  TApp()
  {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
  }

private:
  int FArgc = 1;
  char FName[20] = "ide_form_input_fuzz";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
};

void AddUnit(TIDEProject* AProject, const char* AName, const char* AModule, TIDEUnitKind AKind,
             std::initializer_list<const char*> ACode)
{
  TIDEDocument* d = AProject->AddDocument();
  d->Name = QString::fromLatin1(AName);
  d->ModName = QString::fromLatin1(AModule);
  d->Kind = AKind;
  for (const char* l : ACode)
    d->ContentCod().Add(QString::fromLatin1(l));
  d->CaptureLastSaved();
}

bool SameBreakpoints(const QList<TIDEBreakpoint>& A, const TIDEBreakpointList& B)
{
  if (A.size() != B.Count())
    return false;
  for (int i = 0; i < B.Count(); ++i)
    if (A[i].UnitName != B.GetItem(i).UnitName || A[i].Line != B.GetItem(i).Line)
      return false;
  return true;
}

QByteArray ReadAll(const QString& APath)
{
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Run(const QByteArray& ABytes)
{
  TQuorvelIDE engine;
  engine.Scripter()->SetFirmGuid(QString::fromLatin1(kFirm));
  engine.Scripter()->SetProjectGuid(QString::fromLatin1(kProject));
  TIDEProject* project = engine.Project();
  AddUnit(project, "MAIN", "PROJECT.SCRIPT", ukCode, {"var s: string;", "begin", "  s := 'Hi';", "end."});
  AddUnit(project, "Form1", "PROJECT.SCRIPT.UNIT", ukForm, {"//{$FORM TForm1, Form1.dfm}", "begin", "end."});
  project->OpenDocument(0);

  const QString path = DebugStateFilePath(QString::fromLatin1(kFirm), QString::fromLatin1(kProject));
  if (!Paths::WriteFileAtomic(path, ABytes))
    Fail("cannot write debug.json");

  TIDEDebugStateData expected;
  const bool accepted = DebugStateFromBytes(ABytes, expected);
  if (accepted) {
    const QByteArray rewritten = DebugStateToBytes(expected.Breakpoints, expected.Watches);
    TIDEDebugStateData again;
    if (!DebugStateFromBytes(rewritten, again) ||
        DebugStateToBytes(again.Breakpoints, again.Watches) != rewritten)
      Fail("a rewritten debug.json does not read back equal");
  }

  {
    TFrmIDE form(nullptr);
    form.Bind(project, engine.Catalog(), engine.Commands(), engine.Scripter(), engine.Theme());
    if (accepted) {
      if (!SameBreakpoints(expected.Breakpoints, project->Breakpoints()) ||
          form.Debug()->WatchExpressions() != expected.Watches)
        Fail("the form did not take what the file holds");
      if (ReadAll(path) != ABytes)
        Fail("loading rewrote debug.json");
      form.SaveDebugState();
      if (ReadAll(path) != DebugStateToBytes(expected.Breakpoints, expected.Watches))
        Fail("the form saved other bytes than it read");
    } else if (project->Breakpoints().Count() != 0 || !form.Debug()->WatchExpressions().isEmpty()) {
      Fail("an unusable debug.json changed the state");
    }

    QString name;
    if (const std::unique_ptr<JsonObject> message = ParseDebugMessage(QString::fromUtf8(ABytes), name))
      form.ScripterDebugPaused(ParseDebugState(*message));
    form.Detach();
  }
  QFile::remove(path);
  MainQueue::CheckSynchronize(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Folders();
  if (size > 2 * 1024 * 1024)
    return 0;
  TApp app;
  AppContext().SetLanguage(QStringLiteral("en"));
  Run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  return 0;
}
