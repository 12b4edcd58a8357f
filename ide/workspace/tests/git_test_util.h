#pragma once
// Real repositories for the git tests, with git isolated from the user's and the system's
// configuration (a temporary HOME, no system or global config file).

#include "ide/workspace/gitservice.h"
#include "test_util.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace gittest {

// Set once, before any test starts git; children inherit it.
struct Isolation {
    Isolation()
    {
        qputenv("HOME", (home.path()).toUtf8());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        qputenv("GIT_CONFIG_GLOBAL", "/dev/null");
        qunsetenv("GIT_DIR");
        qunsetenv("GIT_WORK_TREE");
        qunsetenv("XDG_CONFIG_HOME");
    }
    QTemporaryDir home;
};

inline void Isolate()
{
    static Isolation isolation;
}

// Runs git directly (test set-up only) and fails the test when it fails.
inline QString Git(const QString& folder, const QStringList& args)
{
    const TAppGitResult r = AppGitRun(folder, args);
    EXPECT_TRUE(r.Ok()) << args.join(u' ').toStdString() << ": " << r.Output.toStdString();
    return r.Output;
}

class Repo : public ::testing::Test {
protected:
    void SetUp() override
    {
        Isolate();
        work = root.path() + QStringLiteral("/work");
        QDir().mkpath(work);
    }
    QString Path(const QString& rel) const { return work + u'/' + rel; }
    void Write(const QString& rel, const QByteArray& bytes) const { WriteAll(Path(rel), bytes); }
    // A repository with one commit of a.txt.
    void InitWithCommit()
    {
        AppGitInit(work);
        Write(QStringLiteral("a.txt"), "a\n");
        AppGitStageAll(work);
        AppGitCommitStaged(work, QStringLiteral("first"));
    }
    QTemporaryDir root;
    QString work;
};

} // namespace gittest
