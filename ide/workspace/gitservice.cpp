/*
 * Runs the git program for the IDE and hands back its text, parsed lists or an exception. Each
 * operation builds an argument list that ends up in AppGitRun, which checks the folder, informs
 * the observer, runs the process and packs its output. Checked wraps that call and turns an
 * unsuccessful result into EAppGitError carrying git's text; operations for which a failure is an
 * ordinary answer, or which have a second way to try, call AppGitRun directly. Names are trimmed
 * and tested before they reach git. The shared state is the observer and the process options, each
 * held in a function-local static.
 */
#include "ide/workspace/gitservice.h"

#include "platform/os/childprocess.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kGit = QStringLiteral("git");

// Only the right end is cut: the output of "status --porcelain" may begin with a blank that is the
// first file's index letter.
QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= 0x20)
        --n;
    return s.left(n);
}

// A function-local static is built at first use, so the observer can be set without regard to the
// order in which other globals are initialised.
TAppGitRunObserver& RunObserver()
{
    static TAppGitRunObserver observer;
    return observer;
}

const TProcessOptions& GitOptions()
{
    // Built once, by the first caller; later runs share the same constant object.
    static const TProcessOptions options = [] {
        TProcessOptions o;
        o.stdinNull = true;
        // Gettext ranks LANGUAGE above LC_ALL when it picks the language of messages. Left in
        // place it could bring translated texts, which the English phrases sought in
        // AppGitIsAuthError would not match.
        o.removeEnv << QStringLiteral("LANGUAGE");
        // The GIT_CONFIG_ variables set below belong together: the count tells git how many
        // numbered key and value pairs to read, so a second setting needs KEY_1, VALUE_1 and a
        // count of 2.
        auto set = [&](const char* name, const char* value) {
            o.setEnv << qMakePair(QString::fromLatin1(name), QString::fromLatin1(value));
        };
        set("GIT_TERMINAL_PROMPT", "0");
        set("SSH_ASKPASS_REQUIRE", "never");
        set("GCM_INTERACTIVE", "never");
        set("LC_ALL", "C.UTF-8");
        set("GIT_LITERAL_PATHSPECS", "1");
        set("GIT_CONFIG_COUNT", "1");
        set("GIT_CONFIG_KEY_0", "transfer.credentialsInUrl");
        set("GIT_CONFIG_VALUE_0", "die");
        return o;
    }();
    return options;
}

// A git that did not start or ran out of time has exit code -1, so it throws here as well, with
// the message AppGitRun wrote.
TAppGitResult Checked(const QString& AFolder, const QStringList& AArgs, int ATimeoutMs = kGitTimeoutMs)
{
    TAppGitResult r = AppGitRun(AFolder, AArgs, ATimeoutMs);
    if (!r.Ok())
        throw EAppGitError(r.Output);
    return r;
}

// Trimming serves the test only. Callers pass the path on as given, so a file name with blanks at
// its ends stays intact.
void RequirePath(const QString& APath)
{
    if (APath.trimmed().isEmpty())
        throw EAppGitError(QStringLiteral("Path is required"));
}

// Names that git would read as an option are refused before git runs.
void CheckName(const QString& AName, const char* AMessage)
{
    // Callers trim the name first, so a dash behind leading blanks is caught too. AMessage must
    // contain %1 for the name.
    if (AName.startsWith(u'-'))
        throw EAppGitError(QString::fromLatin1(AMessage).arg(AName));
}

void CheckBranch(const QString& AName) { CheckName(AName, "Invalid branch name: %1"); }
void CheckReference(const QString& AName) { CheckName(AName, "Invalid reference: %1"); }
void CheckRemote(const QString& AName) { CheckName(AName, "Invalid remote name: %1"); }
void CheckTag(const QString& AName) { CheckName(AName, "Invalid tag name: %1"); }

} // namespace

const TProcessOptions& AppGitProcessOptions()
{
    return GitOptions();
}

void AppGitSetRunObserver(TAppGitRunObserver AObserver)
{
    RunObserver() = std::move(AObserver);
}

TAppGitResult AppGitRun(const QString& AFolder, const QStringList& AArgs, int ATimeoutMs)
{
    TAppGitResult result;
    // An empty folder passes this test and goes to the process call as it is; only a named folder
    // that is missing or no directory raises.
    if (!AFolder.isEmpty() && !QFileInfo(AFolder).isDir())
        throw EAppGitError(QStringLiteral("Workspace folder does not exist: ") + AFolder);
    // Short or negative time-outs are raised to the minimum: 0 and 200 both become 1000 ms.
    const int timeout = ATimeoutMs < kGitMinTimeoutMs ? kGitMinTimeoutMs : ATimeoutMs;
    // Placed after the folder check, so the observer does not see a call that was refused there.
    if (RunObserver())
        RunObserver()(AFolder, AArgs);
    const TProcessResult p = RunProcess(kGit, AArgs, AFolder, timeout, GitOptions());
    // The exit code is left at its initial -1 here and in the time-out case, so Ok() is false for
    // both.
    if (!p.started) {
        result.Output = QStringLiteral("Failed to start git. Is git installed and on PATH?");
        return result;
    }
    const QString text = TrimRight(QString::fromUtf8(p.output));
    // What git printed before the time-out is kept, with the notice on a line of its own after it.
    if (p.timedOut) {
        result.Output = text.isEmpty() ? QStringLiteral("Git command timed out")
                                       : text + QStringLiteral("\r\nGit command timed out");
        return result;
    }
    result.ExitCode = p.exitCode;
    result.Output = text;
    return result;
}

bool AppGitIsAvailable()
{
    try {
        // The temporary folder serves as the working folder because this question needs no
        // workspace.
        const TAppGitResult r = AppGitRun(Paths::TempDir(), {QStringLiteral("--version")});
        return r.Ok() && r.Output.toLower().contains(QLatin1String("git version"));
    } catch (...) {
        // AppGitRun can still raise for a missing folder; that too counts as git not being
        // available.
        return false;
    }
}

bool AppGitIsRepository(const QString& AFolder)
{
    // Looks only for a .git directory directly inside AFolder, without starting git. A subfolder
    // of a repository gives false, and so does a folder whose .git is a file.
    return !AFolder.isEmpty() && QFileInfo(Paths::Combine(AFolder, QStringLiteral(".git"))).isDir();
}

void AppGitInit(const QString& AFolder)
{
    // Only this step must succeed. The two settings after it use AppGitRun, so their failure is
    // ignored. Without a scope option "git config" writes to the repository's own configuration,
    // which ranks above the user's global one.
    Checked(AFolder, {QStringLiteral("init")});
    AppGitRun(AFolder, {QStringLiteral("config"), QStringLiteral("user.email"), kGitPlaceholderEmail});
    AppGitRun(AFolder, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Quorvel IDE")});
}

QString AppGitStatusPorcelain(const QString& AFolder)
{
    return Checked(AFolder, {QStringLiteral("status"), QStringLiteral("--porcelain")}).Output;
}

QStringList AppGitStatusLines(const QString& AFolder)
{
    return AppGitSplitStatusLines(AppGitStatusPorcelain(AFolder));
}

void AppGitGetChanges(const QString& AFolder, QVector<TAppGitFileChange>& AUnstaged, QVector<TAppGitFileChange>& AStaged)
{
    AppGitParseChanges(AppGitStatusPorcelain(AFolder), AUnstaged, AStaged);
}

bool AppGitHasChanges(const QString& AFolder)
{
    QVector<TAppGitFileChange> unstaged, staged;
    AppGitGetChanges(AFolder, unstaged, staged);
    // Untracked files count as changes, since the parser puts them in the unstaged list.
    return !unstaged.isEmpty() || !staged.isEmpty();
}

bool AppGitHasUpstream(const QString& AFolder, const QString& ABranch)
{
    QString branch = ABranch.trimmed();
    if (branch.isEmpty())
        branch = AppGitCurrentBranch(AFolder);
    // With a detached HEAD there is no current branch and so no upstream.
    if (branch.isEmpty())
        return false;
    CheckBranch(branch);
    // "@{u}" alone means the current branch's upstream; another branch is put in front of it, as
    // in "topic@{u}".
    const bool other = branch.compare(AppGitCurrentBranch(AFolder), Qt::CaseInsensitive) != 0;
    // Git exits with an error when no upstream is set. That is the answer "no" here, so the run is
    // not wrapped in Checked.
    const TAppGitResult r = AppGitRun(AFolder, {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"),
                                                QStringLiteral("--symbolic-full-name"),
                                                other ? branch + QStringLiteral("@{u}") : QStringLiteral("@{u}")});
    return r.Ok() && !r.Output.trimmed().isEmpty() && !r.Output.toLower().contains(QLatin1String("fatal:"));
}

void AppGitStageAll(const QString& AFolder)
{
    Checked(AFolder, {QStringLiteral("add"), QStringLiteral("-A")});
}

void AppGitStageFile(const QString& AFolder, const QString& APath)
{
    RequirePath(APath);
    // "--" ends the options, so a file whose name starts with a dash is still taken as a path.
    Checked(AFolder, {QStringLiteral("add"), QStringLiteral("--"), APath});
}

void AppGitUnstageFile(const QString& AFolder, const QString& APath)
{
    RequirePath(APath);
    // If "restore" fails, as on a git that lacks the command, "reset" is tried. Only the error of
    // the second attempt reaches the caller.
    if (AppGitRun(AFolder, {QStringLiteral("restore"), QStringLiteral("--staged"), QStringLiteral("--"), APath}).Ok())
        return;
    Checked(AFolder, {QStringLiteral("reset"), QStringLiteral("HEAD"), QStringLiteral("--"), APath});
}

void AppGitDiscardFile(const QString& AFolder, const QString& APath, bool AUntracked)
{
    RequirePath(APath);
    if (AUntracked) {
        // Git does not know an untracked file's content, so this deletes the file with no copy to
        // bring back. By default "clean" refuses to work without -f.
        Checked(AFolder, {QStringLiteral("clean"), QStringLiteral("-f"), QStringLiteral("--"), APath});
        return;
    }
    // Both this command and the "checkout" fallback take the content from the index, so changes
    // already staged for the file survive.
    if (AppGitRun(AFolder, {QStringLiteral("restore"), QStringLiteral("--"), APath}).Ok())
        return;
    Checked(AFolder, {QStringLiteral("checkout"), QStringLiteral("--"), APath});
}

void AppGitCommitStaged(const QString& AFolder, const QString& AMessage)
{
    const QString message = AMessage.trimmed();
    if (message.isEmpty())
        throw EAppGitError(QStringLiteral("Commit message is required"));
    // Without -a or paths, only what is in the index is committed.
    Checked(AFolder, {QStringLiteral("commit"), QStringLiteral("-m"), message});
}

QStringList AppGitListBranches(const QString& AFolder)
{
    return AppGitParseBranches(Checked(AFolder, {QStringLiteral("branch")}).Output);
}

QString AppGitCurrentBranch(const QString& AFolder)
{
    // Git prints nothing for a detached HEAD, so the result is then empty and not an error.
    return Checked(AFolder, {QStringLiteral("branch"), QStringLiteral("--show-current")}).Output.trimmed();
}

QString AppGitHeadSha(const QString& AFolder)
{
    // Raises in a repository without commits, where HEAD cannot be resolved.
    return Checked(AFolder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).Output.trimmed();
}

QString AppGitHeadShortSha(const QString& AFolder)
{
    const TAppGitResult r = AppGitRun(AFolder, {QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")});
    if (r.Ok())
        return r.Output.trimmed();
    // The fallback takes the first seven characters of the full hash, and raises if that cannot be
    // read either.
    return AppGitHeadSha(AFolder).left(7);
}

void AppGitCreateBranch(const QString& AFolder, const QString& AName)
{
    const QString name = AName.trimmed();
    if (name.isEmpty())
        throw EAppGitError(QStringLiteral("Branch name is required"));
    CheckBranch(name);
    // Creates the branch at the current HEAD and switches to it in one step.
    Checked(AFolder, {QStringLiteral("checkout"), QStringLiteral("-b"), name});
}

void AppGitCheckout(const QString& AFolder, const QString& AName)
{
    const QString name = AName.trimmed();
    CheckBranch(name);
    // "--" after the name: it is never read as a path.
    Checked(AFolder, {QStringLiteral("checkout"), name, QStringLiteral("--")});
}

QStringList AppGitListRemotes(const QString& AFolder)
{
    return AppGitParseLines(Checked(AFolder, {QStringLiteral("remote")}).Output);
}

QString AppGitDefaultRemote(const QString& AFolder)
{
    return AppGitPickDefaultRemote(AppGitListRemotes(AFolder));
}

void AppGitCheckRemoteUrl(const QString& AUrl)
{
    const QString url = AUrl.trimmed();
    // The error text below uses the masked form, so a password in a refused address does not show
    // up in the message.
    const QString shown = AppGitMaskCredentials(url);
    // In git "name::address" selects a remote helper program. The test looks for "::" anywhere in
    // the address.
    if (url.startsWith(u'-') || url.contains(QLatin1String("::")))
        throw EAppGitError(QStringLiteral("Unsupported remote URL: %1").arg(shown));
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme <= 0)
        return; // a local path or the scp-like "user@host:path"
    const QString kind = url.left(scheme).toLower();
    const QString rest = url.mid(scheme + 3);
    // Cut at the first slash, so an "@" in the path is not taken for the end of the user part.
    const QString authority = rest.left(rest.indexOf(u'/') < 0 ? rest.size() : rest.indexOf(u'/'));
    // The last "@" counts: "u:p@q@host" gives the user part "u:p@q".
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at < 0)
        return;
    const QString userInfo = authority.left(at);
    const bool web = kind == QLatin1String("http") || kind == QLatin1String("https");
    const bool ssh = kind == QLatin1String("ssh") || kind.startsWith(QLatin1String("git+ssh")) ||
                     kind.startsWith(QLatin1String("ssh+git"));
    if (web || (ssh && userInfo.contains(u':')))
        throw EAppGitError(QStringLiteral("Remote URL must not contain a password or token"));
}

void AppGitAddRemote(const QString& AFolder, const QString& AName, const QString& AUrl)
{
    const QString name = AName.trimmed();
    const QString url = AUrl.trimmed();
    if (name.isEmpty() || url.isEmpty())
        throw EAppGitError(QStringLiteral("Remote name and URL are required"));
    CheckRemote(name);
    AppGitCheckRemoteUrl(url);
    Checked(AFolder, {QStringLiteral("remote"), QStringLiteral("add"), name, url});
}

void AppGitTagHead(const QString& AFolder, const QString& ATag, const QString& AMessage)
{
    const QString tag = ATag.trimmed();
    if (tag.isEmpty())
        throw EAppGitError(QStringLiteral("Tag name is required"));
    CheckTag(tag);
    QString message = AMessage.trimmed();
    // An annotated tag needs a message; with a blank one the default text takes its place.
    if (message.isEmpty())
        message = QStringLiteral("Published to Quorvel");
    // -f moves a tag that already exists to the current HEAD instead of failing.
    Checked(AFolder, {QStringLiteral("tag"), QStringLiteral("-f"), QStringLiteral("-a"), tag, QStringLiteral("-m"), message,
                      QStringLiteral("HEAD")});
}

void AppGitPushTag(const QString& AFolder, const QString& ARemote, const QString& ATag)
{
    QString remote = ARemote.trimmed();
    // A blank remote is looked up among the configured ones here, whereas AppGitPush and
    // AppGitPull assume "origin" without asking git.
    if (remote.isEmpty())
        remote = AppGitDefaultRemote(AFolder);
    if (remote.isEmpty())
        throw EAppGitError(QStringLiteral("No remote configured"));
    CheckRemote(remote);
    QString tag = ATag.trimmed();
    if (tag.isEmpty())
        tag = kGitPublishTag;
    CheckTag(tag);
    // The full "refs/tags/" name keeps the tag apart from a branch of the same name. --force lets
    // the remote accept a tag that AppGitTagHead has moved.
    Checked(AFolder, {QStringLiteral("push"), remote, QStringLiteral("refs/tags/") + tag, QStringLiteral("--force")},
            kGitNetworkTimeoutMs);
}

void AppGitPush(const QString& AFolder, const QString& ARemote, const QString& ABranch)
{
    QString remote = ARemote.trimmed();
    if (remote.isEmpty())
        remote = QStringLiteral("origin");
    CheckRemote(remote);
    QString branch = ABranch.trimmed();
    if (branch.isEmpty())
        branch = AppGitCurrentBranch(AFolder);
    CheckBranch(branch);
    // The first push of a branch adds -u, which records the upstream, so later calls find it and
    // take the plain form.
    if (AppGitHasUpstream(AFolder, branch))
        Checked(AFolder, {QStringLiteral("push"), remote, branch}, kGitNetworkTimeoutMs);
    else
        Checked(AFolder, {QStringLiteral("push"), QStringLiteral("-u"), remote, branch}, kGitNetworkTimeoutMs);
}

void AppGitPull(const QString& AFolder, const QString& ARemote, const QString& ABranch)
{
    QString remote = ARemote.trimmed();
    if (remote.isEmpty())
        remote = QStringLiteral("origin");
    CheckRemote(remote);
    QString branch = ABranch.trimmed();
    if (branch.isEmpty())
        branch = AppGitCurrentBranch(AFolder);
    CheckBranch(branch);
    // Remote and branch are both named, so the pull works for a branch without an upstream.
    Checked(AFolder, {QStringLiteral("pull"), remote, branch}, kGitNetworkTimeoutMs);
}

QVector<TAppGitCommit> AppGitLog(const QString& AFolder, const QString& AReference, int ACount)
{
    QString reference = AReference.trimmed();
    if (reference.isEmpty())
        reference = QStringLiteral("HEAD");
    CheckReference(reference);
    // Zero or a negative count means 100 commits, not an unlimited log.
    const int count = ACount <= 0 ? 100 : ACount;
    // %x1f writes the separator AppGitParseLog splits at. The date, %cI, is the committer's, while
    // name and e-mail are the author's.
    return AppGitParseLog(Checked(AFolder, {QStringLiteral("log"), reference, QStringLiteral("-n"), QString::number(count),
                                            QStringLiteral("--pretty=format:%H%x1f%h%x1f%s%x1f%an%x1f%ae%x1f%cI")})
                              .Output);
}

QString AppGitShowNameStatus(const QString& AFolder, const QString& AHash)
{
    const QString hash = AHash.trimmed();
    CheckReference(hash);
    // The empty format drops the commit header and leaves only the file lines. With --no-renames a
    // renamed file appears as one deletion and one addition.
    return Checked(AFolder, {QStringLiteral("show"), QStringLiteral("--name-status"), QStringLiteral("--format="),
                             QStringLiteral("--no-renames"), hash})
        .Output;
}

QString AppGitShowCommit(const QString& AFolder, const QString& AHash)
{
    const QString hash = AHash.trimmed();
    CheckReference(hash);
    return Checked(AFolder, {QStringLiteral("show"), QStringLiteral("--format=fuller"), hash}).Output;
}

QString AppGitDiffAll(const QString& AFolder)
{
    QStringList items;
    QString unstaged, staged;
    try {
        // The exit code is not tested, so if git fails its error text appears in place of the
        // diff.
        unstaged = AppGitRun(AFolder, {QStringLiteral("diff")}).Output;
        staged = AppGitRun(AFolder, {QStringLiteral("diff"), QStringLiteral("--cached")}).Output;
    } catch (const EAppGitError& e) {
        // The message of a missing folder is returned as text under the unstaged heading; this
        // function does not pass EAppGitError on.
        unstaged = e.Message();
    }
    if (!unstaged.isEmpty())
        items << QStringLiteral("--- unstaged ---") << unstaged;
    if (!staged.isEmpty()) {
        if (!items.isEmpty())
            items << QString();
        // The empty item added before this puts a blank line between the two parts; with staged
        // changes alone the text starts at this heading.
        items << QStringLiteral("--- staged ---") << staged;
    }
    if (items.isEmpty())
        return QString();
    return items.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString AppGitDiffFile(const QString& AFolder, const QString& APath)
{
    // A blank path gives an empty diff, whereas staging or discarding one raises.
    if (APath.trimmed().isEmpty())
        return QString();
    return Checked(AFolder, {QStringLiteral("diff"), QStringLiteral("--"), APath}).Output;
}

QString AppGitDiffStagedFile(const QString& AFolder, const QString& APath)
{
    if (APath.trimmed().isEmpty())
        return QString();
    // --cached compares the index with HEAD; without it, as in AppGitDiffFile, the work tree is
    // compared with the index.
    return Checked(AFolder, {QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--"), APath}).Output;
}
