/*
 * Runs short scripts through TPythonEngine and compares the returned text with what Python wrote,
 * or with the engine's own message when there is no output. The PythonRun fixture gives each test
 * a fresh engine and a TMPDIR of its own, so that a test can end by checking that a run left
 * nothing behind. One test also changes PATH, PYTHON and the current folder, which belong to the
 * whole process, and puts them back at its end. The last test covers the holder component and what
 * it does when its engine is freed or replaced.
 */
#include "services/legacy/python/python_engine.h"

#include <QDir>
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <thread>
#include <unistd.h>

namespace {

// The offscreen application comes from qv_ui_test_env: a run on the UI thread waits in the
// application's blocking wait.

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs with TMPDIR at a fresh folder, so the test can see that every run cleans up.
class PythonRun : public ::testing::Test {
protected:
  void SetUp() override {
    if (!QFile::exists(kPython)) GTEST_SKIP() << "no /usr/bin/python3";
    FOldTmp = qgetenv("TMPDIR");
    // FTmp was created with the fixture object, before this line, so its own folder still lies in
    // the previous temporary location.
    qputenv("TMPDIR", FTmp.path().toUtf8());
    FEngine.PythonExecutable = kPython;
  }
  void TearDown() override {
    // A null array means the variable was unset, which differs from set but empty; each state is
    // restored as it was.
    if (FOldTmp.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", FOldTmp);
  }
  // Hidden entries count as leftovers too, while "." and ".." must be left out or no folder would
  // ever be empty.
  bool TempIsEmpty() const { return QDir(FTmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

  QTemporaryDir FTmp;
  QByteArray FOldTmp;
  TPythonEngine FEngine;
};

TEST_F(PythonRun, OutputComesBackAsWrittenInUtf8) {
  EXPECT_EQ(FEngine.ExecuteScript(QStringLiteral("print(\"ü\")")), QStringLiteral("ü\n"));
  EXPECT_EQ(FEngine.LastOutput(), QStringLiteral("ü\n"));
  EXPECT_TRUE(FEngine.Loaded());
  // Both streams come back in one string, with stdout's "a" ahead of stderr's "b".
  EXPECT_EQ(FEngine.ExecuteScript("import sys\nsys.stdout.write('a')\nsys.stderr.write('b')\nsys.stdout.flush()"), "ab");
  // Only a part is compared, because Python prints a traceback before the error line.
  EXPECT_TRUE(FEngine.ExecuteScript("raise ValueError('boom')").contains("ValueError: boom"));
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(PythonRun, ExitCodesAndTimeOut) {
  // The exit code is reported only for a script that wrote nothing; the next run also exits with
  // 3, but its output "x" is returned instead.
  EXPECT_EQ(FEngine.ExecuteScript("import sys\nsys.exit(3)"), "Python process exited with code 3.");
  EXPECT_EQ(FEngine.ExecuteScript("import sys\nprint('x')\nsys.exit(3)"), "x\n");
  FEngine.TimeoutMs = 300;
  EXPECT_EQ(FEngine.ExecuteScript("import time\ntime.sleep(30)"), "Python execution timed out after 300 ms.");
  EXPECT_TRUE(TempIsEmpty());
  // Input is /dev/null: a script that reads sees its end instead of waiting.
  FEngine.TimeoutMs = 20000;
  EXPECT_EQ(FEngine.ExecuteScript("import sys\nprint(repr(sys.stdin.read()))"), "''\n");
}

TEST_F(PythonRun, OutputPastTheCapStopsTheRun) {
  // A writer that never ends is stopped at 16 MiB instead of filling memory until the time-out.
  FEngine.TimeoutMs = 0;
  // Each write is 64 KiB, so 256 writes make exactly 16 MiB and the next one passes the cap.
  // TimeoutMs 0 must not end the run before that.
  EXPECT_EQ(FEngine.ExecuteScript("import sys\nwhile True: sys.stdout.write('x' * 65536)"),
            "Python execution failed: the output passed 16 MiB.");
  EXPECT_TRUE(TempIsEmpty());
  // Exactly the cap is still an answer.
  FEngine.TimeoutMs = 60000;
  // One ASCII byte becomes one character, so the length of the string equals the number of bytes
  // written.
  EXPECT_EQ(FEngine.ExecuteScript("import sys\nsys.stdout.write('y' * (16 * 1024 * 1024))").size(), 16 * 1024 * 1024);
}

TEST_F(PythonRun, WorksOffTheUiThreadToo) {
  QString out;
  // The join comes before out is read, so the two threads never touch it at the same time.
  std::thread t([&] { out = FEngine.ExecuteScript("print(6*7)"); });
  t.join();
  EXPECT_EQ(out, "42\n");
}

TEST_F(PythonRun, NotFoundAndNeverTheCurrentFolder) {
  const QByteArray oldPath = qgetenv("PATH"), oldPython = qgetenv("PYTHON");
  const QString oldCwd = QDir::currentPath();
  QTemporaryDir here;
  const QString marker = here.filePath("ran");
  QFile planted(here.filePath("python3"));
  ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
  // If this script were ever run as the interpreter, it would leave the marker file, which the
  // test looks for at the end.
  planted.write(QStringLiteral("#!/bin/sh\ntouch '%1'\necho planted\n").arg(marker).toUtf8());
  planted.close();
  planted.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QDir::setCurrent(here.path()));
  qunsetenv("PYTHON");

  // Gives ".", an empty entry, which Unix also reads as the current folder, and a relative one:
  // "/tmp/ab" becomes "relative/tmp/ab". None of them may be searched.
  qputenv("PATH", QByteArray(".::") + here.path().toUtf8().mid(1).prepend("relative/"));
  TPythonEngine none;
  none.PythonExecutable = QStringLiteral("/no/such/python");
  EXPECT_EQ(none.ExecuteScript("print(1)"), "Python runtime not found. Set TPythonEngine.PythonExecutable.");
  EXPECT_FALSE(none.Loaded());
  // A failed search clears the path that was set, so the useless "/no/such/python" is not kept.
  EXPECT_EQ(none.PythonExecutable, "");
  none.PythonExecutable = QStringLiteral("python3");  // relative: not taken
  EXPECT_FALSE(none.LoadDll());

  // "/usr/bin" is the only absolute entry, so the search must pass over the first two and then
  // store what it finds in PythonExecutable.
  qputenv("PATH", QByteArray(".::/usr/bin"));
  TPythonEngine found;
  EXPECT_EQ(found.ExecuteScript("print(1)"), "1\n");
  EXPECT_TRUE(found.PythonExecutable.startsWith("/usr/bin/python"));
  EXPECT_FALSE(QFile::exists(marker));
  qputenv("PYTHON", "python3");  // relative: ignored
  EXPECT_TRUE(TPythonEngine::LocateInterpreter(QString()).startsWith("/usr/bin/"));

  QDir::setCurrent(oldCwd);
  qputenv("PATH", oldPath);
  if (oldPython.isNull()) qunsetenv("PYTHON");
  else qputenv("PYTHON", oldPython);
}

// Does not use the fixture, so the holder's rules are checked even without an interpreter; only
// the checks that need real output depend on it.
TEST(PythonComponent, EngineHolderAndStrings) {
  TqvPythonEngine holder;
  ASSERT_NE(holder.GetPyEngine(), nullptr);
  holder.GetPyEngine()->PythonExecutable = kPython;
  if (QFile::exists(kPython)) EXPECT_EQ(holder.ExecScript("print('ok')"), "ok\n");
  TPythonEngine* engine = holder.GetPyEngine();
  const QStringList lines = {"a = 2", "print(a + 1)"};
  engine->ExecStrings(&lines);
  if (QFile::exists(kPython)) EXPECT_EQ(engine->LastOutput(), "3\n");
  // A null list is accepted and replaces the earlier output "3\n" with nothing.
  engine->ExecStrings(static_cast<const QStringList*>(nullptr));
  EXPECT_EQ(engine->LastOutput(), "");
  TObject::Free(engine);  // the script freed it: the holder forgets it
  EXPECT_EQ(holder.GetPyEngine(), nullptr);
  EXPECT_EQ(holder.ExecScript("print(1)"), "Python engine is not assigned.");
  holder.SetPyEngine(new TPythonEngine());
  holder.SetPyEngine(nullptr);
  EXPECT_EQ(holder.ExecScript("print(1)"), "Python engine is not assigned.");
}

} // namespace
