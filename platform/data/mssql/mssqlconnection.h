// TUniConnection: a SQL Server connection over FreeTDS db-lib (TDS 7.4).
//
// Server is "host", "host,port" or "host\instance" ("tcp:" is dropped; named pipes and shared
// memory are refused). SpecificOptions holds the provider options as name=value lines; those
// that act here are ConnectionTimeout (login, 0: 15 s), CommandTimeout (query, 0: 300 s),
// ApplicationName, WorkstationID, Language, PacketSize, Encrypt, TrustServerCertificate,
// HostNameInCertificate and Authentication; the others are kept and ignored.
//
// Encryption is required and the server certificate verified (the system store, or the file
// QUORVEL_CA_BUNDLE names) unless the options say otherwise: TrustServerCertificate=True
// accepts any certificate, Encrypt=False set explicitly allows plain TDS (with one warning in
// the log). The protocol version is pinned, the client character set is UTF-8 and no
// freetds.conf of the user or the system applies: each connect reads a private configuration
// written for it.
//
// Connect may run on a worker thread (BeginConnect); until it ends every other call raises
// "SQL Server connection is busy", and the destructor waits for it.
#pragma once

#include "platform/data/dataerrors.h"
#include "platform/data/dataset.h"
#include "platform/component/component.h"
#include "platform/rtl/stringlist.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

class TUniQuery;
struct tds_dblib_dbprocess;

// One server message or client failure collected while a call runs.
struct TMSSQLMessage {
  int Number = 0;
  int Severity = 0;
  int Line = 0;
  QString Text;
  int OsError = 0;
  QString OsText;
};

// What the error and message handlers collect for one connection.
struct TMSSQLSink {
  QList<TMSSQLMessage> Errors;  // severity > 10, and client failures
  bool TimedOut = false;
  bool Dead = false;
  void Clear() {
    Errors.clear();
    TimedOut = false;
  }
};

// The parsed Server property.
struct TMSSQLAddress {
  QString Host;
  int Port = 1433;
  QString Instance;
};
// EDatabaseError for refused or malformed addresses.
TMSSQLAddress ParseMSSQLServer(const QString& server, int port);

// A result read from the server: columns and rows in field storage (field.h).
struct TMSSQLColumn {
  QString Name;
  TFieldType Type = ftUnknown;
  int Size = 0;
};
struct TMSSQLResult {
  QList<TMSSQLColumn> Columns;
  QList<TDataSet::TRecord> Rows;
};

class TUniConnection : public TComponent {
  QV_OBJECT(TUniConnection)
  explicit TUniConnection(TComponent* AOwner = nullptr);
  ~TUniConnection() override;

  QString ProviderName() const { return FProviderName; }
  void SetProviderName(const QString& v);
  QString Server() const { return FServer; }
  void SetServer(const QString& v) { CheckIdle(), FServer = v; }
  int Port() const { return FPort; }
  void SetPort(int v) { CheckIdle(), FPort = v; }
  QString Database() const { return FDatabase; }
  void SetDatabase(const QString& v) { CheckIdle(), FDatabase = v; }
  QString Username() const { return FUsername; }
  void SetUsername(const QString& v) { CheckIdle(), FUsername = v; }
  QString Password() const { return FPassword; }
  void SetPassword(const QString& v) { CheckIdle(), FPassword = v; }
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool v) { FLoginPrompt = v; }
  TStringList& SpecificOptions() { return FOptions; }

  void Connect();
  void Disconnect();
  bool Connected() const;
  void SetConnected(bool value);
  // Connect on a worker thread; WaitForConnect ends it and raises its failure, if any.
  void BeginConnect();
  void WaitForConnect();
  bool Connecting() const { return FBusy.load(); }

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return FInTransaction; }
  // Runs a batch; the number of rows it changed.
  int ExecSQL(const QString& sql);

  // The login and query time-outs in seconds, as the options give them.
  int LoginTimeoutSeconds() const;
  int QueryTimeoutSeconds() const;

  // Runs `sql`; when `result` is given, the first result set with columns goes there.
  // Returns the rows changed; `hadColumns` tells whether a result set with columns came.
  int Execute(const QString& sql, TMSSQLResult* result, bool* hadColumns = nullptr);

  void AttachQuery(TUniQuery* q);
  void DetachQuery(TUniQuery* q);
  // EDatabaseError "SQL Server connection is busy" while a worker connects.
  void CheckIdle() const;

private:
  void DoConnect();
  void CloseProcess();
  [[noreturn]] void RaiseQueryFailure(const QString& fallback);
  QString Option(const char* name) const { return FOptions.Values(QString::fromLatin1(name)); }

  QString FProviderName = QStringLiteral("SQL Server");
  QString FServer;
  int FPort = 0;
  QString FDatabase;
  QString FUsername;
  QString FPassword;
  bool FLoginPrompt = false;
  TStringList FOptions;

  tds_dblib_dbprocess* FProc = nullptr;
  std::unique_ptr<TMSSQLSink> FSink;
  bool FInTransaction = false;
  bool FWarnedPlain = false;
  QList<TUniQuery*> FQueries;

  std::atomic<bool> FBusy{false};
  std::thread FWorker;
  std::exception_ptr FWorkerError;
};
