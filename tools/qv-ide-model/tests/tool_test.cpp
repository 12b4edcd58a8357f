// Runs the built qv-ide-model and compares with golden files, and checks the files it writes.
//
// A golden case NAME in tests/cases is NAME.cmd (one argument per line; @FIX@ is the model's
// fixture folder, @CASES@ this folder, @TMP@ a fresh folder of the case), NAME.out (expected
// standard output), optionally NAME.err (expected standard error, else empty) and NAME.code
// (expected exit code, else 0). Every run gets QUORVEL_DATA_DIR=@TMP@/data.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString kCases = QStringLiteral(QV_TOOL_CASES);
const QString kFixtures = QStringLiteral(QV_IDE_FIXTURES);

// A file that can't be opened reads as empty. Callers that must tell a missing file from an empty
// one pass exists.
QByteArray ReadBytes(const QString& path, bool* exists = nullptr)
{
    QFile f(path);
    const bool ok = f.open(QIODevice::ReadOnly);
    if (exists)
        *exists = ok;
    return ok ? f.readAll() : QByteArray();
}

// Creates the parent folders too. It returns void because ASSERT_TRUE needs that; a failure leaves
// only this helper, and the calling test runs on. The file is closed on return, so a process
// started next sees all of it.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Result {
    // -1 also stands for a process that crashed, which keeps a crash from matching an expected
    // exit code.
    int Code = -1;
    QByteArray Out, Err;
};

// The child gets the caller's environment with the data folder replaced, so its settings and log
// land in the test's folder and not in the user's.
Result RunProgram(const QString& program, const QStringList& args, const QString& dataDir, const QByteArray& input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_DATA_DIR"), dataDir);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input);
    // A tool reading "-" waits for the end of its input. Without this it would hang until the wait
    // below runs out.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return Result{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                  p.readAllStandardError()};
}

Result Tool(const QStringList& args, const QString& dataDir, const QByteArray& input = {})
{
    return RunProgram(QStringLiteral(QV_TOOL_BINARY), args, dataDir, input);
}

// Each .cmd file is one test, so a case is added by adding files. Cutting 4 characters drops the
// extension: "show.cmd" becomes "show". Sorting by name keeps the order the same on every machine.
QStringList GoldenCases()
{
    QStringList names;
    for (const QString& f : QDir(kCases).entryList({QStringLiteral("*.cmd")}, QDir::Files, QDir::Name))
        names << f.chopped(4);
    return names;
}

class Golden : public ::testing::TestWithParam<QString> {};

TEST_P(Golden, Matches)
{
    QTemporaryDir tmp;
    const QString base = kCases + u'/' + GetParam();
    // Skipping empty parts keeps the final line break from becoming an argument, which also means
    // that a case can't pass an empty one.
    QStringList args = QString::fromUtf8(ReadBytes(base + ".cmd")).split(u'\n', Qt::SkipEmptyParts);
    // The marks are replaced anywhere in an argument, so a step such as code:Form1:@CASES@/x.pas
    // works as well as a plain path.
    for (QString& a : args)
        a.replace("@FIX@", kFixtures).replace("@CASES@", kCases).replace("@TMP@", tmp.path());
    bool hasErr = false, hasCode = false;
    // A missing .err file reads as empty, which is just the expectation then. For the exit code
    // the flag is needed, since a missing file means 0.
    const QByteArray err = ReadBytes(base + ".err", &hasErr);
    const QByteArray code = ReadBytes(base + ".code", &hasCode);
    const Result r = Tool(args, tmp.path() + "/data");
    EXPECT_EQ(r.Code, hasCode ? code.trimmed().toInt() : 0);
    // Compared as std::string so that gtest prints the differing text in readable form.
    EXPECT_EQ(QString::fromUtf8(r.Out).toStdString(), QString::fromUtf8(ReadBytes(base + ".out")).toStdString());
    EXPECT_EQ(QString::fromUtf8(r.Err).toStdString(), QString::fromUtf8(err).toStdString());
}

// The file's base name becomes the test's name, and gtest takes only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(GoldenCases()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

// Loading what json printed and printing it again must give the same bytes, so nothing is lost or
// reordered by the model's reader and writer.
TEST(ToolJson, OwnOutputIsAFixedPoint)
{
    QTemporaryDir tmp;
    const Result first = Tool({"json", kFixtures + "/demo_project.json"}, tmp.path());
    ASSERT_EQ(first.Code, 0);
    WriteBytes(tmp.path() + "/once.json", first.Out);
    const Result second = Tool({"json", tmp.path() + "/once.json"}, tmp.path());
    EXPECT_EQ(second.Out, first.Out);
    // Fails on any control byte, CR and LF included, so the output can't even end in a line break.
    for (char c : first.Out)
        ASSERT_GT(uchar(c), 0x1F);  // pure ASCII, one line
}

// Follows one drafts file through its life: written from a dirty unit, loaded, compared with a
// changed server copy, applied, and removed once no unit is dirty.
TEST(ToolDrafts, WriteLoadApply)
{
    QTemporaryDir tmp;
    // The projects folder doesn't exist yet, so this also requires the store to create it.
    const QString drafts = tmp.path() + "/projects/F_P.drafts.json";
    WriteBytes(tmp.path() + "/code.pas", "begin\n  Caption := 'Yeni';\nend.\n");
    const QString fixture = kFixtures + "/demo_project.json";
    Result r = Tool({"json", fixture, "code:Form1:" + tmp.path() + "/code.pas", "drafts-write:" + drafts}, tmp.path());
    ASSERT_EQ(r.Code, 0) << r.Err.constData();
    const QByteArray file = ReadBytes(drafts);
    ASSERT_TRUE(file.startsWith("\xEF\xBB\xBF{\"version\":1,\"savedAt\":\""));
    // Matched from byte 3, after the byte order mark. The time has milliseconds and a Z, and the
    // draft ends with the 64-digit fingerprint of the stored unit it was based on.
    EXPECT_TRUE(QRegularExpression(R"(^\{"version":1,"savedAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","drafts":\[\{"name":"Form1","kind":2,"guidCod":.*"baseFingerprint":"[0-9a-f]{64}"\}\]\}$)")
                    .match(QString::fromUtf8(file.mid(3)))
                    .hasMatch())
        << file.constData();
    // Hidden files are listed too, so a temporary file left over from the save would show up here.
    EXPECT_EQ(QDir(tmp.path() + "/projects").entryList(QDir::Files | QDir::Hidden), QStringList({"F_P.drafts.json"}));

    // The project is the one the draft was taken from, so the unit counts as pending but not as
    // changed on the server.
    r = Tool({"show", fixture, "drafts-load:" + drafts}, tmp.path());
    EXPECT_TRUE(QRegularExpression(R"(^drafts: loaded true, pending 1, server-changed 0, savedAt \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}, lastError \n)")
                    .match(QString::fromUtf8(r.Out))
                    .hasMatch())
        << r.Out.constData();

    // The server's Form1 changed since the draft was taken.
    QByteArray changed = ReadBytes(fixture);
    // The edit has to hit text that Form1 really contains. If the greeting is changed in the
    // fixture, nothing is replaced here and the count below stays 0.
    changed.replace("Merhaba, ", "Selam, ");
    WriteBytes(tmp.path() + "/server.json", changed);
    r = Tool({"show", tmp.path() + "/server.json", "drafts-load:" + drafts}, tmp.path());
    EXPECT_TRUE(r.Out.startsWith("drafts: loaded true, pending 1, server-changed 1, ")) << r.Out.constData();

    // Taken without any step, to give the fingerprints that applying a draft must not change.
    const Result before = Tool({"show", fixture}, tmp.path());
    r = Tool({"show", fixture, "drafts-apply:" + drafts}, tmp.path());
    ASSERT_TRUE(r.Out.startsWith("drafts: restored 1, server-changed 0\n"));
    const QString shown = QString::fromUtf8(r.Out);
    EXPECT_TRUE(shown.contains("\"isDirty\": true"));
    EXPECT_TRUE(shown.contains("Caption := 'Yeni';"));
    // The fingerprints stay those of the stored units.
    const QRegularExpression fp(R"re("fingerprint": "([0-9a-f]{64})")re");
    QStringList a, b;
    // show prints the units in project order, so the two lists can be compared place by place.
    for (auto m = fp.globalMatch(QString::fromUtf8(before.Out)); m.hasNext();)
        a << m.next().captured(1);
    for (auto m = fp.globalMatch(shown); m.hasNext();)
        b << m.next().captured(1);
    EXPECT_EQ(a, b);
    // Four units, four fingerprints: without this, two empty lists would count as equal.
    EXPECT_EQ(a.size(), 4);

    // No dirty unit: the file goes, and nothing is left beside it.
    r = Tool({"json", fixture, "drafts-write:" + drafts}, tmp.path());
    // The fixture is loaded fresh in this process and no step marks a unit, so writing the drafts
    // means deleting the old file.
    EXPECT_EQ(r.Code, 0);
    EXPECT_FALSE(QFile::exists(drafts));
    EXPECT_TRUE(QDir(tmp.path() + "/projects").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A file that can't be used is reported in lastError while the tool still exits with 0. In the
// third case the file does load: its time can't be read and gives 0, but the draft without a
// fingerprint still counts as pending and not as server-changed.
TEST(ToolDrafts, MalformedFilesReport)
{
    QTemporaryDir tmp;
    const QString f = tmp.path() + "/d.json";
    const std::pair<QByteArray, const char*> cases[] = {
        {"", "drafts: loaded false, pending 0, server-changed 0, savedAt 0, lastError Drafts file is not valid JSON.\n"},
        {"[]", "drafts: loaded false, pending 0, server-changed 0, savedAt 0, lastError Drafts file has no drafts array.\n"},
        {R"({"savedAt":"later","drafts":[{"name":"Form1","contentCod":"x"}]})",
         "drafts: loaded true, pending 1, server-changed 0, savedAt 0, lastError \n"},
    };
    for (const auto& [bytes, expected] : cases) {
        WriteBytes(f, bytes);
        const Result r = Tool({"json", kFixtures + "/demo_project.json", "drafts-load:" + f}, tmp.path());
        EXPECT_EQ(r.Code, 0);
        // Only the start is compared, because the project JSON follows the drafts line.
        EXPECT_TRUE(r.Out.startsWith(expected)) << r.Out.constData();
    }
}

TEST(ToolSettings, FilesAsWritten)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/data";
    const QString file = data + "/settings.json";
    // Each number is outside its limits and is brought to the nearest one: tab size 12 gives 8,
    // autosave -5 gives 0. The font size is a text, yet it is read as 7 and raised to 9; the
    // default would be 13.
    WriteBytes(file, R"({"custom":[1,{"x":"ğ"}],"theme":"dark","tabSize":12,"editorFontSize":"7","autosaveSeconds":-5})");
    Result r = Tool({"settings"}, data);
    EXPECT_EQ(r.Out, "debugHttp=false\nlanguage=en\ntheme=dark\ntabSize=8\neditorFontSize=9\nautosaveSeconds=0\n");
    // A saved file starts with a byte order mark, so finding the brace first shows that the file
    // is still the one written above.
    EXPECT_EQ(ReadBytes(file).left(10), QByteArray(R"({"custom":)"));  // reading writes nothing

    r = Tool({"settings", "set", "tabSize", "3"}, data);
    // Setting one value saves all six, with the limits already applied. The unknown key is kept
    // with its content, and its non-ASCII letter is written as an escape.
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF{\"custom\":[1,{\"x\":\"\\u011F\"}],\"debugHttp\":false,\"language\":\"en\","
                               "\"theme\":\"dark\",\"tabSize\":3,\"editorFontSize\":9,\"autosaveSeconds\":0}");

    // An unchanged value leaves the file alone.
    WriteBytes(file, "{\"tabSize\":3}");
    // Light is the default theme and the file has none, so neither set changes a value, and the
    // file doesn't even gain its missing keys.
    r = Tool({"settings", "set", "tabSize", "3", "set", "theme", "light"}, data);
    EXPECT_EQ(ReadBytes(file), "{\"tabSize\":3}");

    // The root is an array, so nothing can be taken from it: the defaults apply, and the save
    // replaces the content. The language comes back in lower case.
    WriteBytes(file, "[true]");
    r = Tool({"settings", "set", "language", "TR"}, data);
    EXPECT_EQ(r.Out, "debugHttp=false\nlanguage=tr\ntheme=light\ntabSize=2\neditorFontSize=13\nautosaveSeconds=60\n");
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF{\"debugHttp\":false,\"language\":\"tr\",\"theme\":\"light\",\"tabSize\":2,"
                               "\"editorFontSize\":13,\"autosaveSeconds\":60}");
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList({"settings.json"}));
}

TEST(ToolLog, LinesAndProcesses)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/data";
    EXPECT_EQ(Tool({"log", "INFO", "first"}, data).Code, 0);
    EXPECT_EQ(Tool({"log", "warn", QString::fromUtf8("ikinci satır")}, data).Code, 0);
    // An unknown level is a usage error and adds no line, so the log holds two lines before the
    // parallel part.
    EXPECT_EQ(Tool({"log", "DEBUG", "x"}, data).Code, 3);

    // Four processes of 1,000 lines each at once.
    QList<QProcess*> procs;
    // All four shells are started before the first is waited for, so their appends overlap. Each
    // pass of a loop starts the tool anew, which makes every line an open, write and close by a
    // separate process.
    for (int p = 0; p < 4; ++p) {
        auto* proc = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEL_DATA_DIR", data);
        proc->setProcessEnvironment(env);
        // The shell stops with 1 at the first append that fails, and the exit code check below
        // sees it. %1 is the tool's path and %2 the loop number, while $i is left for the shell.
        proc->start("/bin/sh", {"-c", QStringLiteral("i=0; while [ $i -lt 1000 ]; do \"%1\" log ERROR \"proc %2 line $i\" || exit 1; i=$((i+1)); done")
                                          .arg(QStringLiteral(QV_TOOL_BINARY))
                                          .arg(p)});
        procs << proc;
    }
    for (QProcess* proc : procs) {
        // Ten minutes for each shell. The others go on running while one is waited for.
        EXPECT_TRUE(proc->waitForFinished(600000));
        EXPECT_EQ(proc->exitCode(), 0);
        delete proc;
    }
    const QByteArray bytes = ReadBytes(data + "/app.log");
    // Unlike the settings and drafts files, the log has no byte order mark.
    ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    // The two single lines plus 4 x 1,000. A lost line makes this too small.
    ASSERT_EQ(lines.size(), 4002);
    // The split above is at LF only, so the CR stays on each line and the pattern can require it.
    // Two lines written into each other would not match.
    const QRegularExpression re(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(INFO|WARN|ERROR)\] .*\r$)");
    for (const QString& l : lines)
        ASSERT_TRUE(re.match(l).hasMatch()) << l.toStdString();
    // These two were written one after the other before the shells started, so their places are
    // fixed. The order of the rest is not.
    EXPECT_TRUE(lines[0].endsWith("[INFO] first\r"));
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("[WARN] ikinci satır\r")));
    QSet<QString> seen;
    for (const QString& l : lines.mid(2)) {
        const QString tail = l.mid(l.indexOf("] ") + 2);
        EXPECT_TRUE(QRegularExpression(R"(^proc [0-3] line \d+\r$)").match(tail).hasMatch()) << l.toStdString();
        seen.insert(tail);
    }
    // 4,000 different texts among 4,000 lines: each was written exactly once.
    EXPECT_EQ(seen.size(), 4000);
}

TEST(ToolLog, UncreatableDataFolder)
{
    QTemporaryDir tmp;
    // A plain file stands where the data folder's parent would be, so the folder can't be created.
    // Logging must then drop the line silently: exit code 0 and nothing on stderr.
    WriteBytes(tmp.path() + "/blocker", "x");
    const Result r = Tool({"log", "INFO", "lost"}, tmp.path() + "/blocker/data");
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(r.Err.isEmpty());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"blocker"}));
}

// The built wyx on faulty scripts: each message locates its own unit, row and column.
struct FaultyCase {
    QStringList Files;  // relative to fixtures/faulty; the last one runs
    // The unit whose code is at fault, which need not be the script that runs: divides.pas runs,
    // but its message points into mathlib.
    QString Unit;
};

// gtest calls this to print the parameter; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const FaultyCase& c, std::ostream* os) { *os << c.Files.join(' ').toStdString(); }

class Faulty : public ::testing::TestWithParam<FaultyCase> {};

TEST_P(Faulty, LocatesWyxMessage)
{
    QTemporaryDir tmp;
    QStringList args;
    for (const QString& f : GetParam().Files)
        args << kFixtures + "/faulty/" + f;
    const Result wyx = RunProgram(QStringLiteral(QV_WYX_BINARY), args, tmp.path());
    ASSERT_NE(wyx.Code, 0) << wyx.Out.constData();
    const QString message = QString::fromUtf8(wyx.Err).trimmed();
    // The expected line and column are taken from the message itself, so the table only has to
    // name the unit and the scripts can be edited freely.
    const QRegularExpressionMatch pos = QRegularExpression(R"(Source position: (\d+),(\d+))").match(message);
    ASSERT_TRUE(pos.hasMatch()) << message.toStdString();
    const Result r = Tool({"locate", message}, tmp.path());
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(QString::fromUtf8(r.Out).toStdString(),
              QStringLiteral("unit=%1\nline=%2\ncolumn=%3\n").arg(GetParam().Unit, pos.captured(1), pos.captured(2)).toStdString())
        << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts, Faulty,
                         ::testing::Values(FaultyCase{{"undeclared.pas"}, "undeclared"},
                                           FaultyCase{{"syntax.pas"}, "syntax"},
                                           FaultyCase{{"unknown_library.pas"}, "unknown_library"},
                                           FaultyCase{{"too_many_params.pas"}, "too_many_params"},
                                           FaultyCase{{"mathlib.pas", "divides.pas"}, "mathlib"},
                                           FaultyCase{{"nil_member.pas"}, "nil_member"}),
                         [](const ::testing::TestParamInfo<FaultyCase>& info) {
                             // Named after the script that runs, so the pair with mathlib.pas is
                             // called "divides".
                             return QFileInfo(info.param.Files.last()).baseName().toStdString();
                         });

// The runtime host on what the model writes. Host transcripts carry engine addresses only in
// run-time errors, so every project here either runs or fails before running.
Result Host(const QStringList& args, const QString& dataDir)
{
    return RunProgram(QStringLiteral(QV_HOST_BINARY), args, dataDir);
}

// The editor lines of a unit as `show` gives them.
QStringList EditorLines(const QString& project, const QString& unit, const QString& dataDir)
{
    // The unit name is compared with its case, and a unit that isn't found gives an empty list.
    const Result r = Tool({"show", project}, dataDir);
    const QJsonArray docs = QJsonDocument::fromJson(r.Out).object().value("documents").toArray();
    for (const QJsonValue& d : docs)
        if (d.toObject().value("name").toString() == unit)
            return d.toObject().value("editorText").toString().split(QStringLiteral("\r\n"));
    return {};
}

int ToolLine(const QString& project, const QString& unit, const char* direction, int line, const QString& dataDir)
{
    const Result r = Tool({"line", project, unit, QString::fromLatin1(direction), QString::number(line)}, dataDir);
    // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. On a
    // failure the empty output gives 0, which is no valid line.
    EXPECT_EQ(r.Code, 0) << r.Err.constData();
    return r.Out.trimmed().toInt();
}

struct HostCase {
    QString Project;  // absolute
    QStringList Args;  // before the file
    // Several cases share a project and differ only in their options, so the test is named by this
    // and not by the file.
    std::string Name;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.Name; }

class HostOnModelJson : public ::testing::TestWithParam<HostCase> {};

// Runs the host twice with the same options, on the project as it is and on the model's rewriting
// of it. Exit code, output and errors must agree, so the rewriting doesn't change how a project
// behaves.
TEST_P(HostOnModelJson, PrintsTheSameAsForTheOriginal)
{
    QTemporaryDir tmp;
    const HostCase& c = GetParam();
    const Result json = Tool({"json", c.Project}, tmp.path() + "/data");
    ASSERT_EQ(json.Code, 0) << json.Err.constData();
    const QString written = tmp.path() + "/model.json";
    WriteBytes(written, json.Out);
    const Result original = Host(c.Args + QStringList{c.Project}, tmp.path() + "/data");
    const Result viaModel = Host(c.Args + QStringList{written}, tmp.path() + "/data");
    // Two runs that both print nothing would agree, so the first one has to print something.
    EXPECT_FALSE(original.Out.isEmpty());
    // The code needn't be 0: some of the projects are there to fail, and must fail in the same
    // way.
    EXPECT_EQ(viaModel.Code, original.Code);
    // Memory figures differ from one process to the next.
    const auto text = [](const QByteArray& AOut) {
        // "12 MB" and "12.5 MB" both become "# MB", so the rest of the line is still compared.
        static const QRegularExpression figure(QStringLiteral("\\d+(\\.\\d+)? MB"));
        return QString::fromUtf8(AOut).replace(figure, QStringLiteral("# MB")).toStdString();
    };
    EXPECT_EQ(text(viaModel.Out), text(original.Out));
    EXPECT_EQ(text(viaModel.Err), text(original.Err));
}

const QString kHostCases = QStringLiteral(QV_HOST_CASES);

INSTANTIATE_TEST_SUITE_P(
    Projects, HostOnModelJson,
    ::testing::Values(HostCase{kFixtures + "/demo_project.json", {"--name", "Demo", "--guid", "P1", "--firm", "F1"}, "demo_en"},
                      HostCase{kFixtures + "/demo_project.json", {"--lang", "tr", "--name", "Demo"}, "demo_tr"},
                      HostCase{kHostCases + "/demo.json", {"--name", "Demo"}, "host_demo"},
                      HostCase{kHostCases + "/demo.json", {"--debug", "--break", "Main:3"}, "host_demo_break"},
                      HostCase{kHostCases + "/form_debug.json", {"--debug", "--break", "Form1:8", "--do", "stepInto"}, "host_form_debug"},
                      HostCase{kHostCases + "/validate_fail.json", {}, "host_validate_fail"},
                      HostCase{kFixtures + "/runtime/form_routine.json", {"--lang", "tr"}, "form_routine"},
                      HostCase{kFixtures + "/runtime/form_undeclared.json", {}, "form_undeclared"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return info.param.Name; });

// A breakpoint on an editor line of a form unit's routine, sent as the stored line, pauses
// there, and the paused line maps back to the editor line.
TEST(HostOnModelJson, BreakpointOnEditorLinePausesThere)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/data";
    const QString project = kFixtures + "/runtime/form_routine.json";
    const QStringList editor = EditorLines(project, "Form1", data);
    // indexOf counts from 0 and lines from 1. A missing line gives -1 + 1 = 0, which the next
    // check catches. The match is exact, with the two leading spaces.
    const int editorLine = int(editor.indexOf(QStringLiteral("  Result := x * 2;"))) + 1;
    ASSERT_GT(editorLine, 0) << editor.join('|').toStdString();
    const int stored = ToolLine(project, "Form1", "to-stored", editorLine, data);
    EXPECT_EQ(stored, editorLine + 1);  // the directive line stays in front of the stored text

    const Result json = Tool({"json", project}, data);
    ASSERT_EQ(json.Code, 0);
    WriteBytes(tmp.path() + "/model.json", json.Out);
    // The host gets the file written by the model, so the stored line number has to be right for
    // the model's own output.
    const Result run = Host({"--debug", "--break", QStringLiteral("Form1:%1").arg(stored), tmp.path() + "/model.json"}, data);
    EXPECT_EQ(run.Code, 0) << run.Err.constData();
    // The script's output must still arrive, so the pause did not end the run.
    EXPECT_TRUE(run.Out.contains("[Script] 42\n")) << run.Out.constData();
    QList<QJsonObject> pauses;
    // Events are JSON objects on lines of their own among the other output, so they are picked by
    // how the line begins.
    for (const QByteArray& l : run.Out.split('\n'))
        if (l.startsWith("{\"event\":\"paused\""))
            pauses << QJsonDocument::fromJson(l).object();
    ASSERT_EQ(pauses.size(), 1) << run.Out.constData();
    EXPECT_EQ(pauses[0].value("unit").toString(), "Form1");
    EXPECT_EQ(pauses[0].value("line").toInt(), stored);
    EXPECT_EQ(pauses[0].value("stack").toArray().at(0).toObject().value("name").toString(), "Twice");
    // Closes the circle: editor line to stored line, through the host's pause, and back to the
    // same editor line.
    EXPECT_EQ(ToolLine(project, "Form1", "to-editor", pauses[0].value("line").toInt(), data), editorLine);
}

// An exception pause in a form unit reports the stored line of the faulty statement.
TEST(HostOnModelJson, ExceptionPauseMapsToTheEditorLine)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/data";
    const QString project = kFixtures + "/runtime/form_division.json";
    const Result json = Tool({"json", project}, data);
    ASSERT_EQ(json.Code, 0);
    WriteBytes(tmp.path() + "/model.json", json.Out);
    // No breakpoint is given, so a pause can only come from the exception.
    const Result run = Host({"--debug", tmp.path() + "/model.json"}, data);
    QJsonObject pause;
    for (const QByteArray& l : run.Out.split('\n'))
        if (l.startsWith("{\"event\":\"paused\""))
            pause = QJsonDocument::fromJson(l).object();
    // If there was no pause, the object is empty and its unit is an empty text, so the test stops
    // here.
    ASSERT_EQ(pause.value("unit").toString(), "Form1") << run.Out.constData();
    const Result located = Tool({"locate", pause.value("exception").toString()}, data);
    EXPECT_TRUE(located.Out.startsWith("unit=Form1\n")) << located.Out.constData();
    const int editorLine = ToolLine(project, "Form1", "to-editor", pause.value("line").toInt(), data);
    // value() gives an empty text for an index outside the list, so a wrong line fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(EditorLines(project, "Form1", data).value(editorLine - 1).trimmed(), "Result := 10 div a;");
}

// `locate` on the messages the runtime core prints, in both languages.
struct RuntimeMessageCase {
    QString Project;  // absolute
    QString Lang;
    bool Logged;  // the engine message of the run log, else the host's final message on stderr
    QString Unit;
    int Line, Column;  // stored line
    QString Statement;  // the editor line it maps to
    std::string Name;
};

void PrintTo(const RuntimeMessageCase& c, std::ostream* os) { *os << c.Name; }

class RuntimeMessages : public ::testing::TestWithParam<RuntimeMessageCase> {};

TEST_P(RuntimeMessages, LocateFindsUnitAndLine)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/data";
    const RuntimeMessageCase& c = GetParam();
    const Result run = Host({"--lang", c.Lang, c.Project}, data);
    ASSERT_NE(run.Code, 0) << run.Out.constData();
    QString message;
    if (c.Logged) {
        // From the engine's "File library" line through its first "Position:" line.
        const QStringList lines = QString::fromUtf8(run.Out).split(u'\n');
        // Set at the start of the engine's block and never cleared. The loop ends at the first
        // position line, so positions printed later can't reach locate.
        bool in = false;
        for (const QString& l : lines) {
            in = in || l.startsWith("File library ");
            if (!in)
                continue;
            message += l + u'\n';
            if (l.startsWith("Position:"))
                break;
        }
    } else {
        message = QString::fromUtf8(run.Err);
        // Qt may print its own warnings about standard paths on stderr. They are not part of the
        // host's message and are removed.
        message.remove(QRegularExpression(QStringLiteral("^QStandardPaths:[^\n]*\n"), QRegularExpression::MultilineOption));
    }
    // Fails here if the markers searched for above no longer occur in the host's output.
    ASSERT_FALSE(message.trimmed().isEmpty()) << run.Out.constData();
    const Result r = Tool({"locate", message}, data);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(QString::fromUtf8(r.Out).toStdString(),
              QStringLiteral("unit=%1\nline=%2\ncolumn=%3\n").arg(c.Unit).arg(c.Line).arg(c.Column).toStdString())
        << message.toStdString();
    const int editorLine = ToolLine(c.Project, c.Unit, "to-editor", c.Line, data);
    // Messages say "Main" while show lists the unit as "MAIN", and EditorLines compares with case,
    // so the name is changed for it.
    EXPECT_EQ(EditorLines(c.Project, c.Unit == "Main" ? "MAIN" : c.Unit, data).value(editorLine - 1).trimmed(), c.Statement);
}

// Must stay below kFixtures: constants built at run time are initialised in the order they appear
// in the file.
const QString kRuntimeFixtures = kFixtures + "/runtime";

// Each project comes in both languages with the same unit, line and column, so locate may not
// depend on the wording of a message.
INSTANTIATE_TEST_SUITE_P(
    HostOutput, RuntimeMessages,
    ::testing::Values(
        RuntimeMessageCase{kRuntimeFixtures + "/form_undeclared.json", "en", false, "Form1", 4, 9, "Total := 1;", "load_error_en"},
        RuntimeMessageCase{kRuntimeFixtures + "/form_undeclared.json", "tr", false, "Form1", 4, 9, "Total := 1;", "load_error_tr"},
        RuntimeMessageCase{kRuntimeFixtures + "/form_unknown_member.json", "en", false, "Form1", 4, 0, "Self.QvNoSuchMember;", "unknown_member_en"},
        RuntimeMessageCase{kRuntimeFixtures + "/form_unknown_member.json", "tr", false, "Form1", 4, 0, "Self.QvNoSuchMember;", "unknown_member_tr"},
        RuntimeMessageCase{kRuntimeFixtures + "/form_division.json", "en", true, "Form1", 4, 20, "Result := 10 div a;", "run_error_en"},
        RuntimeMessageCase{kRuntimeFixtures + "/form_division.json", "tr", true, "Form1", 4, 20, "Result := 10 div a;", "run_error_tr"},
        RuntimeMessageCase{kHostCases + "/compile_fail_uses.json", "en", false, "Main", 3, 5, "y := 1;", "compile_error_en"},
        RuntimeMessageCase{kHostCases + "/compile_fail_uses.json", "tr", false, "Main", 3, 5, "y := 1;", "compile_error_tr"}),
    [](const ::testing::TestParamInfo<RuntimeMessageCase>& info) { return info.param.Name; });

} // namespace
