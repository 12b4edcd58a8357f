#pragma once
// The IDE's Git page: binds the open cloud project to its workspace folder, turns Git on for it,
// shows the repository (local changes, commits, branches, remotes) with a commit list or a
// staging area and a detail area, and runs the page's actions through the Git service. Git runs
// synchronously on the UI thread; without prompts every command ends with git's own work.

#include "ide/workspace/gitdialogs.h"
#include "ide/workspace/gitservice.h"
#include "ide/workspace/publishmeta.h"
#include "platform/ui/stdctrls.h"

#include <QHash>

#include <functional>

class TIDEProject;
class TIDETheme;
class TEdit;
class TMemo;
class TKitButton;
class TListBox;
class TPopupMenu;
class TMenuItem;
class TRectangle;
class TTabControl;
class TTabItem;
class TTreeView;
class TTreeViewItem;

using TVCProjectProc = std::function<TIDEProject*()>;
using TVCPublishProc = std::function<void(const QString& AUnitsJson)>;
using TVCNotify = std::function<void()>;

class TFrameVersionControl : public TFrame {
public:
    explicit TFrameVersionControl(TComponent* AOwner = nullptr);
    ~TFrameVersionControl() override;

    void Configure(const QString& AWorkspace, const QString& ATitle, const QString& ADescription,
                   TVCProjectProc AGetProject, TVCPublishProc AOnPublish, TVCNotify AOnReloaded);
    void ApplyStrings();
    // Paints the page in the theme and puts the button icons on again.
    void ApplyTheme(TIDETheme* ATheme);
    void ActivateView();
    bool IsGitEnabled() const;
    bool SaveToWorkspace();
    void NotifyPublishSucceeded();
    bool HandleEscape();
    bool OverlayVisible() const;
    void RefreshAll();

    // The actions behind the page's buttons and tree (each shows its own errors).
    void EnableGit();
    void Reveal();
    void CommitStaged();
    void PublishFromGit();
    void PushCurrentBranch();
    void PullCurrentBranch();
    void LoadLocalHead();
    void StageSelected();
    void UnstageSelected();
    void DiscardSelected();
    void SwitchBranch(const QString& AName);
    void OpenCreateBranch();
    void OpenCreateRemote();

    // The controls, for the IDE form and the tests.
    TLayout* LytEnable() const { return FLytEnable; }
    TLayout* LytMain() const { return FLytMain; }
    TKitButton* BtnEnable() const { return FBtnEnable; }
    TKitButton* BtnCommit() const { return FBtnCommit; }
    TKitButton* BtnStage() const { return FBtnStage; }
    TKitButton* BtnUnstage() const { return FBtnUnstage; }
    TKitButton* BtnDiscard() const { return FBtnDiscard; }
    TKitButton* BtnLoadLocal() const { return FBtnLoadLocal; }
    TKitButton* BtnRefresh() const { return FBtnRefresh; }
    TKitButton* BtnReveal() const { return FBtnReveal; }
    TKitButton* BtnPublish() const { return FBtnPublish; }
    TKitButton* BtnPush() const { return FBtnPush; }
    TKitButton* BtnPull() const { return FBtnPull; }
    TRectangle* RectBg() const { return FRectBg; }
    TPopupMenu* PopupBranches() const { return FPopupBranches; }
    TPopupMenu* PopupRemotes() const { return FPopupRemotes; }
    TIDETheme* Theme() const { return FTheme; }
    TLabel* LblPublished() const { return FLblPublished; }
    TEdit* EdtCommitMsg() const { return FEdtCommitMsg; }
    TListBox* ListCommits() const { return FListCommits; }
    TListBox* ListUnstaged() const { return FListUnstaged; }
    TListBox* ListStaged() const { return FListStaged; }
    TMemo* MemoCommit() const { return FMemoCommit; }
    TMemo* MemoChanges() const { return FMemoChanges; }
    TTreeView* TreeRepo() const { return FTreeRepo; }
    TTreeViewItem* NodeLocal() const { return FNodeLocal; }
    TTreeViewItem* NodeAllCommits() const { return FNodeAllCommits; }
    TTreeViewItem* NodeBranches() const { return FNodeBranches; }
    TTreeViewItem* NodeRemotes() const { return FNodeRemotes; }
    TFrameCreateBranch* ModalCreateBranch() const { return FModalCreateBranch; }
    TFrameCreateRemote* ModalCreateRemote() const { return FModalCreateRemote; }
    QString TagOf(TTreeViewItem* AItem) const { return FNodeTags.value(AItem); }
    const QString& SelectedRemote() const { return FSelectedRemote; }
    const QString& LogRef() const { return FLogRef; }
    bool ViewLocalChanges() const { return FViewLocalChanges; }
    const QVector<TAppGitCommit>& Commits() const { return FCommits; }

    // Tree and list events (also what a user's click runs).
    void TreeSelectionChanged();
    void TreeDoubleClicked();
    void TreeRightClicked(TTreeViewItem* AItem, float AX, float AY);
    void UnstagedSelected();
    void StagedSelected();
    void CommitSelected();

    void ShowLog(const QString& AReference);
    void ShowLocalChanges();
    void ShowCommit(const QString& AHash);
    void RefreshPublishStatus();

private:
    void Build();
    void ShowMain(bool AOn);
    bool HasGit() const;
    bool RequireGit();
    void ExportProject();
    void RebuildTree();
    void ReloadFromWorkspace();
    bool ConfirmIfDirty(const QString& AWarning);
    bool LoadPublishMeta(TAppPublishMeta& AMeta);
    void SavePublishMarkers();
    QString WithGitAuthHint(const QString& AText) const;
    void ShowError(const std::exception& AError);
    void Message(const QString& AText);
    void SetMemo(TMemo* AMemo, const QString& AText);
    void ApplyButtonIcons();
    // The lists and memos in the theme again (new items take its text colour).
    void PaintLists();
    // Runs an action: any error goes to a message box.
    void Guard(const std::function<void()>& AAction);
    QStringList PathsOf(TListBox* AList, bool ASelectedOnly, QList<QChar>* AStatus = nullptr) const;

    QString FWorkspace, FTitle, FDescription;
    TVCProjectProc FGetProject;
    TVCPublishProc FOnPublish;
    TVCNotify FOnReloaded;
    bool FUpdating = false;
    TIDETheme* FTheme = nullptr;
    QVector<TAppGitCommit> FCommits;
    QString FSelectedRemote;
    QString FLogRef = QStringLiteral("HEAD");
    bool FViewLocalChanges = false;

    TRectangle* FRectBg = nullptr;
    TLayout* FLytEnable = nullptr;
    TLabel* FLblEnableHint = nullptr;
    TKitButton* FBtnEnable = nullptr;
    TLayout* FLytMain = nullptr;
    TLabel* FLblPublished = nullptr;
    TKitButton *FBtnLoadLocal = nullptr, *FBtnRefresh = nullptr, *FBtnReveal = nullptr, *FBtnCommit = nullptr,
            *FBtnPublish = nullptr, *FBtnPush = nullptr, *FBtnPull = nullptr, *FBtnStage = nullptr,
            *FBtnDiscard = nullptr, *FBtnUnstage = nullptr;
    TEdit* FEdtCommitMsg = nullptr;
    TTreeView* FTreeRepo = nullptr;
    TListBox *FListCommits = nullptr, *FListUnstaged = nullptr, *FListStaged = nullptr;
    TLayout* FLytStaging = nullptr;
    TLabel *FLblUnstaged = nullptr, *FLblStaged = nullptr;
    TTabControl* FTabsDetail = nullptr;
    TTabItem *FTabCommit = nullptr, *FTabChanges = nullptr;
    TMemo *FMemoCommit = nullptr, *FMemoChanges = nullptr;
    TPopupMenu *FPopupBranches = nullptr, *FPopupRemotes = nullptr;
    TMenuItem *FMiCreateBranch = nullptr, *FMiCreateRemote = nullptr;
    TTreeViewItem *FNodeLocal = nullptr, *FNodeAllCommits = nullptr, *FNodeBranches = nullptr, *FNodeRemotes = nullptr;
    QHash<TTreeViewItem*, QString> FNodeTags;
    TFrameCreateBranch* FModalCreateBranch = nullptr;
    TFrameCreateRemote* FModalCreateRemote = nullptr;
};
