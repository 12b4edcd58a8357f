/*
 * Runs the remote service client against a stub REST server, from fetching its definition to
 * sessions, queries, command kinds and failures. A hook plays the host: Connect asks it for a
 * service by name and gets an address and a text of options, which the client tidies and uses to
 * open a session for the calls that follow. Each fixture test has its own stub and starts with a
 * working definition for "Sales", which it may replace before Connect. Address clean-up is tested
 * without a stub.
 */
#include "services/network/remote_service.h"

#include "platform/json/json.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "services/tests/peers/service_stub_peer.h"

#include <gtest/gtest.h>

namespace {

class RemoteService : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(stub.Start(QStringLiteral("remote"), {QStringLiteral("--key"), QStringLiteral("s3"), QStringLiteral("--fixed-tokens")}))
        << stub.Error().toStdString();
    // The text has no braces; Connect is expected to supply them, as the first test checks.
    Define(QStringLiteral("\"ClientSecret\":\"s3\""));
  }
  // The hook holds `this`, so it must go before the fixture is destroyed.
  void TearDown() override { GFetchProjectParamHook.Reset(); }
  // The definition the host hands out for the service "Sales".
  void Define(const QString& valueText, const QString& address = QString()) {
    // The default address carries the REST path and a trailing slash, which the client has to
    // strip.
    const QString addr = address.isEmpty() ? stub.BaseUrl() + QStringLiteral("/api/remote/v2/") : address;
    // Logs each lookup and sets Found for "Sales" alone; another name still gets the address and
    // text, but with Found false.
    GFetchProjectParamHook.Install(this, [this, valueText, addr](const QString& module, const QString& name) {
      Fetched << module + u'/' + name;
      TQvRemoteParamResult r;
      r.Found = name == u"Sales";
      r.ValueStr = addr;
      r.ValueText = valueText;
      r.ValueInteger = 1;
      r.ValueDate = QStringLiteral("01.02.2026");
      return r;
    });
  }
  std::vector<std::pair<QString, QString>> Requests() {
    std::vector<std::pair<QString, QString>> out;
    auto log = stub.Requests();
    // Without a readable log the list stays empty.
    for (qsizetype i = 0; log && i < log->GetArray(QStringLiteral("requests"))->Count(); ++i) {
      const JsonObject* r = log->GetArray(QStringLiteral("requests"))->At(i)->AsObject();
      out.emplace_back(r->GetString(QStringLiteral("path")),
                       r->GetObject(QStringLiteral("headers"))->GetString(QStringLiteral("authorization")));
    }
    return out;
  }
  qvpeers::TServiceStubPeer stub;
  QStringList Fetched;
};

TEST_F(RemoteService, ConnectsWithTheDefinitionAndQueries) {
  TqvRemoteService r;
  r.RemoteServiceName = QStringLiteral("Sales");
  // A query before Connect fails without fetching the definition: the single entry in Fetched
  // below comes from Connect.
  EXPECT_EQ(r.Query(QStringLiteral("select 1")), QString());
  EXPECT_EQ(r.RemoteResult(), QStringLiteral("Call Connect first."));
  ASSERT_TRUE(r.Connect()) << r.RemoteResult().toStdString();
  EXPECT_EQ(Fetched, QStringList{QStringLiteral("PROJECT.DATA.REMOTESERVICE/Sales")});
  // The bare member from SetUp has become an array with one object.
  EXPECT_EQ(r.RemoteServiceParams, QStringLiteral("[{\"ClientSecret\":\"s3\"}]"));
  EXPECT_EQ(r.RemoteServiceAddr, stub.BaseUrl());
  EXPECT_TRUE(r.RemoteServiceIsRegistered);
  // Secret and token read back as a mask, not as their values.
  EXPECT_EQ(r.ClientSecret(), QStringLiteral("********"));
  EXPECT_EQ(r.RemoteServiceActiveToken(), QStringLiteral("********"));
  EXPECT_EQ(r.RemoteResult(), QStringLiteral("Connected."));
  EXPECT_EQ(r.Query(QStringLiteral("select 1 as a, 'x' as b")), QStringLiteral("[{\"a\":1,\"b\":\"x\"}]"));
  EXPECT_EQ(r.Query(QStringLiteral("select 'ü' as u")), QStringLiteral("[{\"u\":\"ü\"}]"));
  // No ATTACH or PRAGMA on the stub's database: a refusal is a failed call, not a crash.
  EXPECT_EQ(r.Query(QStringLiteral("pragma user_version")), QString());
  EXPECT_FALSE(r.RemoteResult().isEmpty());
  // RemoteExec kinds.
  EXPECT_EQ(r.RemoteExec(QStringLiteral("{\"commandtype\":\"PROC\",\"command\":\"p1\"}"), QStringLiteral("d")),
            QStringLiteral("{\"name\":\"p1\",\"data\":\"d\"}"));
  // A command may come as bare members, as an object or as an array holding one. Text that is none
  // of these, as in the last case, runs as a query.
  EXPECT_EQ(r.RemoteExec(QStringLiteral("\"commandtype\":\"get\",\"command\":\"select 2 as n\""), QString()),
            QStringLiteral("[{\"n\":2}]"));
  EXPECT_EQ(r.RemoteExec(QStringLiteral("[{\"commandtype\":\"compile\"}]"), QString()), QString());
  EXPECT_EQ(r.RemoteResult(), QStringLiteral("TqvRemoteService.RemoteExec: COMPILE REST kapisinda desteklenmiyor."));
  EXPECT_EQ(r.RemoteExec(QStringLiteral("{\"commandtype\":\"X\"}"), QString()), QString());
  EXPECT_EQ(r.RemoteResult(), QStringLiteral("TqvRemoteService.RemoteExec: bilinmeyen commandtype \"X\"."));
  EXPECT_EQ(r.RemoteExec(QStringLiteral("select 3 as n"), QString()), QStringLiteral("[{\"n\":3}]"));
}

TEST_F(RemoteService, A401RefreshesOnceThenRepeats) {
  TqvRemoteService r;
  r.RemoteServiceName = QStringLiteral("Sales");
  ASSERT_TRUE(r.Connect());
  JsonObject rule;
  // Tied to the query path, so the session call that renews the token still succeeds.
  rule.AddObject(QStringLiteral("match"))->AddString(QStringLiteral("path"), QStringLiteral("/api/remote/v2/query"));
  rule.AddString(QStringLiteral("action"), QStringLiteral("reply"));
  rule.AddInteger(QStringLiteral("status"), 401);
  rule.AddString(QStringLiteral("body"), QStringLiteral("{}"));
  rule.AddInteger(QStringLiteral("times"), 1);
  ASSERT_TRUE(stub.AddFault(rule));
  // Drops the requests Connect made, so the count starts at the query.
  stub.ClearRequests();
  EXPECT_EQ(r.Query(QStringLiteral("select 1 as a")), QStringLiteral("[{\"a\":1}]"));
  const auto reqs = Requests();
  // The refused query, a new session, then the repeated query.
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].first, QStringLiteral("/api/remote/v2/query"));
  EXPECT_EQ(reqs[1].first, QStringLiteral("/api/remote/v2/session"));
  EXPECT_EQ(reqs[2].first, QStringLiteral("/api/remote/v2/query"));
  // The log keeps only a fingerprint of the bearer token; the two differ (T1, then T2).
  EXPECT_NE(reqs[0].second, reqs[2].second);

  // Two 401s in a row: refreshed once, repeated once, not retried again.
  rule.Set(QStringLiteral("times"), std::make_unique<JsonNumber>(qint64(2)));
  // Served twice, the rule refuses the repeat as well: query, session and query make 3, and then
  // the failure is reported.
  ASSERT_TRUE(stub.AddFault(rule));
  stub.ClearRequests();
  EXPECT_EQ(r.Query(QStringLiteral("select 1")), QString());
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_EQ(r.RemoteResult(), QStringLiteral("Unauthorized (401)."));
}

TEST_F(RemoteService, DefinitionsAndFailures) {
  TqvRemoteService r;
  r.SetName(QStringLiteral("Sales"));  // the lookup name when RemoteServiceName is blank
  // SingleToken takes the place of ClientSecret here, and the text "1" turns the flag on.
  Define(QStringLiteral("{\"SingleToken\":\"s3\",\"UseCryption\":\"1\"}"));
  ASSERT_TRUE(r.Connect()) << r.RemoteResult().toStdString();
  EXPECT_EQ(r.RemoteServiceName, QStringLiteral("Sales"));
  EXPECT_TRUE(r.RemoteServiceUseCryption);
  EXPECT_EQ(r.RemoteServiceSingleToken(), QStringLiteral("********"));

  TqvRemoteService wrong;
  wrong.RemoteServiceName = QStringLiteral("Sales");
  // The stub was started with the key s3, so it turns this secret down.
  Define(QStringLiteral("{\"ClientSecret\":\"nope\"}"));
  EXPECT_FALSE(wrong.Connect());
  EXPECT_EQ(wrong.RemoteResult(), QStringLiteral("Invalid client secret."));
  EXPECT_FALSE(wrong.RemoteConnected());

  TqvRemoteService missing;
  missing.RemoteServiceName = QStringLiteral("Other");
  EXPECT_FALSE(missing.Connect());
  EXPECT_EQ(missing.RemoteResult(), QStringLiteral("TqvRemoteService: \"Other\" adinda panelde kayitli bir uzak servis bulunamadi."));

  // An ErrorMessage from the host is passed on behind a prefix, in place of the not-found text.
  GFetchProjectParamHook.Install(this, [](const QString&, const QString&) {
    TQvRemoteParamResult p;
    p.ErrorMessage = QStringLiteral("time-out");
    return p;
  });
  EXPECT_FALSE(missing.Connect());
  EXPECT_EQ(missing.RemoteResult(), QStringLiteral("TqvRemoteService: time-out"));
  // With no hook there is no host to ask, which has a message of its own.
  GFetchProjectParamHook.Reset();
  EXPECT_FALSE(missing.Connect());
  EXPECT_TRUE(missing.RemoteResult().startsWith(QStringLiteral("TqvRemoteService: proje parametre servisine erisim yok")));

  // Plain HTTP to a remote host is refused before anything is sent.
  TqvRemoteService plain;
  plain.RemoteServiceName = QStringLiteral("Sales");
  Define(QStringLiteral("{\"ClientSecret\":\"s3\"}"), QStringLiteral("http://remote.example:8080/api/remote/v2/"));
  EXPECT_FALSE(plain.Connect());
  // The address has already been tidied when the refusal comes.
  EXPECT_EQ(plain.RemoteServiceAddr, QStringLiteral("http://remote.example:8080"));
  EXPECT_EQ(plain.RemoteResult(),
            QStringLiteral("Connect: Connect: plain HTTP is only allowed to a loopback address; use https:// or set AllowPlainHttp."));
}

TEST_F(RemoteService, HealthNeedsNoSessionAndKeepsTheRawBody) {
  TqvRemoteService r;
  // The base address is set by hand, with no definition and no Connect.
  r.Rest().BaseUrl = stub.BaseUrl();
  EXPECT_EQ(r.Health(), QStringLiteral("{\"status\":true,\"message\":\"\",\"data\":\"up\"}"));
  EXPECT_EQ(r.RemoteResult(), QStringLiteral("OK"));
  // This rule has no match, so it is not tied to a path and takes the next request.
  JsonObject rule;
  rule.AddString(QStringLiteral("action"), QStringLiteral("reply"));
  rule.AddString(QStringLiteral("type"), QStringLiteral("text/plain"));
  rule.AddString(QStringLiteral("body"), QStringLiteral("fine"));
  rule.AddInteger(QStringLiteral("times"), 1);
  ASSERT_TRUE(stub.AddFault(rule));
  // The body is returned as it came, while the result text reports that it was not the expected
  // answer, despite status 200.
  EXPECT_EQ(r.Health(), QStringLiteral("fine"));
  EXPECT_EQ(r.RemoteResult(), QStringLiteral("Health: invalid response (HTTP 200)."));
}

TEST(RemoteServiceAddress, Normalised) {
  // Outer blanks and the REST path go; no scheme is added at this stage.
  EXPECT_EQ(TqvRemoteService::NormaliseAddress(QStringLiteral(" host:8080/api/remote/v2/ ")), QStringLiteral("host:8080"));
  EXPECT_EQ(TqvRemoteService::NormaliseAddress(QStringLiteral("https://h/x/QVRMSRVC.DLL/")), QStringLiteral("https://h/x"));
  // The SOAP path in front of the REST path is cut as well.
  EXPECT_EQ(TqvRemoteService::NormaliseAddress(QStringLiteral("h/soap/IQvRemoteService/api/remote/v2")), QStringLiteral("h"));
  TqvRemoteRestService rest;
  rest.BaseUrl = QStringLiteral("127.0.0.1:8080/api/remote/v2/");
  // Without a scheme, the loopback address gets http and the named host below https, in line with
  // the plain HTTP rule.
  EXPECT_EQ(rest.NormalisedBase(), QStringLiteral("http://127.0.0.1:8080"));
  rest.BaseUrl = QStringLiteral("host.example:8080");
  EXPECT_EQ(rest.NormalisedBase(), QStringLiteral("https://host.example:8080"));
}

}  // namespace
