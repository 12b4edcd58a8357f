// The cloud query frame against the local cloud.

#include "cloud_peer.h"
#include "ide/editor/syntaxmemo.h"
#include "ide/model/appcontext.h"
#include "ide/workspace/cloudquery.h"
#include "ide/cloud/feedback/toastservice.h"
#include "platform/ui/lists.h"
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
        names << frame->TableList()->ListItems(i)->Text();
    EXPECT_TRUE(names.contains(QStringLiteral("Orders"))) << names.join(u',').toStdString();
    EXPECT_FALSE(frame->EmptyLabel()->Visible());
    frame->TablePicked(QStringLiteral("Orders"));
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

TEST(SqlIdentifier, PlainOrQuoted)
{
    for (const char* plain : {"Orders", "dbo.Orders", "_x1", "Ürünler"})
        EXPECT_TRUE(IsPlainSqlIdentifier(QString::fromUtf8(plain))) << plain;
    for (const char* odd : {"", "a.b.c", "a.", ".a", "a b", "a;--", "a]", "[a]", "a'b"})
        EXPECT_FALSE(IsPlainSqlIdentifier(QString::fromUtf8(odd))) << odd;
    EXPECT_EQ(BracketQuoteSqlName(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
}

} // namespace
