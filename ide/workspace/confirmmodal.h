#pragma once
// Stand-in for the shell's confirmation overlay until the shell pages land, in its ask mode: a
// dimmed layer over its parent and a card with title, message, the confirm button and Cancel.
// Confirm (or Enter) hides it and fires OnHidden then OnConfirmed; Cancel, a click on the dimmed
// layer or Escape hide it and fire OnCancelled. The unsaved-changes mode is not here yet.

#include "platform/ui/stdctrls.h"

#include <functional>

class TFrameConfirmModal : public TFrame {
public:
    explicit TFrameConfirmModal(TComponent* AOwner = nullptr);
    ~TFrameConfirmModal() override;

    void ShowAsk(const QString& ATitle, const QString& AMessage, const QString& AConfirmCaption);
    // EInvalidOperation "TFrameConfirmModal.ShowDirtyExit is not available yet".
    void ShowDirtyExit(const QString& ATitle, const QString& AMessage);
    bool HandleEscape();
    bool HandleEnter();
    void HideModal();
    void ApplyStrings();

    TLabel* TitleLabel() const { return FTitle; }
    TLabel* MessageLabel() const { return FMessage; }
    TButton* ConfirmButton() const { return FBtnConfirm; }
    TButton* CancelButton() const { return FBtnCancel; }

    std::function<void(TObject*)> OnConfirmed, OnCancelled, OnHidden, OnSaveAndExit;

private:
    void Confirm();
    void Cancel();
    TLabel* FTitle = nullptr;
    TLabel* FMessage = nullptr;
    TButton* FBtnConfirm = nullptr;
    TButton* FBtnCancel = nullptr;
};
