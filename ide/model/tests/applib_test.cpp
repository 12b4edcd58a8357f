// The application library: texts, tickets, password rule, lists.

#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "test_util.h"

namespace {

// Tests the application library's helpers: two-language texts, tickets, the password rule, size
// and date formats, and the filters and sorts of project lists. Several results depend on the
// language held in the application context, so settings and context are reset around every test.
// Projects supplies the list for the filter and sort test, and Names reduces results to names for
// comparison.
struct LibFixture : ::testing::Test {
    // As a member it is built before SetUp and destroyed after TearDown, so both resets run while
    // it exists.
    TempDataDir Data;
    void SetUp() override
    {
        ResetSettingsForTesting();
        ResetAppContextForTesting();
    }
    // The second reset keeps a language set by a test from reaching tests outside this fixture.
    void TearDown() override
    {
        ResetSettingsForTesting();
        ResetAppContextForTesting();
    }
};

TEST_F(LibFixture, TrSplitsByContextLanguage)
{
    EXPECT_EQ(Tr("Yes|Evet"), "Yes");
    EXPECT_EQ(Tr("OK"), "OK");
    // Only the first separator splits: the same text gives "a" here and "b|c" once the language is
    // Turkish.
    EXPECT_EQ(Tr("a|b|c"), "a");
    EXPECT_EQ(Tr("a|b", ""), "a|b");
    AppContext().SetLanguage("tr");
    EXPECT_EQ(Tr("Yes|Evet"), "Evet");
    EXPECT_EQ(Tr("a|b|c"), "b|c");
    EXPECT_EQ(Tr("a::b", "::"), "b");
    EXPECT_EQ(PasswordRuleText(), QString::fromUtf8("En az 8 karakter; büyük harf, küçük harf ve rakam içermelidir."));
    TAppProject p;
    EXPECT_EQ(UnitsCountText(p), "");
    // Turkish keeps one noun form after a number, while English needs the plural, as "3 units"
    // shows below.
    p.Units = 1;
    EXPECT_EQ(UnitsCountText(p), "1 birim");
    p.Members = 12;
    EXPECT_EQ(MembersCountText(p), QString::fromUtf8("12 üye"));
    AppContext().SetLanguage("en");
    p.Units = 3;
    EXPECT_EQ(UnitsCountText(p), "3 units");
    EXPECT_EQ(MembersCountText(p), "12 members");
}

TEST_F(LibFixture, TicketsPasswordsSizes)
{
    // Each call advances the counter and hands out its new value, so taking the second ticket
    // makes the first one stale. A late result can be recognised this way.
    int counter = 0, first = 0, second = 0;
    NextTicket(counter, first);
    NextTicket(counter, second);
    EXPECT_FALSE(IsCurrentTicket(first, counter));
    EXPECT_TRUE(IsCurrentTicket(second, counter));

    // Each weak entry breaks one rule: seven characters, no capital, no small letter, no digit.
    // "Çağrı123" has eight characters but eleven UTF-8 bytes, so length counts characters, and Ç
    // counts as a capital.
    const std::pair<const char*, bool> passwords[] = {{"Abcdefg1", true}, {"Abcdef1", false}, {"abcdefg1", false},
                                                      {"ABCDEFG1", false}, {"Abcdefgh", false}, {"Çağrı123", true}};
    for (const auto& [pw, strong] : passwords)
        EXPECT_EQ(IsStrongPassword(QString::fromUtf8(pw)), strong) << pw;

    // The unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays in
    // KB, and 1023.999 rounds to "1024.0 KB".
    const std::pair<qint64, const char*> sizes[] = {{0, ""}, {-5, ""}, {1023, "1023 B"}, {1024, "1.0 KB"},
                                                    {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"}};
    for (const auto& [n, text] : sizes)
        EXPECT_EQ(FormatByteSize(n), QString::fromLatin1(text)) << n;
    // A limit of 0 gives 0 instead of a division by zero, and 20 of 10 is capped at 1.
    EXPECT_EQ(UsageRatio(5, 0), 0.0f);
    EXPECT_EQ(UsageRatio(10, 10), 1.0f);
    EXPECT_EQ(UsageRatio(20, 10), 1.0f);
    EXPECT_FLOAT_EQ(UsageRatio(1, 4), 0.25f);
}

TEST_F(LibFixture, AvatarInitials)
{
    // A capital inside a word starts a new part, and so does an apostrophe: "o'neil b" gives O and
    // N, and b is left out. Digits are skipped, and a single part gives its first two letters. In
    // "şule" the ş stays small, as only ASCII letters are raised.
    const std::pair<const char*, const char*> cases[] = {
        {"ali veli", "AV"}, {"AliVeli", "AV"}, {"  42 mehmet", "ME"}, {"x", "X"}, {"123", "?"}, {"", "?"},
        {"şule", "şU"},     {"o'neil b", "ON"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AvatarInitials(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Each project stands out in some way: Alpha is the only table, gamma the only one with a real
// error date, and delta has an unreadable creation date and a blank error date. Changing a row
// changes several expectations below.
QList<TAppProject> Projects()
{
    QList<TAppProject> list;
    auto add = [&](const char* name, const char* created, qint64 disk, bool table, const char* err, const char* type) {
        TAppProject p;
        p.Name = QString::fromLatin1(name);
        p.GUID = p.Name + "-guid";
        p.RecDate = QString::fromLatin1(created);
        p.DiskBytes = disk;
        p.IsTable = table;
        p.LastErrorDateTime = QString::fromLatin1(err);
        p.ProjectType = QString::fromLatin1(type);
        list << p;
    };
    add("beta", "2024-05-01T10:00:00Z", 10, false, "", "Standard");
    add("Alpha", "", 0, true, "", "javascript");
    add("gamma", "2025-01-01T00:00:00Z", 300, false, "2025-01-02", "Standard");
    add("delta", "not a date", 20, false, "  ", "Standard");
    return list;
}

QStringList Names(const QList<TAppProject>& list)
{
    QStringList out;
    for (const TAppProject& p : list)
        out << p.Name;
    return out;
}

TEST_F(LibFixture, FilterAndSortProjects)
{
    const QList<TAppProject> all = Projects();
    EXPECT_EQ(Names(FilterProjectsByText(all, "  ")), Names(all));
    // No name contains "tab" or "err", so these searches match the table flag and the error date.
    // The blank error date of delta does not count.
    EXPECT_EQ(Names(FilterProjectsByText(all, "tab")), QStringList({"Alpha"}));
    EXPECT_EQ(Names(FilterProjectsByText(all, "err")), QStringList({"gamma"}));
    EXPECT_EQ(Names(FilterProjectsByText(all, "ALP")), QStringList({"Alpha"}));
    // Alpha is found under two kinds, so the kinds overlap and their counts must not be added up.
    EXPECT_EQ(Names(FilterProjectsByKind(all, pckCloud)), QStringList({"Alpha"}));
    EXPECT_EQ(Names(FilterProjectsByKind(all, pckStandard)), QStringList({"beta", "gamma", "delta"}));
    EXPECT_EQ(Names(FilterProjectsByKind(all, pckJavaScript)), QStringList({"Alpha"}));
    EXPECT_EQ(MaxDiskBytes(all), 300);
    EXPECT_EQ(MaxTrafficBytes({}), 0);

    // SortProjects works in place, so each order starts from a fresh copy.
    QList<TAppProject> sorted = all;
    SortProjects(sorted, pcsCreatedDesc);
    // Only the dated projects are compared. They come first in both directions, and the order of
    // the other two is left open.
    EXPECT_EQ(Names(sorted).mid(0, 2), QStringList({"gamma", "beta"}));
    sorted = all;
    SortProjects(sorted, pcsCreatedAsc);
    EXPECT_EQ(Names(sorted).mid(0, 2), QStringList({"beta", "gamma"}));
    sorted = all;
    SortProjects(sorted, pcsName);
    EXPECT_EQ(Names(sorted), QStringList({"Alpha", "beta", "delta", "gamma"}));
    sorted = all;
    SortProjects(sorted, pcsDiskDesc);
    EXPECT_EQ(Names(sorted), QStringList({"gamma", "delta", "beta", "Alpha"}));
    sorted = all;
    SortProjects(sorted, pcsDefault);
    EXPECT_EQ(Names(sorted), Names(all));

    QList<TAppFirm> firms = {{"g1", "Acme", "", ""}, {"G2", "Other", "", ""}};
    // The search finds the firm by its identifier "G2" and ignores case.
    EXPECT_EQ(FilterFirmsByText(firms, "g2").size(), 1);
    EXPECT_TRUE(ContainsSearchText("anything", ""));
    EXPECT_FALSE(ContainsSearchText(QString::fromUtf8("ŞEHİR"), QString::fromUtf8("şehir")));
}

TEST_F(LibFixture, Dates)
{
    TDateTime d = 0;
    EXPECT_FALSE(TryParseIsoDate("  ", d));
    EXPECT_FALSE(TryParseIsoDate("yesterday", d));
    // Outer blanks and fractions of a second are accepted.
    EXPECT_TRUE(TryParseIsoDate(" 2025-03-01T09:15:02.417 ", d));
    EXPECT_EQ(ShortDateText("2025-03-01T09:15:02"), "1 Mar 2025");
    EXPECT_EQ(ShortDateText("bad"), "");
    TAppProject p;
    p.RecDate = "2024-12-25T12:00:00";
    EXPECT_EQ(CreatedText(p), "Created 25 Dec 2024");
    EXPECT_EQ(UpdatedText(p), "");
}

} // namespace
