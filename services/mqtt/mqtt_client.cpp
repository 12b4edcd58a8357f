/*
 * Wraps the Paho asynchronous MQTT library as a component whose events run on the UI thread.
 * Connect builds a TLink, which holds the Paho handle, the buffers its options point to, a retry
 * thread and a send window, and which Paho's callbacks receive as context. Those callbacks post
 * closures to the main queue, where StatusChanged, ConnectFailed and MessageArrived update the
 * client and raise its events. A generation number, raised by each TearDown of a link, makes
 * results from an earlier connection fall away. Connect only starts the attempt, so publishing and
 * subscribing must wait for the connected status.
 */
#include "services/mqtt/mqtt_client.h"

#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "services/network/transport.h"

#include <MQTTAsync.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace qvmqtt {

// What Paho's callbacks get as their context: lives from Connect until the Paho client is
// destroyed. Callbacks only copy their data and queue it to the UI thread.
struct TLink {
  MQTTAsync Handle = nullptr;
  // Expires with the client, so closures still queued for the UI thread can tell that Owner is
  // gone.
  std::weak_ptr<void> Guard;
  TqvMQTTClient* Owner = nullptr;
  // The client's FGeneration when this link was made; posted events carry it so that the client
  // can recognise stale ones.
  int Generation = 0;
  int Version = MQTTVERSION_5;

  // Kept alive for Paho while the link lives.
  QByteArray Uri, ClientId, User, Password, WillTopic, WillMessage, CaFile;
  // Will properties given as bytes are built from these buffers.
  QByteArray ContentType, ResponseTopic, Correlation;
  MQTTAsync_willOptions Will = MQTTAsync_willOptions_initializer;
  MQTTAsync_SSLOptions Ssl = MQTTAsync_SSLOptions_initializer;
  MQTTProperties WillProps = MQTTProperties_initializer;
  // Reused unchanged by each retry, so everything it points to must stay in place as long as the
  // link.
  MQTTAsync_connectOptions Options = MQTTAsync_connectOptions_initializer;

  // Guards TlsError, which one callback writes and another takes.
  std::mutex ErrorLock;
  QString TlsError;

  // Retrying a first connect that failed.
  bool Retry = false;
  // Pause before each new attempt; Connect sets it from AutoReconnectInterval.
  int RetryMs = 5000;
  std::mutex RetryLock;
  std::condition_variable RetryWake;
  // Kept as a flag, so a request made before the thread starts waiting is not lost.
  bool RetryWanted = false;
  bool Stopping = false;
  std::thread RetryThread;

  // Set on a Paho thread and polled by TearDown on the calling thread, hence atomic.
  std::atomic<bool> DisconnectDone{false};

  // MQTT 5 publishes of QoS 1 and 2 go out through a window of our own: Paho holds back what
  // exceeds the broker's receive maximum and sends it only on its next idle turn (about a
  // second later), which makes a burst crawl. Here the next one leaves as soon as one is
  // acknowledged, in the order the script published them.
  struct TOutgoing {
    QByteArray Topic;
    QByteArray Payload;
    int QoS = 0;
    bool Retain = false;
  };
  // In a burst of 20 publishes, 16 leave at once and 4 wait; each acknowledgement then lets one
  // more go.
  static constexpr int kWindow = 16;
  std::mutex SendLock;
  std::deque<TOutgoing> Waiting;
  // Messages handed to Paho and not yet acknowledged or failed. Guarded by SendLock, like Waiting.
  int InFlight = 0;

  ~TLink() { MQTTProperties_free(&WillProps); }

  int SendNow(const TOutgoing& m);
  // One acknowledged (or failed): send what waits, while the window has room.
  void Acknowledged();
  // Queues or sends; the result of an immediate send (MQTTASYNC_SUCCESS when queued).
  int Enqueue(TOutgoing m);

  // Runs f on the UI thread with the client, or not at all if the guard has expired by then. f
  // must capture values and never the link, which may be destroyed before the queue gets to it.
  template <class F>
  void Post(F f) {
    MainQueue::Queue([guard = Guard, owner = Owner, f = std::move(f)]() {
      if (!guard.expired()) f(*owner);
    });
  }

  // Reading also clears the text, so a TLS error is reported for one attempt only and doesn't
  // stick to a later failure.
  QString TakeTlsError() {
    std::lock_guard<std::mutex> lock(ErrorLock);
    QString e = TlsError;
    TlsError.clear();
    return e;
  }

  // Called from Paho's failure callbacks, so it only wakes the retry thread. Without AutoReconnect
  // there is no such thread and nothing to do.
  void RequestRetry() {
    if (!Retry) return;
    std::lock_guard<std::mutex> lock(RetryLock);
    RetryWanted = true;
    RetryWake.notify_all();
  }

  // Each request leads to one connect attempt after the pause. If that attempt fails too, its
  // failure callback asks again, which keeps the cycle going until a connect succeeds or StopRetry
  // ends it.
  void RetryBody() {
    std::unique_lock<std::mutex> lock(RetryLock);
    for (;;) {
      RetryWake.wait(lock, [this] { return RetryWanted || Stopping; });
      if (Stopping) return;
      RetryWanted = false;
      // A timed wait instead of a sleep, so that StopRetry can cut the pause short.
      if (RetryWake.wait_for(lock, std::chrono::milliseconds(RetryMs), [this] { return Stopping; })) return;
      // The lock is released for the Paho call because a failure callback enters RequestRetry,
      // which needs it.
      lock.unlock();
      MQTTAsync_connect(Handle, &Options);
      lock.lock();
    }
  }

  // Ends the thread and waits for it, after which no more attempts can start. A second call finds
  // nothing to join. It must not be called with RetryLock held, since the thread needs that lock
  // to finish.
  void StopRetry() {
    {
      std::lock_guard<std::mutex> lock(RetryLock);
      Stopping = true;
      RetryWake.notify_all();
    }
    if (RetryThread.joinable()) RetryThread.join();
  }
};

namespace {
void OnSent5(void* context, MQTTAsync_successData5*);
void OnSendFailed5(void* context, MQTTAsync_failureData5*);
}  // namespace

// Both outcomes lead to Acknowledged, which frees the window slot. The callbacks are the MQTT 5
// kind, so this path serves only version 5 links.
int TLink::SendNow(const TOutgoing& m) {
  MQTTAsync_responseOptions opts = MQTTAsync_responseOptions_initializer;
  opts.context = this;
  opts.onSuccess5 = &OnSent5;
  opts.onFailure5 = &OnSendFailed5;
  return MQTTAsync_send(Handle, m.Topic.constData(), int(m.Payload.size()), m.Payload.constData(), m.QoS,
                        m.Retain ? 1 : 0, &opts);
}

// Runs on Paho's side for successes and failures alike: a failed message must give its slot back
// too, or the window would slowly close.
void TLink::Acknowledged() {
  std::unique_lock<std::mutex> lock(SendLock);
  --InFlight;
  while (!Waiting.empty() && InFlight < kWindow) {
    TOutgoing m = std::move(Waiting.front());
    Waiting.pop_front();
    // The slot is taken before the lock is released, so a concurrent Enqueue can't claim it as
    // well.
    ++InFlight;
    lock.unlock();
    const int rc = SendNow(m);
    lock.lock();
    if (rc != MQTTASYNC_SUCCESS) --InFlight;  // not sent (the connection is gone): dropped, as Paho drops its own
  }
}

// Sends at once when nothing waits and the window has room, otherwise stores the message. A
// success result therefore means accepted, not delivered.
int TLink::Enqueue(TOutgoing m) {
  std::unique_lock<std::mutex> lock(SendLock);
  // Anything already waiting also forces queueing, so that a new message doesn't overtake older
  // ones.
  if (!Waiting.empty() || InFlight >= kWindow) {
    if (qsizetype(Waiting.size()) >= kMqttMaxBufferedMessages) return MQTTASYNC_MAX_BUFFERED_MESSAGES;
    Waiting.push_back(std::move(m));
    return MQTTASYNC_SUCCESS;
  }
  // Counted before sending, because the acknowledgement can arrive before SendNow returns and
  // would otherwise take the count below zero.
  ++InFlight;
  lock.unlock();
  const int rc = SendNow(m);
  // A message Paho refuses gets no callback, so its slot is given back here.
  if (rc != MQTTASYNC_SUCCESS) {
    lock.lock();
    --InFlight;
  }
  return rc;
}

namespace {

void OnSent5(void* context, MQTTAsync_successData5*) { static_cast<TLink*>(context)->Acknowledged(); }
void OnSendFailed5(void* context, MQTTAsync_failureData5*) { static_cast<TLink*>(context)->Acknowledged(); }

// Picks the most specific description available: Paho's message, then the text for the code, then
// the bare number. A TLS detail is added in brackets.
QString FailureText(const char* message, int code, const QString& tls) {
  QString text = QStringLiteral("MQTT: connect failed: ");
  if (message && *message) text += QString::fromUtf8(message);
  else if (const char* s = MQTTAsync_strerror(code)) text += QString::fromUtf8(s);
  else text += QString::number(code);
  if (!tls.isEmpty()) text += QStringLiteral(" (") + tls + u')';
  return text;
}

void OnConnectSuccess(void* context, MQTTAsync_successData*) {
  auto* link = static_cast<TLink*>(context);
  const int gen = link->Generation;
  link->Post([gen](TqvMQTTClient& c) { c.StatusChanged(gen, true, QString()); });
}

void OnConnectSuccess5(void* context, MQTTAsync_successData5*) { OnConnectSuccess(context, nullptr); }

// The error goes to the UI thread for LastError, while the retry request goes straight to the
// retry thread and doesn't depend on the UI being responsive.
void ReportFailure(TLink* link, const QString& text) {
  const int gen = link->Generation;
  link->Post([gen, text](TqvMQTTClient& c) { c.ConnectFailed(gen, text); });
  link->RequestRetry();
}

void OnConnectFailure(void* context, MQTTAsync_failureData* r) {
  auto* link = static_cast<TLink*>(context);
  ReportFailure(link, FailureText(r ? r->message : nullptr, r ? r->code : -1, link->TakeTlsError()));
}

// An MQTT 5 broker explains a refusal by reason code, such as "Not authorized". That text is used
// when Paho supplies no message of its own; otherwise the general wording applies.
void OnConnectFailure5(void* context, MQTTAsync_failureData5* r) {
  auto* link = static_cast<TLink*>(context);
  QString tls = link->TakeTlsError();
  const char* message = r ? r->message : nullptr;
  QString text;
  if (r && !(message && *message) && r->reasonCode != MQTTREASONCODE_SUCCESS)
    text = QStringLiteral("MQTT: connect failed: ") + QString::fromUtf8(MQTTReasonCode_toString(r->reasonCode)) +
           (tls.isEmpty() ? QString() : QStringLiteral(" (") + tls + u')');
  else
    text = FailureText(message, r ? r->code : -1, tls);
  ReportFailure(link, text);
}

// Asks for no retry: once a connection has been up, Paho's automatic reconnect brings it back.
void OnConnectionLost(void* context, char* cause) {
  auto* link = static_cast<TLink*>(context);
  const int gen = link->Generation;
  QString text = QStringLiteral("MQTT: connection lost");
  if (cause && *cause) text += QStringLiteral(": ") + QString::fromUtf8(cause);
  link->Post([gen, text](TqvMQTTClient& c) { c.StatusChanged(gen, false, text); });
}

// Paho calls this after first connects as well as reconnects, so a first connect is reported
// twice; StatusChanged ignores the repeat.
void OnReconnected(void* context, char*) { OnConnectSuccess(context, nullptr); }

// Paho hands over ownership of the message and the topic, so both are copied first and then freed
// here.
int OnMessageArrived(void* context, char* topicName, int topicLen, MQTTAsync_message* message) {
  auto* link = static_cast<TLink*>(context);
  // Paho gives a length only when the topic contains embedded NUL characters; otherwise it is 0
  // and the name ends at its NUL.
  const QString topic = topicLen > 0 ? QString::fromUtf8(topicName, topicLen) : QString::fromUtf8(topicName);
  const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
  MQTTAsync_freeMessage(&message);
  MQTTAsync_free(topicName);
  const int gen = link->Generation;
  link->Post([gen, topic, payload](TqvMQTTClient& c) { c.MessageArrived(gen, topic, payload); });
  // Tells Paho the message was taken; 0 would make it deliver the same message again, although it
  // is already freed.
  return 1;
}

// End of a disconnect the user asked for: besides setting the flag it reports the status, with no
// error text.
void OnDisconnected(void* context, MQTTAsync_successData*) {
  auto* link = static_cast<TLink*>(context);
  link->DisconnectDone.store(true);
  const int gen = link->Generation;
  link->Post([gen](TqvMQTTClient& c) { c.StatusChanged(gen, false, QString()); });
}

void OnDisconnected5(void* context, MQTTAsync_successData5*) { OnDisconnected(context, nullptr); }

// A failed disconnect also counts as finished, so that TearDown doesn't wait out its whole limit.
void OnDisconnectFailed(void* context, MQTTAsync_failureData*) {
  static_cast<TLink*>(context)->DisconnectDone.store(true);
}

void OnDisconnectFailed5(void* context, MQTTAsync_failureData5*) { OnDisconnectFailed(context, nullptr); }

int OnTlsError(const char* str, size_t len, void* context) {
  auto* link = static_cast<TLink*>(context);
  std::lock_guard<std::mutex> lock(link->ErrorLock);
  // Only the first line is kept; later ones are ignored until TakeTlsError clears it.
  if (link->TlsError.isEmpty()) link->TlsError = QString::fromUtf8(str, qsizetype(len)).trimmed();
  return 0;
}

void AddIntProperty(MQTTProperties& props, MQTTPropertyCodes code, unsigned int value) {
  MQTTProperty p{};
  p.identifier = code;
  p.value.integer4 = value;
  MQTTProperties_add(&props, &p);
}

void AddByteProperty(MQTTProperties& props, MQTTPropertyCodes code, unsigned char value) {
  MQTTProperty p{};
  p.identifier = code;
  p.value.byte = value;
  MQTTProperties_add(&props, &p);
}

void AddDataProperty(MQTTProperties& props, MQTTPropertyCodes code, QByteArray& value) {
  MQTTProperty p{};
  p.identifier = code;
  p.value.data.len = int(value.size());
  p.value.data.data = value.data();
  MQTTProperties_add(&props, &p);
}

// The quiet counterpart of OnDisconnected, used by TearDown: sets the flag and posts no event.
void OnDisconnectDone(void* context, MQTTAsync_successData*) { static_cast<TLink*>(context)->DisconnectDone.store(true); }
void OnDisconnectDone5(void* context, MQTTAsync_successData5*) { OnDisconnectDone(context, nullptr); }

// With notify, completion raises the status event; without it, only DisconnectDone is set.
// timeoutMs is how long Paho may let messages in progress finish.
MQTTAsync_disconnectOptions DisconnectOptions(TLink& link, bool notify, int timeoutMs) {
  MQTTAsync_disconnectOptions v3 = MQTTAsync_disconnectOptions_initializer;
  MQTTAsync_disconnectOptions v5 = MQTTAsync_disconnectOptions_initializer5;
  MQTTAsync_disconnectOptions opts = link.Version == MQTTVERSION_5 ? v5 : v3;
  opts.timeout = timeoutMs;
  opts.context = &link;
  // Paho keeps separate callback fields for each protocol generation, so the pair filled in must
  // match the link's version.
  if (link.Version == MQTTVERSION_5) {
    opts.onSuccess5 = notify ? &OnDisconnected5 : &OnDisconnectDone5;
    opts.onFailure5 = &OnDisconnectFailed5;
  } else {
    opts.onSuccess = notify ? &OnDisconnected : &OnDisconnectDone;
    opts.onFailure = &OnDisconnectFailed;
  }
  return opts;
}

// MQTT allows the wildcards "+" and "#" in subscriptions only, never in a published topic.
bool IsPublishTopic(const QString& topic) {
  return !topic.isEmpty() && !topic.contains(u'+') && !topic.contains(u'#');
}

void CheckQoS(int qos, const char* member) {
  if (qos < 0 || qos > 2)
    throw EInvalidOperation(QStringLiteral("MQTT: invalid QoS %1 (%2).").arg(qos).arg(QLatin1String(member)));
}

// An IPv6 address needs brackets, or its colons would run into the port: "::1" becomes "[::1]",
// while "[::1]" and plain host names stay as they are.
QString HostForUri(const QString& host) {
  return host.contains(u':') && !host.startsWith(u'[') ? u'[' + host + u']' : host;
}

}  // namespace
}  // namespace qvmqtt

using qvmqtt::TLink;

TqvMQTTClient::TqvMQTTClient(TComponent* AOwner) : TComponent(AOwner) {}

TqvMQTTClient::~TqvMQTTClient() { TearDown(kMqttDestroyWaitMs); }

// Closes the link without raising events, waiting at most waitMs for a clean disconnect. Also used
// before each new connect. The order matters: first the retry thread, then the connection, then
// the Paho handle, and the link last, because Paho's callbacks point to it.
void TqvMQTTClient::TearDown(int waitMs) {
  if (!FLink) return;
  // The retry thread uses the handle and the options, so it must have ended before either is
  // destroyed.
  FLink->StopRetry();
  {
    // What waits in our window is dropped with the connection (no persistence).
    std::lock_guard<std::mutex> lock(FLink->SendLock);
    FLink->Waiting.clear();
  }
  if (FLink->Handle) {
    if (MQTTAsync_isConnected(FLink->Handle)) {
      // Completion only: no status event while tearing down.
      MQTTAsync_disconnectOptions opts = qvmqtt::DisconnectOptions(*FLink, false, 0);
      if (MQTTAsync_disconnect(FLink->Handle, &opts) == MQTTASYNC_SUCCESS) {
        // Blocks the calling thread in steps of 2 ms. The flag can still change meanwhile because
        // Paho's callback doesn't need the UI thread.
        QElapsedTimer t;
        t.start();
        while (!FLink->DisconnectDone.load() && t.elapsed() < waitMs) QThread::msleep(2);
      }
    }
    MQTTAsync_setCallbacks(FLink->Handle, nullptr, nullptr, nullptr, nullptr);
    MQTTAsync_destroy(&FLink->Handle);
  }
  FLink.reset();
  // Events of the old link may still sit in the main queue; from here on they carry an outdated
  // number and are dropped.
  ++FGeneration;
  FConnected = false;
}

// Settings are checked before the old connection is touched, so a wrong one throws and leaves that
// connection running. After that a fresh link is built from the current properties; changing them
// later has no effect until the next Connect.
void TqvMQTTClient::Connect() {
  if (MqttVersion != 5 && MqttVersion != 4)
    throw EInvalidOperation(QStringLiteral("MQTT: MqttVersion must be 5 or 4 (Connect)."));
  const QString host = BrokerHost.trimmed();
  if (!FPassword.isEmpty() && !UseSSL && !QvIsLoopbackHost(host))
    throw EInvalidOperation(QStringLiteral("MQTT: a password is only sent over TLS; set UseSSL (Connect)."));
  if (Port <= 0 || Port > 65535) throw EInvalidOperation(QStringLiteral("MQTT: invalid port %1 (Connect).").arg(Port));
  TearDown(kMqttDestroyWaitMs);

  auto link = std::make_unique<TLink>();
  TLink& L = *link;
  L.Guard = FGuard.Token();
  L.Owner = this;
  // Read after TearDown, which may just have raised it.
  L.Generation = FGeneration;
  L.Version = MqttVersion == 4 ? MQTTVERSION_3_1_1 : MQTTVERSION_5;
  // The broker tells clients apart by this id, so a blank one is replaced by a new unique id at
  // each connect.
  FClientId = ClientGUID.trimmed().isEmpty() ? QStringLiteral("qv-") + GUIDToString(CreateGUID()) : ClientGUID.trimmed();
  L.ClientId = FClientId.toUtf8();
  L.Uri = ((UseSSL ? QStringLiteral("ssl://") : QStringLiteral("tcp://")) + qvmqtt::HostForUri(host) + u':' + QString::number(Port))
              .toUtf8();

  MQTTAsync_createOptions create = MQTTAsync_createOptions_initializer;
  // Paho fixes the protocol family at creation and rejects connect options of the other one, so
  // both use L.Version.
  create.MQTTVersion = L.Version;
  create.maxBufferedMessages = kMqttMaxBufferedMessages;
  int rc = MQTTAsync_createWithOptions(&L.Handle, L.Uri.constData(), L.ClientId.constData(),
                                       MQTTCLIENT_PERSISTENCE_NONE, nullptr, &create);
  if (rc != MQTTASYNC_SUCCESS) {
    L.Handle = nullptr;
    throw EInvalidOperation(QStringLiteral("MQTT: %1 (Connect).").arg(QString::fromUtf8(MQTTAsync_strerror(rc))));
  }
  // Paho accepts callbacks only before the connect starts.
  MQTTAsync_setCallbacks(L.Handle, &L, &qvmqtt::OnConnectionLost, &qvmqtt::OnMessageArrived, nullptr);
  MQTTAsync_setConnected(L.Handle, &L, &qvmqtt::OnReconnected);

  MQTTAsync_connectOptions& o = L.Options;
  if (L.Version == MQTTVERSION_5) {
    MQTTAsync_connectOptions v5 = MQTTAsync_connectOptions_initializer5;
    o = v5;
    // The broker keeps no subscriptions from earlier connections, so they must be made again after
    // every connect, including automatic ones. The other branch asks the same with cleansession.
    o.cleanstart = 1;
    o.onSuccess5 = &qvmqtt::OnConnectSuccess5;
    o.onFailure5 = &qvmqtt::OnConnectFailure5;
  } else {
    o.MQTTVersion = MQTTVERSION_3_1_1;
    o.cleansession = 1;
    o.onSuccess = &qvmqtt::OnConnectSuccess;
    o.onFailure = &qvmqtt::OnConnectFailure;
  }
  o.context = &L;
  o.connectTimeout = 10;
  // In MQTT, 0 turns keep-alive off; a negative interval ends up there as well.
  o.keepAliveInterval = KeepAliveEnabled ? qMax(0, KeepAliveInterval) : 0;
  const int retrySeconds = qMax(1, AutoReconnectInterval);
  o.automaticReconnect = AutoReconnect ? 1 : 0;
  // Equal limits give a fixed interval, since Paho otherwise doubles the wait after each failed
  // attempt. An AutoReconnectInterval of 0 becomes 1 second.
  o.minRetryInterval = retrySeconds;
  o.maxRetryInterval = retrySeconds;
  if (!Username.isEmpty()) {
    // Options store bare pointers, so the text goes into the link first and must not be changed
    // afterwards. The same holds for the password and the will.
    L.User = Username.toUtf8();
    o.username = L.User.constData();
  }
  if (!FPassword.isEmpty()) {
    L.Password = FPassword.toUtf8();
    o.password = L.Password.constData();
  }
  const QString willTopic = WillTopic.trimmed();
  if (WillEnabled && !willTopic.isEmpty()) {
    L.WillTopic = willTopic.toUtf8();
    L.WillMessage = WillMessage.toUtf8();
    L.Will.topicName = L.WillTopic.constData();
    // With no message string Paho takes payload and length instead, so the text may be empty or
    // contain NUL characters.
    L.Will.message = nullptr;
    L.Will.payload.data = L.WillMessage.constData();
    L.Will.payload.len = int(L.WillMessage.size());
    // Out-of-range values are clamped here, 7 becoming 2, whereas publishing and subscribing throw
    // for them.
    L.Will.qos = qBound(0, WillQoS, 2);
    L.Will.retained = WillRetain ? 1 : 0;
    o.will = &L.Will;
    if (L.Version == MQTTVERSION_5) {
      // Zero leaves a property out, which MQTT reads as no delay, and for the expiry below as no
      // expiry.
      if (WillDelayInterval) qvmqtt::AddIntProperty(L.WillProps, MQTTPROPERTY_CODE_WILL_DELAY_INTERVAL, WillDelayInterval);
      if (WillMessageExpiryInterval)
        qvmqtt::AddIntProperty(L.WillProps, MQTTPROPERTY_CODE_MESSAGE_EXPIRY_INTERVAL, WillMessageExpiryInterval);
      if (!WillContentType.isEmpty()) {
        L.ContentType = WillContentType.toUtf8();
        qvmqtt::AddDataProperty(L.WillProps, MQTTPROPERTY_CODE_CONTENT_TYPE, L.ContentType);
      }
      if (!WillResponseTopic.isEmpty()) {
        L.ResponseTopic = WillResponseTopic.toUtf8();
        qvmqtt::AddDataProperty(L.WillProps, MQTTPROPERTY_CODE_RESPONSE_TOPIC, L.ResponseTopic);
      }
      if (!WillCorrelationData.isEmpty()) {
        L.Correlation = WillCorrelationData.toUtf8();
        qvmqtt::AddDataProperty(L.WillProps, MQTTPROPERTY_CODE_CORRELATION_DATA, L.Correlation);
      }
      if (WillPayloadFormat == 1) qvmqtt::AddByteProperty(L.WillProps, MQTTPROPERTY_CODE_PAYLOAD_FORMAT_INDICATOR, 1);
      if (L.WillProps.count > 0) o.willProperties = &L.WillProps;
    }
  }
  if (UseSSL) {
    // Checks the certificate chain; verify below additionally checks that the certificate belongs
    // to the host.
    L.Ssl.enableServerCertAuth = 1;
    L.Ssl.verify = 1;
    L.Ssl.sslVersion = MQTT_SSL_VERSION_TLS_1_2;
    // A private certificate authority can be supplied this way; its file then takes the place of
    // the system directory.
    const QString bundle = qEnvironmentVariable("QUORVEL_CA_BUNDLE");
    if (!bundle.isEmpty()) {
      L.CaFile = bundle.toLocal8Bit();
      L.Ssl.trustStore = L.CaFile.constData();
    } else {
      L.Ssl.CApath = "/etc/ssl/certs";
    }
    L.Ssl.ssl_error_cb = &qvmqtt::OnTlsError;
    L.Ssl.ssl_error_context = &L;
    o.ssl = &L.Ssl;
  }
  L.Retry = AutoReconnect;
  L.RetryMs = retrySeconds * 1000;
  // The thread refers to the link on the heap, which stays where it is when the pointer moves to
  // FLink below. From here on the link may only be released through TearDown, because destroying a
  // running std::thread ends the program.
  if (L.Retry) L.RetryThread = std::thread([&L] { L.RetryBody(); });

  FLink = std::move(link);
  FLastError.clear();
  rc = MQTTAsync_connect(FLink->Handle, &FLink->Options);
  if (rc != MQTTASYNC_SUCCESS) {
    const QString reason = QString::fromUtf8(MQTTAsync_strerror(rc));
    // An attempt that didn't even start gets no callback, so the link is removed here and the
    // error is both stored and thrown.
    TearDown(0);
    FLastError = QStringLiteral("MQTT: connect failed: ") + reason;
    throw EInvalidOperation(QStringLiteral("MQTT: %1 (Connect).").arg(reason));
  }
}

// Ends retries first, so no new attempt follows. A live connection is closed in the background:
// the link stays, and Connected turns false only when the posted status arrives.
void TqvMQTTClient::Disconnect() {
  if (!FLink || !FLink->Handle) return;
  FLink->StopRetry();
  // With no connection there is nothing to say goodbye to; the link goes at once and no event is
  // raised.
  if (!MQTTAsync_isConnected(FLink->Handle)) {
    TearDown(0);
    return;
  }
  MQTTAsync_disconnectOptions opts = qvmqtt::DisconnectOptions(*FLink, true, kMqttDestroyWaitMs);
  MQTTAsync_disconnect(FLink->Handle, &opts);
}

// FConnected follows the status events on the UI thread, so calls made right after Connect still
// throw until the connected event has been handled.
void TqvMQTTClient::RequireConnected(const char* member) const {
  if (!FConnected || !FLink || !FLink->Handle)
    throw EInvalidOperation(QStringLiteral("MQTT bağlı değil (%1).").arg(QLatin1String(member)));
}

// Wildcards are allowed here. It throws when Paho can't take the request; the broker's answer is
// not waited for.
void TqvMQTTClient::Subscribe(const QString& ATopic, int AQoS) {
  RequireConnected("Subscribe");
  const QString topic = ATopic.trimmed();
  if (topic.isEmpty()) throw EInvalidOperation(QStringLiteral("MQTT: invalid topic '%1' (Subscribe).").arg(topic));
  qvmqtt::CheckQoS(AQoS, "Subscribe");
  MQTTAsync_responseOptions opts = MQTTAsync_responseOptions_initializer;
  opts.subscribeOptions.retainHandling = 0;  // retained messages are sent at subscription
  const QByteArray t = topic.toUtf8();
  const int rc = MQTTAsync_subscribe(FLink->Handle, t.constData(), AQoS, &opts);
  if (rc != MQTTASYNC_SUCCESS)
    throw EInvalidOperation(QStringLiteral("MQTT: %1 (Subscribe).").arg(QString::fromUtf8(MQTTAsync_strerror(rc))));
}

// Quietly does nothing while disconnected, since the broker keeps no subscriptions for a clean
// session.
void TqvMQTTClient::Unsubscribe(const QString& ATopic) {
  if (!FConnected || !FLink || !FLink->Handle) return;
  const QByteArray t = ATopic.trimmed().toUtf8();
  if (t.isEmpty()) return;
  MQTTAsync_responseOptions opts = MQTTAsync_responseOptions_initializer;
  const int rc = MQTTAsync_unsubscribe(FLink->Handle, t.constData(), &opts);
  if (rc != MQTTASYNC_SUCCESS)
    throw EInvalidOperation(QStringLiteral("MQTT: %1 (Unsubscribe).").arg(QString::fromUtf8(MQTTAsync_strerror(rc))));
}

// Common path of Publish, Send and SendStream; AMember only names the caller in error texts.
void TqvMQTTClient::PublishRaw(const QString& ATopic, const QByteArray& APayload, int AQoS, bool ARetain,
                               const char* AMember) {
  RequireConnected(AMember);
  const QString topic = ATopic.trimmed();
  if (!qvmqtt::IsPublishTopic(topic))
    throw EInvalidOperation(QStringLiteral("MQTT: invalid topic '%1' (%2).").arg(topic, QLatin1String(AMember)));
  qvmqtt::CheckQoS(AQoS, AMember);
  const QByteArray t = topic.toUtf8();
  // Our own window serves QoS 1 and 2 on version 5. QoS 0 has no acknowledgement to count, and
  // version 4 lacks these callbacks, so both go to Paho directly.
  if (AQoS > 0 && FLink->Version == MQTTVERSION_5) {
    int rc = FLink->Enqueue({t, APayload, AQoS, ARetain});
    QElapsedTimer waited;
    waited.start();
    // Acknowledgements arrive on Paho's side while this thread sleeps, so room can appear. Each
    // try passes a new copy because Enqueue takes its message over.
    while (rc == MQTTASYNC_MAX_BUFFERED_MESSAGES && waited.elapsed() < kMqttQueueWaitMs) {
      QThread::usleep(200);
      rc = FLink->Enqueue({t, APayload, AQoS, ARetain});
    }
    if (rc != MQTTASYNC_SUCCESS)
      throw EInvalidOperation(
          QStringLiteral("MQTT: %1 (%2).").arg(QString::fromUtf8(MQTTAsync_strerror(rc)), QLatin1String(AMember)));
    return;
  }
  MQTTAsync_responseOptions opts = MQTTAsync_responseOptions_initializer;
  int rc = MQTTAsync_send(FLink->Handle, t.constData(), int(APayload.size()), APayload.constData(), AQoS,
                          ARetain ? 1 : 0, &opts);
  // A full outgoing queue drains on its own: wait for room (a burst is not an error) up to a limit.
  QElapsedTimer waited;
  waited.start();
  while (rc == MQTTASYNC_MAX_BUFFERED_MESSAGES && waited.elapsed() < kMqttQueueWaitMs) {
    QThread::usleep(200);
    rc = MQTTAsync_send(FLink->Handle, t.constData(), int(APayload.size()), APayload.constData(), AQoS,
                        ARetain ? 1 : 0, &opts);
  }
  if (rc != MQTTASYNC_SUCCESS)
    throw EInvalidOperation(
        QStringLiteral("MQTT: %1 (%2).").arg(QString::fromUtf8(MQTTAsync_strerror(rc)), QLatin1String(AMember)));
}

void TqvMQTTClient::Publish(const QString& ATopic, const QString& APayload, int AQoS) {
  PublishRaw(ATopic, APayload.toUtf8(), AQoS, false, "Publish");
}

void TqvMQTTClient::Send(const QString& APayload, int AQoS, bool ARetain) {
  PublishRaw(Channel, APayload.toUtf8(), AQoS, ARetain, "Send");
}

// Sends the whole stream from its start, whatever its position, and leaves the position behind the
// last byte read. A null stream sends an empty payload.
void TqvMQTTClient::SendStream(TStream* AStream, bool AAsBase64, int AQoS, bool ARetain) {
  RequireConnected("SendStream");
  QByteArray bytes;
  if (AStream) {
    AStream->SetPosition(0);
    const qint64 size = AStream->Size();
    bytes.resize(qsizetype(qMax<qint64>(0, size)));
    qint64 got = 0;
    // Read may return less than asked for, so it is repeated; if the stream ends early, only the
    // bytes received are sent.
    while (got < size) {
      const qint64 n = AStream->Read(bytes.data() + got, size - got);
      if (n <= 0) break;
      got += n;
    }
    bytes.resize(qsizetype(got));
  }
  // Without Base64 the bytes pass through UTF-8 decoding, which replaces invalid sequences, so
  // binary data needs Base64.
  const QByteArray payload = AAsBase64 ? Base64Encode(bytes, true).toLatin1() : QString::fromUtf8(bytes).toUtf8();
  // Receivers recognise streams by this topic ending and show "[stream]" in place of the content.
  PublishRaw(Channel.trimmed() + QStringLiteral("/stream"), payload, AQoS, ARetain, "SendStream");
}

// Runs on the UI thread. The error is recorded before the check for a repeated state, so a new
// reason is kept even when no event follows. The component's own event comes before
// StatusListener.
void TqvMQTTClient::StatusChanged(int generation, bool connected, const QString& error) {
  if (generation != FGeneration) return;
  if (connected) FLastError.clear();
  else if (!error.isEmpty()) FLastError = error;
  if (FConnected == connected) return;
  FConnected = connected;
  if (connected) OnConnected.Invoke(this);
  else OnDisconnected.Invoke(this);
  if (StatusListener) StatusListener(connected);
}

// No event is raised: the client wasn't connected, and with AutoReconnect another attempt is
// already requested. LastError shows the reason until a connect succeeds or Connect is called
// again.
void TqvMQTTClient::ConnectFailed(int generation, const QString& error) {
  if (generation != FGeneration) return;
  FLastError = error;
}

// OnMessage gets text, with streams shortened to a marker, while MessageListener gets the
// untouched bytes.
void TqvMQTTClient::MessageArrived(int generation, const QString& topic, const QByteArray& payload) {
  if (generation != FGeneration) return;
  const QString text = topic.endsWith(QStringLiteral("/stream"), Qt::CaseInsensitive) ? QStringLiteral("[stream]")
                                                                                      : QString::fromUtf8(payload);
  OnMessage.Invoke(this, topic, text, QString());
  if (MessageListener) MessageListener(topic, payload);
}

// Connected and LastError have no setter and are read-only by name. PublishRaw, SendStream and the
// two listeners are not registered, so they can be reached from C++ only.
QV_CLASS(TqvMQTTClient, TComponent)
  .Factory(ComponentFactory<TqvMQTTClient>())
  .Property("Connected", &TqvMQTTClient::Connected)
  .Property("LastError", &TqvMQTTClient::LastError)
  .Property("BrokerHost", &TqvMQTTClient::BrokerHost, &TqvMQTTClient::BrokerHost).Published()
  .Property("Port", &TqvMQTTClient::Port, &TqvMQTTClient::Port).Published().Default(kMqttDefaultPort)
  .Property("Username", &TqvMQTTClient::Username, &TqvMQTTClient::Username).Published()
  .Property("Password", &TqvMQTTClient::Password, &TqvMQTTClient::SetPassword).Published().Stored(false)
  .Property("UseSSL", &TqvMQTTClient::UseSSL, &TqvMQTTClient::UseSSL).Published().Default(false)
  .Property("KeepAliveEnabled", &TqvMQTTClient::KeepAliveEnabled, &TqvMQTTClient::KeepAliveEnabled).Published().Default(true)
  .Property("KeepAliveInterval", &TqvMQTTClient::KeepAliveInterval, &TqvMQTTClient::KeepAliveInterval).Published().Default(60)
  .Property("AutoReconnect", &TqvMQTTClient::AutoReconnect, &TqvMQTTClient::AutoReconnect).Published().Default(true)
  .Property("AutoReconnectInterval", &TqvMQTTClient::AutoReconnectInterval, &TqvMQTTClient::AutoReconnectInterval).Published().Default(5)
  .Property("PingTimeout", &TqvMQTTClient::PingTimeout, &TqvMQTTClient::PingTimeout).Published().Default(5000)
  .Property("MqttVersion", &TqvMQTTClient::MqttVersion, &TqvMQTTClient::MqttVersion).Published().Default(5)
  .Property("WillEnabled", &TqvMQTTClient::WillEnabled, &TqvMQTTClient::WillEnabled).Published().Default(false)
  .Property("WillTopic", &TqvMQTTClient::WillTopic, &TqvMQTTClient::WillTopic).Published()
  .Property("WillMessage", &TqvMQTTClient::WillMessage, &TqvMQTTClient::WillMessage).Published()
  .Property("WillQoS", &TqvMQTTClient::WillQoS, &TqvMQTTClient::WillQoS).Published().Default(1)
  .Property("WillRetain", &TqvMQTTClient::WillRetain, &TqvMQTTClient::WillRetain).Published().Default(true)
  .Property("WillDelayInterval", &TqvMQTTClient::WillDelayInterval, &TqvMQTTClient::WillDelayInterval).Published().Default(0)
  .Property("WillMessageExpiryInterval", &TqvMQTTClient::WillMessageExpiryInterval, &TqvMQTTClient::WillMessageExpiryInterval).Published().Default(0)
  .Property("WillContentType", &TqvMQTTClient::WillContentType, &TqvMQTTClient::WillContentType).Published()
  .Property("WillResponseTopic", &TqvMQTTClient::WillResponseTopic, &TqvMQTTClient::WillResponseTopic).Published()
  .Property("WillCorrelationData", &TqvMQTTClient::WillCorrelationData, &TqvMQTTClient::WillCorrelationData).Published()
  .Property("WillPayloadFormat", &TqvMQTTClient::WillPayloadFormat, &TqvMQTTClient::WillPayloadFormat).Published().Default(0)
  .Property("ClientGUID", &TqvMQTTClient::ClientGUID, &TqvMQTTClient::ClientGUID).Published()
  .Property("Channel", &TqvMQTTClient::Channel, &TqvMQTTClient::Channel).Published()
  .Property("OnConnected", &TqvMQTTClient::OnConnected, &TqvMQTTClient::OnConnected).Published()
  .Property("OnDisconnected", &TqvMQTTClient::OnDisconnected, &TqvMQTTClient::OnDisconnected).Published()
  .Property("OnMessage", &TqvMQTTClient::OnMessage, &TqvMQTTClient::OnMessage).Published()
  .Property("qvTagInt", &TqvMQTTClient::qvTagInt, &TqvMQTTClient::qvTagInt)
  .Property("qvTagStr", &TqvMQTTClient::qvTagStr, &TqvMQTTClient::qvTagStr)
  .Method("Connect", &TqvMQTTClient::Connect)
  .Method("Disconnect", &TqvMQTTClient::Disconnect)
  .Method("Subscribe", &TqvMQTTClient::Subscribe).Params({"ATopic", "AQoS"})
  .Method("Unsubscribe", &TqvMQTTClient::Unsubscribe).Params({"ATopic"})
  .Method("Publish", &TqvMQTTClient::Publish).Params({"ATopic", "APayload", "AQoS"})
  .Method("Send", &TqvMQTTClient::Send).Params({"APayload", "AQoS", "ARetain"})
QV_END_CLASS
