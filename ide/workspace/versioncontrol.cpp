/*
 * Drives Git for the open project: it writes the project to a workspace folder, runs Git there and
 * shows history, changes and diffs. Configure supplies the folder and callbacks that the actions
 * rely on. Changes leave memory through ExportProject and come back through ReloadFromWorkspace,
 * so the order of these two around a Git command decides which side wins. FUpdating mutes the
 * selection handlers while code fills lists or selects nodes. FViewLocalChanges and FLogRef
 * remember the view that RefreshAll draws again.
 */
#include "ide/workspace/versioncontrol.h"

#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/project.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/workspace/uihelpers.h"
#include "ide/workspace/workspaceio.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/os/shellopen.h"
#include "platform/ui/containers.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"
#include "platform/ui/treeview.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

namespace {

// Tags tell the tree handlers what a node stands for, independent of its translated caption. Those
// ending in a colon are prefixes followed by a name, as in "branch:main"; the colon keeps
// "branches-root" from matching the branch prefix.
const QString kTagLocal = QStringLiteral("local");
const QString kTagCommits = QStringLiteral("commits");
const QString kTagBranchesRoot = QStringLiteral("branches-root");
const QString kTagRemotesRoot = QStringLiteral("remotes-root");
const QString kTagBranch = QStringLiteral("branch:");
const QString kTagRemote = QStringLiteral("remote:");
// Holds both languages and goes through Tr when it is shown, so a change of language takes effect.
const QString kNoDiff = QStringLiteral("(no diff)| (diff yok)");

// Sets a flag for the lifetime of the object.
class TUpdating {
public:
    explicit TUpdating(bool& AFlag) : FFlag(AFlag), FOld(AFlag) { FFlag = true; }
    // Puts back the earlier value instead of false, so the end of an inner scope does not unmute
    // handlers that an outer one still holds. It also runs when an exception leaves the scope.
    ~TUpdating() { FFlag = FOld; }

private:
    bool& FFlag;
    bool FOld;
};

// A plain pack button of the page, prepared like the IDE's buttons.
TKitButton* AddButton(TComponent* AOwner, TControl* AParent, TAlignLayout AAlign, float AWidth)
{
    auto* b = new TKitButton(AOwner);
    b->SetParent(AParent);
    b->SetAlign(AAlign);
    b->SetWidth(AWidth);
    KitPrepareButton(b);
    return b;
}

// A height of 0 leaves the height alone, as for layouts that fill their parent.
TLayout* AddLayout(TComponent* AOwner, TControl* AParent, TAlignLayout AAlign, float AHeight = 0)
{
    auto* l = new TLayout(AOwner);
    l->SetParent(AParent);
    l->SetAlign(AAlign);
    if (AHeight > 0)
        l->SetHeight(AHeight);
    return l;
}

TListBox* AddList(TComponent* AOwner, TControl* AParent, TAlignLayout AAlign)
{
    auto* l = new TListBox(AOwner);
    l->SetParent(AParent);
    l->SetAlign(AAlign);
    return l;
}

// The tag string carries the path or SHA that the handlers use later, so they need not parse the
// visible text. The number carries the status character of a changed file.
TListBoxItem* AddListItem(TListBox* AList, const QString& AText, const QString& ATag, qint64 ANumber = 0)
{
    auto* item = new TListBoxItem(AList);
    item->SetParent(AList);
    item->SetText(AText);
    item->SetTagString(ATag);
    item->SetTag(ANumber);
    return item;
}

// Exceptions of the platform carry a Unicode message; others offer just what(), which is read in
// the local 8-bit encoding.
QString ErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromLocal8Bit(AError.what());
}

} // namespace

TFrameVersionControl::TFrameVersionControl(TComponent* AOwner) : TFrame(AOwner)
{
    Build();
}

TFrameVersionControl::~TFrameVersionControl()
{
    // The owned controls go after this object: their change events must not reach it then.
    FTreeRepo->OnChange = TNotifyEvent();
    FTreeRepo->OnDblClick = TNotifyEvent();
    FTreeRepo->OnMouseDown = TMouseEvent();
    for (TListBox* list : {FListCommits, FListUnstaged, FListStaged})
        list->OnChange = TNotifyEvent();
}

// Builds two pages in the same space, one to enable Git and one to work with it; ShowMain switches
// between them. The controls are owned by the frame and start without captions. ApplyStrings
// therefore comes last, when the buttons, tree nodes and both dialogs it touches exist.
void TFrameVersionControl::Build()
{
    FRectBg = new TRectangle(this);
    FRectBg->SetParent(this);
    FRectBg->SetAlign(TAlignLayout::Contents);
    FRectBg->Fill()->SetColor(0xFFF8FAFC);
    FRectBg->Stroke()->SetColor(0xFFE5E7EB);
    // The rectangle covers the whole frame, so it must not take part in hit tests meant for the
    // controls.
    FRectBg->SetHitTest(false);

    FLytEnable = AddLayout(this, this, TAlignLayout::Client);
    FLblEnableHint = new TLabel(this);
    FLblEnableHint->SetParent(FLytEnable);
    FLblEnableHint->SetAlign(TAlignLayout::Top);
    FLblEnableHint->SetHeight(80);
    SetMarginsOf(FLblEnableHint, 24, 40, 24, 8);
    FLblEnableHint->SetWordWrap(true);
    FBtnEnable = AddButton(this, FLytEnable, TAlignLayout::Top, 0);
    FBtnEnable->SetHeight(36);
    SetMarginsOf(FBtnEnable, 120, 8, 120, 8);
    FBtnEnable->OnClick = NotifyOf<TFrameVersionControl, &TFrameVersionControl::EnableGit>(this);

    FLytMain = AddLayout(this, this, TAlignLayout::Client);
    FLytMain->SetVisible(false);
    TLayout* bar = AddLayout(this, FLytMain, TAlignLayout::Top, 36);
    bar->Padding()->SetAll(8, 4, 8, 4);
    FBtnLoadLocal = AddButton(this, bar, TAlignLayout::Right, 120);
    FBtnLoadLocal->OnClick = NotifyOf<TFrameVersionControl, &TFrameVersionControl::LoadLocalHead>(this);
    FLblPublished = new TLabel(this);
    FLblPublished->SetParent(bar);
    FLblPublished->SetAlign(TAlignLayout::Client);

    TLayout* actions = AddLayout(this, FLytMain, TAlignLayout::Top, 44);
    auto tool = [&](float width, TNotifyEvent onClick) {
        TKitButton* b = KitCreateToolButton(this, actions, TAlignLayout::Left, width, QString());
        SetMarginsOf(b, 4, 6, 0, 6);
        b->OnClick = onClick;
        return b;
    };
    FBtnRefresh = tool(80, NotifyOf<TFrameVersionControl, &TFrameVersionControl::RefreshAll>(this));
    FBtnReveal = tool(90, NotifyOf<TFrameVersionControl, &TFrameVersionControl::Reveal>(this));
    FEdtCommitMsg = new TEdit(this);
    FEdtCommitMsg->SetParent(actions);
    FEdtCommitMsg->SetAlign(TAlignLayout::Left);
    FEdtCommitMsg->SetWidth(220);
    SetMarginsOf(FEdtCommitMsg, 4, 8, 0, 8);
    FBtnCommit = tool(80, NotifyOf<TFrameVersionControl, &TFrameVersionControl::CommitStaged>(this));
    FBtnPublish = tool(90, NotifyOf<TFrameVersionControl, &TFrameVersionControl::PublishFromGit>(this));
    FBtnPush = tool(64, NotifyOf<TFrameVersionControl, &TFrameVersionControl::PushCurrentBranch>(this));
    FBtnPull = tool(64, NotifyOf<TFrameVersionControl, &TFrameVersionControl::PullCurrentBranch>(this));

    TLayout* body = AddLayout(this, FLytMain, TAlignLayout::Client);
    FTreeRepo = new TTreeView(this);
    FTreeRepo->SetParent(body);
    FTreeRepo->SetAlign(TAlignLayout::Left);
    FTreeRepo->SetWidth(220);
    FTreeRepo->OnChange = NotifyOf<TFrameVersionControl, &TFrameVersionControl::TreeSelectionChanged>(this);
    FTreeRepo->OnDblClick = NotifyOf<TFrameVersionControl, &TFrameVersionControl::TreeDoubleClicked>(this);
    // NotifyOf wraps methods without arguments, so the mouse event is built by hand. It passes on
    // right clicks with the item under the pointer, which may be null over empty space and need
    // not be the selected one.
    TMouseEvent down;
    static_cast<TMethod&>(down) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(
        this, [](void* d, TObject*, TMouseButton button, TShiftState, float x, float y) {
            auto* self = static_cast<TFrameVersionControl*>(d);
            if (button == mbRight)
                self->TreeRightClicked(self->FTreeRepo->ItemAt(QPointF(x, y)), x, y);
        });
    FTreeRepo->OnMouseDown = down;
    auto* splitV = new TSplitter(this);
    splitV->SetParent(body);
    splitV->SetAlign(TAlignLayout::Left);
    splitV->SetWidth(5);
    TLayout* right = AddLayout(this, body, TAlignLayout::Client);
    FListCommits = AddList(this, right, TAlignLayout::Top);
    FListCommits->SetHeight(260);
    FListCommits->OnChange = NotifyOf<TFrameVersionControl, &TFrameVersionControl::CommitSelected>(this);
    // Shares its place and height with the commit list: ShowLog and ShowLocalChanges hide one and
    // show the other, and the detail tabs below stay where they are.
    FLytStaging = AddLayout(this, right, TAlignLayout::Top, 260);
    FLytStaging->SetVisible(false);
    TLayout* unstagedBlock = AddLayout(this, FLytStaging, TAlignLayout::Top, 128);
    TLayout* unstagedHeader = AddLayout(this, unstagedBlock, TAlignLayout::Top, 28);
    unstagedHeader->Padding()->SetAll(6, 2, 6, 2);
    FLblUnstaged = new TLabel(this);
    FLblUnstaged->SetParent(unstagedHeader);
    FLblUnstaged->SetAlign(TAlignLayout::Client);
    FBtnDiscard = AddButton(this, unstagedHeader, TAlignLayout::Right, 80);
    FBtnDiscard->OnClick = NotifyOf<TFrameVersionControl, &TFrameVersionControl::DiscardSelected>(this);
    FBtnStage = AddButton(this, unstagedHeader, TAlignLayout::Right, 72);
    SetMarginsOf(FBtnStage, 0, 0, 4, 0);
    FBtnStage->OnClick = NotifyOf<TFrameVersionControl, &TFrameVersionControl::StageSelected>(this);
    FListUnstaged = AddList(this, unstagedBlock, TAlignLayout::Client);
    FListUnstaged->OnChange = NotifyOf<TFrameVersionControl, &TFrameVersionControl::UnstagedSelected>(this);
    TLayout* stagedBlock = AddLayout(this, FLytStaging, TAlignLayout::Client);
    TLayout* stagedHeader = AddLayout(this, stagedBlock, TAlignLayout::Top, 28);
    stagedHeader->Padding()->SetAll(6, 2, 6, 2);
    FLblStaged = new TLabel(this);
    FLblStaged->SetParent(stagedHeader);
    FLblStaged->SetAlign(TAlignLayout::Client);
    FBtnUnstage = AddButton(this, stagedHeader, TAlignLayout::Right, 80);
    FBtnUnstage->OnClick = NotifyOf<TFrameVersionControl, &TFrameVersionControl::UnstageSelected>(this);
    FListStaged = AddList(this, stagedBlock, TAlignLayout::Client);
    FListStaged->OnChange = NotifyOf<TFrameVersionControl, &TFrameVersionControl::StagedSelected>(this);
    auto* splitH = new TSplitter(this);
    splitH->SetParent(right);
    splitH->SetAlign(TAlignLayout::Top);
    splitH->SetHeight(5);
    FTabsDetail = new TTabControl(this);
    FTabsDetail->SetParent(right);
    FTabsDetail->SetAlign(TAlignLayout::Client);
    FTabCommit = FTabsDetail->Add(QString());
    FTabChanges = FTabsDetail->Add(QString());
    FMemoCommit = new TMemo(this);
    FMemoCommit->SetParent(FTabCommit);
    FMemoCommit->SetAlign(TAlignLayout::Client);
    FMemoCommit->SetReadOnly(true);
    FMemoChanges = new TMemo(this);
    FMemoChanges->SetParent(FTabChanges);
    FMemoChanges->SetAlign(TAlignLayout::Client);
    FMemoChanges->SetReadOnly(true);

    FPopupBranches = new TPopupMenu(this);
    FMiCreateBranch = new TMenuItem(this);
    FMiCreateBranch->SetParent(FPopupBranches);
    FMiCreateBranch->OnClick = NotifyOf<TFrameVersionControl, &TFrameVersionControl::OpenCreateBranch>(this);
    FPopupRemotes = new TPopupMenu(this);
    FMiCreateRemote = new TMenuItem(this);
    FMiCreateRemote->SetParent(FPopupRemotes);
    FMiCreateRemote->OnClick = NotifyOf<TFrameVersionControl, &TFrameVersionControl::OpenCreateRemote>(this);

    // These four nodes live as long as the tree. RebuildTree replaces just the children of the
    // last two.
    auto root = [&](const QString& tag) {
        TTreeViewItem* item = FTreeRepo->AddItem(QString());
        FNodeTags.insert(item, tag);
        return item;
    };
    FNodeLocal = root(kTagLocal);
    FNodeAllCommits = root(kTagCommits);
    FNodeBranches = root(kTagBranchesRoot);
    FNodeRemotes = root(kTagRemotesRoot);

    FModalCreateBranch = new TFrameCreateBranch(this);
    FModalCreateBranch->SetParent(this);
    FModalCreateBranch->OnConfirmed = [this](TObject*) {
        const QString name = FModalCreateBranch->BranchName();
        if (name.isEmpty())
            return;
        // Saves the current state on the old branch before the new one is created. A failed commit
        // gives a warning and the branch is still attempted, but a failed export ends the action.
        Guard([&] {
            ExportProject();
            try {
                AppGitStageAll(FWorkspace);
                AppGitCommitStaged(FWorkspace, QStringLiteral("Save before branch ") + name);
            } catch (const Exception&) {
                AppToastService().Warning(Tr(QStringLiteral("Could not commit before new branch.|Yeni dal oncesi commit yapilamadi.")));
            }
            AppGitCreateBranch(FWorkspace, name);
            // Drops a branch picked earlier in the tree, so the log follows what is checked out.
            FLogRef = QStringLiteral("HEAD");
            RefreshAll();
        });
    };
    FModalCreateRemote = new TFrameCreateRemote(this);
    FModalCreateRemote->SetParent(this);
    FModalCreateRemote->OnConfirmed = [this](TObject*) {
        const QString name = FModalCreateRemote->RemoteName();
        const QString url = FModalCreateRemote->RemoteUrl();
        if (name.isEmpty() || url.isEmpty())
            return;
        Guard([&] {
            AppGitAddRemote(FWorkspace, name, url);
            // Makes the new remote the target of the next push or pull. The log does not depend on
            // remotes, so rebuilding the tree is enough.
            FSelectedRemote = name;
            RebuildTree();
        });
    };
    ApplyStrings();
}

void TFrameVersionControl::Configure(const QString& AWorkspace, const QString& ATitle, const QString& ADescription,
                                     TVCProjectProc AGetProject, TVCPublishProc AOnPublish, TVCNotify AOnReloaded)
{
    // The fields are set before ApplyStrings, because that call also reads the publish state of
    // the workspace folder.
    FWorkspace = AWorkspace;
    FTitle = ATitle;
    FDescription = ADescription;
    FGetProject = std::move(AGetProject);
    FOnPublish = std::move(AOnPublish);
    FOnReloaded = std::move(AOnReloaded);
    ApplyStrings();
    ShowMain(HasGit());
    if (HasGit())
        RefreshAll();
}

// Does more than set captions: through RefreshPublishStatus it also asks Git for the branch and
// HEAD and looks up the last publish. Refreshing and activating the page call it again, so a
// change of language shows up there.
void TFrameVersionControl::ApplyStrings()
{
    FLblEnableHint->SetText(Tr(QStringLiteral(
        "Enable Git to manage branches, commits, and remotes for this project.|Bu proje icin dallar, commit ve remote yonetmek uzere Git'i etkinlestirin.")));
    FBtnEnable->SetText(Tr(QStringLiteral("Enable Git|Git etkinlestir")));
    FBtnRefresh->SetText(Tr(QStringLiteral("Refresh|Yenile")));
    FBtnReveal->SetText(Tr(QStringLiteral("Reveal|Klasoru ac")));
    FBtnCommit->SetText(Tr(QStringLiteral("Commit|Commit")));
    FTabCommit->SetText(Tr(QStringLiteral("Commit|Commit")));
    FBtnPublish->SetText(Tr(QStringLiteral("Publish|Yayinla")));
    FBtnLoadLocal->SetText(Tr(QStringLiteral("Local HEAD|Yerel HEAD")));
    FBtnPush->SetText(Tr(QStringLiteral("Push|Push")));
    FBtnPull->SetText(Tr(QStringLiteral("Pull|Pull")));
    FBtnStage->SetText(Tr(QStringLiteral("Stage|Stage")));
    FBtnDiscard->SetText(Tr(QStringLiteral("Discard|Discard")));
    FBtnUnstage->SetText(Tr(QStringLiteral("Unstage|Unstage")));
    FLblUnstaged->SetText(Tr(QStringLiteral("Unstaged|Unstaged")));
    FLblStaged->SetText(Tr(QStringLiteral("Staged|Staged")));
    FEdtCommitMsg->SetTextPrompt(Tr(QStringLiteral("Commit message|Commit mesaji")));
    FMiCreateBranch->SetText(Tr(QStringLiteral("Create branch|Dal olustur")));
    FMiCreateRemote->SetText(Tr(QStringLiteral("Create remote|Remote olustur")));
    FNodeLocal->SetText(Tr(QStringLiteral("Local Changes|Yerel degisiklikler")));
    FNodeAllCommits->SetText(Tr(QStringLiteral("All Commits|Tum commitler")));
    FNodeBranches->SetText(Tr(QStringLiteral("Branches|Dallar")));
    FNodeRemotes->SetText(Tr(QStringLiteral("Remotes|Remotelar")));
    FTabChanges->SetText(Tr(QStringLiteral("Changes|Degisiklikler")));
    RefreshPublishStatus();
    FModalCreateBranch->ApplyStrings();
    FModalCreateRemote->ApplyStrings();
    ApplyButtonIcons();
}

void TFrameVersionControl::ApplyButtonIcons()
{
    // The theme is not owned and may be gone by now, so it is checked before use; without one the
    // icons take a fixed dark colour.
    const bool themed = FTheme && TIDETheme::IsAlive(FTheme);
    const TAlphaColor text = themed ? FTheme->Text() : 0xFF141A24;
    // These two are the buttons that ApplyTheme paints in the other style, so their icons are
    // white instead of the text colour.
    SetKitButtonIcon(FBtnEnable, QStringLiteral("code-branch"), TIDETheme::kWhite, false);
    SetKitButtonIcon(FBtnCommit, QStringLiteral("code-commit"), TIDETheme::kWhite, false);
    const struct {
        TKitButton* Button;
        const char* Icon;
    } kIcons[] = {{FBtnRefresh, "rotate"},        {FBtnReveal, "folder-open"}, {FBtnPush, "cloud-arrow-up"},
                  {FBtnPull, "cloud-arrow-down"}, {FBtnStage, "plus"},         {FBtnUnstage, "minus"},
                  {FBtnDiscard, "trash"}};
    for (const auto& k : kIcons)
        SetKitButtonIcon(k.Button, QString::fromLatin1(k.Icon), text, false);
}

// A null theme leaves the present colours alone and just sets the icons again with the fallback
// colour.
void TFrameVersionControl::ApplyTheme(TIDETheme* ATheme)
{
    FTheme = ATheme;
    if (ATheme) {
        PaintRect(ATheme, FRectBg, ATheme->Background(), false);
        for (TKitButton* b : {FBtnEnable, FBtnCommit}) {
            KitPrepareButton(b);
            PaintButton(ATheme, b, true);
        }
        for (TKitButton* b : {FBtnLoadLocal, FBtnRefresh, FBtnReveal, FBtnPublish, FBtnPush, FBtnPull, FBtnStage, FBtnDiscard,
                              FBtnUnstage}) {
            KitPrepareButton(b);
            PaintButton(ATheme, b, false);
        }
        PaintLabel(ATheme, FLblEnableHint, false);
        for (TLabel* l : {FLblPublished, FLblUnstaged, FLblStaged})
            PaintLabel(ATheme, l, true);
        PaintEdit(ATheme, FEdtCommitMsg);
        PaintTreeView(ATheme, FTreeRepo);
        PaintLists();
    }
    ApplyButtonIcons();
}

// Runs after a refill as well as after a theme change, because newly added rows have not been
// painted yet.
void TFrameVersionControl::PaintLists()
{
    if (!FTheme || !TIDETheme::IsAlive(FTheme))
        return;
    for (TListBox* list : {FListCommits, FListUnstaged, FListStaged})
        PaintListBox(FTheme, list);
    PaintMemo(FTheme, FMemoCommit);
    PaintMemo(FTheme, FMemoChanges);
}

bool TFrameVersionControl::HasGit() const
{
    return AppGitIsRepository(FWorkspace);
}

// Checks for an empty path first, so a page that has not been configured counts as disabled.
bool TFrameVersionControl::IsGitEnabled() const
{
    return !FWorkspace.isEmpty() && HasGit();
}

void TFrameVersionControl::ShowMain(bool AOn)
{
    FLytMain->SetVisible(AOn);
    FLytEnable->SetVisible(!AOn);
}

void TFrameVersionControl::Message(const QString& AText)
{
    DialogService::ShowMessage(Tr(AText));
}

// Masks credentials before showing the text, since an error from Git can quote a remote URL with a
// user name and password in it.
void TFrameVersionControl::ShowError(const std::exception& AError)
{
    DialogService::ShowMessage(AppGitMaskCredentials(ErrorText(AError)));
}

// Ends an action at its first exception and shows it. The remaining steps are skipped and nothing
// is rolled back, so the order of the steps in an action matters.
void TFrameVersionControl::Guard(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TFrameVersionControl::SetMemo(TMemo* AMemo, const QString& AText)
{
    AMemo->SetText(AText);
}

// Tells the user why nothing happens; callers just return on false.
bool TFrameVersionControl::RequireGit()
{
    if (HasGit())
        return true;
    Message(QStringLiteral("Enable Git first.|Once Git'i etkinlestirin."));
    return false;
}

// Asks for the project anew on each call instead of keeping the pointer. It throws when there is
// no provider or no project, so callers need Guard or a try block of their own. Files in the
// workspace are overwritten with the state in memory.
void TFrameVersionControl::ExportProject()
{
    if (!FGetProject)
        throw EQuorvelException(QStringLiteral("Project provider is not set"));
    TIDEProject* project = FGetProject();
    if (!project)
        throw EQuorvelException(QStringLiteral("No project is open"));
    EnsureDir(FWorkspace);
    ExportWorkspace(project, FWorkspace, FTitle, FDescription);
}

// Draws the page again from what is on disk, without exporting the project first, and stays in the
// view shown last.
void TFrameVersionControl::RefreshAll()
{
    ApplyStrings();
    if (!HasGit()) {
        ShowMain(false);
        return;
    }
    ShowMain(true);
    // Can be repeated on each refresh, because the entry is added to the exclude file just once.
    EnsureDebugJsonExcluded(FWorkspace);
    RebuildTree();
    RefreshPublishStatus();
    if (FViewLocalChanges)
        ShowLocalChanges();
    else
        ShowLog(FLogRef);
}

// Differs from RefreshAll in its choice of view: uncommitted changes bring up the local changes
// even when the log was shown last. Like RefreshAll, it does not export.
void TFrameVersionControl::ActivateView()
{
    ApplyStrings();
    if (!HasGit()) {
        ShowMain(false);
        return;
    }
    ShowMain(true);
    RebuildTree();
    if (!AppGitStatusLines(FWorkspace).isEmpty()) {
        {
            // Selecting the node would otherwise call TreeSelectionChanged and load the changes a
            // second time.
            TUpdating u(FUpdating);
            FTreeRepo->SetSelected(FNodeLocal);
        }
        ShowLocalChanges();
    } else if (FViewLocalChanges) {
        ShowLocalChanges();
    } else {
        ShowLog(FLogRef);
    }
}

// Returns false without writing anything when Git is not enabled. Errors from the export reach the
// caller, as there is no Guard here.
bool TFrameVersionControl::SaveToWorkspace()
{
    if (!IsGitEnabled())
        return false;
    ExportProject();
    // Redraws just when the main page is showing. A clean tree leaves the log in place, so saving
    // does not throw the user out of the history.
    if (FLytMain->Visible()) {
        if (!AppGitStatusLines(FWorkspace).isEmpty()) {
            {
                TUpdating u(FUpdating);
                FTreeRepo->SetSelected(FNodeLocal);
            }
            ShowLocalChanges();
        } else if (FViewLocalChanges) {
            ShowLocalChanges();
        }
    }
    return true;
}

// The handlers are muted throughout, since deleting or adding nodes may change the selection.
void TFrameVersionControl::RebuildTree()
{
    TUpdating u(FUpdating);
    for (TTreeViewItem* node : {FNodeBranches, FNodeRemotes})
        while (node->Count() > 0) {
            TTreeViewItem* child = node->Items(node->Count() - 1);
            // The map is keyed by pointer, so the entry must go before the node does; a later node
            // at the same address could otherwise be taken for the old one.
            FNodeTags.remove(child);
            delete child;
        }
    if (!HasGit())
        return;
    const QString current = AppGitCurrentBranch(FWorkspace);
    for (const QString& branch : AppGitListBranches(FWorkspace)) {
        // Compares without case and marks the current branch in the caption alone. The tag keeps
        // the plain name: "main *" is shown, but "branch:main" is what a checkout uses.
        const bool isCurrent = branch.compare(current, Qt::CaseInsensitive) == 0;
        TTreeViewItem* item = FNodeBranches->AddItem(isCurrent ? branch + QStringLiteral(" *") : branch);
        FNodeTags.insert(item, kTagBranch + branch);
    }
    FNodeBranches->SetIsExpanded(true);
    for (const QString& remote : AppGitListRemotes(FWorkspace)) {
        TTreeViewItem* item = FNodeRemotes->AddItem(remote);
        FNodeTags.insert(item, kTagRemote + remote);
    }
    FNodeRemotes->SetIsExpanded(true);
}

// Shows the history of a reference; a blank one means HEAD. The handlers stay muted to the end, so
// picking the first row does not trigger CommitSelected.
void TFrameVersionControl::ShowLog(const QString& AReference)
{
    TUpdating u(FUpdating);
    FViewLocalChanges = false;
    FLytStaging->SetVisible(false);
    FListCommits->SetVisible(true);
    FLogRef = AReference.trimmed().isEmpty() ? QStringLiteral("HEAD") : AReference;
    FListCommits->Clear();
    // Cleared together with the list, because ShowCommit looks up its header lines here.
    FCommits.clear();
    if (!HasGit())
        return;
    FCommits = AppGitLog(FWorkspace, FLogRef, 100);
    const QString current = AppGitCurrentBranch(FWorkspace);
    // The branch name goes on the top row just when that row is the tip of the current branch.
    // With main checked out, the log of HEAD starts with "[main] ", while the log of another
    // branch has no such mark.
    const bool showBranch = !current.isEmpty() && (FLogRef == QLatin1String("HEAD") ||
                                                   FLogRef.compare(current, Qt::CaseInsensitive) == 0);
    for (int i = 0; i < FCommits.size(); ++i) {
        const TAppGitCommit& c = FCommits[i];
        QString text = c.Subject;
        if (i == 0 && showBranch)
            text = u'[' + current + QStringLiteral("] ") + text;
        text += QStringLiteral("  |  ") + c.AuthorName + QStringLiteral("  |  ") + c.ShortSha + QStringLiteral("  |  ") + c.DateIso;
        AddListItem(FListCommits, text, c.Sha);
    }
    PaintLists();
    // With no commits to show, the details of the previous view must go too.
    if (FListCommits->Count() == 0) {
        SetMemo(FMemoCommit, QString());
        SetMemo(FMemoChanges, QString());
        return;
    }
    FListCommits->SetItemIndex(0);
    // Called directly because the selection event is muted here.
    ShowCommit(FCommits[0].Sha);
}

// Takes the subject, author and date from the commits already loaded and asks Git for the file
// list and the diff. The hash is compared without case; if it is not among the loaded commits, the
// header stays empty.
void TFrameVersionControl::ShowCommit(const QString& AHash)
{
    QStringList lines;
    for (const TAppGitCommit& c : FCommits)
        if (c.Sha.compare(AHash, Qt::CaseInsensitive) == 0) {
            lines << c.Subject << QString() << c.AuthorName + QStringLiteral(" <") + c.AuthorEmail + u'>' << c.DateIso
                  << QStringLiteral("SHA  ") + c.Sha << QString();
            break;
        }
    try {
        const QString files = AppGitShowNameStatus(FWorkspace, AHash);
        if (!files.isEmpty())
            lines << Tr(QStringLiteral("Files:|Dosyalar:")) << files;
        SetMemo(FMemoCommit, lines.join(QStringLiteral("\r\n")));
        // If this call fails, the header and the file list are already in lines, so the handler
        // below can still show them, with the error in place of the diff.
        SetMemo(FMemoChanges, AppGitShowCommit(FWorkspace, AHash));
    } catch (const std::exception& e) {
        SetMemo(FMemoCommit, lines.join(QStringLiteral("\r\n")));
        SetMemo(FMemoChanges, AppGitMaskCredentials(ErrorText(e)));
    }
}

void TFrameVersionControl::CommitSelected()
{
    // The commit list is also cleared while local changes are shown, and that must not load a
    // commit.
    if (FUpdating || FViewLocalChanges)
        return;
    if (TListBoxItem* item = FListCommits->Selected())
        ShowCommit(item->TagString());
}

// Fills both lists from one query of Git, then shows a summary and the full diff. The lists are
// cleared before the query, so an error leaves them empty instead of out of date.
void TFrameVersionControl::ShowLocalChanges()
{
    // Declared outside the muted block, as the counts are needed after it.
    QVector<TAppGitFileChange> unstaged, staged;
    {
        TUpdating u(FUpdating);
        FViewLocalChanges = true;
        FLytStaging->SetVisible(true);
        FListCommits->SetVisible(false);
        FListUnstaged->Clear();
        FListStaged->Clear();
        FListCommits->Clear();
        FCommits.clear();
        AppGitGetChanges(FWorkspace, unstaged, staged);
        // The row reads, for example, "M  units/Main.pas". The status is stored as a number too,
        // so that DiscardSelected can recognise untracked files.
        for (const TAppGitFileChange& c : unstaged)
            AddListItem(FListUnstaged, QString(c.Status) + QStringLiteral("  ") + c.Path, c.Path, c.Status.unicode());
        for (const TAppGitFileChange& c : staged)
            AddListItem(FListStaged, QString(c.Status) + QStringLiteral("  ") + c.Path, c.Path, c.Status.unicode());
        // The buttons follow the lists, not the selection: without a selected row they act on the
        // whole list.
        FBtnStage->SetEnabled(FListUnstaged->Count() > 0);
        FBtnDiscard->SetEnabled(FListUnstaged->Count() > 0);
        FBtnUnstage->SetEnabled(FListStaged->Count() > 0);
    }
    // No entry in either list means there is nothing to compare, so Git is not asked for a diff.
    if (unstaged.isEmpty() && staged.isEmpty()) {
        SetMemo(FMemoCommit, Tr(QStringLiteral("Working tree clean.|Calisma alani temiz.")));
        SetMemo(FMemoChanges, Tr(kNoDiff));
    } else {
        SetMemo(FMemoCommit, QStringLiteral("Unstaged: %1  |  Staged: %2").arg(unstaged.size()).arg(staged.size()) +
                                 QStringLiteral("\r\n\r\n") +
                                 Tr(QStringLiteral("Stage files, then enter a commit message and Commit.|Dosyalari Stage edin, commit mesaji yazip Commit'e basin.")));
        const QString diff = AppGitDiffAll(FWorkspace);
        SetMemo(FMemoChanges, diff.isEmpty() ? Tr(kNoDiff) : diff);
    }
    FTabsDetail->SetActiveTab(FTabCommit);
    PaintLists();
}

void TFrameVersionControl::UnstagedSelected()
{
    if (FUpdating)
        return;
    TListBoxItem* item = FListUnstaged->Selected();
    if (!item)
        return;
    // Errors go into the memo instead of a dialog, so moving through the list is not interrupted.
    // An empty diff is explained, because a new or binary file has no text to compare.
    try {
        const QString diff = AppGitDiffFile(FWorkspace, item->TagString());
        SetMemo(FMemoChanges, diff.isEmpty() ? Tr(QStringLiteral("(no text diff — untracked or binary)| (metin diff yok — untracked veya binary)")) : diff);
    } catch (const std::exception& e) {
        SetMemo(FMemoChanges, ErrorText(e));
    }
    FTabsDetail->SetActiveTab(FTabChanges);
}

// Works like UnstagedSelected, but asks for the staged diff. A file that was staged and then
// edited again has a different diff on either side.
void TFrameVersionControl::StagedSelected()
{
    if (FUpdating)
        return;
    TListBoxItem* item = FListStaged->Selected();
    if (!item)
        return;
    try {
        const QString diff = AppGitDiffStagedFile(FWorkspace, item->TagString());
        SetMemo(FMemoChanges, diff.isEmpty() ? Tr(QStringLiteral("(no text diff — untracked or binary)| (metin diff yok — untracked veya binary)")) : diff);
    } catch (const std::exception& e) {
        SetMemo(FMemoChanges, ErrorText(e));
    }
    FTabsDetail->SetActiveTab(FTabChanges);
}

// A single click just looks: it shows changes or a log and checks nothing out. "branch:dev" loses
// its first seven characters and gives the log of "dev". The two root nodes for branches and
// remotes match no case here.
void TFrameVersionControl::TreeSelectionChanged()
{
    if (FUpdating)
        return;
    TTreeViewItem* item = FTreeRepo->Selected();
    if (!item)
        return;
    const QString tag = TagOf(item);
    Guard([&] {
        if (tag == kTagLocal)
            ShowLocalChanges();
        else if (tag == kTagCommits)
            ShowLog(QStringLiteral("HEAD"));
        else if (tag.startsWith(kTagBranch))
            ShowLog(tag.mid(kTagBranch.size()));
        else if (tag.startsWith(kTagRemote)) {
            // Remembered as the target of push and pull; until a remote is picked, they use
            // "origin".
            FSelectedRemote = tag.mid(kTagRemote.size());
            SetMemo(FMemoCommit, Tr(QStringLiteral("Selected remote:|Secili remote:")) + u' ' + FSelectedRemote);
        }
    });
}

// Two clicks on a branch check it out; other nodes do nothing here.
void TFrameVersionControl::TreeDoubleClicked()
{
    TTreeViewItem* item = FTreeRepo->Selected();
    if (!item)
        return;
    const QString tag = TagOf(item);
    if (tag.startsWith(kTagBranch))
        SwitchBranch(tag.mid(kTagBranch.size()));
}

// Climbs from the clicked item to its parents until a tag decides the menu, so a branch and its
// root node open the same one. Over empty space the item is null, the loop does not run and no
// menu appears.
void TFrameVersionControl::TreeRightClicked(TTreeViewItem* AItem, float AX, float AY)
{
    TPopupMenu* menu = nullptr;
    for (TTreeViewItem* i = AItem; i && !menu; i = i->ParentItem()) {
        const QString tag = TagOf(i);
        if (tag == kTagBranchesRoot || tag.startsWith(kTagBranch))
            menu = FPopupBranches;
        else if (tag == kTagRemotesRoot || tag.startsWith(kTagRemote))
            menu = FPopupRemotes;
    }
    if (!menu)
        return;
    // Not muted, so a right click on a branch shows its log as a left click would.
    FTreeRepo->SetSelected(AItem);
    // The click position is relative to the tree, but the menu is placed on the screen.
    const QPointF at = FTreeRepo->LocalToScreen(QPointF(AX, AY));
    menu->Popup(float(at.x()), float(at.y()));
}

void TFrameVersionControl::OpenCreateBranch()
{
    if (RequireGit())
        FModalCreateBranch->ShowModalDialog();
}

void TFrameVersionControl::OpenCreateRemote()
{
    if (RequireGit())
        FModalCreateRemote->ShowModalDialog();
}

bool TFrameVersionControl::HandleEscape()
{
    // The second dialog is asked just when the first did not handle the key, so one press is
    // handled once.
    return FModalCreateBranch->HandleEscape() || FModalCreateRemote->HandleEscape();
}

bool TFrameVersionControl::OverlayVisible() const
{
    return FModalCreateBranch->Visible() || FModalCreateRemote->Visible();
}

// Looks in the workspace folder first and then in the project store. A marker that cannot be read
// counts as missing, so the store still gets its turn.
bool TFrameVersionControl::LoadPublishMeta(TAppPublishMeta& AMeta)
{
    try {
        if (ReadPublishMarker(FWorkspace, AMeta))
            return true;
    } catch (const Exception&) {
    }
    const TAppContext& ctx = AppContext();
    // The store is keyed by firm and project together, so both must be selected.
    if (ctx.HasFirm() && ctx.HasProject())
        return AppProjectStore().TryLoadPublishMeta(ctx.SelectedFirm().GUID.trimmed(), ctx.SelectedProject().GUID.trimmed(), AMeta);
    return false;
}

void TFrameVersionControl::RefreshPublishStatus()
{
    QString local;
    if (HasGit()) {
        // Before the first commit HEAD names nothing that could be shown. A failure here leaves
        // the local part empty and the published part still appears.
        try {
            local = AppGitCurrentBranch(FWorkspace) + QStringLiteral(" @ ") + AppGitHeadShortSha(FWorkspace);
        } catch (const Exception&) {
            local.clear();
        }
    }
    TAppPublishMeta meta;
    if (LoadPublishMeta(meta))
        FLblPublished->SetText(Tr(QStringLiteral("Quorvel (API): |Quorvel (API): ")) + meta.DisplayLine() +
                               Tr(QStringLiteral(" · tag quorvel/published · Local: | · etiket quorvel/published · Yerel: ")) + local);
    else
        FLblPublished->SetText(Tr(QStringLiteral("Quorvel (API): not published from Git yet|Quorvel (API): henuz Git'ten yayinlanmadi")) +
                               Tr(QStringLiteral(" · Local: | · Yerel: ")) + local);
    FBtnLoadLocal->SetEnabled(HasGit());
}

// Writes the branch and HEAD of the moment to the marker file and, with a firm and project
// selected, to the store, the two places LoadPublishMeta reads. HEAD must therefore match what was
// published when this is called.
void TFrameVersionControl::SavePublishMarkers()
{
    if (!HasGit())
        return;
    TAppPublishMeta meta;
    meta.Branch = AppGitCurrentBranch(FWorkspace);
    meta.Sha = AppGitHeadSha(FWorkspace);
    meta.ShortSha = AppGitHeadShortSha(FWorkspace);
    meta.PublishedAtIso = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The marker is named in the default .gitignore, so writing it does not by itself make the
    // tree count as changed.
    WritePublishMarker(FWorkspace, meta);
    const TAppContext& ctx = AppContext();
    if (ctx.HasFirm() && ctx.HasProject())
        AppProjectStore().SavePublishMeta(ctx.SelectedFirm().GUID.trimmed(), ctx.SelectedProject().GUID.trimmed(), meta);
    RefreshPublishStatus();
}

// Masks first, so both ways out return masked text; the hint is added just for errors that look
// like failed authentication.
QString TFrameVersionControl::WithGitAuthHint(const QString& AText) const
{
    const QString text = AppGitMaskCredentials(AText);
    if (!AppGitIsAuthError(text))
        return text;
    return text + QStringLiteral("\r\n\r\n") +
           Tr(QStringLiteral("Tip: configure Git Credential Manager or an SSH key, and check that the remote URL exists and is selected.|Ipucu: Git Credential Manager veya SSH anahtari yapilandirin; remote URL'inin mevcut ve secili oldugundan emin olun."));
}

// Runs after the upload has succeeded, so Git problems are reported as warnings and do not reach
// the caller as a failed publish. The order is marker, local tag, then push: a failure in one of
// them leaves the earlier ones in place.
void TFrameVersionControl::NotifyPublishSucceeded()
{
    if (!HasGit()) {
        RefreshPublishStatus();
        return;
    }
    try {
        // The marker and the tag name HEAD: with uncommitted files HEAD is not what was published.
        if (AppGitHasChanges(FWorkspace)) {
            AppToastService().Warning(Tr(QStringLiteral(
                "Published to Quorvel, but the tag quorvel/published was not moved: the workspace has uncommitted changes. Commit, then publish again.|Quorvel'ye yayinlandi, ancak quorvel/published etiketi tasinmadi: calisma alaninda commit edilmemis degisiklikler var. Commit edip tekrar yayinlayin.")));
            RefreshPublishStatus();
            return;
        }
        SavePublishMarkers();
        AppGitTagHead(FWorkspace, kGitPublishTag, Tr(QStringLiteral("Published to Quorvel|Quorvel'ye yayinlandi")));
        const QString remote = AppGitDefaultRemote(FWorkspace);
        if (!remote.isEmpty()) {
            // Has its own handler because the local tag has already moved; the message must say
            // that just the push failed.
            try {
                AppGitPushTag(FWorkspace, remote, kGitPublishTag);
                AppToastService().Success(Tr(QStringLiteral("Updated tag quorvel/published and pushed to remote.|quorvel/published etiketi guncellendi ve remote'a gonderildi.")));
            } catch (const std::exception& e) {
                AppToastService().Warning(Tr(QStringLiteral("Local tag quorvel/published updated, but push failed: |Yerel quorvel/published etiketi guncellendi, ancak push basarisiz: ")) +
                                          WithGitAuthHint(ErrorText(e)));
            }
        } else {
            AppToastService().Info(Tr(QStringLiteral("Updated local tag quorvel/published (no remote configured).|Yerel quorvel/published etiketi guncellendi (remote yok).")));
        }
    } catch (const std::exception& e) {
        AppToastService().Warning(Tr(QStringLiteral("Published to Quorvel, but Git publish marker failed: |Quorvel'ye yayinlandi, ancak Git yayin isareti basarisiz: ")) +
                                  AppGitMaskCredentials(ErrorText(e)));
    }
    // Updates the label whatever happened above, and an error in doing so must not turn a finished
    // publish into a failure.
    try {
        RefreshPublishStatus();
    } catch (...) {
    }
}

// Returns true when the caller may go on. The export comes first, so edits that exist just in
// memory count as changes too; its exceptions pass to the caller. A missing repository and a
// declined question both give false.
bool TFrameVersionControl::ConfirmIfDirty(const QString& AWarning)
{
    if (!RequireGit())
        return false;
    ExportProject();
    if (!AppGitHasChanges(FWorkspace))
        return true;
    return DialogService::Confirm(Tr(AWarning) + QStringLiteral("\r\n\r\n") +
                                  Tr(QStringLiteral("You have uncommitted local changes. Continue?|Commit edilmemis yerel degisiklikleriniz var. Devam edilsin mi?")));
}

// Replaces the documents in memory with the files on disk, so edits that were not exported are
// lost. The callback comes last and finds the new content.
void TFrameVersionControl::ReloadFromWorkspace()
{
    if (FGetProject)
        if (TIDEProject* project = FGetProject())
            ImportWorkspace(project, FWorkspace);
    if (FOnReloaded)
        FOnReloaded();
}

// Can also run on a folder that is already a repository: init is skipped and the rest is repeated.
void TFrameVersionControl::EnableGit()
{
    Guard([&] {
        if (!AppGitIsAvailable())
            throw EAppGitError(Tr(QStringLiteral("git was not found on PATH. Install Git for Windows.|PATH uzerinde git bulunamadi.")));
        // Comes before init because it also creates the folder.
        ExportProject();
        if (!HasGit())
            AppGitInit(FWorkspace);
        // Both ignore lists must be in place before staging, or files they name could end up in
        // the first commit.
        EnsureGitIgnore(FWorkspace);
        EnsureDebugJsonExcluded(FWorkspace);
        AppGitStageAll(FWorkspace);
        try {
            AppGitCommitStaged(FWorkspace, QStringLiteral("Initial Quorvel workspace"));
        } catch (const EAppGitError& e) {
            // A commit without changes is acceptable here and is recognised by its message in
            // lower case. Other errors are thrown again and shown by Guard, which also skips the
            // switch to the main page.
            const QString m = e.Message().toLower();
            if (!m.contains(QLatin1String("nothing to commit")) && !m.contains(QLatin1String("did not match any file")) &&
                !m.contains(QLatin1String("no changes added")))
                throw;
        }
        ShowMain(true);
        FLogRef = QStringLiteral("HEAD");
        RefreshAll();
    });
}

void TFrameVersionControl::Reveal()
{
    // An empty path is tested on its own first, then the folder must exist; before the first
    // export it may not.
    if (FWorkspace.isEmpty() || !QFileInfo(FWorkspace).isDir()) {
        Message(QStringLiteral("Workspace folder was not found.|Calisma klasoru bulunamadi."));
        return;
    }
    if (!ShellOpen::Open(QUrl::fromLocalFile(QFileInfo(FWorkspace).absoluteFilePath()).toString()))
        Message(QStringLiteral("Could not open File Explorer.|Dosya Gezgini acilamadi."));
}

// Commits the state in memory, not the state at the time of staging. If Main.pas was staged and
// then edited in the IDE, the export writes the edit and the file is staged again before the
// commit. Edits to files that are not staged stay out of it.
void TFrameVersionControl::CommitStaged()
{
    if (!RequireGit())
        return;
    Guard([&] {
        ExportProject();
        QVector<TAppGitFileChange> unstaged, staged;
        AppGitGetChanges(FWorkspace, unstaged, staged);
        // Checked after the export and shown at once, so the user sees the current files to choose
        // from.
        if (staged.isEmpty()) {
            Message(QStringLiteral("Stage at least one file before committing.|Commit icin en az bir dosyayi Stage edin."));
            ShowLocalChanges();
            return;
        }
        // Stage the fresh export of every staged file; a staged deletion has no file to add.
        for (const TAppGitFileChange& c : staged)
            if (c.Status != u'D')
                AppGitStageFile(FWorkspace, c.Path);
        AppGitCommitStaged(FWorkspace, FEdtCommitMsg->Text());
        // Reached just after a successful commit, so a failed one keeps the typed message.
        FEdtCommitMsg->SetText(QString());
        RefreshAll();
    });
}

// Needs no repository. The JSON is built from the exported folder instead of the project in
// memory, so what is uploaded matches the files on disk. Marker and tag are left to
// NotifyPublishSucceeded.
void TFrameVersionControl::PublishFromGit()
{
    Guard([&] {
        ExportProject();
        const QString json = WorkspaceUnitsJson(FWorkspace);
        if (FOnPublish)
            FOnPublish(json);
        AppToastService().Info(Tr(QStringLiteral("Uploading units to Quorvel…|Birimler Quorvel'ye yukleniyor…")));
    });
}

// Sends existing commits; the project is neither exported nor committed first. It has its own try
// block instead of Guard, so that the authentication hint can be added.
void TFrameVersionControl::PushCurrentBranch()
{
    if (!RequireGit())
        return;
    try {
        const QString remote = FSelectedRemote.isEmpty() ? QStringLiteral("origin") : FSelectedRemote;
        AppGitPush(FWorkspace, remote, AppGitCurrentBranch(FWorkspace));
        Message(QStringLiteral("Push completed.|Push tamamlandi."));
    } catch (const std::exception& e) {
        DialogService::ShowMessage(WithGitAuthHint(ErrorText(e)));
    }
}

void TFrameVersionControl::PullCurrentBranch()
{
    if (!RequireGit())
        return;
    try {
        // Also exports the project, so local edits are on disk where Git can see them before it
        // merges.
        if (!ConfirmIfDirty(QStringLiteral(
                "Pull may create merge conflicts with your local changes. Resolve conflicts in the workspace if needed.|Pull, yerel degisikliklerinizle birlestirme catismasi olusturabilir. Gerekirse calisma alaninda cozun.")))
            return;
        const QString remote = FSelectedRemote.isEmpty() ? QStringLiteral("origin") : FSelectedRemote;
        AppGitPull(FWorkspace, remote, AppGitCurrentBranch(FWorkspace));
        // Must follow the pull directly: an export in between would write the old state in memory
        // over the files just pulled.
        ReloadFromWorkspace();
        RefreshAll();
        Message(QStringLiteral("Pull completed; project reloaded.|Pull tamamlandi; proje yenilendi."));
    } catch (const std::exception& e) {
        DialogService::ShowMessage(WithGitAuthHint(ErrorText(e)));
    }
}

// Does not use ConfirmIfDirty, because that exports first and would overwrite the folder with the
// very state the user wants to replace.
void TFrameVersionControl::LoadLocalHead()
{
    if (!RequireGit())
        return;
    Guard([&] {
        if (!DialogService::Confirm(Tr(QStringLiteral(
                "Load local Git HEAD into the IDE? This replaces the Quorvel/API snapshot currently in memory.|Yerel Git HEAD IDE'ye yuklensin mi? Bellekteki Quorvel/API anligi degisir."))))
            return;
        if (AppGitHasChanges(FWorkspace) &&
            !DialogService::Confirm(Tr(QStringLiteral(
                "Working tree has uncommitted changes; those files will be loaded into the IDE.|Calisma agacinda commit edilmemis degisiklikler var; bunlar IDE'ye yuklenecek."))))
            return;
        const QString branch = AppGitCurrentBranch(FWorkspace);
        // Skipped when Git reports no branch name, in which case the files are loaded as they are.
        if (!branch.isEmpty())
            AppGitCheckout(FWorkspace, branch);
        ReloadFromWorkspace();
        RefreshAll();
        Message(QStringLiteral("IDE now shows local HEAD. Publish when you want this on Quorvel/API.|IDE simdi yerel HEAD'i gosteriyor. Quorvel/API icin Publish edin."));
    });
}

// Returns paths in list order. AStatus, if given, is appended to in step with them, so the same
// index fits both lists; the caller must pass it in empty.
QStringList TFrameVersionControl::PathsOf(TListBox* AList, bool ASelectedOnly, QList<QChar>* AStatus) const
{
    QStringList paths;
    for (int i = 0; i < AList->Count(); ++i) {
        TListBoxItem* item = AList->ListItems(i);
        if (ASelectedOnly && item != AList->Selected())
            continue;
        paths << item->TagString();
        // Turns the number set by ShowLocalChanges back into the status character.
        if (AStatus)
            *AStatus << QChar(char16_t(item->Tag()));
    }
    return paths;
}

// Stages the selected file, or the whole list when nothing is selected. It works on the files as
// they are on disk, without an export.
void TFrameVersionControl::StageSelected()
{
    if (!RequireGit())
        return;
    Guard([&] {
        // The paths are copied out before the loop, so they do not depend on the rows that
        // ShowLocalChanges clears afterwards.
        for (const QString& path : PathsOf(FListUnstaged, FListUnstaged->Selected() != nullptr))
            AppGitStageFile(FWorkspace, path);
        ShowLocalChanges();
    });
}

// The reverse of StageSelected, with the same rule for an empty selection.
void TFrameVersionControl::UnstageSelected()
{
    if (!RequireGit())
        return;
    Guard([&] {
        for (const QString& path : PathsOf(FListStaged, FListStaged->Selected() != nullptr))
            AppGitUnstageFile(FWorkspace, path);
        ShowLocalChanges();
    });
}

void TFrameVersionControl::DiscardSelected()
{
    if (!RequireGit())
        return;
    Guard([&] {
        // Collected before the question is asked, so the files that are discarded are the ones
        // chosen at the time of the click.
        QList<QChar> status;
        const QStringList paths = PathsOf(FListUnstaged, FListUnstaged->Selected() != nullptr, &status);
        if (!DialogService::Confirm(Tr(QStringLiteral(
                "Discard unstaged changes for the selected file(s)? This cannot be undone.|Secili dosya(lar)daki unstaged degisiklikler atilsin mi? Geri alinamaz."))))
            return;
        // A status of '?' marks an untracked file, which has no committed version to return to and
        // so is passed on as a separate case.
        for (int i = 0; i < paths.size(); ++i)
            AppGitDiscardFile(FWorkspace, paths[i], status[i] == u'?');
        ShowLocalChanges();
    });
}

// Commits pending work on the old branch, checks out the new one and loads its files. The import
// must come after the checkout and before another export, or the old branch's content would be
// written into the new one.
void TFrameVersionControl::SwitchBranch(const QString& AName)
{
    if (!RequireGit())
        return;
    Guard([&] {
        // Choosing the current branch ends here, before an export or a question.
        if (AName.compare(AppGitCurrentBranch(FWorkspace), Qt::CaseInsensitive) == 0)
            return;
        if (!ConfirmIfDirty(QStringLiteral(
                "Switching branch may lose or conflict with uncommitted work.|Dal degistirmek commit edilmemis isleri kaybettirebilir veya catistirabilir.")))
            return;
        // A failed save gives a warning and the checkout is still attempted, since the user has
        // already agreed to go on.
        try {
            AppGitStageAll(FWorkspace);
            AppGitCommitStaged(FWorkspace, QStringLiteral("Auto-save before checkout ") + AName);
        } catch (const Exception&) {
            AppToastService().Warning(Tr(QStringLiteral("Could not auto-save before checkout.|Checkout oncesi otomatik kayit yapilamadi.")));
        }
        AppGitCheckout(FWorkspace, AName);
        ReloadFromWorkspace();
        FLogRef = QStringLiteral("HEAD");
        RefreshAll();
    });
}
