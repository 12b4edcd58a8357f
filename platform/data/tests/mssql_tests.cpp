// SQL Server through TUniConnection and TUniQuery, against the TDS peer on 127.0.0.1.
#include "platform/data/mssql/mssqlconnection.h"
#include "platform/data/mssql/mssqlquery.h"
#include "platform/data/mssql/mssqltypes.h"
#include "platform/rtl/testing/qstring_printer.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The peer process: started with its options, stopped at the end.
class Peer {
public:
  // Drives the SQL Server connection and query classes end to end against a small peer process
  // that speaks the TDS protocol, besides checking the column type map and the server address
  // parser directly. A peer starts with the options a test needs, announces its port on standard
  // output and records what it receives; the port stays 0 if that fails, so tests check it first.
  // Configure then fills in a connection, and a test may override its options before connecting.
  // The results are checked on both sides: values and error texts from the client, and the peer's
  // log for what really went over the wire.
  explicit Peer(const QStringList& options = {}) {
    // Keeps error output out of the stream that is searched for the port.
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start("/usr/bin/python3", QStringList{QStringLiteral(QV_DATA_PEER_DIR "/tds/tds_peer.py")} + options);
    if (!FProcess.waitForStarted(5000)) return;
    // Output can arrive in pieces, so reading goes on until the port line is complete with its
    // line feed; a part such as "PORT 14" must not be taken for the whole number. Five seconds
    // without output end the loop.
    while (FPort == 0 && FProcess.waitForReadyRead(5000)) {
      FLog += FProcess.readAllStandardOutput();
      int at = FLog.indexOf("PORT ");
      int end = FLog.indexOf('\n', at);
      if (at >= 0 && end > at) FPort = FLog.mid(at + 5, end - at - 5).toInt();
    }
  }
  ~Peer() {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  int Port() const { return FPort; }
  // Waits up to 100 ms for more output and returns everything since the start, so a later call
  // still contains the earlier lines. A check that something is absent must therefore come before
  // the step that would log it.
  QByteArray Log() {
    FProcess.waitForReadyRead(100);
    FLog += FProcess.readAllStandardOutput();
    return FLog;
  }

private:
  QProcess FProcess;
  QByteArray FLog;
  // Stays 0 until the peer has announced a port.
  int FPort = 0;
};

// Sets the options for a plain connection. Tests that need other values must set them after this
// call, or it would overwrite them.
void Configure(TUniConnection& c, int port, const QString& password = QStringLiteral("Secret#1")) {
  c.SetServer(QStringLiteral("127.0.0.1,%1").arg(port));
  c.SetUsername("sa");
  c.SetPassword(password);
  c.SpecificOptions().SetValues("Encrypt", "False");  // the peer speaks plain TDS only
  c.SpecificOptions().SetValues("ConnectionTimeout", "5");
}

// Returns the text of the raised Exception, or a marker when f ends without one.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

// A port on 127.0.0.1 that nothing listens on (bound, then released).
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back. The socket never
  // listens.
  a.sin_port = 0;
  socklen_t len = sizeof(a);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

}  // namespace

TEST(MSSQLTypes, ColumnsMapPlainly) {
  struct Case {
    int dbType, length;
    TFieldType type;
    int size;
  };
  // Lengths are in bytes. Text columns get a quarter of them as their size in characters: 200
  // gives 50 and 40 gives 10. The largest length, 2147483647, makes the same type code a memo
  // without a size. A GUID needs 38 characters: 32 digits, 4 hyphens and 2 braces.
  const Case cases[] = {
      {56, 4, ftInteger, 0},  {52, 2, ftSmallint, 0},   {48, 1, ftByte, 0},         {127, 8, ftLargeint, 0},
      {50, 1, ftBoolean, 0},  {62, 8, ftFloat, 0},      {59, 4, ftSingle, 0},       {106, 17, ftFMTBcd, 0},
      {108, 17, ftFMTBcd, 0}, {60, 8, ftCurrency, 0},   {61, 8, ftDateTime, 0},     {42, 16, ftDateTime, 0},
      {40, 16, ftDate, 0},    {41, 16, ftTime, 0},      {36, 16, ftGuid, 38},       {47, 200, ftWideString, 50},
      {39, 40, ftWideString, 10}, {47, 2147483647, ftWideMemo, 0}, {99, 0, ftWideMemo, 0}, {45, 50, ftBlob, 0},
      {37, 50, ftBlob, 0},    {34, 0, ftBlob, 0},
  };
  for (const Case& c : cases) {
    TMSSQLColumnType t = MapMSSQLColumn(c.dbType, c.length);
    EXPECT_EQ(t.Type, c.type) << c.dbType;
    EXPECT_EQ(t.Size, c.size) << c.dbType;
  }
}

TEST(MSSQLServer, AddressesAndRefusedOptions) {
  struct Case {
    const char* server;
    int port;
    const char* host;
    int expectPort;
    const char* instance;
  };
  // A port in the text wins, then the separate port argument, then 1433. The "tcp:" prefix and
  // blanks after the comma are dropped, and an instance name is split off at the backslash without
  // changing the port.
  const Case ok[] = {{"db1", 0, "db1", 1433, ""},          {"db1,1500", 0, "db1", 1500, ""},
                     {"tcp:db1, 1501", 0, "db1", 1501, ""}, {"db1\\SQLEXPRESS", 0, "db1", 1433, "SQLEXPRESS"},
                     {"db1", 1600, "db1", 1600, ""},        {"(local)", 0, "localhost", 1433, ""}};
  for (const Case& c : ok) {
    TMSSQLAddress a = ParseMSSQLServer(c.server, c.port);
    EXPECT_EQ(a.Host, c.host) << c.server;
    EXPECT_EQ(a.Port, c.expectPort) << c.server;
    EXPECT_EQ(a.Instance, c.instance) << c.server;
  }
  EXPECT_EQ(MessageOf([] { ParseMSSQLServer("np:\\\\.\\pipe\\sql", 0); }),
            "SQL Server: named pipes and shared memory are not available here");
  EXPECT_EQ(MessageOf([] { ParseMSSQLServer("lpc:db1", 0); }),
            "SQL Server: named pipes and shared memory are not available here");
  EXPECT_THROW(ParseMSSQLServer("db1\n\tport = 1", 0), EMSSQLError);  // no configuration injection
  // Port numbers end at 65535.
  EXPECT_THROW(ParseMSSQLServer("db1,99999", 0), EMSSQLError);

  TUniConnection c;
  c.SetServer("127.0.0.1");
  // Refused by Connect itself, so no peer is needed here.
  c.SpecificOptions().SetValues("Authentication", "auWindows");
  EXPECT_EQ(MessageOf([&] { c.Connect(); }),
            "SQL Server: Windows authentication is not available here; give a user name and password");
}

TEST(MSSQLServer, LoginBatchesParametersAndErrors) {
  Peer peer;
  ASSERT_GT(peer.Port(), 0);
  TUniConnection c;
  Configure(c, peer.Port());
  c.SpecificOptions().SetValues("ApplicationName", "QvTests");
  c.Connect();
  EXPECT_TRUE(c.Connected());
  // The result adds up the rows of the whole batch: two inserts of one row each, and nothing for
  // creating the table.
  EXPECT_EQ(c.ExecSQL("create table t (id integer, name text); insert into t values (1, 'a'); insert into t values (2, 'b')"), 2);

  TUniQuery q;
  q.SetConnection(&c);
  q.SQL().SetText("select id, name from t where name = :name or id = :id order by id");
  q.ParamByName("name")->SetAsString("it's");  // a quote is data
  q.ParamByName("id")->SetAsInteger(2);
  // Each :name marker is rewritten to @name and the statement goes out through sp_executesql, with
  // the values kept apart from the SQL text.
  EXPECT_TRUE(q.BatchText().startsWith("EXEC sp_executesql N'select id, name from t where name = @name or id = @id"));
  q.Open();
  // No row is called "it's", so only the condition on id matches.
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("id")->AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("name")->AsString(), "b");
  EXPECT_EQ(q.FieldByName("name")->DataType(), ftWideString);
  // Query results cannot be edited, even though the class shares the editing calls of the dataset.
  EXPECT_EQ(MessageOf([&] { q.Edit(); }), "Cannot modify a read-only dataset");
  q.Close();

  q.SQL().SetText("insert into t values (:id, :name)");
  q.ParamByName("id")->SetAsInteger(3);
  // This value would end the statement if it were pasted into the SQL. Reading it back unchanged
  // below shows that it was only stored and that the table still exists.
  q.ParamByName("name")->SetAsString("x'); drop table t; --");
  q.ExecSQL();
  EXPECT_EQ(q.RowsAffected(), 1);
  q.SQL().SetText("select name from t where id = 3");
  // Returns true when the statement produced a result set, which is then open, and false for a
  // statement without one, such as the delete below.
  EXPECT_TRUE(q.OpenOrExecute());
  EXPECT_EQ(q.FieldByName("name")->AsString(), "x'); drop table t; --");
  q.SQL().SetText("delete from t where id = 3");
  EXPECT_FALSE(q.OpenOrExecute());

  q.SQL().SetText("select * from nope");
  try {
    q.Open();
    FAIL();
  } catch (const EMSSQLError& e) {
    EXPECT_EQ(e.Message(), "no such table: nope");  // the server's text, unchanged
    EXPECT_EQ(e.Number, 208);
    EXPECT_EQ(e.Severity, 16);
    EXPECT_EQ(e.Line, 1);
  }
  q.SQL().SetText("select 1 as one");
  q.Open();  // the connection still works after an error
  EXPECT_EQ(q.FieldByName("one")->AsInteger(), 1);
  q.Close();

  // A parameter that was never assigned raises by name instead of being sent as null.
  q.SQL().SetText("select :never as x");
  EXPECT_EQ(MessageOf([&] { q.Open(); }), "Parameter 'never' has no value");

  c.Disconnect();
  EXPECT_FALSE(c.Connected());
  QByteArray log = peer.Log();
  // The first query bound name and id, so the peer must have seen two parameters with the call.
  EXPECT_TRUE(log.contains("SP_EXECUTESQL 2 parameters"));
  EXPECT_TRUE(log.contains("LOGIN user=sa app=QvTests"));
  EXPECT_FALSE(log.contains("Secret#1"));  // the peer never logs passwords
}

TEST(MSSQLServer, TypesSampleAndNulls) {
  Peer peer;
  ASSERT_GT(peer.Port(), 0);
  TUniConnection c;
  Configure(c, peer.Port());
  TUniQuery q;
  q.SetConnection(&c);
  // The peer answers this text with two rows: one with a value for each type, then one with only
  // nulls. Open also makes the connection, as Connect is not called here.
  q.SQL().SetText("types_sample");
  q.Open();
  struct Expect {
    const char* field;
    TFieldType type;
    const char* text;
  };
  // The last literal is split because a hexadecimal escape takes as many hex digits as follow:
  // without the gap, the "a" of "ay" would become part of the escape.
  const Expect expect[] = {
      {"i", ftInteger, "7"},
      {"si", ftSmallint, "-2"},
      {"ti", ftByte, "200"},
      {"bi", ftLargeint, "1099511627776"},
      {"b", ftBoolean, "True"},
      {"f", ftFloat, "1.5"},
      {"r", ftSingle, "0.25"},
      {"d", ftFMTBcd, "123.4567"},
      {"dt", ftDateTime, "01.03.2024 10:20:30"},
      {"dd", ftDate, "01.03.2024"},
      {"g", ftGuid, "{03020100-0504-0706-0809-0A0B0C0D0E0F}"},
      {"nv", ftWideString, "\xC3\xA7" "ay"},
  };
  for (const Expect& e : expect) {
    TField* f = q.FieldByName(e.field);
    EXPECT_EQ(f->DataType(), e.type) << e.field;
    EXPECT_EQ(f->AsString(), QString::fromUtf8(e.text)) << e.field;
  }
  EXPECT_EQ(q.FieldByName("nm")->DataType(), ftWideMemo);
  // Long text must arrive in full, not cut off at a buffer limit.
  EXPECT_EQ(q.FieldByName("nm")->AsString().size(), 5000);
  auto* blob = dynamic_cast<TBlobField*>(q.FieldByName("vb"));
  ASSERT_NE(blob, nullptr);
  // The explicit length keeps the leading zero byte in the expected data.
  EXPECT_EQ(blob->AsBytes(), QByteArray("\x00\xff", 2));
  q.Next();
  for (int i = 0; i < q.FieldCount(); ++i) EXPECT_TRUE(q.Fields(i)->IsNull()) << i;
}

TEST(MSSQLServer, FreeTdsToolLogsInToThePeer) {
  Peer peer;
  ASSERT_GT(peer.Port(), 0);
  // Uses the command-line client of FreeTDS instead of the classes under test, so a failure here
  // points to the peer or the installation and not to the connection code.
  QProcess tsql;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TDSVER", "7.4");
  tsql.setProcessEnvironment(env);
  // The checks look for texts without regard to which output stream carried them.
  tsql.setProcessChannelMode(QProcess::MergedChannels);
  tsql.start("tsql", {"-H", "127.0.0.1", "-p", QString::number(peer.Port()), "-U", "sa", "-P", "Secret#1"});
  ASSERT_TRUE(tsql.waitForStarted(5000));
  tsql.write("select 'peer' as who\ngo\nexit\n");
  // Ends the input, so the tool cannot sit waiting for more commands.
  tsql.closeWriteChannel();
  ASSERT_TRUE(tsql.waitForFinished(15000));
  QByteArray out = tsql.readAll();
  EXPECT_TRUE(out.contains("peer")) << out.toStdString();
  EXPECT_TRUE(out.contains("(1 row affected)")) << out.toStdString();
}

TEST(MSSQLServer, BadPasswordGetsTheServerError) {
  Peer peer;
  ASSERT_GT(peer.Port(), 0);
  TUniConnection c;
  Configure(c, peer.Port(), "wrong");
  try {
    c.Connect();
    FAIL();
  } catch (const EMSSQLError& e) {
    // The message is the server's own, without the "SQL Server:" prefix that the client's errors
    // carry.
    EXPECT_EQ(e.Message(), "Login failed for user 'sa'.");
    EXPECT_EQ(e.Number, 18456);
  }
  EXPECT_FALSE(c.Connected());
}

TEST(MSSQLServer, ClosedPortFailsFast) {
  TUniConnection c;
  const int port = ClosedPort();
  Configure(c, port);
  QElapsedTimer t;
  t.start();
  QString msg = MessageOf([&] { c.Connect(); });
  // The refusal must be reported at once and not after the connection timeout of 5 s.
  EXPECT_LT(t.elapsed(), 1000);
  // The rest of the message comes after this prefix and is left open, so only the beginning is
  // compared.
  EXPECT_TRUE(msg.startsWith(QStringLiteral("SQL Server: cannot connect to 127.0.0.1:%1: ").arg(port))) << msg.toStdString();
}

TEST(MSSQLServer, SilentServerTimesOutTheLogin) {
  Peer peer({"--silent"});
  ASSERT_GT(peer.Port(), 0);
  TUniConnection c;
  Configure(c, peer.Port());
  // Replaces the 5 s from Configure. The elapsed time must lie around these 2 s: the lower limit
  // leaves 100 ms for timer inaccuracy, the upper one 1.5 s for a slow machine.
  c.SpecificOptions().SetValues("ConnectionTimeout", "2");
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(MessageOf([&] { c.Connect(); }), "SQL Server: login timed out after 2 s");
  EXPECT_GE(t.elapsed(), 1900);
  EXPECT_LT(t.elapsed(), 3500);
}

TEST(MSSQLServer, QueryTimeoutLeavesTheConnectionUsable) {
  Peer peer;
  ASSERT_GT(peer.Port(), 0);
  TUniConnection c;
  Configure(c, peer.Port());
  c.SpecificOptions().SetValues("CommandTimeout", "1");
  c.Connect();
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(MessageOf([&] { c.ExecSQL("waitfor delay '00:00:05'"); }), "SQL Server: query timed out after 1 s");
  // Less than the 5 s of the statement, so the call did not just wait until the server had
  // finished.
  EXPECT_LT(t.elapsed(), 4000);
  TUniQuery q;
  q.SetConnection(&c);
  q.SQL().SetText("select 42 as n");
  q.Open();
  EXPECT_EQ(q.FieldByName("n")->AsInteger(), 42);
  // The client cancels with a TDS attention message instead of dropping the connection, which is
  // why the query above could run without a new login.
  EXPECT_TRUE(peer.Log().contains("ATTENTION"));
}

TEST(MSSQLServer, DroppedConnectionThenReconnect) {
  // The inserts return no rows and pass unharmed; the select over three rows is cut off after the
  // first.
  Peer peer({"--drop-after-rows", "1"});
  ASSERT_GT(peer.Port(), 0);
  TUniConnection c;
  Configure(c, peer.Port());
  c.ExecSQL("create table t (a integer); insert into t values (1); insert into t values (2); insert into t values (3)");
  TUniQuery q;
  q.SetConnection(&c);
  q.SQL().SetText("select a from t");
  EXPECT_EQ(MessageOf([&] { q.Open(); }), "SQL Server: connection lost");
  EXPECT_FALSE(c.Connected());
  // The row that did arrive is not offered as a partial result: the query stays closed.
  EXPECT_FALSE(q.Active());
  // The same connection object can log in again after a loss.
  c.Connect();
  EXPECT_EQ(c.ExecSQL("create table u (a integer); insert into u values (1)"), 1);
}

TEST(MSSQLServer, EncryptionRequiredByDefault) {
  Peer peer;
  ASSERT_GT(peer.Port(), 0);
  TUniConnection c;
  Configure(c, peer.Port());
  c.SpecificOptions().SetValues("Encrypt", "");  // not set: required
  QString msg = MessageOf([&] { c.Connect(); });
  EXPECT_TRUE(msg.startsWith("SQL Server: the server does not support encryption")) << msg.toStdString();
  EXPECT_TRUE(msg.contains("Encrypt")) << msg.toStdString();
  QByteArray log = peer.Log();
  // The attempt ended after the opening negotiation. Without a LOGIN7 message, the user name and
  // password were never sent.
  EXPECT_TRUE(log.contains("PRELOGIN"));
  EXPECT_FALSE(log.contains("LOGIN7"));
}

// The library looks for freetds.conf in $FREETDS/etc, then in the user's home, then in the
// system folder, each only when the file before it lacks the server asked for. A file on that
// path saying "tds version = 5.0" (and a wrong port) must change nothing: ours is found first.
TEST(MSSQLServer, OtherConfigurationFilesDoNotApply) {
  Peer peer;
  ASSERT_GT(peer.Port(), 0);
  QTemporaryDir root;
  QDir(root.path()).mkpath("etc");
  {
    // The inner block closes the file, so its contents are on disk before the library looks for
    // them.
    QFile f(root.filePath("etc/freetds.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[global]\n\ttds version = 5.0\n\tport = 1\n\tencryption = require\n[qv1]\n\thost = 192.0.2.1\n");
  }
  // The null value of an unset variable is kept apart from an empty one, so the old state can be
  // restored exactly.
  const QByteArray oldFreetds = qgetenv("FREETDS");
  qputenv("FREETDS", root.path().toLocal8Bit());
  TUniConnection c;
  Configure(c, peer.Port());
  // Catching the error here lets the environment be restored before anything is checked, so a
  // failure cannot affect later tests.
  QString msg = MessageOf([&] { c.Connect(); });
  if (oldFreetds.isNull()) qunsetenv("FREETDS");
  else qputenv("FREETDS", oldFreetds);
  EXPECT_EQ(msg, "<no error>");
  EXPECT_TRUE(c.Connected());
  EXPECT_EQ(c.ExecSQL("create table t (a integer); insert into t values (1)"), 1);
}

TEST(MSSQLServer, CallsDuringAWorkerConnectAreBusy) {
  Peer peer({"--silent"});
  ASSERT_GT(peer.Port(), 0);
  TUniConnection c;
  Configure(c, peer.Port());
  c.SpecificOptions().SetValues("ConnectionTimeout", "1");
  // Returns while a worker thread is still logging in. The silent peer keeps that login pending
  // for the whole second, which gives the calls below time to meet a busy connection.
  c.BeginConnect();
  EXPECT_TRUE(c.Connecting());
  EXPECT_EQ(MessageOf([&] { c.Disconnect(); }), "SQL Server connection is busy");
  EXPECT_EQ(MessageOf([&] { c.ExecSQL("select 1"); }), "SQL Server connection is busy");
  // An error from the worker reaches the caller here, with the same text as in a direct Connect.
  EXPECT_EQ(MessageOf([&] { c.WaitForConnect(); }), "SQL Server: login timed out after 1 s");
  EXPECT_FALSE(c.Connecting());

  // Freed while connecting: the destructor waits for the worker.
  auto* d = new TUniConnection();
  Configure(*d, peer.Port());
  d->SpecificOptions().SetValues("ConnectionTimeout", "1");
  d->BeginConnect();
  delete d;
}

namespace {

// A throw-away CA and a server certificate for 127.0.0.1 signed by it.
struct TestCertificates {
  // Holds all keys and certificates and removes them with this object, so it must exist for as
  // long as their paths are in use.
  QTemporaryDir dir;
  // True only if the extension file and all three openssl steps succeeded.
  bool ok = false;
  TestCertificates() {
    // Counts as success only if the program ended within 30 s with exit code 0; a program that
    // cannot be started also gives false.
    auto run = [&](const QStringList& args) {
      QProcess p;
      p.setWorkingDirectory(dir.path());
      p.start("openssl", args);
      return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    // The address is listed as a subject alternative name, so the certificate matches a client
    // that connects by IP.
    QFile ext(dir.filePath("ext.cnf"));
    ok = ext.open(QIODevice::WriteOnly) && ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") > 0;
    // Writes out the buffered text before openssl reads the file.
    ext.close();
    // Each step needs the files of the one before: first the CA with its key, then the server's
    // key and request, then the request signed by the CA. The chain stops at the first failure.
    ok = ok &&
         run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
              "-subj", "/CN=Quorvel test CA"}) &&
         run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
              "/CN=127.0.0.1"}) &&
         run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
              "server.pem", "-days", "2", "-extfile", "ext.cnf"});
  }
  QString Path(const char* name) const { return dir.filePath(name); }
};

// Sets or clears an environment variable for one scope.
struct ScopedEnv {
  // The old value and whether there was one are saved by the initialisers, before the body changes
  // anything. A null value removes the variable, while an empty one sets it to empty.
  ScopedEnv(const char* name, const QByteArray& value) : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name)) {
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
  }
  ~ScopedEnv() {
    if (FHad) qputenv(FName, FOld);
    else qunsetenv(FName);
  }
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* FName;
  QByteArray FOld;
  // Tells a variable that was set to an empty text from one that was not set.
  bool FHad;
};

}  // namespace

TEST(MSSQLServer, TlsCertificateIsVerifiedUnlessTrusted) {
  TestCertificates certs;
  ASSERT_TRUE(certs.ok);
  Peer peer({"--tls-cert", certs.Path("server.pem"), "--tls-key", certs.Path("server.key")});
  ASSERT_GT(peer.Port(), 0);

  {
    // Removes any CA file named in the surrounding environment, so the issuer of the peer's
    // certificate is unknown in this block.
    ScopedEnv noBundle("QUORVEL_CA_BUNDLE", QByteArray());
    TUniConnection c;
    Configure(c, peer.Port());
    c.SpecificOptions().SetValues("Encrypt", "");  // required
    QString msg = MessageOf([&] { c.Connect(); });
    EXPECT_TRUE(msg.startsWith("SQL Server: the server certificate is not trusted: unable to get local issuer certificate"))
        << msg.toStdString();
    EXPECT_TRUE(msg.contains("TrustServerCertificate")) << msg.toStdString();
    EXPECT_FALSE(c.Connected());
    // Must be checked before the next connect, since the log keeps growing. No login message means
    // that the password was not sent to the unverified server.
    EXPECT_FALSE(peer.Log().contains("LOGIN7"));

    // Accepts the certificate without verification; the log check at the end shows that the
    // traffic is still encrypted.
    c.SpecificOptions().SetValues("TrustServerCertificate", "True");
    c.Connect();
    EXPECT_EQ(c.ExecSQL("create table t (a integer); insert into t values (1)"), 1);
  }
  {
    // Names the test CA for this block only, so the certificate verifies without the trust option.
    ScopedEnv bundle("QUORVEL_CA_BUNDLE", certs.Path("ca.pem").toLocal8Bit());
    TUniConnection c;
    Configure(c, peer.Port());
    c.SpecificOptions().SetValues("Encrypt", "True");
    c.Connect();  // verified against the named CA
    TUniQuery q;
    q.SetConnection(&c);
    q.SQL().SetText("select 7 as n");
    q.Open();
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 7);
  }
  // Covers both successful connections: logins and statements went through TLS, and none went out
  // in plain form.
  QByteArray log = peer.Log();
  EXPECT_TRUE(log.contains("LOGIN7 tls"));
  EXPECT_TRUE(log.contains("BATCH tls"));
  EXPECT_FALSE(log.contains("LOGIN7 plain"));
  EXPECT_FALSE(log.contains("BATCH plain"));
}
