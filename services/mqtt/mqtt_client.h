// TqvMQTTClient: the MQTT client object scripts create with AddNewMqttClient.
//
// Built on Paho MQTT C (asynchronous), made afresh at each `Connect`: MQTT 5 by default or
// 3.1.1 (`MqttVersion` 4), a clean session, no persistence on disk, the last will (with its
// MQTT 5 properties), TLS with the certificate and host name checked (TLS 1.2 or later), and
// Paho's own reconnect every `AutoReconnectInterval` seconds. A first connect that fails is
// retried at the same interval when `AutoReconnect` is set.
//
// Paho's threads never touch the component: they queue to the UI thread (MainQueue) behind a
// weak guard, so events run on the UI thread and never after the object is gone. The
// destructor disconnects (waiting at most one second) before the client is destroyed.
//
// `LastError` tells why a connect failed or a connection dropped (empty while all is well).
#pragma once

#include "platform/component/component.h"
#include "platform/os/mainqueue.h"
#include "platform/typeinfo/typeof.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TStream;

// procedure(ASender: TObject; ATopic, APayload, ASenderClientID: string)
struct TQVOnMessage : TEventOf<TObject*, const QString&, const QString&, const QString&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TQVOnMessage")); }
};

namespace qvmqtt {
struct TLink;
}

inline constexpr int kMqttDefaultPort = 1883;
inline constexpr int kMqttDestroyWaitMs = 1000;
// Publishes queued inside the client before a publish waits for room (at most kMqttQueueWaitMs,
// then it raises).
inline constexpr int kMqttMaxBufferedMessages = 10000;
inline constexpr int kMqttQueueWaitMs = 10000;

class TqvMQTTClient : public TComponent {
  QV_OBJECT(TqvMQTTClient)
public:
  explicit TqvMQTTClient(TComponent* AOwner = nullptr);
  ~TqvMQTTClient() override;

  void Connect();
  void Disconnect();
  void Subscribe(const QString& ATopic, int AQoS);
  void Unsubscribe(const QString& ATopic);
  // Scripts' publish: never retained.
  void Publish(const QString& ATopic, const QString& APayload, int AQoS);
  // To `Channel`.
  void Send(const QString& APayload, int AQoS = 0, bool ARetain = false);
  // The whole stream (from position 0) to `Channel` + "/stream": Base64 with a CR LF after
  // every 76 characters, or the bytes read as UTF-8.
  void SendStream(TStream* AStream, bool AAsBase64, int AQoS, bool ARetain);
  // Any topic, retain as given (used by the project channel object).
  void PublishRaw(const QString& ATopic, const QByteArray& APayload, int AQoS, bool ARetain, const char* AMember);

  bool Connected() const { return FConnected; }
  const QString& LastError() const { return FLastError; }
  // The client identifier of the last Connect.
  const QString& ClientId() const { return FClientId; }

  // Settings (read at Connect).
  QString BrokerHost = QStringLiteral("localhost");
  int Port = kMqttDefaultPort;
  QString Username;
  void SetPassword(const QString& value) { FPassword = value; }
  QString Password() const { return FPassword.isEmpty() ? QString() : QStringLiteral("********"); }
  bool UseSSL = false;
  bool KeepAliveEnabled = true;
  int KeepAliveInterval = 60;
  bool AutoReconnect = true;
  int AutoReconnectInterval = 5;
  int PingTimeout = 5000;  // kept for scripts; the library has no such setting
  int MqttVersion = 5;
  bool WillEnabled = false;
  QString WillTopic;
  QString WillMessage = QStringLiteral("offline");
  int WillQoS = 1;
  bool WillRetain = true;
  quint32 WillDelayInterval = 0;
  quint32 WillMessageExpiryInterval = 0;
  QString WillContentType;
  QString WillResponseTopic;
  QString WillCorrelationData;
  int WillPayloadFormat = 0;
  QString ClientGUID;
  QString Channel = QStringLiteral("general");
  TNotifyEvent OnConnected;
  TNotifyEvent OnDisconnected;
  TQVOnMessage OnMessage;
  int qvTagInt = 0;
  QString qvTagStr;

  // C++ listeners (the project channel object); run after the script events.
  std::function<void(bool connected)> StatusListener;
  std::function<void(const QString& topic, const QByteArray& payload)> MessageListener;

  // What the Paho link hands to the UI thread; a stale generation (an earlier Connect) is ignored.
  void StatusChanged(int generation, bool connected, const QString& error);
  void MessageArrived(int generation, const QString& topic, const QByteArray& payload);
  void ConnectFailed(int generation, const QString& error);

private:
  void RequireConnected(const char* member) const;
  void TearDown(int waitMs);

  bool FConnected = false;
  QString FPassword;
  QString FLastError;
  QString FClientId;
  int FGeneration = 0;
  std::unique_ptr<qvmqtt::TLink> FLink;
  TWeakGuard FGuard;
};
