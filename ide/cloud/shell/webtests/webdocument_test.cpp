// The shell form through the web document page and back: sign-in page, Create account, the
// terms link (the shipped page loads in the kit's browser), Back to the registration with its
// inputs, Back to sign-in; then a terms address that cannot be reached shows the page's error.
#include "ide/cloud/feedback/exceptionbridge.h"
#include "ide/cloud/pages/login.h"
#include "ide/cloud/pages/register.h"
#include "ide/cloud/pages/webdocument.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/model/appcontext.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/web/webbrowser.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTcpServer>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Sits in the global namespace because googletest finds PrintTo through the argument's own
// namespace, and QString lives there. With it a failed comparison prints the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Tests the condition before any pumping, so one that already holds returns at once. The time is
// checked once per round, so a slow event handler can run past the limit.
bool PumpUntil(const std::function<bool()>& ADone, int ATimeoutMs = 60000)
{
  QElapsedTimer t;
  t.start();
  while (!ADone()) {
    if (t.elapsed() > ATimeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Callbacks can arrive through the kit's own queue as well as through Qt events, so both are
    // served in each round.
    MainQueue::CheckSynchronize();
    QThread::msleep(2);
  }
  return true;
}

// Hit-tests the control's centre and walks up from what is found there, so a child inside the
// control counts as a hit, while another control lying over it makes the result false. A null,
// hidden, disabled or formless control is not reachable.
bool Reachable(TControl* AControl)
{
  if (!AControl || !AControl->Visible() || !AControl->Enabled() || !AControl->ParentForm())
    return false;
  for (TControl* c = AControl->ParentForm()->ObjectAtPoint(AControl->AbsoluteRect().center()); c; c = c->ParentControl())
    if (c == AControl)
      return true;
  return false;
}

// A left click at the control's centre, through the form's widgets.
void ClickAt(TControl* AControl)
{
  // A page may still be settling after navigation, hence the wait. A failure here returns from
  // this helper only, and the test goes on to its next check.
  ASSERT_TRUE(PumpUntil([&] { return Reachable(AControl); }, 15000)) << AControl->Name().toStdString();
  QWidget* top = AControl->ParentForm()->Peer();
  const QPoint pt = AControl->AbsoluteRect().center().toPoint();
  // childAt gives null where no child widget covers the point; the form's own widget then takes
  // the click.
  QWidget* w = top->childAt(pt);
  if (!w)
    w = top;
  // Events sent directly to a widget are not translated on the way, so the position must already
  // be in that widget's coordinates.
  const QPointF local = w->mapFrom(top, QPointF(pt));
  const QPointF global = top->mapToGlobal(QPointF(pt));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

void Type(TEdit* AEdit, const QString& AText)
{
  AEdit->SetFocus();
  // The key code is 0 and the character travels as the event's text, which is what QLineEdit
  // inserts. New text is added at the cursor; nothing already there is cleared.
  for (QChar c : AText) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(AEdit->LineEdit(), &press);
  }
}

TEST(ShellWebDocument, TermsFromTheRegistrationAndBackKeepTheInputs)
{
  AppContext().SetLanguage(QStringLiteral("en"));
  auto shell = std::make_unique<TFrmMain>(nullptr);
  Application()->SetMainForm(shell.get());
  shell->Show();
  QApplication::setActiveWindow(shell->Peer()->window());
  TAppNavigator& nav = *shell->Navigator();
  ASSERT_TRUE(PumpUntil([&] { return nav.HasCurrent() && nav.Current() == apLogin; }));

  ClickAt(nav.LoginPage()->BtnRegister);
  // Checked without pumping: the page must have changed by the time the click returns.
  ASSERT_EQ(nav.Current(), apRegister);
  TFrameRegister* reg = nav.RegisterPage();
  Type(reg->EdtName, QStringLiteral("Ann Lee"));
  ClickAt(reg->LblTermsLink);
  ASSERT_EQ(nav.Current(), apWebDocument);
  TFrameWebDocument* doc = nav.WebDocumentPage();
  EXPECT_EQ(doc->LblTitle->Text(), "Terms of Service");
  EXPECT_FALSE(shell->LytAvatar->Visible());
  ASSERT_NE(doc->Browser(), nullptr);  // made at the first navigation
  EXPECT_TRUE(doc->Browser()->URL().endsWith(QStringLiteral("/legal/terms.html"))) << doc->Browser()->URL().toStdString();
  bool loaded = false;
  // The handler has no captures; the address of the flag is passed as its data pointer, so the
  // flag must outlive the load.
  static_cast<TMethod&>(doc->Browser()->OnDidFinishLoad) =
      TEventOf<TObject*>::Make(&loaded, [](void* d, TObject*) { *static_cast<bool*>(d) = true; });
  // Ends on either outcome, so a failed load shows the page's error text below instead of running
  // into the time limit.
  ASSERT_TRUE(PumpUntil([&] { return loaded || doc->LblError->Visible(); }));
  EXPECT_FALSE(doc->LblError->Visible()) << doc->LblError->Text().toStdString();
  QString title;
  // The script's result comes back through a callback, so the test pumps until the title is
  // filled.
  doc->Browser()->EvaluateJavaScript(QStringLiteral("document.title"), [&](const QVariant& v) { title = v.toString(); });
  ASSERT_TRUE(PumpUntil([&] { return !title.isEmpty(); }));
  EXPECT_EQ(title, "Quorvel terms of service");

  ClickAt(doc->BtnBack);
  ASSERT_EQ(nav.Current(), apRegister);
  EXPECT_EQ(reg->EdtName->Text(), "Ann Lee");
  EXPECT_FALSE(AppContext().HasPendingWebDocument());
  ClickAt(reg->BtnBack);
  EXPECT_EQ(nav.Current(), apLogin);

  // An https address (the setting) that nobody answers: the load fails and the page says so.
  QTcpServer closed;
  // Listening without a port number lets the system pick a free one; once closed, that port has no
  // listener and a connection to it fails.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  // Set before the terms link is clicked again, so the second visit opens this address in the same
  // page object.
  qputenv("QUORVEL_TERMS_URL", QStringLiteral("https://127.0.0.1:%1/terms").arg(port).toUtf8());
  ClickAt(nav.LoginPage()->BtnRegister);
  ClickAt(reg->LblTermsLink);
  ASSERT_EQ(nav.Current(), apWebDocument);
  ASSERT_TRUE(PumpUntil([&] { return doc->LblError->Visible(); }));
  EXPECT_EQ(doc->LblError->Text(), "Could not open the document. WebView2 may not be installed.");
  ClickAt(doc->BtnBack);
  EXPECT_EQ(nav.Current(), apRegister);
  qunsetenv("QUORVEL_TERMS_URL");

  // The form is destroyed first, then the application's pointer to it is cleared, and the last
  // call handles what is still queued.
  shell.reset();
  Application()->SetMainForm(nullptr);
  MainQueue::CheckSynchronize();
}

}  // namespace
