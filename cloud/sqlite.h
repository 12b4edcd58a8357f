// A thin layer over the SQLite C API (SQLCipher's build, the one SQLite of the process).
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sqlcipher/sqlite3.h>

#include <stdexcept>
#include <vector>

namespace qvcloud {

class ESqlite : public std::runtime_error {
public:
  explicit ESqlite(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) {}
  const QString& Message() const { return FMessage; }

private:
  QString FMessage;
};

// One value of a row or a parameter: null, integer, real, text or blob.
using TSqlValue = QVariant;
using TSqlRow = std::vector<TSqlValue>;

class TStatement {
public:
  TStatement(sqlite3* db, const QString& sql);
  ~TStatement();
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TStatement& Bind(int index, const TSqlValue& value);  // 1-based
  // Steps once; true when a row is ready.
  bool Step();
  void Reset();
  int ColumnCount() const;
  QString ColumnName(int i) const;
  QString ColumnDeclType(int i) const;
  TSqlValue Column(int i) const;
  QString Text(int i) const;
  qint64 Int(int i) const;
  QByteArray Blob(int i) const;
  bool IsNull(int i) const;
  sqlite3_stmt* Handle() const { return FStmt; }

private:
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

class TDatabase {
public:
  TDatabase() = default;
  ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  // Opens (creating) the file; ":memory:" works too.
  void Open(const QString& path);
  void Close();
  bool IsOpen() const { return FDb != nullptr; }
  sqlite3* Handle() const { return FDb; }

  void Exec(const QString& sql);
  // Runs one statement with the parameters; returns every row.
  std::vector<TSqlRow> Query(const QString& sql, const std::vector<TSqlValue>& params = {});
  // Runs one statement; returns the number of changed rows.
  int Run(const QString& sql, const std::vector<TSqlValue>& params = {});
  // First column of the first row, or a null value.
  TSqlValue Scalar(const QString& sql, const std::vector<TSqlValue>& params = {});
  qint64 LastInsertRowId() const;

private:
  sqlite3* FDb = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class TTransaction {
public:
  explicit TTransaction(TDatabase& db);
  ~TTransaction();
  void Commit();

private:
  TDatabase& FDb;
  bool FDone = false;
};

}  // namespace qvcloud
