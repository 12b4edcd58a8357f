// TqvMQTT: the messaging channel between the running copies of one project.
//
// Every copy connects to the platform broker (host, TLS, port and the shared account's
// password file come from TQvServiceSettings; the user is "Quorvel"), listens on
// "<project GUID>/<Channel>" and stamps each message "<client GUID>!<text>" (QoS 0, not
// retained). `ReceivedFrom` is what the sender claims: anyone holding the shared account can
// write any stamp, so it identifies nobody.
#pragma once

#include "services/mqtt/mqtt_client.h"

class TStream;

inline const QString kQvChannelUser = QStringLiteral("Quorvel");

class TqvMQTT : public TComponent {
  QV_OBJECT(TqvMQTT)
public:
  TqvMQTT(TComponent* AOwner, const QString& AOwnerProjectGUID, const QString& AOwnerClientGUID);
  explicit TqvMQTT(TComponent* AOwner = nullptr) : TqvMQTT(AOwner, QString(), QString()) {}

  void Connect();
  void Disconnect();
  int Publish(const QString& ATopic, const QString& APayload);
  void Send(const QString& APayload);
  void SendStream(TStream* AStream);

  const QString& OwnerProjectGUID() const { return FOwnerProjectGUID; }
  const QString& OwnerClientGUID() const { return FOwnerClientGUID; }
  bool Connected() const { return FConnected; }
  TqvMQTTClient* MQTTClient() const { return FMQTTClient; }

  QString Channel = QStringLiteral("general");
  QString ReceivedFrom;
  QString ReceivedTopic;
  QString ReceivedMessage;
  bool ReceivedAlright = false;
  TNotifyEvent OnStatusChanged;
  TNotifyEvent OnPublishReceived;
  int qvTagInt = 0;
  QString qvTagStr;

private:
  void StatusChanged(bool connected);
  void MessageArrived(const QString& topic, const QByteArray& payload);

  QString FOwnerProjectGUID;
  QString FOwnerClientGUID;
  bool FConnected = false;
  TqvMQTTClient* FMQTTClient = nullptr;  // owned (a sub-component)
};
