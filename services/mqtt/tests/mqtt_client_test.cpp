/*
 * These tests drive TqvMQTTClient against a real mosquitto broker and judge it by its events, its
 * LastError and the broker's log. The MqttClient tests run once for each protocol version and
 * share one broker, whose log therefore keeps growing from test to test. The MqttReconnect tests
 * get a broker each, because they stop, kill and restart it. Connect and Listen bring a client to
 * a known state. Events are queued to the main thread and run only while it pumps, so a test acts,
 * pumps until a condition holds, and then checks.
 */
#include "services/mqtt/mqtt_client.h"

#include "platform/os/childprocess.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "services/tests/peers/mosquitto_peer.h"


#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Text is what the script event delivers, while Payload holds the raw bytes from the C++ listener.
// The two are filled in by separate callbacks.
struct TReceived {
  QString Topic;
  QByteArray Payload;
  QString Text;
};

// The script events of a client, recorded.
struct TRecorder {
  std::vector<TReceived> Messages;
  int Connects = 0;
  int Disconnects = 0;
  static void OnMessage(void* data, TObject*, const QString& topic, const QString& text, const QString& sender) {
    EXPECT_TRUE(sender.isEmpty());
    EXPECT_TRUE(MainQueue::IsMainThread());
    // Payload stays empty here until MessageListener fills it in.
    static_cast<TRecorder*>(data)->Messages.push_back({topic, {}, text});
  }
  static void OnConnected(void* data, TObject*) { ++static_cast<TRecorder*>(data)->Connects; }
  static void OnDisconnected(void* data, TObject*) { ++static_cast<TRecorder*>(data)->Disconnects; }
  void Bind(TqvMQTTClient& c) {
    TQVOnMessage m;
    // Make returns the general event type, so only its TMethod part is assigned into the derived
    // TQVOnMessage.
    static_cast<TMethod&>(m) = TEventOf<TObject*, const QString&, const QString&, const QString&>::Make(this, &OnMessage);
    c.OnMessage = m;
    c.OnConnected = TNotifyEvent::Make(this, &OnConnected);
    c.OnDisconnected = TNotifyEvent::Make(this, &OnDisconnected);
    // The client calls this listener after OnMessage for the same message, so the last entry is
    // the one these bytes belong to. In the opposite order they would land on the message before.
    c.MessageListener = [this](const QString&, const QByteArray& payload) {
      if (!Messages.empty()) Messages.back().Payload = payload;
    };
  }
};

bool Pump(const std::function<bool()>& done, int ms = 10000) { return MainQueue::PumpUntil(done, ms, 10); }

// Returns the message of a raised Exception, or a fixed text that matches no expected message, so
// that a missing raise shows up in the comparison.
std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message().toStdString();
  }
  return "(nothing raised)";
}

// The parameter is the value for MqttVersion: 5, or 4 for MQTT 3.1.1.
class MqttClient : public ::testing::TestWithParam<int> {
protected:
  static void SetUpTestSuite() {
    MainQueue::SetMainThread();
    broker = new qvpeers::TMosquittoPeer;
    ASSERT_TRUE(broker->Start()) << broker->Error().toStdString();
  }
  static void TearDownTestSuite() {
    delete broker;
    broker = nullptr;
  }
  // Port 0 stands for the broker's plain listener. Host, port and version are overwritten here,
  // and other settings stay as the test made them. A failed ASSERT leaves only this helper, not
  // the test that called it.
  void Connect(TqvMQTTClient& c, int port = 0) {
    c.BrokerHost = QStringLiteral("127.0.0.1");
    c.Port = port ? port : broker->Port();
    c.MqttVersion = GetParam();
    c.Connect();
    ASSERT_TRUE(Pump([&] { return c.Connected(); })) << c.LastError().toStdString();
  }
  // A second client that listens on `topic`.
  void Listen(TqvMQTTClient& c, TRecorder& r, const QString& topic) {
    // The recorder is bound before connecting, so that the connect event is counted too.
    r.Bind(c);
    Connect(c);
    // The subscription is in place once the broker has logged it once more.
    const QString line = QStringLiteral("\t%1 (QoS 1)").arg(topic);
    // The log is shared, and the run for the other version may already have left the same line in
    // it. Waiting for a higher count tells the new subscription from the old one, so the count has
    // to be taken before Subscribe.
    const qsizetype before = broker->Log().count(line);
    c.Subscribe(topic, 1);
    ASSERT_TRUE(Pump([&] { return broker->Log().count(line) > before; }, 5000)) << broker->Log().toStdString();
    MainQueue::CheckSynchronize();
  }
  static qvpeers::TMosquittoPeer* broker;
};

qvpeers::TMosquittoPeer* MqttClient::broker = nullptr;

TEST_P(MqttClient, ConnectsWithANewQvIdentifierAndTheChosenVersion) {
  TqvMQTTClient c;
  TRecorder r;
  r.Bind(c);
  c.ClientGUID = QStringLiteral("   ");  // blank: a new identifier
  Connect(c);
  EXPECT_TRUE(c.ClientId().startsWith(QStringLiteral("qv-{"))) << c.ClientId().toStdString();
  EXPECT_EQ(r.Connects, 1);
  // Mosquitto logs MQTT 3.1.1 as p2, c1 for a clean session and k60 for the default keep-alive of
  // 60 seconds.
  const QString expected = QStringLiteral("as %1 (p%2, c1, k60").arg(c.ClientId()).arg(GetParam() == 5 ? 5 : 2);
  EXPECT_TRUE(broker->WaitForLog(expected)) << broker->Log().toStdString();
  c.Disconnect();
  EXPECT_TRUE(Pump([&] { return !c.Connected(); }));
  EXPECT_EQ(r.Disconnects, 1);
}

TEST_P(MqttClient, PublishTrimsTheTopicAndSendsUtf8) {
  TqvMQTTClient rx, tx;
  TRecorder r;
  Listen(rx, r, QStringLiteral("a/b"));
  Connect(tx);
  // The spaces around the topic must be gone on arrival, or the subscription to "a/b" would not
  // match.
  tx.Publish(QStringLiteral(" a/b "), QStringLiteral("ü"), 1);
  ASSERT_TRUE(Pump([&] { return !r.Messages.empty(); }));
  EXPECT_EQ(r.Messages[0].Topic, QStringLiteral("a/b"));
  // "ü" is U+00FC, which UTF-8 writes as the two bytes C3 BC.
  EXPECT_EQ(r.Messages[0].Payload, QByteArray("\xC3\xBC"));
  EXPECT_EQ(r.Messages[0].Text, QStringLiteral("ü"));
  // Send goes to the channel, QoS 0, not retained.
  TRecorder g;
  TqvMQTTClient rx2;
  Listen(rx2, g, QStringLiteral("general"));
  tx.Send(QStringLiteral("x"));
  ASSERT_TRUE(Pump([&] { return !g.Messages.empty(); }));
  EXPECT_EQ(g.Messages[0].Text, QStringLiteral("x"));
}

TEST_P(MqttClient, SendStreamIsBase64InLinesOf76AndArrivesAsStream) {
  TqvMQTTClient rx, tx;
  TRecorder r;
  Listen(rx, r, QStringLiteral("general/stream"));
  Connect(tx);
  TMemoryStream s;
  // 100 bytes make 34 Base64 groups of 4, so 136 characters. One line break after the 76th adds 2
  // bytes, giving 138.
  const QByteArray zeros(100, '\0');
  s.Write(zeros.constData(), zeros.size());
  tx.SendStream(&s, true, 1, false);
  ASSERT_TRUE(Pump([&] { return !r.Messages.empty(); }));
  // For a stream topic the script event gets this fixed text, and the content itself comes only
  // through MessageListener.
  EXPECT_EQ(r.Messages[0].Text, QStringLiteral("[stream]"));
  const QByteArray& p = r.Messages[0].Payload;
  ASSERT_EQ(p.size(), 138);
  EXPECT_EQ(p.mid(76, 2), QByteArray("\r\n"));
  EXPECT_EQ(p.indexOf('\r'), 76);
  TMemoryStream small;
  // 57 bytes encode to exactly 76 characters. The size of 76 shows that a full last line gets no
  // line break after it.
  small.Write(zeros.constData(), 57);
  tx.SendStream(&small, true, 1, false);
  ASSERT_TRUE(Pump([&] { return r.Messages.size() == 2; }));
  EXPECT_EQ(r.Messages[1].Payload.size(), 76);
}

TEST_P(MqttClient, ABurstOfQoS1ArrivesCompleteAndInOrder) {
  TqvMQTTClient rx, tx;
  TRecorder r;
  Listen(rx, r, QStringLiteral("burst"));
  Connect(tx);
  // 500 stays far below kMqttMaxBufferedMessages, so no publish has to wait for room.
  constexpr int kCount = 500;
  for (int i = 0; i < kCount; ++i) tx.Publish(QStringLiteral("burst"), QString::number(i), 1);
  // QoS 1 permits repeated delivery, hence "at least". The loop below then demands that each of
  // the first 500 is in its place.
  ASSERT_TRUE(Pump([&] { return int(r.Messages.size()) >= kCount; }, 20000)) << r.Messages.size();
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(r.Messages[size_t(i)].Text, QString::number(i));
}

TEST_P(MqttClient, BadCallsRaise) {
  TqvMQTTClient c;
  EXPECT_EQ(Raised([&] { c.Publish(QStringLiteral("t"), QStringLiteral("x"), 0); }), "MQTT bağlı değil (Publish).");
  EXPECT_EQ(Raised([&] { c.Subscribe(QStringLiteral("t"), 0); }), "MQTT bağlı değil (Subscribe).");
  EXPECT_EQ(Raised([&] { c.Send(QStringLiteral("x")); }), "MQTT bağlı değil (Send).");
  // The connection is checked before the arguments: a null stream still gives the "not connected"
  // message.
  EXPECT_EQ(Raised([&] { c.SendStream(nullptr, true, 0, false); }), "MQTT bağlı değil (SendStream).");
  c.Unsubscribe(QStringLiteral("t"));  // nothing while disconnected
  Connect(c);
  // Topics are trimmed before the check, so two spaces are reported as ''. The wildcards "+" and
  // "#" belong in subscriptions, not in a topic to publish to.
  for (const char* t : {"", "  ", "a/+", "a/#"})
    EXPECT_EQ(Raised([&] { c.Publish(QLatin1String(t), QStringLiteral("x"), 0); }),
              "MQTT: invalid topic '" + QString::fromLatin1(t).trimmed().toStdString() + "' (Publish).");
  EXPECT_EQ(Raised([&] { c.Publish(QStringLiteral("t"), QStringLiteral("x"), 3); }), "MQTT: invalid QoS 3 (Publish).");
  EXPECT_EQ(Raised([&] { c.Subscribe(QStringLiteral("t"), -1); }), "MQTT: invalid QoS -1 (Subscribe).");

  TqvMQTTClient v;
  v.MqttVersion = 3;
  EXPECT_EQ(Raised([&] { v.Connect(); }), "MQTT: MqttVersion must be 5 or 4 (Connect).");
  TqvMQTTClient p;
  p.BrokerHost = QStringLiteral("broker.invalid");
  p.SetPassword(QStringLiteral("secret"));
  EXPECT_EQ(Raised([&] { p.Connect(); }), "MQTT: a password is only sent over TLS; set UseSSL (Connect).");
  // The mask is always 8 characters long, so it does not give away the length of "secret", which
  // has 6.
  EXPECT_EQ(p.Password(), QStringLiteral("********"));
}

TEST_P(MqttClient, PasswordListenerTakesTheAccount) {
  TqvMQTTClient c;
  c.Username = qvpeers::kMosquittoUser;
  c.SetPassword(broker->Password());
  Connect(c, broker->PasswordPort());
  TqvMQTTClient bad;
  bad.Username = qvpeers::kMosquittoUser;
  bad.SetPassword(QStringLiteral("wrong"));
  // Without this the client would go on trying with the wrong password.
  bad.AutoReconnect = false;
  bad.BrokerHost = QStringLiteral("127.0.0.1");
  bad.Port = broker->PasswordPort();
  bad.MqttVersion = GetParam();
  // Called directly, because the helper Connect asserts success. A refusal raises nothing here; it
  // arrives later through the queue, in LastError.
  bad.Connect();
  ASSERT_TRUE(Pump([&] { return !bad.LastError().isEmpty(); })) << broker->Log().toStdString();
  EXPECT_FALSE(bad.Connected());
  EXPECT_FALSE(bad.LastError().contains(QStringLiteral("wrong")));
}

TEST_P(MqttClient, TlsWithTheTestCaAndRefusedWithAnUnknownCa) {
  // The bundle must be named before the client connects. The inner block frees the client before
  // the variable is removed again.
  qputenv("QUORVEL_CA_BUNDLE", broker->CaFile().toLocal8Bit());
  {
    TqvMQTTClient c;
    c.UseSSL = true;
    Connect(c, broker->TlsPort());
  }
  qunsetenv("QUORVEL_CA_BUNDLE");
  {
    TqvMQTTClient c;
    c.UseSSL = true;
    c.AutoReconnect = false;
    c.BrokerHost = QStringLiteral("127.0.0.1");
    c.Port = broker->TlsPort();
    c.MqttVersion = GetParam();
    c.Connect();
    EXPECT_TRUE(Pump([&] { return !c.LastError().isEmpty(); }, 15000));
    EXPECT_FALSE(c.Connected());
    // The text proves that the certificate was the cause, and not, say, a closed port.
    EXPECT_TRUE(c.LastError().contains(QStringLiteral("certificate"))) << c.LastError().toStdString();
  }
}

TEST_P(MqttClient, WillIsSentWithItsPropertiesWhenTheBrokerDropsTheClient) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("sub.txt"));
  const QString topic = QStringLiteral("will/%1").arg(GetParam());
  qvpeers::TSpawned sub;
  QString error;
  // The subscriber speaks MQTT 5 in both runs, so it can print will properties if there are any.
  // It asks for QoS 2 because the broker delivers at the lower of the publish and subscription
  // levels. With -C 1 it exits after one message, which is how the test knows the file is
  // complete.
  ASSERT_TRUE(sub.Start({FindExecutable(QStringLiteral("mosquitto_sub")), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("-p"), QString::number(broker->Port()), QStringLiteral("-V"), QStringLiteral("5"),
                         QStringLiteral("-q"), QStringLiteral("2"), QStringLiteral("-t"), topic, QStringLiteral("-C"),
                         QStringLiteral("1"), QStringLiteral("-F"), QStringLiteral("%t|%p|%q|%r|%C|%R|%D")},
                        out, error))
      << error.toStdString();
  // The will is not retained, so it would be lost if it were sent before this subscription stands.
  ASSERT_TRUE(broker->WaitForLog(QStringLiteral("SUBSCRIBE")));
  QThread::msleep(100);

  TqvMQTTClient c;
  c.ClientGUID = QStringLiteral("will-client-%1").arg(GetParam());
  // With reconnect on, this client would come back under the same identifier and push out the
  // second one in its turn.
  c.AutoReconnect = false;
  c.WillEnabled = true;
  c.WillTopic = QStringLiteral(" ") + topic + QStringLiteral(" ");
  c.WillMessage = QStringLiteral("gone");
  // Out of range on purpose. A will QoS above 2 is lowered to 2, as the expected line shows,
  // whereas Publish raises for such a value.
  c.WillQoS = 7;
  c.WillRetain = false;
  c.WillContentType = QStringLiteral("text/plain");
  c.WillResponseTopic = QStringLiteral("reply/here");
  c.WillCorrelationData = QStringLiteral("corr");
  Connect(c);
  // Another connection with the same identifier makes the broker drop this one.
  TqvMQTTClient thief;
  thief.ClientGUID = c.ClientGUID;
  thief.AutoReconnect = false;
  Connect(thief);
  ASSERT_TRUE(Pump([&] { return !c.Connected(); })) << broker->Log().toStdString();
  EXPECT_FALSE(c.LastError().isEmpty());
  // Waits at most 500 times 10 ms, 5 seconds. The subscriber is a separate process, so plain
  // sleeping is enough and no events need to run.
  for (int i = 0; i < 500 && sub.IsRunning(); ++i) QThread::msleep(10);
  const QString line = qvpeers::ReadTextFile(out).trimmed();
  // Will properties exist only in MQTT 5; under 3.1.1 the last three fields stay empty.
  if (GetParam() == 5)
    EXPECT_EQ(line, topic + QStringLiteral("|gone|2|0|text/plain|reply/here|corr"));
  else
    EXPECT_EQ(line, topic + QStringLiteral("|gone|2|0|||"));
}

// Test names may hold only letters, digits and underscores, so 3.1.1 is written as 311.
INSTANTIATE_TEST_SUITE_P(Versions, MqttClient, ::testing::Values(5, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 5 ? "Mqtt5" : "Mqtt311"; });

}  // namespace

namespace {

// A broker of its own: these tests stop and start it.
class MqttReconnect : public ::testing::Test {
protected:
  void SetUp() override {
    MainQueue::SetMainThread();
    ASSERT_TRUE(broker.Start()) << broker.Error().toStdString();
  }
  qvpeers::TMosquittoPeer broker;
};

TEST_F(MqttReconnect, ADroppedConnectionComesBackAtTheInterval) {
  TqvMQTTClient c;
  TRecorder r;
  r.Bind(c);
  c.BrokerHost = QStringLiteral("127.0.0.1");
  c.Port = broker.Port();
  // One second instead of the default 5 leaves room for several attempts within the 15 second
  // wait.
  c.AutoReconnectInterval = 1;
  c.Connect();
  ASSERT_TRUE(Pump([&] { return c.Connected(); }));
  broker.Kill();
  ASSERT_TRUE(Pump([&] { return !c.Connected(); }));
  EXPECT_TRUE(c.LastError().startsWith(QStringLiteral("MQTT: connection lost"))) << c.LastError().toStdString();
  EXPECT_EQ(r.Disconnects, 1);
  // The client keeps trying the port it was given, so the broker has to return on the same one.
  ASSERT_TRUE(broker.Restart()) << broker.Error().toStdString();
  ASSERT_TRUE(Pump([&] { return c.Connected(); }, 15000)) << c.LastError().toStdString();
  EXPECT_EQ(r.Connects, 2);
  // A successful reconnect clears the error left by the drop.
  EXPECT_TRUE(c.LastError().isEmpty());
}

TEST_F(MqttReconnect, AFailedFirstConnectIsRetried) {
  broker.Stop();
  TqvMQTTClient c;
  c.BrokerHost = QStringLiteral("127.0.0.1");
  c.Port = broker.Port();
  c.AutoReconnectInterval = 1;
  c.Connect();
  // A filled LastError shows that the first attempt has really failed before the broker is
  // started; otherwise the test could pass without a retry.
  ASSERT_TRUE(Pump([&] { return !c.LastError().isEmpty(); }));
  EXPECT_FALSE(c.Connected());
  ASSERT_TRUE(broker.Restart()) << broker.Error().toStdString();
  ASSERT_TRUE(Pump([&] { return c.Connected(); }, 15000)) << c.LastError().toStdString();
}

}  // namespace

namespace {

TEST_F(MqttReconnect, FreeingAConnectedClientTakesAtMostASecond) {
  // Held by pointer, so that the destructor runs exactly where the time is measured.
  auto c = std::make_unique<TqvMQTTClient>();
  c->BrokerHost = QStringLiteral("127.0.0.1");
  c->Port = broker.Port();
  c->ClientGUID = QStringLiteral("short-lived");
  c->Connect();
  ASSERT_TRUE(Pump([&] { return c->Connected(); }));
  QElapsedTimer t;
  t.start();
  c.reset();
  // The destructor waits at most kMqttDestroyWaitMs, 1000 ms; the other 500 ms are slack for a
  // busy machine.
  EXPECT_LT(t.elapsed(), 1500);
  // The broker saw a clean disconnect, not a dropped connection.
  EXPECT_TRUE(broker.WaitForLog(QStringLiteral("Client short-lived disconnected"))) << broker.Log().toStdString();
  MainQueue::PumpUntil([] { return false; }, 100);  // nothing queued for the freed client runs
}

TEST(MqttClientConstruction, OpensNothing) {
  // The API export probes every class: making and freeing one starts no connection.
  TqvMQTTClient c;
  EXPECT_FALSE(c.Connected());
  EXPECT_TRUE(c.ClientId().isEmpty());
  c.Disconnect();  // nothing to do
}

}  // namespace
