/*
 * Runs HTTP requests on libcurl and reports failures as a response with an error text. Resolved
 * fills a request's gaps from the client's defaults; Perform then sets up a pooled handle, and Run
 * drives it while the callbacks fill a Transfer and AbortReason decides between polls whether to
 * stop. Execute does this on the caller's thread, while StartAsync does it on a worker and queues
 * the completion for the main thread. All transfers watch one cancel epoch, and the workers are
 * listed under one mutex so that they can be joined before the program ends.
 */
#include "platform/net/httpclient.h"

#include "platform/net/curlhandlepool.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include <QStringDecoder>

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Copied from the client when a call starts, so a worker never reads the THttpClient, which may
// have changed or be gone by then.
struct ProxySettings {
  QString Host;
  int Port = 0;
  QString User;
  QString Password;
};

// Requests running now, and the epoch that CancelAll advances.
std::atomic<quint64> gCancelEpoch{0};

// The asynchronous workers. Each runs on a joinable thread of its own, and a worker counts as
// running until its thread has been joined: a body that has handed back its answer still runs
// its thread's exit (thread-local state such as OpenSSL's), and only the join shows it is over.
struct AsyncWorkers {
  std::mutex mutex;
  std::condition_variable cv;
  std::list<std::thread> threads;       // every worker not yet joined
  std::vector<std::thread::id> ended;   // workers whose body has returned
  int bodies = 0;                       // bodies not yet returned

  // Joins the workers whose body has returned; the join only waits for the thread's exit.
  // Called with the lock held (an ending worker never takes it again).
  void ReapLocked()
  {
    // An id stays unique until its thread is joined, so each entry matches at most one list
    // element. The break is needed because erase has invalidated the iterator.
    for (const std::thread::id id : ended) {
      for (auto it = threads.begin(); it != threads.end(); ++it) {
        if (it->get_id() == id) {
          it->join();
          threads.erase(it);
          break;
        }
      }
    }
    ended.clear();
  }

  // Waits until every worker is joined; timeoutMs < 0: no limit.
  bool JoinAll(int timeoutMs)
  {
    // The deadline is fixed once, so wake-ups that join some workers do not extend the wait. With
    // timeoutMs 0 the loop joins what has ended and returns without waiting for a running body.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      ReapLocked();
      if (threads.empty())
        return true;
      // Waiting releases the mutex, which a worker needs to record its end; the predicate sends
      // spurious wake-ups back to sleep.
      if (timeoutMs < 0)
        cv.wait(lock, [&] { return !ended.empty(); });
      else if (!cv.wait_until(lock, deadline, [&] { return !ended.empty(); }))
        return false;
    }
  }
};

AsyncWorkers& Workers()
{
  static AsyncWorkers* workers = new AsyncWorkers;  // outlives the static state of the program
  return *workers;
}

// No worker outlives the program: those still running at exit are joined.
struct ExitJoiner {
  // Waits without a limit and cancels nothing, so exit lasts as long as the slowest running
  // request; a CancelAll beforehand shortens it.
  ~ExitJoiner() { Workers().JoinAll(-1); }
} gExitJoiner;

// Everything one transfer needs while libcurl runs it.
struct Transfer {
  CURL* handle = nullptr;
  // answer
  QByteArray body;
  TStream* sink = nullptr;
  qint64 received = 0;
  qint64 maxBody = 0;
  THttpHeaders headers;
  QString statusText;
  QString failure;  // our own reason for aborting (overrides libcurl's text)
  // request body
  const QByteArray* uploadBytes = nullptr;
  qint64 uploadPos = 0;
  TStream* uploadStream = nullptr;
  // silence watch
  int responseTimeoutMs = 0;
  Clock::time_point lastActivity = Clock::now();
  // aborting
  const std::atomic<bool>* cancel = nullptr;
  quint64 epoch = 0;
  std::weak_ptr<void> guard;
  // Needed because an empty weak_ptr already reports expired, so a call without an owner would
  // look like one whose owner is gone.
  bool hasGuard = false;
};

// libcurl's body callback: returning anything but the given byte count makes it abort, so each
// failure stores its reason in t->failure and returns 0.
size_t OnWrite(char* data, size_t size, size_t count, void* user)
{
  auto* t = static_cast<Transfer*>(user);
  t->lastActivity = Clock::now();
  const qint64 n = qint64(size * count);
  // Tested before storing: with maxBody 1000 and received 900, a block of 100 is taken, while one
  // of 101 ends the transfer and nothing of that block is kept.
  if (t->received + n > t->maxBody) {
    t->failure = QStringLiteral("Response body exceeds the limit of %1 bytes").arg(t->maxBody);
    return 0;
  }
  t->received += n;
  if (t->sink) {
    // Stream exceptions end here because they must not unwind through libcurl's C frames; their
    // text travels in failure instead.
    try {
      if (t->sink->Write(data, n) != n) {
        t->failure = QStringLiteral("Cannot write the response body: the stream accepted fewer bytes");
        return 0;
      }
    } catch (const Exception& e) {
      t->failure = QStringLiteral("Cannot write the response body: %1").arg(e.Message());
      return 0;
    } catch (const std::exception& e) {
      t->failure = QStringLiteral("Cannot write the response body: %1").arg(QString::fromUtf8(e.what()));
      return 0;
    }
  } else {
    t->body.append(data, n);
  }
  return size_t(n);
}

// libcurl's upload callback: 0 means the end of the body and CURL_READFUNC_ABORT stops the
// transfer. Each call counts as activity, so a long upload is not taken for a silent server.
size_t OnRead(char* buffer, size_t size, size_t count, void* user)
{
  auto* t = static_cast<Transfer*>(user);
  t->lastActivity = Clock::now();
  const qint64 want = qint64(size * count);
  if (t->uploadStream) {
    try {
      const qint64 got = t->uploadStream->Read(buffer, want);
      return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    } catch (const Exception& e) {
      t->failure = QStringLiteral("Cannot read the request body: %1").arg(e.Message());
      return CURL_READFUNC_ABORT;
    } catch (const std::exception& e) {
      t->failure = QStringLiteral("Cannot read the request body: %1").arg(QString::fromUtf8(e.what()));
      return CURL_READFUNC_ABORT;
    }
  }
  if (!t->uploadBytes)
    return 0;
  const qint64 left = t->uploadBytes->size() - t->uploadPos;
  const qint64 n = qMin(left, want);
  if (n > 0) {
    memcpy(buffer, t->uploadBytes->constData() + t->uploadPos, size_t(n));
    t->uploadPos += n;
  }
  return size_t(n);
}

// Called once per header line, including the blank one that ends the block. Returning another
// count would abort the transfer, so lines that fit no form are just dropped.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
  auto* t = static_cast<Transfer*>(user);
  t->lastActivity = Clock::now();
  const size_t n = size * count;
  QByteArray line(data, qsizetype(n));
  while (line.endsWith('\n') || line.endsWith('\r'))
    line.chop(1);
  if (line.startsWith("HTTP/")) {
    // A new answer begins (after a redirect or an interim 1xx): keep only the last one's.
    t->headers.Clear();
    // "HTTP/1.1 404 Not Found" has its spaces at 8 and 12, which leaves "Not Found". HTTP/2
    // carries no reason phrase, so the text is empty and Perform falls back to HttpStatusText.
    const qsizetype sp1 = line.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
    t->statusText = sp2 < 0 ? QString() : QString::fromUtf8(line.mid(sp2 + 1)).trimmed();
  } else if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
    if (!t->headers.IsEmpty()) {  // folded continuation of the previous field
      const qsizetype last = t->headers.Count() - 1;
      t->headers.SetValueAt(last, t->headers.At(last).Value + QLatin1Char(' ') + QString::fromUtf8(line).trimmed());
    }
  } else {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
      t->headers.Add(QString::fromUtf8(line.left(colon)).trimmed(),
                     QString::fromUtf8(line.mid(colon + 1)).trimmed());
  }
  return n;
}

// Why a running transfer must stop now, or an empty text.
QString AbortReason(Transfer& t)
{
  // Cancelling and the guard are tested first, so they also work while connecting, when the
  // silence test below is not reached.
  if ((t.cancel && t.cancel->load()) || gCancelEpoch.load() != t.epoch)
    return QStringLiteral("Request cancelled");
  if (t.hasGuard && t.guard.expired())
    return QStringLiteral("Request cancelled: its owner is gone");
  const Clock::time_point now = Clock::now();
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(t.handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  if (pretransfer == 0) {
    // Still connecting: the connect time-out applies, the silence has not started.
    t.lastActivity = now;
    return QString();
  }
  // Zero or less turns this watch off. With 500 ms and the last callback at 1000 ms, the first
  // check at or after 1500 ms stops the transfer.
  if (t.responseTimeoutMs > 0) {
    const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.lastActivity).count();
    if (silent >= t.responseTimeoutMs)
      return QStringLiteral("Operation timed out after %1 milliseconds with no response from the server")
          .arg(t.responseTimeoutMs);
  }
  return QString();
}

// Drives one transfer, waking at least every kPollMs to check cancel and silence.
constexpr int kPollMs = 25;

// The order in the loop matters: finished messages are read before AbortReason is asked, so an
// answer that has just completed is kept even if a cancel arrives together with it.
CURLcode Run(CURLM* multi, CURL* h, Transfer& t)
{
  if (curl_multi_add_handle(multi, h) != CURLM_OK)
    return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  bool done = false;
  t.lastActivity = Clock::now();
  while (!done) {
    int running = 0;
    const CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc != CURLM_OK) {
      t.failure = QStringLiteral("HTTP engine failure: %1").arg(QString::fromUtf8(curl_multi_strerror(mc)));
      result = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
        result = msg->data.result;
        done = true;
      }
    }
    if (done || running == 0) {
      done = true;
      break;
    }
    const QString reason = AbortReason(t);
    if (!reason.isEmpty()) {
      t.failure = reason;
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
  }
  // Reached on every way out of the loop: the easy handle must leave the multi handle before the
  // pool lends the pair again.
  curl_multi_remove_handle(multi, h);
  return result;
}

THttpResponse Failed(const QString& message)
{
  THttpResponse r;
  r.ErrorMessage = message;
  return r;
}

// Owns the header list, which libcurl does not copy, so it must stay alive until Run has returned.
// An empty list is fine, as curl_slist_free_all accepts null.
struct SList {
  curl_slist* list = nullptr;
  ~SList() { curl_slist_free_all(list); }
  bool Append(const QByteArray& line)
  {
    curl_slist* next = curl_slist_append(list, line.constData());
    if (!next)
      return false;
    list = next;
    return true;
  }
};

// The request must outlive this call, because Transfer points at its body and streams instead of
// copying them. Every return after Acquire gives the pair back to the pool through its deleter.
THttpResponse Perform(const THttpRequest& request, const ProxySettings& proxy,
                      const std::atomic<bool>* cancel, std::weak_ptr<void> guard, bool hasGuard)
{
  const QString url = request.Url.trimmed();
  if (url.isEmpty())
    return Failed(QStringLiteral("The request has no URL"));
  // Names and values are checked before a handle is taken, since a line break in either would
  // start another header line.
  for (const THttpHeader& h : request.Headers) {
    if (!THttpHeaders::IsValidName(h.Name))
      return Failed(QStringLiteral("Invalid HTTP header name \"%1\"").arg(h.Name));
    if (!THttpHeaders::IsValidValue(h.Value))
      return Failed(QStringLiteral("Invalid value of HTTP header \"%1\": line breaks are not allowed").arg(h.Name));
  }
  if (!THttpHeaders::IsValidValue(request.UserAgent))
    return Failed(QStringLiteral("Invalid user agent: line breaks are not allowed"));

  // Declared before the handle: libcurl may write into it until the handle is back in the pool.
  char errorBuffer[CURL_ERROR_SIZE];
  errorBuffer[0] = 0;

  CurlHandlePool::Handle owned;
  try {
    owned = CurlHandlePool::Acquire();
  } catch (const Exception& e) {
    return Failed(e.Message());
  }
  CURL* h = owned->easy;
  CURLM* multi = owned->multi;

  Transfer t;
  t.handle = h;
  t.sink = request.ResponseStream.get();
  t.maxBody = request.MaxBodyBytes > 0 ? request.MaxBodyBytes : kHttpDefaultMaxBodyBytes;
  t.responseTimeoutMs = request.ResponseTimeoutMs;
  t.cancel = cancel;
  // If the epoch is 4 here, a later CancelAll makes it 5 and the mismatch stops this transfer; one
  // started after that reads 5 and runs.
  t.epoch = gCancelEpoch.load();
  t.guard = std::move(guard);
  t.hasGuard = hasGuard;

  const QByteArray urlBytes = url.toUtf8();
  const QByteArray agent = request.UserAgent.toUtf8();
  curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  // Requests run on several threads, and libcurl's signal-based time-outs are not thread-safe.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects get the same limit, so a server cannot send the client on to another scheme such as
  // file or ftp.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.FollowRedirects == 0 ? 0L : 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, request.MaxRedirects < 0 ? 10L : long(request.MaxRedirects));
  if (request.TotalTimeoutMs > 0)
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(request.TotalTimeoutMs));
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
  if (!agent.isEmpty())
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());

  // Certificate checks are always on; a CA file of our own replaces the system's store.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  const QByteArray caBundle = qEnvironmentVariable("QUORVEL_CA_BUNDLE").trimmed().toLocal8Bit();
  if (!caBundle.isEmpty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, caBundle.constData());
    // Cleared because libcurl would otherwise also look in its default certificate directory.
    curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }

  if (request.ConnectTimeoutMs > 0)
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(request.ConnectTimeoutMs));

  const QByteArray proxyHost = proxy.Host.trimmed().toUtf8();
  const QByteArray proxyUser = proxy.User.toUtf8();
  const QByteArray proxyPassword = proxy.Password.toUtf8();
  // With no host set, libcurl still follows the proxy environment variables such as https_proxy.
  // Credentials are used only together with a host and a user name.
  if (!proxyHost.isEmpty()) {
    curl_easy_setopt(h, CURLOPT_PROXY, proxyHost.constData());
    if (proxy.Port > 0)
      curl_easy_setopt(h, CURLOPT_PROXYPORT, long(proxy.Port));
    if (!proxyUser.isEmpty()) {
      curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxyUser.constData());
      curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
    }
  }

  // Method and body.
  const bool bodyMethod = request.Method == THttpMethod::Post || request.Method == THttpMethod::Put ||
                          request.Method == THttpMethod::Patch || request.Method == THttpMethod::Delete;
  bool sendsBody = false;
  if (bodyMethod) {
    // -1 stands for no body at all, which differs from an empty body of length 0.
    qint64 length = -1;
    if (request.BodyStream) {
      try {
        length = qMax<qint64>(0, request.BodyStream->Size() - request.BodyStream->Position());
      } catch (const Exception& e) {
        return Failed(QStringLiteral("Cannot read the request body: %1").arg(e.Message()));
      }
      t.uploadStream = request.BodyStream.get();
    } else if (!request.Body.isEmpty() || request.Method != THttpMethod::Delete) {
      // An empty POST, PUT or PATCH still announces length 0, while a DELETE with no bytes sends
      // no body.
      length = request.Body.size();
      t.uploadBytes = &request.Body;
    }
    if (length >= 0) {
      sendsBody = true;
      // POST mode serves every method with a body because it makes libcurl pull the data from
      // OnRead; for the others CURLOPT_CUSTOMREQUEST below puts in the real verb.
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(length));
      curl_easy_setopt(h, CURLOPT_READFUNCTION, &OnRead);
      curl_easy_setopt(h, CURLOPT_READDATA, &t);
    }
  }
  // HEAD needs NOBODY, since a mere change of verb would leave libcurl waiting for a body. GET and
  // POST already get the right verb from libcurl's own modes.
  if (request.Method == THttpMethod::Head)
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  else if (request.Method != THttpMethod::Get && request.Method != THttpMethod::Post)
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, HttpMethodName(request.Method).toLatin1().constData());

  SList headerList;
  bool listOk = true;
  bool hasContentType = false;
  for (const THttpHeader& header : request.Headers) {
    if (header.Name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
      hasContentType = true;
    // "Name;" is libcurl's way of sending a field with an empty value.
    QByteArray line = header.Name.toUtf8();
    if (header.Value.isEmpty())
      line += ';';
    else
      line += ": " + header.Value.toUtf8();
    listOk = listOk && headerList.Append(line);
  }
  listOk = listOk && headerList.Append("Expect:");  // no 100-continue round trip
  if (sendsBody && !hasContentType)
    listOk = listOk && headerList.Append("Content-Type:");  // send no type rather than a made-up one
  if (!listOk)
    return Failed(QStringLiteral("Out of memory while building the request headers"));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.list);

  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnWrite);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);

  const CURLcode code = Run(multi, h, t);

  THttpResponse response;
  char* effective = nullptr;
  // Read before the result is tested, so a failed response can also tell which URL the redirects
  // had reached.
  if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
    response.EffectiveUrl = QString::fromUtf8(effective);
  // The most exact reason wins: our own abort text, then libcurl's detail for this transfer, then
  // the general text of the code. Headers and body received so far are left out.
  if (code != CURLE_OK) {
    if (!t.failure.isEmpty())
      response.ErrorMessage = t.failure;
    else if (errorBuffer[0])
      response.ErrorMessage = QString::fromUtf8(errorBuffer).trimmed();
    else
      response.ErrorMessage = QString::fromUtf8(curl_easy_strerror(code));
    return response;
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // A transfer can end without an error and still have no status, so success needs a positive
  // code. A 404 or 500 counts as an answer, not as a failure.
  if (status <= 0) {
    response.ErrorMessage = QStringLiteral("The server sent no HTTP answer");
    return response;
  }
  response.StatusCode = int(status);
  response.StatusText = t.statusText.isEmpty() ? HttpStatusText(response.StatusCode) : t.statusText;
  response.Headers = std::move(t.headers);
  response.Body = std::move(t.body);
  return response;
}

} // namespace

QString HttpMethodName(THttpMethod method)
{
  switch (method) {
  case THttpMethod::Get: return QStringLiteral("GET");
  case THttpMethod::Post: return QStringLiteral("POST");
  case THttpMethod::Put: return QStringLiteral("PUT");
  case THttpMethod::Delete: return QStringLiteral("DELETE");
  case THttpMethod::Patch: return QStringLiteral("PATCH");
  case THttpMethod::Head: return QStringLiteral("HEAD");
  }
  return QStringLiteral("GET");
}

// Ignores case and outer spaces, so " post " gives Post; on an unknown name, method is left
// untouched.
bool TryParseHttpMethod(const QString& name, THttpMethod& method)
{
  static const THttpMethod all[] = {THttpMethod::Get, THttpMethod::Post, THttpMethod::Put,
                                    THttpMethod::Delete, THttpMethod::Patch, THttpMethod::Head};
  for (THttpMethod m : all)
    if (name.trimmed().compare(HttpMethodName(m), Qt::CaseInsensitive) == 0) {
      method = m;
      return true;
    }
  return false;
}

QString HttpStatusText(int status)
{
  switch (status) {
  case 100: return QStringLiteral("Continue");
  case 101: return QStringLiteral("Switching Protocols");
  case 200: return QStringLiteral("OK");
  case 201: return QStringLiteral("Created");
  case 202: return QStringLiteral("Accepted");
  case 203: return QStringLiteral("Non-Authoritative Information");
  case 204: return QStringLiteral("No Content");
  case 205: return QStringLiteral("Reset Content");
  case 206: return QStringLiteral("Partial Content");
  case 300: return QStringLiteral("Multiple Choices");
  case 301: return QStringLiteral("Moved Permanently");
  case 302: return QStringLiteral("Found");
  case 303: return QStringLiteral("See Other");
  case 304: return QStringLiteral("Not Modified");
  case 307: return QStringLiteral("Temporary Redirect");
  case 308: return QStringLiteral("Permanent Redirect");
  case 400: return QStringLiteral("Bad Request");
  case 401: return QStringLiteral("Unauthorized");
  case 402: return QStringLiteral("Payment Required");
  case 403: return QStringLiteral("Forbidden");
  case 404: return QStringLiteral("Not Found");
  case 405: return QStringLiteral("Method Not Allowed");
  case 406: return QStringLiteral("Not Acceptable");
  case 408: return QStringLiteral("Request Timeout");
  case 409: return QStringLiteral("Conflict");
  case 410: return QStringLiteral("Gone");
  case 411: return QStringLiteral("Length Required");
  case 412: return QStringLiteral("Precondition Failed");
  case 413: return QStringLiteral("Content Too Large");
  case 414: return QStringLiteral("URI Too Long");
  case 415: return QStringLiteral("Unsupported Media Type");
  case 422: return QStringLiteral("Unprocessable Content");
  case 429: return QStringLiteral("Too Many Requests");
  case 500: return QStringLiteral("Internal Server Error");
  case 501: return QStringLiteral("Not Implemented");
  case 502: return QStringLiteral("Bad Gateway");
  case 503: return QStringLiteral("Service Unavailable");
  case 504: return QStringLiteral("Gateway Timeout");
  case 505: return QStringLiteral("HTTP Version Not Supported");
  default: return QString();
  }
}

// "Text/HTML; charset=utf-8" becomes "text/html", so callers can compare without minding case.
QString THttpResponse::MimeType() const
{
  const QString type = ContentType();
  const qsizetype semi = type.indexOf(QLatin1Char(';'));
  return (semi < 0 ? type : type.left(semi)).trimmed().toLower();
}

QString THttpResponse::Charset() const
{
  const QStringList parts = ContentType().split(QLatin1Char(';'));
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString p = parts[i].trimmed();
    if (p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
      QString value = p.mid(8).trimmed();
      // A quoted value such as charset="utf-8" gives utf-8; the size test keeps a single quote
      // character from counting as both ends.
      if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
      return value;
    }
  }
  return QString();
}

// Decodes by the declared charset; none, or one the decoder does not know, means UTF-8. US-ASCII
// is read as Latin-1, so a byte above 127 still gives a character.
QString THttpResponse::ContentAsString() const
{
  const QString charset = Charset();
  if (!charset.isEmpty() && charset.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0 &&
      charset.compare(QLatin1String("utf8"), Qt::CaseInsensitive) != 0) {
    const QByteArray name = charset.toLatin1();
    if (charset.compare(QLatin1String("us-ascii"), Qt::CaseInsensitive) == 0 ||
        charset.compare(QLatin1String("iso-8859-1"), Qt::CaseInsensitive) == 0 ||
        charset.compare(QLatin1String("latin1"), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(Body);
    QStringDecoder decoder(name.constData());
    if (decoder.isValid())
      return decoder.decode(Body);
  }
  return QString::fromUtf8(Body);
}

// Affects only requests started afterwards, since running ones hold a copy. An empty host removes
// the proxy set here.
void THttpClient::SetProxy(const QString& host, int port, const QString& userName, const QString& password)
{
  FProxyHost = host;
  FProxyPort = port;
  FProxyUser = userName;
  FProxyPassword = password;
}

// Negative numbers and an empty user agent mean "use the client's value", while 0 is a real
// choice: a ResponseTimeoutMs of 0 stays 0 and turns the silence watch off.
THttpRequest THttpClient::Resolved(const THttpRequest& request) const
{
  THttpRequest r = request;
  if (r.ConnectTimeoutMs < 0)
    r.ConnectTimeoutMs = FConnectTimeout;
  if (r.ResponseTimeoutMs < 0)
    r.ResponseTimeoutMs = FResponseTimeout;
  if (r.UserAgent.isEmpty())
    r.UserAgent = FUserAgent;
  if (r.FollowRedirects < 0)
    r.FollowRedirects = FFollowRedirects ? 1 : 0;
  for (const THttpHeader& h : FDefaultHeaders)
    if (!r.Headers.Contains(h.Name))
      r.Headers.Add(h.Name, h.Value);
  return r;
}

// Blocks the caller until the transfer ends. No cancel flag or guard is passed, so from outside
// only a CancelAll on another thread can stop it early.
THttpResponse THttpClient::Execute(const THttpRequest& request) const
{
  const ProxySettings proxy{FProxyHost, FProxyPort, FProxyUser, FProxyPassword};
  try {
    return Perform(Resolved(request), proxy, nullptr, {}, false);
  } catch (const Exception& e) {
    return Failed(e.Message());
  } catch (const std::exception& e) {
    return Failed(QString::fromUtf8(e.what()));
  }
}

namespace {

THttpRequest Simple(THttpMethod method, const QString& url, const QByteArray& body, const QString& contentType,
                    const THttpHeaders& headers)
{
  THttpRequest r;
  r.Method = method;
  r.Url = url;
  r.Headers = headers;
  r.Body = body;
  if (!contentType.isEmpty())
    r.Headers.Set(QStringLiteral("Content-Type"), contentType);
  return r;
}

} // namespace

THttpResponse THttpClient::Get(const QString& url, const THttpHeaders& headers) const
{
  return Execute(Simple(THttpMethod::Get, url, {}, {}, headers));
}

THttpResponse THttpClient::Post(const QString& url, const QByteArray& body, const QString& contentType,
                                const THttpHeaders& headers) const
{
  return Execute(Simple(THttpMethod::Post, url, body, contentType, headers));
}

THttpResponse THttpClient::Put(const QString& url, const QByteArray& body, const QString& contentType,
                               const THttpHeaders& headers) const
{
  return Execute(Simple(THttpMethod::Put, url, body, contentType, headers));
}

THttpResponse THttpClient::Patch(const QString& url, const QByteArray& body, const QString& contentType,
                                 const THttpHeaders& headers) const
{
  return Execute(Simple(THttpMethod::Patch, url, body, contentType, headers));
}

// Takes no body, so Perform announces none; a DELETE with content has to go through Execute.
THttpResponse THttpClient::Delete(const QString& url, const THttpHeaders& headers) const
{
  return Execute(Simple(THttpMethod::Delete, url, {}, {}, headers));
}

// The completion runs however long the caller lives, so what it captures must stay valid;
// otherwise use the overload with a guard.
std::shared_ptr<THttpAsyncCall> THttpClient::ExecuteAsync(const THttpRequest& request, TCompletion done) const
{
  return StartAsync(request, std::move(done), {}, false);
}

std::shared_ptr<THttpAsyncCall> THttpClient::ExecuteAsync(const THttpRequest& request, TCompletion done,
                                                          std::weak_ptr<void> guard) const
{
  return StartAsync(request, std::move(done), std::move(guard), true);
}

// What the worker needs is copied or shared before it starts, so the client may be changed or
// destroyed while the request runs. The captures keep the returned call alive even if the caller
// drops it.
std::shared_ptr<THttpAsyncCall> THttpClient::StartAsync(const THttpRequest& request, TCompletion done,
                                                        std::weak_ptr<void> guard, bool hasGuard) const
{
  auto call = std::make_shared<THttpAsyncCall>();
  auto resolved = std::make_shared<THttpRequest>(Resolved(request));
  const ProxySettings proxy{FProxyHost, FProxyPort, FProxyUser, FProxyPassword};
  auto completion = std::make_shared<TCompletion>(std::move(done));

  // Hands the answer to the UI thread; from a worker thread Queue always queues, so the
  // completion never runs on the worker. The finished flag makes it run at most once.
  auto deliver = [call, completion, guard, hasGuard](THttpResponse response, bool force) {
    auto shared = std::make_shared<THttpResponse>(std::move(response));
    MainQueue::Proc step = [call, completion, shared, guard, hasGuard]() {
      if (call->FFinished.exchange(true))
        return;
      // Asked again here because the owner may have gone while the step was waiting in the queue.
      if (hasGuard && guard.expired())
        return;
      if (*completion)
        (*completion)(*shared);
    };
    // Forced when the calling thread itself delivers, so the completion waits in the queue instead
    // of running inside ExecuteAsync before the caller has its call object.
    if (force)
      MainQueue::ForceQueue(std::move(step), call.get());
    else
      MainQueue::Queue(std::move(step), call.get());
  };

  std::function<void()> body = [call, resolved, proxy, guard, hasGuard, deliver]() mutable {
    THttpResponse response;
    try {
      response = Perform(*resolved, proxy, &call->FCancel, guard, hasGuard);
    } catch (const Exception& e) {
      response = Failed(e.Message());
    } catch (const std::exception& e) {
      response = Failed(QString::fromUtf8(e.what()));
    } catch (...) {
      response = Failed(QStringLiteral("Unknown failure while running the request"));
    }
    resolved.reset();  // the worker lets go of the request's streams before the UI thread runs
    deliver(std::move(response), false);
  };
  bool started = false;
  {
    AsyncWorkers& w = Workers();
    std::lock_guard<std::mutex> lock(w.mutex);
    // Joining ended workers at each start keeps the list from growing in a program that never
    // waits for idle.
    w.ReapLocked();
    try {
      // The worker records its end under the lock held here, so it is in `threads` by then.
      w.threads.emplace_back([body = std::move(body)]() mutable {
        try {
          body();
        } catch (...) {
          qWarning("HTTP worker ended by an exception");
        }
        body = nullptr;  // captured state dies on the worker, before it is counted as ended
        AsyncWorkers& ww = Workers();
        {
          // This must stay the worker's last use of the lock: ReapLocked joins it while holding
          // the mutex, so locking again after recording the end could deadlock.
          std::lock_guard<std::mutex> l(ww.mutex);
          --ww.bodies;
          ww.ended.push_back(std::this_thread::get_id());
        }
        ww.cv.notify_all();
      });
      ++w.bodies;
      started = true;
    } catch (...) {
    }
  }
  if (!started)
    deliver(Failed(QStringLiteral("Cannot start a worker thread for the request")), true);
  return call;
}

// Counts workers not yet joined, so a request whose completion still waits in the main queue may
// already be missing from the number.
int THttpClient::AsyncInFlight()
{
  AsyncWorkers& w = Workers();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.ReapLocked();
  return int(w.threads.size());
}

// A negative time-out becomes 0 here, so no caller gets the unlimited wait. True means that the
// threads are over, not that their completions have run, as those still need the main queue.
bool THttpClient::WaitForAsyncIdle(int timeoutMs)
{
  return Workers().JoinAll(qMax(0, timeoutMs));
}

// Returns at once; each running transfer, synchronous ones included, notices at its next check in
// Run, normally within kPollMs.
void THttpClient::CancelAll()
{
  gCancelEpoch.fetch_add(1);
}
