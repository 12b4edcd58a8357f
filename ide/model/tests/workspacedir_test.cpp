// The project's workspace folder.

#include "ide/model/workspacedir.h"
#include "platform/rtl/exceptions.h"
#include "test_util.h"

#include <QFile>
#include <QFileInfo>

namespace {

TEST(ProjectWorkspaceDir, NamesTheFolderByCleanedGuidsAndCreatesOnlyTheRoot)
{
    TempDataDir data;
    // Asking for the path creates the common "workspaces" folder but not the project's own, which
    // callers must make when they need it.
    const QString dir = ProjectWorkspaceDir(QStringLiteral("F"), QStringLiteral("P"));
    EXPECT_EQ(dir, data.Path() + QStringLiteral("/workspaces/F_P"));
    EXPECT_TRUE(QFileInfo(data.Path() + QStringLiteral("/workspaces")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir));
    // Each row holds the two ids and then their cleaned forms, which are joined by "_": "{AB-1}"
    // and "../x" give "_AB-1____x".
    const std::pair<QString, QString> cases[][2] = {
        {{"{AB-1}", "../x"}, {"_AB-1_", "___x"}},
        {{"", "a/b\\c"}, {"x", "a_b_c"}},
        {{"..", ".."}, {"__", "__"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectWorkspaceDir(c[0].first, c[0].second),
                  data.Path() + QStringLiteral("/workspaces/") + c[1].first + u'_' + c[1].second);
}

TEST(ProjectWorkspaceDir, AFileInTheWayIsAnError)
{
    TempDataDir data;
    QDir().mkpath(data.Path());
    // A plain file takes the folder's name, so the folder can't be created, and the caller must
    // hear of it as an exception.
    QFile f(data.Path() + QStringLiteral("/workspaces"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_THROW(EnsureWorkspacesDir(), EInOutError);
}

} // namespace
