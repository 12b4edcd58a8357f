#pragma once
// The local-database members of the global object: "DBSQLiteConnect", "DBSQLiteQueryWith",
// "DBSQLiteExec", "DBDatasetGetAsJSON" and the properties "DBSQLiteConnection" and
// "DBSQLiteQuery". Each global object keeps at most one SQLite connection and its query,
// reused across calls until the project's state is reset.
//
// The SQL is the script's own and runs as given; scripts pass outside input as parameters:
//   Q := Quorvel.DBSQLiteQueryWith('select * from t where name = :n');
//   Q.ParamByName('n').AsString := Input;
//   Q.Open;
// A password lives only in the connection; it never reaches DBLastError, errors or logs.

#include <QString>

class TFDConnection;
class TQuorvelGlobalObj;
class TQvMemberCatalog;
class TqvSQLiteQuery;
class TqvSQLServerConnection;
class TqvSQLQuery;
class TUniQuery;
class TDataSet;

namespace QvLocalDatabases {
// The catalogue definitions of the members (a provider of the global object's members).
void AddMembers(TQvMemberCatalog& catalog);
// Frees every global object's connections and queries (the project's state is reset).
void Reset();

// The members themselves, on one global object.
bool SQLiteConnect(TQuorvelGlobalObj& g, const QString& database, const QString& password);
// An unopened query on the object's connection (the caller owns it).
TqvSQLiteQuery* SQLiteQueryWith(TQuorvelGlobalObj& g, const QString& sql);
bool SQLiteExec(TQuorvelGlobalObj& g, const QString& sql);
// A JSON array of one object per row; "[]" for a closed or absent dataset.
QString DatasetAsJSON(const TDataSet* dataSet);
// SQL Server: connects on a worker while the UI keeps running (messages every 25 ms).
// False with the reason in DBLastError and GlobalResult when it fails, when another connect
// of the object is still pending, or when no outcome came within the login time-out plus
// 5 s (a late outcome is then dropped). Equal settings on an open connection: True at once.
bool SQLServerConnect(TQuorvelGlobalObj& g, const QString& provider, const QString& server, const QString& user,
                      const QString& password, const QString& database, int port, const QString& applicationName,
                      const QString& workstationId);
// The time past the login time-out that SQLServerConnect still waits for an outcome
// (5000 ms). Tests shorten it (even below zero, down to minus the login time-out) to reach
// the late path against a peer that never answers.
void SetSQLServerConnectGraceMs(int ms);
// A new open query on the object's open connection (the caller owns it).
TqvSQLQuery* SQLServerQueryWith(TQuorvelGlobalObj& g, const QString& sql);
// The object's connection, made when missing, and its own query on it (null before).
TqvSQLServerConnection* SQLServerConnection(TQuorvelGlobalObj& g);
TUniQuery* SQLServerQuery(const TQuorvelGlobalObj& g);
// "dbhost" becomes "tcp:dbhost"; instance names, "tcp:", "np:" and "lpc:" texts stay.
QString SQLServerAddress(const QString& server);

// Null before the first connect.
TFDConnection* SQLiteConnection(const TQuorvelGlobalObj& g);
TqvSQLiteQuery* SQLiteQuery(const TQuorvelGlobalObj& g);
}  // namespace QvLocalDatabases
