// The run snapshot: exact bytes, round trips, the protected token, the readers' failures and the
// private run folder.

#include "ide/model/runlink/runfolder.h"
#include "ide/model/runlink/runsnapshot.h"
#include "platform/rtl/exceptions.h"
#include "runtime/core/ui_language.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// Tests a run snapshot's way through a JSON file: WriteRunSnapshot writes the project,
// breakpoints, watches and live info, and three separate readers each take their own part back.
// The last tests cover the private folder and the sweep of old snapshots. Every test has its own
// temporary directory and an environment variable that names a configuration folder inside it. A
// protected token reads back only under the configuration it was written with, so that variable
// must be set before a snapshot is written or read.
class RunSnapshotTest : public ::testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without a usable
  // directory.
  void SetUp() override
  {
    ASSERT_TRUE(dir_.isValid());
    SetConfig(QStringLiteral("configA"));
  }
  // The variable belongs to the whole process, so it would otherwise outlive the directory it
  // points into.
  void TearDown() override { qunsetenv("QUORVEL_CONFIG_DIR"); }
  void SetConfig(const QString& sub) { qputenv("QUORVEL_CONFIG_DIR", Path(sub).toUtf8()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // A file that cannot be opened gives the same empty array as an empty file.
  static QByteArray ReadAll(const QString& path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // ASSERT_TRUE needs a function that returns void, and its failure leaves only this helper: the
  // calling test goes on.
  static void WriteRaw(const QString& path, const QByteArray& data)
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
  }
  // Turns a raised Exception into its text so tests can compare whole messages. The marker at the
  // end makes a call that raises nothing fail such a comparison; exceptions of other types pass
  // through to GoogleTest.
  static QString MessageOf(const std::function<void()>& f)
  {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QStringLiteral("<no exception>");
  }

  QTemporaryDir dir_;
};

// The texts hold what JSON must escape (a quote, a backslash, CR LF, a tab) and letters outside
// ASCII, so a round trip shows any loss. SourcePath is filled only to show that it does not come
// back.
TQvProject SampleProject()
{
  TQvProject p;
  p.Guid = QStringLiteral("{G}");
  p.FirmGuid = QStringLiteral("F");
  p.Name = QStringLiteral("Şirket");
  p.Description = QStringLiteral("d\"q\\");
  p.SourcePath = QStringLiteral("/never/written");
  p.Units.append({QStringLiteral("Main"), QStringLiteral("begin\r\n  ShowMessage('ğüşıöç İ');\nend."), QString()});
  p.Units.append({QStringLiteral("Form1"), QStringLiteral("x\ty"), QStringLiteral("object Form1: TForm\nend")});
  return p;
}

// Member order, missing blanks and number format are all part of the expected bytes, so a new or
// moved member in the writer needs a change here too.
TEST_F(RunSnapshotTest, WritesMembersInOrderCompactWithBomAndPrivateMode)
{
  TQvProject p;
  p.Guid = QStringLiteral("g");
  p.Name = QStringLiteral("Ç");
  p.Units.append({QStringLiteral("Main"), QStringLiteral("a\nb"), QString()});
  TIDERunnerLiveInfo live;
  live.BaseUrl = QStringLiteral("https://127.0.0.1:1/");
  live.UserProfile = 7;
  live.Language = QStringLiteral("tr");
  const QString path = Path(QStringLiteral("s.json"));
  WriteRunSnapshot(path, p, {{QStringLiteral("Main"), 3}}, {QStringLiteral("s")}, live);
  // The byte order mark is joined on as raw bytes because the rest goes through toUtf8, which
  // would encode those three bytes again as characters.
  const QByteArray expected =
      QByteArray("\xEF\xBB\xBF") +
      QStringLiteral("{\"Guid\":\"g\",\"FirmGuid\":\"\",\"Name\":\"Ç\",\"Description\":\"\",\"AuthToken\":\"\","
                     "\"BaseUrl\":\"https://127.0.0.1:1/\",\"UserGuid\":\"\",\"UserDisplayName\":\"\","
                     "\"UserProfile\":7,\"Language\":\"tr\",\"Units\":[{\"UnitName\":\"Main\",\"SourceCode\":"
                     "\"a\\nb\",\"DesignResource\":\"\"}],\"Breakpoints\":[{\"UnitName\":\"Main\",\"Line\":3}],"
                     "\"Watches\":[\"s\"]}")
          .toUtf8();
  EXPECT_EQ(ReadAll(path), expected);
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
  // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left beside it.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.json")});
}

TEST_F(RunSnapshotTest, RoundTripKeepsTextsDebugItemsAndLiveInfo)
{
  const QString path = Path(QStringLiteral("r.json"));
  // The values are given by position: token, base address, user id, display name, profile,
  // language. A reordered struct would mix up the texts without a compile error. The negative
  // profile shows that the sign survives.
  TIDERunnerLiveInfo live{QStringLiteral("tok-ğ"), QStringLiteral("https://127.0.0.1:9/"), QStringLiteral("U"),
                          QStringLiteral("Ayşe"), -5, QStringLiteral("en")};
  const QVector<TQvBreakpoint> bps{{QStringLiteral("Main"), 2}, {QStringLiteral("Form1"), 10}};
  const QStringList watches{QStringLiteral("s"), QStringLiteral("a + 'ı'")};
  WriteRunSnapshot(path, SampleProject(), bps, watches, live);
  // The token is never in the file in the clear.
  EXPECT_FALSE(ReadAll(path).contains("tok-"));

  const TQvProject back = LoadProjectSnapshot(path);
  TQvProject expected = SampleProject();
  expected.SourcePath.clear();
  EXPECT_EQ(back.Guid, expected.Guid);
  EXPECT_EQ(back.Name, expected.Name);
  EXPECT_EQ(back.Description, expected.Description);
  // The path was set before writing, so an empty one here proves that the file does not carry it.
  EXPECT_TRUE(back.SourcePath.isEmpty());
  ASSERT_EQ(back.Units.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(back.Units[i].UnitName, expected.Units[i].UnitName);
    EXPECT_EQ(back.Units[i].SourceCode, expected.Units[i].SourceCode);
    EXPECT_EQ(back.Units[i].DesignResource, expected.Units[i].DesignResource);
  }
  QVector<TQvBreakpoint> bpsBack;
  QStringList watchesBack;
  LoadSnapshotDebugItems(path, bpsBack, watchesBack);
  ASSERT_EQ(bpsBack.size(), 2);
  EXPECT_EQ(bpsBack[1].UnitName, QStringLiteral("Form1"));
  EXPECT_EQ(bpsBack[1].Line, 10);
  EXPECT_EQ(watchesBack, watches);
  EXPECT_EQ(LoadRunnerLiveInfo(path), live);
}

// Writes under configA, reads under configB, then goes back to configA. The wrong configuration
// costs only the token: UserGuid still loads and nothing is raised. The last read shows that the
// failed one left the file intact.
TEST_F(RunSnapshotTest, TokenOfAnotherKeyIsNoToken)
{
  const QString path = Path(QStringLiteral("t.json"));
  TIDERunnerLiveInfo live;
  live.AuthToken = QStringLiteral("secret");
  live.UserGuid = QStringLiteral("U");
  WriteRunSnapshot(path, TQvProject(), {}, {}, live);
  SetConfig(QStringLiteral("configB"));
  const TIDERunnerLiveInfo other = LoadRunnerLiveInfo(path);
  EXPECT_TRUE(other.AuthToken.isEmpty());
  EXPECT_EQ(other.UserGuid, QStringLiteral("U"));
  SetConfig(QStringLiteral("configA"));
  EXPECT_EQ(LoadRunnerLiveInfo(path).AuthToken, QStringLiteral("secret"));
}

TEST_F(RunSnapshotTest, EmptyProjectAndMissingMembers)
{
  const QString path = Path(QStringLiteral("e.json"));
  WriteRunSnapshot(path, TQvProject(), {}, {}, TIDERunnerLiveInfo());
  EXPECT_TRUE(ReadAll(path).contains("\"Units\":[]"));
  EXPECT_TRUE(LoadProjectSnapshot(path).Units.isEmpty());

  // Wrong types are tolerated item by item. The profile 99999999999 is above the 32-bit limit
  // 2147483647 and becomes 0; the breakpoint 1 is no object and is skipped; the line "4" is a
  // string and reads as 0; the watches 5 and true become text, and null an empty entry. The text
  // has no byte order mark, so readers must not insist on one.
  WriteRaw(path, "{\"Name\":\"n\",\"UserProfile\":99999999999,\"Breakpoints\":[1,{\"UnitName\":\"M\",\"Line\":\"4\"}],"
                 "\"Watches\":[\"w\",5,true,null]}");
  EXPECT_EQ(LoadProjectSnapshot(path).Name, QStringLiteral("n"));
  QVector<TQvBreakpoint> bps;
  QStringList watches;
  LoadSnapshotDebugItems(path, bps, watches);
  ASSERT_EQ(bps.size(), 1);
  EXPECT_EQ(bps[0].Line, 0);
  EXPECT_EQ(watches, (QStringList{QStringLiteral("w"), QStringLiteral("5"), QStringLiteral("true"), QString()}));
  EXPECT_EQ(LoadRunnerLiveInfo(path).UserProfile, 0);

  // The lists still hold the items of the read before, so this shows that the reader clears them
  // when the members are absent.
  WriteRaw(path, "{}");
  LoadSnapshotDebugItems(path, bps, watches);
  EXPECT_TRUE(bps.isEmpty());
  EXPECT_TRUE(watches.isEmpty());
}

TEST_F(RunSnapshotTest, ReaderFailures)
{
  const QString missing = Path(QStringLiteral("missing.json"));
  EXPECT_EQ(MessageOf([&] { LoadProjectSnapshot(missing); }), QStringLiteral("Project snapshot not found: ") + missing);
  // Filled beforehand so that a missing file has something to clear. Only LoadProjectSnapshot
  // raises for it; the other two readers fall back to empty lists and default info.
  QVector<TQvBreakpoint> bps{{QStringLiteral("x"), 1}};
  QStringList watches{QStringLiteral("x")};
  LoadSnapshotDebugItems(missing, bps, watches);
  EXPECT_TRUE(bps.isEmpty() && watches.isEmpty());
  EXPECT_EQ(LoadRunnerLiveInfo(missing), TIDERunnerLiveInfo());

  const QString bad = Path(QStringLiteral("bad.json"));
  // The root must be an object and every unit too, which is why the array, the string and the unit
  // 7 fail. The last text has a lone UTF-8 lead byte where a value belongs.
  for (const QByteArray& text : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("\"s\""),
                                 QByteArray("{\"Units\":[{\"UnitName\":\"a\"},7]}"), QByteArray("{\"a\":\xC3}")}) {
    WriteRaw(bad, text);
    EXPECT_EQ(MessageOf([&] { LoadProjectSnapshot(bad); }), QStringLiteral("Invalid project snapshot: ") + bad)
        << text.constData();
    EXPECT_EQ(LoadRunnerLiveInfo(bad).UserProfile, 0);
  }
}

TEST_F(RunSnapshotTest, WriteFailureRaisesAndLeavesNothing)
{
  // The parent folder does not exist, and the writer must raise instead of creating it.
  const QString path = Path(QStringLiteral("nofolder/x.json"));
  EXPECT_THROW(WriteRunSnapshot(path, TQvProject(), {}, {}, TIDERunnerLiveInfo()), EStreamError);
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RunSnapshotTest, RunFolderMustBePrivate)
{
  // The message compared below depends on the interface language, so it is fixed first.
  Qv::SetUiLang(QStringLiteral("en"));
  // Neither data nor run exists yet, so the call has to create both levels.
  const QString run = Path(QStringLiteral("data/run"));
  RunFolder::EnsurePrivate(run);
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(run).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  RunFolder::EnsurePrivate(run);  // an existing private folder is fine

  ASSERT_EQ(chmod(QFile::encodeName(run).constData(), 0777), 0);
  EXPECT_EQ(MessageOf([&] { RunFolder::EnsurePrivate(run); }), QStringLiteral("The run folder is not private: ") + run);
  // Access for the group alone, without any for others, is enough to be refused.
  ASSERT_EQ(chmod(QFile::encodeName(run).constData(), 0750), 0);
  EXPECT_NE(MessageOf([&] { RunFolder::EnsurePrivate(run); }), QStringLiteral("<no exception>"));

  const QString link = Path(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(run, link));
  EXPECT_EQ(MessageOf([&] { RunFolder::EnsurePrivate(link); }), QStringLiteral("The run folder is not private: ") + link);
}

TEST_F(RunSnapshotTest, SweepRemovesOnlyOldSnapshots)
{
  const QString run = Path(QStringLiteral("run"));
  RunFolder::EnsurePrivate(run);
  // Creates a file and moves its access and modification times into the past, so the test need not
  // wait for files to age.
  const auto make = [&](const QString& name, qint64 ageSeconds) {
    const QString p = run + QLatin1Char('/') + name;
    WriteRaw(p, "{}");
    const time_t t = time(nullptr) - time_t(ageSeconds);
    utimbuf times{t, t};
    utime(QFile::encodeName(p).constData(), &times);
  };
  // Two hours is old enough to be swept and ten seconds is not. The text file is as old as the
  // first snapshot but stays, so age alone does not decide.
  make(QStringLiteral("1-AB.json"), 2 * 3600);
  make(QStringLiteral("2-CD.json"), 10);
  make(QStringLiteral("keep.txt"), 2 * 3600);
  EXPECT_EQ(RunFolder::SweepStaleSnapshots(run), 1);
  QStringList left = QDir(run).entryList(QDir::Files);
  left.sort();
  EXPECT_EQ(left, (QStringList{QStringLiteral("2-CD.json"), QStringLiteral("keep.txt")}));
}

} // namespace
