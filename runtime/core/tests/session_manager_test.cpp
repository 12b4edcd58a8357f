// The session manager end to end on the engine: the load order and inserted lines, the
// failure texts of every stage (each leaving a clean manager after a queue turn), the busy
// guard, the debugger's exception hold and the project-level services.
#include "engine/compiler/script_unit.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/rtl/exceptions.h"
#include "runtime/core/engine_script_runtime.h"
#include "runtime/core/session_manager.h"
#include "runtime/core/tests/test_support.h"
#include "scriptapi/system_globals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Main is stored first although it calls Lib, and Form1 carries a design text, so one load covers
// unit dependencies, the inserted uses line and the form directive.
TQvProject DemoProject() {
  TQvProject p;
  p.Name = "Demo";
  p.Guid = "P1";
  p.FirmGuid = "F1";
  p.Units = {{"Main", "var F: TForm1;\r\nbegin\r\n  Lib.Init;\r\nend.", ""},
             {"Lib", "procedure Init;\r\nbegin\r\n  QuorvelLog('Lib ready');\r\nend;\r\nbegin\r\nend.", ""},
             {"Form1", "begin\r\nend.", "object Form1: TForm1\r\nend\r\n"}};
  return p;
}

TQvProject MainOnly(const QString& source) {
  TQvProject p;
  p.Units = {{"Main", source, ""}};
  return p;
}

// Manager is declared first and so destroyed last, after the Log that Handler writes to. TearDown
// therefore closes the session while Log still exists.
struct SessionTest : ::testing::Test {
  TQvSessionManager Manager;
  QStringList Log;
  TQvRuntimeLogEvent Handler = [this](const QString& m) { Log << m; };

  // The message LoadAndCompile (or RunEntry after it) raised; empty when nothing did.
  QString Open(const TQvProject& p, bool run = false) {
    try {
      Manager.LoadAndCompile(p, Handler, "U1", "User", 2);
      // Runs inside the same try block, so a failure to load, compile or run comes back as text in
      // the same way.
      if (run) Manager.RunEntry();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  }
  // Runs the work waiting in the main-thread queue. After a failed load, part of the cleanup waits
  // there, so tests take this turn before they ask whether the manager is clean.
  void QueueTurn() { MainQueue::CheckSynchronize(0); }
  // Gives null when no session is open or its runtime is of another type. The tests that go
  // through the result therefore open a project successfully first.
  TQvEngineScriptRuntime* Runtime() {
    return Manager.Session() ? dynamic_cast<TQvEngineScriptRuntime*>(Manager.Session()->Runtime().get()) : nullptr;
  }
  // Returns the text as the engine holds it, inserted lines included, which can differ from the
  // stored unit. It needs an open session.
  QString EngineText(const QString& unit) {
    return Runtime()->Scripter()->ScriptByName(unit)->SourceCode().join("\r\n");
  }
  // Also runs after a failed assertion, and closing twice must do no harm because several tests
  // have already closed the session themselves.
  void TearDown() override {
    Manager.CloseSession();
    QueueTurn();
  }
};

} // namespace

TEST_F(SessionTest, LoadsInOrderWithInsertedLinesAndIdentity) {
  ASSERT_EQ(Open(DemoProject()), "");
  // The stored Main has no uses clause. The load found the call to Lib and added the line on top,
  // which moves every stored line down by one.
  EXPECT_TRUE(EngineText("Main").startsWith("uses Lib;\r\n"));
  // The class and the name in the directive agree with the header of the design text, "object
  // Form1: TForm1".
  EXPECT_TRUE(EngineText("Form1").startsWith("//{$FORM TForm1, Form1\r\n"));
  // The identity is held globally for scripts to read. It is set by the load and emptied by the
  // close, as the last check shows.
  EXPECT_EQ(TQvSystemGlobals::ProjectGuid(), "P1");
  EXPECT_EQ(TQvSystemGlobals::UserProfile(), 2);
  EXPECT_EQ(Manager.CurrentObjectCount(), 1);  // the runtime's "Self"
  Manager.RunEntry();
  // The line is written by Lib.Init, which Main calls; it proves that a call across units works
  // through the inserted uses line.
  EXPECT_TRUE(Log.contains("[Script] Lib ready"));
  Manager.CloseSession();
  EXPECT_TRUE(Manager.IsCleanAfterClose());
  EXPECT_EQ(TQvSystemGlobals::ProjectGuid(), "");
}

// A form unit's name stands for an instance of its form class in every unit: made on first use
// as "TForm1.Create" makes one, with the form text's components as members, the form class's
// inherited members and the unit's routines, its design events bound to those routines. A
// variable of that name declared by a unit still wins there.
TQvProject FormUnitProject(const QString& main) {
  TQvProject p;
  // Only Main's text varies. Form1 always starts with the caption One, so a later Two in the log
  // must come from the script's own assignment.
  p.Units = {{"Main", main, ""},
             {"Form1",  // its own code names its form too
              "//{$FORM TForm1, Form1.dfm}\r\nprocedure Greet;\r\nbegin\r\n  QuorvelLog('Greet ' + Form1.Caption);\r\nend;\r\n"
              "\r\nprocedure qvButton1OnClick(Sender: TObject);\r\nbegin\r\n  QuorvelLog('clicked ' + Caption);\r\n  Greet;\r\n"
              "end;\r\n\r\nbegin\r\nend.",
              "object Form1: TForm1\r\n  Caption = 'One'\r\n  object qvButton1: TButton\r\n    Text = 'Press'\r\n"
              "    OnClick = qvButton1OnClick\r\n  end\r\nend\r\n"}};
  return p;
}

TEST_F(SessionTest, FormUnitNameStandsForAnInstanceOfItsForm) {
  ASSERT_EQ(Open(FormUnitProject("var s: string;\r\nbegin\r\n  s := 'Hi';\r\n  s := s + '!';\r\n  Form1.Show;\r\n"
                                 "  QuorvelLog(Form1.Caption + s);\r\n  Form1.Greet;\r\n  QuorvelLog(Form1.qvButton1.Text);\r\n"
                                 "  Form1.Caption := 'Two';\r\n  Form1.qvButton1OnClick(nil);\r\nend."),
                 true),
            "");
  // The instance is made at Form1.Show with the caption One. After Main sets Two, the handler's
  // bare Caption and Greet's Form1.Caption both read Two, so all of them use the same instance.
  EXPECT_EQ(Log.filter("[Script]"),
            QStringList({"[Script] OneHi!", "[Script] Greet One", "[Script] Press", "[Script] clicked Two", "[Script] Greet Two"}));
  TComponent* form = Runtime()->FormUnitInstanceOf("Form1");
  ASSERT_NE(form, nullptr);
  // The instance is a different object from the form that the engine keeps on the script itself.
  EXPECT_NE(static_cast<void*>(form), Runtime()->Scripter()->ScriptByName("Form1")->ScriptForm());
  EXPECT_TRUE(dynamic_cast<TForm*>(form)->Visible());
  // Its own, not a script-made object of the session: the count holds the runtime's "Self".
  EXPECT_EQ(Manager.CurrentObjectCount(), 1);

  // The design event, on a mouse click on the shown button, calls the unit's routine on the instance.
  Log.clear();
  auto* button = dynamic_cast<TControl*>(form->FindComponent("qvButton1"));
  ASSERT_NE(button, nullptr);
  // The peer is the Qt widget behind the control; without it there is nothing to send the mouse
  // events to.
  ASSERT_NE(button->Peer(), nullptr);
  const QPointF at(5, 5);
  QWidget* peer = button->Peer();
  // postEvent takes ownership of the event, so it has to come from new and must not be deleted
  // here.
  QApplication::postEvent(peer, new QMouseEvent(QEvent::MouseButtonPress, at, peer->mapToGlobal(at), Qt::LeftButton,
                                                Qt::LeftButton, Qt::NoModifier));
  // The release lands at the same point as the press, which makes the pair a click. Its button
  // state is NoButton because the left button is already up.
  QApplication::postEvent(peer, new QMouseEvent(QEvent::MouseButtonRelease, at, peer->mapToGlobal(at), Qt::LeftButton,
                                                Qt::NoButton, Qt::NoModifier));
  // Posted events are only delivered here, so the handler has run by the time the log is checked.
  QApplication::processEvents();
  EXPECT_EQ(Log.filter("[Script]"), QStringList({"[Script] clicked Two", "[Script] Greet Two"}));

  Manager.CloseSession();
  QueueTurn();
  EXPECT_TRUE(Manager.IsCleanAfterClose());
}

TEST_F(SessionTest, FormUnitNameKeepsItsInstanceAndYieldsToAVariable) {
  // One instance for every read and every unit; a freed one is made anew on the next read.
  ASSERT_EQ(Open(FormUnitProject("var a, b;\r\nbegin\r\n  a := Form1;\r\n  b := Form1;\r\n"
                                 "  if a = b then QuorvelLog('same') else QuorvelLog('other');\r\n"
                                 "  Form1.Caption := 'Two';\r\n  Form1.Free;\r\n  QuorvelLog(Form1.Caption);\r\nend."),
                 true),
            "");
  // Caption was set to Two before Free, yet the last line is One: the next read built a new
  // instance from the design text.
  EXPECT_EQ(Log.filter("[Script]"), QStringList({"[Script] same", "[Script] One"}));
  Manager.CloseSession();
  QueueTurn();
  EXPECT_TRUE(Manager.IsCleanAfterClose());

  // The IDE's snippet: the unit's variable holds a new form; the name's instance is never made.
  Log.clear();
  ASSERT_EQ(Open(FormUnitProject("var\r\n  Form1: TForm1;\r\nbegin\r\n  Form1 := TForm1.Create(Application);\r\n"
                                 "  Form1.Show;\r\n  QuorvelLog(Form1.qvButton1.Text);\r\nend."),
                 true),
            "");
  EXPECT_EQ(Log.filter("[Script]"), QStringList({"[Script] Press"}));
  // The variable answers every use of the name in Main, so no instance was ever made for the unit.
  EXPECT_EQ(Runtime()->FormUnitInstanceOf("Form1"), nullptr);
}

TEST_F(SessionTest, ValidationFailure) {
  // The line number refers to the stored text, and the quoted source line is shown without its
  // indentation.
  EXPECT_EQ(Open(MainOnly("begin\r\n  Self.QvNoSuchMember;\r\nend.")),
            "[Validate] 1 unknown property/method found; the script was not run:\r\nTanımsız property/metot: "
            "'QvNoSuchMember'  (Unit 'Main', satır 2)\r\n  Source line: Self.QvNoSuchMember;\r\n");
  // The failed load has dropped its half-built session by itself; the test did not call
  // CloseSession.
  EXPECT_EQ(Manager.Session(), nullptr);
  QueueTurn();
  EXPECT_TRUE(Manager.IsCleanAfterClose());
}

TEST_F(SessionTest, CompileFailureReportsStoredLines) {
  // The variable y is not declared, which passes the member check but stops the compiler.
  const QString plain = Open(MainOnly("begin\r\n  y := 1;\r\nend."));
  EXPECT_TRUE(plain.startsWith("The project could not be compiled. Entry unit 'Main'. Detail: Compile failed: 1 unit(s) "
                               "have errors. The script was not run.\r\nUnit \"Main\": "))
      << plain.toStdString();
  // The column is matched as any number, so the check depends on the line alone.
  EXPECT_TRUE(plain.contains(QRegularExpression("\\(Line 2, column \\d+\\)\r\n  Source line 2: y := 1;"))) << plain.toStdString();
  QueueTurn();
  EXPECT_TRUE(Manager.IsCleanAfterClose());

  TQvProject p = MainOnly("begin\r\n  Lib.Init;\r\n  y := 1;\r\nend.");
  p.Units.push_back({"Lib", "procedure Init;\r\nbegin\r\nend;\r\nbegin\r\nend.", ""});
  const QString shifted = Open(p);
  EXPECT_TRUE(shifted.contains(QRegularExpression("\\(Line 3, column \\d+\\)\r\n  Source line 3: y := 1;"))) << shifted.toStdString();
  EXPECT_TRUE(shifted.contains(QRegularExpression("Source position: 3,\\d+"))) << shifted.toStdString();
  QueueTurn();
  EXPECT_TRUE(Manager.IsCleanAfterClose());
}

TEST_F(SessionTest, LoadFailureAndDuplicateUnits) {
  TQvProject bad;
  // The broken statement is in a unit with a design text; it fails while that unit is loaded, so
  // the message names the unit and not the compile stage.
  bad.Units = {{"Form1", "begin\r\n  if then\r\nend.", "object Form1: TForm1\r\nend"}, {"Main", "begin end.", ""}};
  EXPECT_TRUE(Open(bad).startsWith("Unit 'Form1' could not be loaded into the script engine. Detail: "));
  QueueTurn();
  EXPECT_TRUE(Manager.IsCleanAfterClose());

  TQvProject twice = MainOnly("begin end.");
  twice.Units.push_back({"lib", "", ""});
  twice.Units.push_back({" Lib", "", ""});
  // "lib" and " Lib" count as one name once trimmed and compared without case. The message shows
  // the later one, trimmed.
  EXPECT_EQ(Open(twice), "[Validate] Two units are named 'Lib'; the script was not run.");
  ScopedUiLang tr("tr");
  EXPECT_EQ(Open(twice), "[Doğrulama] 'Lib' adlı iki unit var; script çalıştırılmadı.");
  QueueTurn();
  EXPECT_TRUE(Manager.IsCleanAfterClose());
}

TEST_F(SessionTest, RunFailureDropsTheSession) {
  // The zero sits in a variable, so the division gets past the compiler and fails only when the
  // unit runs.
  const QString msg = Open(MainOnly("var a, b: Integer;\r\nbegin\r\n  a := 0;\r\n  b := 1 div a;\r\nend."), true);
  EXPECT_TRUE(msg.startsWith("A native error occurred while running unit 'Main'. Compile succeeded. Detail: ")) << msg.toStdString();
  EXPECT_EQ(Manager.Session(), nullptr);
  QueueTurn();
  EXPECT_TRUE(Manager.IsCleanAfterClose());
}

TEST_F(SessionTest, BusyGuardRefusesAndDefersClose) {
  ASSERT_EQ(Open(MainOnly("begin\r\n  QuorvelLog('ran');\r\nend.")), "");
  TQvProjectSession* session = Manager.Session();
  // Marks the session busy by hand, so the guard can be tested without a script that really keeps
  // running.
  ASSERT_TRUE(session->TryEnterRun());
  EXPECT_FALSE(session->RunUnit("Main"));
  EXPECT_TRUE(Log.last().startsWith("[Session] Busy; the run was skipped, session "));
  EXPECT_EQ(Open(MainOnly("begin end.")),
            "Proje scripti halen çalışıyor; yinelenen açma veya yenileme isteği iptal edildi.");
  // The refused open must leave the running session in place, not replace it while its script is
  // still executing.
  EXPECT_EQ(Manager.Session(), session);
  Manager.CloseSession();
  EXPECT_EQ(Log.last(), "[Session] Close was deferred because the script is still running.");
  // The close is only noted: freeing the session now would pull it away from under the running
  // script.
  EXPECT_EQ(Manager.Session(), session);
  // Ends the run but does not close anything at once; the deferred close happens in the event
  // loop, which the wait below drives for at most 5 seconds.
  session->LeaveRun();
  QElapsedTimer t;
  t.start();
  while (Manager.Session() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(Manager.IsCleanAfterClose());
}

TEST_F(SessionTest, ExceptionPauseHoldsUntilDebuggingIsOff) {
  // Compiles without running, which leaves room to attach the debugger before the failing division
  // is reached.
  ASSERT_EQ(Open(MainOnly("var a, b: Integer;\r\nbegin\r\n  a := 0;\r\n  b := 1 div a;\r\nend.")), "");
  IQvScriptDebuggerPtr d = Manager.Debugger();
  ASSERT_TRUE(d);
  QVector<TQvDebugState> notices;
  d->SetDebugEnabled(true);
  // The answer is queued because the hold is still being entered when this handler is called. The
  // count n is copied at that moment, so the first notice continues and the second switches
  // debugging off.
  d->SetOnDebugPaused([&](const TQvDebugState& s) {
    notices << s;
    MainQueue::ForceQueue([&, n = notices.size()] {
      if (n == 1) d->DebugContinue();  // repeats the notice
      else d->SetDebugEnabled(false);  // ends the hold
    });
  });
  Manager.RunEntry();  // returns once the hold ended
  ASSERT_EQ(notices.size(), 2);
  EXPECT_TRUE(notices[0].Paused);
  EXPECT_FALSE(notices[0].ExceptionText.isEmpty());
  EXPECT_EQ(notices[0].Line, 4);
  // With debugging on, the error is logged and does not leave RunEntry as an exception. Two
  // notices still give one error line and one pause line.
  EXPECT_EQ(Log.filter("[Runtime] Error: ").size(), 1);
  EXPECT_EQ(Log.filter("[Debug] Paused").size(), 1);
  QString value, error;
  d->EvaluateWatch("a", value, error);
  EXPECT_EQ(value, "");
  // Once debugging is off there is no paused script to read from, so the watch yields an error
  // text and an empty value.
  EXPECT_EQ(error, "Process is not accessible");
}

TEST_F(SessionTest, LegacyFormsAndSaveProjectAs) {
  TQvProject p = MainOnly("begin end.");
  p.Units.push_back({"uItem", "begin\r\n  QuorvelLog('item');\r\nend.", ""});
  ASSERT_EQ(Open(p), "");
  constexpr int kNone = 0, kItems = 1, kProducts = 2;  // legacy form templates by ordinal
  // The project has a unit uItem for this template, so the call returns 1 and the unit's code
  // runs.
  EXPECT_EQ(Manager.OpenLegacyForm(kItems, ""), 1);
  EXPECT_TRUE(Log.contains("[Script] item"));
  try {
    Manager.OpenLegacyForm(kProducts, "");
    ADD_FAILURE();
  } catch (const Exception& e) {
    // The template exists but the project has no unit for it. That raises, whereas the empty and
    // the unknown ordinals below just return 0.
    EXPECT_EQ(e.Message(), "Açılacak form unit'i projede bulunamadı: Product");
  }
  EXPECT_EQ(Manager.OpenLegacyForm(kNone, ""), 0);
  EXPECT_EQ(Manager.OpenLegacyForm(99, ""), 0);  // no such template

  QTemporaryDir docs;
  // Points the documents folder at a temporary directory, so the test writes nothing into the
  // user's own.
  qputenv("QUORVEL_DOCUMENTS_DIR", docs.path().toUtf8());
  Manager.SaveProjectAs("saved.json");
  EXPECT_TRUE(QFile::exists(docs.filePath("saved.json")));
  // Neither sub nor deeper exists yet; saving creates the missing folders.
  Manager.SaveProjectAs("sub/deeper/saved.json");
  EXPECT_TRUE(QFile::exists(docs.filePath("sub/deeper/saved.json")));
  // One path climbs out with "..", the other is absolute. Both are refused, and the message
  // repeats the path as it was given.
  for (const QString& outside : QStringList{"../escape.json", QDir::tempPath() + "/escape.json"}) {
    try {
      Manager.SaveProjectAs(outside);
      ADD_FAILURE() << outside.toStdString();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Proje dosyası belgeler klasörünün dışına yazılamaz: " + outside);
    }
  }
  EXPECT_ANY_THROW(Manager.SaveProjectAs("  "));
  // The variable belongs to the whole process and would otherwise send later tests to a directory
  // that has been deleted.
  qunsetenv("QUORVEL_DOCUMENTS_DIR");
}

TEST_F(SessionTest, ApiExportAndBusyGuardDemoNeedTheirPreconditions) {
  // Returns the text of the raised exception, or an empty string when the call succeeds, so
  // success and failure can be checked alike.
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([&] { Manager.ExportApiJSON("api.json"); }),
            "Script API export requires an active compiled session (Compile first).");
  ASSERT_EQ(Open(MainOnly("begin end.")), "");
  EXPECT_EQ(message([&] { Manager.ExportApiJSON("  "); }), "Script API export path is empty.");
  // With a compiled session the description is written where asked, after a byte-order mark.
  QTemporaryDir dir;
  const QString path = dir.filePath("api.json");
  EXPECT_EQ(message([&] { Manager.ExportApiJSON(path); }), "");
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().startsWith("\xEF\xBB\xBF{\"classes\":["));
  // The project has no Counter unit, so the demo only logs what it needs and does not raise.
  Manager.RunBusyGuardTest();
  EXPECT_EQ(Log.last(), "[Demo] Open the Counter Demo project for the busy-guard test (Counter unit required)");
}
