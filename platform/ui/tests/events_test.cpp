// Qt events reach the control's virtual methods and its events; exceptions raised there go
// to the application's exception handler instead of crossing the event loop.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include "platform/ui/controlpeer.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {
// Each override writes its log entry before calling the inherited method, so the log keeps the
// order and the arguments as they arrived. Resize logs as well, which means a test that counts
// mouse or key entries has to clear the log once the control has been laid out.
class TRecordingControl : public TControl {
public:
  using TControl::TControl;
  QStringList Log;
  bool ConsumeKeys = false;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override {
    Log << QStringLiteral("down %1 %2,%3 shift=%4").arg(int(b)).arg(x).arg(y).arg(s.Mask());
    TControl::MouseDown(b, s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override {
    Log << QStringLiteral("up %1 %2,%3").arg(int(b)).arg(x).arg(y);
    TControl::MouseUp(b, s, x, y);
  }
  void KeyDown(quint16& key, QChar& ch, TShiftState s) override {
    // The entry is made first, so it shows the key as it came in even when it is zeroed below. A
    // null character is printed as nothing between the quotes instead of putting a NUL into the
    // text.
    Log << QStringLiteral("key %1 '%2' shift=%3").arg(key).arg(ch.isNull() ? QString() : QString(ch)).arg(s.Mask());
    TControl::KeyDown(key, ch, s);
    // Both parameters are references, so the zeros travel back to the caller. They are set after
    // the inherited call, which still sees the real key.
    if (ConsumeKeys) {
      key = 0;
      ch = QChar(0);
    }
  }
  void Resize() override {
    // The size is read from the control itself, so the entry also proves that the new size is in
    // place when Resize runs.
    Log << QStringLiteral("resize %1x%2").arg(Width()).arg(Height());
    TControl::Resize();
  }
};

// Target for the events: the data pointer given to Make comes back as the first argument and is
// cast to this type, so it must point to a TClickCounter that outlives the control's events.
struct TClickCounter {
  int Clicks = 0;
  TObject* Sender = nullptr;
  static void OnClick(void* data, TObject* sender) {
    auto* self = static_cast<TClickCounter*>(data);
    ++self->Clicks;
    self->Sender = sender;
  }
  static void Throw(void*, TObject*) { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); }
};

struct TExceptionLog {
  QStringList Messages;
  TObject* Sender = nullptr;
  static void Handler(void* data, TObject* sender, Exception* e) {
    auto* self = static_cast<TExceptionLog*>(data);
    // Class name and message are copied into a string, so nothing here depends on how long the
    // exception object lives.
    self->Messages << e->ClassName() + QStringLiteral(": ") + e->Message();
    self->Sender = sender;
  }
};

// Installs an OnException handler for the test's lifetime.
class ExceptionScope {
public:
  // The handler receives the address of Log, so this object must stay alive while anything can
  // raise. Declare it before the form, so that it is destroyed after it.
  ExceptionScope() {
    FOld = Application()->OnException;
    Application()->OnException = TExceptionEvent{};
    static_cast<TMethod&>(Application()->OnException) =
        TEventOf<TObject*, Exception*>::Make(&Log, &TExceptionLog::Handler);
  }
  ~ExceptionScope() { Application()->OnException = FOld; }
  TExceptionLog Log;

private:
  TExceptionEvent FOld;
};

void SendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // Qt reports the buttons held after the event: a press includes its own button, a release does
  // not. With sendEvent the widget has handled the event on return, so the event can live on the
  // stack.
  Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}
}  // namespace

TEST(ControlEvents, MouseGoesToVirtualsAndAClickNeedsPressAndReleaseInside) {
  TForm form;
  form.Show();
  auto* c = new TRecordingControl(&form);
  c->SetBounds(10, 10, 50, 40);
  c->SetParent(&form);
  TClickCounter counter;
  c->OnClick = TNotifyEvent::Make(&counter, &TClickCounter::OnClick);
  // Setting the bounds above may have logged a resize, and the test counts exactly two entries
  // below.
  c->Log.clear();

  SendMouse(c->Peer(), QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::ShiftModifier);
  SendMouse(c->Peer(), QEvent::MouseButtonRelease, {7, 8});
  EXPECT_EQ(counter.Clicks, 1);
  EXPECT_EQ(counter.Sender, c);
  ASSERT_EQ(c->Log.size(), 2) << c->Log.join(QLatin1Char('/')).toStdString();
  // The shift state is a bit mask with the enum members as bit positions, so a left press with
  // Shift held sets two bits.
  const quint32 shiftLeft = (1u << ssShift) | (1u << ssLeft);
  EXPECT_EQ(c->Log[0], QStringLiteral("down 0 5,6 shift=%1").arg(shiftLeft));
  EXPECT_EQ(c->Log[1], QStringLiteral("up 0 7,8"));

  // Released outside, with another button, or while disabled: no click.
  SendMouse(c->Peer(), QEvent::MouseButtonPress, {5, 5});
  // The control is 50 wide, so x = 80 lies outside it, although the press at 5,5 was inside.
  SendMouse(c->Peer(), QEvent::MouseButtonRelease, {80, 5});
  SendMouse(c->Peer(), QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
  SendMouse(c->Peer(), QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton);
  c->SetEnabled(false);
  // Click is called directly here, without a mouse event, so this checks that the disabled state
  // is honoured there too. The count stays at the 1 from the first click.
  c->Click();
  EXPECT_EQ(counter.Clicks, 1);
}

TEST(ControlEvents, KeysCarryVirtualKeyAndCharAndZeroingConsumesThem) {
  TForm form;
  form.Show();
  // The form owns both controls, but inner sits inside outer, so a key passed up the parent chain
  // would show in outer's log.
  auto* outer = new TRecordingControl(&form);
  outer->SetParent(&form);
  auto* inner = new TRecordingControl(&form);
  inner->SetParent(outer);

  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
  QApplication::sendEvent(inner->Peer(), &a);
  // Not consumed: it takes the form's route (DialogKey), never the parent's KeyDown.
  ASSERT_EQ(inner->Log.size(), 1);
  EXPECT_EQ(inner->Log[0], QStringLiteral("key 65 'A' shift=%1").arg(1u << ssShift));
  EXPECT_EQ(outer->Log.size(), 0);

  inner->ConsumeKeys = true;
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(inner->Peer(), &ret);
  // Zeroing the key in KeyDown must come back to Qt as an accepted event.
  EXPECT_TRUE(ret.isAccepted());
  EXPECT_EQ(inner->Log.last(), QStringLiteral("key 13 '\r' shift=0"));
  EXPECT_EQ(outer->Log.size(), 0);

  // Virtual keys are not simply character codes: 7 gives 55, its character code, but the semicolon
  // gives 186 and not 59. Backtab gives 9, and a key without a counterpart, such as Launch0, gives
  // 0.
  struct { int qt; quint16 vk; } keys[] = {{Qt::Key_Escape, 27}, {Qt::Key_Left, 37}, {Qt::Key_F5, 116},
                                          {Qt::Key_Delete, 46}, {Qt::Key_7, 55},     {Qt::Key_Launch0, 0},
                                          {Qt::Key_Back, 137}, {Qt::Key_Semicolon, 186}, {Qt::Key_Equal, 187},
                                          {Qt::Key_Comma, 188}, {Qt::Key_Minus, 189}, {Qt::Key_Period, 190},
                                          {Qt::Key_Slash, 191}, {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219},
                                          {Qt::Key_Backslash, 220}, {Qt::Key_BracketRight, 221},
                                          {Qt::Key_Apostrophe, 222}, {Qt::Key_Backtab, 9}};
  for (auto k : keys) EXPECT_EQ(TControlPeer::VirtualKey(k.qt), k.vk) << k.qt;
}

TEST(ControlEvents, ResizeRunsOnceForEachSizeChange) {
  TRecordingControl c;
  c.SetBounds(0, 0, 10, 10);
  c.SetBounds(5, 5, 10, 10);  // a move is no resize
  c.SetWidth(20);
  // Three calls give two entries: the first sets 10x10, the second changes just the position, the
  // third changes the width to 20.
  EXPECT_EQ(c.Log, QStringList({QStringLiteral("resize 10x10"), QStringLiteral("resize 20x10")}));
}

TEST(ControlEvents, AnExceptionInAHandlerReachesOnExceptionNotTheEventLoop) {
  ExceptionScope scope;
  TForm form;
  form.Show();
  auto* c = new TControl(&form);
  c->SetBounds(0, 0, 20, 20);
  c->SetParent(&form);
  TClickCounter unused;
  // Throw ignores its data pointer, so the counter merely fills the argument.
  c->OnClick = TNotifyEvent::Make(&unused, &TClickCounter::Throw);
  SendMouse(c->Peer(), QEvent::MouseButtonPress, {1, 1});
  SendMouse(c->Peer(), QEvent::MouseButtonRelease, {1, 1});
  ASSERT_EQ(scope.Log.Messages.size(), 1);
  EXPECT_EQ(scope.Log.Messages[0], QStringLiteral("EConvertError: 'x' is not a valid integer value"));
  // The sender is the control whose handler raised, not the form or the application.
  EXPECT_EQ(scope.Log.Sender, c);

  // A queued procedure that raises, run by the pump.
  MainQueue::ForceQueue([] { throw EInvalidOperation(QStringLiteral("queued")); });
  Application()->ProcessMessages();
  ASSERT_EQ(scope.Log.Messages.size(), 2);
  EXPECT_EQ(scope.Log.Messages[1], QStringLiteral("EInvalidOperation: queued"));

  // EAbort is silent.
  MainQueue::ForceQueue([] { throw EAbort(QStringLiteral("Operation aborted")); });
  Application()->ProcessMessages();
  EXPECT_EQ(scope.Log.Messages.size(), 2);
}

TEST(ControlEvents, AnExceptionIsShownWhenNoHandlerIsSet) {
  TScriptedAnswerer answers;
  TControl c;
  // The test needs OnException to be unset, so every test that sets it must restore it. The
  // message "bad" is shown with a full stop added.
  Application()->HandleException(&c, std::make_exception_ptr(EConvertError(QStringLiteral("bad"))));
  // Non-Delphi exceptions are wrapped too.
  Application()->HandleException(nullptr, std::make_exception_ptr(std::runtime_error("boom")));
  ASSERT_EQ(answers.Shown.size(), 2);
  EXPECT_EQ(answers.Shown[0], QStringLiteral("bad."));
  EXPECT_TRUE(answers.Shown[1].contains(QStringLiteral("boom"))) << answers.Shown[1].toStdString();
}

TEST(ControlEvents, AnExceptionInOnExceptionItselfIsContained) {
  TExceptionEvent old = Application()->OnException;
  int calls = 0;
  static_cast<TMethod&>(Application()->OnException) = TEventOf<TObject*, Exception*>::Make(
      &calls, [](void* d, TObject*, Exception*) {
        ++*static_cast<int*>(d);
        throw EInvalidOperation(QStringLiteral("handler failed"));
      });
  // EXPECT is used so that a failure still reaches the restore at the end. Leaving early would
  // keep a handler pointing at the dead local calls.
  EXPECT_NO_THROW(Application()->HandleException(nullptr, std::make_exception_ptr(EConvertError(QStringLiteral("x")))));
  EXPECT_NO_THROW(Application()->HandleException(nullptr, std::make_exception_ptr(EConvertError(QStringLiteral("y")))));
  EXPECT_EQ(calls, 2);  // the guard is released after each
  Application()->OnException = old;
}
