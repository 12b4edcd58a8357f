// The blocking HTTP client against the local HTTPS peer.
#include "platform/net/httpclient.h"
#include "platform/net/tests/https_peer.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <thread>
#include <vector>

using namespace HttpsPeer;

namespace {

QJsonObject Json(const THttpResponse& r)
{
  // Text that is not JSON gives an empty object, so a failed exchange shows up as missing fields
  // in the checks that follow.
  return QJsonDocument::fromJson(r.Body).object();
}

std::string Describe(const THttpResponse& r)
{
  // The last `arg` fills both places in one pass, so a "%3" inside the status text is not taken
  // for a placeholder.
  return QString("status %1 (%2) %3").arg(r.StatusCode).arg(r.StatusText, r.ErrorMessage).toStdString();
}

} // namespace

TEST(HttpClient, StatusCodesAndTexts)
{
  REQUIRE_PEER();
  struct Case {
    int code;
    const char* text;
  } cases[] = {{200, "OK"}, {201, "Created"}, {204, "No Content"}, {400, "Bad Request"}, {401, "Unauthorized"},
               {404, "Not Found"}, {500, "Internal Server Error"}, {503, "Service Unavailable"}};
  THttpClient client;
  for (const Case& c : cases) {
    const THttpResponse r = client.Get(Url(QString("/status/%1").arg(c.code)));
    EXPECT_EQ(r.StatusCode, c.code) << Describe(r);
    EXPECT_EQ(r.StatusText, QLatin1String(c.text));
    EXPECT_TRUE(r.ErrorMessage.isEmpty());
    // An HTTP 204 answer has no body, so the "status N" text is expected for the other codes only.
    EXPECT_EQ(r.Body, c.code == 204 ? QByteArray() : QString("status %1").arg(c.code).toUtf8());
  }
  // The usual phrase for 409 is "Conflict"; getting "Already There" shows that the text comes from
  // the server's status line and not from a local table. The "%20" reaches the peer encoded and
  // comes back as a space.
  const THttpResponse custom = client.Get(Url("/status/409?reason=Already%20There"));
  EXPECT_EQ(custom.StatusCode, 409);
  EXPECT_EQ(custom.StatusText, "Already There");
}

TEST(HttpClient, MethodsHeadersAndBodiesReachTheServer)
{
  REQUIRE_PEER();
  THttpClient client;
  // "X-Default" is set on the client alone, while "X-Override" is set on both client and request,
  // where the request's value has to win.
  client.DefaultHeaders().Set("X-Default", "d");
  client.DefaultHeaders().Set("X-Override", "client");
  struct Case {
    THttpMethod method;
    QByteArray body;
  } cases[] = {{THttpMethod::Get, ""},
               {THttpMethod::Post, "{\"a\":1}"},
               {THttpMethod::Put, "put body"},
               {THttpMethod::Patch, "patch body"},
               {THttpMethod::Delete, "delete body"},
               {THttpMethod::Post, ""}};
  for (const Case& c : cases) {
    THttpRequest req;
    req.Method = c.method;
    req.Url = Url("/echo?x=1");
    req.Body = c.body;
    req.Headers.Add("X-Custom", "value with spaces / and: colon");
    req.Headers.Add("X-Override", "request");
    // A header with an empty value must still be sent, so the check below asks for its presence
    // and not for its value.
    req.Headers.Add("X-Empty", "");
    // Without a body no content type is given, and the echo must then show none: a missing JSON
    // key reads as an empty string. This catches a client that adds a type of its own.
    if (!c.body.isEmpty())
      req.Headers.Add("Content-Type", "application/json");
    const THttpResponse r = client.Execute(req);
    ASSERT_EQ(r.StatusCode, 200) << Describe(r);
    const QJsonObject echo = Json(r);
    const QJsonObject headers = echo["headers"].toObject();
    SCOPED_TRACE(HttpMethodName(c.method).toStdString());
    EXPECT_EQ(echo["method"].toString(), HttpMethodName(c.method));
    EXPECT_EQ(echo["query"].toObject()["x"].toString(), "1");
    EXPECT_EQ(echo["body"].toString().toUtf8(), c.body);
    EXPECT_EQ(headers["x-custom"].toString(), "value with spaces / and: colon");
    EXPECT_EQ(headers["x-default"].toString(), "d");
    EXPECT_EQ(headers["x-override"].toString(), "request");
    EXPECT_TRUE(headers.contains("x-empty"));
    EXPECT_EQ(headers["user-agent"].toString(), "Quorvel/1.0");
    // An "Expect" header would make the client wait for an interim answer before it sends the
    // body, so none may be added.
    EXPECT_FALSE(headers.contains("expect"));
    EXPECT_EQ(headers["content-type"].toString(), c.body.isEmpty() ? QString() : QString("application/json"));
    // The last case is a POST without a body, for which the length must be sent as "0".
    if (c.method == THttpMethod::Post) {
      EXPECT_EQ(headers["content-length"].toString(), QString::number(c.body.size()));
    }
  }
}

TEST(HttpClient, Utf8AndCharsetBodies)
{
  REQUIRE_PEER();
  THttpClient client;
  // Mixes Turkish letters, a dash, Japanese and an emoji, which covers UTF-8 sequences of two,
  // three and four bytes.
  const QString text = QString::fromUtf8("Çalıştırma ğüşiöç İı — 日本語 🚀");
  const THttpResponse utf8 = client.Get(Url("/utf8"));
  ASSERT_EQ(utf8.StatusCode, 200) << Describe(utf8);
  EXPECT_EQ(utf8.MimeType(), "application/json");
  EXPECT_EQ(utf8.Charset(), "utf-8");
  EXPECT_EQ(QJsonDocument::fromJson(utf8.ContentAsString().toUtf8()).object()["text"].toString(), text);

  const THttpResponse echo = client.Post(Url("/echo"), text.toUtf8(), "text/plain; charset=utf-8");
  EXPECT_EQ(Json(echo)["body"].toString(), text);
  // Counts bytes, not characters: the rocket alone is two UTF-16 units but four bytes.
  EXPECT_EQ(Json(echo)["bodyLength"].toInt(), text.toUtf8().size());

  const THttpResponse latin = client.Get(Url("/latin1"));
  // `Body` keeps the single byte 0xE9 as it was received; the conversion by charset happens in
  // `ContentAsString`.
  EXPECT_EQ(latin.Body, QByteArray("caf\xe9"));
  EXPECT_EQ(latin.ContentAsString(), QString::fromUtf8("café"));
}

TEST(HttpClient, TenMegabyteBodiesBothWays)
{
  REQUIRE_PEER();
  THttpClient client;
  // 10 * 1024 * 1024 = 10485760 bytes.
  const int size = 10 * 1024 * 1024;
  const THttpResponse down = client.Get(Url(QString("/big?size=%1").arg(size)));
  ASSERT_EQ(down.StatusCode, 200) << Describe(down);
  // ASSERT stops here on a wrong size, since the stream and upload checks below reuse these bytes
  // as their reference.
  ASSERT_EQ(down.Body.size(), size);
  EXPECT_EQ(Sha256Hex(down.Body), down.Headers.Value("x-sha256"));

  // Into a stream instead of memory.
  auto sink = std::make_shared<TMemoryStream>();
  THttpRequest toStream;
  toStream.Url = Url(QString("/big?size=%1").arg(size));
  toStream.ResponseStream = sink;
  const THttpResponse streamed = client.Execute(toStream);
  ASSERT_EQ(streamed.StatusCode, 200) << Describe(streamed);
  // A body written to the response stream is not kept in memory as well.
  EXPECT_TRUE(streamed.Body.isEmpty());
  EXPECT_EQ(sink->Bytes(), down.Body);

  // Upload from a file stream.
  QTemporaryDir dir;
  const QString path = dir.path() + "/upload.bin";
  {
    // The inner block destroys the writing stream before the same path is opened for reading.
    TFileStream f(path, fmCreate);
    f.WriteBytes(down.Body);
  }
  THttpRequest up;
  up.Method = THttpMethod::Put;
  up.Url = Url("/echo");
  up.Headers.Add("Content-Type", "application/octet-stream");
  up.BodyStream = std::make_shared<TFileStream>(path, fmOpenRead);
  const THttpResponse put = client.Execute(up);
  ASSERT_EQ(put.StatusCode, 200) << Describe(put);
  EXPECT_EQ(Json(put)["bodyLength"].toInt(), size);
  // Compared with the hash sent for the download, so the same bytes must have survived the way
  // down, the file and the way up.
  EXPECT_EQ(Json(put)["bodySha256"].toString(), down.Headers.Value("x-sha256"));
}

TEST(HttpClient, BodyStreamIsSentFromItsPosition)
{
  REQUIRE_PEER();
  auto stream = std::make_shared<TMemoryStream>(QByteArray("skip:payload"));
  // Bytes 0 to 4 hold "skip:", so sending starts at "payload". The client must not rewind the
  // stream first.
  stream->SetPosition(5);
  THttpRequest req;
  req.Method = THttpMethod::Post;
  req.Url = Url("/echo");
  req.BodyStream = stream;
  const THttpResponse r = THttpClient().Execute(req);
  EXPECT_EQ(Json(r)["body"].toString(), "payload");
}

TEST(HttpClient, BodyOverTheLimitFailsInsteadOfBeingCut)
{
  REQUIRE_PEER();
  THttpRequest req;
  req.Url = Url("/big?size=100000");
  // Half of what the server sends. Going over the limit has to count as a failure with status 0,
  // and the part already received must not be handed out as if it were the whole answer.
  req.MaxBodyBytes = 50000;
  const THttpResponse r = THttpClient().Execute(req);
  EXPECT_EQ(r.StatusCode, 0);
  EXPECT_TRUE(r.ErrorMessage.contains("exceeds")) << r.ErrorMessage.toStdString();
  EXPECT_TRUE(r.Body.isEmpty());
}

TEST(HttpClient, RepeatedHeadersAndRedirects)
{
  REQUIRE_PEER();
  THttpClient client;
  const THttpResponse h = client.Get(Url("/headers"));
  EXPECT_EQ(h.Headers.Value("x-one"), "1");
  // Repeated fields stay separate and in order of arrival. Joining them with commas would spoil
  // cookies, whose dates may hold commas.
  EXPECT_EQ(h.Headers.Values("set-cookie"), QStringList({"a=1", "b=2"}));

  const THttpResponse followed = client.Get(Url("/redirect?to=/echo"));
  EXPECT_EQ(followed.StatusCode, 200);
  EXPECT_FALSE(followed.Headers.Contains("Location"));  // only the final answer's fields
  EXPECT_TRUE(followed.EffectiveUrl.endsWith("/echo")) << followed.EffectiveUrl.toStdString();

  // Applies to later requests of this client too, so it is switched back on before the last case.
  client.SetFollowRedirects(false);
  const THttpResponse stopped = client.Get(Url("/redirect?to=/echo"));
  EXPECT_EQ(stopped.StatusCode, 302);
  EXPECT_EQ(stopped.Headers.Value("location"), "/echo");

  // Redirects never leave http and https.
  client.SetFollowRedirects(true);
  // A redirect to a refused scheme fails the request; the 302 itself is not returned as the
  // answer.
  const THttpResponse file = client.Get(Url("/redirect?to=file:///etc/passwd"));
  EXPECT_EQ(file.StatusCode, 0);
  EXPECT_FALSE(file.ErrorMessage.isEmpty());
}

// A chain of `hops` redirects that ends at /echo.
QString RedirectChain(int hops)
{
  QString path = QStringLiteral("/echo");
  // Builds from the end outwards: 0 hops give "/echo" and 1 hop gives "/redirect?to=%2Fecho". Each
  // round encodes the whole previous path again, so 2 hops give
  // "/redirect?to=%2Fredirect%3Fto%3D%252Fecho", and one decoding per hop uncovers the next
  // target.
  for (int i = 0; i < hops; ++i)
    path = QStringLiteral("/redirect?to=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
  return path;
}

TEST(HttpClient, RedirectCapAndTotalTimeOutOfOneRequest)
{
  REQUIRE_PEER();
  THttpClient client;
  THttpRequest r;
  // The cap is inclusive: three redirects pass and the fourth fails.
  r.MaxRedirects = 3;
  r.Url = Url(RedirectChain(3));
  EXPECT_EQ(client.Execute(r).StatusCode, 200);
  r.Url = Url(RedirectChain(4));
  const THttpResponse tooMany = client.Execute(r);
  EXPECT_EQ(tooMany.StatusCode, 0);
  EXPECT_FALSE(tooMany.ErrorMessage.isEmpty());
  // A negative cap selects the default. The address is still the chain of four, so the 200 shows
  // that the cap of 3 no longer applies.
  r.MaxRedirects = -1;
  EXPECT_EQ(client.Execute(r).StatusCode, 200);  // the default allows ten

  // The total time-out ends a request whose server keeps talking within the silence limit.
  THttpRequest slow;
  slow.Url = Url("/stall/3000");
  slow.TotalTimeoutMs = 500;
  QElapsedTimer t;
  t.start();
  const THttpResponse stopped = client.Execute(slow);
  EXPECT_EQ(stopped.StatusCode, 0);
  EXPECT_TRUE(stopped.ErrorMessage.contains("timed out", Qt::CaseInsensitive)) << stopped.ErrorMessage.toStdString();
  // Below the 3000 of the stall, so the limit of 500 ended the request and not the server.
  EXPECT_LT(t.elapsed(), 2500);
  slow.TotalTimeoutMs = 0;
  slow.Url = Url("/stall/200");
  EXPECT_EQ(client.Execute(slow).StatusCode, 200);  // the pooled handle keeps no old limit
}

TEST(HttpClient, CredentialsDoNotFollowARedirectToAnotherHost)
{
  REQUIRE_PEER();
  THttpClient client;
  const THttpHeaders auth{{"Authorization", "Bearer secret-token"}};
  // The counterpart to the case below: on the same host the header has to survive the redirect.
  const THttpResponse same = client.Get(Url("/redirect?to=/echo"), auth);
  ASSERT_EQ(same.StatusCode, 200);
  EXPECT_EQ(Json(same)["headers"].toObject()["authorization"].toString(), "Bearer secret-token");

  // Same server, other host name: the token stays behind.
  QString other = Url("/echo");
  // Both names lead to the same listener, so the host name is the only thing that changes between
  // the two cases.
  other.replace("127.0.0.1", "localhost");
  const THttpResponse moved = client.Get(Url("/redirect?to=" + other), auth);
  ASSERT_EQ(moved.StatusCode, 200) << Describe(moved);
  // Proves that the redirect was followed to the other name; without this the missing header below
  // would say little.
  EXPECT_TRUE(moved.EffectiveUrl.startsWith("https://localhost:"));
  EXPECT_FALSE(Json(moved)["headers"].toObject().contains("authorization"));
}

TEST(HttpClient, CancelAllAbortsRunningCalls)
{
  REQUIRE_PEER();
  THttpResponse r;
  QElapsedTimer t;
  t.start();
  // `r` is written by the worker and read only after the join, so it needs no lock.
  std::thread worker([&] { r = THttpClient().Get(Url("/delay/5000")); });
  // Gives the worker time to get into its transfer. A call that starts after `CancelAll` is not
  // cancelled, as the last check shows.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  THttpClient::CancelAll();
  worker.join();
  EXPECT_EQ(r.StatusCode, 0);
  EXPECT_EQ(r.ErrorMessage, "Request cancelled");
  // Well under the delay of 5000, so the call was aborted and did not run to its end.
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_EQ(THttpClient().Get(Url("/echo")).StatusCode, 200);  // later calls are not affected
}

TEST(HttpClient, TransportFailuresGiveStatusZeroWithAMessage)
{
  REQUIRE_PEER();
  THttpClient client;
  client.SetConnectTimeout(5000);
  struct Case {
    const char* name;
    QString url;
    const char* expected;  // part of the message (lower case)
  } cases[] = {
      {"refused", RefusedUrl("/echo"), "connect"},
      {"other CA", BadCaUrl("/echo"), "certificate"},
      {"wrong host name", WrongHostUrl("/echo"), "certificate"},
      {"not http", "ftp://127.0.0.1/file", "protocol"},
      {"empty url", "", "no url"},
      {"malformed", "https://127.0.0.1:99999999/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const THttpResponse r = client.Get(c.url);
    EXPECT_EQ(r.StatusCode, 0);
    // The message is lowered first, so the expected parts must be in lower case. An empty part
    // matches whatever the message is, which leaves the malformed address checked by status and
    // body only.
    EXPECT_TRUE(r.ErrorMessage.toLower().contains(QLatin1String(c.expected))) << r.ErrorMessage.toStdString();
    EXPECT_TRUE(r.Body.isEmpty());
  }
}

TEST(HttpClient, CaBundleReplacesTheSystemStore)
{
  REQUIRE_PEER();
  // The environment belongs to the whole process, so the value is put back at the end for the
  // tests that run later.
  const QByteArray saved = qgetenv("QUORVEL_CA_BUNDLE");
  THttpClient client;
  // Without our CA the test server is not trusted: verification cannot be bypassed.
  qunsetenv("QUORVEL_CA_BUNDLE");
  // The same client serves all the requests here while the expected result changes with the
  // variable, so the bundle has to be looked up for each request and not once per client.
  const THttpResponse system = client.Get(Url("/echo"));
  EXPECT_EQ(system.StatusCode, 0);
  EXPECT_FALSE(system.ErrorMessage.isEmpty());
  // A bundle that does not exist fails; it never falls back to the system store.
  qputenv("QUORVEL_CA_BUNDLE", "/nonexistent/ca.pem");
  const THttpResponse missing = client.Get(Url("/echo"));
  EXPECT_EQ(missing.StatusCode, 0);
  qputenv("QUORVEL_CA_BUNDLE", saved);
  EXPECT_EQ(client.Get(Url("/echo")).StatusCode, 200);
}

TEST(HttpClient, ResponseTimeOutIsTheLongestSilence)
{
  REQUIRE_PEER();
  THttpClient client;
  // In ms, and a tenth of the delays of 4000 requested below.
  client.SetResponseTimeout(400);
  QElapsedTimer t;
  t.start();
  const THttpResponse slow = client.Get(Url("/delay/4000"));
  EXPECT_EQ(slow.StatusCode, 0);
  EXPECT_TRUE(slow.ErrorMessage.contains("timed out")) << slow.ErrorMessage.toStdString();
  EXPECT_LT(t.elapsed(), 3000);

  t.restart();
  const THttpResponse stalled = client.Get(Url("/stall/4000"));  // half the body, then silence
  EXPECT_EQ(stalled.StatusCode, 0);
  // Half of the body had arrived by then; it is dropped, so a caller cannot mistake it for a
  // complete answer.
  EXPECT_TRUE(stalled.Body.isEmpty());
  EXPECT_LT(t.elapsed(), 3000);

  // With a limit of 3000, a silence of 300 is within bounds and the request succeeds.
  client.SetResponseTimeout(3000);
  EXPECT_EQ(client.Get(Url("/delay/300")).StatusCode, 200);
}

TEST(HttpClient, ConnectTimeOutCoversTheTlsHandshake)
{
  REQUIRE_PEER();
  THttpRequest req;
  req.Url = SilentUrl("/");
  req.ConnectTimeoutMs = 400;
  // Far above the connect limit of 400, so an end before 3000 can only come from the connect
  // time-out.
  req.ResponseTimeoutMs = 60000;
  QElapsedTimer t;
  t.start();
  const THttpResponse r = THttpClient().Execute(req);
  EXPECT_EQ(r.StatusCode, 0);
  EXPECT_TRUE(r.ErrorMessage.toLower().contains("timed out") || r.ErrorMessage.toLower().contains("timeout"))
      << r.ErrorMessage.toStdString();
  EXPECT_LT(t.elapsed(), 3000);
}

TEST(HttpClient, HeaderInjectionIsRefusedBeforeSending)
{
  REQUIRE_PEER();
  // The cases are CR LF and a bare LF in a value, then a space, a colon and nothing at all in the
  // name. Sent as it stands, the first value would end its line and start a second header,
  // "X-Injected: 1".
  struct Case {
    QString name, value;
  } cases[] = {{"X-Evil", "a\r\nX-Injected: 1"}, {"X-Evil", QString("a\nb")}, {"Bad Name", "v"}, {"X:Y", "v"}, {"", "v"}};
  for (const Case& c : cases) {
    THttpRequest req;
    req.Url = Url("/echo");
    req.Headers.Add(c.name, c.value);
    const THttpResponse r = THttpClient().Execute(req);
    EXPECT_EQ(r.StatusCode, 0) << c.name.toStdString();
    EXPECT_TRUE(r.ErrorMessage.contains("header")) << r.ErrorMessage.toStdString();
  }
}

TEST(HttpClient, PooledHandlesReuseTheConnection)
{
  REQUIRE_PEER();
  THttpClient client;
  const THttpResponse first = client.Get(Url("/echo"));
  const THttpResponse second = client.Get(Url("/echo"));
  ASSERT_EQ(first.StatusCode, 200);
  ASSERT_EQ(second.StatusCode, 200);
  // The port is the client's end as the server sees it; the same number twice means that the
  // second request used the same connection.
  EXPECT_EQ(Json(first)["clientPort"].toInt(), Json(second)["clientPort"].toInt());
}

TEST(HttpClient, ConcurrentBlockingCalls)
{
  REQUIRE_PEER();
  // One client serves all the threads, so `Post` must keep the state of each exchange apart.
  THttpClient client;
  // Atomic because eight threads may add to it at the same time.
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        // Different for each call, for example "3-2", so an answer delivered to the wrong thread
        // would not match.
        const QString tag = QString("%1-%2").arg(t).arg(i);
        const THttpResponse r = client.Post(Url("/echo"), tag.toUtf8(), "text/plain");
        if (r.StatusCode == 200 && Json(r)["body"].toString() == tag)
          ++ok;
      }
    });
  for (auto& th : threads)
    th.join();
  // 8 threads with 5 calls each.
  EXPECT_EQ(ok.load(), 40);
}

TEST(HttpHeaders, LookupReplaceAndRedaction)
{
  THttpHeaders h{{"Content-Type", "a"}, {"Set-Cookie", "1"}, {"set-cookie", "2"}, {"Authorization", "Bearer xyz"}};
  EXPECT_EQ(h.Value("content-type"), "a");
  EXPECT_EQ(h.Values("SET-COOKIE"), QStringList({"1", "2"}));
  // Replaces both cookie entries with one, which takes their place before "Authorization" and the
  // spelling given here, as the last list shows.
  h.Set("SET-COOKIE", "3");
  EXPECT_EQ(h.Values("set-cookie"), QStringList({"3"}));
  // Returns how many entries were removed, matched without regard to case.
  EXPECT_EQ(h.Remove("content-TYPE"), 1);
  h.Add("X-Api-Key", "k");
  h.Add("X-Plain", "p");
  // Redaction hides the values of the cookie, authorization and key fields but keeps names and
  // order; an ordinary field such as "X-Plain" stays readable.
  const QStringList shown = h.Redacted().ToNameValueLines();
  EXPECT_EQ(shown, QStringList({"SET-COOKIE=***", "Authorization=***", "X-Api-Key=***", "X-Plain=p"}));
}
