#pragma once
// The IDE's access to version control: one free function per git command, run in the workspace
// folder through the "git" program on PATH (no shell), synchronously on the calling thread.
//
// Every run is non-interactive: standard input is /dev/null and git, ssh and credential helpers
// are told never to prompt, so a command ends with git's own work or its time-out. Texts are
// English (LC_ALL=C.UTF-8), pathspecs are literal (a file named ":!x" is that file), and a URL
// with embedded credentials is refused by git itself (transfer.credentialsInUrl=die).

#include "ide/workspace/gitparse.h"
#include "platform/rtl/exceptions.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct TProcessOptions;

QV_DECLARE_EXCEPTION(EAppGitError, Exception);

struct TAppGitResult {
    int ExitCode = -1;  // -1: git did not start or was stopped at its time-out
    QString Output;     // standard output and standard error together
    bool Ok() const { return ExitCode == 0; }
};

inline constexpr int kGitTimeoutMs = 60000;
inline constexpr int kGitNetworkTimeoutMs = 180000;
inline constexpr int kGitMinTimeoutMs = 1000;
inline const QString kGitPublishTag = QStringLiteral("quorvel/published");
inline const QString kGitPlaceholderEmail = QStringLiteral("ide@quorvel.invalid");

// Never raises for git's failures; EAppGitError "Workspace folder does not exist: <folder>".
TAppGitResult AppGitRun(const QString& AFolder, const QStringList& AArgs, int ATimeoutMs = kGitTimeoutMs);

// The options every git run gets (standard input, environment).
const TProcessOptions& AppGitProcessOptions();
// Sees the folder and argument vector of every git run before it starts (tests and benchmarks
// count and replay them); an empty function stops it. UI thread only.
using TAppGitRunObserver = std::function<void(const QString& AFolder, const QStringList& AArgs)>;
void AppGitSetRunObserver(TAppGitRunObserver AObserver);

bool AppGitIsAvailable();
bool AppGitIsRepository(const QString& AFolder);
void AppGitInit(const QString& AFolder);
QString AppGitStatusPorcelain(const QString& AFolder);
QStringList AppGitStatusLines(const QString& AFolder);
void AppGitGetChanges(const QString& AFolder, QVector<TAppGitFileChange>& AUnstaged, QVector<TAppGitFileChange>& AStaged);
bool AppGitHasChanges(const QString& AFolder);
bool AppGitHasUpstream(const QString& AFolder, const QString& ABranch);
void AppGitStageAll(const QString& AFolder);
void AppGitStageFile(const QString& AFolder, const QString& APath);
void AppGitUnstageFile(const QString& AFolder, const QString& APath);
void AppGitDiscardFile(const QString& AFolder, const QString& APath, bool AUntracked);
void AppGitCommitStaged(const QString& AFolder, const QString& AMessage);
QStringList AppGitListBranches(const QString& AFolder);
QString AppGitCurrentBranch(const QString& AFolder);
QString AppGitHeadSha(const QString& AFolder);
QString AppGitHeadShortSha(const QString& AFolder);
void AppGitCreateBranch(const QString& AFolder, const QString& AName);
void AppGitCheckout(const QString& AFolder, const QString& AName);
QStringList AppGitListRemotes(const QString& AFolder);
QString AppGitDefaultRemote(const QString& AFolder);
void AppGitAddRemote(const QString& AFolder, const QString& AName, const QString& AUrl);
void AppGitTagHead(const QString& AFolder, const QString& ATag, const QString& AMessage);
void AppGitPushTag(const QString& AFolder, const QString& ARemote, const QString& ATag);
void AppGitPush(const QString& AFolder, const QString& ARemote, const QString& ABranch);
void AppGitPull(const QString& AFolder, const QString& ARemote, const QString& ABranch);
QVector<TAppGitCommit> AppGitLog(const QString& AFolder, const QString& AReference, int ACount);
QString AppGitShowNameStatus(const QString& AFolder, const QString& AHash);
QString AppGitShowCommit(const QString& AFolder, const QString& AHash);
QString AppGitDiffAll(const QString& AFolder);
QString AppGitDiffFile(const QString& AFolder, const QString& APath);
QString AppGitDiffStagedFile(const QString& AFolder, const QString& APath);

// The remote address check of AppGitAddRemote: EAppGitError for an option-like or "transport::"
// address and for credentials in it (an http(s) user, an ssh password).
void AppGitCheckRemoteUrl(const QString& AUrl);
