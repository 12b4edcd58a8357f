#pragma once
// Runs one test again in a child run of the test program, for tests that need the web engine.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The web engine runs in a program of its own: this test program started again for this one
// test, with the sanitizer settings the engine's own code needs (a sized-delete mismatch and
// allocations kept until exit inside the engine and fontconfig, none of them ours) and, for
// root, without the engine's sandbox.
constexpr char kEngineChild[] = "QV_PRO_WEB_ENGINE_CHILD";

bool RunInEngineChild(const char* test) {
  if (qEnvironmentVariableIsSet(kEngineChild)) return false;
  QTemporaryDir dir;
  const QString suppressions = dir.filePath("lsan.supp");
  QFile f(suppressions);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("leak:libQt6WebEngineCore\nleak:libfontconfig\n");
  f.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kEngineChild, "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const QString asan = env.value("ASAN_OPTIONS");
  env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "new_delete_type_mismatch=0");
  const QString lsan = env.value("LSAN_OPTIONS");
  env.insert("LSAN_OPTIONS", (lsan.isEmpty() ? QString() : lsan + ":") + "suppressions=" + suppressions);
  if (::geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
  EXPECT_TRUE(child.waitForFinished(180000));
  const QByteArray out = child.readAll();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
  return true;
}

}  // namespace
