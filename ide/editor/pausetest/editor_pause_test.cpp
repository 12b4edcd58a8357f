// The code editor at a real pause: a breakpoint set by a press in the gutter of the project
// script stops QuorvelRunner there; the host part of the workbench (runtime location to editor
// line, hover on while paused) puts the execution band on the line, and resting the pointer on
// a variable asks the paused script through the run service. A pause reported in a form unit
// lands on the form code's editor line.
#include "ide/editor/frameeditor.h"
#include "ide/model/appcontext.h"
#include "ide/model/breakpoints.h"
#include "ide/model/commands.h"
#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "ide/model/project.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/model/theme.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/uiclock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class EditorPauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"})
      qputenv(v, dir_.path().toUtf8());
    qputenv("QUORVEL_RUNNER_PATH", QV_RUNNER_BINARY);
    MainQueue::SetMainThread();
    AppContext().SetLanguage(QStringLiteral("en"));
    service_.SetFirmGuid(QStringLiteral("F1000000-0000-4000-8000-00000000000B"));
    service_.SetProjectGuid(QStringLiteral("E1000000-0000-4000-8000-0000000000B1"));
    service_.SetProjectName(QStringLiteral("PauseDemo"));
    service_.OnLog = [this](TIDEMessageKind, const QString& t) { log_ << t; };
    form_ = std::make_unique<TForm>();
    form_->SetBounds(0, 0, 640, 400);
    frame_ = new TFrameEditor(form_.get());
    frame_->SetParent(form_.get());
    frame_->SetBounds(0, 0, 640, 400);
    frame_->ApplyTheme(&theme_);
    form_->Show();
    QApplication::processEvents();
  }
  void TearDown() override {
    service_.Halt();
    form_.reset();
    for (const char* v :
         {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR", "QUORVEL_RUNNER_PATH"})
      qunsetenv(v);
  }
  TIDEDocument* AddUnit(const QString& name, const QString& modName, TIDEUnitKind kind, const QString& code) {
    TIDEDocument* d = project_.AddDocument();
    d->Name = name;
    d->ModName = modName;
    d->Kind = kind;
    d->IsOpen = true;
    d->ContentCod().SetText(code);
    return d;
  }
  QWidget* Peer() const { return frame_->Memo()->Peer(); }
  QPointF At(int line, int col) const {
    TSyntaxMemo* m = frame_->Memo();
    const QPointF p = m->CaretToPoint({line, col});
    return QPointF(p.x() + m->CharW() * 0.2, p.y() + m->LineH() / 2);
  }
  void Press(QPointF p) {
    QMouseEvent press(QEvent::MouseButtonPress, p, Peer()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Peer(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, Peer()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Peer(), &release);
  }
  void Move(QPointF p) {
    QMouseEvent move(QEvent::MouseMove, p, Peer()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Peer(), &move);
  }

  QTemporaryDir dir_;
  TIDETheme theme_;
  TIDEProject project_;
  TIDEScripterService service_;
  QStringList log_;
  std::unique_ptr<TForm> form_;
  TFrameEditor* frame_ = nullptr;
};

TEST_F(EditorPauseTest, GutterBreakpointPausesTheRunnerAndHoverAsksTheScript) {
  TIDEDocument* unit = AddUnit(QStringLiteral("Main"), QStringLiteral("PROJECT.SCRIPT"), ukCode,
                               QStringLiteral("var s: string;\r\n\r\nprocedure Greet;\r\nbegin\r\n  QuorvelLog('greet');\r\n"
                                              "end;\r\n\r\nbegin\r\n  s := 'paused';\r\n  QuorvelLog('hello ' + s);\r\n"
                                              "  Greet;\r\nend."));
  project_.SetActiveIndex(0);

  frame_->SetContent(EditorCodeText(unit));
  frame_->SetBreakpointSource(&project_.Breakpoints(), unit->Name);
  // Editor line of "  QuorvelLog('hello ' + s);".
  int logLine = 0;
  for (int i = 0; i < frame_->Memo()->LineCount(); ++i)
    if (frame_->Memo()->LineText(i).contains(QStringLiteral("QuorvelLog('hello"))) logLine = i + 1;
  ASSERT_GT(logLine, 0);
  Press(QPointF(9, At(logLine - 1, 0).y()));
  ASSERT_TRUE(project_.Breakpoints().Contains(QStringLiteral("Main"), logLine));

  // The workbench's part: a pause in this unit puts the band on its editor line and turns hover on.
  QList<TQvDebugState> paused;
  service_.OnDebugPaused = [&](const TQvDebugState& s) {
    paused << s;
    const TIDEDocument* doc = nullptr;
    int editorLine = 0;
    if (TIDEScripterService::EditorLocation(&project_, s.UnitName, s.Line, &doc, &editorLine) && doc == unit)
      frame_->SetExecLine(editorLine);
    frame_->SetHoverEnabled(true);
  };
  QStringList asked;
  frame_->OnHoverEvaluate = [&](const QString& e) {
    asked << e;
    service_.EvaluateWatch(e);
  };
  int answers = 0;
  service_.OnDebugEvaluated = [&](const QString& e, const QString& v, const QString& err) {
    ++answers;
    frame_->AcceptHoverResult(e, v, err);
  };
  ASSERT_TRUE(service_.Execute(&project_, true)) << service_.LastError().toStdString();
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return !paused.isEmpty(); }, 20000, 10)) << log_.join('\n').toStdString();
  EXPECT_EQ(frame_->ExecLine(), logLine) << paused[0].UnitName.toStdString() << ":" << paused[0].Line;
  QImage img = Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QColor band = QColor::fromRgba(img.pixel(1, int(At(logLine - 1, 0).y())));
  EXPECT_EQ(band.rgba(), 0xFF1F61B0u);

  {
    // Hover waits on the UI clock: stepped by hand from here on.
    TUIClockScope clock;
    int sLine = logLine - 1;  // "  s := 'paused';"
    Move(At(sLine - 1, 2));
    clock.Clock().Advance(0.3);
    ASSERT_EQ(asked, QStringList{QStringLiteral("s")});
    ASSERT_TRUE(MainQueue::PumpUntil([&] { return answers > 0; }, 20000, 10));
    EXPECT_TRUE(frame_->HoverVisible());
    EXPECT_TRUE(frame_->HoverText().startsWith(QStringLiteral("s = "))) << frame_->HoverText().toStdString();
    EXPECT_TRUE(frame_->HoverText().contains(QStringLiteral("paused"))) << frame_->HoverText().toStdString();
    // The routine's name is never asked: evaluating it would run it in the paused script.
    int greetLine = 0;
    for (int i = 0; i < frame_->Memo()->LineCount(); ++i)
      if (frame_->Memo()->LineText(i).startsWith(QStringLiteral("procedure Greet"))) greetLine = i;
    Move(At(greetLine, 11));
    clock.Clock().Advance(0.3);
    EXPECT_EQ(asked.size(), 1);
  }
  service_.DebugContinue();
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return log_.contains(QStringLiteral("[Script] greet")); }, 20000, 10))
      << log_.join('\n').toStdString();
  EXPECT_TRUE(log_.contains(QStringLiteral("[Script] hello paused")));
}

// A pause reported in a form unit (as the runner reports it: the stored line, under the
// directive line the runner's code carries) lands on the editor line of the form's code.
TEST_F(EditorPauseTest, APauseInAFormUnitShowsOnItsEditorLine) {
  AddUnit(QStringLiteral("Main"), QStringLiteral("PROJECT.SCRIPT"), ukCode, QStringLiteral("begin\r\nend."));
  TIDEDocument* form = AddUnit(QStringLiteral("Form1"), QStringLiteral("Form1"), ukForm,
                               QStringLiteral("procedure A;\r\nbegin\r\n  QuorvelLog('a');\r\nend;\r\n\r\nbegin\r\nend."));
  form->ContentDes().SetText(FormDesignTemplate(QStringLiteral("Form1")));
  frame_->SetContent(EditorCodeText(form));
  frame_->SetBreakpointSource(&project_.Breakpoints(), form->Name);
  Press(QPointF(9, At(2, 0).y()));  // editor line 3
  ASSERT_TRUE(project_.Breakpoints().Contains(QStringLiteral("Form1"), 3));
  // The runner gets the stored line; its pause comes back as that line.
  const QVector<TQvBreakpoint> sent = TIDEScripterService::RuntimeBreakpoints(&project_);
  ASSERT_EQ(sent.size(), 1);
  TQvDebugState state;
  state.Paused = state.Running = true;
  state.UnitName = sent[0].UnitName;
  state.Line = sent[0].Line;
  const TIDEDocument* doc = nullptr;
  int editorLine = 0;
  ASSERT_TRUE(TIDEScripterService::EditorLocation(&project_, state.UnitName, state.Line, &doc, &editorLine));
  EXPECT_EQ(doc, form);
  frame_->SetExecLine(editorLine);
  EXPECT_EQ(frame_->ExecLine(), 3);
  const QImage img = Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(img.pixel(1, int(At(2, 0).y())), 0xFF1F61B0u);
}

}  // namespace
