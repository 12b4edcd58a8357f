/*
 * Logs in to SQL Server through db-lib, runs batches and turns what the library reports into
 * exceptions. The library's handlers write server messages and client failures into a TMSSQLSink;
 * the calling code reads that sink after each step and decides what to raise. DoConnect does the
 * whole login, on the caller's thread or on the worker, and sets FProc last, so a failed login
 * leaves the connection closed. Execute carries all SQL, also for transactions and queries, and
 * drains each batch before it returns. Attached queries are not owned; they are closed when the
 * connection closes or is lost.
 */
#include "platform/data/mssql/mssqlconnection.h"

#include "platform/data/mssql/mssqlquery.h"
#include "platform/data/mssql/mssqltypes.h"
#include "platform/data/mssql/prelogin.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtGlobal>
#include <cstdlib>
#include <sybfront.h>
#include <sybdb.h>

namespace {

// db-lib keeps process-wide state (the login time-out, the handlers, the configuration file
// it reads): every change of it, and every login, happens under this lock.
std::mutex& DblibLock() {
  // A function-local static is built on first use, so the lock exists whichever thread connects
  // first.
  static std::mutex m;
  return m;
}

// The sink of the login running on this thread. While dbopen runs the process has no user data
// yet, so the handlers could not find a sink through it; being per thread, it never mixes with a
// login or query elsewhere.
thread_local TMSSQLSink* tConnectingSink = nullptr;

TMSSQLSink* SinkOf(DBPROCESS* proc) {
  if (proc) {
    if (auto* s = reinterpret_cast<TMSSQLSink*>(dbgetuserdata(proc))) return s;
  }
  // Null outside a login, so both handlers must cope with having no sink.
  return tConnectingSink;
}

int ErrorHandler(DBPROCESS* proc, int severity, int dberr, int oserr, char* dberrstr, char* oserrstr) {
  TMSSQLSink* sink = SinkOf(proc);
  // A query that times out the first time is cancelled and the connection kept (the library
  // sends an attention and waits for its answer); a second time-out, or one during the login,
  // gives the connection up.
  bool keep = false;
  // This must be decided before TimedOut is set below: the flag still tells whether an earlier
  // time-out was already seen. The first query time-out gives INT_TIMEOUT, the next one
  // INT_CANCEL.
  if (dberr == SYBETIME && sink && proc && tConnectingSink == nullptr && !sink->TimedOut) keep = true;
  if (sink) {
    if (dberr == SYBETIME) sink->TimedOut = true;
    TMSSQLMessage m;
    m.Number = dberr;
    m.Severity = severity;
    m.Text = QString::fromUtf8(dberrstr ? dberrstr : "");
    m.OsError = oserr;
    if (oserr > 0 && oserrstr) m.OsText = QString::fromUtf8(oserrstr);
    sink->Errors.append(m);
    // Dead is kept apart from the error list because TMSSQLSink::Clear leaves it set: a lost
    // connection stays lost until the next login brings a new sink.
    if (proc && DBDEAD(proc)) sink->Dead = true;
  }
  return keep ? INT_TIMEOUT : INT_CANCEL;
}

int MessageHandler(DBPROCESS* proc, DBINT msgno, int, int severity, char* msgtext, char*, char*, int line) {
  if (severity <= 10) return 0;  // information ("Changed database context to ...")
  // Errors are only collected here. Throwing from the handler would unwind through the C library,
  // so Execute and RaiseQueryFailure raise them later.
  if (TMSSQLSink* sink = SinkOf(proc)) {
    TMSSQLMessage m;
    m.Number = msgno;
    m.Severity = severity;
    m.Line = line;
    m.Text = QString::fromUtf8(msgtext ? msgtext : "");
    sink->Errors.append(m);
  }
  return 0;
}

// The caller must hold DblibLock, since the flag is a plain bool. It is set only after dbinit
// worked, so a failed start is tried again by the next connect.
void EnsureDblib() {
  static bool done = false;
  if (done) return;
  if (dbinit() == FAIL) throw EMSSQLError(QStringLiteral("SQL Server: the client library did not start"));
  dberrhandle(ErrorHandler);
  dbmsghandle(MessageHandler);
  done = true;
}

// A folder only this user can read, for the configuration files of the logins; removed when
// the process ends (each file goes right after its login).
QString PrivateConfigDir() {
  struct Folder {
    QString Path;
    Folder() {
      // mkdtemp replaces the six X characters in place, which is why the template is a writable
      // byte array. When it fails the path stays empty, and DoConnect raises an error for that.
      QByteArray templ = QDir::temp().filePath(QStringLiteral("qv-tds-XXXXXX")).toLocal8Bit();
      if (char* made = mkdtemp(templ.data())) Path = QString::fromLocal8Bit(made);
    }
    ~Folder() {
      if (!Path.isEmpty()) QDir().rmdir(Path);
    }
  };
  static Folder folder;
  return folder.Path;
}

bool OptionTrue(const QString& v) { return v.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }
bool OptionFalse(const QString& v) { return v.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0; }

// The environment variable wins and its path is not checked for existence; after it come two usual
// system locations. An empty answer means DoConnect writes no "ca file" line, while the host name
// check is still asked for.
QString SystemCaBundle() {
  QByteArray env = qgetenv("QUORVEL_CA_BUNDLE");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  for (const char* p : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"})
    if (QFile::exists(QString::fromLatin1(p))) return QString::fromLatin1(p);
  return QString();
}

}  // namespace

// Splits the Server text from the outside in: prefix, then port, then instance.
// "tcp:db1\SALES,1500" loses "tcp:", gives port 1500 from behind the comma, then instance SALES
// and host db1. A port in the text beats the `port` argument; with neither, the 1433 of
// TMSSQLAddress stays.
TMSSQLAddress ParseMSSQLServer(const QString& server, int port) {
  QString s = server.trimmed();
  if (s.startsWith(QLatin1String("np:"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("lpc:"), Qt::CaseInsensitive))
    throw EMSSQLError(QStringLiteral("SQL Server: named pipes and shared memory are not available here"));
  if (s.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) s = s.mid(4).trimmed();
  TMSSQLAddress a;
  // The port is cut off before the backslash is looked for, otherwise "SALES,1500" would be taken
  // as the instance name.
  int comma = s.indexOf(u',');
  if (comma >= 0) {
    bool ok = false;
    int p = s.mid(comma + 1).trimmed().toInt(&ok);
    if (!ok || p <= 0 || p > 65535) throw EMSSQLError(QStringLiteral("SQL Server: '%1' is not a valid server address").arg(server));
    a.Port = p;
    s = s.left(comma).trimmed();
  } else if (port > 0) {
    a.Port = port;
  }
  int slash = s.indexOf(u'\\');
  if (slash >= 0) {
    a.Instance = s.mid(slash + 1).trimmed();
    s = s.left(slash).trimmed();
  }
  // An empty host also covers a text such as "\SALES", which means an instance on this machine.
  if (s.isEmpty() || s == u'.' || s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0) s = QStringLiteral("localhost");
  // The names go into a configuration file: only plain host and instance characters pass.
  static const QRegularExpression hostRe(QStringLiteral("^[A-Za-z0-9._:-]+$"));
  // The star lets the empty instance through, which stands for an address by port.
  static const QRegularExpression instRe(QStringLiteral("^[A-Za-z0-9_$#-]*$"));
  if (!hostRe.match(s).hasMatch() || !instRe.match(a.Instance).hasMatch())
    throw EMSSQLError(QStringLiteral("SQL Server: '%1' is not a valid server address").arg(server));
  a.Host = s;
  return a;
}

TUniConnection::TUniConnection(TComponent* AOwner) : TComponent(AOwner), FSink(std::make_unique<TMSSQLSink>()) {}

TUniConnection::~TUniConnection() {
  BeginDestruction();
  // The worker uses this object's fields, so it has to end before anything is torn down. FBusy is
  // then cleared so that the CheckIdle in Disconnect passes.
  if (FWorker.joinable()) FWorker.join();
  FBusy = false;
  try {
    Disconnect();
  } catch (...) {
  }
  // A copy of the list is walked, so a query that detaches itself meanwhile does not disturb the
  // loop.
  for (TUniQuery* q : QList<TUniQuery*>(FQueries)) q->ConnectionFreed();
}

void TUniConnection::CheckIdle() const {
  if (FBusy.load()) throw EMSSQLError(QStringLiteral("SQL Server connection is busy"));
}

void TUniConnection::SetProviderName(const QString& v) {
  CheckIdle();
  FProviderName = v;
}

// FBusy is read first: while the worker runs, FProc is the worker's to write, and the clearing of
// FBusy makes the new value visible to other threads.
bool TUniConnection::Connected() const { return !FBusy.load() && FProc != nullptr; }

void TUniConnection::SetConnected(bool value) {
  if (value) Connect();
  else Disconnect();
}

// Only a whole number above zero counts: "30" gives 30, while "", "0", "-5" and "abc" give 15.
int TUniConnection::LoginTimeoutSeconds() const {
  bool ok = false;
  int v = Option("ConnectionTimeout").trimmed().toInt(&ok);
  return ok && v > 0 ? v : 15;
}

int TUniConnection::QueryTimeoutSeconds() const {
  bool ok = false;
  int v = Option("CommandTimeout").trimmed().toInt(&ok);
  return ok && v > 0 ? v : 300;
}

void TUniConnection::Connect() {
  CheckIdle();
  if (FProc) return;
  DoConnect();
}

// Returns at once. The outcome is fetched with WaitForConnect; a failure nobody fetched is dropped
// by the next BeginConnect.
void TUniConnection::BeginConnect() {
  CheckIdle();
  if (FProc) return;
  // A worker that has finished is still joinable, and assigning a new thread over a joinable one
  // ends the process.
  if (FWorker.joinable()) FWorker.join();
  FWorkerError = nullptr;
  // Set before the thread starts, so no other call can slip in between. The worker clears it as
  // its last step, after the error is stored.
  FBusy = true;
  FWorker = std::thread([this] {
    try {
      DoConnect();
    } catch (...) {
      // An exception leaving a thread function would end the process, so it is parked here for
      // WaitForConnect.
      FWorkerError = std::current_exception();
    }
    FBusy = false;
  });
}

void TUniConnection::WaitForConnect() {
  if (FWorker.joinable()) FWorker.join();
  std::exception_ptr e = FWorkerError;
  // Cleared before the rethrow, so one failure is reported once. Without a worker or an error the
  // method simply returns.
  FWorkerError = nullptr;
  if (e) std::rethrow_exception(e);
}

// Runs with FBusy set when the worker calls it, so it must not call CheckIdle or anything that
// does. The order is: refuse unsupported options, probe the server, write the configuration, log
// in under the lock, explain a failure, and only then take over the new process.
void TUniConnection::DoConnect() {
  if (!FProviderName.trimmed().isEmpty() && FProviderName.trimmed().compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) != 0)
    throw EMSSQLError(QStringLiteral("SQL Server: provider '%1' is not available here").arg(FProviderName));
  if (Option("Authentication").trimmed().compare(QLatin1String("auWindows"), Qt::CaseInsensitive) == 0)
    throw EMSSQLError(QStringLiteral("SQL Server: Windows authentication is not available here; give a user name and password"));
  const TMSSQLAddress address = ParseMSSQLServer(FServer, FPort);
  const QString where = address.Instance.isEmpty() ? QStringLiteral("%1:%2").arg(address.Host).arg(address.Port)
                                                   : QStringLiteral("%1\\%2").arg(address.Host, address.Instance);
  // Only the word False, in any case, allows a plain connection. A missing option or any other
  // text, such as "no" or "0", keeps encryption required; TrustServerCertificate likewise acts
  // only on True.
  const bool plainAllowed = OptionFalse(Option("Encrypt"));
  const bool trustAny = OptionTrue(Option("TrustServerCertificate"));
  const int loginTimeout = LoginTimeoutSeconds();

  // A look first: a refused, silent or unencrypted server fails here, before any login data.
  int serverEncryption = -1;
  // The probe needs a port. A named instance has none known here, so it goes without the probe and
  // serverEncryption stays -1, for unknown.
  if (address.Instance.isEmpty()) {
    TPreloginProbe probe = ProbePrelogin(address.Host, address.Port, loginTimeout);
    if (probe.TimedOut) throw EMSSQLError(QStringLiteral("SQL Server: login timed out after %1 s").arg(loginTimeout));
    if (!probe.Connected || probe.Encryption < 0)
      throw EMSSQLError(QStringLiteral("SQL Server: cannot connect to %1: %2")
                            .arg(where, probe.Error.isEmpty() ? QStringLiteral("no answer") : probe.Error));
    serverEncryption = probe.Encryption;
    if (!plainAllowed && serverEncryption == 2)
      throw EMSSQLError(QStringLiteral("SQL Server: the server does not support encryption (set the option Encrypt=False to allow a plain connection)"));
  }

  // The configuration this login reads, and nothing else.
  static std::atomic<int> serial{0};
  // The number grows with each login in the process, so logins running at the same time get their
  // own section and file: qv1 in qv1.conf, then qv2 in qv2.conf.
  const QString section = QStringLiteral("qv%1").arg(++serial);
  const QString confDir = PrivateConfigDir();
  if (confDir.isEmpty()) throw EMSSQLError(QStringLiteral("SQL Server: cannot create a private folder for the client settings"));
  const QString confPath = confDir + QStringLiteral("/%1.conf").arg(section);
  {
    QString conf = QStringLiteral("[%1]\n\thost = %2\n").arg(section, address.Host);
    // Host goes with either a port or an instance, never both: when an instance is named,
    // address.Port is not used.
    if (address.Instance.isEmpty()) conf += QStringLiteral("\tport = %1\n").arg(address.Port);
    else conf += QStringLiteral("\tinstance = %1\n").arg(address.Instance);
    conf += QStringLiteral("\ttds version = 7.4\n\tclient charset = UTF-8\n");
    conf += QStringLiteral("\tencryption = %1\n").arg(plainAllowed ? QStringLiteral("off") : QStringLiteral("require"));
    if (!plainAllowed && !trustAny) {
      QString ca = SystemCaBundle();
      if (!ca.isEmpty()) conf += QStringLiteral("\tca file = %1\n").arg(ca);
      conf += QStringLiteral("\tcheck certificate hostname = yes\n");
    }
    // The file object ends with this block, which closes the file and flushes it; dbopen reads it
    // by path further down.
    QFile f(confPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conf.toUtf8()) < 0)
      throw EMSSQLError(QStringLiteral("SQL Server: cannot write the client settings"));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  // Removes the file on each way out from here, by exception or return. The folder's own removal
  // at process end works only when it is empty.
  struct RemoveConf {
    QString path;
    ~RemoveConf() { QFile::remove(path); }
  } removeConf{confPath};

  // Warns once for each connection object, not once for each login.
  if (plainAllowed && !FWarnedPlain) {
    FWarnedPlain = true;
    qWarning("SQL Server: Encrypt=False: the connection to %s is not encrypted", qPrintable(where));
  }

  // A new sink for each login, so neither errors nor the Dead flag of an earlier connection reach
  // this one.
  auto sink = std::make_unique<TMSSQLSink>();
  DBPROCESS* proc = nullptr;
  {
    // Held until dbopen has returned, because the environment variables and the login time-out
    // belong to the whole process. Logins of different connections therefore run one after
    // another.
    std::lock_guard<std::mutex> lock(DblibLock());
    EnsureDblib();
    qputenv("FREETDSCONF", confPath.toLocal8Bit());
    qputenv("TDSVER", "7.4");
    dbsetlogintime(loginTimeout);
    LOGINREC* login = dblogin();
    if (!login) throw EMSSQLError(QStringLiteral("SQL Server: out of memory"));
    QByteArray user = FUsername.toUtf8(), password = FPassword.toUtf8();
    DBSETLUSER(login, user.constData());
    DBSETLPWD(login, password.constData());
    // Wipes the local UTF-8 bytes once the login record has been filled; FPassword itself stays
    // for later connects.
    password.fill('\0');
    QString app = Option("ApplicationName").trimmed();
    DBSETLAPP(login, (app.isEmpty() ? QStringLiteral("Quorvel") : app).toUtf8().constData());
    QString host = Option("WorkstationID").trimmed();
    DBSETLHOST(login, (host.isEmpty() ? QSysInfo::machineHostName() : host).toUtf8().constData());
    DBSETLCHARSET(login, "UTF-8");
    QString language = Option("Language").trimmed();
    if (!language.isEmpty()) DBSETLNATLANG(login, language.toUtf8().constData());
    bool okPacket = false;
    int packet = Option("PacketSize").trimmed().toInt(&okPacket);
    // A missing, unreadable or smaller size leaves the library's default: "8192" is passed on,
    // "400" is not.
    if (okPacket && packet >= 512) DBSETLPACKET(login, packet);
    if (!FDatabase.trimmed().isEmpty()) DBSETLDBNAME(login, FDatabase.trimmed().toUtf8().constData());
    DBSETLVERSION(login, DBVERSION_74);
    tConnectingSink = sink.get();
    // The server argument is the section name, not the host: the library looks it up in the file
    // FREETDSCONF names and takes host, port and encryption from there.
    proc = dbopen(login, section.toUtf8().constData());
    tConnectingSink = nullptr;
    dbloginfree(login);
    qunsetenv("FREETDSCONF");
  }
  // The causes are tried from the most exact to the vaguest: an error the server itself sent, a
  // time-out, then the system's or the library's text. Numbers from 20000 up are left out of the
  // first step because db-lib numbers its own failures there.
  if (!proc) {
    for (const TMSSQLMessage& m : sink->Errors)
      if (m.Number == 18456 || (m.Severity > 10 && m.Number < 20000 && m.Number > 0))
        throw EMSSQLError(m.Text, m.Number, m.Severity, m.Line);
    if (sink->TimedOut) throw EMSSQLError(QStringLiteral("SQL Server: login timed out after %1 s").arg(loginTimeout));
    QString reason;
    bool encryptionRefused = false;
    for (const TMSSQLMessage& m : sink->Errors) {
      // The library gives up after the pre-login, with no system error, when the server
      // cannot encrypt what we require.
      if (m.Number == SYBEFCON && m.OsError <= 0 && !plainAllowed) encryptionRefused = true;
      if (!m.OsText.isEmpty() && reason.isEmpty()) reason = m.OsText;
    }
    // Used only when no system error text came. The last entry is taken, and an ending such as "
    // (qv12)" is cut off, as it means nothing to the user.
    if (reason.isEmpty() && !sink->Errors.isEmpty()) {
      reason = sink->Errors.last().Text;
      reason.remove(QRegularExpression(QStringLiteral("\\s*\\(qv\\d+\\)$")));  // our section name
    }
    // The library's failure does not say why encryption did not come about, so the certificate is
    // checked separately to name the cause. This is done only where a certificate was to be
    // verified and a port is known; an empty answer falls through to the general error.
    if (encryptionRefused && serverEncryption != 2 && address.Instance.isEmpty() && !trustAny) {
      QString why = CheckServerCertificate(address.Host, address.Port, loginTimeout, SystemCaBundle());
      if (!why.isEmpty())
        throw EMSSQLError(QStringLiteral("SQL Server: the server certificate is not trusted: %1 (set the option TrustServerCertificate=True to accept it, or name its CA file in QUORVEL_CA_BUNDLE)").arg(why));
    }
    if (encryptionRefused && serverEncryption == 2)
      throw EMSSQLError(QStringLiteral("SQL Server: the server does not support encryption (set the option Encrypt=False to allow a plain connection)"));
    throw EMSSQLError(QStringLiteral("SQL Server: cannot connect to %1: %2").arg(where, reason.isEmpty() ? QStringLiteral("no answer") : reason));
  }
  FSink = std::move(sink);
  // The handlers find the sink through this pointer from now on. FSink owns it and must outlive
  // the process, which is why CloseProcess clears the pointer before closing.
  dbsetuserdata(proc, reinterpret_cast<BYTE*>(FSink.get()));
  // db-lib takes the option as text. It is read here once, so a changed CommandTimeout applies
  // from the next connect.
  QByteArray timeout = QByteArray::number(QueryTimeoutSeconds());
  dbsetopt(proc, DBSETTIME, timeout.constData(), 0);
  FProc = proc;
  FInTransaction = false;
}

// Does nothing when already closed, so callers need not know whether a failure has closed the
// process before them. Queries are left to the caller.
void TUniConnection::CloseProcess() {
  if (!FProc) return;
  dbsetuserdata(FProc, nullptr);
  dbclose(FProc);
  FProc = nullptr;
  FInTransaction = false;
}

void TUniConnection::Disconnect() {
  CheckIdle();
  if (!FProc) return;
  // Closed while the process still exists; the list is copied because closing may change it.
  for (TUniQuery* q : QList<TUniQuery*>(FQueries)) q->Close();
  if (FInTransaction && !DBDEAD(FProc)) {
    try {
      // @@TRANCOUNT is asked because SQL run through ExecSQL may have ended the transaction
      // without FInTransaction knowing. A failure is ignored: the server rolls back open work when
      // the connection closes.
      Execute(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"), nullptr);
    } catch (const Exception&) {
    }
  }
  CloseProcess();
}

// Always throws. A time-out on a living connection cancels the batch and keeps the connection; a
// dead process is closed along with the attached queries; otherwise the batch is cancelled and the
// best error found is raised: a server error first, then a client failure, then `fallback`.
void TUniConnection::RaiseQueryFailure(const QString& fallback) {
  TMSSQLSink& s = *FSink;
  if (s.TimedOut) {
    s.TimedOut = false;
    // A time-out that also killed the connection is not reported as a time-out but falls through
    // to "connection lost".
    if (FProc && !DBDEAD(FProc)) {
      dbcancel(FProc);
      throw EMSSQLError(QStringLiteral("SQL Server: query timed out after %1 s").arg(QueryTimeoutSeconds()));
    }
  }
  if (!FProc || DBDEAD(FProc) || s.Dead) {
    CloseProcess();
    for (TUniQuery* q : QList<TUniQuery*>(FQueries)) q->Close();
    throw EMSSQLError(QStringLiteral("SQL Server: connection lost"));
  }
  dbcancel(FProc);  // drop what is left of the batch, so the next call starts clean
  for (const TMSSQLMessage& m : s.Errors)
    if (m.Number > 0 && m.Number < 20000) throw EMSSQLError(m.Text, m.Number, m.Severity, m.Line);
  if (!s.Errors.isEmpty()) throw EMSSQLError(QStringLiteral("SQL Server: ") + s.Errors.first().Text);
  throw EMSSQLError(QStringLiteral("SQL Server: ") + fallback);
}

// Opens the connection first when it is closed. For a batch that updates 3 rows and then selects
// twice, the 3 is counted, the first select fills `result`, the second is read and thrown away,
// and 3 is returned.
int TUniConnection::Execute(const QString& sql, TMSSQLResult* result, bool* hadColumns) {
  CheckIdle();
  if (!FProc) Connect();
  // Errors of an earlier batch must not be taken for errors of this one.
  FSink->Clear();
  if (hadColumns) *hadColumns = false;
  QByteArray text = sql.toUtf8();
  if (dbcmd(FProc, text.constData()) == FAIL) RaiseQueryFailure(QStringLiteral("the command was not accepted"));
  if (dbsqlexec(FProc) == FAIL) {
    if (FProc && !DBDEAD(FProc)) dbcancel(FProc);
    RaiseQueryFailure(QStringLiteral("the command failed"));
  }
  int changed = 0;
  bool taken = false;
  RETCODE rc;
  // Each result has to be fetched to its end: db-lib refuses a new command while results of the
  // last one are pending.
  while ((rc = dbresults(FProc)) != NO_MORE_RESULTS) {
    if (rc == FAIL) {
      if (FSink->Dead || DBDEAD(FProc) || FSink->TimedOut) RaiseQueryFailure(QStringLiteral("the command failed"));
      continue;  // a failed statement of the batch; its error is in the sink
    }
    if (dbnumcols(FProc) > 0) {
      if (hadColumns) *hadColumns = true;
      if (result && !taken) {
        taken = true;
        if (!ReadMSSQLResult(FProc, *result) || FSink->Dead || DBDEAD(FProc) || FSink->TimedOut)
          RaiseQueryFailure(QStringLiteral("the result was cut off"));
      } else {
        RETCODE r;
        // Rows nobody asked for still have to be read off the connection.
        while ((r = dbnextrow(FProc)) != NO_MORE_ROWS)
          if (r == FAIL) RaiseQueryFailure(QStringLiteral("the result was cut off"));
      }
    } else if (DBCOUNT(FProc) > 0) {
      // Statements without a row count report a negative number, which the test above keeps out of
      // the sum.
      changed += DBCOUNT(FProc);
    }
  }
  if (FSink->Dead || DBDEAD(FProc) || FSink->TimedOut) RaiseQueryFailure(QStringLiteral("the command failed"));
  // A statement can fail while the rest of the batch runs on. Its error is raised only now, with
  // everything drained, so the connection is ready for the next call.
  for (const TMSSQLMessage& m : FSink->Errors)
    if (m.Number > 0 && m.Number < 20000) throw EMSSQLError(m.Text, m.Number, m.Severity, m.Line);
  return changed;
}

// The flag changes only after the server has accepted the statement, here as in Commit and
// Rollback; when Execute throws, it keeps its value unless the connection was lost, which resets
// it. It is a single flag, so nested transactions are not counted.
void TUniConnection::StartTransaction() {
  Execute(QStringLiteral("BEGIN TRANSACTION"), nullptr);
  FInTransaction = true;
}

void TUniConnection::Commit() {
  Execute(QStringLiteral("COMMIT TRANSACTION"), nullptr);
  FInTransaction = false;
}

void TUniConnection::Rollback() {
  Execute(QStringLiteral("ROLLBACK TRANSACTION"), nullptr);
  FInTransaction = false;
}

int TUniConnection::ExecSQL(const QString& sql) { return Execute(sql, nullptr); }

// Each query is listed once, however often it is attached.
void TUniConnection::AttachQuery(TUniQuery* q) {
  if (!FQueries.contains(q)) FQueries.append(q);
}

void TUniConnection::DetachQuery(TUniQuery* q) { FQueries.removeOne(q); }

QV_CLASS(TUniConnection, TComponent)
  .Factory(ComponentFactory<TUniConnection>())
  .Constructor("Create", [](TComponent* AOwner) { return new TUniConnection(AOwner); }).Params({"AOwner"})
  .Property("ProviderName", &TUniConnection::ProviderName, &TUniConnection::SetProviderName).Published()
  .Property("Server", &TUniConnection::Server, &TUniConnection::SetServer).Published()
  .Property("Port", &TUniConnection::Port, &TUniConnection::SetPort).Published().Default(0)
  .Property("Database", &TUniConnection::Database, &TUniConnection::SetDatabase).Published()
  .Property("Username", &TUniConnection::Username, &TUniConnection::SetUsername).Published()
  .Property("Password", &TUniConnection::Password, &TUniConnection::SetPassword).Published()
  .Property("LoginPrompt", &TUniConnection::LoginPrompt, &TUniConnection::SetLoginPrompt).Published()
  .Property("Connected", &TUniConnection::Connected, &TUniConnection::SetConnected).Published().Default(false)
  .Property("InTransaction", &TUniConnection::InTransaction)
  .Method("Connect", &TUniConnection::Connect)
  .Method("Disconnect", &TUniConnection::Disconnect)
  .Method("StartTransaction", &TUniConnection::StartTransaction)
  .Method("Commit", &TUniConnection::Commit)
  .Method("Rollback", &TUniConnection::Rollback)
  .Method("ExecSQL", &TUniConnection::ExecSQL).Params({"ASQL"})
QV_END_CLASS
