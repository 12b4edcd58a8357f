// The SQL Server members of the global object against the TDS peer of the data layer's tests
// (a local process on 127.0.0.1), with TLS and a certificate verified against a test CA.
#include "services/data/data_access.h"
#include "services/data/local_databases.h"
#include "services/data/sqlserver_connection.h"
#include "services/json/testing/script_run.h"

#include "platform/os/mainqueue.h"
#include "platform/ui/timer.h"
#include "scriptapi/globals/global_object.h"
#include "scriptapi/system_globals.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace {

const QString kPeerScript = QStringLiteral(QV_SOURCE_DIR "/platform/data/tests/peers/tds/tds_peer.py");

// Runs the peer script as a child process for as long as the object lives and collects its
// standard output in FLog. The port stays 0 when the process does not start or announces none, so
// tests check Port() before they connect.
class Peer {
public:
  explicit Peer(const QStringList& options) {
    FProcess.start(QStringLiteral("/usr/bin/python3"), QStringList{kPeerScript} + options);
    if (!FProcess.waitForStarted(5000)) return;
    // Output can arrive in pieces, so it is gathered and searched again until the port line is
    // complete. The loop ends early when 5 s pass without new output.
    while (FPort == 0 && FProcess.waitForReadyRead(5000)) {
      FLog += FProcess.readAllStandardOutput();
      const int at = FLog.indexOf("PORT "), end = FLog.indexOf('\n', at);
      // The newline must be there, or a number cut in half would be taken: "PORT 51433\n" has at 0
      // and end 10, so mid(5, 5) gives 51433.
      if (at >= 0 && end > at) FPort = FLog.mid(at + 5, end - at - 5).toInt();
    }
  }
  ~Peer() {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  int Port() const { return FPort; }
  // Allows 200 ms for output still on its way, then counts over the whole log since the start, so
  // the numbers add up within a test.
  int Count(const QByteArray& what) {
    FProcess.waitForReadyRead(200);
    FLog += FProcess.readAllStandardOutput();
    return int(FLog.count(what));
  }

private:
  QProcess FProcess;
  QByteArray FLog;
  int FPort = 0;
};

struct Certificates {
  QTemporaryDir Dir;
  bool Ok = false;
  Certificates() {
    auto run = [&](const QStringList& args) {
      QProcess p;
      p.setWorkingDirectory(Dir.path());
      p.start(QStringLiteral("openssl"), args);
      return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    QFile ext(Dir.filePath(QStringLiteral("ext.cnf")));
    Ok = ext.open(QIODevice::WriteOnly) && ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") > 0;
    // Closing flushes the buffered text, which the signing step reads from ext.cnf.
    ext.close();
    // The order matters: the signing step at the end needs the CA's key and certificate and the
    // server's request from the two steps before it. The first failure skips the rest.
    Ok = Ok &&
         run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
              "/CN=Quorvel test CA"}) &&
         run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) &&
         run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
              "server.pem", "-days", "2", "-extfile", "ext.cnf"});
  }
  QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }
};

QString Pas(const QString& body) { return QStringLiteral("begin\n") + body + QStringLiteral("\nend."); }

class SQLServerMembers : public ::testing::Test {
protected:
  void SetUp() override { TQvSystemGlobals::ResetProjectState(); }
  // The environment variable belongs to the whole process, so it is removed here to keep one
  // test's CA from reaching the next.
  void TearDown() override {
    TQvSystemGlobals::ResetProjectState();
    qunsetenv("QUORVEL_CA_BUNDLE");
  }
  static TQuorvelGlobalObj& G() { return *QvEnsureGlobalObject(); }
};

// Beyond the prefix itself, the cases fix that spaces around a host are trimmed, that existing
// prefixes are recognised in either case and kept as typed, and that an empty server stays empty
// instead of becoming "tcp:".
TEST(SQLServerAddress, TcpPrefixRule) {
  const std::pair<const char*, const char*> cases[] = {{"dbhost", "tcp:dbhost"},     {" dbhost ", "tcp:dbhost"},
                                                       {"dbhost\\SQLEXPRESS", "dbhost\\SQLEXPRESS"},
                                                       {"np:dbhost", "np:dbhost"},   {"LPC:dbhost", "LPC:dbhost"},
                                                       {"TCP:h,1433", "TCP:h,1433"}, {"", ""}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(QvLocalDatabases::SQLServerAddress(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Encrypt reads false at first because no line says True, yet PrepareConnect turns it on since no
// setter was called. The integer getters likewise report their fallbacks.
TEST(SQLServerConnectionOptions, AccessorsAndConnectDefaults) {
  TqvSQLServerConnection c;
  EXPECT_EQ(c.ConnectionTimeout(), 5);
  EXPECT_EQ(c.LockTimeout(), 2000);
  EXPECT_EQ(c.PacketSize(), 4096);
  EXPECT_FALSE(c.Encrypt());
  // Spaces around a value are kept, but a value of spaces alone counts as empty and removes the
  // line.
  c.SetLanguage(QStringLiteral(" Turkish "));
  EXPECT_EQ(c.Language(), QStringLiteral(" Turkish "));
  c.SetLanguage(QStringLiteral("  "));
  EXPECT_EQ(c.SpecificOptions().IndexOfName(QStringLiteral("Language")), -1);
  // This and the UseHttp line go round the setters to store text they would not write: "big" falls
  // back to 4096, and "TRUE" matches regardless of case.
  c.SpecificOptions().SetValues(QStringLiteral("PacketSize"), QStringLiteral("big"));
  EXPECT_EQ(c.PacketSize(), 4096);
  c.SpecificOptions().SetValues(QStringLiteral("UseHttp"), QStringLiteral("TRUE"));
  EXPECT_TRUE(c.UseHttp());
  c.SetUsername(QStringLiteral("sa"));
  // Fills in the defaults without connecting, so they can be checked with no server.
  c.PrepareConnect();
  const TStringList& o = c.SpecificOptions();
  EXPECT_EQ(o.Values(QStringLiteral("AutoTranslate")), QStringLiteral("False"));
  EXPECT_EQ(o.Values(QStringLiteral("ConnectionTimeout")), QStringLiteral("5"));
  EXPECT_EQ(o.Values(QStringLiteral("Authentication")), QStringLiteral("auServer"));
  EXPECT_EQ(o.Values(QStringLiteral("Encrypt")), QStringLiteral("True"));
  // Values set through the setters survive PrepareConnect: False and 9 stay where c received True
  // and 5. No user name is given, so auServer cannot come from the default, which would be
  // auWindows.
  TqvSQLServerConnection d;
  d.SetEncrypt(false);
  d.SetConnectionTimeout(9);
  d.SetAuthentication(QStringLiteral("auServer"));
  d.PrepareConnect();
  EXPECT_EQ(d.SpecificOptions().Values(QStringLiteral("Encrypt")), QStringLiteral("False"));
  EXPECT_EQ(d.SpecificOptions().Values(QStringLiteral("ConnectionTimeout")), QStringLiteral("9"));
  EXPECT_EQ(d.SpecificOptions().Values(QStringLiteral("Authentication")), QStringLiteral("auServer"));
  EXPECT_EQ(d.ProviderName(), QStringLiteral("SQL Server"));
}

// A query before the connect raises, whereas a failing connect returns False and leaves the same
// reason in DBLastError and GlobalResult. The empty user name selects Windows authentication,
// which the reason must mention.
TEST_F(SQLServerMembers, QueryBeforeConnectAndWindowsAuthentication) {
  const TQvScriptOutcome r = QvRunScriptUnit(Pas(QStringLiteral(
      "try Quorvel.DBSQLServerQueryWith('select 1'); except QuorvelLog(LastExceptionMessage); end;\n"
      "QuorvelLog(BoolToStr(Quorvel.DBSQLServerConnect('', '127.0.0.1', '', '', 'db', 1)));\n"
      "QuorvelLog(Quorvel.DBLastError); QuorvelLog(Quorvel.GlobalResult);")));
  EXPECT_EQ(r.Error, QString());
  ASSERT_EQ(r.Log.size(), 4);
  EXPECT_EQ(r.Log[0], QStringLiteral("SQL Server baglantisi acik degil. Once baglanti acilmali."));
  ASSERT_NE(QvLocalDatabases::SQLServerQuery(G()), nullptr);  // made with the connection
  EXPECT_FALSE(QvLocalDatabases::SQLServerQuery(G())->Active());
  EXPECT_EQ(r.Log[1], QStringLiteral("False"));
  EXPECT_TRUE(r.Log[2].contains(QStringLiteral("Windows authentication"))) << r.Log[2].toStdString();
  EXPECT_EQ(r.Log[3], r.Log[2]);
}

TEST_F(SQLServerMembers, TlsConnectReuseAndReconnect) {
  Certificates certs;
  ASSERT_TRUE(certs.Ok);
  // Has to be set before the connect: Encrypt defaults to True, so the peer's certificate is
  // verified, and this file supplies the CA that signed it.
  qputenv("QUORVEL_CA_BUNDLE", certs.Path("ca.pem").toLocal8Bit());
  Peer peer({"--tls-cert", certs.Path("server.pem"), "--tls-key", certs.Path("server.key"), "--password", "Secret#1"});
  ASSERT_GT(peer.Port(), 0);
  // arg fills the lowest marker first, so the port replaces %1 and leaves %2 for the password,
  // which later arg calls supply.
  const QString connect = QStringLiteral("BoolToStr(Quorvel.DBSQLServerConnect('', '127.0.0.1', 'sa', '%2', 'db', %1))")
                              .arg(peer.Port());
  // One arg call fills both %1 markers, so the script connects twice with equal settings. This Pas
  // takes no variables, so replace puts the var line in front of begin.
  TQvScriptOutcome r = QvRunScriptUnit(Pas(QStringLiteral(
      "QuorvelLog(%1);\n"
      "Q := Quorvel.DBSQLServerQueryWith('select 7 as n'); QuorvelLog(IntToStr(Q.FieldByName('n').AsInteger) + BoolToStr(Q.Found)); Q.Free;\n"
      "QuorvelLog(%1);\n"
      "if Quorvel.DBSQLServerQuery.Connection = Quorvel.DBSQLServerConnection then QuorvelLog('bound');").arg(connect.arg(QStringLiteral("Secret#1")))).replace(QStringLiteral("begin"), QStringLiteral("var Q: TqvSQLQuery;\nbegin")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"True", "7True", "True", "bound"}));
  // Two connects but one login: the second finds the connection open with equal settings and
  // returns True at once.
  EXPECT_EQ(peer.Count("LOGIN7 tls"), 1);
  // Another password makes the settings differ, so a new login is attempted. The peer expects
  // "Secret#1" and refuses it, which brings the total count to 2.
  r = QvRunScriptUnit(Pas(QStringLiteral("QuorvelLog(%1); QuorvelLog(Quorvel.DBLastError);")
                              .arg(connect.arg(QStringLiteral("Other#2")))));
  EXPECT_EQ(r.Error, QString());
  ASSERT_EQ(r.Log.size(), 2);
  EXPECT_EQ(r.Log[0], QStringLiteral("False"));
  EXPECT_FALSE(r.Log[1].contains(QStringLiteral("Other#2")));
  EXPECT_EQ(peer.Count("LOGIN7 tls"), 2);
}

TEST_F(SQLServerMembers, SilentPeerTimesOutWhileTheUiRuns) {
  Peer peer({"--silent"});
  ASSERT_GT(peer.Port(), 0);
  int ticks = 0;
  QStringList nested;
  QTimer timer;
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // The fifth tick comes about 0.5 s in, while the outer connect is still waiting and running
    // events. The nested call must be refused, and its error is read at once because the outer
    // call later stores its own. The operands of << are evaluated from left to right, so the
    // connect runs before FDBLastError is read.
    if (++ticks == 5)
      nested << QString::number(QvLocalDatabases::SQLServerConnect(G(), QString(), QStringLiteral("127.0.0.1"),
                                                                   QStringLiteral("sa"), QStringLiteral("x"),
                                                                   QStringLiteral("db"), peer.Port(), {}, {}))
             << G().FDBLastError;
  });
  timer.start();
  QElapsedTimer clock;
  clock.start();
  // Asking for the connection creates it ahead of the connect, which leaves room to set its
  // options first.
  TqvSQLServerConnection* c = QvLocalDatabases::SQLServerConnection(G());
  c->SetEncrypt(false);  // the silent peer never gets as far as the handshake
  c->SetConnectionTimeout(1);
  const bool ok = QvLocalDatabases::SQLServerConnect(G(), QString(), QStringLiteral("127.0.0.1"), QStringLiteral("sa"),
                                                     QStringLiteral("x"), QStringLiteral("db"), peer.Port(), {}, {});
  timer.stop();
  EXPECT_FALSE(ok);
  // The longest wait is the 1 s login time-out plus 5 s of grace, so 7 s leaves a second to spare.
  EXPECT_LT(clock.elapsed(), 7000);
  EXPECT_FALSE(G().FDBLastError.isEmpty());
  EXPECT_EQ(G().FDBLastError, G().FGlobalResult);
  // At 100 ms a tick, 30 ticks show that events were handled for about 3 s of the wait.
  EXPECT_GE(ticks, 30);
  EXPECT_EQ(nested, (QStringList{"0", "DBSQLServerConnect: bağlantı denemesi zaten sürüyor."}));
}

TEST_F(SQLServerMembers, AnAttemptPastItsDeadlineIsNotFinishedInTimeAndItsLateOutcomeDropped) {
  Peer peer({"--silent"});
  ASSERT_GT(peer.Port(), 0);
  // The connect's login time-out is 5 s; with a grace of -4.5 s the wait gives up after 0.5 s
  // while the attempt goes on.
  QvLocalDatabases::SetSQLServerConnectGraceMs(-4500);
  // The grace outlives the test, and a failed ASSERT returns early, so a destructor puts the 5000
  // ms back on each way out.
  struct RestoreGrace {
    ~RestoreGrace() { QvLocalDatabases::SetSQLServerConnectGraceMs(5000); }
  } restore;
  TqvSQLServerConnection* c = QvLocalDatabases::SQLServerConnection(G());
  c->SetEncrypt(false);
  auto connect = [&] {
    return QvLocalDatabases::SQLServerConnect(G(), QString(), QStringLiteral("127.0.0.1"), QStringLiteral("sa"),
                                              QStringLiteral("x"), QStringLiteral("db"), peer.Port(), {}, {});
  };
  const QString late = QStringLiteral("DBSQLServerConnect: bağlantı denemesi zamanında bitmedi.");
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(connect());
  // The bound lies below the 5 s login time-out, so passing it shows that the shortened wait ended
  // the call, not the attempt's own time-out.
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_EQ(G().FDBLastError, late);
  EXPECT_EQ(G().FGlobalResult, late);
  // The attempt still runs: another connect is refused as in progress.
  EXPECT_FALSE(connect());
  EXPECT_EQ(G().FDBLastError, QStringLiteral("DBSQLServerConnect: bağlantı denemesi zaten sürüyor."));
  // Once it has ended on its own, its outcome (the data layer's time-out) is dropped: the next
  // connect starts afresh and reports its own result.
  while (c->Connecting() && clock.elapsed() < 15000) QThread::msleep(25);
  ASSERT_FALSE(c->Connecting());
  // The silent peer makes this connect give up after 0.5 s as well. Getting the late message
  // instead of the one about a running attempt shows that the finished attempt no longer blocks a
  // new one.
  EXPECT_FALSE(connect());
  EXPECT_EQ(G().FDBLastError, late);
  EXPECT_FALSE(c->Connected());
}

TEST_F(SQLServerMembers, ResetDuringAPendingConnect) {
  Peer peer({"--silent"});
  ASSERT_GT(peer.Port(), 0);
  bool resetDone = false;
  // The test runs no event loop of its own, so this timer can fire only inside the wait of the
  // connect below. The state is thus reset while that call is still on the stack, and the call
  // must nevertheless return, with False.
  QTimer::singleShot(150, [&] {
    TQvSystemGlobals::ResetProjectState();
    resetDone = true;
  });
  const bool ok = QvLocalDatabases::SQLServerConnect(G(), QString(), QStringLiteral("127.0.0.1"), QStringLiteral("sa"),
                                                     QStringLiteral("x"), QStringLiteral("db"), peer.Port(), {}, {});
  EXPECT_FALSE(ok);
  EXPECT_TRUE(resetDone);
}

}  // namespace
