#include "ide/editor/findwindow.h"
#include "ide/editor/frameeditor.h"
#include "ide/editor/tests/memo_harness.h"
#include "platform/ui/dialogservice.h"

#include <QLineEdit>

namespace {

// Installs itself as the answerer while it lives and puts the previous one back when destroyed.
// Declared first in a test, it outlives the form and also catches messages from the form's
// teardown.
class Messages : public TDialogAnswerer {
 public:
  Messages() { previous_ = DialogService::SetAnswerer(this); }
  ~Messages() override { DialogService::SetAnswerer(previous_); }
  QStringList Shown;
  void ShowMessage(const QString& m) override { Shown << m; }
  TModalResult MessageDialog(const QString& m, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override {
    Shown << m;
    return mrCancel;
  }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }

 private:
  TDialogAnswerer* previous_ = nullptr;
};

// Sends one key press per character, so the edit changes step by step as in real typing. Letters
// become key codes by their distance from A: "f" gives Key_A + 5. Other characters use their own
// code, which matches Qt's key codes in the ASCII range.
void TypeInto(TFindEdit* e, const QString& s) {
  for (QChar c : s) {
    QKeyEvent press(QEvent::KeyPress, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : c.unicode(),
                    Qt::NoModifier, QString(c));
    QApplication::sendEvent(e->Edit(), &press);
  }
}

void PressKey(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

}  // namespace

TEST(FindWindow, SearchAndReplaceThroughTheWindow) {
  Messages messages;
  TForm form;
  form.SetBounds(0, 0, 700, 400);
  auto* frame = new TFrameEditor(&form);
  frame->SetParent(&form);
  frame->SetBounds(0, 0, 700, 400);
  form.Show();
  frame->SetContent(QStringLiteral("foo bar\nbar foo\nfoobar"));
  frame->FocusMemo();
  // Ctrl+End puts the caret behind the last match, which is why the label shows a dash and not an
  // ordinal.
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(frame->Memo()->Peer(), &end);
  QKeyEvent ctrlH(QEvent::KeyPress, Qt::Key_H, Qt::ControlModifier, QStringLiteral("\x08"));
  QApplication::sendEvent(frame->Memo()->Peer(), &ctrlH);
  TFrmIDEFind* w = frame->FindWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Visible());
  EXPECT_FLOAT_EQ(w->ClientWidth(), 480);
  EXPECT_FLOAT_EQ(w->ClientHeight(), 118);
  TypeInto(w->EdtFind(), QStringLiteral("foo"));
  EXPECT_EQ(w->MatchText(), QString::fromUtf8("\u2014 of 3"));
  w->BtnWord()->Click();
  // The toggle keeps its state in Tag: 1 for on, 0 for off.
  EXPECT_EQ(w->BtnWord()->Tag(), 1);
  EXPECT_EQ(w->MatchText(), QString::fromUtf8("\u2014 of 2"));
  w->EdtReplace()->SetText(QStringLiteral("baz"));
  w->BtnReplaceAll()->Click();
  EXPECT_EQ(messages.Shown.back(), QStringLiteral("2 replacement(s)."));
  EXPECT_EQ(frame->Memo()->Model().LinesList(), (QStringList{"baz bar", "bar baz", "foobar"}));
  EXPECT_EQ(w->MatchText(), QStringLiteral("0 of 0"));
  QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
  // The undo goes to the memo, not to the window, and one press takes back both replacements.
  QApplication::sendEvent(frame->Memo()->Peer(), &undo);
  EXPECT_EQ(frame->Memo()->Model().LinesList(), (QStringList{"foo bar", "bar foo", "foobar"}));

  // Enter in the find box finds the next match; Enter in the replace box replaces one.
  PressKey(w->EdtFind()->Edit(), Qt::Key_Return);
  EXPECT_EQ(frame->Memo()->SelText(), QStringLiteral("foo"));
  // Taken before replacing, because the replacement moves the selection on to the next match.
  // "baz" is as long as "foo", so three units at this offset show the new text.
  const int at = frame->Memo()->SelStart();
  PressKey(w->EdtReplace()->Edit(), Qt::Key_Return);
  EXPECT_EQ(frame->Memo()->Model().TextRange(at, 3), QStringLiteral("baz"));
  EXPECT_EQ(frame->Memo()->Model().Text().count(QStringLiteral("baz")), 1);
  // A pattern that does not compile shows the engine's message.
  w->BtnRegex()->Click();
  w->EdtFind()->SetText(QStringLiteral("("));
  w->BtnNext()->Click();
  EXPECT_TRUE(messages.Shown.back().contains(QStringLiteral("missing closing parenthesis")));
  // Escape only hides the window: it is still there to be asked whether it is visible.
  PressKey(w->EdtFind()->Edit(), Qt::Key_Escape);
  EXPECT_FALSE(w->Visible());
}

TEST(FindWindow, TogglesStatusAndExpansion) {
  TFrmIDEFind w;
  int changes = 0;
  w.OnOptionsChanged = [&] { ++changes; };
  w.BtnCase()->Click();
  w.BtnCase()->Click();
  EXPECT_EQ(w.BtnCase()->Tag(), 0);
  // Two clicks bring the toggle back to off, yet each one is reported.
  EXPECT_EQ(changes, 2);
  w.SetMatchStatus(0, 5);
  EXPECT_EQ(w.MatchText(), QString::fromUtf8("\u2014 of 5"));
  // A total of 0 wins over any ordinal passed with it.
  w.SetMatchStatus(2, 0);
  EXPECT_EQ(w.MatchText(), QStringLiteral("0 of 0"));
  w.SetMatchStatus(2, 7);
  EXPECT_EQ(w.MatchText(), QStringLiteral("2 of 7"));
  w.Prepare(true, QStringLiteral("a"), QStringLiteral("b"), true, false, true, false);
  EXPECT_FLOAT_EQ(w.ClientHeight(), 118);
  EXPECT_TRUE(w.CaseSensitive());
  EXPECT_TRUE(w.WholeWords());
  // The hint names what the next click will do, so it changes together with the height: 118 with
  // the replace row, 86 without.
  EXPECT_EQ(w.ExpandHint(), QStringLiteral("Hide replace"));
  w.BtnExpand()->Click();
  EXPECT_FLOAT_EQ(w.ClientHeight(), 86);
  EXPECT_FALSE(w.EdtReplace()->Visible());
  EXPECT_EQ(w.ExpandHint(), QStringLiteral("Show replace"));
  std::vector<TIDEFindAction> actions;
  // The buttons only report an action here; searching is left to whoever sets the callback.
  w.OnAction = [&](TIDEFindAction a) { actions.push_back(a); };
  w.BtnPrev()->Click();
  w.BtnNext()->Click();
  EXPECT_EQ(actions, (std::vector<TIDEFindAction>{TIDEFindAction::faFindPrev, TIDEFindAction::faFindNext}));
}
