// Toasts, the confirmation overlay and the exception bridge, offscreen on the stepped UI clock.
#include "ide/cloud/apitypes.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/exceptionbridge.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/feedback/toastitem.h"
#include "platform/ui/shapes.h"
#include "ide/model/appcontext.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/testing/qstring_printer.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/stdctrls.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a shown 800 by 600 form, a data directory of its own and a clock that the test
// moves by hand. The toast service is shared by the whole process, so state left in it would reach
// the next test.
class FeedbackTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FData.isValid());
    qputenv("QUORVEL_DATA_DIR", FData.path().toUtf8());
    AppContext().SetLanguage(QStringLiteral("en"));
    FForm = std::make_unique<TForm>(nullptr);
    FForm->SetClientWidth(800);
    FForm->SetClientHeight(600);
    FForm->Show();
  }
  // Detaches the toasts while their form still exists, then frees the form. The language is put
  // back because some tests change it.
  void TearDown() override
  {
    AppToastService().Detach();
    FForm.reset();
    AppContext().SetLanguage(QStringLiteral("en"));
    qunsetenv("QUORVEL_DATA_DIR");
  }
  QStringList Messages() const
  {
    QStringList out;
    for (TToastItem* t : AppToastService().Items())
      out << ToastMessage(t);
    return out;
  }

  QTemporaryDir FData;
  TUIClockScope FClock;
  std::unique_ptr<TForm> FForm;
};

TEST_F(FeedbackTest, FourToastsAtMostTrimmedAndStackedInTheCorner)
{
  TAppToastService& toasts = AppToastService();
  toasts.Info(QStringLiteral("   "));  // blank: nothing
  EXPECT_EQ(toasts.Host(), nullptr);
  for (int i = 1; i <= 5; ++i)
    toasts.Info(QStringLiteral("  toast %1  ").arg(i));
  // The fifth toast pushes out the oldest, and the blanks around each text are gone.
  EXPECT_EQ(Messages(), (QStringList{"toast 2", "toast 3", "toast 4", "toast 5"}));
  ASSERT_NE(toasts.Stack(), nullptr);
  // With four toasts of 60 the stack is 240 high, so its left edge is 800 - 380 - 24 = 396 and its
  // top is 600 - 240 - 24 = 336.
  EXPECT_EQ(toasts.Stack()->AbsoluteRect(), QRectF(800 - 380 - 24, 600 - 4 * 60 - 24, 380, 4 * 60));
  // The newest toast ends at 568, 8 above the stack's bottom edge at 576.
  EXPECT_EQ(toasts.Items().last()->AbsoluteRect().bottom(), 600 - 24 - 8);  // the newest nearest the corner

  FForm->SetClientWidth(240);  // narrow host: 200 wide, 24 from the right
  EXPECT_EQ(toasts.Stack()->Width(), 200);
  // The right edge lands on 216, so a stack 200 wide starts at 16 and still fits the form.
  EXPECT_EQ(toasts.Stack()->AbsoluteRect().right(), 240 - 24);
}

TEST_F(FeedbackTest, ToastsCloseAfterTheirTimeOrOnTheirMarkOnce)
{
  TAppToastService& toasts = AppToastService();
  toasts.Success(QStringLiteral("timed"), 1000);
  toasts.Warning(QStringLiteral("stays"), 0);
  EXPECT_EQ(ToastKind(toasts.Items()[1]), atkWarning);
  // The steps add up to 0.5, 1.1 and 1.4 seconds against a duration of 1000 ms: still shown, just
  // expired, and past the fade. Expiry and removal need separate steps, as the fade starts only
  // once the time is up.
  FClock.Clock().Advance(0.5);
  EXPECT_EQ(toasts.Items()[0]->Opacity(), 1);  // faded in
  FClock.Clock().Advance(0.6);                  // past its second: fading out
  FClock.Clock().Advance(0.3);                  // then removed
  EXPECT_EQ(Messages(), QStringList{"stays"});
  FClock.Clock().Advance(10);
  EXPECT_EQ(Messages(), QStringList{"stays"});  // duration 0: until closed
  CloseToast(toasts.Items()[0]);  // without a timer it goes at once
  EXPECT_TRUE(Messages().isEmpty());

  toasts.Info(QStringLiteral("clicked twice"), 5000);
  TToastItem* item = toasts.Items()[0];
  CloseToast(item);
  CloseToast(item);  // the second click, while it fades out, does nothing more
  // The toast still exists during its fade, so its Tag has to be read before the clock moves on
  // and the item is removed.
  EXPECT_EQ(item->Tag(), 1);
  FClock.Clock().Advance(0.25);
  EXPECT_TRUE(Messages().isEmpty());
}

// Showing a second form and raising a toast there moves the layer to that form and leaves the
// earlier toast behind.
TEST_F(FeedbackTest, ToastsMoveWithTheActiveFormAndApiErrorsShowTheUserText)
{
  TAppToastService& toasts = AppToastService();
  toasts.Info(QStringLiteral("on the shell"));
  TForm other(nullptr);
  other.SetClientWidth(500);
  other.SetClientHeight(400);
  other.Show();
  toasts.ApiError(TQuorvelApiError::Make(QStringLiteral("Firms"), QString(), 0));
  EXPECT_EQ(toasts.Host()->Parent(), &other);
  ASSERT_EQ(toasts.Items().size(), 1);  // the shell's toast went with the layer
  EXPECT_EQ(ToastKind(toasts.Items()[0]), atkError);
  // The expected text comes from the same UserMessage call, so this checks that the toast uses it
  // and does not pin the wording.
  EXPECT_EQ(ToastMessage(toasts.Items()[0]), TQuorvelApiError::Make(QStringLiteral("Firms"), QString(), 0).UserMessage());
  // The second form is a local and is destroyed before TearDown runs, so the layer has to come off
  // it here.
  toasts.Detach();
}

// The form goes away without a Detach, so the service has to notice by itself and forget its host
// and items. TearDown then detaches with nothing left to take down.
TEST_F(FeedbackTest, AFreedFormTakesItsToasts)
{
  AppToastService().Info(QStringLiteral("a"));
  AppToastService().Info(QStringLiteral("b"));
  FForm.reset();
  EXPECT_EQ(AppToastService().Host(), nullptr);
  EXPECT_TRUE(AppToastService().Items().isEmpty());
}

// Runs one modal through both modes and records its events by name. Each list checked after a
// close has "hidden" in front of the button's own event.
TEST_F(FeedbackTest, ConfirmOverlayModesKeysAndEvents)
{
  auto* modal = new TFrameConfirmModal(FForm.get());
  modal->SetParent(FForm.get());
  QStringList seen;
  const auto record = [&](const char* what) {
    return [&seen, what] { seen << QString::fromLatin1(what); };
  };
  struct TSink {
    std::function<void()> Fn;
  };
  // An event keeps the address of its sink, so the sinks are named locals that stay in place while
  // the modal can still raise events.
  TSink confirmed{record("confirmed")}, cancelled{record("cancelled")}, saved{record("saved")}, hidden{record("hidden")};
  const auto bind = [](TNotifyEvent& e, TSink& s) {
    e = TNotifyEvent::Make(&s, [](void* d, TObject*) { static_cast<TSink*>(d)->Fn(); });
  };
  bind(modal->OnConfirmed, confirmed);
  bind(modal->OnCancelled, cancelled);
  bind(modal->OnSaveAndExit, saved);
  bind(modal->OnHidden, hidden);

  // Before any question is shown, Enter is refused and HideModal raises nothing.
  EXPECT_FALSE(modal->HandleEnter());  // hidden: not consumed
  modal->HideModal();
  EXPECT_TRUE(seen.isEmpty());

  modal->ShowAsk(QStringLiteral("Sign out?"), QStringLiteral("Sure?"), QStringLiteral("   "));
  EXPECT_EQ(modal->BtnConfirm->Text(), QStringLiteral("Sign out"));
  EXPECT_EQ(modal->LytCenter->Width(), 380);
  EXPECT_FALSE(modal->BtnSaveExit->Visible());
  EXPECT_TRUE(modal->HandleEnter());
  EXPECT_EQ(seen, (QStringList{"hidden", "confirmed"}));

  seen.clear();
  modal->ShowAsk(QStringLiteral("Delete?"), QStringLiteral("x"), QStringLiteral("Delete"));
  EXPECT_EQ(modal->BtnConfirm->Text(), QStringLiteral("Delete"));
  // The switch happens while the question is open, so ApplyStrings has to change a visible card.
  // The language stays Turkish for the dirty-exit part below.
  AppContext().SetLanguage(QStringLiteral("tr"));
  modal->ApplyStrings();
  EXPECT_EQ(modal->BtnConfirm->Text(), QStringLiteral("Çıkış yap"));  // the custom caption is replaced
  modal->RectOverlay->OnClick.Invoke(modal->RectOverlay);               // the scrim cancels
  EXPECT_EQ(seen, (QStringList{"hidden", "cancelled"}));

  seen.clear();
  modal->ShowDirtyExit(QStringLiteral("Unsaved"), QStringLiteral("Save?"));
  EXPECT_EQ(modal->BtnSaveExit->Text(), QStringLiteral("Kaydet ve çık"));
  EXPECT_EQ(modal->LytCenter->Width(), 460);
  EXPECT_TRUE(modal->RectAccent->Visible());
  EXPECT_EQ(modal->BtnConfirm->Width(), 160);
  EXPECT_TRUE(modal->HandleEnter());
  EXPECT_EQ(seen, (QStringList{"hidden", "saved"}));
  // Enter has already closed the question, so Escape finds nothing open and is not consumed.
  EXPECT_FALSE(modal->HandleEscape());
}

// Three cases cover the wording: the program's own exception shows its text alone, a foreign one
// gets the general sentence in front, and one with an empty message shows its class name instead.
TEST_F(FeedbackTest, TheBridgeLogsAndToastsEscapingExceptions)
{
  InstallExceptionBridge();
  struct TCase {
    std::exception_ptr E;
    QString Toast;
  } cases[] = {
      {std::make_exception_ptr(EQuorvelException(QStringLiteral("Plain words"))), QStringLiteral("Plain words")},
      {std::make_exception_ptr(EConvertError(QStringLiteral("Bad number"))), QStringLiteral("Something went wrong. Bad number")},
      {std::make_exception_ptr(EConvertError(QString())), QStringLiteral("Something went wrong. EConvertError")},
  };
  for (TCase& c : cases) {
    // Clears the previous case's toast, so the count must be 1 and item 0 belongs to this case.
    AppToastService().Detach();
    Application()->HandleException(nullptr, c.E);
    ASSERT_EQ(AppToastService().Items().size(), 1) << c.Toast.toStdString();
    EXPECT_EQ(ToastMessage(AppToastService().Items()[0]), c.Toast);
  }
  // The bridge is global and would otherwise stay installed for the tests that follow.
  UninstallExceptionBridge();
  EXPECT_EQ(ExceptionBridge(), nullptr);
}

// The label carries the wanted tag but is no button, and the third button has another tag, so
// neither may be found. The first address checks assume that the two override variables are unset
// when the test starts.
TEST_F(FeedbackTest, ButtonsByTagAndLegalPages)
{
  auto* panel = new TPanel(FForm.get());
  panel->SetParent(FForm.get());
  auto* inner = new TLayout(FForm.get());
  inner->SetParent(panel);
  auto* a = new TButton(FForm.get());
  a->SetParent(panel);
  a->SetTag(7);
  auto* b = new TButton(FForm.get());
  b->SetParent(inner);
  b->SetTag(7);
  auto* c = new TButton(FForm.get());
  c->SetParent(inner);
  c->SetTag(8);
  auto* label = new TLabel(FForm.get());
  label->SetParent(inner);
  label->SetTag(7);
  QList<TCustomButton*> found;
  ForEachButtonWithTag(FForm.get(), 7, [&](TCustomButton* btn) { found << btn; });
  EXPECT_EQ(found, (QList<TCustomButton*>{b, a}));  // depth first: the layout came before a

  EXPECT_TRUE(PrivacyPolicyUrl().startsWith(QStringLiteral("file://"))) << PrivacyPolicyUrl().toStdString();
  EXPECT_TRUE(TermsOfServiceUrl().endsWith(QStringLiteral("/legal/terms.html")));
  qputenv("QUORVEL_TERMS_URL", "https://example.test/terms");
  EXPECT_EQ(TermsOfServiceUrl(), QStringLiteral("https://example.test/terms"));
  qputenv("QUORVEL_TERMS_URL", "http://example.test/terms");  // not https: the shipped page
  EXPECT_TRUE(TermsOfServiceUrl().startsWith(QStringLiteral("file://")));
  // The variable belongs to the process, so it is removed for the tests that come after.
  qunsetenv("QUORVEL_TERMS_URL");
}

}  // namespace
