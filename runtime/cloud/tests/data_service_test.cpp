// TCloudDataService: request bodies read from the cloud's log, replies from the seed and from
// reply rules.
#include "platform/rtl/exceptions.h"
#include "runtime/cloud/cloud_data_service.h"
#include "runtime/cloud/tests/live_fixture.h"
#include "runtime/core/ui_language.h"

using namespace rtcloudtest;

namespace {

// Checks TCloudDataService from both ends: the bodies it posts, read from the local cloud's log,
// and the callbacks it makes for seeded or scripted replies. An asynchronous call records into a
// shared TDataOutcome through callbacks such as ListOk and Err, Wait pumps until Done is set, and
// the test then reads Text, which holds the payload or message on success and the error text on
// failure. The callbacks own a share of the outcome, so a late one still finds it alive. Paths and
// save bodies are computed without the cloud and use plain tests. Many texts follow the
// process-wide UI language, which is therefore set before they are compared.
struct TDataOutcome {
  bool Done = false;
  bool Success = false;
  QString Text;
  QString Guid;
};

class DataServiceTest : public LiveCloudTest {
protected:
  // The language is set for each test because one of them switches to Turkish. The trust call has
  // to follow the base SetUp, which puts Alice's token in place, since it concerns the token
  // current at that moment.
  void SetUp() override {
    LiveCloudTest::SetUp();
    Qv::SetUiLang(QStringLiteral("en"));
    TApiClient::TrustCurrentToken();
  }
  static TCloudListSuccess ListOk(const std::shared_ptr<TDataOutcome>& o) {
    return [o](const QString& json) { o->Done = o->Success = true; o->Text = json; };
  }
  // Success stays false here, which is how a test tells an error text from a payload in the same
  // field.
  static TCloudListError Err(const std::shared_ptr<TDataOutcome>& o) {
    return [o](const QString& message) { o->Done = true; o->Text = message; };
  }
  bool Wait(const std::shared_ptr<TDataOutcome>& o) { return PumpUntil([o] { return o->Done; }); }
  // The result points into the log, so the caller must keep the log alive while using it. With no
  // match it is null after a recorded failure, so callers assert it before reading.
  const JsonObject* OnlyRequest(const std::unique_ptr<JsonObject>& log, const QString& suffix) {
    const auto found = RequestsTo(*log, suffix);
    EXPECT_EQ(found.size(), 1u) << qPrintable(suffix);
    return found.empty() ? nullptr : found[0];
  }
};

TEST(CloudDataPaths, ElevenSourcesAndTheirSavePaths) {
  // Source 1 lists through listof, while sources 2 and 11 use listoff, so the list paths cannot be
  // built from one pattern. The save paths of 1 and 2 do share one ending.
  EXPECT_EQ(TCloudDataService::CloudListEndpoint(1), QStringLiteral("Items/listof"));
  EXPECT_EQ(TCloudDataService::CloudListEndpoint(2), QStringLiteral("Products/listoff"));
  EXPECT_EQ(TCloudDataService::CloudListEndpoint(11), QStringLiteral("Activities/listoff"));
  EXPECT_EQ(TCloudDataService::CloudSaveEndpoint(2), QStringLiteral("Products/insertupdate"));
  EXPECT_EQ(TCloudDataService::CloudSaveEndpoint(1), QStringLiteral("Items/insertupdate"));
  // Valid numbers run from 1 to 11. Both neighbours and a negative number give an empty path
  // instead of an exception.
  for (int n : {0, 12, -1}) {
    EXPECT_TRUE(TCloudDataService::CloudListEndpoint(n).isEmpty());
    EXPECT_TRUE(TCloudDataService::CloudSaveEndpoint(n).isEmpty());
  }
}

TEST(CloudSaveBody, RowsEndInTheTenantAndTheDeletedFlag) {
  Qv::SetUiLang(QStringLiteral("en"));
  struct Case { const char* rows; const char* body; };
  // A single object becomes an array of one. Tenant members and the flag are taken out where they
  // stood and appended in a fixed order, so FirmGuid x turns into F and ProjectGuid y into P.
  // Rec_Deleted becomes a number: "1" and true give 1; false, null and a missing flag give 0. An
  // empty array stays empty.
  const Case cases[] = {
      {R"({"Name":"Ayşe","FirmGuid":"x","Rec_Deleted":"1","Price":2})",
       R"([{"Name":"Ay\u015Fe","Price":2,"FirmGuid":"F","ProjectGuid":"P","Rec_Deleted":1}])"},
      {R"([{"Rec_Deleted":true},{"Rec_Deleted":false},{"Rec_Deleted":null},{"ProjectGuid":"y"}])",
       R"([{"FirmGuid":"F","ProjectGuid":"P","Rec_Deleted":1},{"FirmGuid":"F","ProjectGuid":"P","Rec_Deleted":0},)"
       R"({"FirmGuid":"F","ProjectGuid":"P","Rec_Deleted":0},{"FirmGuid":"F","ProjectGuid":"P","Rec_Deleted":0}])"},
      {R"([])", R"([])"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TCloudDataService::PrepareCloudSaveBody(QString::fromUtf8(c.rows), QStringLiteral("F"), QStringLiteral("P")),
              QString::fromUtf8(c.body)) << c.rows;
}

TEST(CloudSaveBody, UnusableInputRaisesTheConversionTexts) {
  Qv::SetUiLang(QStringLiteral("en"));
  struct Case { const char* rows; const char* text; };
  // Text that does not parse, JSON that is neither object nor array, and an array with a wrong
  // element each have their own message. Elements are counted from 1, so the 2 in the last row is
  // item 2.
  const Case cases[] = {
      {"{nope", "Cloud data to save is not valid JSON."},
      {"42", "Cloud data to save must be a JSON object or array."},
      {R"([{"a":1},2])", "Cloud data array item 2 is not a JSON object."},
  };
  for (const Case& c : cases) {
    try {
      TCloudDataService::PrepareCloudSaveBody(QString::fromUtf8(c.rows), QStringLiteral("F"), QStringLiteral("P"));
      // Reached only when nothing was thrown, so a row that is accepted fails the test.
      ADD_FAILURE() << c.rows;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.text));
    }
  }
}

TEST_F(DataServiceTest, FetchListHandsOverTheWholeEnvelope) {
  auto o = std::make_shared<TDataOutcome>();
  TCloudDataService::FetchList(2, kFirmA, kProjectA, QString(), QStringLiteral("Ayşe"), ListOk(o), Err(o));
  ASSERT_TRUE(Wait(o));
  ASSERT_TRUE(o->Success) << qPrintable(o->Text);
  // The list call passes on the reply with its status member in front, not just the data array;
  // ExecuteQuery differs in this.
  EXPECT_TRUE(o->Text.startsWith(QStringLiteral("{\"status\":true"))) << qPrintable(o->Text);
  EXPECT_TRUE(o->Text.contains(QStringLiteral("\"data\":[")));
  EXPECT_FALSE(o->Text.contains(QStringLiteral("Çay"))) << "non-ASCII escaped";
  auto log = Log();
  const JsonObject* r = OnlyRequest(log, QStringLiteral("/Products/listoff"));
  ASSERT_TRUE(r);
  // Comparing the whole string also fixes the member order, the empty FilterGuid sent for a null
  // string, and the escape with capital hex digits.
  EXPECT_EQ(r->GetString(QStringLiteral("body")),
            QStringLiteral(R"({"FirmGuid":"%1","ProjectGuid":"%2","FilterGuid":"","FilterStr":"Ay\u015Fe"})").arg(kFirmA, kProjectA));
}

TEST_F(DataServiceTest, UnknownSourceFailsAtOnceWithoutARequest) {
  auto o = std::make_shared<TDataOutcome>();
  TCloudDataService::FetchList(12, kFirmA, kProjectA, QString(), QString(), ListOk(o), Err(o));
  // Nothing is pumped before this check, so the error callback has to run inside the call itself.
  EXPECT_TRUE(o->Done);
  EXPECT_EQ(o->Text, QStringLiteral("This cloud datasource is not supported yet: 12"));
  auto s = std::make_shared<TDataOutcome>();
  // The null success callback is fine here because the call ends in the error callback.
  TCloudDataService::SaveData(0, kFirmA, kProjectA, QStringLiteral("{}"), nullptr, Err(s));
  EXPECT_TRUE(s->Done);
  EXPECT_EQ(s->Text, QStringLiteral("Insert/update is not supported for this cloud datasource: 0"));
  Qv::SetUiLang(QStringLiteral("tr"));
  auto t = std::make_shared<TDataOutcome>();
  // The bad row is reported through the error callback, not thrown to the caller as
  // PrepareCloudSaveBody does, and the text follows the language just set.
  TCloudDataService::SaveData(2, kFirmA, kProjectA, QStringLiteral("[1]"), nullptr, Err(t));
  EXPECT_EQ(t->Text, QStringLiteral("Cloud veri dizisinin 1. elemanı JSON nesnesi değil."));
  // Count gives -1 when the log cannot be read, so a sum of 0 also shows that both logs were
  // there.
  EXPECT_EQ(Count(QStringLiteral("listoff")) + Count(QStringLiteral("insertupdate")), 0);
}

TEST_F(DataServiceTest, SaveSendsOneElementArrayAndReturnsTheGuid) {
  auto o = std::make_shared<TDataOutcome>();
  TCloudDataService::SaveData(2, kFirmA, kProjectA, QStringLiteral(R"({"Name":"Ayşe","Price":3})"),
                              [o](const QString& m, const QString& g) { o->Done = o->Success = true; o->Text = m; o->Guid = g; },
                              Err(o));
  ASSERT_TRUE(Wait(o));
  ASSERT_TRUE(o->Success) << qPrintable(o->Text);
  // 36 characters are 32 hex digits and 4 hyphens, so the GUID comes without braces, which would
  // make it 38.
  EXPECT_EQ(o->Guid.size(), 36) << qPrintable(o->Guid);
  auto log = Log();
  const JsonObject* r = OnlyRequest(log, QStringLiteral("/Products/insertupdate"));
  ASSERT_TRUE(r);
  // The single object went out as an array of one, with the tenant and a Rec_Deleted of 0 added
  // although the caller gave none.
  EXPECT_EQ(r->GetString(QStringLiteral("body")),
            QStringLiteral(R"([{"Name":"Ay\u015Fe","Price":3,"FirmGuid":"%1","ProjectGuid":"%2","Rec_Deleted":0}])").arg(kFirmA, kProjectA));
}

TEST_F(DataServiceTest, SaveReplyWithResultIdZero) {
  struct Case { const char* row; const char* text; };
  // Status 200 and a true status are not enough: a RESULT_ID of 0, "0" or -1 makes the save fail.
  // The text comes from ERR when it is filled, from Description when ERR is blank, with a single
  // space counting as blank, and is the generic one when neither says anything.
  const Case cases[] = {
      {R"({\"RESULT_ID\":0,\"ERR\":\"\"})", "Insert/update returned RESULT_ID=0."},
      {R"({\"RESULT_ID\":\"0\",\"ERR\":\" \",\"Description\":\"Kayıt kilitli\"})", "Kayıt kilitli"},
      {R"({\"RESULT_ID\":-1,\"ERR\":\"Duplicate\"})", "Duplicate"},
  };
  for (const Case& c : cases) {
    // Takes away the rule of the previous row, so that only the new one can answer.
    cloud->ClearFaults();
    // The reply body is a JSON string inside the rule, which is why the rows carry escaped quotes.
    // The tail closes the data array and the envelope, then the string and the rule.
    const QByteArray rule = QByteArray(R"({"action":"reply","status":200,"type":"application/json","body":"{\"status\":true,\"data\":[)") +
                            c.row + "]}\"}";
    ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Products/insertupdate"), rule.constData()));
    auto o = std::make_shared<TDataOutcome>();
    TCloudDataService::SaveData(2, kFirmA, kProjectA, QStringLiteral("{}"),
                                [o](const QString&, const QString&) { o->Done = o->Success = true; }, Err(o));
    ASSERT_TRUE(Wait(o));
    EXPECT_FALSE(o->Success);
    EXPECT_EQ(o->Text, QString::fromUtf8(c.text)) << c.row;
  }
}

TEST_F(DataServiceTest, QueryGivesTheFirstResultSet) {
  auto o = std::make_shared<TDataOutcome>();
  TCloudDataService::ExecuteQuery(kFirmA, kProjectA, QStringLiteral("SELECT Name FROM Customers WHERE Id = 1"), ListOk(o), Err(o));
  ASSERT_TRUE(Wait(o));
  ASSERT_TRUE(o->Success) << qPrintable(o->Text);
  // Only the first result set is handed over, so the text starts with a bracket and not with the
  // status member.
  EXPECT_TRUE(o->Text.startsWith(QLatin1Char('['))) << qPrintable(o->Text);
  // The doubled backslash makes this look for the escape sequence itself, not for the letter.
  EXPECT_TRUE(o->Text.contains(QStringLiteral("Ay\\u015Fe"))) << qPrintable(o->Text);
  auto log = Log();
  const JsonObject* r = OnlyRequest(log, QStringLiteral("/Template/ExecuteQuery"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetString(QStringLiteral("body")),
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","queryText":"SELECT Name FROM Customers WHERE Id = 1"})").arg(kFirmA, kProjectA));

  struct Case { const char* body; bool ok; const char* text; };
  // No result sets at all is a success with an empty array. A first entry that is an object fails,
  // since a result set has to be an array of rows. An empty service message is replaced by a
  // generic one, and a bare null is refused as not being an object.
  const Case cases[] = {
      {R"({\"status\":true,\"data\":[]})", true, "[]"},
      {R"({\"status\":true,\"data\":[{\"a\":1}]})", false, "The first SQL result-set is not a JSON array."},
      {R"({\"status\":true})", false, "The SQL query response has no data array."},
      {R"({\"status\":false,\"message\":\"\"})", false, "The SQL query service returned a failed response."},
      {R"(null)", false, "The SQL query service did not return a valid JSON object."},
  };
  for (const Case& c : cases) {
    cloud->ClearFaults();
    // The rows hold the whole reply body here, so only the string and the rule are left to close.
    const QByteArray rule = QByteArray(R"({"action":"reply","status":200,"type":"application/json","body":")") + c.body + "\"}";
    ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Template/ExecuteQuery"), rule.constData()));
    auto q = std::make_shared<TDataOutcome>();
    TCloudDataService::ExecuteQuery(kFirmA, kProjectA, QStringLiteral("SELECT 1"), ListOk(q), Err(q));
    ASSERT_TRUE(Wait(q));
    EXPECT_EQ(q->Success, c.ok) << c.body;
    EXPECT_EQ(q->Text, QString::fromUtf8(c.text)) << c.body;
  }
}

TEST_F(DataServiceTest, MailIsSentAndConfirmed) {
  auto o = std::make_shared<TDataOutcome>();
  TCloudDataService::SendNoReplay(kFirmA, kProjectA, QStringLiteral("ayse@example.test"), QStringLiteral("Merhaba"),
                                  QStringLiteral("Gövde"), [o](const QString& m) { o->Done = o->Success = true; o->Text = m; }, Err(o));
  ASSERT_TRUE(Wait(o));
  EXPECT_TRUE(o->Success) << qPrintable(o->Text);
  auto log = Log();
  const JsonObject* r = OnlyRequest(log, QStringLiteral("/Mail/SendNoReplay"));
  ASSERT_TRUE(r);
  // Mail and query bodies spell firmGuid and projectGuid with a small first letter, while list and
  // save bodies use a capital.
  EXPECT_EQ(r->GetString(QStringLiteral("body")),
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","recipients":"ayse@example.test","subject":"Merhaba","bodyText":"G\u00F6vde"})").arg(kFirmA, kProjectA));
}

TEST_F(DataServiceTest, AnotherFirmsGuidsAreRefusedAndTransportTexts) {
  SetSessionToken(cloud->Token(kBobEmail));
  // SetUp made this call for Alice's token, so it is repeated for Bob's.
  TApiClient::TrustCurrentToken();
  auto o = std::make_shared<TDataOutcome>();
  TCloudDataService::FetchList(2, kFirmA, kProjectA, QString(), QString(), ListOk(o), Err(o));
  ASSERT_TRUE(Wait(o));
  EXPECT_FALSE(o->Success);
  // Only the prefix is fixed, because what follows depends on the service's answer.
  EXPECT_TRUE(o->Text.startsWith(QStringLiteral("HTTP 403: "))) << qPrintable(o->Text);
  EXPECT_FALSE(o->Text.contains(QStringLiteral("Ay\\u015Fe")) || o->Text.contains(QStringLiteral("Çay")));
  // Nothing is expected to listen on port 1, so the connection fails before any HTTP status
  // exists. TearDown puts the base URL back.
  GServiceBaseUrl = QStringLiteral("https://127.0.0.1:1/services");
  auto q = std::make_shared<TDataOutcome>();
  TCloudDataService::ExecuteQuery(kFirmA, kProjectA, QStringLiteral("SELECT 1"), ListOk(q), Err(q));
  ASSERT_TRUE(Wait(q));
  // The Turkish text is expected even though SetUp chose English.
  EXPECT_EQ(q->Text, QStringLiteral("Sunucuya bağlanılamadı. Bağlantınızı kontrol edin."));
}

}  // namespace
