// The pump: one message per HandleMessage turn, ProcessMessages, and the dialog service.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include "ui_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {
// Posts events and queued functions to see how much work one pump turn does, then follows an
// exception and several dialog calls to the answerer that stands in for the user. The answerer is
// created before the calls it serves, takes its replies from the fields a test sets, and keeps the
// shown texts in Shown.
class TCountingObject : public QObject {
public:
  int Events = 0;
  bool event(QEvent* e) override {
    // Other event types go to QObject, so events Qt sends by itself do not disturb the count.
    if (e->type() == QEvent::User) {
      ++Events;
      return true;
    }
    return QObject::event(e);
  }
};
}  // namespace

TEST(Pump, HandleMessageHandlesPendingWorkAndReturnsWhenIdle) {
  TCountingObject obj;
  // The event queue takes ownership of a posted event, so it must come from new; the one passed to
  // sendEvent below can live on the stack.
  QCoreApplication::postEvent(&obj, new QEvent(QEvent::User));
  int ran = 0;
  MainQueue::ForceQueue([&ran] { ++ran; });
  // A single turn has to serve both the Qt event queue and the main queue.
  Application()->HandleMessage();
  EXPECT_EQ(obj.Events, 1);
  EXPECT_EQ(ran, 1);

  // Nothing to do: it waits only a moment, never for good.
  QElapsedTimer t;
  t.start();
  Application()->HandleMessage();
  // The bound is wide so that a slow machine passes while an endless wait is still noticed.
  EXPECT_LT(t.elapsed(), 2000);

  // ProcessMessages handles everything pending.
  for (int i = 0; i < 5; ++i) QCoreApplication::postEvent(&obj, new QEvent(QEvent::User));
  for (int i = 0; i < 3; ++i) MainQueue::ForceQueue([&ran] { ++ran; });
  Application()->ProcessMessages();
  // The counts carry on from the first turn: 1 + 5 events and 1 + 3 functions.
  EXPECT_EQ(obj.Events, 6);
  EXPECT_EQ(ran, 4);
}

TEST(Pump, AnExceptionFromAQtObjectIsCaughtByNotify) {
  struct TThrowing : QObject {
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) throw EWriteError(QStringLiteral("Stream write error"));
      return QObject::event(e);
    }
  } obj;
  TScriptedAnswerer answers;
  QEvent e(QEvent::User);
  // The exception does not leave sendEvent; the event counts as unhandled and the message goes to
  // the answerer, with a full stop added.
  EXPECT_FALSE(QCoreApplication::sendEvent(&obj, &e));
  EXPECT_EQ(answers.Shown, QStringList{QStringLiteral("Stream write error.")});
}

TEST(Dialogs, TheInstalledAnswererAnswers) {
  TScriptedAnswerer answers;
  DialogService::ShowMessage(QStringLiteral("Hello"));
  // Results are used up in order, so the third Confirm finds none left and gives false.
  answers.Results = {mrYes, mrNo};
  EXPECT_TRUE(DialogService::Confirm(QStringLiteral("Save?")));
  EXPECT_FALSE(DialogService::Confirm(QStringLiteral("Save?")));
  EXPECT_FALSE(DialogService::Confirm(QStringLiteral("Save?")));  // dismissed
  answers.Results = {mrRetry};
  EXPECT_EQ(DialogService::MessageDialog(QStringLiteral("Failed"), mtError, {mbRetry, mbCancel}, mbRetry), mrRetry);

  QString value = QStringLiteral("old");
  answers.InputText = QStringLiteral("new");
  // The text goes both ways: "old" is offered as the starting text, as the last check on Shown
  // confirms, and "new" comes back.
  EXPECT_TRUE(DialogService::InputQuery(QStringLiteral("Title"), QStringLiteral("Name:"), value));
  EXPECT_EQ(value, QStringLiteral("new"));
  answers.InputOk = false;
  EXPECT_FALSE(DialogService::InputQuery(QStringLiteral("Title"), QStringLiteral("Name:"), value));
  EXPECT_EQ(value, QStringLiteral("new"));  // a cancelled query keeps the text

  QString file;
  // No file name has been set yet, which acts as a cancelled dialog.
  EXPECT_FALSE(DialogService::OpenFile(QStringLiteral("Open"), QStringLiteral("*.txt"), file));
  answers.FileName = QStringLiteral("/tmp/a.txt");
  EXPECT_TRUE(DialogService::OpenFile(QStringLiteral("Open"), QStringLiteral("*.txt"), file));
  EXPECT_EQ(file, QStringLiteral("/tmp/a.txt"));

  EXPECT_EQ(answers.Shown.first(), QStringLiteral("Hello"));
  EXPECT_TRUE(answers.Shown.contains(QStringLiteral("Title|Name:|old")));
}

TEST(Dialogs, ButtonsGiveTheirModalResults) {
  struct { TMsgDlgBtn b; TModalResult r; } cases[] = {{mbOK, mrOk}, {mbCancel, mrCancel}, {mbYes, mrYes},
                                                      {mbNo, mrNo}, {mbAbort, mrAbort}, {mbRetry, mrRetry},
                                                      {mbIgnore, mrIgnore}, {mbClose, mrClose}};
  for (auto c : cases) EXPECT_EQ(ModalResultOf(c.b), c.r) << int(c.b);
}
