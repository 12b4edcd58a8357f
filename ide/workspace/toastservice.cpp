/*
 * Records toasts in a history and a short visible queue, and shows the latest text on a label
 * owned by the host, which is why the label is held by a weak reference.
 */
#include "ide/workspace/toastservice.h"

#include "ide/model/applib.h"
#include "platform/ui/stdctrls.h"

void TAppToastService::SetHost(TControl* AHost)
{
    // Removes the label from the previous host; the reference is empty if that host has already
    // destroyed it.
    if (TLabel* old = FLabel.Get())
        delete old;
    FLabel.Reset();
    FHost = TWeakRef<TControl>(AHost);
    if (AHost) {
        auto* label = new TLabel(AHost);
        label->SetParent(AHost);
        label->SetAlign(TAlignLayout::Bottom);
        label->SetHeight(28);
        label->SetVisible(false);
        FLabel = TWeakRef<TLabel>(label);
    }
}

void TAppToastService::ClearHistory()
{
    FHistory.clear();
    FVisible.clear();
}

void TAppToastService::Show(TAppToastKind AKind, const QString& AText, int ADuration)
{
    (void)ADuration; // the stand-in keeps no timer: the label shows the latest toast
    const QString text = Tr(AText);
    if (text.trimmed().isEmpty())
        return;
    FHistory.push_back({AKind, text});
    FVisible.push_back({AKind, text});
    // A fifth toast pushes out the first; the history keeps both.
    while (FVisible.size() > kMaxVisibleToasts)
        FVisible.pop_front();
    if (TLabel* label = FLabel.Get()) {
        label->SetText(text);
        label->SetVisible(true);
        label->BringToFront();
    }
}

TAppToastService& AppToastService()
{
    static TAppToastService service;
    return service;
}
