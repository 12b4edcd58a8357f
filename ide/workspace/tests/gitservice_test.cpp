// The git service on real repositories and a bare remote.

#include "git_test_util.h"

#include <QFileInfo>

#include <chrono>

namespace {

using gittest::Git;
using gittest::Repo;

QString Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EAppGitError& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

TEST_F(Repo, InitCommitLogAndHead)
{
    EXPECT_TRUE(AppGitIsAvailable());
    EXPECT_FALSE(AppGitIsRepository(work));
    AppGitInit(work);
    EXPECT_TRUE(AppGitIsRepository(work));
    EXPECT_EQ(Git(work, {"config", "user.email"}), QStringLiteral("ide@quorvel.invalid"));
    // No commit yet: the log and the head raise git's message.
    EXPECT_NE(Message([&] { AppGitLog(work, QString(), 0); }), QStringLiteral("(no error)"));
    EXPECT_NE(Message([&] { AppGitHeadShortSha(work); }), QStringLiteral("(no error)"));
    Write(QStringLiteral("a.txt"), "a\n");
    AppGitStageAll(work);
    EXPECT_EQ(Message([&] { AppGitCommitStaged(work, QStringLiteral("  ")); }), QStringLiteral("Commit message is required"));
    AppGitCommitStaged(work, QStringLiteral("  \"Quoted\" first  "));
    const auto log = AppGitLog(work, QString(), 0);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].Subject, QStringLiteral("\"Quoted\" first"));
    EXPECT_EQ(log[0].AuthorName, QStringLiteral("Quorvel IDE"));
    EXPECT_EQ(log[0].AuthorEmail, QStringLiteral("ide@quorvel.invalid"));
    EXPECT_EQ(log[0].Sha, AppGitHeadSha(work));
    EXPECT_EQ(log[0].ShortSha, AppGitHeadShortSha(work));
    EXPECT_EQ(log[0].Sha.size(), 40);
    EXPECT_FALSE(AppGitCurrentBranch(work).isEmpty());
    EXPECT_EQ(AppGitListBranches(work), QStringList{AppGitCurrentBranch(work)});
    EXPECT_FALSE(AppGitHasChanges(work));
    EXPECT_EQ(AppGitDiffAll(work), QString());
}

TEST_F(Repo, ChangesStageUnstageDiscardAndDiff)
{
    InitWithCommit();
    Write(QStringLiteral("a.txt"), "a2\n");
    Write(QString::fromUtf8("ğ x.txt"), "new\n");
    Write(QStringLiteral(":!x"), "odd\n");
    QVector<TAppGitFileChange> unstaged, staged;
    AppGitGetChanges(work, unstaged, staged);
    ASSERT_EQ(unstaged.size(), 3);
    EXPECT_TRUE(staged.isEmpty());
    QStringList names;
    for (const auto& c : unstaged)
        names << c.Path + u':' + c.Status;
    names.sort();
    EXPECT_EQ(names, QStringList({":!x:?", "a.txt:M", QString::fromUtf8("ğ x.txt:?")}));
    EXPECT_TRUE(AppGitDiffAll(work).startsWith(QStringLiteral("--- unstaged ---\r\ndiff --git")));

    AppGitStageFile(work, QStringLiteral("a.txt"));
    AppGitGetChanges(work, unstaged, staged);
    ASSERT_EQ(staged.size(), 1);
    EXPECT_EQ(staged[0].Path, QStringLiteral("a.txt"));
    const QString diff = AppGitDiffAll(work);
    EXPECT_TRUE(diff.startsWith(QStringLiteral("--- staged ---\r\n"))) << diff.toStdString();
    EXPECT_TRUE(AppGitDiffStagedFile(work, QStringLiteral("a.txt")).contains(QStringLiteral("+a2")));
    EXPECT_EQ(AppGitDiffFile(work, QStringLiteral(" ")), QString());
    AppGitUnstageFile(work, QStringLiteral("a.txt"));
    AppGitGetChanges(work, unstaged, staged);
    EXPECT_TRUE(staged.isEmpty());

    // Literal pathspecs: discarding the file ":!x" removes that file and nothing else.
    AppGitDiscardFile(work, QStringLiteral(":!x"), true);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral(":!x"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QString::fromUtf8("ğ x.txt"))));
    AppGitDiscardFile(work, QString::fromUtf8("ğ x.txt"), true);
    AppGitDiscardFile(work, QStringLiteral("a.txt"), false);
    EXPECT_EQ(ReadAll(Path(QStringLiteral("a.txt"))), QByteArray("a\n"));
    EXPECT_FALSE(AppGitHasChanges(work));
    for (auto f : std::initializer_list<std::function<void()>>{
             [&] { AppGitStageFile(work, QString()); }, [&] { AppGitUnstageFile(work, QStringLiteral(" ")); },
             [&] { AppGitDiscardFile(work, QString(), false); }})
        EXPECT_EQ(Message(f), QStringLiteral("Path is required"));
}

TEST_F(Repo, BranchesAndCheckout)
{
    InitWithCommit();
    const QString first = AppGitCurrentBranch(work);
    EXPECT_EQ(Message([&] { AppGitCreateBranch(work, QStringLiteral(" ")); }), QStringLiteral("Branch name is required"));
    AppGitCreateBranch(work, QStringLiteral(" dev "));
    EXPECT_EQ(AppGitCurrentBranch(work), QStringLiteral("dev"));
    QStringList branches = AppGitListBranches(work);
    branches.sort();
    QStringList expected{QStringLiteral("dev"), first};
    expected.sort();
    EXPECT_EQ(branches, expected);
    // A file named like the branch is never what checkout switches to.
    Write(first, "a file named like the branch\n");
    QList<QStringList> runs;
    AppGitSetRunObserver([&](const QString& folder, const QStringList& args) {
        EXPECT_EQ(folder, work);
        runs << args;
    });
    AppGitCheckout(work, first);
    AppGitSetRunObserver({});
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], (QStringList{QStringLiteral("checkout"), first, QStringLiteral("--")}));
    EXPECT_EQ(AppGitCurrentBranch(work), first);
    EXPECT_EQ(runs.size(), 1); // the observer is gone
    // Detached: no current branch, and the detached head is not listed.
    Git(work, {"checkout", "--detach"});
    EXPECT_EQ(AppGitCurrentBranch(work), QString());
    EXPECT_EQ(AppGitListBranches(work).size(), 2);
    EXPECT_FALSE(AppGitHasUpstream(work, QString()));
}

TEST_F(Repo, NamesThatLookLikeOptionsAreRefusedBeforeGitRuns)
{
    InitWithCommit();
    const std::pair<std::function<void()>, QString> cases[] = {
        {[&] { AppGitCreateBranch(work, QStringLiteral("--orphan")); }, "Invalid branch name: --orphan"},
        {[&] { AppGitCheckout(work, QStringLiteral("-f")); }, "Invalid branch name: -f"},
        {[&] { AppGitPush(work, QStringLiteral("origin"), QStringLiteral("--mirror")); }, "Invalid branch name: --mirror"},
        {[&] { AppGitPush(work, QStringLiteral("--receive-pack=x"), QString()); }, "Invalid remote name: --receive-pack=x"},
        {[&] { AppGitPull(work, QStringLiteral("--upload-pack=touch x"), QString()); }, "Invalid remote name: --upload-pack=touch x"},
        {[&] { AppGitLog(work, QStringLiteral("--output=x"), 1); }, "Invalid reference: --output=x"},
        {[&] { AppGitShowCommit(work, QStringLiteral("--output=x")); }, "Invalid reference: --output=x"},
        {[&] { AppGitShowNameStatus(work, QStringLiteral("-p")); }, "Invalid reference: -p"},
        {[&] { AppGitTagHead(work, QStringLiteral("-d"), QString()); }, "Invalid tag name: -d"},
        {[&] { AppGitPushTag(work, QStringLiteral("r"), QStringLiteral("-x")); }, "Invalid tag name: -x"},
        {[&] { AppGitAddRemote(work, QStringLiteral("-x"), QStringLiteral("/tmp/r")); }, "Invalid remote name: -x"},
        {[&] { AppGitTagHead(work, QStringLiteral(" "), QString()); }, "Tag name is required"},
        {[&] { AppGitAddRemote(work, QStringLiteral("r"), QStringLiteral(" ")); }, "Remote name and URL are required"},
        {[&] { AppGitPushTag(work, QString(), QString()); }, "No remote configured"},
    };
    int started = 0;
    AppGitSetRunObserver([&](const QString&, const QStringList& args) {
        if (args.value(0) != QLatin1String("remote")) // the push tag case looks up the remotes first
            ++started;
    });
    for (const auto& [f, message] : cases)
        EXPECT_EQ(Message(f), message);
    AppGitSetRunObserver({});
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("x"))));
}

TEST(GitRemoteUrl, CredentialsAndTransportsAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://github.com/a/b.git", ""},
        {"git@github.com:a/b.git", ""},
        {"ssh://git@host/r.git", ""},
        {"/srv/repos/r.git", ""},
        {"file:///srv/r.git", ""},
        {"https://token@github.com/a/b.git", "Remote URL must not contain a password or token"},
        {"https://me:pw@github.com/a/b.git", "Remote URL must not contain a password or token"},
        {"ssh://git:pw@host/r.git", "Remote URL must not contain a password or token"},
        {"-uhttps://x", "Unsupported remote URL: -uhttps://x"},
        {"ext::sh -c touch% x", "Unsupported remote URL: ext::sh -c touch% x"},
        {"fd::3", "Unsupported remote URL: fd::3"},
        {"ext::https://u:p@h/", "Unsupported remote URL: ext::https://***@h/"},
    };
    for (const auto& [url, message] : cases)
        EXPECT_EQ(Message([&] { AppGitCheckRemoteUrl(QString::fromUtf8(url)); }),
                  *message ? QString::fromUtf8(message) : QStringLiteral("(no error)"))
            << url;
}

TEST_F(Repo, PushPullAndTheTagAgainstABareRemote)
{
    InitWithCommit();
    const QString bare = root.path() + QStringLiteral("/remote.git");
    Git(root.path(), {"init", "--bare", bare});
    EXPECT_EQ(AppGitListRemotes(work), QStringList());
    AppGitAddRemote(work, QStringLiteral(" origin "), bare);
    EXPECT_EQ(AppGitDefaultRemote(work), QStringLiteral("origin"));
    const QString branch = AppGitCurrentBranch(work);
    EXPECT_FALSE(AppGitHasUpstream(work, branch));
    QList<QStringList> pushes;
    AppGitSetRunObserver([&](const QString& folder, const QStringList& args) {
        if (folder == work && args.value(0) == QLatin1String("push"))
            pushes << args;
    });
    AppGitPush(work, QString(), QString()); // first push sets the upstream
    EXPECT_TRUE(AppGitHasUpstream(work, branch));
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0], (QStringList{QStringLiteral("push"), QStringLiteral("-u"), QStringLiteral("origin"), branch}));
    EXPECT_EQ(Git(bare, {"rev-parse", branch}), AppGitHeadSha(work));

    // Another clone pushes; pull brings its commit here.
    const QString other = root.path() + QStringLiteral("/other");
    Git(root.path(), {"clone", bare, other});
    Git(other, {"config", "user.email", "o@x.invalid"});
    Git(other, {"config", "user.name", "Other"});
    WriteAll(other + QStringLiteral("/b.txt"), "b\n");
    Git(other, {"add", "-A"});
    Git(other, {"commit", "-m", "from other"});
    Git(other, {"push"});
    AppGitPull(work, QString(), QString());
    EXPECT_EQ(ReadAll(Path(QStringLiteral("b.txt"))), QByteArray("b\n"));
    EXPECT_EQ(AppGitLog(work, QString(), 1).value(0).Subject, QStringLiteral("from other"));

    Write(QStringLiteral("a.txt"), "a3\n");
    AppGitStageAll(work);
    AppGitCommitStaged(work, QStringLiteral("third"));
    AppGitPush(work, QStringLiteral("origin"), branch); // with an upstream: no "-u"
    AppGitSetRunObserver({});
    ASSERT_EQ(pushes.size(), 2);
    EXPECT_FALSE(pushes[1].contains(QStringLiteral("-u")));
    EXPECT_EQ(Git(bare, {"rev-parse", branch}), AppGitHeadSha(work));

    AppGitTagHead(work, kGitPublishTag, QString());
    AppGitPushTag(work, QString(), QString());
    EXPECT_EQ(Git(bare, {"rev-parse", kGitPublishTag + QStringLiteral("^{commit}")}), AppGitHeadSha(work));
    EXPECT_EQ(Git(work, {"cat-file", "-t", kGitPublishTag}), QStringLiteral("tag")); // annotated
    EXPECT_TRUE(Git(work, {"tag", "-n1"}).contains(QStringLiteral("Published to Quorvel")));
    EXPECT_TRUE(AppGitShowCommit(work, AppGitHeadSha(work)).contains(QStringLiteral("third")));
    EXPECT_EQ(AppGitShowNameStatus(work, AppGitHeadSha(work)), QStringLiteral("M\ta.txt"));
}

TEST_F(Repo, EveryRunIsNonInteractiveAndEnglish)
{
    InitWithCommit();
    Git(work, {"config", "alias.envdump", "!env; read x; echo read=$?"});
    qputenv("LANGUAGE", "tr");
    const TAppGitResult r = AppGitRun(work, {"envdump"});
    qunsetenv("LANGUAGE");
    ASSERT_TRUE(r.Ok()) << r.Output.toStdString();
    for (const char* line : {"GIT_TERMINAL_PROMPT=0", "SSH_ASKPASS_REQUIRE=never", "GCM_INTERACTIVE=never", "LC_ALL=C.UTF-8",
                             "GIT_LITERAL_PATHSPECS=1", "GIT_CONFIG_KEY_0=transfer.credentialsInUrl",
                             "GIT_CONFIG_VALUE_0=die", "read=1"})
        EXPECT_TRUE(r.Output.split(u'\n').contains(QString::fromLatin1(line))) << line;
    EXPECT_FALSE(r.Output.contains(QStringLiteral("LANGUAGE=")));
}

TEST_F(Repo, TimeOutMissingFolderAndMissingGit)
{
    InitWithCommit();
    Git(work, {"config", "alias.slow", "!echo started; sleep 30"});
    const auto t0 = std::chrono::steady_clock::now();
    const TAppGitResult r = AppGitRun(work, {"slow"}, 10); // raised to the 1000 ms floor
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.ExitCode, -1);
    EXPECT_EQ(r.Output, QStringLiteral("started\r\nGit command timed out"));
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 10000);

    EXPECT_EQ(Message([&] { AppGitRun(work + QStringLiteral("/nope"), {"status"}); }),
              QStringLiteral("Workspace folder does not exist: ") + work + QStringLiteral("/nope"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "");
    const TAppGitResult none = AppGitRun(work, {"status"});
    const bool available = AppGitIsAvailable();
    const QString raised = Message([&] { AppGitStatusPorcelain(work); });
    qputenv("PATH", path);
    EXPECT_EQ(none.ExitCode, -1);
    EXPECT_EQ(none.Output, QStringLiteral("Failed to start git. Is git installed and on PATH?"));
    EXPECT_FALSE(available);
    EXPECT_EQ(raised, QStringLiteral("Failed to start git. Is git installed and on PATH?"));
}

TEST_F(Repo, AnArgumentWithABlankAndATrailingBackslashReachesGitUnchanged)
{
    InitWithCommit();
    const QString name = QStringLiteral("dir x\\");
    Write(name, "x\n");
    AppGitStageFile(work, name);
    QVector<TAppGitFileChange> unstaged, staged;
    AppGitGetChanges(work, unstaged, staged);
    ASSERT_EQ(staged.size(), 1);
    EXPECT_EQ(staged[0].Path, name);
}

} // namespace
