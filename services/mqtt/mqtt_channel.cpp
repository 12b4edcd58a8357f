/*
 * Joins the running copies of a project through one TqvMQTTClient, which does the actual MQTT
 * work. Connect checks the project GUID, loads the broker settings and hands them to the client;
 * the outcome comes back later through the two listeners set in the constructor. StatusChanged
 * mirrors the connection state and subscribes, and outgoing texts carry the sender's stamp under
 * the project's own topic. MessageArrived splits that stamp off again into the Received fields,
 * which the next message overwrites, so OnPublishReceived handlers must read them during the
 * event.
 */
#include "services/mqtt/mqtt_channel.h"

#include "platform/rtl/exceptions.h"
#include "services/network/service_settings.h"

TqvMQTT::TqvMQTT(TComponent* AOwner, const QString& AOwnerProjectGUID, const QString& AOwnerClientGUID)
    : TComponent(AOwner), FOwnerProjectGUID(AOwnerProjectGUID), FOwnerClientGUID(AOwnerClientGUID) {
  FMQTTClient = new TqvMQTTClient(this);
  FMQTTClient->SetSubComponent(true);
  // Serves as the MQTT client id. A broker drops the older connection when the same id connects
  // again, so each running copy needs its own.
  FMQTTClient->ClientGUID = AOwnerClientGUID;
  FMQTTClient->Username = kQvChannelUser;
  FMQTTClient->StatusListener = [this](bool connected) { StatusChanged(connected); };
  FMQTTClient->MessageListener = [this](const QString& topic, const QByteArray& payload) { MessageArrived(topic, payload); };
}

void TqvMQTT::Connect() {
  const QString project = FOwnerProjectGUID.trimmed();
  if (project.isEmpty()) throw EInvalidOperation(QStringLiteral("OwnerProjectGUID bos olamaz (TqvMQTT.Connect)."));
  // The GUID becomes the first topic level: "+" would subscribe to "+/general", the channel of
  // every project, and "/" would add a level.
  if (project.contains(u'+') || project.contains(u'#') || project.contains(u'/'))
    throw EInvalidOperation(QStringLiteral("TqvMQTT.Connect: invalid project GUID."));
  // The broker is a deployment setting, read at each connect.
  const TQvServiceSettings settings = TQvServiceSettings::Load();
  if (settings.MqttHost.trimmed().isEmpty())
    throw EInvalidOperation(QStringLiteral("TqvMQTT.Connect: the broker host (mqttHost) is not configured."));
  QString password;
  // The password file is optional. Without one the password stays empty, and SetPassword below
  // replaces one left from an earlier connect.
  if (!settings.MqttPasswordFile.trimmed().isEmpty()) {
    QString error;
    if (!settings.ReadMqttPassword(password, error)) throw EInvalidOperation(QStringLiteral("TqvMQTT.Connect: ") + error);
  }
  FMQTTClient->BrokerHost = settings.MqttHost.trimmed();
  FMQTTClient->Port = settings.MqttPort;
  FMQTTClient->UseSSL = settings.MqttTls;
  FMQTTClient->SetPassword(password);
  FMQTTClient->Connect();
}

void TqvMQTT::Disconnect() { FMQTTClient->Disconnect(); }

// Topics are relative to the project: project "P1", client "C7", topic "news" and payload "hi"
// send "C7!hi" to "P1/news". While disconnected nothing is sent, and the result is 0 either way.
int TqvMQTT::Publish(const QString& ATopic, const QString& APayload) {
  if (FConnected)
    FMQTTClient->PublishRaw(FOwnerProjectGUID.trimmed() + u'/' + ATopic.trimmed(),
                            (FOwnerClientGUID + u'!' + APayload).toUtf8(), 0, false, "Publish");
  return 0;
}

void TqvMQTT::Send(const QString& APayload) {
  if (FConnected)
    FMQTTClient->PublishRaw(FOwnerProjectGUID.trimmed() + u'/' + Channel.trimmed(),
                            (FOwnerClientGUID + u'!' + APayload).toUtf8(), 0, false, "Send");
}

void TqvMQTT::SendStream(TStream* AStream) {
  if (!FConnected) return;
  // The project's own topic, not the broker-wide "general/stream".
  const QString saved = FMQTTClient->Channel;
  // The client builds its topic from its own Channel plus "/stream", so the project path is lent
  // to it for this call: "P1" and "general" give "P1/general/stream".
  FMQTTClient->Channel = FOwnerProjectGUID.trimmed() + u'/' + Channel.trimmed();
  try {
    FMQTTClient->SendStream(AStream, true, 1, false);
  } catch (...) {
    // The client's Channel is put back on failure too, or its later sends would go to this topic.
    FMQTTClient->Channel = saved;
    throw;
  }
  FMQTTClient->Channel = saved;
}

void TqvMQTT::StatusChanged(bool connected) {
  FConnected = connected;
  // Sessions start clean, so the subscription is made again at every connect, with the Channel
  // value of that moment. It precedes the event, so handlers can send at once.
  if (connected) FMQTTClient->Subscribe(FOwnerProjectGUID.trimmed() + u'/' + Channel.trimmed(), 0);
  OnStatusChanged.Invoke(this);
}

void TqvMQTT::MessageArrived(const QString& topic, const QByteArray& payload) {
  ReceivedTopic = topic;
  const QString text = topic.endsWith(QStringLiteral("/stream"), Qt::CaseInsensitive) ? QStringLiteral("[stream]")
                                                                                      : QString::fromUtf8(payload);
  // Only the first "!" separates: "C7!a!b" gives sender "C7" and message "a!b". Text without one
  // keeps an empty sender.
  const qsizetype bang = text.indexOf(u'!');
  QString sender;
  if (bang >= 0) {
    sender = text.left(bang);
    ReceivedMessage = text.mid(bang + 1);
  } else {
    ReceivedMessage = text;
  }
  ReceivedFrom = sender;
  // The broker also returns our own messages to us; false marks such an echo.
  ReceivedAlright = sender.compare(FOwnerClientGUID, Qt::CaseInsensitive) != 0;
  OnPublishReceived.Invoke(this);
}

QV_CLASS(TqvMQTT, TComponent)
  .Factory(ComponentFactory<TqvMQTT>())
  .Property("qvTagInt", &TqvMQTT::qvTagInt, &TqvMQTT::qvTagInt).Published().Default(0)
  .Property("qvTagStr", &TqvMQTT::qvTagStr, &TqvMQTT::qvTagStr).Published()
  .Property("OwnerProjectGUID", &TqvMQTT::OwnerProjectGUID).Published()
  .Property("OwnerClientGUID", &TqvMQTT::OwnerClientGUID).Published()
  .Property("Channel", &TqvMQTT::Channel, &TqvMQTT::Channel).Published()
  .Property("Connected", &TqvMQTT::Connected).Published()
  .Property("ReceivedFrom", &TqvMQTT::ReceivedFrom, &TqvMQTT::ReceivedFrom).Published()
  .Property("ReceivedTopic", &TqvMQTT::ReceivedTopic, &TqvMQTT::ReceivedTopic).Published()
  .Property("ReceivedMessage", &TqvMQTT::ReceivedMessage, &TqvMQTT::ReceivedMessage).Published()
  .Property("ReceivedAlright", &TqvMQTT::ReceivedAlright, &TqvMQTT::ReceivedAlright).Published()
  .Property("OnStatusChanged", &TqvMQTT::OnStatusChanged, &TqvMQTT::OnStatusChanged).Published()
  .Property("OnPublishReceived", &TqvMQTT::OnPublishReceived, &TqvMQTT::OnPublishReceived).Published()
  .Property("MQTTClient", &TqvMQTT::MQTTClient).Published()
  .Property("qvMQTTClient", &TqvMQTT::MQTTClient).Published()
  .Method("Connect", &TqvMQTT::Connect)
  .Method("Disconnect", &TqvMQTT::Disconnect)
  .Method("Publish", &TqvMQTT::Publish).Params({"ATopic", "APayload"})
  .Method("Send", &TqvMQTT::Send).Params({"APayload"})
QV_END_CLASS
