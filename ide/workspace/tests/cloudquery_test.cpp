// The cloud query frame against the local cloud.

#include "cloud_peer.h"
#include "ide/editor/syntaxmemo.h"
#include "ide/model/appcontext.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/ui/shapes.h"
#include "ide/workspace/cloudquery.h"
#include "ide/workbench/panels/frameoutput.h"
#include "platform/kit/kitgrid.h"
#include "ide/cloud/feedback/toastservice.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitlistbox.h"
#include "test_util.h"

namespace {

class CloudQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(cloudpeer::Prepare(error)) << error.toStdString();
        ResetAppContextForTesting();
        TAppFirm firm;
        firm.GUID = cloudpeer::kFirm;
        AppContext().SelectFirm(firm);
        TAppProject project;
        project.GUID = cloudpeer::kProject;
        AppContext().SelectProject(project);
        AppToastService().ClearHistory();
        frame = std::make_unique<TFrameCloudQuery>();
        frame->OnResult = [this](TObject*, const TCloudQueryTable& t) {
            results << t;
        };
        frame->OnSchemaReady = [this](TObject*, const TCloudQueryTable& t) { schemas << t; };
        frame->OnWait = [this](TObject*, TIDECloudWaitKind kind, bool busy) {
            waits << QStringLiteral("%1:%2").arg(kind == cwQuery ? "query" : "schema").arg(busy);
        };
    }
    void TearDown() override
    {
        frame.reset();
        cloudpeer::Shutdown();
    }
    int Count(const QString& path)
    {
        int n = 0;
        for (const auto& s : cloudpeer::Seen())
            n += s.Path == path;
        return n;
    }
    QString LastBody(const QString& path)
    {
        QString body;
        for (const auto& s : cloudpeer::Seen())
            if (s.Path == path)
                body = s.Body;
        return body;
    }
    void LoadList()
    {
        frame->BtnTablesClick();
        ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !frame->TablesBusy(); }));
    }
    TempDataDir data;
    std::unique_ptr<TFrameCloudQuery> frame;
    QList<TCloudQueryTable> results, schemas;
    QStringList waits;
};

TEST_F(CloudQuery, PickingATableRunsItsQueryAndSchemaFollows)
{
    LoadList();
    QStringList names;
    for (int i = 0; i < frame->TableList()->Count(); ++i)
        names << frame->TableList()->Items(i)->Text();
    const int orders = int(names.indexOf(QStringLiteral("Orders")));
    ASSERT_GE(orders, 0) << names.join(u',').toStdString();
    EXPECT_FALSE(frame->EmptyLabel()->Visible());
    EXPECT_EQ(frame->TableList()->FixedItemHeight(), 28); // the IDE's list preset
    EXPECT_FALSE(frame->TableList()->ShowHeader());
    // A click on the list's item picks the table it names.
    frame->TableList()->OnItemClick.Invoke(frame->TableList(), orders);
    EXPECT_EQ(frame->SqlMemo()->Text(), QStringLiteral("SELECT TOP (1000) *\r\nFROM Orders;\r\n"));
    EXPECT_TRUE(frame->Busy());
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !frame->Busy(); }));
    EXPECT_TRUE(LastBody(QStringLiteral("Template/ExecuteQuery")).contains(QStringLiteral("\"queryText\":\"SELECT TOP (1000) *\\r\\nFROM Orders;\\r\\n\"")))
        << LastBody(QStringLiteral("Template/ExecuteQuery")).toStdString();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].Columns, QStringList({"Id", "Name"}));
    EXPECT_EQ(results[0].Rows.size(), 2);
    EXPECT_EQ(waits.value(0), QStringLiteral("query:1"));

    quint16 key = VirtualKeys::vkF1;
    QChar ch;
    TShiftState altOnly;
    altOnly.Include(ssAlt);
    frame->SqlMemoKeyDown(key, ch, altOnly);
    EXPECT_EQ(key, 0);
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !frame->Busy(); }));
    ASSERT_EQ(schemas.size(), 1);
    EXPECT_EQ(schemas[0].Columns.join(QStringLiteral(" | ")),
              QStringLiteral("Column | Type | Length | Nullable | Identity | Key | Referenced by"));
    // Ctrl+Alt+F1 and Shift+F5 are not the panel's keys.
    key = VirtualKeys::vkF1;
    TShiftState ctrlAlt = altOnly;
    ctrlAlt.Include(ssCtrl);
    frame->SqlMemoKeyDown(key, ch, ctrlAlt);
    EXPECT_EQ(key, VirtualKeys::vkF1);
}

TEST_F(CloudQuery, BlankSqlTwoRunsAndAStaleReply)
{
    quint16 f5 = VirtualKeys::vkF1 + 4;
    QChar ch;
    frame->SetSql(QStringLiteral("  \r\n  "));
    frame->SqlMemoKeyDown(f5, ch, TShiftState());
    EXPECT_EQ(f5, 0);
    ASSERT_EQ(AppToastService().History().size(), 1);
    EXPECT_EQ(AppToastService().History()[0].Text, QStringLiteral("Enter a SQL query."));
    frame->RequestSchema();
    EXPECT_EQ(AppToastService().History().last().Text, QStringLiteral("Select a table first."));

    cloudpeer::ClearLog();
    frame->SetSql(QStringLiteral(" SELECT * FROM Orders "));
    frame->RunQuery();
    frame->RunQuery(); // busy: ignored
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !frame->Busy(); }));
    EXPECT_EQ(Count(QStringLiteral("Template/ExecuteQuery")), 1);
    EXPECT_TRUE(LastBody(QStringLiteral("Template/ExecuteQuery")).contains(QStringLiteral("\"queryText\":\" SELECT * FROM Orders \\r\\n\"")))
        << LastBody(QStringLiteral("Template/ExecuteQuery")).toStdString();
    ASSERT_EQ(results.size(), 1);

    // A reply after InvalidateRequests shows nothing.
    frame->RunQuery();
    frame->InvalidateRequests();
    EXPECT_FALSE(frame->Busy());
    cloudpeer::PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(results.size(), 1);
}

TEST_F(CloudQuery, ATableNameThatIsSqlIsQuotedAndNotRun)
{
    ASSERT_TRUE(cloudpeer::Reply(QStringLiteral("POST"), QStringLiteral("Template/ProjectTables"), 200,
                                 "{\"status\":true,\"data\":[{\"tableName\":\"Orders\"},{\"tableName\":\"A];DROP TABLE Orders;--\"}]}"));
    LoadList();
    const QString odd = QStringLiteral("A];DROP TABLE Orders;--");
    bool listed = false;
    for (const auto& t : frame->Tables())
        listed = listed || t.TableName == odd;
    QStringList all;
    for (const auto& t : frame->Tables())
        all << t.TableName;
    ASSERT_TRUE(listed) << all.join(u',').toStdString();
    cloudpeer::ClearLog();
    frame->TablePicked(odd);
    EXPECT_EQ(frame->SqlMemo()->Text(), QStringLiteral("SELECT TOP (1000) *\r\nFROM [A]];DROP TABLE Orders;--];\r\n"));
    EXPECT_FALSE(frame->Busy());
    cloudpeer::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Count(QStringLiteral("Template/ExecuteQuery")), 0);
    EXPECT_EQ(frame->SelectedTableName(), odd);
}

TEST_F(CloudQuery, AQueryStartedWhileTheListLoadsKeepsTheListReply)
{
    frame->BtnTablesClick();
    ASSERT_TRUE(frame->TablesBusy());
    frame->SetSql(QStringLiteral("SELECT 1;"));
    frame->RunQuery();
    ASSERT_TRUE(frame->Busy());
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !frame->Busy() && !frame->TablesBusy(); }));
    ASSERT_EQ(frame->Tables().size(), 1);
    EXPECT_EQ(frame->Tables()[0].TableName, QStringLiteral("Orders"));
    EXPECT_EQ(frame->TableList()->Count(), 1);
    EXPECT_EQ(results.size(), 1);
}

TEST_F(CloudQuery, TableNamesAreShownAsPlainText)
{
    ASSERT_TRUE(cloudpeer::Reply(QStringLiteral("POST"), QStringLiteral("Template/ProjectTables"), 200,
                                 "{\"status\":true,\"data\":[{\"tableName\":\"<b>T</b>&x\"}]}"));
    LoadList();
    ASSERT_EQ(frame->TableList()->Count(), 1);
    EXPECT_EQ(frame->TableList()->Items(0)->Text(), QStringLiteral("&lt;b&gt;T&lt;/b&gt;&amp;x"));
    cloudpeer::ClearLog();
    frame->TableList()->OnItemClick.Invoke(frame->TableList(), 0);
    EXPECT_EQ(frame->SelectedTableName(), QStringLiteral("<b>T</b>&x"));
    EXPECT_EQ(frame->SqlMemo()->Text(), QStringLiteral("SELECT TOP (1000) *\r\nFROM [<b>T</b>&x];\r\n"));
}

TEST(SqlIdentifier, PlainOrQuoted)
{
    for (const char* plain : {"Orders", "dbo.Orders", "_x1", "Ürünler"})
        EXPECT_TRUE(IsPlainSqlIdentifier(QString::fromUtf8(plain))) << plain;
    for (const char* odd : {"", "a.b.c", "a.", ".a", "a b", "a;--", "a]", "[a]", "a'b"})
        EXPECT_FALSE(IsPlainSqlIdentifier(QString::fromUtf8(odd))) << odd;
    EXPECT_EQ(BracketQuoteSqlName(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
}

TEST_F(CloudQuery, ResultsAndSchemaFeedTheOutputGrids)
{
    TFrameOutput output;
    frame->OnResult = [&](TObject*, const TCloudQueryTable& t) { output.ShowQueryResult(t); };
    frame->OnSchemaReady = [&](TObject*, const TCloudQueryTable& t) { output.ShowSchema(t); };
    frame->OnWait = [&](TObject*, TIDECloudWaitKind kind, bool busy) {
        if (kind == cwQuery)
            busy ? output.BeginQueryWait() : output.EndQueryWait();
        else
            busy ? output.BeginSchemaWait() : output.EndSchemaWait();
    };
    LoadList();
    frame->TablePicked(QStringLiteral("Orders"));
    EXPECT_TRUE(output.QueryWait().Active());
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !frame->Busy(); }));
    EXPECT_FALSE(output.QueryWait().Active());
    TKitGrid* grid = output.ResultsGrid();
    ASSERT_EQ(grid->ColumnCount(), 2);
    ASSERT_EQ(grid->RowCount(), 3); // the header and 2 rows
    EXPECT_EQ(grid->Cells(0, 0) + QStringLiteral(" | ") + grid->Cells(1, 0), QStringLiteral("Id | Name"));
    EXPECT_FALSE(grid->Cells(0, 1).isEmpty());
    EXPECT_FALSE(grid->Cells(1, 2).isEmpty());
    frame->RequestSchema();
    EXPECT_TRUE(output.SchemaWait().Active());
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !frame->Busy(); }));
    EXPECT_FALSE(output.SchemaWait().Active());
    QStringList header;
    for (int c = 0; c < output.SchemaGrid()->ColumnCount(); ++c)
        header << output.SchemaGrid()->Cells(c, 0);
    EXPECT_EQ(header.join(QStringLiteral(" | ")), QStringLiteral("Column | Type | Length | Nullable | Identity | Key | Referenced by"));
}

TEST_F(CloudQuery, ThemeColoursTheMemoButtonsAndBackground)
{
    for (const TIDEThemeKind kind : {tkLight, tkDark}) {
        SCOPED_TRACE(int(kind));
        TIDETheme theme;
        theme.SetKind(kind);
        frame->ApplyTheme(&theme);
        EXPECT_EQ(frame->Theme(), &theme);
        const TSyntaxMemoColors& c = frame->SqlMemo()->Colors();
        const TSyntaxMemoColors base = kind == tkDark ? TSyntaxMemoColors::DefaultDark() : TSyntaxMemoColors::DefaultLight();
        EXPECT_EQ(c.Text, kind == tkDark ? 0xFFC8D0DBu : 0xFF383A42u);
        EXPECT_EQ(c.Selection, kind == tkDark ? 0xFF264F78u : 0xFFB8D7F4u);
        EXPECT_EQ(c.Background, theme.EditorBackground());
        EXPECT_EQ(c.GutterBg, theme.PanelAlt());
        EXPECT_EQ(c.GutterText, theme.TextMuted());
        EXPECT_EQ(c.ExecHighlight, theme.Accent());
        EXPECT_EQ(c.Keyword, base.Keyword); // the token colours stay the kind's own
        EXPECT_EQ(frame->RectBg()->Fill()->Color(), theme.Panel());
        EXPECT_TRUE(ButtonTagIsPrimary(frame->BtnRun()->TagFloat()));
        EXPECT_EQ(frame->BtnRun()->CurrentFill(), theme.Accent());
        EXPECT_EQ(frame->BtnRun()->CurrentFontColor(), TIDETheme::kWhite);
        EXPECT_EQ(frame->BtnTables()->CurrentFill(), theme.Panel());
        EXPECT_EQ(frame->BtnTables()->CurrentFontColor(), theme.Text());
        EXPECT_EQ(frame->BtnRun()->Cursor(), crHandPoint);
        EXPECT_FALSE(ButtonTagIsPrimary(frame->BtnTables()->TagFloat()));
        EXPECT_FALSE(ButtonTagIsPrimary(frame->BtnSchema()->TagFloat()));
    }
    // Without a theme nothing changes, and the frame forgets the old one.
    const TSyntaxMemoColors before = frame->SqlMemo()->Colors();
    frame->ApplyTheme(nullptr);
    EXPECT_EQ(frame->SqlMemo()->Colors().Background, before.Background);
    EXPECT_EQ(frame->Theme(), nullptr);
}

TEST_F(CloudQuery, WaitOverlaysCoverThePanelAndTheListWhileBusy)
{
    EXPECT_EQ(frame->RootWait().Host, nullptr); // built on first use
    frame->BtnTablesClick();
    ASSERT_NE(frame->RootWait().Host, nullptr);
    ASSERT_NE(frame->PopupWait().Host, nullptr);
    EXPECT_TRUE(frame->TablesBusy());
    EXPECT_TRUE(frame->RootWait().Active());
    EXPECT_TRUE(frame->PopupWait().Active());
    EXPECT_EQ(frame->RootWait().Caption->Text(), QStringLiteral("Loading…"));
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !frame->TablesBusy(); }));
    EXPECT_FALSE(frame->RootWait().Active());
    EXPECT_FALSE(frame->PopupWait().Active());
    // A query covers the panel, not the list; the end of the reply uncovers it.
    frame->SetSql(QStringLiteral("SELECT 1;"));
    frame->RunQuery();
    EXPECT_TRUE(frame->RootWait().Active());
    EXPECT_FALSE(frame->PopupWait().Active());
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !frame->Busy(); }));
    EXPECT_FALSE(frame->RootWait().Active());
    // Dropping the requests ends every wait at once.
    frame->RunQuery();
    EXPECT_TRUE(frame->RootWait().Active());
    frame->InvalidateRequests();
    EXPECT_FALSE(frame->RootWait().Active());
    EXPECT_FALSE(frame->PopupWait().Active());
    cloudpeer::PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(frame->RootWait().Active());
}

} // namespace
