#pragma once
// Test support shared by the service libraries' tests: the offscreen application with the
// script API started, and a scripter with the whole registration that runs one WyxPascal
// unit and keeps what it logged. Header only; include it from tests.

#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "runtime/core/qv_scripter.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/script_api.h"
#include "scriptapi/script_registry.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

// Sets up the application once per test program; `init` runs after the script API starts
// (the service start-up the program under test needs).
class TQvServiceTestEnvironment : public ::testing::Environment {
public:
  explicit TQvServiceTestEnvironment(std::function<void()> init) : FInit(std::move(init)) {}
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FData = std::make_unique<QTemporaryDir>();
    qputenv("QUORVEL_DATA_DIR", FData->path().toUtf8());
    FApp = std::make_unique<QvApplication>(FArgc, FArgv);
    MainQueue::SetMainThread();
    QvInitScriptApi();
    if (FInit) FInit();
  }
  void TearDown() override {
    MainQueue::CheckSynchronize(0);
    QvShutdownScriptApi();
    FApp.reset();
    FData.reset();
  }

private:
  std::function<void()> FInit;
  int FArgc = 1;
  char FName[13] = "servicetests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QvApplication> FApp;
  std::unique_ptr<QTemporaryDir> FData;
};

struct TQvScriptOutcome {
  QStringList Log;
  QString Error;  // the message the run raised; empty when it ran through
  // The log lines, then "error: <message>" when it raised: the form of the expected files.
  QString Transcript() const {
    QStringList lines = Log;
    if (!Error.isEmpty()) lines << QStringLiteral("error: ") + Error;
    return lines.join(u'\n');
  }
};

// Runs `code` as the one unit of a scripter with the whole registration.
inline TQvScriptOutcome QvRunScriptUnit(const QString& code) {
  TQvScriptOutcome out;
  TQvScripter scripter;
  TQvScriptRegistry::RegisterTo(&scripter);
  const int installer = 0;
  GScriptLogHook.Install(&installer, [&out](const QString& m) { out.Log << m; });
  try {
    TwsScript* unit = scripter.AddScript(code);
    unit->SetUnitName(QStringLiteral("Main"));
    scripter.SetCurrentScript(unit);
    scripter.Compile();
    scripter.Execute();
  } catch (const Exception& e) {
    out.Error = e.Message();
  } catch (const std::exception& e) {
    out.Error = QString::fromUtf8(e.what());
  }
  GScriptLogHook.Clear(&installer);
  return out;
}

inline QString QvReadTextFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

// The script cases of a folder: every "<name>.pas" beside its "<name>.log".
inline QStringList QvScriptCases(const QString& folder) {
  QStringList names;
  for (const QString& f : QDir(folder).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name))
    names << f.chopped(4);
  return names;
}

// Runs one case and compares its transcript with the expected log (trailing white space
// of the file ignored).
inline void QvCheckScriptCase(const QString& folder, const QString& name) {
  const QString code = QvReadTextFile(folder + u'/' + name + QStringLiteral(".pas"));
  ASSERT_FALSE(code.isEmpty()) << name.toStdString();
  QString expected = QvReadTextFile(folder + u'/' + name + QStringLiteral(".log"));
  while (!expected.isEmpty() && expected.back().isSpace()) expected.chop(1);
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(QvRunScriptUnit(code).Transcript(), expected) << name.toStdString();
}
