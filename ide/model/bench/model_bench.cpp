// The model's project JSON and drafts against Qt's own JSON on the same bytes.
//
// A project of N units of 1,000 lines each (a fifth of them forms with 200-line form texts and
// event lines, a tenth classes, Turkish letters throughout). Compare, per run:
//   ProjectFromJson/N   with QJsonFromJson/N       (goal: at most 3x)
//   ProjectToJson/N     with QJsonToJson/N         (goal: at most 2x)
//   WriteDirty/N        with QJsonWriteSave/N      (goal: at most 2x)
//   LoadDrafts/N        with QJsonReadParse/N      (goal: at most 3x)
// bytes_per_second at N=500 against N=50 shows the cost per MB stays flat; LoadDrafts/10MB is the
// ten-megabyte drafts file (goal: below 200 ms).
#include "ide/model/draftstore.h"
#include "ide/model/jsonio.h"
#include "platform/json/json.h"

#include <QFile>
#include <QFileInfo>

#include <map>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The first arg fills %1 and the second fills both places of %2, so each line differs by its
// number. The final CR LF closes the last line too, which lets callers put a header line in front
// and still have whole lines.
QString CodeText(int unit, int lines)
{
    QStringList out;
    out.reserve(lines);
    for (int i = 0; i < lines; ++i)
        out << QStringLiteral("  Etiket%1.Text := 'Şirket çalışanı %2 ğüöİı'; // satır %2").arg(unit).arg(i);
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString FormText(int unit, int lines)
{
    QStringList out{QStringLiteral("object Form%1: TForm%1").arg(unit)};
    // Each button adds four lines until at least lines - 1 are there. For 200 that is 1 + 50 * 4,
    // and the closing "end" makes 202.
    for (int i = 1; out.size() < lines - 1; ++i) {
        out << QStringLiteral("  object Button%1: TButton").arg(i) << QStringLiteral("    Text = 'Düğme %1'").arg(i)
            << QStringLiteral("    OnClick = Button%1Click").arg(i) << QStringLiteral("  end");
    }
    out << QStringLiteral("end");
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QByteArray ProjectBytes(int units)
{
    // Every record carries the same six members, and the array owns the objects that AddObject
    // returns.
    JsonArray records;
    auto add = [&](const QString& guid, const QString& module, const QString& name, const QString& kind, const QString& text) {
        JsonObject* o = records.AddObject();
        o->AddString("Param_GUID", guid);
        o->AddString("Module_Name", module);
        o->AddString("Param_Name", name);
        o->AddString("Value_Str", kind);
        o->AddString("Value_Text", text);
        o->AddInteger("Rec_Deleted", 0);
    };
    // The main script counts as unit 0, so the loop starts at 1 and the total stays at the
    // requested number of units.
    add("{M}", "PROJECT.SCRIPT", "MAIN", "WyxCode", CodeText(0, 1000));
    for (int u = 1; u < units; ++u) {
        const QString guid = QStringLiteral("{%1}").arg(u);
        // A form takes two records, its code and its design text, and the "d" keeps their GUIDs
        // apart. For 50 units, u = 5 to 45 gives 9 forms and so 59 records, while 3, 13, 23, 33
        // and 43 become classes. Form and class code has 999 lines because the header line is the
        // thousandth.
        if (u % 5 == 0) {
            add(guid, "PROJECT.SCRIPT.UNIT", QStringLiteral("Form%1").arg(u), "WyxFormCode",
                QStringLiteral("//{$FORM TForm%1, Form%1.dfm}\r\n").arg(u) + CodeText(u, 999));
            add(guid + "d", "PROJECT.SCRIPT.UNIT", QStringLiteral("Form%1.dfm").arg(u), "WyxFormDesign", FormText(u, 200));
        } else if (u % 10 == 3) {
            add(guid, "PROJECT.SCRIPT.UNIT", QStringLiteral("Class%1").arg(u), "WyxClass",
                QStringLiteral("//{$CLASS TClass%1}\r\n").arg(u) + CodeText(u, 999));
        } else {
            add(guid, "PROJECT.SCRIPT.UNIT", QStringLiteral("Unit%1").arg(u), "WyxObject", CodeText(u, 1000));
        }
    }
    return WriteJsonUtf8(records, JsonStyle::Escaped);
}

const QByteArray& Bytes(int units)
{
    // Each size is generated once, so paired benchmarks work on identical bytes. A map does not
    // move its entries on insertion, so references handed out earlier stay valid when another size
    // is added.
    static std::map<int, QByteArray> cache;
    auto it = cache.find(units);
    if (it == cache.end())
        it = cache.emplace(units, ProjectBytes(units)).first;
    return it->second;
}

void BM_ProjectFromJson(benchmark::State& state)
{
    // Decoding to a QString happens before the timed loop, so only the work on the text is
    // measured. The rate is still counted in UTF-8 bytes, to be comparable with BM_QJsonFromJson.
    const QString text = QString::fromUtf8(Bytes(int(state.range(0))));
    for (auto _ : state) {
        // A new project per pass keeps the passes alike; building and destroying it is part of the
        // measured time.
        TIDEProject p;
        ProjectFromJson(&p, text);
        benchmark::DoNotOptimize(p.Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Bytes(int(state.range(0))).size());
}
BENCHMARK(BM_ProjectFromJson)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_QJsonFromJson(benchmark::State& state)
{
    const QByteArray& bytes = Bytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_QJsonFromJson)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ProjectToJson(benchmark::State& state)
{
    // Loading happens once outside the loop, leaving only the writing to be timed. The rate is
    // based on the size of the input, as in BM_QJsonToJson, so both divide the same number of
    // bytes by their time.
    TIDEProject p;
    ProjectFromJson(&p, QString::fromUtf8(Bytes(int(state.range(0)))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectToJson(&p));
    state.SetBytesProcessed(int64_t(state.iterations()) * Bytes(int(state.range(0))).size());
}
BENCHMARK(BM_ProjectToJson)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_QJsonToJson(benchmark::State& state)
{
    const QJsonDocument doc = QJsonDocument::fromJson(Bytes(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Compact));
    state.SetBytesProcessed(int64_t(state.iterations()) * Bytes(int(state.range(0))).size());
}
BENCHMARK(BM_QJsonToJson)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// Dir must stay declared before File, since members are initialised in that order and File is
// built from its path. Destruction runs in reverse, so the temporary folder is removed last.
struct Dirty {
    QTemporaryDir Dir;
    TIDEProject Project;
    QString File;
    explicit Dirty(int units) : File(Dir.path() + "/projects/F_P.drafts.json")
    {
        ProjectFromJson(&Project, QString::fromUtf8(Bytes(units)));
        // Every document is marked, so the drafts are meant to cover the whole project and not a
        // part of it.
        for (int i = 0; i < Project.Count(); ++i)
            Project.GetDocument(i)->MarkDirty();
    }
};

void BM_WriteDirty(benchmark::State& state)
{
    Dirty d(int(state.range(0)));
    TIDEDraftStore store(d.File);
    for (auto _ : state)
        store.WriteDirty(&d.Project);
    // The size is taken after the loop because the file comes from WriteDirty and does not exist
    // before it.
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(d.File).size());
}
BENCHMARK(BM_WriteDirty)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_QJsonWriteSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QJsonDocument doc = QJsonDocument::fromJson(Bytes(int(state.range(0))));
    qint64 size = 0;
    for (auto _ : state) {
        // QSaveFile writes to a temporary file and puts it in place on commit, so the measured
        // time includes replacing the file. Serialising is inside the loop as well; only building
        // the document is left out.
        QSaveFile f(dir.path() + "/out.json");
        f.open(QIODevice::WriteOnly);
        const QByteArray bytes = doc.toJson(QJsonDocument::Compact);
        f.write(bytes);
        f.commit();
        size = bytes.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_QJsonWriteSave)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_LoadDrafts(benchmark::State& state)
{
    Dirty d(int(state.range(0)));
    TIDEDraftStore store(d.File);
    // One write before the loop supplies the file, so the loop measures loading alone.
    store.WriteDirty(&d.Project);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.LoadDrafts());
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(d.File).size());
    state.counters["file_MB"] = double(QFileInfo(d.File).size()) / 1048576.0;
}
BENCHMARK(BM_LoadDrafts)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_QJsonReadParse(benchmark::State& state)
{
    Dirty d(int(state.range(0)));
    // The temporary store is gone before timing starts; only the file it wrote is used.
    TIDEDraftStore(d.File).WriteDirty(&d.Project);
    for (auto _ : state) {
        // The file is opened and read in every pass, so the time covers disk access as well as
        // parsing. The first three bytes are left out of what Qt parses, though the rate counts
        // the full file size.
        QFile f(d.File);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QJsonDocument::fromJson(f.readAll().mid(3)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(d.File).size());
}
BENCHMARK(BM_QJsonReadParse)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// About ten megabytes of drafts: 90 units of the shape above.
void BM_LoadDrafts10MB(benchmark::State& state)
{
    // 90 units include 17 forms, u = 5 to 85, which makes 107 records. The goal here is a time and
    // not a rate, so the real file size is reported as a counter to show how near it is to ten
    // megabytes.
    Dirty d(90);
    TIDEDraftStore store(d.File);
    store.WriteDirty(&d.Project);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.LoadDrafts());
    state.counters["file_MB"] = double(QFileInfo(d.File).size()) / 1048576.0;
}
BENCHMARK(BM_LoadDrafts10MB)->Unit(benchmark::kMillisecond);

} // namespace
