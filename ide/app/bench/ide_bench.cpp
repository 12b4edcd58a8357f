// qv_ide_bench: process start to the first paint of the IDE form with "Demo" open (remembered
// session, the driver acting at once), beside a bare Qt Widgets window showing MAIN's text.
// Then, inside one IDE with Demo open, Ctrl+F9 to "Compile succeeded." and F9 to
// "[Run] Starting unit: Main" (the runner started), beside tools/qv-runtime-host on the same
// project JSON (process start to the same line). Medians of 10 runs each, interleaved. Not part of
// the test run:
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
#include "ide/workbench/form/frmide.h"
#include "ide/workbench/panels/frameoutput.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const QString kAcme = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kDemo = QStringLiteral("22222222-2222-4222-8222-222222222222");
const char kMainText[] = "var s: string;\nbegin\n  s := 'Hi';\n  s := s + '!';\n  Form1.Show;\nend.\n";

qint64 MonotonicMicros()
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Reports the first paint of a widget as "FIRSTPAINT <µs since the spawn>" and ends the program.
class TFirstPaint : public QObject {
public:
  TFirstPaint(qint64 ASpawn, std::function<void()> AEnd) : FSpawn(ASpawn), FEnd(std::move(AEnd)) {}
  bool eventFilter(QObject*, QEvent* AEvent) override
  {
    if (AEvent->type() == QEvent::Paint && !FDone) {
      FDone = true;
      std::printf("FIRSTPAINT %lld\n", static_cast<long long>(MonotonicMicros() - FSpawn));
      std::fflush(stdout);
      FEnd();
    }
    return false;
  }

private:
  qint64 FSpawn;
  std::function<void()> FEnd;
  bool FDone = false;
};

TFrmIDE* IDE() { return dynamic_cast<TFrmIDE*>(Application()->MainForm()); }

bool OutputHas(const char* AText)
{
  TFrmIDE* ide = IDE();
  return ide && (ide->Output()->MemoOut->Text().contains(QLatin1String(AText)) ||
                 ide->Output()->MemoMessages->Text().contains(QLatin1String(AText)));
}

// Opens Demo as the IDE child does, then times Ctrl+F9 and F9 in turn (ARounds each) and writes
// the project JSON to AJsonFile for the peer.
int RunCommandsChild(int ARounds, const QString& AJsonFile)
{
  TFrmMain* shell = nullptr;
  auto nav = [&]() -> TAppNavigator& { return *shell->Navigator(); };
  std::vector<qint64> compile, run;
  qint64 t0 = 0;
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
              return nav().Current() == apProject && project && !project->IsBusy() && project->CardOf(kDemo) &&
                     TE2EDriver::Reachable(project->CardOf(kDemo));
            },
            [&] { TE2EDriver::DoubleClickAt(nav().ProjectPage()->CardOf(kDemo)); })
      .Then(QStringLiteral("the IDE form"), [&] { return IDE() && IDE()->Editor(); }, [&] {
        QFile json(AJsonFile);
        if (json.open(QIODevice::WriteOnly))
          json.write(shell->LastOpenedJson().toUtf8());
      });
  for (int i = 0; i < ARounds; ++i)
    driver
        .Then(QStringLiteral("compile"), {},
              [&] {
                IDE()->Output()->Clear();
                t0 = MonotonicMicros();
                key(Qt::Key_F9, Qt::ControlModifier);
              })
        .Then(QStringLiteral("compiled"), [&] { return OutputHas("Compile succeeded."); },
              [&] {
                compile.push_back(MonotonicMicros() - t0);
                IDE()->Output()->Clear();
                t0 = MonotonicMicros();
                key(Qt::Key_F9);
              })
        .Then(QStringLiteral("running"), [&] { return OutputHas("[Run] Starting unit: Main"); },
              [&] {
                run.push_back(MonotonicMicros() - t0);
                key(Qt::Key_F5, Qt::ShiftModifier);
              })
        .Then(QStringLiteral("stopped"), [&] { return IDE()->Caption() == QLatin1String("Demo"); });
  SetQuorvelIDEStartHook([&](TFrmMain& AShell) {
    shell = &AShell;
    driver.Start(AShell.Peer());
  });
  char name[] = "QuorvelIDE";
  char* argv[] = {name, nullptr};
  int argc = 1;
  const int code = QuorvelIDEMain(argc, argv);
  for (qint64 v : compile)
    std::printf("COMPILE %lld\n", static_cast<long long>(v));
  for (qint64 v : run)
    std::printf("RUN %lld\n", static_cast<long long>(v));
  for (const QString& f : driver.Failures())
    std::fprintf(stderr, "%s\n", qPrintable(f));
  return driver.Failures().isEmpty() ? code : 1;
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
    out += host.readAllStandardOutput();
    if (out.contains("[Run] Starting unit: Main"))
      at = MonotonicMicros() - t0;
  }
  host.kill();
  host.waitForFinished(5000);
  return at;
}

int RunIdeChild(qint64 ASpawn)
{
  TFrmMain* shell = nullptr;
  auto nav = [&]() -> TAppNavigator& { return *shell->Navigator(); };
  TFirstPaint paint(ASpawn, [] { Application()->Terminate(); });
  TE2EDriver driver;
  driver
      .Then(QStringLiteral("a page"), [&] { return shell && nav().HasCurrent(); },
            [&] {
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

int RunPeerChild(int argc, char** argv, qint64 ASpawn)
{
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1100, 720);
  auto* layout = new QVBoxLayout(&window);
  auto* editor = new QPlainTextEdit(QString::fromLatin1(kMainText));
  layout->addWidget(editor);
  TFirstPaint paint(ASpawn, [] { QCoreApplication::quit(); });
  editor->viewport()->installEventFilter(&paint);
  window.show();
  return app.exec();
}

// One child run: the µs it reported, or -1.
qint64 Spawn(const QString& AExe, const QString& AMode)
{
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const qint64 spawn = MonotonicMicros();
  child.start(AExe, {AMode, QString::number(spawn)});
  if (!child.waitForFinished(120000))
    return -1;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
    if (line.startsWith("FIRSTPAINT "))
      return line.mid(11).toLongLong();
  return -1;
}

double Median(std::vector<qint64> AValues)
{
  if (AValues.empty())
    return -1;
  std::sort(AValues.begin(), AValues.end());
  const size_t n = AValues.size();
  return n % 2 ? double(AValues[n / 2]) : (AValues[n / 2 - 1] + AValues[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 3 && QByteArray(argv[1]) == "--child-ide")
    return RunIdeChild(QByteArray(argv[2]).toLongLong());
  if (argc == 3 && QByteArray(argv[1]) == "--child-peer")
    return RunPeerChild(argc, argv, QByteArray(argv[2]).toLongLong());
  if (argc == 4 && QByteArray(argv[1]) == "--child-commands")
    return RunCommandsChild(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));

  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
  QTemporaryDir folders;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  for (const char* v : {"QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR", "QUORVEL_RUNTIME_DIR"})
    qputenv(v, (folders.path() + QLatin1Char('/') + QString::fromLatin1(v)).toUtf8());
  qvcloud::TLocalCloud cloud;
  if (!cloud.Start(QStringLiteral(QV_E2E_SEED))) {
    std::fprintf(stderr, "local cloud: %s\n", qPrintable(cloud.Error()));
    return 1;
  }
  qputenv("QUORVEL_API_BASE_URL", cloud.BaseUrl().toUtf8());
  if (!qEnvironmentVariableIsSet("QUORVEL_RUNNER_PATH"))
    qputenv("QUORVEL_RUNNER_PATH", QV_RUNNER_BINARY);
  const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  if (Spawn(self, QStringLiteral("--child-ide")) < 0) {  // signs in once; later runs are remembered
    std::fprintf(stderr, "the IDE run did not reach the IDE form\n");
    return 1;
  }
  std::vector<qint64> ide, peer;
  for (int i = 0; i < runs; ++i) {
    ide.push_back(Spawn(self, QStringLiteral("--child-ide")));
    peer.push_back(Spawn(self, QStringLiteral("--child-peer")));
  }
  std::printf("start to first paint, median of %d (ms):\n", runs);
  std::printf("  QuorvelIDE, Demo open in the IDE form: %8.1f   (goal <= 1500)\n", Median(ide) / 1000.0);
  std::printf("  bare Qt Widgets window with MAIN:      %8.1f\n", Median(peer) / 1000.0);

  const QString json = folders.path() + QStringLiteral("/demo.json");
  QProcess commands;
  commands.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  commands.start(self, {QStringLiteral("--child-commands"), QString::number(runs), json});
  if (!commands.waitForFinished(600000) || commands.exitCode() != 0) {
    std::fprintf(stderr, "the compile and run child failed\n");
    return 1;
  }
  std::vector<qint64> compile, run, host;
  for (const QByteArray& line : commands.readAllStandardOutput().split('\n')) {
    if (line.startsWith("COMPILE "))
      compile.push_back(line.mid(8).toLongLong());
    else if (line.startsWith("RUN "))
      run.push_back(line.mid(4).toLongLong());
  }
  for (int i = 0; i < runs; ++i)
    host.push_back(HostRun(QStringLiteral(QV_RUNTIME_HOST), json));
  std::printf("Demo, median of %d (ms):\n", runs);
  std::printf("  Ctrl+F9 to \"Compile succeeded.\":            %8.1f\n", Median(compile) / 1000.0);
  std::printf("  F9 to \"[Run] Starting unit: Main\" (runner): %8.1f   (goal <= 1000, <= 1.25x the host)\n",
              Median(run) / 1000.0);
  std::printf("  qv-runtime-host start to the same line:     %8.1f\n", Median(host) / 1000.0);
  return 0;
}
