// The parsers of git's output and the argument quoting.

#include "ide/workspace/gitparse.h"
#include "test_util.h"

namespace {

struct StatusCase {
    const char* line;
    bool ok;
    char x, y;
    const char* path;
};

TEST(GitParse, StatusLines)
{
    const StatusCase cases[] = {
        {" M units/Main.pas", true, ' ', 'M', "units/Main.pas"},
        {"M  a.txt", true, 'M', ' ', "a.txt"},
        {"MM a.txt", true, 'M', 'M', "a.txt"},
        {"?? new file.txt", true, '?', '?', "new file.txt"},
        {"R  old.txt -> new.txt", true, 'R', ' ', "new.txt"},
        {"R  \"a -> b\" -> \"c d\"", true, 'R', ' ', "c d"},
        {"?? \"a -> b\"", true, '?', '?', "a -> b"},     // an untracked name with an arrow stays whole
        {"?? a -> b", true, '?', '?', "a -> b"},
        {"?? \"\\304\\237 x.txt\"", true, '?', '?', "ğ x.txt"},
        {"?? \"tab\\there\\\\q\\\"\"", true, '?', '?', "tab\there\\q\""},
        {"M a.txt", true, ' ', 'M', "a.txt"},           // the leading blank was lost
        {"?? \"\\000x\"", false, ' ', ' ', ""},          // no NUL in a path
        {"MM", false, ' ', ' ', ""},
        {"M   ", false, ' ', ' ', ""},
        {"", false, ' ', ' ', ""},
        {"XYZ", false, ' ', ' ', ""},
        {"?? \"", true, '?', '?', "\""},
    };
    for (const StatusCase& c : cases) {
        QChar x, y;
        QString path;
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(AppGitParseStatusLine(line, x, y, path), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(x, QChar(c.x)) << c.line;
        EXPECT_EQ(y, QChar(c.y)) << c.line;
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.line;
    }
}

TEST(GitParse, ChangesGoToTheirLists)
{
    QVector<TAppGitFileChange> unstaged, staged;
    AppGitParseChanges(QStringLiteral(" M u.txt\nM  s.txt\nMM b.txt\n?? n.txt\nD  gone.txt\n\n  \nR  o -> r\n"), unstaged, staged);
    QStringList u, s;
    for (const auto& c : unstaged)
        u << c.Path + u':' + c.Status;
    for (const auto& c : staged)
        s << c.Path + u':' + c.Status;
    EXPECT_EQ(u, QStringList({"u.txt:M", "b.txt:M", "n.txt:?"}));
    EXPECT_EQ(s, QStringList({"s.txt:M", "b.txt:M", "gone.txt:D", "r:R"}));
}

TEST(GitParse, BranchesRemotesAndLog)
{
    EXPECT_EQ(AppGitParseBranches(QStringLiteral("  dev\n* main\n\n  feature/x\n")), QStringList({"dev", "main", "feature/x"}));
    EXPECT_EQ(AppGitParseBranches(QStringLiteral("* (HEAD detached at 1a2b3c4)\n  main\n")), QStringList({"main"}));
    EXPECT_EQ(AppGitParseLines(QStringLiteral(" upstream \n\nOrigin\n")), QStringList({"upstream", "Origin"}));
    EXPECT_EQ(AppGitPickDefaultRemote({"upstream", "Origin"}), QStringLiteral("Origin"));
    EXPECT_EQ(AppGitPickDefaultRemote({"b", "a"}), QStringLiteral("b"));
    EXPECT_EQ(AppGitPickDefaultRemote({}), QString());
    const QChar us(0x1F);
    const QString log = QStringList({"h1", "s1", "\"quoted subject", "An", "a@x", "2026-01-01T00:00:00+00:00"}).join(us) +
                        QStringLiteral("\r\n\n  \nshort") + us + QStringLiteral("line\n") +
                        QStringList({"h2", "s2", "x", "B", "b@x", "d", "extra"}).join(us);
    const auto commits = AppGitParseLog(log);
    ASSERT_EQ(commits.size(), 2);
    EXPECT_EQ(commits[0].Subject, QStringLiteral("\"quoted subject"));
    EXPECT_EQ(commits[0].DateIso, QStringLiteral("2026-01-01T00:00:00+00:00"));
    EXPECT_EQ(commits[1].Sha, QStringLiteral("h2"));
    EXPECT_EQ(commits[1].DateIso, QStringLiteral("d"));
}

TEST(GitParse, QuoteArgMaskAndAuthErrors)
{
    const std::pair<QString, QString> quotes[] = {
        {"plain", "plain"}, {"", "\"\""}, {"a b", "\"a b\""}, {"a\"b", "\"a\\\"b\""},
        {"dir\\ x\\", "\"dir\\ x\\\\\""}, {"a\\\"b c", "\"a\\\\\\\"b c\""}, {"tab\there", "\"tab\there\""},
        {"c:\\path\\", "c:\\path\\"},
    };
    for (const auto& [in, out] : quotes)
        EXPECT_EQ(AppGitQuoteArg(in), out) << in.toStdString();
    EXPECT_EQ(AppGitMaskCredentials(QStringLiteral("fatal: https://me:s3cret@host/x.git and ssh://u:p@h/r")),
              QStringLiteral("fatal: https://***@host/x.git and ssh://***@h/r"));
    EXPECT_EQ(AppGitMaskCredentials(QStringLiteral("https://host/x.git user@host:path")),
              QStringLiteral("https://host/x.git user@host:path"));
    EXPECT_TRUE(AppGitIsAuthError(QStringLiteral("fatal: Authentication failed for 'https://h/'")));
    EXPECT_TRUE(AppGitIsAuthError(QStringLiteral("remote: Repository not found.")));
    EXPECT_TRUE(AppGitIsAuthError(QStringLiteral("The requested URL returned error: 403")));
    EXPECT_FALSE(AppGitIsAuthError(QStringLiteral("Everything up-to-date")));
}

} // namespace
