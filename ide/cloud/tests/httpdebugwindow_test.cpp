// The API debug window: its layout and texts, and a modal show closed by its button.
#include "ide/cloud/httpdebug.h"
#include "ide/cloud/httpdebugwindow.h"
#include "ide/model/appcontext.h"
#include "platform/kit/kitbutton.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/testing/qstring_printer.h"
#include "platform/ui/containers.h"
#include "platform/ui/edits.h"
#include "platform/ui/screen.h"
#include "platform/ui/stdctrls.h"

#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class HttpDebugWindowTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The folder must exist before its path is handed on, otherwise the setup stops here.
    ASSERT_TRUE(FData.isValid());
    // Set before the app context is first used in the test, so that data looked up through the
    // variable belongs to the temporary folder.
    qputenv("QUORVEL_DATA_DIR", FData.path().toUtf8());
    AppContext().SetLanguage(QStringLiteral("en"));
  }
  void TearDown() override
  {
    // The language lives in the shared app context and outlasts the fixture. The layout test
    // leaves it at Turkish, so it is put back for whatever runs next.
    AppContext().SetLanguage(QStringLiteral("en"));
    qunsetenv("QUORVEL_DATA_DIR");
  }
  // As a member it is destroyed after TearDown, so the folder still exists while the variable
  // points to it.
  QTemporaryDir FData;
};

TEST_F(HttpDebugWindowTest, LaysOutTheHeadBothPanesAndTheFoot)
{
  TFrmHttpDebug form(nullptr);
  EXPECT_EQ(form.Caption(), QStringLiteral("API Debug"));
  EXPECT_EQ(form.Width(), 900);
  EXPECT_EQ(form.Height(), 640);
  // The rectangles below are read after Show, when the controls have been laid out in the client
  // area.
  form.Show();
  // The expected values are computed from the real client size, which may differ from the outer
  // 900 by 640 by the window frame.
  const float w = form.ClientWidth(), h = form.ClientHeight();
  EXPECT_EQ(form.LytTop->AbsoluteRect(), QRectF(12, 12, w - 24, 56));
  EXPECT_EQ(form.LblTitle->AbsoluteRect(), QRectF(12, 12, w - 24, 24));
  EXPECT_EQ(form.LytBottom->AbsoluteRect(), QRectF(12, h - 12 - 40, w - 24, 40));
  EXPECT_EQ(form.BtnClose->AbsoluteRect(), QRectF(w - 12 - 100, h - 12 - 40, 100, 40));
  // The height is the client height less 24 for the two margins, 56 for the head and 48 for the
  // foot with its gap. At 640 that leaves 512, so the pane ends at 580 and the 40 high foot starts
  // at 588.
  EXPECT_EQ(form.LytReq->AbsoluteRect(), QRectF(12, 68, 420, h - 24 - 56 - 48));
  // The positions follow on from each other: 12 plus 420 puts the splitter at 432, and its width
  // of 6 puts the response pane at 438.
  EXPECT_EQ(form.Split->AbsoluteRect().left(), 432);
  EXPECT_EQ(form.Split->AbsoluteRect().width(), 6);
  EXPECT_EQ(form.LytRes->AbsoluteRect().left(), 438);
  EXPECT_EQ(form.LblReq->Text(), QStringLiteral("Request body"));
  EXPECT_EQ(form.LblRes->Text(), QStringLiteral("Response"));
  EXPECT_EQ(form.BtnClose->Text(), QStringLiteral("Close"));
  EXPECT_TRUE(form.MemoRequest->ReadOnly());
  EXPECT_TRUE(form.MemoResponse->WordWrap());
  EXPECT_EQ(form.LblTitle->TextSettings()->Font()->Size(), 16);

  AppContext().SetLanguage(QStringLiteral("tr"));
  // A second form is built after the switch, because this test expects the texts of a form to be
  // chosen for the language in force when it is created.
  TFrmHttpDebug turkish(nullptr);
  EXPECT_EQ(turkish.LblReq->Text(), QStringLiteral("Istek govdesi"));
  EXPECT_EQ(turkish.BtnClose->Text(), QStringLiteral("Kapat"));
}

TEST_F(HttpDebugWindowTest, TheLoginViewAtItsOwnSize)
{
  // The window as shown for a sign-in: the figures in client coordinates and a grab of the peer.
  const THttpDebugView view = PrepareHttpDebugView(
      QStringLiteral("Auth/Login"), QStringLiteral("POST"), QStringLiteral("https://127.0.0.1:8443/services/Auth/Login"),
      QStringLiteral(R"({"user":"dev@example.com","password":"Secret123","browser":"QuorvelIDE","longitude":"0","latitude":"0"})"),
      QStringLiteral(R"({"status":true,"message":"","data":[{"jwtToken":"eyJ.x.y"}]})"), 200, true, QString());
  TFrmHttpDebug form(nullptr);
  // Filled before it is shown, in the order in which a user would meet it. The view has already
  // been masked by PrepareHttpDebugView.
  form.Fill(view);
  form.Show();
  // The table below holds fixed numbers that are right only for this client size, so a different
  // size stops the test here.
  ASSERT_EQ(form.ClientWidth(), 900);
  ASSERT_EQ(form.ClientHeight(), 640);
  const struct {
    const char* Name;
    TControl* Control;
    QRectF Rect;
  } cases[] = {
      {"LytTop", form.LytTop, {12, 12, 876, 56}},     {"LblTitle", form.LblTitle, {12, 12, 876, 24}},
      {"LytReq", form.LytReq, {12, 68, 420, 512}},    {"Split", form.Split, {432, 68, 6, 512}},
      {"LytRes", form.LytRes, {438, 68, 450, 512}},   {"BtnClose", form.BtnClose, {788, 588, 100, 40}},
  };
  for (const auto& c : cases) {
    const QRectF r = c.Control->AbsoluteRect();
    // One pixel of tolerance allows for rounding in the layout.
    EXPECT_NEAR(r.left(), c.Rect.left(), 1) << c.Name;
    EXPECT_NEAR(r.top(), c.Rect.top(), 1) << c.Name;
    EXPECT_NEAR(r.width(), c.Rect.width(), 1) << c.Name;
    EXPECT_NEAR(r.height(), c.Rect.height(), 1) << c.Name;
  }
  EXPECT_EQ(form.LblTitle->Text(), QStringLiteral("Auth/Login"));
  EXPECT_EQ(form.LblMeta->Text(), QStringLiteral("POST  OK  HTTP 200\r\nhttps://127.0.0.1:8443/services/Auth/Login"));
  EXPECT_FALSE(form.MemoRequest->Text().contains(QStringLiteral("Secret123")));
  EXPECT_FALSE(form.MemoResponse->Text().contains(QStringLiteral("eyJ")));
  // The peer is dereferenced on the next line, so a missing one has to end the test.
  ASSERT_NE(form.Peer(), nullptr);
  const QImage grab = form.Peer()->grab().toImage();
  // A lower bound and not an exact size, since on a scaled screen the grabbed image has more
  // pixels than the widget has units.
  EXPECT_GE(grab.width(), 900);
  EXPECT_GE(grab.height(), 640);
}

TEST_F(HttpDebugWindowTest, ShowsTheRequestModallyUntilClosed)
{
  // The queued step writes to these by reference. They stay valid because ShowDebug returns only
  // after the modal loop has ended.
  QString title, meta, request, response;
  // Runs inside the modal loop: reads the shown window, then clicks Close.
  MainQueue::ForceQueue([&] {
    auto* form = dynamic_cast<TFrmHttpDebug*>(Screen()->ActiveForm());
    ASSERT_NE(form, nullptr);
    // The texts are copied out before the click, since the form no longer exists once ShowDebug
    // has returned.
    title = form->LblTitle->Text();
    meta = form->LblMeta->Text();
    request = form->MemoRequest->Text();
    response = form->MemoResponse->Text();
    form->BtnClose->Click();
  });
  // This call blocks until the window is closed, so the step that closes it had to be queued
  // beforehand.
  TFrmHttpDebug::ShowDebug(QStringLiteral("Auth/Login"), QStringLiteral("POST"),
                           QStringLiteral("https://127.0.0.1/services/Auth/Login"),
                           QStringLiteral(R"({"email":"a","password":"p"})"), QString(), 0, false);
  EXPECT_EQ(title, QStringLiteral("Auth/Login"));
  EXPECT_EQ(meta, QStringLiteral("POST  FAIL  HTTP 0\r\nhttps://127.0.0.1/services/Auth/Login"));
  EXPECT_TRUE(request.contains(QStringLiteral("\"password\": \"***\""))) << request.toStdString();
  // Trimmed, so a line break that the memo may add at the end does not matter.
  EXPECT_EQ(response.trimmed(), QStringLiteral("(empty)"));
  EXPECT_EQ(Screen()->ActiveForm(), nullptr);  // freed when closed
}

}  // namespace
