/*
 * Checks folder lookup, path joining and whole-file writes. Tests that touch the disk build their
 * paths under a QTemporaryDir, which removes itself afterwards, and the folder test redirects the
 * lookups through environment variables that ScopedEnv puts back.
 */
#include "platform/os/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "os_test_util.h"
#include "platform/rtl/exceptions.h"

namespace {

TEST(Paths, FoldersFollowTheirOverrides)
{
    QTemporaryDir dir;
    {
        // The overrides last until the end of this block, so the lookups that depend on them must
        // stay inside it.
        ostest::ScopedEnv data("QUORVEL_DATA_DIR", dir.filePath(QStringLiteral("d")).toUtf8());
        ostest::ScopedEnv docs("QUORVEL_DOCUMENTS_DIR", dir.filePath(QStringLiteral("docs/sub")).toUtf8());
        ostest::ScopedEnv cfg("QUORVEL_CONFIG_DIR", dir.filePath(QStringLiteral("cfg")).toUtf8());
        EXPECT_EQ(Paths::DataDir(), dir.filePath(QStringLiteral("d")));
        EXPECT_EQ(Paths::DocumentsDir(), dir.filePath(QStringLiteral("docs/sub")));
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("docs/sub"))).isDir());  // created when missing
        EXPECT_EQ(Paths::ConfigDir(), dir.filePath(QStringLiteral("cfg")));
        // In Qt's permission flags 0x0070 is the group and 0x0007 everyone else, so the
        // configuration folder must be open to its owner alone.
        EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("cfg"))).permissions() & 0x0077, 0);
    }
    ostest::ScopedEnv none("QUORVEL_DATA_DIR", QByteArray());
    EXPECT_EQ(Paths::DataDir(), Paths::ProgramDir() + QStringLiteral("/data"));
    EXPECT_TRUE(QFileInfo(Paths::ProgramPath()).isExecutable());
    EXPECT_EQ(QFileInfo(Paths::ProgramPath()).absolutePath(), Paths::ProgramDir());
    EXPECT_TRUE(QFileInfo(Paths::TempDir()).isDir());
}

TEST(Paths, CombineUsesExactlyOneSeparator)
{
    // Slashes are dropped only at the joint: "/x//" and "y/z" give "/x/y/z", with the inner one
    // kept. A lone "/" still yields "/y", and an empty side adds no separator, so "y" stays
    // relative.
    struct Case { const char* a; const char* b; const char* out; } cases[] = {
        {"/x", "y", "/x/y"}, {"/x/", "/y", "/x/y"}, {"/x//", "y/z", "/x/y/z"}, {"/", "y", "/y"}, {"", "y", "y"}, {"x", "", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paths::Combine(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), QString::fromUtf8(c.out)) << c.a << " + " << c.b;
}

TEST(Paths, WriteFileAtomicReplacesWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new/deeper/f.json"));
    ASSERT_TRUE(Paths::WriteFileAtomic(path, "first"));
    ASSERT_TRUE(Paths::WriteFileAtomic(path, "second"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
    // One entry means the second write left no other visible file beside the target; QDir::Files
    // alone does not list hidden ones.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("new/deeper"))).entryList(QDir::Files), QStringList{QStringLiteral("f.json")});

    QString error;
    EXPECT_FALSE(Paths::WriteFileAtomic(dir.path(), "x", &error));  // a folder is in the way
    EXPECT_FALSE(error.isEmpty());
    EXPECT_THROW(Paths::WriteFileAtomicOrRaise(dir.path(), "x"), EStreamError);
    EXPECT_TRUE(Paths::ForceDirectories(dir.filePath(QStringLiteral("a/b/c"))));
    EXPECT_FALSE(Paths::ForceDirectories(QString()));
}

} // namespace
