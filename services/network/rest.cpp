/*
 * Wraps the platform REST client, request and response in one scriptable object. Headers, query
 * values, URL segments, form fields and bodies all live in the request's single parameter list,
 * told apart by kind and name, and the setters here edit that list. Execute and ExecuteAsync run
 * the request; the after-execute hook then copies the answer into this object's own fields. The
 * lists and streams handed out remain owned by the object and are refilled or replaced by later
 * calls.
 */
#include "services/network/rest.h"

#include "platform/net/netexceptions.h"
#include "platform/rtl/exceptions.h"

namespace {

// Shared by the whole process. The stream maker is consulted whenever a stream is needed, but the
// list maker just once in the constructor, so objects that already exist keep the list they have.
TQVRest::TStreamMaker GStreamMaker = nullptr;
TQVRest::TListMaker GListMaker = nullptr;

std::unique_ptr<TMemoryStream> MakeStream() {
  return GStreamMaker ? GStreamMaker() : std::make_unique<TMemoryStream>();
}

}  // namespace

void TQVRest::SetStreamMaker(TStreamMaker maker) { GStreamMaker = maker; }
void TQVRest::SetListMaker(TListMaker maker) { GListMaker = maker; }

namespace {

const QString kErrorPrefix = QStringLiteral("Error executing request: ");

// Reads from the start whatever the stream's current position, and leaves that position moved. A
// null stream gives empty bytes.
QByteArray ReadAll(TStream* stream) {
  QByteArray bytes;
  if (!stream) return bytes;
  stream->SetPosition(0);
  const qint64 size = stream->Size();
  bytes.resize(qsizetype(qMax<qint64>(0, size)));
  qint64 got = 0;
  // One Read may return less than asked, so it repeats until the size is reached or nothing more
  // comes. With size 10 and reads of 4, 4 and 0, the buffer is cut to 8 bytes, leaving no unfilled
  // tail.
  while (got < size) {
    const qint64 n = stream->Read(bytes.data() + got, size - got);
    if (n <= 0) break;
    got += n;
  }
  bytes.resize(qsizetype(got));
  return bytes;
}

}  // namespace

// The request is given pointers to the client and the response, which works because the header
// declares those two before it: they are constructed first and destroyed last. Keep that member
// order. The hook captures this, and the destructor takes it off again.
TQVRest::TQVRest()
    : TComponent(nullptr),
      FRestRequest(&FRestClient, &FRestResponse),
      FHeaders(GListMaker ? GListMaker() : std::make_unique<TStringList>()) {
  FRestRequest.OnAfterExecute = [this] { AfterExecute(); };
  FRestClient.SetUserAgent(kQvRestUserAgent);
  FRestClient.SetContentType(FContentType);
}

// The hook is removed before Cancel, so ending the exchange cannot enter AfterExecute while the
// object is being torn down.
TQVRest::~TQVRest() {
  // A running exchange is aborted; nothing of it runs any more.
  FRestRequest.OnAfterExecute = nullptr;
  FRestRequest.Cancel();
}

// Scripts pass a plain integer, so the range is checked before the cast to the enum. The upper
// bound relies on rmPATCH being the last enumerator; one added after it would be refused.
void TQVRest::SetMethod(int v) {
  if (v < 0 || v > int(TRESTRequestMethod::rmPATCH))
    throw EInvalidOperation(QStringLiteral("TQVRest: invalid method %1.").arg(v));
  FRestRequest.SetMethod(TRESTRequestMethod(v));
}

// Runs through the request's after-execute hook. The stream and JSON view of the previous answer
// are freed here, so pointers to them obtained earlier must not be used after another execution.
void TQVRest::AfterExecute() {
  FResponse = FRestResponse.Content();
  FStreamResponse.reset();
  FJSONView.reset();
  const QByteArray& raw = FRestResponse.RawBytes();
  if (!raw.isEmpty()) {
    FStreamResponse = MakeStream();
    FStreamResponse->Write(raw.constData(), raw.size());
    // Writing leaves the position at the end; without the rewind a reader would get no bytes.
    FStreamResponse->SetPosition(0);
  }
}

// Built from a clone on first request and cached until AfterExecute drops it, so repeated calls
// return the same pointer. The object keeps ownership. Without JSON nothing is cached and the
// result is null.
TJSONValue* TQVRest::JSONResponseView() {
  if (!FJSONView)
    if (const JsonValue* json = FRestResponse.JSONValue()) FJSONView = TJSONValue::MakeRoot(json->Clone());
  return FJSONView.get();
}

// Fills the one list that FormDataBody and the List methods also use. A caller holding an earlier
// result sees its lines replaced, so copy them before asking for another listing.
TStringList* TQVRest::GetResponseHeaders() {
  FHeaders->Clear();
  for (const QString& line : FRestResponse.HeadersText()) FHeaders->Add(line);
  return FHeaders.get();
}

QString TQVRest::Body() const { return Get(kQvRestBodyName, Kind::pkREQUESTBODY); }

// The content type is passed as it stands at this call, so set ContentType before Body.
void TQVRest::SetBody(const QString& text) { AddBody(text, FContentType); }

// Lines have the form name=value, the same form SetFormDataBody takes apart.
TStringList* TQVRest::FormDataBody() {
  FHeaders->Clear();
  for (const TRESTRequestParameter& p : FRestRequest.Params())
    if (p.Kind == Kind::pkGETorPOST) FHeaders->Add(p.Name + u'=' + p.Value);
  return FHeaders.get();
}

void TQVRest::SetFormDataBody(const TStringList& fields) {
  FRestRequest.Params().Remove(kQvRestBodyName);
  for (int i = 0; i < fields.Count(); ++i) {
    const QString name = fields.Names(i);
    // A line that yields no name cannot become a field and is skipped without an error.
    if (name.isEmpty()) continue;
    FRestRequest.Params().AddItem(name, fields.ValueFromIndex(i), Kind::pkGETorPOST);
  }
}

// The request's parameter decides whether a stream body exists, not the copy, because the
// parameter can also be removed through Request(). The copy alone would then report a body that is
// not going to be sent.
TStream* TQVRest::StreamBody() const {
  return FRestRequest.Params().Find(kQvRestStreamBodyName, Kind::pkREQUESTBODY) ? FStreamBodyCopy.get() : nullptr;
}

void TQVRest::SetStreamBody(TStream* stream) {
  FRestRequest.Params().Remove(kQvRestBodyName);
  // A copy: the script's stream may be freed before the request runs.
  FStreamBodyCopy = MakeStream();
  const QByteArray bytes = ReadAll(stream);
  FStreamBodyCopy->Write(bytes.constData(), bytes.size());
  FStreamBodyCopy->SetPosition(0);
  // The request gets its own bytes, while FStreamBodyCopy serves StreamBody. Writing to the stream
  // that StreamBody returns therefore does not change what is sent.
  FRestRequest.Params().AddBytes(kQvRestStreamBodyName, bytes, Kind::pkREQUESTBODY);
}

// Kept in two places: SetBody reads FContentType for the body parameter, and the client holds its
// own setting.
void TQVRest::SetContentType(const QString& v) {
  FContentType = v;
  FRestClient.SetContentType(v);
}

// A positive value on the request wins; zero or less falls back to the client. With 0 on the
// request and 30000 on the client the result is 30000.
int TQVRest::GetConnectTimeout() const {
  return FRestRequest.ConnectTimeout() > 0 ? FRestRequest.ConnectTimeout() : FRestClient.ConnectTimeout();
}

void TQVRest::SetConnectTimeout(int ms) {
  FRestRequest.SetConnectTimeout(ms);
  FRestClient.SetReadTimeout(ms);
}

// Removing first makes this a replacement: adding "X-Id" with "1" and then "2" leaves one header
// with "2". poDoNotEncode keeps characters such as "/" or "=" in the value from being escaped.
void TQVRest::AddHeader(const QString& AKey, const QString& AValue) {
  FRestRequest.Params().Remove(AKey, Kind::pkHTTPHEADER);
  FRestRequest.Params().AddItem(AKey, AValue, Kind::pkHTTPHEADER, poDoNotEncode);
}

void TQVRest::RemoveHeader(const QString& AKey) { FRestRequest.Params().Remove(AKey, Kind::pkHTTPHEADER); }
QString TQVRest::GetHeader(const QString& AKey) const { return Get(AKey, Kind::pkHTTPHEADER); }

// Replaces an earlier value of the same key, so a key cannot be repeated in the query this way.
// Unlike a header, the value is added without poDoNotEncode.
void TQVRest::AddQuery(const QString& AKey, const QString& AValue) {
  FRestRequest.Params().Remove(AKey, Kind::pkQUERY);
  FRestRequest.Params().AddItem(AKey, AValue, Kind::pkQUERY);
}

void TQVRest::RemoveQuery(const QString& AKey) { FRestRequest.Params().Remove(AKey, Kind::pkQUERY); }
QString TQVRest::GetQuery(const QString& AKey) const { return Get(AKey, Kind::pkQUERY); }

void TQVRest::AddUrlSegment(const QString& AKey, const QString& AValue) {
  FRestRequest.Params().AddItem(AKey, AValue, Kind::pkURLSEGMENT);
}

void TQVRest::RemoveUrlSegment(const QString& AKey) { FRestRequest.Params().Remove(AKey, Kind::pkURLSEGMENT); }
QString TQVRest::GetUrlSegment(const QString& AKey) const { return Get(AKey, Kind::pkURLSEGMENT); }

// A missing parameter and one with an empty value both come back as empty text, so the getters
// built on this cannot tell them apart.
QString TQVRest::Get(const QString& key, Kind kind) const {
  const TRESTRequestParameter* p = FRestRequest.Params().Find(key, kind);
  return p ? p->Value : QString();
}

// Lines are name:value, with no space after the colon, in the parameter list's order. The result
// is the shared list described at GetResponseHeaders.
TStringList* TQVRest::List(Kind kind) {
  FHeaders->Clear();
  for (const TRESTRequestParameter& p : FRestRequest.Params())
    if (p.Kind == kind) FHeaders->Add(p.Name + u':' + p.Value);
  return FHeaders.get();
}

TStringList* TQVRest::ListHeaders() { return List(Kind::pkHTTPHEADER); }
TStringList* TQVRest::ListQuery() { return List(Kind::pkQUERY); }
TStringList* TQVRest::ListUrlSegment() { return List(Kind::pkURLSEGMENT); }

// The fixed parameter name keeps a single body of this kind: the previous one is removed before
// the new one goes in. The text is marked not to be encoded, so JSON keeps its quotes and braces.
void TQVRest::AddBody(const QString& ABody, const QString& AContentType) {
  FRestRequest.Params().Remove(kQvRestBodyName);
  FRestRequest.Params().AddItem(kQvRestBodyName, ABody, Kind::pkREQUESTBODY, poDoNotEncode, AContentType);
}

// Stored under the same name as a text body, so this and AddBody replace each other. StreamBody
// looks for the other name and does not report it.
void TQVRest::AddStreamBody(TStream* ABody, const QString& AContentType) {
  FRestRequest.Params().Remove(kQvRestBodyName);
  FRestRequest.Params().AddBytes(kQvRestBodyName, ReadAll(ABody), Kind::pkREQUESTBODY, AContentType);
}

// Also frees the copy, so a pointer obtained from StreamBody is no longer valid afterwards.
void TQVRest::ClearBody() {
  FRestRequest.ClearBody();
  FStreamBodyCopy.reset();
}

// Goes further than ClearBody: headers, query values, URL segments and form fields are in the same
// list and go too.
void TQVRest::ClearParams() {
  FRestRequest.Params().Clear();
  FStreamBodyCopy.reset();
}

void TQVRest::Execute() {
  // Checked before FLastError is cleared, so a refused call leaves the running request's state
  // untouched.
  if (FRestRequest.IsExecuting()) throw EInvalidOperation(kErrorPrefix + QStringLiteral("a request is already running."));
  FLastError.clear();
  try {
    FRestRequest.Execute();
  } catch (const Exception& e) {
    FLastError = kErrorPrefix + e.Message();
    // Rethrown as a plain Exception with the prefixed text, so callers cannot distinguish failures
    // by the original class. OnCompleted is not fired from this path.
    throw Exception(FLastError);
  }
}

void TQVRest::ExecuteAsync() {
  if (FRestRequest.IsExecuting()) throw EInvalidOperation(kErrorPrefix + QStringLiteral("a request is already running."));
  FLastError.clear();
  try {
    FRestRequest.ExecuteAsync([this] { CompletedTrigger(); },
                              [this](const QString& message) {
                                // The error is stored before the event fires, so an OnCompleted
                                // handler can read LastError; after a success it finds the empty
                                // text set above.
                                FLastError = kErrorPrefix + message;
                                CompletedTrigger();
                              });
  } catch (const Exception& e) {
    FLastError = kErrorPrefix + e.Message();
    // Reached when starting the request throws. The caller gets the exception, and this path does
    // not fire OnCompleted.
    throw Exception(FLastError);
  }
}

// The factory ignores the owner it is given, because the constructor takes none; whoever creates
// the object must free it. ProxyPassword reads back as a mask, so Stored(false) avoids a saved
// mask being loaded as the password. CompletedTrigger is callable too, so OnCompleted can fire
// without a request having run.
QV_CLASS(TQVRest, TComponent)
  .Factory([](TObject*) -> TObject* { return new TQVRest(); })
  .Property("BaseURL", &TQVRest::BaseURL, &TQVRest::SetBaseURL).Published()
  .Property("Method", &TQVRest::Method, &TQVRest::SetMethod).Published().Default(int(TRESTRequestMethod::rmGET))
  .Property("Accept", &TQVRest::Accept, &TQVRest::SetAccept).Published()
  .Property("Resource", &TQVRest::GetResource, &TQVRest::SetResource).Published()
  .Property("Response", &TQVRest::Response).Published()
  .Property("JSONResponse", &TQVRest::JSONResponseView)
  .Property("StatusCode", &TQVRest::StatusCode).Published()
  .Property("StatusText", &TQVRest::StatusText).Published()
  .Property("LastError", &TQVRest::LastError).Published()
  .Property("Body", &TQVRest::Body, &TQVRest::SetBody).Published()
  .Property("ContentType", &TQVRest::ContentType, &TQVRest::SetContentType).Published()
  .Property("SecureProtocols", &TQVRest::SecureProtocols, &TQVRest::SetSecureProtocols).Published()
  .Property("ConnectTimeout", &TQVRest::GetConnectTimeout, &TQVRest::SetConnectTimeout).Published()
  .Property("ProxyServer", &TQVRest::ProxyServer, &TQVRest::SetProxyServer).Published()
  .Property("ProxyPort", &TQVRest::ProxyPort, &TQVRest::SetProxyPort).Published()
  .Property("ProxyUsername", &TQVRest::ProxyUsername, &TQVRest::SetProxyUsername).Published()
  .Property("ProxyPassword", &TQVRest::ProxyPassword, &TQVRest::SetProxyPassword).Published().Stored(false)
  .Property("OnCompleted", &TQVRest::OnCompleted, &TQVRest::OnCompleted).Published()
  .Method("AddHeader", &TQVRest::AddHeader).Params({"AKey", "AValue"})
  .Method("RemoveHeader", &TQVRest::RemoveHeader).Params({"AKey"})
  .Method("GetHeader", &TQVRest::GetHeader).Params({"AKey"})
  .Method("AddQuery", &TQVRest::AddQuery).Params({"AKey", "AValue"})
  .Method("RemoveQuery", &TQVRest::RemoveQuery).Params({"AKey"})
  .Method("GetQuery", &TQVRest::GetQuery).Params({"AKey"})
  .Method("AddUrlSegment", &TQVRest::AddUrlSegment).Params({"AKey", "AValue"})
  .Method("RemoveUrlSegment", &TQVRest::RemoveUrlSegment).Params({"AKey"})
  .Method("GetUrlSegment", &TQVRest::GetUrlSegment).Params({"AKey"})
  .Method("AddBody", &TQVRest::AddBody).Params({"ABody", "AContentType"})
  .Method("ClearBody", &TQVRest::ClearBody)
  .Method("ClearParams", &TQVRest::ClearParams)
  .Method("Execute", &TQVRest::Execute)
  .Method("ExecuteAsync", &TQVRest::ExecuteAsync)
  .Method("CompletedTrigger", &TQVRest::CompletedTrigger)
  .Method("GetResource", &TQVRest::GetResource)
  .Method("SetResource", &TQVRest::SetResource).Params({"Value"})
  .Method("GetConnectTimeout", &TQVRest::GetConnectTimeout)
  .Method("SetConnectTimeout", &TQVRest::SetConnectTimeout).Params({"Value"})
  .Method("SetSecureProtocols", &TQVRest::SetSecureProtocols).Params({"Value"})
  .Method("GetProxyServer", &TQVRest::ProxyServer)
  .Method("SetProxyServer", &TQVRest::SetProxyServer).Params({"Value"})
  .Method("GetProxyPort", &TQVRest::ProxyPort)
  .Method("SetProxyPort", &TQVRest::SetProxyPort).Params({"Value"})
  .Method("GetProxyUsername", &TQVRest::ProxyUsername)
  .Method("SetProxyUsername", &TQVRest::SetProxyUsername).Params({"Value"})
  .Method("GetProxyPassword", &TQVRest::ProxyPassword)
  .Method("SetProxyPassword", &TQVRest::SetProxyPassword).Params({"Value"})
QV_END_CLASS
