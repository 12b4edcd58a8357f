#pragma once
// The two small dialogs of the Git page, drawn inside the page: a dimmed layer over it and a
// card with the fields. Enter in an edit acts as Create, Escape as Cancel; Create with a blank
// required field does nothing.

#include "platform/ui/stdctrls.h"

#include <functional>

class TEdit;
class TKitButton;
class TRectangle;

class TGitDialogBase : public TFrame {
public:
    explicit TGitDialogBase(TComponent* AOwner, float ACardWidth, float ACardHeight);
    std::function<void(TObject*)> OnConfirmed, OnCancelled;

    void ShowModalDialog();
    void HideModal() { SetVisible(false); }
    // Cancels when visible; true when it was.
    bool HandleEscape();
    void Create();
    void Cancel();
    virtual void ApplyStrings() = 0;

    TKitButton* CreateButton() const { return FBtnCreate; }
    TKitButton* CancelButton() const { return FBtnCancel; }

protected:
    virtual bool CanCreate() const = 0;
    virtual void ResetEdits() = 0;
    TEdit* AddEdit(const QString& ALabelName, TLabel*& ALabel, float ABottomMargin = 0);
    void HookKeys(TEdit* AEdit);
    // Create as the primary button, Cancel as a normal one (the dialogs' own light look).
    void StyleButtons();
    TRectangle* FCard = nullptr;
    TLabel* FTitle = nullptr;
    TKitButton* FBtnCreate = nullptr;
    TKitButton* FBtnCancel = nullptr;
    TLayout* FFields = nullptr;
};

class TFrameCreateBranch : public TGitDialogBase {
public:
    explicit TFrameCreateBranch(TComponent* AOwner = nullptr);
    QString BranchName() const;
    TEdit* NameEdit() const { return FEdtName; }
    void ApplyStrings() override;

protected:
    bool CanCreate() const override { return !BranchName().isEmpty(); }
    void ResetEdits() override;

private:
    TLabel* FLblName = nullptr;
    TEdit* FEdtName = nullptr;
};

class TFrameCreateRemote : public TGitDialogBase {
public:
    explicit TFrameCreateRemote(TComponent* AOwner = nullptr);
    QString RemoteName() const;
    QString RemoteUrl() const;
    TEdit* NameEdit() const { return FEdtName; }
    TEdit* UrlEdit() const { return FEdtUrl; }
    void ApplyStrings() override;

protected:
    bool CanCreate() const override { return !RemoteName().isEmpty() && !RemoteUrl().isEmpty(); }
    void ResetEdits() override;

private:
    TLabel* FLblName = nullptr;
    TLabel* FLblUrl = nullptr;
    TEdit* FEdtName = nullptr;
    TEdit* FEdtUrl = nullptr;
};
