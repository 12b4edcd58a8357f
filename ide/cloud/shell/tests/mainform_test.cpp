// The shell form on a local cloud: the first start, signing in with Enter, the language switch,
// signing out, restoring a remembered session (accepted, refused, unreachable), a 401 during
// work, window.json at exit and the help key.
#include "cloudfixture.h"

#include "ide/cloud/apiparam.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/changepassword.h"
#include "ide/cloud/pages/firm.h"
#include "ide/cloud/pages/cardgrid.h"
#include "ide/cloud/pages/cardstyle.h"
#include "ide/cloud/pages/login.h"
#include "ide/cloud/pages/project.h"
#include "ide/cloud/pages/profile.h"
#include "ide/cloud/apiauth.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/model/appcontext.h"
#include "ide/model/apppaths.h"
#include "ide/workbench/kit/helpoverlays.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTcpServer>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>

using namespace qvidecloud::test;

namespace {

// Runs the real main form against the fixture's local cloud and judges it by the requests the
// service logged, the state of form and pages, and the files left on disk. SetUp publishes the
// cloud's address before any form exists; a test then calls Start, mostly followed by
// SignInWithEnter, which leaves the firm page loaded. Answers arrive through the event loop, so
// tests wait with PumpUntil before reading results, and clear the request log or the toast history
// just before the step they measure. After the fixture come pixel helpers for the screenshot test,
// and the last two tests exercise single functions without a cloud.
class ShellFormTest : public CloudClientTest {
protected:
  void SetUp() override
  {
    CloudClientTest::SetUp();
    // Set before any test body runs, so the form made by Start meets this address; the restore
    // test swaps it for a dead port for a while and then sets it back.
    qputenv("QUORVEL_API_BASE_URL", Cloud().BaseUrl().toUtf8());
    // The toast history belongs to neither form nor fixture, so entries of an earlier test would
    // upset checks such as "exactly one toast".
    AppToastService().ClearHistory();
  }
  void TearDown() override
  {
    // The form goes first, while the address and the base fixture's state still exist for whatever
    // its destructor does.
    FMain.reset();
    Application()->SetMainForm(nullptr);
    qunsetenv("QUORVEL_API_BASE_URL");
    CloudClientTest::TearDown();
  }
  // Acts as a program start and may be called repeatedly in one test. The old form is destroyed
  // before the new one is built, so two never coexist and what the old one writes at exit is on
  // disk when the next one reads it.
  void Start()
  {
    FMain.reset();
    FMain = std::make_unique<TFrmMain>(nullptr);
    Application()->SetMainForm(FMain.get());
    FMain->Show();
    // Qt gives keyboard focus only within the active window; without this the IsFocused checks
    // could fail although SetFocus was called.
    QApplication::setActiveWindow(FMain->Peer()->window());
  }
  // Dereferences the form unchecked, so it is usable only after Start and until the form is reset.
  TAppNavigator& Nav() { return *FMain->Navigator(); }
  // Paths in the order of the log, so after ClearLog index 0 is the first request of the step
  // under test.
  QStringList Calls() const
  {
    QStringList out;
    for (const TSeen& s : Seen())
      out << s.Path;
    return out;
  }
  // Sends one key press per character straight to the inner line edit. The key code is 0 and only
  // the event's text counts, so any character can be typed without a key mapping, and the edit
  // reacts as it does to input rather than to SetText.
  static void Type(TEdit* AEdit, const QString& AText)
  {
    for (QChar c : AText) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(AEdit->LineEdit(), &press);
    }
  }
  // A failed ASSERT here leaves only this method, not the calling test, so a failed sign-in also
  // shows up as later failures in the caller.
  void SignInWithEnter()
  {
    TFrameLogin* login = Nav().LoginPage();
    ASSERT_NE(login, nullptr);
    login->EdtEmail->SetText(kDevEmail);
    login->EdtPassword->SetFocus();
    Type(login->EdtPassword, kDevPassword);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(login->EdtPassword->LineEdit(), &enter);
    // Reaching the firm page is not enough: its list may still be loading. The null check stands
    // before IsBusy because the condition is evaluated repeatedly, also before the page exists.
    ASSERT_TRUE(PumpUntil([&] { return Nav().Current() == apFirm && Nav().FirmPage() && !Nav().FirmPage()->IsBusy(); }));
  }
  // A left click at the control's centre, sent to the widget of the shell form under it (the
  // peers route it to the control that takes the mouse there).
  // True when a click at the control's centre reaches it (no overlay above it).
  bool Reachable(TControl* AControl) const
  {
    // Also guards the hit test below, which needs a parent form. A false answer is no failure yet:
    // ClickAt keeps asking until the control is shown and enabled.
    if (!AControl || !AControl->Visible() || !AControl->Enabled() || !AControl->ParentForm())
      return false;
    // Starts at the topmost object under the centre and climbs through its parents. A label lying
    // inside a button therefore still counts as the button, while an overlay leads up a chain
    // without AControl and gives false.
    for (TControl* c = AControl->ParentForm()->ObjectAtPoint(AControl->AbsoluteRect().center()); c; c = c->ParentControl())
      if (c == AControl)
        return true;
    return false;
  }
  void ClickAt(TControl* AControl)
  {
    ASSERT_NE(AControl, nullptr);
    // Waiting here lets a page change or a closing overlay finish first; on a timeout the
    // control's name tells which click was blocked.
    ASSERT_TRUE(PumpUntil([&] { return Reachable(AControl); })) << AControl->Name().toStdString();
    QWidget* top = FMain->Peer();
    const QPoint pt = AControl->AbsoluteRect().center().toPoint();
    // childAt returns null where no child widget covers the point; the form's own peer then takes
    // the event.
    QWidget* w = top->childAt(pt);
    if (!w)
      w = top;
    // Qt expects the position in the receiving widget's own coordinates, so the point is mapped
    // from the top widget; the global position is the same whichever widget receives it.
    const QPointF local = w->mapFrom(top, QPointF(pt));
    const QPointF global = top->mapToGlobal(QPointF(pt));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The held-buttons argument describes the state after the event: the left button for the
    // press, none for the release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }
  static void PressEnter(TEdit* AEdit)
  {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(AEdit->LineEdit(), &enter);
  }
  // Kind and text must match exactly, but the position in the history does not matter, so clear
  // the history first if an older equal toast could be there.
  bool Toasted(TAppToastKind AKind, const QString& AText) const
  {
    for (const auto& r : AppToastService().History())
      if (r.Kind == AKind && r.Text == AText)
        return true;
    return false;
  }
  // The six-digit code of the newest mail the service wrote to AEmail.
  static QString MailedCode(const QString& AEmail)
  {
    QDir outbox(Cloud().DataDir() + QStringLiteral("/outbox"));
    // Sorted by name and walked from the end, so "newest" rests on the file names sorting in the
    // order in which the mails were written.
    const QStringList files = outbox.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
      QFile f(outbox.filePath(*it));
      if (!f.open(QIODevice::ReadOnly))
        continue;
      const auto mail = ParseJsonObject(f.readAll());
      // Unreadable files, broken JSON and mails to other addresses are passed over, not treated as
      // errors; with no match at all the result is empty, which the caller catches by checking for
      // a length of 6.
      if (!mail || mail->GetString(QStringLiteral("to")) != AEmail)
        continue;
      // The word boundaries demand exactly six digits standing alone: 123456 matches, while
      // 1234567 does not yield its first six.
      const auto m = QRegularExpression(QStringLiteral("\\b(\\d{6})\\b")).match(mail->GetString(QStringLiteral("text")));
      if (m.hasMatch())
        return m.captured(1);
    }
    return QString();
  }
  // Owns the form; the application holds only a raw pointer to it, which Start renews and TearDown
  // clears.
  std::unique_ptr<TFrmMain> FMain;
};

// ---- screenshots: colours at points inside the controls' boxes ----

QImage Shot(TForm* AForm)
{
  // PixelAt and InkIn index this image with control coordinates, so the checks rely on one image
  // pixel per form unit.
  return AForm->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Each channel is compared by itself and alpha is ignored. With tolerance 1 against F3F4F6, F2F5F6
// passes and F1F4F6 fails, because its red is off by 2.
bool Near(QRgb AColor, TAlphaColor AWant, int ATolerance)
{
  return std::abs(qRed(AColor) - int((AWant >> 16) & 0xFF)) <= ATolerance &&
         std::abs(qGreen(AColor) - int((AWant >> 8) & 0xFF)) <= ATolerance &&
         std::abs(qBlue(AColor) - int(AWant & 0xFF)) <= ATolerance;
}

std::string Hex(QRgb AColor) { return QString::number(AColor, 16).toUpper().toStdString(); }

// Fractions are cut off, so (10.9, 5.5) reads pixel (10, 5). The point must lie inside the image.
QRgb PixelAt(const QImage& AShot, QPointF AAt) { return AShot.pixel(int(AAt.x()), int(AAt.y())); }

// How many pixels of the colour lie on the horizontal line at AY from AX0 to AX1 (inclusive).
int RunOf(const QImage& AShot, int AY, int AX0, int AX1, TAlphaColor AWant)
{
  int n = 0;
  for (int x = AX0; x <= AX1; ++x)
    n += Near(AShot.pixel(x, AY), AWant, 6) ? 1 : 0;
  return n;
}

// The pixel of the rectangle that is furthest from white (the strongest ink in it).
QRgb InkIn(const QImage& AShot, const QRectF& ARect)
{
  // White is the starting value, with a channel sum of 765, so an empty or all-white area returns
  // white. The strict comparison keeps the first of equally dark pixels.
  QRgb best = 0xFFFFFFFF;
  int bestSum = 3 * 255;
  // Clipped to the image, so a rectangle reaching over the edge never asks for a pixel outside it.
  const QRect r = ARect.toAlignedRect().intersected(AShot.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb c = AShot.pixel(x, y);
      const int sum = qRed(c) + qGreen(c) + qBlue(c);
      if (sum < bestSum) {
        bestSum = sum;
        best = c;
      }
    }
  return best;
}

// A colour drawn at AOpacity over AUnder.
TAlphaColor Faded(TAlphaColor AColor, TAlphaColor AUnder, float AOpacity)
{
  // Mixes one channel and shifts it back to its place. For example 31 over 255 at 0.62 gives 19.22
  // + 96.9 = 116.12, rounded to 116.
  auto mix = [&](int shift) {
    const float c = float((AColor >> shift) & 0xFF), u = float((AUnder >> shift) & 0xFF);
    return quint32(std::lround(c * AOpacity + u * (1 - AOpacity))) << shift;
  };
  // The result is opaque, like the painted surface it is compared with.
  return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

TEST_F(ShellFormTest, FirstStartShowsTheSignInPageAndSendsNothing)
{
  // Cleared before Start, so a request sent while the form is being built would be caught by the
  // last check.
  ClearLog();
  Start();
  EXPECT_EQ(Nav().Current(), apLogin);
  EXPECT_FALSE(FMain->LytAvatar->Visible());
  EXPECT_FALSE(FMain->LytBreadcrumbs->Visible());
  EXPECT_EQ(FMain->LblTopBrand->Text(), "Quorvel IDE");
  // The button names the language a click leads to, not the current one: TR while the texts are
  // English, and EN after the switch.
  EXPECT_EQ(FMain->BtnLanguage->Text(), "TR");
  TFrameLogin* login = Nav().LoginPage();
  EXPECT_TRUE(login->ChkRemember->IsChecked());
  EXPECT_EQ(login->EdtPassword->Text(), QString());
  EXPECT_EQ(login->RectCard->AbsoluteRect().size(), QSizeF(420, 592));
  EXPECT_TRUE(Seen().empty());
}

TEST_F(ShellFormTest, EnterSignsInAndTheFirmPageShowsWithTheAvatar)
{
  Start();
  // Drops whatever the start logged, so that index 0 below is the login request.
  ClearLog();
  SignInWithEnter();
  // SignInWithEnter waits only for the firm page, and further requests may still be under way. The
  // order of the later ones is left open: only the first two are compared by index.
  ASSERT_TRUE(PumpUntil([&] { return Calls().contains("Auth/GetMemberProfile") || Calls().size() >= 4; }));
  const QStringList calls = Calls();
  ASSERT_GE(calls.size(), 3);
  EXPECT_EQ(calls[0], "Auth/Login");
  EXPECT_EQ(calls[1], "Auth/SessionKontrol");
  // The login itself must go out without a token.
  EXPECT_EQ(Seen()[0].Authorization, QString());
  // The service logs the password masked; the size is the one sent (with "Secret123").
  const QString loginBody =
      QStringLiteral(R"({"user":"dev@example.com","password":"***","browser":"QuorvelIDE","longitude":"0","latitude":"0"})");
  EXPECT_EQ(Seen()[0].Body, loginBody);
  // The logged body holds three asterisks in place of the password, so 3 is taken off and the real
  // length added. A nine-character password makes the sent body six bytes longer than the logged
  // one.
  EXPECT_EQ(Seen()[0].BodySize, loginBody.toUtf8().size() - 3 + kDevPassword.size());
  EXPECT_TRUE(calls.contains("Firms"));
  EXPECT_TRUE(FMain->LytAvatar->Visible());
  EXPECT_EQ(FMain->LblAvatarInitials->Text(), "D");
  EXPECT_EQ(Nav().FirmPage()->LblTitle->Text(), "Select firm");
  EXPECT_EQ(Nav().FirmPage()->LblCount->Text(), "1");
  EXPECT_EQ(Nav().FirmPage()->RectCount->Width(), 28);
  EXPECT_TRUE(QFile::exists(SessionJsonPath()));
  const QByteArray session = ReadDataFile(QStringLiteral("session.json"));
  // The file opens with the three-byte UTF-8 mark, which mid(3) cuts off before parsing.
  EXPECT_TRUE(session.startsWith("\xEF\xBB\xBF"));
  // The token may not appear in the file as plain text.
  EXPECT_FALSE(session.contains(Api().BearerToken().toUtf8()));
  const auto stored = ParseJsonObject(session.mid(3));
  ASSERT_TRUE(stored);
  QStringList keys;
  for (int i = 0; i < stored->Count(); ++i)
    keys << stored->NameAt(i);
  // Names are compared in stored order, so an added, a missing or a moved key fails alike.
  EXPECT_EQ(keys, (QStringList{"v", "accessTokenProtected", "email", "displayName"}));
  EXPECT_TRUE(ReadDataFile(QStringLiteral("app.log")).contains("Firms list: 1 item(s)"));

  FMain->BtnLanguage->Click();
  EXPECT_EQ(FMain->BtnLanguage->Text(), "EN");
  EXPECT_EQ(Nav().FirmPage()->LblTitle->Text(), "Firma seç");
  // The sign-in page is not the current page here, yet its texts must change too.
  EXPECT_EQ(Nav().LoginPage()->BtnLogin->Text(), "Giriş yap");
  EXPECT_EQ(FMain->LblCrumbFirms->Text(), "Firmalar");
  ClickAt(FMain->RectAvatarBtn);  // the menus take the language when they open
  EXPECT_EQ(FMain->BtnMenuProfile->Text(), "Profil");
  ClickAt(FMain->RectAvatarBtn);
  EXPECT_FALSE(FMain->PopupAvatar->IsOpen());
  EXPECT_TRUE(ReadDataFile(QStringLiteral("settings.json")).contains(R"("language":"tr")"));
  FMain->BtnLanguage->Click();

  // Sign out from the avatar menu: the confirmation, then the sign-in page and no session file.
  FMain->BtnMenuLogoutClick();
  ASSERT_NE(FMain->ConfirmModal(), nullptr);
  ASSERT_TRUE(FMain->ConfirmModal()->Visible());
  FMain->ConfirmModal()->BtnConfirmClick();
  // Checked without pumping: the sign-out has to be complete when the confirm handler returns. The
  // address stays filled in although the token and the file are gone.
  EXPECT_EQ(Nav().Current(), apLogin);
  EXPECT_FALSE(QFile::exists(SessionJsonPath()));
  EXPECT_EQ(Api().BearerToken(), QString());
  EXPECT_EQ(Nav().LoginPage()->EdtEmail->Text(), kDevEmail);
}

// Avatar menu -> profile -> change password (cancelled, then done with a mailed code) -> back to
// the profile, which still returns to the firm page it was opened from.
TEST_F(ShellFormTest, AvatarProfileChangePasswordAndBack)
{
  Start();
  SignInWithEnter();
  // The initials arrive with an answer of the service, so wait for them before opening pages that
  // show the same data.
  ASSERT_TRUE(PumpUntil([&] { return FMain->LblAvatarInitials->Text() == QLatin1String("D"); }));
  ClickAt(FMain->RectHelpBtn);
  ASSERT_TRUE(FMain->PopupHelp->IsOpen());
  EXPECT_LE(FMain->PopupHelp->AbsoluteRect().right(), FMain->ClientWidth());
  ClickAt(FMain->RectHelpBtn);  // the button toggles: its press closed the menu, its click keeps it shut
  EXPECT_FALSE(FMain->PopupHelp->IsOpen());
  ClickAt(FMain->RectHelpBtn);
  EXPECT_TRUE(FMain->PopupHelp->IsOpen());
  ClickAt(FMain->RectAvatarBtn);  // the press outside the help menu closes it
  EXPECT_FALSE(FMain->PopupHelp->IsOpen());
  ASSERT_TRUE(FMain->PopupAvatar->IsOpen());
  ClickAt(FMain->RectAvatarBtn);
  EXPECT_FALSE(FMain->PopupAvatar->IsOpen());
  ClickAt(FMain->RectAvatarBtn);
  ASSERT_TRUE(FMain->PopupAvatar->IsOpen());
  // The menu opens below the avatar and stays inside the window.
  EXPECT_NEAR(FMain->PopupAvatar->AbsoluteRect().top(), FMain->LytAvatar->AbsoluteRect().bottom(), 1);
  EXPECT_LE(FMain->PopupAvatar->AbsoluteRect().right(), FMain->ClientWidth());
  EXPECT_EQ(FMain->PopupAvatar->AbsoluteRect().size(), QSizeF(220, 132));
  ClickAt(FMain->BtnMenuProfile);
  EXPECT_FALSE(FMain->PopupAvatar->IsOpen());
  ASSERT_EQ(Nav().Current(), apProfile);
  TFrameProfile* profile = Nav().ProfilePage();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->LblEmail->Text(), kDevEmail);
  EXPECT_EQ(profile->LblInitials->Text(), "D");
  // The page notes where it was opened from, and its Back button at the end of the test relies on
  // that.
  EXPECT_EQ(profile->FReturnPage, apFirm);
  EXPECT_TRUE(FMain->LytAvatar->Visible());

  ClickAt(profile->BtnChangePassword);
  ASSERT_EQ(Nav().Current(), apChangePassword);
  TFrameChangePassword* change = Nav().ChangePasswordPage();
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->FReturnPage, apProfile);
  EXPECT_TRUE(FMain->LytAvatar->Visible());
  ClickAt(change->BtnCancel);
  ASSERT_EQ(Nav().Current(), apProfile);
  EXPECT_EQ(profile->FReturnPage, apFirm);  // the profile keeps where it was opened from

  // The code is mailed by the recovery request; the same password is set again, so the account
  // stays as seeded for the other tests.
  bool mailed = false;
  // The error callback does nothing; a refused request shows as the timeout of the wait that
  // follows.
  Api().Auth().RecoverPassword(
      kDevEmail, [&](TObject*, const TQuorvelAuthMessageResult&) { mailed = true; },
      [&](TObject*, const TQuorvelApiError&) {});
  ASSERT_TRUE(PumpUntil([&] { return mailed; }));
  const QString code = MailedCode(kDevEmail);
  ASSERT_EQ(code.size(), 6);
  ClickAt(profile->BtnChangePassword);
  ASSERT_EQ(Nav().Current(), apChangePassword);
  // The page object is the one from the cancelled visit, so its fields must have been emptied for
  // the second one.
  EXPECT_EQ(change->EdtCurrent->Text(), QString());
  change->EdtCurrent->SetFocus();
  // The mailed code goes into the field for the current password; the other two take the new
  // password twice.
  Type(change->EdtCurrent, code);
  change->EdtPassword->SetFocus();
  Type(change->EdtPassword, kDevPassword);
  change->EdtConfirm->SetFocus();
  Type(change->EdtConfirm, kDevPassword);
  // Both logs are cleared after the recovery request, so the toast and the first logged path below
  // can only stem from the password change.
  AppToastService().ClearHistory();
  ClearLog();
  PressEnter(change->EdtConfirm);
  ASSERT_TRUE(PumpUntil([&] { return Nav().Current() == apProfile; }));
  EXPECT_TRUE(Toasted(atkSuccess, QStringLiteral("Password changed.")) ||
              Toasted(atkSuccess, QStringLiteral("Password updated.")));
  ASSERT_FALSE(Seen().empty());
  EXPECT_EQ(Seen().front().Path, "Auth/ChangePassword");
  EXPECT_EQ(profile->FReturnPage, apFirm);

  ClickAt(profile->BtnBack);
  EXPECT_EQ(Nav().Current(), apFirm);
}

// The look as painted: the sign-in card on its backdrop, the selected firm card, the selected
// project card and the faded JavaScript project.
TEST_F(ShellFormTest, ScreenshotsShowTheSelectionAndTheFadedCard)
{
  Start();
  // The fixed sizes and pixel positions below depend on this screen and font, so a different
  // environment is reported here before it shows up as odd colours.
  EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
  EXPECT_EQ(QFontInfo(FMain->LblTopBrand->TextSettings()->Font()->ToQFont()).family(), "DejaVu Sans");
  TFrameLogin* login = Nav().LoginPage();
  // Reachable only once nothing lies above the button, so the picture is not taken through an
  // overlay.
  ASSERT_TRUE(PumpUntil([&] { return Reachable(login->BtnLogin); }));
  QImage shot = Shot(FMain.get());
  const QRectF card = login->RectCard->AbsoluteRect();
  EXPECT_EQ(card.size(), QSizeF(420, 592));
  EXPECT_NEAR(card.center().x(), FMain->ClientWidth() / 2, 1);
  // The card is centred in the area below the top bar, not in the whole window: a bar of 60 in a
  // client height of 760 would put the centre at 60 + 350 = 410.
  EXPECT_NEAR(card.center().y(), TFrmMain::kTopBarHeight + (FMain->ClientHeight() - TFrmMain::kTopBarHeight) / 2, 1);
  // Halfway between the window's left edge and the card, so well clear of both.
  const QPointF backdrop(card.left() / 2, card.center().y());
  EXPECT_TRUE(Near(PixelAt(shot, backdrop), 0xFFF3F4F6, 1)) << Hex(PixelAt(shot, backdrop));
  const QPointF inCard(card.left() + 12, card.center().y());
  EXPECT_TRUE(Near(PixelAt(shot, inCard), 0xFFFFFFFF, 1)) << Hex(PixelAt(shot, inCard));
  const QRectF signIn = login->BtnLogin->AbsoluteRect();
  const QPointF inButton(signIn.left() + 10, signIn.center().y());
  EXPECT_TRUE(Near(PixelAt(shot, inButton), 0xFF1F61B0, 2)) << Hex(PixelAt(shot, inButton));

  SignInWithEnter();
  TFrameFirm* firms = Nav().FirmPage();
  TControl* acme = firms->CardOf(kAcme);
  ASSERT_NE(acme, nullptr);
  // A dynamic_cast of null stays null, so a missing tag and a control of another class are both
  // caught by the ASSERT below.
  auto* body = dynamic_cast<TRectangle*>(TFrameProject::FindTagged(acme, TFrameFirm::kTagBody));
  TControl* badge = TFrameProject::FindTagged(acme, TFrameFirm::kTagBadge);
  ASSERT_TRUE(body && badge);
  ASSERT_TRUE(PumpUntil([&] { return Reachable(body); }));
  shot = Shot(FMain.get());
  const QRectF b = body->AbsoluteRect();
  const int midY = int(b.center().y());
  // Seven columns around the left edge are examined and exactly two must be blue, so a thinner
  // stroke, a thicker one or an unselected card fails.
  EXPECT_EQ(RunOf(shot, midY, int(b.left()) - 2, int(b.left()) + 4, 0xFF1F61B0), 2);   // the 2-pixel stroke
  EXPECT_EQ(RunOf(shot, midY, int(b.right()) - 5, int(b.right()) + 1, 0xFF1F61B0), 2);
  const QRectF dot = badge->AbsoluteRect();
  const QPointF inDot(dot.center().x(), dot.center().y() + 9);  // inside the circle, below the check
  EXPECT_TRUE(Near(PixelAt(shot, inDot), 0xFF1F61B0, 3)) << Hex(PixelAt(shot, inDot));
  // The icon has no tag, so it is found by its width of 88 among the circles two levels below the
  // body.
  TCircle* icon = nullptr;
  for (TControl* c : body->ChildControls())
    for (TControl* cc : c->ChildControls())
      if (auto* circle = dynamic_cast<TCircle*>(cc); circle && circle->Width() == 88)
        icon = circle;
  ASSERT_NE(icon, nullptr);
  // 36 below the centre is still inside the radius of 44 but near the rim, where the fill is
  // expected without the drawing.
  const QPointF inIcon(icon->AbsoluteRect().center().x(), icon->AbsoluteRect().center().y() + 36);
  // The colours follow from a hash of the firm's GUID, so the expected value is computed the same
  // way instead of being written down.
  const TAlphaColor light = pagekit::CardColors(pagekit::CardHash(kAcme)).Light;
  EXPECT_TRUE(Near(PixelAt(shot, inIcon), light, 2)) << Hex(PixelAt(shot, inIcon));
  const QRectF count = firms->RectCount->AbsoluteRect();
  EXPECT_EQ(count.width(), 28);
  // Four units into the 28 wide counter, left of the digit in its middle.
  const QPointF inCount(count.left() + 4, count.center().y());
  EXPECT_TRUE(Near(PixelAt(shot, inCount), pagekit::kCountFill, 2)) << Hex(PixelAt(shot, inCount));

  // The projects: Demo selected, the JavaScript project "Web" at 0.62 without a gear.
  const QString web = QStringLiteral("E2000000-0000-4000-8000-0000000000B2");
  // The canned list must be in place before Continue is clicked, since that click leads to the
  // page which requests it.
  Reply(QStringLiteral("POST"), QStringLiteral("Projects/GetProjectsByFirm"), 200,
        QByteArray(R"({"status":true,"message":"","data":[)"
                   R"({"Project_GUID":"E1000000-0000-4000-8000-0000000000A1","Project_Name":"Demo","Units":2,)"
                   R"("Rec_Date":"2024-05-01T10:00:00Z"},)"
                   R"({"Project_GUID":"E2000000-0000-4000-8000-0000000000B2","Project_Name":"Web","ProjectType":"JavaScript"}]})"));
  ClickAt(firms->BtnContinue);
  ASSERT_TRUE(PumpUntil([&] { return Nav().Current() == apProject && !Nav().ProjectPage()->IsBusy(); }));
  TFrameProject* projects = Nav().ProjectPage();
  TControl* demo = projects->CardOf(kDemo);
  TControl* webCard = projects->CardOf(web);
  ASSERT_TRUE(demo && webCard);
  auto* demoBody = dynamic_cast<TRectangle*>(TFrameProject::FindTagged(demo, TFrameProject::kTagBody));
  auto* webBody = dynamic_cast<TRectangle*>(TFrameProject::FindTagged(webCard, TFrameProject::kTagBody));
  ASSERT_TRUE(demoBody && webBody);
  ASSERT_TRUE(PumpUntil([&] { return Reachable(demoBody) && Reachable(webBody); }));
  shot = Shot(FMain.get());
  const QRectF d = demoBody->AbsoluteRect();
  EXPECT_EQ(RunOf(shot, int(d.center().y()), int(d.left()) - 2, int(d.left()) + 4, 0xFF1F61B0), 2);
  EXPECT_FLOAT_EQ(webCard->Opacity(), 0.62f);
  EXPECT_EQ(TFrameProject::FindTagged(webCard, TFrameProject::kTagAction), nullptr);
  // The globe's strongest ink is its accent faded to 0.62 (over the card, which is faded itself).
  TCircle* globe = nullptr;
  // Held in a std::function so that it can call itself. It descends depth first and keeps the
  // first circle it meets; later ones are ignored.
  std::function<void(TControl*)> find = [&](TControl* c) {
    for (TControl* cc : c->ChildControls()) {
      if (auto* circle = dynamic_cast<TCircle*>(cc); circle && !globe)
        globe = circle;  // the avatar, the card's first circle
      find(cc);
    }
  };
  find(webBody);
  ASSERT_NE(globe, nullptr);
  const TAlphaColor accent = pagekit::CardColors(pagekit::CardHash(web)).Accent;
  // The inset of 12 on every side leaves out the circle's rim and the card around it, so the
  // darkest pixel belongs to the drawing.
  const QRgb ink = InkIn(shot, globe->AbsoluteRect().adjusted(12, 12, -12, -12));
  EXPECT_TRUE(Near(ink, Faded(accent, 0xFFFFFFFF, 0.62f), 8)) << Hex(ink);
  // The counter-check: at least one channel must be more than 20 away from the full accent, so an
  // unfaded drawing cannot pass.
  EXPECT_FALSE(Near(ink, accent, 20)) << Hex(ink);
  // The faded card's border is lighter than a plain card's 0xFFD4DBE4.
  const QRectF w = webBody->AbsoluteRect();
  // A strip a few pixels wide across the left edge. The border is its darkest part, so InkIn finds
  // it without knowing the exact column.
  const QRgb border = InkIn(shot, QRectF(w.left() - 1, w.center().y(), 4, 1));
  // The border is blended with the page's background here, unlike the globe, whose expected colour
  // is blended with white.
  EXPECT_TRUE(Near(border, Faded(pagekit::kCardBorder, pagekit::kListPageBg, 0.62f), 6)) << Hex(border);
}

// Keys valid on every page: Ctrl+/ with and without a focused input shows the shortcut list
// (nothing typed); Esc closes the help overlay first, then the confirmation, then nothing more.
TEST_F(ShellFormTest, HelpKeyAndTheEscapeOrder)
{
  Start();
  SignInWithEnter();
  auto key = [&](QWidget* ATarget, int AKey, Qt::KeyboardModifiers AMods, const QString& AText) {
    QKeyEvent press(QEvent::KeyPress, AKey, AMods, AText);
    QApplication::sendEvent(ATarget, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, AMods, AText);
    QApplication::sendEvent(ATarget, &release);
  };
  // The overlay is looked up on every call, and one that does not exist counts as not shown.
  auto helpShown = [&] {
    TFrameHelpText* help = FindHelpTextOverlay(FMain.get());
    return help && help->Visible();
  };
  key(FMain->Peer(), Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("/"));
  EXPECT_TRUE(helpShown());
  key(FMain->Peer(), Qt::Key_Escape, Qt::NoModifier, QString());
  EXPECT_FALSE(helpShown());

  TFrameFirm* firms = Nav().FirmPage();
  firms->EdtSearch->SetFocus();
  ASSERT_TRUE(firms->EdtSearch->IsFocused());
  // This time the key goes to the line edit itself, which would normally insert the slash; the
  // empty text below proves that the shortcut consumed it.
  key(firms->EdtSearch->LineEdit(), Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("/"));
  EXPECT_TRUE(helpShown());
  EXPECT_EQ(firms->EdtSearch->Text(), QString());
  key(FMain->Peer(), Qt::Key_Escape, Qt::NoModifier, QString());
  EXPECT_FALSE(helpShown());

  // The sign-out question and the help above it: Esc closes them one at a time.
  firms->EdtSearch->SetFocus();
  ClickAt(FMain->RectAvatarBtn);
  ClickAt(FMain->BtnMenuLogout);
  ASSERT_NE(FMain->ConfirmModal(), nullptr);
  ASSERT_TRUE(FMain->ConfirmModal()->Visible());
  EXPECT_FALSE(firms->EdtSearch->IsFocused());  // typing cannot reach the page under it
  // Opens the help while the question is still up, giving two layers for Esc to take down in turn.
  key(FMain->Peer(), Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("/"));
  ASSERT_TRUE(helpShown());
  key(FMain->Peer(), Qt::Key_Escape, Qt::NoModifier, QString());
  EXPECT_FALSE(helpShown());
  EXPECT_TRUE(FMain->ConfirmModal()->Visible());
  key(FMain->Peer(), Qt::Key_Escape, Qt::NoModifier, QString());
  EXPECT_FALSE(FMain->ConfirmModal()->Visible());
  EXPECT_EQ(Nav().Current(), apFirm);  // not signed out
  // With no layer left, a further Esc must neither leave the page nor end the session.
  key(FMain->Peer(), Qt::Key_Escape, Qt::NoModifier, QString());
  EXPECT_EQ(Nav().Current(), apFirm);
  EXPECT_FALSE(Api().BearerToken().isEmpty());
}

TEST_F(ShellFormTest, RememberedSessionIsCheckedAndLeadsToTheFirms)
{
  // Signs in with the session remembered. Dropping the client and the context afterwards leaves
  // the file as the only source of the token for the new start.
  SignIn(true);
  ShutdownQuorvelApiClient();
  ResetAppContextForTesting();
  ClearLog();
  Start();
  EXPECT_TRUE(FMain->Restoring());
  EXPECT_FALSE(Nav().HasCurrent());  // an empty host while the check runs
  ASSERT_TRUE(PumpUntil([&] { return Nav().Current() == apFirm; }));
  const auto seen = Seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].Path, "Auth/SessionKontrol");
  // The very first request already carries a token, which the form can only have restored from the
  // session file.
  EXPECT_TRUE(seen[0].Authorization.startsWith("Bearer "));
}

TEST_F(ShellFormTest, RefusedRestoreDeletesTheFileQuietlyAndAnUnreachableOneKeepsIt)
{
  SignIn(true);
  ShutdownQuorvelApiClient();
  ResetAppContextForTesting();
  // The cloud out of reach (nothing listens on the port): the cannot-reach warning, file kept.
  {
    // Listening on a port chosen by the system and closing it again gives an address where
    // connections are refused at once, without a fixed port number.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("QUORVEL_API_BASE_URL", QStringLiteral("https://127.0.0.1:%1/services").arg(port).toUtf8());
    Start();
    ASSERT_TRUE(PumpUntil([&] { return !FMain->Restoring(); }));
    EXPECT_EQ(Nav().Current(), apLogin);
    EXPECT_TRUE(QFile::exists(SessionJsonPath()));
    ASSERT_EQ(AppToastService().History().size(), 1);
    EXPECT_EQ(AppToastService().History()[0].Kind, atkWarning);
    EXPECT_TRUE(AppToastService().History()[0].Text.startsWith("Cannot reach Quorvel."));
    // Only the file survives: the client itself must not keep a token that was never confirmed.
    EXPECT_EQ(Api().BearerToken(), QString());
    FMain.reset();
    Application()->SetMainForm(nullptr);
    // Client and context are dropped after the form, so the next Start reads the kept file afresh
    // and meets the real address set below.
    ShutdownQuorvelApiClient();
    ResetAppContextForTesting();
    AppToastService().ClearHistory();
    qputenv("QUORVEL_API_BASE_URL", Cloud().BaseUrl().toUtf8());
  }
  // A 503 says nothing about the token, so it must end like the unreachable cloud: one warning,
  // and the file stays.
  Reply(QStringLiteral("GET"), kSessionCheckResource, 503, R"({"status":false,"message":"busy"})", 1);
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !FMain->Restoring(); }));
  EXPECT_EQ(Nav().Current(), apLogin);
  EXPECT_TRUE(QFile::exists(SessionJsonPath()));  // kept for the next start
  ASSERT_EQ(AppToastService().History().size(), 1);
  EXPECT_EQ(AppToastService().History()[0].Kind, atkWarning);
  EXPECT_EQ(Api().BearerToken(), QString());

  AppToastService().ClearHistory();
  Cloud().ClearFaults();
  // The 401 is a verdict on the token itself, and of the three outcomes it alone deletes the file.
  // This step needs the file that the 503 step left in place.
  Reply(QStringLiteral("GET"), kSessionCheckResource, 401, R"({"status":false,"message":"expired"})");
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !FMain->Restoring(); }));
  EXPECT_EQ(Nav().Current(), apLogin);
  EXPECT_FALSE(QFile::exists(SessionJsonPath()));
  EXPECT_TRUE(AppToastService().History().isEmpty());  // no toast for a refused restore
}

TEST_F(ShellFormTest, A401DuringWorkSignsOutWithTheWarning)
{
  Start();
  SignInWithEnter();
  // Replaced only after the sign-in, which needs the genuine list to reach the firm page;
  // LoadFirms then runs into the refusal.
  Reply(QStringLiteral("GET"), QStringLiteral("Firms"), 401, R"({"status":false,"message":"no"})");
  AppToastService().ClearHistory();
  Nav().FirmPage()->LoadFirms();
  ASSERT_TRUE(PumpUntil([&] { return Nav().Current() == apLogin; }));
  bool warned = false;
  // Searches the history rather than counting it, so other toasts of the failed load do no harm.
  for (const auto& r : AppToastService().History())
    warned |= r.Kind == atkWarning && r.Text == "Session expired. Please sign in again.";
  EXPECT_TRUE(warned);
}

TEST_F(ShellFormTest, ExitWritesTheNormalBoundsAndTheNextStartUsesThemClamped)
{
  Start();
  ASSERT_TRUE(PumpUntil([&] { return FMain->WindowReady(); }));
  // Deliberately smaller than the minimum of 800 by 500: the file must hold 300 as set, and only
  // the next start may enlarge it.
  FMain->SetBounds(40, 50, 300, 200);
  FMain->SetWindowState(wsMaximized);  // a maximised exit keeps the normal bounds
  // Destroying the form is what writes the file, so it has to happen before the bounds are loaded.
  FMain.reset();
  TWindowBounds saved;
  ASSERT_TRUE(LoadWindowBounds(WindowJsonPath(), saved));
  EXPECT_EQ(saved.Width, 300);
  Start();
  EXPECT_TRUE(FMain->HasSavedWindow());
  ASSERT_TRUE(PumpUntil([&] { return FMain->WindowReady(); }));
  EXPECT_GE(FMain->Width(), 800);
  EXPECT_GE(FMain->Height(), 500);
}

TEST_F(ShellFormTest, OpeningListsTheUnitsAndCreatesAMissingMain)
{
  Start();
  SignInWithEnter();
  TAppFirm acme;
  acme.GUID = kAcme;
  acme.Name = QStringLiteral("Acme");
  AppContext().SelectFirm(acme);
  TAppProject demo;
  demo.GUID = kDemo;
  demo.Name = QStringLiteral("Demo");
  AppContext().SelectProject(demo);
  // The loop of the program hands what a completion raises to the exception bridge; here the
  // pump meets it.
  QStringList raised;
  // An exception ends the running PumpUntil, so its message is noted and the wait starts again
  // with the same condition. After ten exceptions the pump gives up and returns false.
  auto pump = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 10; ++i) {
      try {
        return PumpUntil(done, 5000);
      } catch (const Exception& e) {
        raised << e.Message();
      }
    }
    return false;
  };
  ClearLog();
  FMain->LoadProjectAndOpenIDE();
  ASSERT_TRUE(pump([&] { return !FMain->LastOpenedJson().isEmpty(); }));
  QStringList lists;
  for (const TSeen& s : Seen())
    if (s.Path == QLatin1String("Params/ListofFirmProjectParams"))
      lists << s.Body;
  // One list for the main module and then one for the units, in this order.
  ASSERT_EQ(lists.size(), 2);
  EXPECT_TRUE(lists[0].contains(R"("moduleName":"PROJECT.SCRIPT")")) << lists[0].toStdString();
  EXPECT_TRUE(lists[1].contains(R"("moduleName":"PROJECT.SCRIPT.UNIT")")) << lists[1].toStdString();
  EXPECT_FALSE(Calls().contains("Params/Unit"));  // MAIN exists: nothing inserted
  EXPECT_TRUE(FMain->LastOpenedJson().contains("MAIN"));
  EXPECT_TRUE(FMain->LastOpenedJson().contains("Form1.dfm"));
  EXPECT_EQ(raised, QStringList{"IDE form is not available"});  // no factory installed here

  // A soft-deleted MAIN: the main unit is inserted with exactly these values.
  const QByteArray deletedMain =
      R"({"status":true,"message":"","data":[{"Param_GUID":"D1000000-0000-4000-8000-000000000001",)"
      R"("Module_Name":"PROJECT.SCRIPT","Param_Name":"MAIN","Value_Str":"WyxCode","Value_Text":"x","Rec_Deleted":1}]})";
  // The row is named MAIN but marked as deleted, so the opening has to treat the main unit as
  // missing.
  Reply(QStringLiteral("POST"), QStringLiteral("Params/ListofFirmProjectParams"), 200, deletedMain, 1);
  // The two cases differ in what decides: the first has the right module and name but is marked
  // deleted, so it does not count; the second has an empty module and a name with blanks in lower
  // case, and does.
  EXPECT_FALSE(TFrmMain::HasMainUnit({TQuorvelParamItem{QString(), kModuleMain, QStringLiteral("MAIN"), QString(), QString(), 1}}));
  EXPECT_TRUE(TFrmMain::HasMainUnit({TQuorvelParamItem{QString(), QString(), QStringLiteral(" main "), QString(), QString(), 0}}));
  ClearLog();
  FMain->LoadProjectAndOpenIDE();
  ASSERT_TRUE(pump([&] { return Calls().contains("Params/Unit"); })) << Calls().join(", ").toStdString();
  QString insert;
  for (const TSeen& s : Seen())
    if (s.Path == QLatin1String("Params/Unit"))
      insert = s.Body;
  // The whole body is compared, including the order of the fields. In the raw literal \r\n stays
  // as written, which is the JSON escape for the line break.
  EXPECT_EQ(insert, QStringLiteral(R"({"firmGuid":")") + kAcme + QStringLiteral(R"(","projectGuid":")") + kDemo +
                        QStringLiteral(R"(","moduleName":"PROJECT.SCRIPT","paramName":"MAIN","valueStr":"WyxCode",)"
                                       R"("valueText":"begin\r\nend."})"));
  // One message came from the first opening, so a second one shows that the opening went on after
  // the insert.
  EXPECT_TRUE(pump([&] { return raised.size() >= 2; }));  // opened (and refused) after the insert
}

TEST_F(ShellFormTest, OpeningWithoutAProjectWarnsAndSendsNothing)
{
  Start();
  ClearLog();
  FMain->LoadProjectAndOpenIDE();
  // Read without pumping: the warning has to be there when the call returns.
  ASSERT_EQ(AppToastService().History().size(), 1);
  EXPECT_EQ(AppToastService().History()[0].Kind, atkWarning);
  EXPECT_EQ(AppToastService().History()[0].Text, "Select a firm and project first.");
  EXPECT_TRUE(Seen().empty());
}

// A crumb measures its text in its own font inside a form; outside one it counts 8 per character.
TEST(ShellCrumbs, WidthFromTheFontOrEightPerCharacterWithinTheLimits)
{
  TForm form(nullptr);
  auto* inForm = new TLabel(&form);
  inForm->SetParent(&form);
  // Without a parent form the label takes the path that counts characters.
  TLabel alone(nullptr);
  const QFontMetricsF metrics(inForm->TextSettings()->Font()->ToQFont());
  const float acme = float(metrics.horizontalAdvance(QStringLiteral("Acme Holding"))) + 8;
  // The measured width must lie strictly between the limits, otherwise clamping would hide whether
  // the font was used at all.
  ASSERT_GT(acme, 60);
  ASSERT_LT(acme, 180);

  TFrmMain::FitCrumbLabel(inForm, QStringLiteral("Acme Holding"), 60, 180);
  EXPECT_EQ(inForm->Text(), "Acme Holding");
  EXPECT_FLOAT_EQ(inForm->Width(), acme);
  // An empty text still gets the lower limit, so the crumb does not collapse.
  TFrmMain::FitCrumbLabel(inForm, QString(), 60, 180);
  EXPECT_FLOAT_EQ(inForm->Width(), 60);
  TFrmMain::FitCrumbLabel(inForm, QString(200, QLatin1Char('W')), 60, 180);
  EXPECT_FLOAT_EQ(inForm->Width(), 180);

  struct Case { QString Text; float Min, Max, Width; };
  // The widths follow from 8 per character: 12 characters give 96; 2 give 16, raised to 50; 30
  // give 240, cut to 180; none gives 0, raised to 50.
  for (const Case& c : {Case{QStringLiteral("Acme Holding"), 60, 180, 96}, Case{QStringLiteral("Ab"), 50, 100, 50},
                        Case{QString(30, QLatin1Char('x')), 60, 180, 180}, Case{QString(), 50, 100, 50}}) {
    TFrmMain::FitCrumbLabel(&alone, c.Text, c.Min, c.Max);
    EXPECT_FLOAT_EQ(alone.Width(), c.Width) << c.Text.toStdString();
  }
}

TEST(ShellKeys, CtrlSlashOnly)
{
  const TShiftState ctrl{ssCtrl};
  // The shortcut is recognised by either of two key codes, or by the character alone when the code
  // is 0.
  EXPECT_TRUE(IsShortcutHelpKey(191, QChar(0), ctrl));
  EXPECT_TRUE(IsShortcutHelpKey(47, QChar(0), ctrl));
  EXPECT_TRUE(IsShortcutHelpKey(0, QLatin1Char('/'), ctrl));
  // Ctrl must be the only modifier: adding Shift or Alt, or leaving Ctrl out, turns the same key
  // code into no match.
  EXPECT_FALSE(IsShortcutHelpKey(191, QChar(0), TShiftState{ssCtrl, ssShift}));
  EXPECT_FALSE(IsShortcutHelpKey(191, QChar(0), TShiftState{ssCtrl, ssAlt}));
  EXPECT_FALSE(IsShortcutHelpKey(191, QChar(0), TShiftState{}));
}

}  // namespace
