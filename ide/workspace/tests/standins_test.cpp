// The stand-ins for the shell's toast service and confirmation overlay.

#include "ide/workspace/confirmmodal.h"
#include "ide/workspace/toastservice.h"
#include "platform/rtl/exceptions.h"
#include "test_util.h"

namespace {

// Drives the confirmation overlay and the toast service with a bare frame as host. The overlay's
// callbacks append to one list, so the test sees which of them fired and in what order. The toast
// test compares the full history with the shorter list of visible toasts.
TEST(ConfirmModal, AskConfirmCancelAndKeys)
{
    TFrame host;
    auto* modal = new TFrameConfirmModal(&host);
    modal->SetParent(&host);
    QStringList events;
    modal->OnConfirmed = [&](TObject*) { events << "confirmed"; };
    modal->OnCancelled = [&](TObject*) { events << "cancelled"; };
    modal->OnHidden = [&](TObject*) { events << "hidden"; };
    // With nothing shown both keys return false, which leaves them to the caller.
    EXPECT_FALSE(modal->HandleEscape());
    EXPECT_FALSE(modal->HandleEnter());
    modal->ShowAsk(QStringLiteral("Delete asset?"), QStringLiteral("x.png"), QStringLiteral("Delete"));
    EXPECT_TRUE(modal->Visible());
    EXPECT_EQ(modal->ConfirmButton()->Text(), QStringLiteral("Delete"));
    EXPECT_EQ(modal->CancelButton()->Text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(modal->HandleEnter());
    // OnHidden comes before the outcome, and exactly one of confirmed and cancelled follows it.
    EXPECT_EQ(events, QStringList({"hidden", "confirmed"}));
    events.clear();
    modal->ShowAsk(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("OK"));
    EXPECT_TRUE(modal->HandleEscape());
    EXPECT_EQ(events, QStringList({"hidden", "cancelled"}));
    events.clear();
    modal->ShowAsk(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("OK"));
    modal->CancelButton()->Click();
    EXPECT_EQ(events, QStringList({"hidden", "cancelled"}));
    EXPECT_FALSE(modal->Visible());
    EXPECT_THROW(modal->ShowDirtyExit(QStringLiteral("t"), QStringLiteral("m")), EInvalidOperation);
}

TEST(ToastService, RecordsResolvedTextsAndKeepsFourVisible)
{
    TAppToastService toasts;
    TFrame host;
    toasts.SetHost(&host);
    // A blank text leaves no entry, so the history below starts from zero.
    toasts.Info(QStringLiteral("  "));
    EXPECT_TRUE(toasts.History().isEmpty());
    for (int i = 0; i < 5; ++i)
        toasts.Warning(QStringLiteral("w%1|t%1").arg(i));
    // Five warnings and this toast make six in the history. The newest four stay visible: w2, w3,
    // w4 and this one.
    toasts.Success(QStringLiteral("File uploaded.|Dosya yüklendi."));
    EXPECT_EQ(toasts.History().size(), 6);
    EXPECT_EQ(toasts.Visible().size(), TAppToastService::kMaxVisibleToasts);
    EXPECT_EQ(toasts.Visible().first().Text, QStringLiteral("w2"));
    EXPECT_EQ(toasts.History().last().Text, QStringLiteral("File uploaded."));
    EXPECT_EQ(toasts.History().last().Kind, TAppToastKind::Success);
    // host is destroyed before toasts, being declared later, so the service must let go of it
    // here.
    toasts.SetHost(nullptr);
}

} // namespace
