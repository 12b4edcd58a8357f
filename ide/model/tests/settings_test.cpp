// IDE settings, the API base address and the application context.

#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/model/apppaths.h"
#include "runtime/core/ui_language.h"
#include "test_util.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Puts raw bytes in place of the settings file, so a test can use a BOM, broken JSON or a wrong
// root type. The file is flushed and closed when f goes out of scope, before the test reads it. A
// failed ASSERT leaves only this helper, not the calling test.
void WriteSettings(const QByteArray& bytes)
{
    QDir().mkpath(DataDir());
    QFile f(SettingsJsonPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Settings and context outlive a single test, so both are reset before and after each one. Data is
// a member: it is built before SetUp and destroyed after TearDown, so the resets run while the
// data folder still points to the temporary one.
struct SettingsFixture : ::testing::Test {
    TempDataDir Data;
    void SetUp() override
    {
        ResetSettingsForTesting();
        ResetAppContextForTesting();
    }
    void TearDown() override
    {
        ResetSettingsForTesting();
        ResetAppContextForTesting();
    }
};

TEST_F(SettingsFixture, DefaultsWithoutFile)
{
    EXPECT_FALSE(SettingsDebugHttp());
    EXPECT_EQ(SettingsLanguage(), "en");
    EXPECT_FALSE(SettingsDarkTheme());
    EXPECT_EQ(SettingsTabSize(), 2);
    EXPECT_EQ(SettingsEditorFontSize(), 13);
    EXPECT_EQ(SettingsAutosaveSeconds(), 60);
    // Reading the defaults must not write them: the file appears only when a setting is saved.
    EXPECT_FALSE(QFileInfo::exists(SettingsJsonPath()));
}

struct ClampCase {
    const char* json;
    int tab, font, autosave;
};

TEST_F(SettingsFixture, ClampingTable)
{
    // Tab size is held in 1 to 8, font size in 9 to 24 and autosave in 0 to 3600. Numbers in
    // strings count, with leading blanks too, and 4.9 is cut to 4. Values of another kind, such as
    // true, null or "abc", give the defaults 2, 13 and 60. Huge numbers such as 1e300 go to the
    // nearer limit instead of overflowing.
    const ClampCase cases[] = {
        {R"({"tabSize":12,"editorFontSize":"7","autosaveSeconds":-5})", 8, 9, 0},
        {R"({"tabSize":"abc","editorFontSize":30,"autosaveSeconds":99999})", 2, 24, 3600},
        {R"({"tabSize":1e300,"editorFontSize":-1e300,"autosaveSeconds":4.9})", 8, 9, 4},
        {R"({"tabSize":true,"editorFontSize":null,"autosaveSeconds":"  12"})", 2, 13, 12},
        {R"({"tabSize":5})", 5, 13, 60},
        {R"({"tabSize":99999999999999999999})", 8, 13, 60},
    };
    for (const ClampCase& c : cases) {
        // The values are kept after the first read, so without the reset the next row would still
        // see the previous file's values.
        ResetSettingsForTesting();
        WriteSettings(c.json);
        EXPECT_EQ(SettingsTabSize(), c.tab) << c.json;
        EXPECT_EQ(SettingsEditorFontSize(), c.font) << c.json;
        EXPECT_EQ(SettingsAutosaveSeconds(), c.autosave) << c.json;
    }
}

TEST_F(SettingsFixture, BooleansLanguageTheme)
{
    struct Case { const char* json; bool debug; const char* lang; bool dark; };
    // For debugHttp, true, 1, "1" and "TRUE" count as on, but 2 and "yes" don't. The language is
    // compared without case but also without trimming, so " tr" falls back to "en". A root that
    // isn't an object acts like a file without settings, and a leading BOM is skipped.
    const Case cases[] = {
        {R"({"debugHttp":"1","language":"TR","theme":"DARK"})", true, "tr", true},
        {R"({"debugHttp":1,"language":"de","theme":"light"})", true, "en", false},
        {R"({"debugHttp":"TRUE","language":" tr"})", true, "en", false},
        {R"({"debugHttp":2})", false, "en", false},
        {R"({"debugHttp":"yes"})", false, "en", false},
        {R"({"debugHttp":true,"language":null,"theme":1})", true, "en", false},
        {R"([1,2])", false, "en", false},
        {"\xEF\xBB\xBF{\"language\":\"tr\"}", false, "tr", false},
    };
    for (const Case& c : cases) {
        ResetSettingsForTesting();
        WriteSettings(c.json);
        EXPECT_EQ(SettingsDebugHttp(), c.debug) << c.json;
        EXPECT_EQ(SettingsLanguage(), QString::fromLatin1(c.lang)) << c.json;
        EXPECT_EQ(SettingsDarkTheme(), c.dark) << c.json;
        // Loading the settings also sets the language of the user interface, not just the stored
        // value.
        EXPECT_EQ(Qv::CurrentUiLang(), QString::fromLatin1(c.lang));
    }
}

TEST_F(SettingsFixture, SaveKeepsUnknownMembersFirst)
{
    WriteSettings(R"({"zoom":{"a":[1]},"theme":"dark","ünknown":"ş"})");
    SetSettingsTabSize(0);
    EXPECT_EQ(SettingsTabSize(), 1);
    const QByteArray expected = "\xEF\xBB\xBF{\"zoom\":{\"a\":[1]},\"\\u00FCnknown\":\"\\u015F\",\"debugHttp\":false,"
                                "\"language\":\"en\",\"theme\":\"dark\",\"tabSize\":1,\"editorFontSize\":13,\"autosaveSeconds\":60}";
    EXPECT_EQ(ReadBytes(SettingsJsonPath()), expected);
    // An unchanged value leaves the file alone.
    WriteSettings("marker");
    // Setters compare after clamping and folding: -4 becomes 1, which is already set, and "EN"
    // becomes "en". None of these calls may write, so the marker stays.
    SetSettingsTabSize(1);
    SetSettingsTabSize(-4);
    SetSettingsDarkTheme(true);
    SetSettingsLanguage("EN");
    EXPECT_EQ(ReadBytes(SettingsJsonPath()), "marker");
    // 100 is clamped to 24, which differs from 13, so this one does save and replaces the marker.
    SetSettingsEditorFontSize(100);
    EXPECT_EQ(SettingsEditorFontSize(), 24);
    EXPECT_TRUE(ReadBytes(SettingsJsonPath()).startsWith("\xEF\xBB\xBF{\"debugHttp\""));  // unreadable: a new object
}

TEST_F(SettingsFixture, ArrayFileBecomesObject)
{
    WriteSettings("[1,2,3]");
    SetSettingsAutosaveSeconds(30);
    EXPECT_EQ(ReadBytes(SettingsJsonPath()),
              "\xEF\xBB\xBF{\"debugHttp\":false,\"language\":\"en\",\"theme\":\"light\",\"tabSize\":2,"
              "\"editorFontSize\":13,\"autosaveSeconds\":30}");
    // The save must leave no temporary or backup file beside the settings.
    EXPECT_TRUE(QDir(DataDir()).entryList(QDir::Files | QDir::Hidden) == QStringList({"settings.json"}));
}

TEST_F(SettingsFixture, SaveFailureIsLoggedValueKept)
{
    // The settings path is a folder: saving fails.
    QDir().mkpath(SettingsJsonPath());
    // The new value holds for the running program even though it couldn't be stored; the failure
    // goes to the log as a warning and isn't thrown.
    SetSettingsTabSize(4);
    EXPECT_EQ(SettingsTabSize(), 4);
    const QString log = QString::fromUtf8(ReadBytes(AppLogPath()));
    EXPECT_TRUE(log.contains("[WARN] Tab size SaveSettings: ")) << log.toStdString();
    SetSettingsLanguage("tr");
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(AppLogPath())).contains("[WARN] UI language SaveSettings: "));
    EXPECT_EQ(Qv::CurrentUiLang(), "tr");
}

TEST_F(SettingsFixture, ApiBaseUrl)
{
    qunsetenv("QUORVEL_API_BASE_URL");
    EXPECT_EQ(ApiBaseUrl(), "https://127.0.0.1:47443/services");
    // Blanks around the address and the slash at its end are removed, so a path starting with "/"
    // can be appended. A blank value counts as unset and gives the default.
    qputenv("QUORVEL_API_BASE_URL", "  https://127.0.0.1:9/api/  ");
    EXPECT_EQ(ApiBaseUrl(), "https://127.0.0.1:9/api");
    qputenv("QUORVEL_API_BASE_URL", "   ");
    EXPECT_EQ(ApiBaseUrl(), "https://127.0.0.1:47443/services");
    qunsetenv("QUORVEL_API_BASE_URL");
    EXPECT_EQ(ClampInt(5, 1, 3), 3);
    EXPECT_EQ(ClampInt(-5, 1, 3), 1);
    EXPECT_EQ(ClampInt(2, 1, 3), 2);
}

TEST_F(SettingsFixture, ContextSessionAndSelection)
{
    // The context is one shared object, and the steps below build on each other's state, so their
    // order matters.
    TAppContext& c = AppContext();
    EXPECT_EQ(c.Language(), "en");
    EXPECT_FALSE(c.IsAuthenticated());
    EXPECT_EQ(c.PendingWebReturnPage(), apLogin);
    // The display name is empty, so the e-mail stands in for it. A blank name in SetMemberIdentity
    // below likewise leaves the e-mail showing, while " Ali " is trimmed and replaces it.
    c.SetSession("tok", "ref", 7, "a@b.c", "", true);
    EXPECT_EQ(c.UserDisplayName(), "a@b.c");
    EXPECT_TRUE(c.IsAuthenticated());
    c.SetMemberIdentity("  {GUID}  ", "   ");
    EXPECT_EQ(c.MemberGuid(), "{GUID}");
    EXPECT_EQ(c.UserDisplayName(), "a@b.c");
    c.SetMemberIdentity("g", " Ali ");
    EXPECT_EQ(c.UserDisplayName(), "Ali");

    TAppProject project;
    project.GUID = "p";
    c.SelectProject(project);
    EXPECT_TRUE(c.HasProject());
    // Choosing a firm drops the chosen project, and so does ClearFirm; otherwise a project of one
    // firm could stay selected under another.
    c.SelectFirm(TAppFirm{"f", "Firm", "", ""});
    EXPECT_TRUE(c.HasFirm());
    EXPECT_FALSE(c.HasProject());
    c.SelectProject(project);
    c.ClearFirm();
    EXPECT_FALSE(c.HasFirm());
    EXPECT_FALSE(c.HasProject());

    // The language goes through to the settings and their file, so both places have to agree
    // afterwards.
    c.SetLanguage("TR");
    EXPECT_EQ(c.Language(), "tr");
    EXPECT_EQ(SettingsLanguage(), "tr");
    EXPECT_TRUE(ReadBytes(SettingsJsonPath()).contains("\"language\":\"tr\""));
    c.SetPendingWebDocument("  https://127.0.0.1/x  ", " T ", apFirm);
    EXPECT_TRUE(c.HasPendingWebDocument());
    EXPECT_EQ(c.PendingWebUrl(), "https://127.0.0.1/x");
    c.SetPendingAuthEmail("  e@x  ");
    EXPECT_EQ(c.PendingAuthEmail(), "e@x");
    // Ending the session clears the user's id, the e-mail waiting for sign-in and the remember
    // flag, but keeps the language and the pending web document.
    c.ClearSession();
    EXPECT_EQ(c.Language(), "tr");
    EXPECT_TRUE(c.HasPendingWebDocument());
    EXPECT_EQ(c.PendingAuthEmail(), "");
    EXPECT_EQ(c.UserID(), 0);
    EXPECT_FALSE(c.RememberSession());
    c.SetLanguage("fr");
    EXPECT_EQ(c.Language(), "en");
    // The trimmed address decides whether a document is pending; a title and a return page alone
    // don't. Clearing it sets the return page back to apLogin.
    c.SetPendingWebDocument("  ", "x", apFirm);
    EXPECT_FALSE(c.HasPendingWebDocument());
    c.ClearPendingWebDocument();
    EXPECT_EQ(c.PendingWebReturnPage(), apLogin);
}

} // namespace
