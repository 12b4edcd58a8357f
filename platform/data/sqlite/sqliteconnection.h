// TFDConnection: one SQLite database (SQLCipher: encrypted when a password is given).
//
// Params (name=value): DriverID "SQLite", Database (the file; ":memory:" for a private one),
// CreateDatabase (False: the file must exist), Password (the key; empty: plain file),
// BusyTimeout (ms, 5000 by default), Encrypt (kept: the scheme is always SQLCipher's).
// The key goes to the library through its key call, never into SQL text, logs or errors.
// Connecting reads the schema, so a wrong key, a missing one, a key on a plain file or a
// file that is no database fails there with "file is encrypted or is not a database" and the
// file is left as it was.
//
// Close rolls back an open transaction and closes the queries on the connection; freeing the
// connection detaches them.
#pragma once

#include "platform/data/dataerrors.h"
#include "platform/component/component.h"
#include "platform/rtl/stringlist.h"

#include <QList>

struct sqlite3;
class TFDQuery;

class TFDConnection : public TComponent {
  QV_OBJECT(TFDConnection)
  explicit TFDConnection(TComponent* AOwner = nullptr);
  ~TFDConnection() override;

  TStringList& Params() { return FParams; }
  const TStringList& Params() const { return FParams; }
  QString DriverName() const { return FParams.Values(QStringLiteral("DriverID")); }
  void SetDriverName(const QString& v) { FParams.SetValues(QStringLiteral("DriverID"), v); }
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool v) { FLoginPrompt = v; }

  void Open();
  void Close();
  bool Connected() const { return FDb != nullptr; }
  void SetConnected(bool value);

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Runs every statement of `sql`; the number of rows the statements changed.
  int ExecSQL(const QString& sql);

  // The open handle (EDatabaseError when not connected).
  sqlite3* Handle() const;
  // Raises ESQLiteError with the database's message for `code`.
  [[noreturn]] void RaiseError(int code) const;
  // The version of the linked library ("3.15.2").
  static QString LibraryVersion();

  // Queries register themselves while they use the connection.
  void AttachQuery(TFDQuery* query);
  void DetachQuery(TFDQuery* query);

private:
  void Exec(const char* sql);
  TStringList FParams;
  bool FLoginPrompt = false;
  sqlite3* FDb = nullptr;
  QList<TFDQuery*> FQueries;
};
