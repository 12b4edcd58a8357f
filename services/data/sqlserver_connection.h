#pragma once
// TqvSQLServerConnection: the SQL Server connection older scripts use. Its provider options
// are plain properties kept in SpecificOptions (sqlserver_options.h); Connect fills in the
// defaults scripts rely on: provider "SQL Server", no login prompt, AutoTranslate False,
// ConnectionTimeout 5, Authentication from the user name, and Encrypt True, so the data
// layer requires TLS with a verified certificate unless the script says otherwise.
// TqvSQLQuery adds Found to the SQL Server query.

#include "platform/data/mssql/mssqlconnection.h"
#include "platform/data/mssql/mssqlquery.h"

class TqvSQLServerConnection : public TUniConnection {
  QV_OBJECT(TqvSQLServerConnection)
  explicit TqvSQLServerConnection(TComponent* AOwner = nullptr) : TUniConnection(AOwner) {}

#define QV_SQLSERVER_OPTION_S(Name) \
  QString Name() const { return StringOption(#Name); } \
  void Set##Name(const QString& v) { SetStringOption(#Name, v); }
#define QV_SQLSERVER_OPTION_B(Name) \
  bool Name() const { return BoolOption(#Name); } \
  void Set##Name(bool v) { SetBoolOption(#Name, v); }
#define QV_SQLSERVER_OPTION_I(Name, Default) \
  qint32 Name() const { return IntOption(#Name, Default); } \
  void Set##Name(qint32 v) { SetIntOption(#Name, v); }
#define QV_SQLSERVER_OPTION(Name, Kind, Default) QV_SQLSERVER_OPTION_DISPATCH_##Kind(Name, Default)
#define QV_SQLSERVER_OPTION_DISPATCH_S(Name, Default) QV_SQLSERVER_OPTION_S(Name)
#define QV_SQLSERVER_OPTION_DISPATCH_B(Name, Default) QV_SQLSERVER_OPTION_B(Name)
#define QV_SQLSERVER_OPTION_DISPATCH_I(Name, Default) QV_SQLSERVER_OPTION_I(Name, Default)
#include "services/data/sqlserver_options.h"
#undef QV_SQLSERVER_OPTION

  bool ConnectionTimeoutAssigned() const { return FConnectionTimeoutAssigned; }
  bool AuthenticationAssigned() const { return FAuthenticationAssigned; }
  bool AutoTranslateAssigned() const { return FAutoTranslateAssigned; }
  bool EncryptAssigned() const { return FEncryptAssigned; }

  // Disconnects when connected and fills in the defaults (the first part of Connect).
  void PrepareConnect();
  // PrepareConnect, then the data layer's connect; its errors propagate.
  void Connect();

private:
  QString StringOption(const char* name) const;
  void SetStringOption(const char* name, const QString& v);
  bool BoolOption(const char* name) const;
  void SetBoolOption(const char* name, bool v);
  qint32 IntOption(const char* name, qint32 def) const;
  void SetIntOption(const char* name, qint32 v);
  void NoteAssigned(const char* name, const QString& value);

  bool FConnectionTimeoutAssigned = false;
  bool FAuthenticationAssigned = false;
  bool FAutoTranslateAssigned = false;
  bool FEncryptAssigned = false;
};

class TqvSQLQuery : public TUniQuery {
  QV_OBJECT(TqvSQLQuery)
  explicit TqvSQLQuery(TComponent* AOwner = nullptr) : TUniQuery(AOwner) {}
  // Open and holding at least one row.
  bool Found() const { return Active() && !IsEmpty(); }
};
