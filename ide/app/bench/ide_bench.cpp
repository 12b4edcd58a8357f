// qv_ide_bench: process start to the first paint of the IDE form with "Demo" open (remembered
// session, the driver acting at once), beside a bare Qt Widgets window showing MAIN's text.
// Then, inside one IDE with the project open, Ctrl+F9 to "Compile succeeded." and F9 to
// "[Run] Starting unit: Main" (the runner started), beside tools/qv-runtime-host on the same
// project JSON (process start to the same line), for "Demo" and for "Bench50", a generated project
// of 50 units (MAIN, 44 code units, 5 form units with their form texts) seeded beside it. A line
// counts from the end of the UI turn that showed it (a zero-interval watch), as the host's counts
// from the read that brought it. Medians of 10 runs each. Not part of the test run:
//   build/fast/ide/app/qv_ide_bench [RUNS]
// It starts its own local cloud (the end-to-end seed) and runs itself as the child programs.
#include "../tests/e2e/driver.h"

#include "cloud/testing/localcloud.h"
#include "ide/app/quorvelidemain.h"
#include "ide/cloud/pages/firm.h"
#include "ide/cloud/pages/login.h"
#include "ide/cloud/pages/project.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/editor/frameeditor.h"
#include "ide/editor/syntaxmemo.h"
#include "ide/model/runhost/runnerhost.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/workbench/form/frmide.h"
#include "ide/workbench/panels/frameoutput.h"
#include "platform/kit/kitbutton.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// The ids the children look for. kAcme and kDemo have to match records already in the end-to-end
// seed, while kBench50 is given to the project that WriteBenchSeed adds. The driver finds the
// cards of the pages by these ids, so a changed seed id leaves a step waiting.
const QString kAcme = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kDemo = QStringLiteral("22222222-2222-4222-8222-222222222222");
const QString kBench50 = QStringLiteral("33333333-3333-4333-8333-333333333333");
// With MAIN, 44 code units and 5 form units make the 50 of the project's name. A form unit takes
// two records, its code and its design, so the seed gets 44 + 5 * 2 + 1 = 55 records.
constexpr int kBenchCodeUnits = 44;
constexpr int kBenchFormUnits = 5;
const char kMainText[] = "var s: string;\nbegin\n  s := 'Hi';\n  s := s + '!';\n  Form1.Show;\nend.\n";

// The monotonic clock is shared by the processes of one machine and does not follow changes of the
// wall clock. A child can therefore subtract a reading its parent took before the spawn. For
// example, 12 s and 345678901 ns give 12345678.
qint64 MonotonicMicros()
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Reports the first paint of a widget as "FIRSTPAINT <µs since the spawn>" and ends the program.
class TFirstPaint : public QObject {
public:
  // ASpawn is the parent's MonotonicMicros reading, not a duration. AEnd is the way to leave the
  // loop, which differs between the IDE child and the bare window.
  TFirstPaint(qint64 ASpawn, std::function<void()> AEnd) : FSpawn(ASpawn), FEnd(std::move(AEnd)) {}
  bool eventFilter(QObject*, QEvent* AEvent) override
  {
    // The filter sees the event before the widget does, so the time is taken as the first paint is
    // delivered. FDone keeps a further paint, arriving while the loop winds down, from printing a
    // second line.
    if (AEvent->type() == QEvent::Paint && !FDone) {
      FDone = true;
      std::printf("FIRSTPAINT %lld\n", static_cast<long long>(MonotonicMicros() - FSpawn));
      std::fflush(stdout);
      FEnd();
    }
    // The event is passed on, so the widget still paints itself as it would without the filter.
    return false;
  }

private:
  qint64 FSpawn;
  std::function<void()> FEnd;
  bool FDone = false;
};

// One cloud unit record of the seed.
QJsonObject Param(int AIndex, const QString& AModule, const QString& AName, const QString& AKind, const QString& AText)
{
  // AIndex fills the last twelve digits, padded with zeros: 7 becomes 000000000007. The caller has
  // to hand out a new index for each record, or two records would share a guid.
  return QJsonObject{{"guid", QStringLiteral("E5000000-0000-4000-8000-%1").arg(AIndex, 12, 10, QLatin1Char('0'))},
                     {"moduleName", AModule},
                     {"paramName", AName},
                     {"valueStr", AKind},
                     {"valueText", AText},
                     {"recDate", "2024-05-01T10:00:00Z"}};
}

// The text of one code unit, with its number worked into the names and the arithmetic so that the
// units differ. In unit 3, Work calls Sum3(10), which is 3 * 55 = 165, and Tag3 turns 'unit165'
// into 'unit165-3'. As k is not negative, the QuorvelLog branch is compiled but not taken, and
// Work adds no log line to the run being timed.
QString CodeUnitText(int AUnit)
{
  const QString n = QString::number(AUnit);
  QStringList lines;
  lines << QStringLiteral("function Sum%1(n: Integer): Integer;").arg(n) << QStringLiteral("var i, t: Integer;")
        << QStringLiteral("begin") << QStringLiteral("  t := 0;") << QStringLiteral("  for i := 1 to n do")
        << QStringLiteral("    t := t + i * %1;").arg(n) << QStringLiteral("  Result := t;") << QStringLiteral("end;")
        << QString() << QStringLiteral("function Tag%1(s: string): string;").arg(n) << QStringLiteral("begin")
        << QStringLiteral("  if s = '' then") << QStringLiteral("    Result := 'none'") << QStringLiteral("  else")
        << QStringLiteral("    Result := s + '-%1';").arg(n) << QStringLiteral("end;") << QString()
        << QStringLiteral("procedure Work;") << QStringLiteral("var k: Integer;") << QStringLiteral("  s: string;")
        << QStringLiteral("begin") << QStringLiteral("  k := Sum%1(10);").arg(n)
        << QStringLiteral("  s := Tag%1('unit' + IntToStr(k));").arg(n)
        << QStringLiteral("  if k < 0 then") << QStringLiteral("    QuorvelLog(s);") << QStringLiteral("end;")
        << QString() << QStringLiteral("begin") << QStringLiteral("end.");
  return lines.join(QStringLiteral("\r\n"));
}

// The end-to-end seed with "Bench50" added to Acme: MAIN calls every code unit's Work and every
// form's Greet, then shows Form1 (as Demo's MAIN does, so the run stays up until stopped).
bool WriteBenchSeed(const QString& ATarget)
{
  QFile in(QStringLiteral(QV_E2E_SEED));
  if (!in.open(QIODevice::ReadOnly))
    return false;
  QJsonObject seed = QJsonDocument::fromJson(in.readAll()).object();
  QJsonArray params;
  // One counter runs through all the records, so their guids stay distinct.
  int index = 0;
  QStringList main{QStringLiteral("var s: string;"), QStringLiteral("begin"), QStringLiteral("  s := 'Hi';")};
  for (int u = 1; u <= kBenchCodeUnits; ++u) {
    // The unit name is padded to two digits (U03), while the functions inside it carry the plain
    // number (Sum3). MAIN has to call the unit by this same padded name.
    const QString name = QStringLiteral("U%1").arg(u, 2, 10, QLatin1Char('0'));
    params.append(Param(++index, QStringLiteral("PROJECT.SCRIPT.UNIT"), name, QStringLiteral("WyxCode"), CodeUnitText(u)));
    main << QStringLiteral("  %1.Work;").arg(name);
  }
  for (int f = 1; f <= kBenchFormUnits; ++f) {
    const QString form = QStringLiteral("Form%1").arg(f);
    // A single arg call replaces every %1, so Form2 gives {$FORM TForm2, Form2.dfm}. That file
    // name must equal the name of the design record appended below, and the class name must equal
    // the one in the design text.
    const QString code = QStringLiteral("//{$FORM T%1, %1.dfm}\r\nprocedure Greet;\r\nbegin\r\n  Caption := '%1';\r\n"
                                        "end;\r\n\r\nbegin\r\nend.").arg(form);
    const QString design = QStringLiteral("object %1: T%1\r\n  Caption = '%1'\r\n  ClientHeight = 240\r\n"
                                          "  ClientWidth = 360\r\nend").arg(form);
    params.append(Param(++index, QStringLiteral("PROJECT.SCRIPT.UNIT"), form, QStringLiteral("WyxFormCode"), code));
    params.append(Param(++index, QStringLiteral("PROJECT.SCRIPT.UNIT"), form + QStringLiteral(".dfm"),
                        QStringLiteral("WyxFormDesign"), design));
    main << QStringLiteral("  %1.Greet;").arg(form);
  }
  main << QStringLiteral("  Form1.Show;") << QStringLiteral("end.");
  // MAIN can be built only after the loops have collected its calls, so it takes the last index,
  // 55, yet it is put at the front of the list.
  params.prepend(Param(++index, QStringLiteral("PROJECT.SCRIPT"), QStringLiteral("MAIN"), QStringLiteral("WyxCode"),
                       main.join(QStringLiteral("\r\n"))));
  QJsonArray firms = seed.value(QStringLiteral("firms")).toArray();
  // Qt's JSON values are copies, so a change to one does not reach its container. The edited
  // projects go back into the firm, the firm into the list and the list into the seed, from the
  // inside out; a skipped step would lose Bench50. The seed's first firm has to be Acme.
  QJsonObject acme = firms.at(0).toObject();
  QJsonArray projects = acme.value(QStringLiteral("projects")).toArray();
  projects.append(QJsonObject{{"guid", kBench50}, {"name", "Bench50"}, {"recDate", "2024-05-01T10:00:00Z"},
                              {"params", params}});
  acme.insert(QStringLiteral("projects"), projects);
  firms.replace(0, acme);
  seed.insert(QStringLiteral("firms"), firms);
  QFile out(ATarget);
  return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(seed).toJson()) > 0;
}

// Null as long as the main form is still the shell, which is how the steps tell that the project
// has opened. Code that uses the result unchecked must run after the step that waits for the IDE
// form.
TFrmIDE* IDE() { return dynamic_cast<TFrmIDE*>(Application()->MainForm()); }

// Looks in both the output and the message memo, so a caller need not know which of them shows a
// line. Without an IDE form the answer is false.
bool OutputHas(const char* AText)
{
  TFrmIDE* ide = IDE();
  return ide && (ide->Output()->MemoOut->Text().contains(QLatin1String(AText)) ||
                 ide->Output()->MemoMessages->Text().contains(QLatin1String(AText)));
}

// tools/qv-runtime-host on the project JSON: process start to its "[Run] Starting unit" line.
qint64 HostRun(const QString& AHost, const QString& AJsonFile)
{
  QProcess host;
  host.setProcessChannelMode(QProcess::SeparateChannels);
  const qint64 t0 = MonotonicMicros();
  host.start(AHost, {QStringLiteral("--run-for"), QStringLiteral("1"), AJsonFile});
  qint64 at = -1;
  QByteArray out;
  while (at < 0 && host.waitForReadyRead(30000)) {
    // The output is gathered, because one read may end in the middle of the awaited line.
    out += host.readAllStandardOutput();
    if (out.contains("[Run] Starting unit: Main"))
      at = MonotonicMicros() - t0;
  }
  // Only the start is measured, so the host is ended as soon as the line is in, and waited for so
  // that it does not load the machine during the next timing.
  host.kill();
  host.waitForFinished(5000);
  return at;
}

// The runner alone, as the IDE starts it but without the IDE around it: the run snapshot of the
// bound project written, the runner host starting QuorvelRunner, to its "[Run] Starting unit"
// line on this thread. F9 minus this is what the IDE adds.
qint64 RunnerAloneRun()
{
  TIDEScripterService service;
  TIDERunnerHost host;
  qint64 at = -1;
  const qint64 t0 = MonotonicMicros();
  const QString snapshot = service.PrepareRunSnapshot(IDE()->BoundProject());
  if (!host.Start(TIDEScripterService::RunnerExePath(), snapshot, service.RunnerWorkDir(),
                  [&](const QString& ALine) {
                    // The first match is kept; a later line with the same text does not move the
                    // time.
                    if (at < 0 && ALine.contains(QLatin1String("[Run] Starting unit: Main")))
                      at = MonotonicMicros() - t0;
                  },
                  nullptr, QString()))
    return -1;
  MainQueue::PumpUntil([&] { return at >= 0; }, 30000, 1);
  host.Stop();
  return at;
}

// Opens the project as the IDE child does, writes its JSON to AJsonFile for the peer, then times
// Ctrl+F9 and F9 in turn (ARounds each), each round followed by one run of the peer on that JSON
// (interleaved, so both see the same load of the machine).
int RunCommandsChild(const QString& AProject, const QString& AName, int ARounds, const QString& AJsonFile)
{
  // Set by the start hook, and nav dereferences it, so nothing may call nav before that; the first
  // step tests shell for this reason. The lambdas below capture these locals by reference, which
  // holds because QuorvelIDEMain runs the whole session before this function returns.
  TFrmMain* shell = nullptr;
  auto nav = [&]() -> TAppNavigator& { return *shell->Navigator(); };
  std::vector<qint64> compile, run, host, alone;
  qint64 t0 = 0;
  // The text waited for and when a UI turn first ended with it in the output.
  const char* awaited = nullptr;
  qint64 seenAt = 0;
  // Made before the application object exists, which works because it is started later, from a
  // step inside the running loop.
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Clearing awaited records the first sighting only; later ticks then skip the search of the
    // memos.
    if (awaited && OutputHas(awaited)) {
      seenAt = MonotonicMicros();
      awaited = nullptr;
    }
  });
  auto await = [&](const char* AText) {
    awaited = AText;
    // A nonzero seenAt is what the waiting steps test. Left over from the previous wait, it would
    // let the next step pass at once with an old time.
    seenAt = 0;
    watch.start();
  };
  auto key = [](int AKey, int AMods = 0) {
    TE2EDriver::PressKey(IDE()->Editor()->Memo()->Peer(), AKey, QString(), AMods);
  };
  TE2EDriver driver;
  driver
      .Then(QStringLiteral("the firm page"),
            [&] {
              TFrameFirm* firm = shell ? nav().FirmPage() : nullptr;
              return firm && nav().Current() == apFirm && !firm->IsBusy() && TE2EDriver::Reachable(firm->BtnContinue);
            },
            [&] { TE2EDriver::ClickAt(nav().FirmPage()->BtnContinue); })
      .Then(QStringLiteral("the project page"),
            [&] {
              TFrameProject* project = nav().ProjectPage();
              return nav().Current() == apProject && project && !project->IsBusy() && project->CardOf(AProject) &&
                     TE2EDriver::Reachable(project->CardOf(AProject));
            },
            [&] { TE2EDriver::DoubleClickAt(nav().ProjectPage()->CardOf(AProject)); })
      .Then(QStringLiteral("the IDE form"), [&] { return IDE() && IDE()->Editor(); }, [&] {
        // The host gets the very JSON the IDE opened. The file is closed when this action returns,
        // so it is complete on disk before the first HostRun reads it.
        QFile json(AJsonFile);
        if (json.open(QIODevice::WriteOnly))
          json.write(shell->LastOpenedJson().toUtf8());
      });
  // The steps of all rounds are queued before the application starts, four to a round, so 10
  // rounds add 40 steps. They run later, in this order.
  for (int i = 0; i < ARounds; ++i)
    driver
        .Then(QStringLiteral("compile"), {},
              [&] {
                // The order matters. Old output is cleared first, or the previous round's line
                // would match at once; the wait is armed next; the clock is read last, right
                // before the key, so work done inside the key handler is counted.
                IDE()->Output()->Clear();
                await("Compile succeeded.");
                t0 = MonotonicMicros();
                key(Qt::Key_F9, Qt::ControlModifier);
              })
        .Then(QStringLiteral("compiled"), [&] { return seenAt > 0; },
              [&] {
                compile.push_back(seenAt - t0);
                IDE()->Output()->Clear();
                await("[Run] Starting unit: Main");
                t0 = MonotonicMicros();
                key(Qt::Key_F9);
              })
        .Then(QStringLiteral("running"), [&] { return seenAt > 0; },
              [&] {
                run.push_back(seenAt - t0);
                // A zero-interval timer left running would keep the UI loop spinning between the
                // measurements.
                watch.stop();
                key(Qt::Key_F5, Qt::ShiftModifier);
              })
        .Then(QStringLiteral("stopped"), [&] { return IDE()->Caption() == AName; },
              [&] {
                host.push_back(HostRun(QStringLiteral(QV_RUNTIME_HOST), AJsonFile));
                alone.push_back(RunnerAloneRun());
              });
  // QuorvelIDEMain calls the hook once the shell is shown and before its loop begins, the first
  // moment at which there is a form to drive.
  SetQuorvelIDEStartHook([&](TFrmMain& AShell) {
    shell = &AShell;
    driver.Start(AShell.Peer());
  });
  // Qt keeps references to argc and argv for the life of the application object, so they are
  // locals that outlive the call. The name is an array because argv needs writable characters.
  char name[] = "QuorvelIDE";
  char* argv[] = {name, nullptr};
  int argc = 1;
  const int code = QuorvelIDEMain(argc, argv);
  // Printed after the IDE has shut down, one value to a line. The prefixes are a protocol with
  // main, which cuts them off by length, so both ends must change together.
  for (qint64 v : compile)
    std::printf("COMPILE %lld\n", static_cast<long long>(v));
  for (qint64 v : run)
    std::printf("RUN %lld\n", static_cast<long long>(v));
  for (qint64 v : host)
    std::printf("HOST %lld\n", static_cast<long long>(v));
  for (qint64 v : alone)
    std::printf("ALONE %lld\n", static_cast<long long>(v));
  for (const QString& f : driver.Failures())
    std::fprintf(stderr, "%s\n", qPrintable(f));
  // A failed step gives exit code 1 even if the IDE closed normally, and main then gives up
  // instead of reporting medians from incomplete rounds.
  return driver.Failures().isEmpty() ? code : 1;
}

// Drives the IDE to the first paint of its form, which the paint filter reports and which also
// ends the loop. Success shows in the FIRSTPAINT line; the parent does not look at the exit code.
int RunIdeChild(qint64 ASpawn)
{
  TFrmMain* shell = nullptr;
  auto nav = [&]() -> TAppNavigator& { return *shell->Navigator(); };
  TFirstPaint paint(ASpawn, [] { Application()->Terminate(); });
  TE2EDriver driver;
  driver
      .Then(QStringLiteral("a page"), [&] { return shell && nav().HasCurrent(); },
            [&] {
              // With a remembered session the shell goes past the login page, and this step then
              // has nothing to do. The same child thus serves the first run and the timed ones.
              if (nav().Current() != apLogin)
                return;
              TFrameLogin* login = nav().LoginPage();  // the first run signs in (remembered)
              TE2EDriver::TypeText(login->EdtEmail, QStringLiteral("dev@example.com"));
              TE2EDriver::TypeText(login->EdtPassword, QStringLiteral("Secret123"));
              TE2EDriver::PressKey(login->EdtPassword->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
            })
      .Then(QStringLiteral("the firm page"),
            [&] {
              TFrameFirm* firm = nav().FirmPage();
              return nav().Current() == apFirm && firm && !firm->IsBusy() && firm->CardOf(kAcme) &&
                     TE2EDriver::Reachable(firm->BtnContinue);
            },
            [&] { TE2EDriver::ClickAt(nav().FirmPage()->BtnContinue); })
      .Then(QStringLiteral("the project page"),
            [&] {
              TFrameProject* project = nav().ProjectPage();
              return nav().Current() == apProject && project && !project->IsBusy() && project->CardOf(kDemo) &&
                     TE2EDriver::Reachable(project->CardOf(kDemo));
            },
            [&] { TE2EDriver::DoubleClickAt(nav().ProjectPage()->CardOf(kDemo)); })
      .Then(QStringLiteral("the IDE form"), [&] { return dynamic_cast<TFrmIDE*>(Application()->MainForm()) != nullptr; },
            [&] { Application()->MainForm()->Peer()->installEventFilter(&paint); })
      .Then(QStringLiteral("painted"), [] { return false; }, {}, 60000);
  SetQuorvelIDEStartHook([&](TFrmMain& AShell) {
    shell = &AShell;
    driver.Start(AShell.Peer());
  });
  char name[] = "QuorvelIDE";
  char* argv[] = {name, nullptr};
  int argc = 1;
  return QuorvelIDEMain(argc, argv);
}

// The baseline: the least a Qt Widgets program must do to show the same kind of text, timed by the
// same filter and from the same kind of spawn reading as the IDE.
int RunPeerChild(int argc, char** argv, qint64 ASpawn)
{
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1100, 720);
  auto* layout = new QVBoxLayout(&window);
  auto* editor = new QPlainTextEdit(QString::fromLatin1(kMainText));
  layout->addWidget(editor);
  TFirstPaint paint(ASpawn, [] { QCoreApplication::quit(); });
  // QPlainTextEdit draws its text in the viewport, so that is the widget whose paint counts. The
  // filter must be in place before show, or the first paint could be missed.
  editor->viewport()->installEventFilter(&paint);
  window.show();
  return app.exec();
}

// One child run: the µs it reported, or -1.
qint64 Spawn(const QString& AExe, const QString& AMode)
{
  QProcess child;
  // Errors of the child go straight to this program's stderr, while its stdout is kept for
  // parsing.
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Read before start, so that creating the process and loading its libraries are part of the
  // measured time.
  const qint64 spawn = MonotonicMicros();
  child.start(AExe, {AMode, QString::number(spawn)});
  // False both when the child could not start and when it ran longer than two minutes. In the
  // latter case the destructor of QProcess kills it.
  if (!child.waitForFinished(120000))
    return -1;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
    if (line.startsWith("FIRSTPAINT "))
      return line.mid(11).toLongLong();
  return -1;
}

// Takes a copy, as sorting must not reorder the caller's values. With 10, 20 and 30 the result is
// 20; with 10, 20, 30 and 40 it is (20 + 30) / 2 = 25. No values give -1.
double Median(std::vector<qint64> AValues)
{
  if (AValues.empty())
    return -1;
  std::sort(AValues.begin(), AValues.end());
  const size_t n = AValues.size();
  return n % 2 ? double(AValues[n / 2]) : (AValues[n / 2 - 1] + AValues[n / 2]) / 2.0;
}

}  // namespace

// One binary plays every part. Without a child option it prepares the folders, seed, cloud and
// environment, then starts itself for the measurements and reads the results from the children's
// stdout. The setup precedes the first spawn because the children inherit the environment as it
// stands then.
int main(int argc, char** argv)
{
  // The child modes are told apart before any setup, so a child does not start a cloud or a folder
  // of its own.
  if (argc == 3 && QByteArray(argv[1]) == "--child-ide")
    return RunIdeChild(QByteArray(argv[2]).toLongLong());
  if (argc == 3 && QByteArray(argv[1]) == "--child-peer")
    return RunPeerChild(argc, argv, QByteArray(argv[2]).toLongLong());
  if (argc == 6 && QByteArray(argv[1]) == "--child-commands")
    return RunCommandsChild(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]), QByteArray(argv[4]).toInt(),
                            QString::fromLocal8Bit(argv[5]));

  // Text that is not a number, zero and negative values all become 1 run.
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
  // Removed with its contents when main returns, so the remembered session lasts for one bench and
  // the next begins signed out.
  QTemporaryDir folders;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Each variable gets a folder named after it. All children share the four, which is what carries
  // the session from one to the next and keeps the bench out of the user's own folders.
  for (const char* v : {"QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR", "QUORVEL_RUNTIME_DIR"})
    qputenv(v, (folders.path() + QLatin1Char('/') + QString::fromLatin1(v)).toUtf8());
  const QString seed = folders.path() + QStringLiteral("/seed.json");
  if (!WriteBenchSeed(seed)) {
    std::fprintf(stderr, "the bench seed could not be written\n");
    return 1;
  }
  // Lives until main returns, so it outlasts every child that talks to it. Its address is known
  // only after Start.
  qvcloud::TLocalCloud cloud;
  if (!cloud.Start(seed)) {
    std::fprintf(stderr, "local cloud: %s\n", qPrintable(cloud.Error()));
    return 1;
  }
  qputenv("QUORVEL_API_BASE_URL", cloud.BaseUrl().toUtf8());
  // A runner path set by the caller wins over the built-in one, so another runner can be measured.
  if (!qEnvironmentVariableIsSet("QUORVEL_RUNNER_PATH"))
    qputenv("QUORVEL_RUNNER_PATH", QV_RUNNER_BINARY);
  // The link resolves to the full path of this binary, whatever argv[0] or the working directory
  // is.
  const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  // The time of this run is thrown away, since signing in would distort it.
  if (Spawn(self, QStringLiteral("--child-ide")) < 0) {  // signs in once; later runs are remembered
    std::fprintf(stderr, "the IDE run did not reach the IDE form\n");
    return 1;
  }
  std::vector<qint64> ide, peer;
  // The two kinds of start alternate, so a change in the machine's load touches both medians
  // alike.
  for (int i = 0; i < runs; ++i) {
    ide.push_back(Spawn(self, QStringLiteral("--child-ide")));
    peer.push_back(Spawn(self, QStringLiteral("--child-peer")));
  }
  std::printf("start to first paint, median of %d (ms):\n", runs);
  std::printf("  QuorvelIDE, Demo open in the IDE form: %8.1f   (goal <= 1500)\n", Median(ide) / 1000.0);
  std::printf("  bare Qt Widgets window with MAIN:      %8.1f\n", Median(peer) / 1000.0);

  const struct {
    QString Guid, Name;
  } projects[] = {{kDemo, QStringLiteral("Demo")}, {kBench50, QStringLiteral("Bench50")}};
  for (const auto& p : projects) {
    // Only the name is chosen here; the child writes the file after opening the project.
    const QString json = folders.path() + QLatin1Char('/') + p.Name + QStringLiteral(".json");
    QProcess commands;
    commands.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    commands.start(self, {QStringLiteral("--child-commands"), p.Guid, p.Name, QString::number(runs), json});
    // The ten minutes cover all the rounds of one project, as a single child runs them in one IDE.
    if (!commands.waitForFinished(600000) || commands.exitCode() != 0) {
      std::fprintf(stderr, "the compile and run child failed for %s\n", qPrintable(p.Name));
      return 1;
    }
    std::vector<qint64> compile, run, host, alone;
    for (const QByteArray& line : commands.readAllStandardOutput().split('\n')) {
      if (line.startsWith("COMPILE "))
        compile.push_back(line.mid(8).toLongLong());
      else if (line.startsWith("RUN "))
        run.push_back(line.mid(4).toLongLong());
      else if (line.startsWith("HOST "))
        host.push_back(line.mid(5).toLongLong());
      else if (line.startsWith("ALONE "))
        alone.push_back(line.mid(6).toLongLong());
    }
    // The medians are in microseconds and are divided by 1000 for printing. A host median of zero
    // or -1 prints the ratio as 0.00; otherwise 900000 against 750000 prints 1.20x.
    const double ideCompile = Median(compile), ideRun = Median(run), hostRun = Median(host);
    std::printf("%s, median of %d (ms):\n", qPrintable(p.Name), runs);
    std::printf("  Ctrl+F9 to \"Compile succeeded.\":            %8.1f   (<= 1.25x the host; %.2fx)\n",
                ideCompile / 1000.0, hostRun > 0 ? ideCompile / hostRun : 0.0);
    std::printf("  F9 to \"[Run] Starting unit: Main\" (runner): %8.1f   (goal <= 1000, <= 1.25x the host)\n",
                ideRun / 1000.0);
    std::printf("  qv-runtime-host start to the same line:     %8.1f   (F9 / host %.2fx)\n", hostRun / 1000.0,
                hostRun > 0 ? ideRun / hostRun : 0.0);
    // The last figure is the difference of two medians, not the median of the differences by
    // round: 500.0 ms for F9 and 420.0 ms alone give 80.0.
    std::printf("  the runner alone (snapshot, start, line):   %8.1f   (what F9 adds: %.1f)\n",
                Median(alone) / 1000.0, (ideRun - Median(alone)) / 1000.0);
  }
  return 0;
}
