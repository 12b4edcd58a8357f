// Paths of the data folder and the log.

#include "ide/model/applog.h"
#include "ide/model/apppaths.h"
#include "platform/rtl/exceptions.h"
#include "test_util.h"

#include <QFile>
#include <QRegularExpression>

#include <thread>
#include <vector>

namespace {

// The cleaning works per code point, not per UTF-16 unit: letters and digits of any script and "-"
// stay, while anything else becomes one "_". An empty part becomes "x", so a file name built from
// it has no gap, and ".." becomes "__", so it can't climb out of the folder.
TEST(IdePaths, SanitizeFilePartTable)
{
    const std::pair<QString, QString> cases[] = {
        {QString::fromUtf8("Ab-1 2/ç"), QString::fromUtf8("Ab-1_2_ç")},
        {"", "x"},
        {"{8A1B-..}", "_8A1B-___"},
        {QString::fromUtf8("𝐀b"), QString::fromUtf8("𝐀b")},          // a letter outside the BMP stays whole
        {QString(QChar(0xD800)) + "a", "_a"},                          // a lone surrogate
        {QString::fromUtf8("😀"), "_"},                                // one code point, one "_"
        {QString::fromUtf8("İş٣"), QString::fromUtf8("İş٣")},
        {"..", "__"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SanitizeFilePart(in), out) << in.toStdString();
}

TEST(IdePaths, FilesOfTheDataFolder)
{
    TempDataDir data;
    EXPECT_EQ(DataDir(), data.Path());
    EXPECT_TRUE(ExeDir().endsWith('/'));
    EXPECT_EQ(SettingsJsonPath(), data.Path() + "/settings.json");
    EXPECT_EQ(AppLogPath(), data.Path() + "/app.log");
    EXPECT_EQ(DockLayoutJsonPath(), data.Path() + "/ide-dock.json");
    EXPECT_EQ(SessionJsonPath(), data.Path() + "/session.json");
    EXPECT_EQ(WindowJsonPath(), data.Path() + "/window.json");
    EXPECT_EQ(ScriptApiJsonPath(), data.Path() + "/script-api.json");
    EXPECT_EQ(WorkspacesDir(), data.Path() + "/workspaces");
    // Both ids are cleaned and then joined by "_": "F1" and "P 1" give "F1_P_1". For "../x" and ""
    // the parts are "___x" and "x".
    EXPECT_TRUE(ProjectDraftsPath("F1", "P 1").endsWith("/projects/F1_P_1.drafts.json"));
    EXPECT_TRUE(ProjectMetaPath("../x", "").endsWith("/projects/___x_x.meta.json"));
    // TempDataDir only names the folder and doesn't create it, so this also proves that the path
    // getters above leave the disk alone.
    EXPECT_FALSE(QFileInfo::exists(data.Path()));  // nothing created by asking
    EnsureProjectsDir();
    EXPECT_TRUE(QFileInfo(ProjectsDir()).isDir());
}

TEST(IdePaths, EnsureDataDirReportsTheSystemError)
{
    TempDataDir data;
    // A plain file stands where a parent folder is needed, so creating "file/data" must fail with
    // the system's own error.
    QFile blocker(data.Root() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // This replaces the value TempDataDir has set; its destructor unsets the variable in either
    // case, so later tests don't see it.
    qputenv("QUORVEL_DATA_DIR", (data.Root() + "/file/data").toUtf8());
    try {
        EnsureDataDir();
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_NE(e.ErrorCode, 0);
        EXPECT_TRUE(e.Message().contains("Not a directory")) << e.Message().toStdString();
    }
    // Logging must not throw even when its folder can't be made, as callers log from places that
    // handle other errors.
    LogError("nowhere");  // returns normally
    EXPECT_FALSE(QFileInfo::exists(data.Root() + "/file/data/app.log"));
}

TEST(IdeLog, LinesInCallOrder)
{
    TempDataDir data;
    LogInfo("first");
    LogWarn(QString::fromUtf8("ikinci satır"));
    // A line break inside a message is written as it is, so three calls give four lines and the
    // last one has no time stamp or level.
    LogError("multi\r\nline");
    const QByteArray bytes = ReadBytes(AppLogPath());
    ASSERT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // Splitting at "\n" alone keeps the "\r" on each line, which lets the checks below prove the
    // CRLF line ends.
    const QStringList lines = QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    const QRegularExpression re(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(INFO|WARN|ERROR)\] .*\r$)");
    EXPECT_TRUE(re.match(lines[0]).hasMatch());
    EXPECT_TRUE(lines[0].endsWith("[INFO] first\r"));
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("[WARN] ikinci satır\r")));
    EXPECT_TRUE(lines[2].endsWith("[ERROR] multi\r"));
    EXPECT_EQ(lines[3], "line\r");
}

TEST(IdeLog, ThreadsNeverMixLines)
{
    TempDataDir data;
    std::vector<std::thread> threads;
    // Four threads with 250 lines each must give exactly 1000 lines; a lost or merged write
    // changes the count.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i)
                LogInfo(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(200, QChar(u'x')));
        });
    for (std::thread& t : threads)
        t.join();
    const QStringList lines = QString::fromUtf8(ReadBytes(AppLogPath())).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1000);
    // The 200 trailing "x" make each line long, so text from another thread cut into it would
    // break the anchored pattern. The order between threads is not checked.
    const QRegularExpression re(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO\] thread \d line \d+ x{200}$)");
    for (const QString& l : lines)
        ASSERT_TRUE(re.match(l).hasMatch()) << l.toStdString();
}

} // namespace
