// The publish record and its per-project store.

#include "ide/model/apppaths.h"
#include "ide/workspace/publishmeta.h"
#include "test_util.h"

#include <QFileInfo>

namespace {

// Writes publish records through one store object and reads them back, from the file with a fresh
// store or from the same store when the disk refuses the write. The store tests create TempDataDir
// first, so QUORVEL_DATA_DIR names a temporary folder before a store is used. The last test needs
// no disk: it checks when a record counts as empty and how its one-line text is built.
TEST(PublishMetaStore, SavesToTheProjectsFolderAndLoadsBack)
{
    TempDataDir data;
    TAppLocalProjectStore store;
    TAppPublishMeta meta, back;
    EXPECT_FALSE(store.TryLoadPublishMeta(QStringLiteral("F"), QStringLiteral("P"), back));
    meta.Branch = QStringLiteral("main");
    meta.Sha = QStringLiteral("abcdef0123456789");
    store.SavePublishMeta(QStringLiteral("F"), QStringLiteral("{P/1}"), meta);
    // An underscore joins the two ids, and each brace and slash becomes one too: F and {P/1} give
    // F__P_1_.
    const QString file = data.Path() + QStringLiteral("/projects/F__P_1_.meta.json");
    EXPECT_EQ(ReadAll(file), kBom + "{\"branch\":\"main\",\"sha\":\"abcdef0123456789\",\"shortSha\":\"\",\"publishedAt\":\"\"}");
    // A second store (the next run of the program) reads the file.
    TAppLocalProjectStore next;
    ASSERT_TRUE(next.TryLoadPublishMeta(QStringLiteral("F"), QStringLiteral("{P/1}"), back));
    EXPECT_EQ(back.DisplayLine(), QStringLiteral("main @ abcdef0"));
    // back still holds the record just loaded, so IsEmpty below proves that a failed load clears
    // its output.
    WriteAll(file, "garbage");
    TAppLocalProjectStore third;
    EXPECT_FALSE(third.TryLoadPublishMeta(QStringLiteral("F"), QStringLiteral("{P/1}"), back));
    EXPECT_TRUE(back.IsEmpty());
}

TEST(PublishMetaStore, AFailedWriteIsAWarningAndTheCacheStillAnswers)
{
    TempDataDir data;
    // A plain file named projects keeps the folder of that name from being created, so the save
    // must fail.
    WriteAll(data.Path() + QStringLiteral("/projects"), "a file where the folder belongs");
    TAppLocalProjectStore store;
    TAppPublishMeta meta, back;
    meta.Branch = QStringLiteral("dev");
    store.SavePublishMeta(QStringLiteral("F"), QStringLiteral("P"), meta);
    ASSERT_TRUE(store.TryLoadPublishMeta(QStringLiteral("F"), QStringLiteral("P"), back));
    EXPECT_EQ(back.Branch, QStringLiteral("dev"));
    EXPECT_TRUE(ReadAll(AppLogPath()).contains("[WARN] Publish meta save failed: "));
}

TEST(PublishMeta, EmptyAndDisplayLine)
{
    TAppPublishMeta m;
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.DisplayLine(), QString());
    m.Sha = QStringLiteral("  ");
    m.Branch = QStringLiteral(" ");
    EXPECT_TRUE(m.IsEmpty());
    m.Branch = QStringLiteral("b");
    m.Sha = QStringLiteral("1234567890");
    EXPECT_EQ(m.DisplayLine(), QStringLiteral("b @ 1234567"));
    // A given ShortSha wins; without it the first seven characters of Sha are shown.
    m.ShortSha = QStringLiteral("12345");
    EXPECT_EQ(m.DisplayLine(), QStringLiteral("b @ 12345"));
}

} // namespace
