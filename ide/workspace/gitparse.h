#pragma once
// Parsers of git's porcelain status, branch, remote and log output, and the quoting of one
// argument in command-line form. No process is started here.

#include <QString>
#include <QStringList>
#include <QVector>

struct TAppGitCommit {
    QString Sha, ShortSha, Subject, AuthorName, AuthorEmail, DateIso;
};

struct TAppGitFileChange {
    QString Path;   // relative to the workspace, forward slashes
    QChar Status;   // git status letter, "?" for an untracked file
};

// One "status --porcelain" line: index letter X, work-tree letter Y and the path (the new path of a
// rename or copy, git's quoted form undone). False when the line holds no usable path.
bool AppGitParseStatusLine(const QString& ALine, QChar& AX, QChar& AY, QString& APath);
// Status text to lines without trailing white space, blank lines dropped.
QStringList AppGitSplitStatusLines(const QString& AOutput);
// Status text to the two change lists.
void AppGitParseChanges(const QString& AOutput, QVector<TAppGitFileChange>& AUnstaged, QVector<TAppGitFileChange>& AStaged);
// Undoes git's C-style quoting of a path ("\t", "\"", octal bytes of UTF-8...).
QString AppGitUnquotePath(const QString& AQuoted);
// "branch" output to names in git's order, the current one without its star; a detached HEAD
// ("(HEAD detached at ...)") is no branch.
QStringList AppGitParseBranches(const QString& AOutput);
// Trimmed, non-blank lines.
QStringList AppGitParseLines(const QString& AOutput);
// Log lines of six fields separated by U+001F; shorter lines are dropped.
QVector<TAppGitCommit> AppGitParseLog(const QString& AOutput);
// The remote named "origin" (any case, the list's spelling), else the first, else empty.
QString AppGitPickDefaultRemote(const QStringList& ARemotes);

// One argument as a program's command-line parser reads it back: plain when it is not empty and has
// no blank, tab or double quote; else in double quotes, with inner quotes and the backslashes
// before any quote escaped.
QString AppGitQuoteArg(const QString& AArg);
// Texts that name a remote address with "user:password@" show "***@" instead.
QString AppGitMaskCredentials(const QString& AText);
// True when git's text reads as a failed log-in.
bool AppGitIsAuthError(const QString& AText);
