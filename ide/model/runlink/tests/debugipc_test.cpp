// The debug channel across two real processes (the IDE's end here, the runner's end in
// qv_runlink_peer), on a private runtime folder.

#include "ide/model/runlink/debugipc.h"
#include "ide/model/runlink/debugmessages.h"
#include "platform/os/ipcnames.h"
#include "platform/os/localchannel.h"
#include "platform/os/mainqueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs the debug channel end to end, with the other end in a helper process, on a raw channel or
// in a second endpoint of this process. A test starts the server under a fresh name, starts or
// connects the peer, and tells the server which process id to accept. Received lines reach lines_
// while the test pumps the main queue, so each check on them has to follow a PumpUntil. The rest
// covers refusal of other processes, stopping at awkward moments, stalled writes and overlong
// lines.
class DebugIpcTest : public ::testing::Test {
protected:
  // The runtime folder is set before a channel opens, and the name is new for each test, so tests
  // do not meet each other's sockets.
  void SetUp() override
  {
    ASSERT_TRUE(dir_.isValid());
    qputenv("QUORVEL_RUNTIME_DIR", dir_.path().toUtf8());
    MainQueue::SetMainThread();
    name_ = TIDEDebugIpc::NewPipeName();
  }
  // A test that fails midway can leave the peer running; it is killed and waited for so that it
  // does not outlive the fixture.
  void TearDown() override
  {
    if (peer_.state() != QProcess::NotRunning) {
      peer_.kill();
      peer_.waitForFinished(5000);
    }
    qunsetenv("QUORVEL_RUNTIME_DIR");
  }
  void StartPeer(const QStringList& args)
  {
    // The peer's output goes straight to this process's own streams, so the test has no pipe to
    // drain and the peer's messages show in the test log.
    peer_.setProcessChannelMode(QProcess::ForwardedChannels);
    peer_.start(QStringLiteral(QV_RUNLINK_PEER), args);
    ASSERT_TRUE(peer_.waitForStarted(5000));
    // The process id exists only once the peer has started, so the server learns it after it began
    // to listen. A peer that connects sooner waits up to kExpectedPeerWaitMs for this call.
    // server_ is null when the test did not use the fixture's StartServer.
    if (server_)
      server_->SetExpectedPeer(peer_.processId());
  }
  // Gives false when done has not come true within ms, so callers assert the result before they
  // look at the lines.
  bool PumpUntil(const std::function<bool()>& done, int ms = 10000) { return MainQueue::PumpUntil(done, ms, 10); }
  // ownProcess: the peer is this test process (a client on another thread).
  bool StartServer(TIDEDebugIpc& ipc, bool ownProcess = false)
  {
    server_ = &ipc;
    const bool ok = ipc.StartServer(name_, [this](const QString& line) { lines_.append(line); });
    if (ownProcess)
      ipc.SetExpectedPeer(QCoreApplication::applicationPid());
    return ok;
  }
  // value() gives an empty string for an index out of range, and that does not parse, so a line
  // that never came reads as an empty name.
  QString Event(int i) const
  {
    QString name;
    const auto m = ParseDebugMessage(lines_.value(i), name);
    return m ? name : QString();
  }

  QTemporaryDir dir_;
  QString name_;
  QProcess peer_;
  QStringList lines_;
  // Not owned. It points at a local of the test body, which is gone by the time TearDown runs, so
  // TearDown must not use it.
  TIDEDebugIpc* server_ = nullptr;
};

TEST_F(DebugIpcTest, PipeNameHasTheGuidForm)
{
  static const QRegularExpression re(
      QStringLiteral("^QuorvelDebug-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  EXPECT_TRUE(re.match(name_).hasMatch()) << name_.toStdString();
  EXPECT_NE(TIDEDebugIpc::NewPipeName(), name_);
}

TEST_F(DebugIpcTest, CommandsAndEventsTravelBothWaysInOrder)
{
  TIDEDebugIpc ipc;
  ASSERT_TRUE(StartServer(ipc));
  EXPECT_TRUE(ipc.Listening());
  EXPECT_FALSE(ipc.Connected());
  ipc.Send(DebugCmdContinue());  // before a peer: nothing is written
  StartPeer({QStringLiteral("client"), name_});
  ASSERT_TRUE(PumpUntil([&] { return !lines_.isEmpty(); }));
  EXPECT_EQ(lines_.value(0), DebugEventReady());  // the early continue never arrived
  EXPECT_TRUE(ipc.Connected());
  // Connected: the channel's file is gone, so no other process can reach it.
  EXPECT_FALSE(QFile::exists(IpcNames::ChannelPath(name_)));
  TLocalChannel intruder;
  EXPECT_FALSE(intruder.Connect(name_, 1, 50, 0));

  ipc.Send(QStringLiteral("   "));  // blank: nothing
  ipc.Send(DebugCmdContinue());
  ipc.Send(DebugCmdEvaluate(QStringLiteral("ğüşıöç İĞÜŞÖÇ")));
  ipc.Send(DebugCmdEvaluate(QStringLiteral("second")));
  // Four lines are the ready event, the running event that answers continue, and one answer for
  // each evaluate. The peer returns the expression as the value.
  ASSERT_TRUE(PumpUntil([&] { return lines_.size() >= 4; }));
  EXPECT_EQ(lines_.value(1), DebugEventRunning());
  // The answer travelled as \u escapes and decodes to the same text.
  EXPECT_TRUE(lines_.value(2).contains(QStringLiteral("\\u011F")));
  QString name;
  auto m = ParseDebugMessage(lines_.value(2), name);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetString(QStringLiteral("value")), QStringLiteral("ğüşıöç İĞÜŞÖÇ"));
  m = ParseDebugMessage(lines_.value(3), name);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetString(QStringLiteral("expr")), QStringLiteral("second"));

  // The peer exits with 0 after quit but with 3 when the channel goes away under it, so the exit
  // code tells which of the two ended it.
  ipc.Send(QStringLiteral("{\"cmd\":\"quit\"}"));
  ASSERT_TRUE(peer_.waitForFinished(5000));
  EXPECT_EQ(peer_.exitCode(), 0);
  // The peer's going ends the connection.
  EXPECT_TRUE(PumpUntil([&] { return !ipc.Connected(); }, 5000));
  ipc.Stop();
}

TEST_F(DebugIpcTest, OnlyTheExpectedProcessStaysConnected)
{
  TIDEDebugIpc ipc;
  // Started without the fixture's helper, so server_ stays null until the runner's turn; it is set
  // then so that StartPeer can replace the expected id.
  ASSERT_TRUE(ipc.StartServer(name_, [this](const QString& line) { lines_.append(line); }));
  // A process of the same user that is not the runner: dropped, and listening goes on.
  ipc.SetExpectedPeer(QCoreApplication::applicationPid() + 100000);
  TLocalChannel other;
  ASSERT_TRUE(other.Connect(name_, 40, 250, 50));
  char byte = 0;
  EXPECT_EQ(other.Read(&byte, 1, 5000), 0);  // closed by the server
  EXPECT_TRUE(PumpUntil([&] { return ipc.RefusedPeers() == 1; }, 5000));
  EXPECT_TRUE(ipc.Listening());
  EXPECT_FALSE(ipc.Connected());
  other.Close();

  // The runner: stays, and the listening socket closes.
  server_ = &ipc;
  StartPeer({QStringLiteral("client"), name_});
  ASSERT_TRUE(PumpUntil([&] { return !lines_.isEmpty(); }));
  EXPECT_EQ(lines_.value(0), DebugEventReady());
  EXPECT_TRUE(ipc.Connected());
  EXPECT_FALSE(ipc.Listening());
  EXPECT_FALSE(QFile::exists(IpcNames::ChannelPath(name_)));  // no socket file left to connect to
  EXPECT_EQ(ipc.RefusedPeers(), 1);
  ipc.Stop();
}

TEST_F(DebugIpcTest, APeerNobodyNamesIsDroppedAfterTheWait)
{
  TIDEDebugIpc ipc;
  ASSERT_TRUE(ipc.StartServer(name_, [](const QString&) {}));
  TLocalChannel raw;
  ASSERT_TRUE(raw.Connect(name_, 40, 250, 50));
  QElapsedTimer t;
  t.start();
  char byte = 0;
  EXPECT_EQ(raw.Read(&byte, 1, 5000), 0);
  // The server may have begun its wait before the timer started, so the measured time can fall a
  // little short of the full wait; 100 ms are allowed for that.
  EXPECT_GE(t.elapsed(), TIDEDebugIpc::kExpectedPeerWaitMs - 100);
  EXPECT_TRUE(PumpUntil([&] { return ipc.RefusedPeers() == 1; }, 5000));
  EXPECT_TRUE(ipc.Listening());
  ipc.Stop();
  raw.Close();
}

TEST_F(DebugIpcTest, StopWhileListeningEndsAtOnceAndTheServerStartsAgain)
{
  TIDEDebugIpc ipc;
  ASSERT_TRUE(StartServer(ipc));
  const QString path = IpcNames::ChannelPath(name_);
  EXPECT_TRUE(QFile::exists(path));
  QElapsedTimer t;
  t.start();
  // Stop has to wake a server that is still waiting for a peer, and it removes the channel's file.
  // The same object then serves again under the same name.
  ipc.Stop();
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_FALSE(ipc.Listening());
  EXPECT_FALSE(QFile::exists(path));

  ASSERT_TRUE(StartServer(ipc));
  StartPeer({QStringLiteral("client"), name_});
  ASSERT_TRUE(PumpUntil([&] { return !lines_.isEmpty(); }));
  EXPECT_EQ(lines_.value(0), DebugEventReady());
  t.restart();
  ipc.Stop();
  EXPECT_LT(t.elapsed(), 1000);
  // The peer notices the channel went.
  ASSERT_TRUE(peer_.waitForFinished(5000));
  EXPECT_EQ(peer_.exitCode(), 3);
}

TEST_F(DebugIpcTest, ManyLinesArriveCompleteAndNoneAfterStop)
{
  constexpr int kCount = 20000;
  {
    TIDEDebugIpc ipc;
    ASSERT_TRUE(StartServer(ipc));
    StartPeer({QStringLiteral("flood"), name_, QString::number(kCount)});
    ASSERT_TRUE(PumpUntil([&] { return lines_.size() >= kCount; }, 30000));
    ASSERT_EQ(lines_.size(), kCount);
    // Each line carries its own index, so a lost, doubled or swapped line shifts the following
    // ones and shows at a later sample. Steps of 997 check 21 lines, from 0 to 19940.
    for (int i = 0; i < kCount; i += 997) {
      QString name;
      const auto m = ParseDebugMessage(lines_[i], name);
      ASSERT_TRUE(m);
      EXPECT_EQ(m->GetString(QStringLiteral("expr")), QString::number(i));
      EXPECT_EQ(m->GetString(QStringLiteral("value")), QStringLiteral("ı%1").arg(i));
    }
    ASSERT_TRUE(peer_.waitForFinished(5000));
  }
  lines_.clear();
  TIDEDebugIpc ipc;
  ASSERT_TRUE(StartServer(ipc));
  StartPeer({QStringLiteral("flood"), name_, QString::number(kCount)});
  ASSERT_TRUE(PumpUntil([&] { return lines_.size() >= 10; }, 30000));
  QElapsedTimer t;
  t.start();
  ipc.Stop();
  EXPECT_LT(t.elapsed(), 1000);
  // Lines already read but not yet delivered must be dropped by Stop: 300 ms more of pumping adds
  // none, and the main queue ends up empty.
  const qsizetype seen = lines_.size();
  MainQueue::PumpUntil([] { return false; }, 300, 10);
  EXPECT_EQ(lines_.size(), seen);
  EXPECT_EQ(MainQueue::PendingCount(), 0);
  peer_.waitForFinished(5000);
}

TEST_F(DebugIpcTest, StopFromTheCallbackEndsDelivery)
{
  TIDEDebugIpc ipc;
  int calls = 0;
  // Stop runs inside the delivery of the first line, so it must not wait for that callback to
  // finish, and the rest of the 1000 lines must not be delivered.
  ASSERT_TRUE(ipc.StartServer(name_, [&](const QString&) {
    ++calls;
    ipc.Stop();
  }));
  StartPeer({QStringLiteral("flood"), name_, QStringLiteral("1000")});
  // The fixture's server_ is null here, so StartPeer could not name the peer and the test does it.
  ipc.SetExpectedPeer(peer_.processId());
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
  MainQueue::PumpUntil([] { return false; }, 200, 10);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(ipc.Connected());
  peer_.waitForFinished(5000);
}

TEST_F(DebugIpcTest, AWriteThePeerDoesNotTakeEndsTheChannel)
{
  TIDEDebugIpc ipc;
  // The raw channel below lives in this process, so the server has to expect this process's own
  // id.
  ASSERT_TRUE(StartServer(ipc, true));
  TLocalChannel raw;  // connects and never reads
  ASSERT_TRUE(raw.Connect(name_, 40, 250, 50));
  ASSERT_TRUE(PumpUntil([&] { return ipc.Connected(); }));
  QElapsedTimer t;
  t.start();
  // Eight MiB are more than the socket takes while nobody reads, so the write stalls. Send gives
  // up within two seconds and ends the connection before it returns; a line cut off midway would
  // otherwise run into the next one.
  ipc.Send(QStringLiteral("{\"event\":\"%1\"}").arg(QString(8 * 1024 * 1024, QLatin1Char('x'))));
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_FALSE(ipc.Connected());
  ipc.Send(DebugEventReady());  // nothing more goes out
  ipc.Stop();
  raw.Close();
}

TEST_F(DebugIpcTest, ClientGivesUpWhenNobodyServes)
{
  TIDEDebugIpc client;
  int calls = 0;
  QString error;
  EXPECT_FALSE(client.ConnectClient(name_, [&](const QString&) { ++calls; }, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(client.Connected());
  // After a failed connect, Send and Stop have nothing to act on and must simply return.
  client.Send(DebugEventReady());
  client.Stop();
  EXPECT_EQ(calls, 0);
}

TEST_F(DebugIpcTest, SendsFromTwoThreadsStayWholeLines)
{
  TIDEDebugIpc server;
  ASSERT_TRUE(StartServer(server, true));
  TIDEDebugIpc client;
  ASSERT_TRUE(client.ConnectClient(name_, [](const QString&) {}));
  constexpr int kEach = 2000;
  // Each of the 3000 characters goes out as a six-byte escape, about 18000 bytes a line. The
  // length has to stay within the cap for values, or the text would be cut and the comparison
  // below would fail.
  const QString payload(3000, QChar(0x015F));  // long enough to need several socket writes
  const auto sender = [&](int who) {
    for (int i = 0; i < kEach; ++i)
      client.Send(DebugEventEvaluated(QString::number(who), payload, QString()));
  };
  std::thread a(sender, 1);
  std::thread b(sender, 2);
  ASSERT_TRUE(PumpUntil([&] { return lines_.size() >= 2 * kEach; }, 30000));
  a.join();
  b.join();
  int ones = 0;
  for (const QString& line : lines_) {
    QString name;
    const auto m = ParseDebugMessage(line, name);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetString(QStringLiteral("value")), payload);
    // Mixed bytes of two sends would fail the parse or the payload check; this count shows that
    // each thread got its full 2000 lines through.
    ones += m->GetString(QStringLiteral("expr")) == QLatin1String("1");
  }
  EXPECT_EQ(ones, kEach);
  client.Stop();
  server.Stop();
}

TEST_F(DebugIpcTest, OverlongLineIsDroppedAndTheChannelGoesOn)
{
  TIDEDebugIpc ipc;
  ASSERT_TRUE(StartServer(ipc, true));
  TLocalChannel raw;
  ASSERT_TRUE(raw.Connect(name_, 40, 250, 50));
  std::thread writer([&] {
    // The overlong line stands between two short ones. The first ends in CR LF and the last in LF
    // alone, and both endings count.
    QByteArray big(kDebugMaxLineBytes + 10, 'x');
    raw.Write(QByteArray("{\"event\":\"one\"}\r\n") + big + "\n{\"event\":\"two\"}\n", 10000);
  });
  ASSERT_TRUE(PumpUntil([&] { return lines_.size() >= 2; }));
  writer.join();
  EXPECT_EQ(Event(0), QStringLiteral("one"));
  EXPECT_EQ(Event(1), QStringLiteral("two"));
  EXPECT_EQ(lines_.size(), 2);
  EXPECT_EQ(ipc.DroppedLines(), 1);
  ipc.Stop();
  raw.Close();
}

TEST_F(DebugIpcTest, ClientConnectsToAServerInAnotherThreadAndStopEndsTheReader)
{
  TIDEDebugIpc server;
  ASSERT_TRUE(StartServer(server, true));
  TIDEDebugIpc client;
  QStringList clientLines;
  ASSERT_TRUE(client.ConnectClient(name_, [&](const QString& l) { clientLines.append(l); }));
  EXPECT_FALSE(client.IsServer());
  // ConnectClient can return before the server has accepted the peer, and a server without a peer
  // writes nothing, so the step command has to wait for this.
  ASSERT_TRUE(PumpUntil([&] { return server.Connected(); }));
  client.Send(DebugEventReady());
  server.Send(DebugCmdStepOver());
  ASSERT_TRUE(PumpUntil([&] { return !lines_.isEmpty() && !clientLines.isEmpty(); }));
  EXPECT_EQ(lines_.value(0), DebugEventReady());
  EXPECT_EQ(clientLines.value(0), DebugCmdStepOver());
  QElapsedTimer t;
  t.start();
  client.Stop();
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_FALSE(client.Connected());
  client.Send(DebugEventRunning());  // after Stop: nothing
  // The server is not stopped here; it finds out by itself that the client has gone, which takes a
  // moment.
  EXPECT_TRUE(PumpUntil([&] { return !server.Connected(); }, 5000));
}

} // namespace
