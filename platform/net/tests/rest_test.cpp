// The REST client, request and response triplet.
#include "platform/json/json.h"
#include "platform/net/netexceptions.h"
#include "platform/net/restclient.h"
#include "platform/net/tests/https_peer.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace HttpsPeer;
using Kind = TRESTRequestParameterKind;

namespace {

// The echo endpoint answers with the request it received, as JSON. A body that is no JSON object
// yields an empty one here, so the checks then see empty strings.
QJsonObject Echo(const TRESTRequest& r)
{
  return QJsonDocument::fromJson(r.Response()->RawBytes()).object();
}

QString Base()
{
  return Url("/");
}

} // namespace

TEST(RestParams, OneParameterPerNameIgnoringCaseAcrossKinds)
{
  TRESTRequestParameterList list;
  list.AddItem("X", "1", Kind::pkHTTPHEADER, poDoNotEncode);
  list.AddItem("X", "2", Kind::pkHTTPHEADER, poDoNotEncode);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0).Value, "2");
  list.AddItem("y", "a", Kind::pkQUERY);
  list.AddItem("x", "1", Kind::pkQUERY);  // turns the header into a query parameter, in place
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0).Kind, Kind::pkQUERY);
  // The header's poDoNotEncode is not carried over: the options come from the new call, as does
  // the spelling of the name.
  EXPECT_EQ(list.At(0).Options, 0u);
  EXPECT_EQ(list.At(0).Name, "x");
  // Lookups with a kind are exact.
  EXPECT_EQ(list.Find("X", Kind::pkQUERY), nullptr);
  EXPECT_NE(list.Find("x", Kind::pkQUERY), nullptr);
  EXPECT_EQ(list.Find("x", Kind::pkHTTPHEADER), nullptr);
  EXPECT_FALSE(list.Remove("X", Kind::pkQUERY));
  // Without a kind the name is matched ignoring case, so Y removes y and only x is left.
  EXPECT_TRUE(list.Remove("Y"));
  list.AddItem("t", "1", Kind::pkQUERY, poTransient);
  list.RemoveTransient();
  EXPECT_EQ(list.Count(), 1);
}

TEST(RestRequest, FullUrlWithSegmentsAndQueries)
{
  TRESTClient client("https://h/api/");
  TRESTRequest req(&client);
  // The base ends in a slash and the resource starts with one, but the URL must have just one
  // there. {Raw} is filled by the parameter raw, since names ignore case.
  req.SetResource("/items/{id}/{Raw}");
  // Inside a segment the slash is data, so it becomes %2F; ç is escaped as its UTF-8 bytes C3 A7.
  req.AddParameter("id", "a b/ç", Kind::pkURLSEGMENT);
  req.AddParameter("raw", "x%2Fy", Kind::pkURLSEGMENT, poDoNotEncode);
  req.AddParameter("q", "1&2", Kind::pkQUERY);
  // The request has no method set yet, and its default one puts this kind in the query.
  req.AddParameter("f", "v w", Kind::pkGETorPOST);
  req.AddParameter("keep", "a=b", Kind::pkQUERY, poDoNotEncode);
  EXPECT_EQ(req.GetFullRequestURL(false), "https://h/api/items/a%20b%2F%C3%A7/x%2Fy");
  EXPECT_EQ(req.GetFullRequestURL(), "https://h/api/items/a%20b%2F%C3%A7/x%2Fy?q=1%262&f=v%20w&keep=a=b");
  req.SetMethod(TRESTRequestMethod::rmPOST);  // form fields go to the body now
  EXPECT_EQ(req.GetFullRequestURL(), "https://h/api/items/a%20b%2F%C3%A7/x%2Fy?q=1%262&keep=a=b");
}

TEST(RestRequest, ExecuteSendsEverythingAndFillsTheResponse)
{
  REQUIRE_PEER();
  TRESTClient client(Base());
  client.SetUserAgent("Quorvel TqvRest/1.0");
  // Set on the client, yet it must arrive along with the request's own headers.
  client.Params().AddItem("X-From-Client", "c", Kind::pkHTTPHEADER);
  TRESTRequest req(&client);
  req.SetMethod(TRESTRequestMethod::rmPOST);
  req.SetResource("echo/{seg}");
  req.AddParameter("seg", "s 1", Kind::pkURLSEGMENT);
  req.AddParameter("q", "ç&", Kind::pkQUERY);
  req.AddParameter("Authorization", "Bearer a/b+c=", Kind::pkHTTPHEADER, poDoNotEncode);
  // Without poDoNotEncode a header value must still arrive with its plain space, not as %20.
  req.AddParameter("X-Spaces", "a b", Kind::pkHTTPHEADER);
  req.AddParameter("sid", "42", Kind::pkCOOKIE);
  auto body = std::make_unique<JsonObject>();
  body->AddString("name", QString::fromUtf8("ç"));
  req.AddBody(*body);
  req.Execute();

  TRESTResponse* r = req.Response();
  ASSERT_EQ(r->StatusCode(), 200) << r->ErrorMessage().toStdString();
  EXPECT_EQ(r->StatusText(), "OK");
  EXPECT_EQ(r->ContentType(), "application/json");
  const QJsonObject echo = Echo(req);
  const QJsonObject headers = echo["headers"].toObject();
  EXPECT_EQ(echo["method"].toString(), "POST");
  EXPECT_EQ(echo["path"].toString(), "/echo/s%201");
  EXPECT_EQ(echo["query"].toObject()["q"].toString(), QString::fromUtf8("ç&"));
  EXPECT_EQ(headers["authorization"].toString(), "Bearer a/b+c=");
  EXPECT_EQ(headers["x-spaces"].toString(), "a b");
  EXPECT_EQ(headers["x-from-client"].toString(), "c");
  EXPECT_EQ(headers["cookie"].toString(), "sid=42");
  EXPECT_EQ(headers["user-agent"].toString(), "Quorvel TqvRest/1.0");
  EXPECT_EQ(headers["accept"].toString(), kRESTDefaultAccept);
  EXPECT_EQ(headers["content-type"].toString(), "application/json");
  EXPECT_EQ(echo["body"].toString(), "{\"name\":\"\\u00E7\"}");  // non-ASCII as \u escapes

  const JsonValue* json = r->JSONValue();
  ASSERT_NE(json, nullptr);
  ASSERT_TRUE(json->IsObject());
  EXPECT_EQ(json->AsObject()->GetString("method"), "POST");
  // HeadersText keeps the charset that ContentType() leaves out.
  EXPECT_TRUE(r->HeadersText().contains("Content-Type=application/json; charset=utf-8"));
  EXPECT_TRUE(r->FullRequestURI().endsWith("/echo/s%201?q=%C3%A7%26"));
}

TEST(RestRequest, FormFieldsAndTextBodies)
{
  REQUIRE_PEER();
  TRESTClient client(Base());
  TRESTRequest req(&client);
  req.SetResource("echo");
  req.SetMethod(TRESTRequestMethod::rmPUT);
  // With PUT the default kind becomes form fields. Form encoding writes a space as +, where the
  // URL tests expect %20, so the name "a b" with the value 1&2 is sent as a+b=1%262.
  req.AddParameter("a b", "1&2");
  req.AddParameter("c", QString::fromUtf8("ç"));
  req.Execute();
  EXPECT_EQ(Echo(req)["body"].toString(), "a+b=1%262&c=%C3%A7");
  EXPECT_EQ(Echo(req)["headers"].toObject()["content-type"].toString(), "application/x-www-form-urlencoded");

  // The same request is used again, so the old fields must go first; the checks below expect them
  // neither in the body nor in the query.
  req.ClearBody();
  client.SetContentType("text/plain");
  req.AddBody(QString::fromUtf8("merhaba ğ"));
  req.Execute();
  EXPECT_EQ(Echo(req)["body"].toString(), QString::fromUtf8("merhaba ğ"));
  EXPECT_EQ(Echo(req)["headers"].toObject()["content-type"].toString(), "text/plain");
  EXPECT_EQ(Echo(req)["query"].toObject().size(), 0);
}

TEST(RestRequest, StreamBodyIsSentWhole)
{
  REQUIRE_PEER();
  TRESTClient client(Base());
  TRESTRequest req(&client);
  req.SetResource("echo");
  req.SetMethod(TRESTRequestMethod::rmPOST);
  TMemoryStream stream(QByteArray("stream body"));
  // Leaves the position at the end, where a read from the current position would yield nothing;
  // the body must still be all 11 bytes.
  stream.SetPosition(stream.Size());
  req.Params().AddStream("qvStreamBody", &stream, Kind::pkREQUESTBODY);
  req.Execute();
  EXPECT_EQ(Echo(req)["body"].toString(), "stream body");
  EXPECT_EQ(Echo(req)["headers"].toObject()["content-type"].toString(), "application/octet-stream");
}

TEST(RestRequest, MultipartFiles)
{
  REQUIRE_PEER();
  QTemporaryDir dir;
  const QString path = dir.path() + "/note.txt";
  {
    // The inner scope closes the file, so its content is flushed before Execute reads it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("file content");
  }
  TRESTClient client(Base());
  TRESTRequest req(&client);
  req.SetResource("echo");
  req.SetMethod(TRESTRequestMethod::rmPOST);
  req.AddParameter("title", "hello");
  req.AddParameter("upload", path, Kind::pkFILE);
  req.Execute();
  const QString body = Echo(req)["body"].toString();
  EXPECT_TRUE(Echo(req)["headers"].toObject()["content-type"].toString().startsWith("multipart/form-data; boundary="));
  EXPECT_TRUE(body.contains("name=\"title\"\r\n\r\nhello\r\n"));
  EXPECT_TRUE(body.contains("name=\"upload\"; filename=\"note.txt\"\r\nContent-Type: application/octet-stream\r\n\r\nfile content\r\n"));

  // Replaces the earlier upload, as names are unique; a file that cannot be opened must raise
  // instead of being left out of the body.
  req.AddParameter("upload", dir.path() + "/missing.txt", Kind::pkFILE);
  EXPECT_THROW(req.Execute(), ERESTException);
}

TEST(RestRequest, HttpErrorsAreAnswersAndPlainTextIsNoJson)
{
  REQUIRE_PEER();
  TRESTClient client(Base());
  TRESTRequest req(&client);
  req.SetResource("status/404");
  // A 404 is still an answer: Execute returns normally, the status tells the outcome and
  // HasTransportError stays false.
  EXPECT_NO_THROW(req.Execute());
  EXPECT_EQ(req.Response()->StatusCode(), 404);
  EXPECT_EQ(req.Response()->StatusText(), "Not Found");
  EXPECT_EQ(req.Response()->Content(), "status 404");
  EXPECT_EQ(req.Response()->JSONValue(), nullptr);
  EXPECT_FALSE(req.Response()->HasTransportError());

  // Reuses the request, so the 404 text must not linger in a response that has no body.
  req.SetResource("status/204");
  req.Execute();
  EXPECT_EQ(req.Response()->StatusCode(), 204);
  EXPECT_TRUE(req.Response()->RawBytes().isEmpty());
  EXPECT_EQ(req.Response()->JSONValue(), nullptr);

  req.SetResource("utf8");
  req.Execute();
  ASSERT_NE(req.Response()->JSONValue(), nullptr);
  // Takes in characters of two, three and four UTF-8 bytes, such as ç, 日 and 🚀, so a decoder that
  // splits or drops some would show.
  EXPECT_EQ(req.Response()->JSONValue()->AsObject()->GetString("text"),
            QString::fromUtf8("Çalıştırma ğüşiöç İı — 日本語 🚀"));
}

TEST(RestRequest, ExecuteRaisesWhenThereIsNoAnswer)
{
  REQUIRE_PEER();
  // Nothing listens on this port, so the connection fails and no HTTP status comes back;
  // StatusCode is then 0.
  TRESTClient client(RefusedUrl("/"));
  TRESTRequest req(&client);
  req.SetResource("x");
  try {
    req.Execute();
    FAIL() << "no exception";
  } catch (const ERESTException& e) {
    EXPECT_FALSE(e.Message().isEmpty());
    // Callers may read the reason from the exception or from the response; both carry the same
    // text.
    EXPECT_EQ(e.Message(), req.Response()->ErrorMessage());
  }
  EXPECT_EQ(req.Response()->StatusCode(), 0);
  EXPECT_TRUE(req.Response()->HasTransportError());

  TRESTRequest noClient;
  EXPECT_THROW(noClient.Execute(), ERESTException);
  TRESTRequest injected(&client);
  injected.AddParameter("X-Evil", "a\r\nX-Other: 1", Kind::pkHTTPHEADER);
  EXPECT_THROW(injected.Execute(), ERESTException);
}

TEST(RestRequest, ExecuteAsyncCompletesOnTheUiThread)
{
  REQUIRE_PEER();
  TRESTClient client(Base());
  TRESTRequest req(&client);
  req.SetResource("echo");
  req.AddParameter("q", "1", Kind::pkQUERY);
  int done = 0, errors = 0, after = 0;
  bool onUi = false;
  req.OnAfterExecute = [&] { ++after; };
  req.ExecuteAsync([&] { ++done; onUi = MainQueue::IsMainThread(); }, [&](const QString&) { ++errors; });
  // Completion needs the main queue, which this thread has not pumped yet, so the request is still
  // executing however fast the server answers.
  EXPECT_TRUE(req.IsExecuting());
  EXPECT_THROW(req.Execute(), ERESTException);  // one execution at a time
  // Counting errors too ends the wait at once on a failure, instead of after the 10 s timeout.
  ASSERT_TRUE(PumpUntil([&] { return done + errors > 0; }));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(onUi);
  EXPECT_FALSE(req.IsExecuting());
  EXPECT_EQ(req.Response()->StatusCode(), 200);
  EXPECT_EQ(Echo(req)["query"].toObject()["q"].toString(), "1");
}

TEST(RestRequest, ExecuteAsyncReportsFailures)
{
  REQUIRE_PEER();
  // This listener's certificate is signed by otherca, while QUORVEL_CA_BUNDLE names only ca.crt,
  // so the TLS handshake is expected to fail.
  TRESTClient client(BadCaUrl("/"));
  TRESTRequest req(&client);
  req.SetResource("echo");
  int done = 0;
  QString error;
  req.ExecuteAsync([&] { ++done; }, [&](const QString& message) { error = message; });
  ASSERT_TRUE(PumpUntil([&] { return done > 0 || !error.isEmpty(); }));
  // With an error handler given, a failure goes there and the completion is not called.
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(error.isEmpty());

  // Without an error handler the completion runs and the response tells what went wrong.
  bool completed = false;
  req.ExecuteAsync([&] { completed = true; });
  ASSERT_TRUE(PumpUntil([&] { return completed; }));
  EXPECT_EQ(req.Response()->StatusCode(), 0);
  EXPECT_FALSE(req.Response()->ErrorMessage().isEmpty());
}

TEST(RestRequest, DestroyedRequestCompletesHarmlessly)
{
  REQUIRE_PEER();
  TRESTClient client(Base());
  // Declared outside the block, so a callback that ran after the request is gone would still have
  // a valid flag to set.
  bool ran = false;
  {
    auto req = std::make_unique<TRESTRequest>(&client);
    req->SetResource("delay/3000");
    req->OnAfterExecute = [&] { ran = true; };
    req->ExecuteAsync([&] { ran = true; }, [&](const QString&) { ran = true; });
  }
  ASSERT_TRUE(THttpClient::WaitForAsyncIdle(2500));  // the transfer was aborted, not waited out
  // Runs whatever the aborted transfer still queued, so that a stray callback would show up in ran
  // before the check.
  while (MainQueue::CheckSynchronize(50)) {
  }
  EXPECT_FALSE(ran);

  // A bound response that is freed first: the answer lands in the request's own response.
  TRESTRequest req(&client);
  req.SetResource("echo");
  auto bound = std::make_unique<TRESTResponse>();
  req.SetResponse(bound.get());
  bool completed = false;
  req.ExecuteAsync([&] { completed = true; });
  // The queue has not been pumped since ExecuteAsync, so bound is freed before the completion can
  // run.
  bound.reset();
  ASSERT_TRUE(PumpUntil([&] { return completed; }));
  EXPECT_EQ(req.Response()->StatusCode(), 200);
}
