// The Git service and the workspace folder against what they wrap, in one run.
//
// A workspace of 500 units (100 of them forms) with 1,000 commits of 3 files each, then 50
// modified, 5 staged and 10 untracked files. Compare:
//   GetChanges            with GitStatusDirect      (goal: within 1.15x + 2 ms)
//   Log/100, Log/1000     with GitLogDirect/N       (goal: within 1.15x + 2 ms)
//   Export                with SaveFileBytes        (goal: within 2x of writing the same bytes)
//   Import                with ReadFileBytes        (goal: within 2x of reading the same bytes)
//   Page/ShowLocalChanges, Page/ShowLog, Page/RefreshAll
//                         with PageGit/<same>       (goal: within 1.3x of their git processes + 20 ms)
// The PageGit rows run, one after the other, the git processes the page step ran when it was
// recorded (their number is the "git" counter); the page rows run on an offscreen Git page.
// The direct runs start git with the same argument vector and environment through RunProcess.
// Git is isolated from the user's configuration (temporary HOME, no system or global file).
// Every row is timed on the wall clock: git's own work is in its child processes.
#include "ide/model/project.h"
#include "ide/workspace/gitservice.h"
#include "ide/workspace/versioncontrol.h"
#include "ide/workspace/workspaceio.h"
#include "platform/os/childprocess.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/lists.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

constexpr int kUnits = 500, kForms = 100, kCommits = 1000;

QString Code(int unit, int lines)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << QStringLiteral("  Etiket%1.Text := 'Şirket %2';").arg(unit).arg(i);
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void FillProject(TIDEProject& p, int variant)
{
    p.Clear();
    for (int i = 0; i < kUnits; ++i) {
        TIDEDocument* d = p.AddDocument();
        d->Name = QStringLiteral("Unit%1").arg(i);
        d->ModName = i == 0 ? kMainModule : kUnitModule;
        d->GuidCod = QStringLiteral("C%1").arg(i);
        d->Kind = i < kForms ? ukForm : ukCode;
        d->ContentCod().SetText(Code(i + variant, 60));
        if (d->Kind == ukForm) {
            d->GuidDes = QStringLiteral("D%1").arg(i);
            d->ContentDes().SetText(QStringLiteral("object Unit%1: TUnit%1\r\nend\r\n").arg(i));
        }
    }
}

const TProcessOptions& DirectOptions()
{
    return AppGitProcessOptions();
}

struct Fixture {
    QTemporaryDir root;
    QString ws;
    TIDEProject project;
    qint64 exportBytes = 0;

    Fixture()
    {
        qputenv("HOME", root.path().toUtf8());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        qputenv("GIT_CONFIG_GLOBAL", "/dev/null");
        qputenv("QUORVEL_DATA_DIR", (root.path() + QStringLiteral("/data")).toUtf8());
        ws = root.path() + QStringLiteral("/ws");
        FillProject(project, 0);
        ExportWorkspace(&project, ws, QStringLiteral("Bench"), QString());
        AppGitInit(ws);
        AppGitStageAll(ws);
        AppGitCommitStaged(ws, QStringLiteral("Initial Quorvel workspace"));
        // 1,000 commits of 3 files each, by fast-import.
        QByteArray stream;
        const QString head = AppGitCurrentBranch(ws);
        const QByteArray base = AppGitHeadSha(ws).toUtf8();
        for (int c = 0; c < kCommits; ++c) {
            stream += "commit refs/heads/" + head.toUtf8() + "\n";
            stream += "committer Bench <b@x.invalid> " + QByteArray::number(1700000000 + c) + " +0000\n";
            const QByteArray msg = "change " + QByteArray::number(c);
            stream += "data " + QByteArray::number(msg.size()) + "\n" + msg + "\n";
            if (c == 0)
                stream += "from " + base + "\n";
            for (int f = 0; f < 3; ++f) {
                const QByteArray body = Code(c * 3 + f, 5).toUtf8();
                stream += "M 100644 inline units/Unit" + QByteArray::number(kForms + (c * 3 + f) % (kUnits - kForms)) +
                          ".pas\ndata " + QByteArray::number(body.size()) + "\n" + body + "\n";
            }
        }
        QFile s(root.path() + QStringLiteral("/stream"));
        s.open(QIODevice::WriteOnly);
        s.write(stream);
        s.close();
        RunProcess(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("git fast-import --quiet < ../stream")}, ws, 600000);
        AppGitRun(ws, {QStringLiteral("reset"), QStringLiteral("--hard"), QStringLiteral("-q")});
        // 50 modified, 5 of them staged, 10 untracked.
        for (int i = 0; i < 50; ++i) {
            QFile f(ws + QStringLiteral("/units/Unit%1.pas").arg(kForms + i));
            f.open(QIODevice::Append);
            f.write("// edited\r\n");
        }
        for (int i = 0; i < 5; ++i)
            AppGitStageFile(ws, QStringLiteral("units/Unit%1.pas").arg(kForms + i));
        for (int i = 0; i < 10; ++i) {
            QFile f(ws + QStringLiteral("/new%1.txt").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write("x\n");
        }
        // Files changed in the second the index was written are "racily clean" and hashed again by
        // every status until the index is rewritten: settle it once, so no row pays for it.
        QThread::msleep(1100);
        AppGitRun(ws, {QStringLiteral("update-index"), QStringLiteral("-q"), QStringLiteral("--refresh")});
        QDirIterator it(ws, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!it.filePath().contains(QStringLiteral("/.git/")))
                exportBytes += it.fileInfo().size();
        }
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

void GetChanges(benchmark::State& state)
{
    QVector<TAppGitFileChange> u, s;
    for (auto _ : state)
        AppGitGetChanges(F().ws, u, s);
    state.counters["unstaged"] = double(u.size());
    state.counters["staged"] = double(s.size());
}
BENCHMARK(GetChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

void GitStatusDirect(benchmark::State& state)
{
    const TProcessOptions& o = DirectOptions();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunProcess(QStringLiteral("git"), {QStringLiteral("status"), QStringLiteral("--porcelain")}, F().ws, 60000, o));
}
BENCHMARK(GitStatusDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

void Log(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AppGitLog(F().ws, QString(), int(state.range(0))));
}
BENCHMARK(Log)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

void GitLogDirect(benchmark::State& state)
{
    const TProcessOptions& o = DirectOptions();
    const QStringList args{QStringLiteral("log"), QStringLiteral("HEAD"), QStringLiteral("-n"), QString::number(state.range(0)),
                           QStringLiteral("--pretty=format:%H%x1f%h%x1f%s%x1f%an%x1f%ae%x1f%cI")};
    for (auto _ : state)
        benchmark::DoNotOptimize(RunProcess(QStringLiteral("git"), args, F().ws, 60000, o));
}
BENCHMARK(GitLogDirect)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

void Export(benchmark::State& state)
{
    const QString dir = F().root.path() + QStringLiteral("/export");
    for (auto _ : state)
        ExportWorkspace(&F().project, dir, QStringLiteral("Bench"), QString());
    state.SetBytesProcessed(state.iterations() * F().exportBytes);
}
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

// The same files, written as bytes by QSaveFile into a folder of their own.
void SaveFileBytes(benchmark::State& state)
{
    const QString src = F().root.path() + QStringLiteral("/export");
    const QString dst = F().root.path() + QStringLiteral("/copies");
    ExportWorkspace(&F().project, src, QStringLiteral("Bench"), QString());
    QList<QPair<QString, QByteArray>> files;
    QDirIterator it(src, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QFile f(it.filePath());
        f.open(QIODevice::ReadOnly);
        const QString target = dst + it.filePath().mid(src.size());
        QDir().mkpath(QFileInfo(target).path());
        files << qMakePair(target, f.readAll());
    }
    qint64 bytes = 0;
    for (const auto& file : files)
        bytes += file.second.size();
    for (auto _ : state)
        for (const auto& [path, bytes] : files) {
            QSaveFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            f.commit();
        }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = double(files.size());
}
BENCHMARK(SaveFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

void Import(benchmark::State& state)
{
    const QString dir = F().root.path() + QStringLiteral("/export");
    ExportWorkspace(&F().project, dir, QStringLiteral("Bench"), QString());
    TIDEProject p;
    for (auto _ : state)
        ImportWorkspace(&p, dir);
    state.counters["units"] = double(p.Count());
}
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

void ReadFileBytes(benchmark::State& state)
{
    const QString dir = F().root.path() + QStringLiteral("/export");
    ExportWorkspace(&F().project, dir, QStringLiteral("Bench"), QString());
    QStringList paths;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (auto _ : state)
        for (const QString& path : paths) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(f.readAll());
        }
    state.counters["files"] = double(paths.size());
}
BENCHMARK(ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

// ---- the Git page ---------------------------------------------------------------------------------

enum TPageStep { psShowLocalChanges, psShowLog, psRefreshAll };

// The Qt application of the page rows, made on first use (offscreen).
void App()
{
    static int argc = 1;
    static char name[] = "qv_ide_workspace_bench";
    static char* argv[] = {name, nullptr};
    static QvApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QvApplication(argc, argv);
        MainQueue::SetMainThread();
        return a;
    }();
    (void)app;
}

struct PageFixture {
    TFrameVersionControl page;
    QList<QStringList> runs[3]; // the git argument vectors of each step, as recorded

    PageFixture()
    {
        page.Configure(F().ws, QStringLiteral("Bench"), QString(), [] { return &F().project; }, {}, {});
        for (int step = psShowLocalChanges; step <= psRefreshAll; ++step) {
            AppGitSetRunObserver([this, step](const QString&, const QStringList& args) { runs[step] << args; });
            Run(TPageStep(step));
            AppGitSetRunObserver({});
        }
    }
    void Run(TPageStep AStep)
    {
        switch (AStep) {
        case psShowLocalChanges: page.ShowLocalChanges(); break;
        case psShowLog: page.ShowLog(QStringLiteral("HEAD")); break; // the newest commit shown
        case psRefreshAll: page.RefreshAll(); break;
        }
    }
};

PageFixture& P()
{
    App();
    F();
    static PageFixture* p = new PageFixture; // the page lives to the end of the program
    return *p;
}

void Page(benchmark::State& state)
{
    const auto step = TPageStep(state.range(0));
    PageFixture& p = P();
    for (auto _ : state)
        p.Run(step);
    state.counters["git"] = double(p.runs[step].size());
    state.counters["unstaged"] = double(p.page.ListUnstaged()->Count());
    state.counters["commits"] = double(p.page.Commits().size());
}
BENCHMARK(Page)->ArgName("step")->DenseRange(psShowLocalChanges, psRefreshAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

void PageGit(benchmark::State& state)
{
    const auto step = TPageStep(state.range(0));
    const QList<QStringList> runs = P().runs[step];
    const TProcessOptions& o = DirectOptions();
    for (auto _ : state)
        for (const QStringList& args : runs)
            benchmark::DoNotOptimize(RunProcess(QStringLiteral("git"), args, F().ws, 60000, o));
    state.counters["git"] = double(runs.size());
}
BENCHMARK(PageGit)->ArgName("step")->DenseRange(psShowLocalChanges, psRefreshAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(20)->ReportAggregatesOnly(true);

} // namespace
