/*
 * These tests run a TqvMQTT channel against a real mosquitto broker and compare what it reports
 * with the broker's own log. The suite starts one broker and passes its address through
 * environment variables, which have to be set before a channel connects. A channel's events reach
 * TChannelLog through raw pointers, and they are delivered while Pump runs the main queue, so each
 * wait on a result goes through Pump. The first test follows messages out and back, and the second
 * checks the refusals of Connect.
 */
#include "services/mqtt/mqtt_channel.h"

#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "services/tests/peers/mosquitto_peer.h"

#include <gtest/gtest.h>

namespace {

// Bind hands the address of this object to the channel's events, so it must stay in place while
// events can still run.
struct TChannelLog {
  TqvMQTT* Channel = nullptr;
  int Status = 0;
  std::vector<std::tuple<QString, QString, bool, QString>> Received;  // from, message, alright, topic
  bool SendOnConnect = false;
  static void OnStatus(void* data, TObject*) {
    auto* l = static_cast<TChannelLog*>(data);
    ++l->Status;
    // With SendOnConnect the message leaves from inside the status event. Its echo can only return
    // if the channel's subscription already stands at the broker by then.
    if (l->SendOnConnect && l->Channel->Connected()) l->Channel->Send(QStringLiteral("hi"));
  }
  static void OnReceived(void* data, TObject*) {
    auto* l = static_cast<TChannelLog*>(data);
    // The channel shows a received message through its own properties, so they are copied during
    // the event, before a later message can replace them.
    l->Received.emplace_back(l->Channel->ReceivedFrom, l->Channel->ReceivedMessage, l->Channel->ReceivedAlright,
                             l->Channel->ReceivedTopic);
  }
  void Bind(TqvMQTT& c) {
    Channel = &c;
    c.OnStatusChanged = TNotifyEvent::Make(this, &OnStatus);
    c.OnPublishReceived = TNotifyEvent::Make(this, &OnReceived);
  }
};

bool Pump(const std::function<bool()>& done, int ms = 10000) { return MainQueue::PumpUntil(done, ms, 10); }

// The fixed text for the case without an exception makes a missing raise fail the comparison with
// a readable message. Only Exception is caught; other types go on to the test framework.
std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message().toStdString();
  }
  return "(nothing raised)";
}

class MqttChannel : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    MainQueue::SetMainThread();
    broker = new qvpeers::TMosquittoPeer;
    ASSERT_TRUE(broker->Start()) << broker->Error().toStdString();
    qputenv("QUORVEL_MQTT_HOST", "127.0.0.1");
    qputenv("QUORVEL_MQTT_PORT", QByteArray::number(broker->Port()));
    qputenv("QUORVEL_MQTT_TLS", "false");
    // A password file named in the surrounding environment would otherwise reach the channel
    // settings.
    qunsetenv("QUORVEL_MQTT_PASSWORD_FILE");
  }
  static void TearDownTestSuite() {
    delete broker;
    broker = nullptr;
  }
  static qvpeers::TMosquittoPeer* broker;
};

qvpeers::TMosquittoPeer* MqttChannel::broker = nullptr;

TEST_F(MqttChannel, SendStampsTheSenderAndTheEchoIsOurOwn) {
  TqvMQTT c(nullptr, QStringLiteral("P1"), QStringLiteral("C1"));
  TChannelLog log;
  log.Bind(c);
  log.SendOnConnect = true;
  c.Connect();
  ASSERT_TRUE(Pump([&] { return !log.Received.empty(); })) << broker->Log().toStdString();
  EXPECT_EQ(log.Status, 1);
  // The payload on the wire is the sender, "!" and the text: "C1!hi", the 5 bytes in the broker's
  // log. The sender equals our own identifier, so ReceivedAlright is false.
  EXPECT_EQ(log.Received[0], std::make_tuple(QStringLiteral("C1"), QStringLiteral("hi"), false, QStringLiteral("P1/general")));
  EXPECT_TRUE(broker->WaitForLog(QStringLiteral("Received PUBLISH from C1 (d0, q0, r0, m0, 'P1/general', ... (5 bytes))")))
      << broker->Log().toStdString();

  // Another participant; its text may hold "!" itself.
  broker->Publish({QStringLiteral("mosquitto_pub"), QStringLiteral("-t"), QStringLiteral("P1/general"), QStringLiteral("-m"),
                   QStringLiteral("C2!a!b")});
  ASSERT_TRUE(Pump([&] { return log.Received.size() == 2; }));
  // Only the first "!" separates: "C2!a!b" gives the sender C2 and the text "a!b".
  EXPECT_EQ(log.Received[1], std::make_tuple(QStringLiteral("C2"), QStringLiteral("a!b"), true, QStringLiteral("P1/general")));
  broker->Publish({QStringLiteral("mosquitto_pub"), QStringLiteral("-t"), QStringLiteral("P1/general"), QStringLiteral("-m"),
                   QStringLiteral("plain")});
  ASSERT_TRUE(Pump([&] { return log.Received.size() == 3; }));
  // Without a "!" the sender is empty and the whole payload is the text. It still counts as
  // somebody else's message.
  EXPECT_EQ(log.Received[2], std::make_tuple(QString(), QStringLiteral("plain"), true, QStringLiteral("P1/general")));

  // The topic gets the project prefix, and the 4 bytes are "C1!x".
  EXPECT_EQ(c.Publish(QStringLiteral("news"), QStringLiteral("x")), 0);
  EXPECT_TRUE(broker->WaitForLog(QStringLiteral("'P1/news', ... (4 bytes))")));
  TMemoryStream s;
  s.Write("abc", 3);
  c.SendStream(&s);
  // The three bytes "abc" become "YWJj" in Base64, which makes 4 bytes. A stream therefore carries
  // no sender stamp.
  EXPECT_TRUE(broker->WaitForLog(QStringLiteral("'P1/general/stream', ... (4 bytes))"))) << broker->Log().toStdString();
  c.Disconnect();
  ASSERT_TRUE(Pump([&] { return !c.Connected(); }));
  EXPECT_EQ(log.Status, 2);
  // Not connected: nothing is sent and nothing raised.
  c.Send(QStringLiteral("lost"));
  EXPECT_EQ(c.Publish(QStringLiteral("news"), QStringLiteral("y")), 0);
}

TEST_F(MqttChannel, ConnectChecksTheProjectAndTheSettings) {
  TqvMQTT none(nullptr, QStringLiteral("  "), QStringLiteral("C1"));
  EXPECT_EQ(Raised([&] { none.Connect(); }), "OwnerProjectGUID bos olamaz (TqvMQTT.Connect).");
  // In MQTT "/" starts a new topic level, while "+" and "#" are wildcards, so an identifier
  // holding one of them could not serve as a single topic prefix.
  for (const char* bad : {"P/1", "P+", "#"}) {
    TqvMQTT c(nullptr, QLatin1String(bad), QStringLiteral("C1"));
    EXPECT_EQ(Raised([&] { c.Connect(); }), "TqvMQTT.Connect: invalid project GUID.") << bad;
  }
  // The variable is shared by the whole process, so it is put back below for whatever runs next.
  qunsetenv("QUORVEL_MQTT_HOST");
  TqvMQTT c(nullptr, QStringLiteral("P1"), QStringLiteral("C1"));
  EXPECT_EQ(Raised([&] { c.Connect(); }), "TqvMQTT.Connect: the broker host (mqttHost) is not configured.");
  qputenv("QUORVEL_MQTT_HOST", "127.0.0.1");
  // The inner client carries these values even though Connect raised.
  EXPECT_EQ(c.MQTTClient()->Username, QStringLiteral("Quorvel"));
  EXPECT_EQ(c.MQTTClient()->ClientGUID, QStringLiteral("C1"));
}

}  // namespace
