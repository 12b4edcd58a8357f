// The Git page end to end, offscreen, on a real workspace and a bare remote.

#include "git_test_util.h"
#include "ide/model/appcontext.h"
#include "ide/model/project.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/svgicon.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"
#include "ide/model/workspacedir.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/workspace/versioncontrol.h"
#include "ide/workspace/workspaceio.h"
#include "platform/os/shellopen.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"
#include "platform/ui/treeview.h"

#include <QFileInfo>

namespace {

using gittest::Git;

// Answers the page's dialogs: records messages, answers questions from a list (Yes by default).
class TAnswerer : public TDialogAnswerer {
public:
    void ShowMessage(const QString& message) override { Messages << message; }
    TModalResult MessageDialog(const QString& message, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override
    {
        Questions << message;
        // takeFirst uses up one answer per question, in order; once the list is empty the default
        // Yes applies again.
        const bool yes = Answers.isEmpty() ? true : Answers.takeFirst();
        return yes ? mrYes : mrNo;
    }
    // False stands for a dialog the user cancelled, and the output string is left untouched.
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFile(const QString&, const QString&, QString&) override { return false; }
    QStringList Messages, Questions;
    QList<bool> Answers;
};

// Both ids come from the name: Main gets C-Main, which the publish test looks for in the JSON. A
// form also gets a D- id and a small form text, so the workspace holds a .pas and a .dfm file for
// it.
TIDEDocument* Unit(TIDEProject& p, const QString& name, TIDEUnitKind kind, const QString& code, const QString& module = kUnitModule)
{
    TIDEDocument* d = p.AddDocument();
    d->Name = name;
    d->Kind = kind;
    d->ModName = module;
    d->GuidCod = QStringLiteral("C-") + name;
    d->ContentCod().SetText(code);
    if (kind == ukForm) {
        d->GuidDes = QStringLiteral("D-") + name;
        d->ContentDes().SetText(QStringLiteral("object Form1: TForm1\r\nend\r\n"));
    }
    return d;
}

// Gives each test a fresh three-unit project, a workspace path under a temporary folder and a page
// whose callbacks only record: the published JSON is kept and reloads are counted. Git is not
// enabled yet; a test does that itself.
class GitPage : public ::testing::Test {
protected:
    // The context is reset before the firm and project are selected, so no selection from an
    // earlier test remains. Configure receives the folder but not the two ids; the context holds
    // those.
    void SetUp() override
    {
        gittest::Isolate();
        ResetAppContextForTesting();
        TAppFirm firm;
        firm.GUID = QStringLiteral("F");
        AppContext().SelectFirm(firm);
        TAppProject project;
        project.GUID = QStringLiteral("P");
        AppContext().SelectProject(project);
        // The former answerer is kept for TearDown, because answers dies with the fixture while
        // the dialog service goes on.
        previous = DialogService::SetAnswerer(&answers);
        // The toast service outlives a single test. Old entries would let a search in Toasts()
        // succeed on another test's message.
        AppToastService().ClearHistory();
        // Main is added first and is therefore document 0, the one the tests edit through
        // GetDocument(0).
        Unit(demo, QStringLiteral("Main"), ukCode, QStringLiteral("begin\r\nend.\r\n"), kMainModule)->IsOpen = true;
        Unit(demo, QStringLiteral("Form1"), ukForm, QStringLiteral("procedure A;\r\nbegin end;\r\n"));
        Unit(demo, QString::fromUtf8("Ürün Listesi"), ukCode, QStringLiteral("// list\r\n"));
        ws = ProjectWorkspaceDir(QStringLiteral("F"), QStringLiteral("P"));
        page.Configure(ws, QStringLiteral("Demo"), QString(), [this] { return &demo; }, [this](const QString& json) { published = json; },
                       [this] { ++reloads; });
    }
    // Both hooks are global and may point into this test: the answerer is a member of the fixture,
    // and an opener may capture a local variable.
    void TearDown() override
    {
        DialogService::SetAnswerer(previous);
        ShellOpen::SetOpener({});
    }
    QString ItemText(TListBox* list, int i) const { return list->ListItems(i)->Text(); }
    // Joins the whole history, so a test can look for one message without depending on how many
    // other toasts were raised.
    QString Toasts() const
    {
        QStringList all;
        for (const auto& t : AppToastService().History())
            all << t.Text;
        return all.join(u'\n');
    }

    // Order matters here: members are destroyed from the last to the first, so page goes before
    // demo, answers and the data folder that it uses.
    TempDataDir data;
    TAnswerer answers;
    TDialogAnswerer* previous = nullptr;
    TIDEProject demo;
    QString ws, published;
    int reloads = 0;
    TFrameVersionControl page;
};

// The steps build on one another in a single repository. Messages pile up and are checked by
// position: 0 and 1 are the two refused commits, 2 is the push and 3 is the pull, so an extra
// message in between would shift the later checks.
TEST_F(GitPage, EnableEditCommitPushPullAndPublish)
{
    EXPECT_EQ(ws, data.Path() + QStringLiteral("/workspaces/F_P"));
    EXPECT_TRUE(page.LytEnable()->Visible());
    EXPECT_FALSE(page.LytMain()->Visible());
    page.BtnEnable()->Click();
    ASSERT_TRUE(answers.Messages.isEmpty()) << answers.Messages.join(u'\n').toStdString();
    // The file name comes from the unit name with the space turned into an underscore and the
    // non-ASCII letters kept.
    for (const char* rel : {"project.json", "units/Main.pas", "units/Ürün_Listesi.pas", "forms/Form1.pas", "forms/Form1.dfm",
                            "README.md", ".gitignore"})
        EXPECT_TRUE(QFileInfo::exists(ws + u'/' + QString::fromUtf8(rel))) << rel;
    EXPECT_TRUE(ReadAll(ws + QStringLiteral("/README.md")).startsWith(QByteArray(kBom + "# Demo\r\n")));
    // Git reads info/exclude for this repository only and does not commit it, unlike .gitignore.
    EXPECT_TRUE(ReadAll(ws + QStringLiteral("/.git/info/exclude")).contains("/debug.json\n"));
    EXPECT_TRUE(page.LytMain()->Visible());
    // The branch name is read back because Git's default for a new repository depends on its
    // configuration and version.
    const QString branch = AppGitCurrentBranch(ws);
    ASSERT_EQ(page.ListCommits()->Count(), 1);
    const TAppGitCommit first = page.Commits().value(0);
    EXPECT_EQ(ItemText(page.ListCommits(), 0), QStringLiteral("[%1] Initial Quorvel workspace  |  Quorvel IDE  |  %2  |  %3")
                                                   .arg(branch, first.ShortSha, first.DateIso));
    EXPECT_EQ(Git(ws, {"log", "-1", "--format=%an <%ae>"}), QStringLiteral("Quorvel IDE <ide@quorvel.invalid>"));
    EXPECT_TRUE(page.LblPublished()->Text().startsWith(QStringLiteral("Quorvel (API): not published from Git yet · Local: ")));

    // Edit Main and save: the page shows it unstaged.
    demo.GetDocument(0)->ContentCod().SetText(QStringLiteral("begin\r\n  // edited\r\nend.\r\n"));
    // The edit lives only in the document until it is saved; Git can report a change only once the
    // file on disk differs.
    ASSERT_TRUE(page.SaveToWorkspace());
    EXPECT_TRUE(page.ViewLocalChanges());
    ASSERT_EQ(page.ListUnstaged()->Count(), 1);
    EXPECT_EQ(ItemText(page.ListUnstaged(), 0), QStringLiteral("M  units/Main.pas"));
    EXPECT_TRUE(page.MemoCommit()->Text().startsWith(QStringLiteral("Unstaged: 1  |  Staged: 0")));
    page.EdtCommitMsg()->SetText(QStringLiteral("Edit main"));
    page.BtnCommit()->Click(); // nothing staged yet
    EXPECT_EQ(answers.Messages.value(0), QStringLiteral("Stage at least one file before committing."));
    // The list holds a single row, so staging moves it across and the staged count becomes 1.
    page.BtnStage()->Click();
    EXPECT_EQ(page.ListStaged()->Count(), 1);
    page.EdtCommitMsg()->SetText(QString());
    page.BtnCommit()->Click();
    EXPECT_EQ(answers.Messages.value(1), QStringLiteral("Commit message is required"));
    EXPECT_EQ(page.ListStaged()->Count(), 1); // still staged
    page.EdtCommitMsg()->SetText(QStringLiteral("Edit main"));
    page.BtnCommit()->Click();
    // Still two messages: a commit that succeeds shows no dialog.
    ASSERT_EQ(answers.Messages.size(), 2) << answers.Messages.join(u'\n').toStdString();
    EXPECT_EQ(page.ListStaged()->Count(), 0); // the page stays on the staging view
    // Selecting the node fills the commit list, newest first, so row 0 is the commit just made.
    page.TreeRepo()->SetSelected(page.NodeAllCommits());
    ASSERT_GE(page.ListCommits()->Count(), 2);
    EXPECT_TRUE(ItemText(page.ListCommits(), 0).startsWith(QStringLiteral("[%1] Edit main").arg(branch)));

    // Push to a bare remote, pull what another clone pushed.
    const QString bare = data.Root() + QStringLiteral("/remote.git");
    // A bare repository in the temporary folder serves as the remote, so no network is needed.
    Git(data.Root(), {"init", "--bare", bare});
    AppGitAddRemote(ws, QStringLiteral("origin"), bare);
    page.PushCurrentBranch();
    EXPECT_EQ(answers.Messages.value(2), QStringLiteral("Push completed."));
    EXPECT_EQ(Git(bare, {"rev-parse", branch}), AppGitHeadSha(ws));
    const QString other = data.Root() + QStringLiteral("/other");
    Git(data.Root(), {"clone", bare, other});
    // Git refuses to commit without an identity, so the second clone gets one in its own
    // configuration.
    Git(other, {"config", "user.email", "o@x.invalid"});
    Git(other, {"config", "user.name", "Other"});
    WriteAll(other + QStringLiteral("/units/Main.pas"), QByteArray(kBom + "begin\r\n  // from the other clone\r\nend.\r\n"));
    Git(other, {"commit", "-am", "other"});
    Git(other, {"push"});
    page.PullCurrentBranch();
    EXPECT_EQ(answers.Messages.value(3), QStringLiteral("Pull completed; project reloaded.")) << answers.Messages.join(u'\n').toStdString();
    EXPECT_EQ(reloads, 1);
    // The reload callback only counts, so the new text in demo shows that the page itself read the
    // pulled files into the project.
    EXPECT_TRUE(demo.GetDocument(0)->ContentCod().Text().contains(QStringLiteral("from the other clone")));

    // Publish hands over the units JSON; the cloud's success tags HEAD here and in the remote.
    page.PublishFromGit();
    EXPECT_TRUE(published.startsWith(QStringLiteral("[{\"Param_GUID\":\"C-Main\"")));
    // Publishing has two halves: PublishFromGit only hands over the JSON, and the marker, the
    // stored record and the tag are written after this call. The test makes it in place of the
    // cloud's reply.
    page.NotifyPublishSucceeded();
    EXPECT_TRUE(Toasts().contains(QStringLiteral("Updated tag quorvel/published and pushed to remote."))) << Toasts().toStdString();
    // The suffix ^{commit} resolves the tag to its commit; for an annotated tag the plain name
    // would give the id of the tag object instead.
    EXPECT_EQ(Git(ws, {"rev-parse", "quorvel/published^{commit}"}), AppGitHeadSha(ws));
    EXPECT_EQ(Git(bare, {"rev-parse", "quorvel/published^{commit}"}), AppGitHeadSha(ws));
    TAppPublishMeta marker, stored;
    ASSERT_TRUE(ReadPublishMarker(ws, marker));
    EXPECT_EQ(marker.Sha, AppGitHeadSha(ws));
    // The same record is kept twice, as a marker file in the workspace and in the project store,
    // and the two must name the same commit.
    ASSERT_TRUE(AppProjectStore().TryLoadPublishMeta(QStringLiteral("F"), QStringLiteral("P"), stored));
    EXPECT_EQ(stored.Sha, marker.Sha);
    // Both parts of the label end in the same text, as HEAD has not moved since the publish.
    const QString local = branch + QStringLiteral(" @ ") + AppGitHeadShortSha(ws);
    EXPECT_EQ(page.LblPublished()->Text(), QStringLiteral("Quorvel (API): ") + local + QStringLiteral(" · tag quorvel/published · Local: ") + local);

    // With uncommitted changes neither the marker nor the tag moves.
    WriteAll(ws + QStringLiteral("/units/Main.pas"), "changed\n");
    // An empty commit moves HEAD but leaves the change to Main.pas uncommitted. Without it HEAD
    // would still equal the tag, and the last check could not tell a tag that stayed from one that
    // was moved.
    Git(ws, {"commit", "--allow-empty", "-m", "later"});
    page.NotifyPublishSucceeded();
    EXPECT_TRUE(Toasts().contains(QStringLiteral("Published to Quorvel, but the tag quorvel/published was not moved: the workspace has uncommitted changes. Commit, then publish again.")));
    ASSERT_TRUE(ReadPublishMarker(ws, marker));
    EXPECT_EQ(marker.Sha, stored.Sha);
    EXPECT_NE(Git(ws, {"rev-parse", "quorvel/published^{commit}"}), AppGitHeadSha(ws));
}

// Works through the branch dialog by keyboard, then the tree, then a discard. No answers are
// queued, so each question gets Yes.
TEST_F(GitPage, BranchDialogSwitchAndDiscard)
{
    page.EnableGit();
    const QString first = AppGitCurrentBranch(ws);
    page.OpenCreateBranch();
    TFrameCreateBranch* dlg = page.ModalCreateBranch();
    EXPECT_TRUE(page.OverlayVisible());
    quint16 esc = VirtualKeys::vkEscape;
    QChar ch;
    dlg->NameEdit()->OnKeyDown.Invoke(dlg->NameEdit(), esc, ch, TShiftState());
    // The handler takes the key by reference and sets it to 0 to mark it as used.
    EXPECT_EQ(esc, 0);
    EXPECT_FALSE(page.OverlayVisible());
    page.OpenCreateBranch();
    quint16 enter = VirtualKeys::vkReturn;
    dlg->NameEdit()->OnKeyDown.Invoke(dlg->NameEdit(), enter, ch, TShiftState()); // blank: stays open
    EXPECT_TRUE(page.OverlayVisible());
    // The blanks around the name are trimmed: the branch checked below is feature.
    dlg->NameEdit()->SetText(QStringLiteral(" feature "));
    // The variable is filled again because a handler may have set it to 0 in the call before.
    enter = VirtualKeys::vkReturn;
    dlg->NameEdit()->OnKeyDown.Invoke(dlg->NameEdit(), enter, ch, TShiftState());
    EXPECT_FALSE(page.OverlayVisible());
    EXPECT_EQ(AppGitCurrentBranch(ws), QStringLiteral("feature"));
    // The failed commit is only a toast and does not stop the branch from being created.
    EXPECT_TRUE(Toasts().contains(QStringLiteral("Could not commit before new branch."))); // nothing to commit
    // The tree lists both branches, the current one marked.
    QStringList branches;
    for (int i = 0; i < page.NodeBranches()->Count(); ++i)
        branches << page.NodeBranches()->Items(i)->Text();
    // Both lists are sorted, so the test does not depend on the order in which the tree shows the
    // branches.
    branches.sort();
    QStringList expected{first, QStringLiteral("feature *")};
    expected.sort();
    EXPECT_EQ(branches, expected);
    // No dialog is open now, so Escape is reported as not handled.
    EXPECT_TRUE(page.HandleEscape() == false);

    // Switch back by a double click on the other branch.
    for (int i = 0; i < page.NodeBranches()->Count(); ++i)
        if (page.TagOf(page.NodeBranches()->Items(i)) == QStringLiteral("branch:") + first)
            page.TreeRepo()->SetSelected(page.NodeBranches()->Items(i));
    // The double click acts on the selected node. The loop above finds it by its tag, which is the
    // plain branch name after "branch:", while the visible text may carry the star.
    page.TreeDoubleClicked();
    EXPECT_EQ(AppGitCurrentBranch(ws), first);
    EXPECT_GE(reloads, 1);

    // Discard an untracked file after Yes.
    WriteAll(ws + QStringLiteral("/scratch.txt"), "x\n");
    // Selecting the local changes node makes the page read the status again, which is how the file
    // written behind its back appears.
    page.TreeRepo()->SetSelected(page.NodeLocal());
    ASSERT_EQ(page.ListUnstaged()->Count(), 1);
    EXPECT_EQ(ItemText(page.ListUnstaged(), 0), QStringLiteral("?  scratch.txt"));
    // A row is selected explicitly, so the discard has this one file as its target.
    page.ListUnstaged()->SetItemIndex(0);
    page.BtnDiscard()->Click();
    // Git has no earlier content for an untracked file, so discarding it means deleting it.
    EXPECT_FALSE(QFileInfo::exists(ws + QStringLiteral("/scratch.txt")));
    EXPECT_EQ(page.MemoCommit()->Text().trimmed(), QStringLiteral("Working tree clean."));
    // Questions are recorded in their own list, so the confirmation does not count here and an
    // entry would be a real message.
    EXPECT_TRUE(answers.Messages.isEmpty()) << answers.Messages.join(u'\n').toStdString();
}

// Combines a deletion that is already staged with an edit that is not. The path of the deleted
// file no longer exists on disk, yet the commit has to include it.
TEST_F(GitPage, AStagedDeletionIsCommittedWithTheRest)
{
    page.EnableGit();
    WriteAll(ws + QStringLiteral("/notes.txt"), "n\n");
    Git(ws, {"add", "notes.txt"});
    Git(ws, {"commit", "-m", "notes"});
    // git rm takes the file out of both the index and the working folder, so the deletion is
    // staged before the page does anything.
    Git(ws, {"rm", "-q", "notes.txt"});
    demo.GetDocument(0)->ContentCod().SetText(QStringLiteral("begin\r\n  // second\r\nend.\r\n"));
    page.SaveToWorkspace();
    // With no row selected StageSelected takes the unstaged files as a whole; the clean state
    // checked at the end depends on that.
    page.ListUnstaged()->SetItemIndex(-1);
    page.StageSelected();
    page.EdtCommitMsg()->SetText(QStringLiteral("Drop notes"));
    page.CommitStaged();
    EXPECT_TRUE(answers.Messages.isEmpty()) << answers.Messages.join(u'\n').toStdString();
    EXPECT_EQ(AppGitLog(ws, QString(), 1).value(0).Subject, QStringLiteral("Drop notes"));
    // No changes left means the commit took both the deletion and the edit to Main.
    EXPECT_FALSE(AppGitHasChanges(ws));
}

TEST_F(GitPage, WithoutGitOnPathAndRevealAndTheStoreFallback)
{
    const QByteArray path = qgetenv("PATH");
    // An empty PATH hides git from this process. It is restored right after the call, because the
    // rest of the test needs git.
    qputenv("PATH", "");
    page.EnableGit();
    qputenv("PATH", path);
    EXPECT_EQ(answers.Messages.value(0), QStringLiteral("git was not found on PATH. Install Git for Windows."));
    // A failed enable must not leave a half-made repository behind.
    EXPECT_FALSE(QFileInfo::exists(ws + QStringLiteral("/.git")));
    page.Reveal();
    EXPECT_EQ(answers.Messages.value(1), QStringLiteral("Workspace folder was not found."));
    // The same page works once PATH is back, so the earlier failure is not remembered.
    page.EnableGit();
    QUrl opened;
    // Replaces the call to the desktop and notes the address. The returned value tells Reveal
    // whether the folder opened; the opener below returns false to bring up the error message.
    ShellOpen::SetOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    page.Reveal();
    EXPECT_EQ(opened.toLocalFile(), QFileInfo(ws).absoluteFilePath());
    ShellOpen::SetOpener([](const QUrl&) { return false; });
    page.Reveal();
    EXPECT_EQ(answers.Messages.value(2), QStringLiteral("Could not open File Explorer."));
    // No remote: the local tag moves and the info toast says so; the marker deleted, the store answers.
    page.NotifyPublishSucceeded();
    EXPECT_TRUE(Toasts().contains(QStringLiteral("Updated local tag quorvel/published (no remote configured).")));
    QFile::remove(ws + QStringLiteral("/.quorvel-publish.json"));
    // The marker was deleted directly on disk, so the page has to be told to look again before its
    // label is checked.
    page.RefreshPublishStatus();
    EXPECT_TRUE(page.LblPublished()->Text().startsWith(QStringLiteral("Quorvel (API): ") + AppGitCurrentBranch(ws) + QStringLiteral(" @ ")));
}

// Applies both theme kinds to one page in turn, so the second pass also shows that the colours of
// the first are replaced, and ends by removing the theme.
TEST_F(GitPage, ThemePaintsThePageAndItsIcons)
{
    // Without a theme the icons are dark on the neutral buttons, white on the primary ones.
    EXPECT_EQ(GetControlIcon(page.BtnRefresh())->OverrideColor(), 0xFF141A24u);
    EXPECT_EQ(GetControlIcon(page.BtnEnable())->OverrideColor(), 0xFFFFFFFFu);
    // This width already includes the room for the icon. It is the reference for later checks,
    // since setting strings or a theme handles the icons again and must not add that room twice.
    const float reveal = page.BtnReveal()->Width();
    page.ApplyStrings(); // icons again: no second widening
    EXPECT_EQ(page.BtnReveal()->Width(), reveal);
    for (const TIDEThemeKind kind : {tkLight, tkDark}) {
        SCOPED_TRACE(int(kind));
        TIDETheme theme;
        theme.SetKind(kind);
        page.ApplyTheme(&theme);
        EXPECT_EQ(page.RectBg()->Fill()->Color(), theme.Background());
        // The Primary flag decides the expected colours: a primary button has the accent fill with
        // white text and icon, any other the panel fill with the theme's text colour. Of these
        // nine only Enable and Commit are primary.
        const struct {
            TKitButton* Button;
            const char* Icon;
            bool Primary;
        } kButtons[] = {{page.BtnEnable(), "code-branch", true},   {page.BtnCommit(), "code-commit", true},
                        {page.BtnRefresh(), "rotate", false},      {page.BtnReveal(), "folder-open", false},
                        {page.BtnPush(), "cloud-arrow-up", false}, {page.BtnPull(), "cloud-arrow-down", false},
                        {page.BtnStage(), "plus", false},          {page.BtnUnstage(), "minus", false},
                        {page.BtnDiscard(), "trash", false}};
        for (const auto& k : kButtons) {
            SCOPED_TRACE(k.Icon);
            TIDESvgIcon* icon = GetControlIcon(k.Button);
            // Stops the test here if the icon is missing, as the next lines use the pointer.
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->Source(), LoadIconSvg(QString::fromLatin1(k.Icon)));
            EXPECT_EQ(icon->Align(), TAlignLayout::Left);
            EXPECT_EQ(icon->OverrideColor(), k.Primary ? 0xFFFFFFFFu : theme.Text());
            // The button's role is stored in its TagFloat, and the fill and font colours below
            // must agree with it.
            EXPECT_EQ(ButtonTagIsPrimary(k.Button->TagFloat()), k.Primary);
            EXPECT_EQ(k.Button->CurrentFill(), k.Primary ? theme.Accent() : theme.Panel());
            EXPECT_EQ(k.Button->CurrentFontColor(), k.Primary ? 0xFFFFFFFFu : theme.Text());
            EXPECT_EQ(k.Button->Cursor(), crHandPoint);
        }
        // The action bar's tool buttons keep the page's margins.
        EXPECT_EQ(page.BtnPush()->Margins()->Top(), 6);
        EXPECT_EQ(page.BtnPush()->Margins()->Right(), 0);
        // These two buttons carry text only, and theming must not give them an icon.
        EXPECT_EQ(GetControlIcon(page.BtnPublish()), nullptr);
        EXPECT_EQ(GetControlIcon(page.BtnLoadLocal()), nullptr);
        EXPECT_EQ(page.LblPublished()->FontColor(), theme.TextMuted());
        EXPECT_EQ(page.BtnReveal()->Width(), reveal);
    }
    // A null theme is allowed and brings back the dark icon colour seen at the start.
    page.ApplyTheme(nullptr);
    EXPECT_EQ(page.Theme(), nullptr);
    EXPECT_EQ(GetControlIcon(page.BtnRefresh())->OverrideColor(), 0xFF141A24u);
}

// Checks real pixels rather than properties, so it also covers the layout and painting of a page
// placed inside a form.
TEST_F(GitPage, EnableGitShowsAsThePrimaryButtonOnScreen)
{
    TIDETheme theme;
    // The theme is declared before the form and therefore outlives it and the page shown in it.
    TForm form;
    form.SetBounds(0, 0, 900, 600);
    auto* shown = new TFrameVersionControl(&form);
    shown->SetParent(&form);
    shown->SetAlign(TAlignLayout::Client);
    // The folder does not exist, so the page has no repository and offers the enable button. The
    // publish and reload callbacks stay empty because this test triggers neither.
    shown->Configure(data.Root() + QStringLiteral("/nowhere"), QStringLiteral("X"), QString(), [this] { return &demo; }, {}, {});
    shown->ApplyTheme(&theme);
    form.Show();
    const QImage shot = form.MakeScreenshot();
    ASSERT_FALSE(shot.isNull());
    // The rectangle is read after the form has been shown, so it matches the layout in the
    // picture. Its coordinates serve directly as pixel positions.
    const QRectF r = shown->BtnEnable()->AbsoluteRect();
    // Inside the button, left of its icon and caption; the page around it in the background colour.
    EXPECT_EQ(TAlphaColor(shot.pixel(int(r.left() + 3), int(r.center().y()))), theme.Accent());
    EXPECT_EQ(TAlphaColor(shot.pixel(int(r.left() - 20), int(r.center().y()))), theme.Background());
}

TEST_F(GitPage, TheTreePopupsOpenTheirDialogs)
{
    page.EnableGit();
    ASSERT_TRUE(page.IsGitEnabled());
    // No menu on the local changes or the commits.
    page.TreeRightClicked(page.NodeLocal(), 4, 4);
    page.TreeRightClicked(page.NodeAllCommits(), 4, 4);
    // A null node stands for a click beside the nodes and must be accepted without opening a menu.
    page.TreeRightClicked(nullptr, 4, 4);
    EXPECT_FALSE(page.PopupBranches()->IsOpen());
    EXPECT_FALSE(page.PopupRemotes()->IsOpen());
    // A branch (a child of the branches root) opens the branch menu and selects it.
    ASSERT_GE(page.NodeBranches()->Count(), 1);
    TTreeViewItem* branch = page.NodeBranches()->Items(0);
    page.TreeRightClicked(branch, 4, 4);
    EXPECT_TRUE(page.PopupBranches()->IsOpen());
    // The right click also moves the selection, so a menu command works on the node under the
    // pointer and not on an earlier one.
    EXPECT_EQ(page.TreeRepo()->Selected(), branch);
    ASSERT_EQ(page.PopupBranches()->ItemsCount(), 1);
    EXPECT_EQ(page.PopupBranches()->Items(0)->Text(), QStringLiteral("Create branch"));
    page.PopupBranches()->CloseMenu();
    // The item is clicked from code, which works with the menu already closed; closing it first
    // keeps the later IsOpen checks meaningful.
    page.PopupBranches()->Items(0)->Click();
    EXPECT_TRUE(page.ModalCreateBranch()->Visible());
    EXPECT_TRUE(ButtonTagIsPrimary(page.ModalCreateBranch()->CreateButton()->TagFloat()));
    // The dialogs hold no theme: the presets' light look.
    EXPECT_EQ(page.ModalCreateBranch()->CreateButton()->CurrentFill(), 0xFF1F61B0u);
    EXPECT_EQ(page.ModalCreateBranch()->CancelButton()->CurrentFill(), 0xFFFFFFFFu);
    EXPECT_FALSE(ButtonTagIsPrimary(page.ModalCreateBranch()->CancelButton()->TagFloat()));
    // True means Escape was used to close the branch dialog, which clears the way for the remote
    // dialog.
    EXPECT_TRUE(page.HandleEscape());
    // The remotes root opens the remote menu, whose item opens the remote dialog.
    page.TreeRightClicked(page.NodeRemotes(), 4, 4);
    EXPECT_TRUE(page.PopupRemotes()->IsOpen());
    ASSERT_EQ(page.PopupRemotes()->ItemsCount(), 1);
    EXPECT_EQ(page.PopupRemotes()->Items(0)->Text(), QStringLiteral("Create remote"));
    page.PopupRemotes()->CloseMenu();
    page.PopupRemotes()->Items(0)->Click();
    TFrameCreateRemote* remote = page.ModalCreateRemote();
    ASSERT_TRUE(remote->Visible());
    const QString bare = data.Root() + QStringLiteral("/remote.git");
    Git(data.Root(), {"init", "--bare", bare});
    remote->NameEdit()->SetText(QStringLiteral("origin"));
    // Git accepts a local path as the address of a remote, so the bare repository's folder is
    // enough.
    remote->UrlEdit()->SetText(bare);
    remote->CreateButton()->Click();
    EXPECT_FALSE(remote->Visible());
    // The new remote shows up in the tree without a refresh from the test.
    ASSERT_EQ(page.NodeRemotes()->Count(), 1);
    // A remote node opens the remote menu too.
    page.TreeRightClicked(page.NodeRemotes()->Items(0), 4, 4);
    EXPECT_TRUE(page.PopupRemotes()->IsOpen());
    page.PopupRemotes()->CloseMenu();
    // The right click selected the node, and the page takes the remote's name from it.
    EXPECT_EQ(page.SelectedRemote(), QStringLiteral("origin"));
    // This also sets the starting point for the last check: no message so far, so exactly one must
    // come from the page below.
    EXPECT_TRUE(answers.Messages.isEmpty()) << answers.Messages.join(u'\n').toStdString();

    // Without Git the menu items only say so.
    TFrameVersionControl bare2;
    // A second page on a folder that does not exist. It reports to the same answerer, since that
    // is set for the whole process.
    bare2.Configure(data.Root() + QStringLiteral("/nowhere"), QStringLiteral("X"), QString(), [this] { return &demo; }, {}, {});
    bare2.OpenCreateBranch();
    EXPECT_FALSE(bare2.ModalCreateBranch()->Visible());
    EXPECT_EQ(answers.Messages.size(), 1);
}

} // namespace
