// TCrashReporter: classification, the report file, dedupe, cap, prune and the upload queue.
#include "runtime/cloud/crash_reporter.h"
#include "runtime/cloud/project_runner.h"
#include "runtime/cloud/tests/live_fixture.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

using namespace rtcloudtest;

namespace {

// Drives TCrashReporter through its static functions and judges it mostly by the *.json files left
// in its queue folder. QueueFiles lists that folder sorted by name and EmptyQueue deletes it. The
// reporter remembers earlier captures for the whole process, so both fixtures call ResetForTesting
// and EmptyQueue before and after each test; otherwise a message from one test could be dropped as
// a duplicate in the next, or count toward its cap. CrashReporterTest looks at the files and their
// content, while CrashUploadTest adds the local cloud and follows a file from capture to upload.
QStringList QueueFiles() {
  return QDir(TCrashReporter::CrashQueueFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

// Removes the folder itself too, so a test that writes its own queue files has to create it again
// first. A folder that does not exist is no error.
void EmptyQueue() { QDir(TCrashReporter::CrashQueueFolder()).removeRecursively(); }

TEST(CrashClassify, KindsClassesAndSyntaxErrors) {
  // A message tagged [Compile] counts as validation, one saying that a unit could not be compiled
  // as compilation, and a message with neither ends as a runtime error.
  EXPECT_EQ(TCrashReporter::ReportKindOf(QStringLiteral("[Compile] unknown property X")), QStringLiteral("script_validate"));
  EXPECT_EQ(TCrashReporter::ReportKindOf(QStringLiteral("Unit could not be compiled")), QStringLiteral("script_compile"));
  EXPECT_EQ(TCrashReporter::ReportKindOf(QStringLiteral("Division by zero")), QStringLiteral("script_runtime"));
  struct Case { const char* message; const char* cls; };
  // The text before the colon counts as a class only if it is an E followed by at least one
  // letter, digit or underscore. A lone E is too short, a hyphen or a space spoils the name, and
  // without a colon there is no class at all.
  const Case cases[] = {
      {"EDivByZero: Division by zero", "EDivByZero"}, {"E_x9: y", "E_x9"},     {"E: short", ""},
      {"EConvert-Error: x", ""},                       {"E Convert: x", ""},   {"XError: x", ""},
      {": EFoo", ""},                                  {"EFoo without colon", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TCrashReporter::ExceptionClassOf(QString::fromUtf8(c.message)), QString::fromUtf8(c.cls)) << c.message;
  // Letter case does not matter and the Turkish wording is recognised too, but the two English
  // words need the space between them.
  EXPECT_TRUE(TCrashReporter::IsSyntaxError(QStringLiteral("line 3: SyNtAx ErRoR near begin")));
  EXPECT_TRUE(TCrashReporter::IsSyntaxError(QStringLiteral("Satır 3: Sözdizimi hatası")));
  EXPECT_FALSE(TCrashReporter::IsSyntaxError(QStringLiteral("syntaxerror")));
}

TEST(CrashClassify, OccurredAtHasMillisecondsAndTheOffset) {
  // The 6 milliseconds must come out padded as .006.
  const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone(3 * 3600));
  EXPECT_EQ(TCrashReporter::FormatOccurredAt(at), QStringLiteral("2026-01-02T03:04:05.006+03:00"));
  // The offset is -19800 seconds, printed as -05:30: the sign stands once in front and the minutes
  // stay positive.
  EXPECT_EQ(TCrashReporter::FormatOccurredAt(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone(-(5 * 3600 + 30 * 60)))),
            QStringLiteral("2026-01-02T03:04:05.006-05:30"));
  // A zero offset is written as Z, not as +00:00.
  EXPECT_EQ(TCrashReporter::FormatOccurredAt(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone(0))),
            QStringLiteral("2026-01-02T03:04:05.006Z"));
}

class CrashReporterTest : public ::testing::Test {
protected:
  void SetUp() override {
    TCrashReporter::ResetForTesting();
    EmptyQueue();
    ClearAppSession();
    // The name given here is what the report later carries as projectName.
    ProjectRunner().SetIdentity(kFirmA, kProjectA, QStringLiteral("Demo"));
  }
  void TearDown() override {
    ProjectRunner().ClearIdentity();
    TCrashReporter::ResetForTesting();
    EmptyQueue();
  }
};

TEST_F(CrashReporterTest, TheReportHasItsSixteenMembersInOrder) {
  auto clock = std::make_shared<TQvManualClock>();
  // The manual clock rules only while the scope lives. It starts at 03:04:05.678 on 2 January
  // 2026, which the last check reads back from occurredAt without comparing the offset.
  TQvClockScope scope(clock);
  GSessionEmail = QStringLiteral("ayse@example.test");
  TCrashReporter::CaptureScriptError(QStringLiteral("EDivByZero: Bölme hatası"));
  const QStringList files = QueueFiles();
  ASSERT_EQ(files.size(), 1);
  QFile f(TCrashReporter::CrashQueueFolder() + QLatin1Char('/') + files[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The message holds Turkish letters, so raw UTF-8 would show up here. The cast matters where
  // char is signed: such a byte would be negative and pass the comparison.
  for (char c : bytes)
    ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "non-ASCII is escaped";
  auto v = ParseJson(bytes);
  ASSERT_TRUE(v && v->AsObject());
  const JsonObject& o = *v->AsObject();
  const char* names[] = {"reportId", "occurredAt", "kind", "exceptionClass", "message", "summary", "position", "appVersion",
                         "platform", "osVersion", "deviceId", "userGuid", "userEmail", "firmGuid", "projectGuid", "projectName"};
  // The count is asserted first so that the loop by position stays in range; an added, renamed or
  // moved member then fails here.
  ASSERT_EQ(o.Count(), 16);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(o.NameAt(i), QString::fromLatin1(names[i]));
  EXPECT_EQ(files[0], o.GetString(QStringLiteral("reportId")) + QStringLiteral(".json"));
  EXPECT_EQ(o.GetString(QStringLiteral("kind")), QStringLiteral("script_runtime"));
  EXPECT_EQ(o.GetString(QStringLiteral("exceptionClass")), QStringLiteral("EDivByZero"));
  EXPECT_EQ(o.GetString(QStringLiteral("platform")), QStringLiteral("Linux"));
  EXPECT_EQ(o.GetString(QStringLiteral("userEmail")), QStringLiteral("ayse@example.test"));
  EXPECT_EQ(o.GetString(QStringLiteral("projectName")), QStringLiteral("Demo"));
  EXPECT_TRUE(o.GetString(QStringLiteral("occurredAt")).startsWith(QStringLiteral("2026-01-02T03:04:05.678")));
}

TEST_F(CrashReporterTest, DuplicatesWithinAMinuteCapAndNilAreDropped) {
  auto clock = std::make_shared<TQvManualClock>();
  TQvClockScope scope(clock);
  TCrashReporter::CaptureScriptError(QStringLiteral("Boom"));
  // The window is one minute from the report that was kept. At 59000 ms the repeat is dropped; at
  // 60000 ms the same text is written again, although the dropped repeat was only one second
  // earlier, so a drop does not extend the window.
  clock->Advance(59000);
  TCrashReporter::CaptureScriptError(QStringLiteral("Boom"));
  EXPECT_EQ(QueueFiles().size(), 1);
  clock->Advance(1000);
  TCrashReporter::CaptureScriptError(QStringLiteral("Boom"));
  EXPECT_EQ(QueueFiles().size(), 2);
  // A null exception, a blank message and a syntax error leave the count at 2.
  TCrashReporter::CaptureUnhandled(nullptr);
  TCrashReporter::CaptureScriptError(QStringLiteral("  "));
  TCrashReporter::CaptureScriptError(QStringLiteral("Syntax error"));
  EXPECT_EQ(QueueFiles().size(), 2);
  const EConvertError e(QStringLiteral("bad"));
  TCrashReporter::CaptureUnhandled(&e);
  // With the two files before, the exception and these 20 texts would make 23 reports, but the cap
  // stops them. The clock stands still here, so the texts must differ or the duplicate rule would
  // drop them first.
  for (int i = 0; i < 20; ++i)
    TCrashReporter::CaptureScriptError(QStringLiteral("distinct %1").arg(i));
  EXPECT_EQ(QueueFiles().size(), kMaxCrashReportsPerProcess);
}

TEST_F(CrashReporterTest, PruneKeepsFortyByDeletingTheOldest) {
  // SetUp removed the folder, and opening a file for writing does not create it.
  ASSERT_TRUE(QDir().mkpath(TCrashReporter::CrashQueueFolder()));
  const QDateTime base = QDateTime::currentDateTime().addDays(-1);
  for (int i = 0; i < 41; ++i) {
    // Two digits with a leading zero make the names run from old-00 to old-40, so name order
    // matches age order.
    const QString path = TCrashReporter::CrashQueueFolder() + QStringLiteral("/old-%1.json").arg(i, 2, 10, QLatin1Char('0'));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
    f.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime);
  }
  // This capture makes 42 files for a limit of 40, so the two oldest go, old-00 and old-01, and
  // old-02 is the first to stay.
  TCrashReporter::CaptureScriptError(QStringLiteral("new one"));
  const QStringList files = QueueFiles();
  EXPECT_EQ(files.size(), kMaxCrashQueueFiles);
  EXPECT_FALSE(files.contains(QStringLiteral("old-00.json")));
  EXPECT_FALSE(files.contains(QStringLiteral("old-01.json")));
  EXPECT_TRUE(files.contains(QStringLiteral("old-02.json")));
}

class CrashUploadTest : public LiveCloudTest {
protected:
  void SetUp() override {
    LiveCloudTest::SetUp();
    TCrashReporter::ResetForTesting();
    EmptyQueue();
  }
  void TearDown() override {
    // The reverse of SetUp: the reporter is reset and its queue emptied before the base class
    // shuts the API client down.
    TCrashReporter::ResetForTesting();
    EmptyQueue();
    LiveCloudTest::TearDown();
  }
};

TEST_F(CrashUploadTest, WrittenWithoutTokenUploadedByFlushThenDeleted) {
  // Without a token both reports are still written, and they wait on disk.
  SetSessionToken(QString());
  TCrashReporter::CaptureScriptError(QStringLiteral("first failure"));
  TCrashReporter::CaptureScriptError(QStringLiteral("second failure"));
  ASSERT_EQ(QueueFiles().size(), 2);
  SetSessionToken(aliceToken);
  TCrashReporter::FlushPending();
  // Waiting for an empty folder and for no running upload makes sure that both posts are in the
  // log read next.
  ASSERT_TRUE(PumpUntil([] { return QueueFiles().isEmpty() && !TCrashReporter::UploadInFlight(); }));
  auto log = Log();
  const auto posts = RequestsTo(*log, QStringLiteral("/Diagnostics/CrashReport"));
  ASSERT_EQ(posts.size(), 2u);
  // The log holds the token in masked form, so the expected header is masked the same way.
  EXPECT_EQ(posts[0]->GetObject(QStringLiteral("headers"))->GetString(QStringLiteral("authorization")), MaskedBearer(aliceToken));
  EXPECT_EQ(RequestsTo(*log, QStringLiteral("/Auth/SessionKontrol")).size(), 0u) << "crash uploads skip the session check";
}

TEST_F(CrashUploadTest, AFailedUploadKeepsTheFile) {
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Diagnostics/CrashReport"),
                    R"({"action":"reply","status":500,"body":"down"})"));
  TCrashReporter::CaptureScriptError(QStringLiteral("kept failure"));
  // A request can be logged while its reply is still on the way, so the wait also needs the upload
  // to have ended before the file is looked at.
  ASSERT_TRUE(PumpUntil([this] { return Count(QStringLiteral("/Diagnostics/CrashReport")) == 1 && !TCrashReporter::UploadInFlight(); }));
  EXPECT_EQ(QueueFiles().size(), 1);
  EXPECT_TRUE(TCrashReporter::PendingUploads().isEmpty()) << "not queued again by itself";
}

}  // namespace
