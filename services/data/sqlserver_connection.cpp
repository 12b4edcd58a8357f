/*
 * Keeps the SQL Server options as text lines in SpecificOptions and converts them to strings,
 * booleans and integers on access. The setters also pass through NoteAssigned, which flags four of
 * the options as chosen by the script; PrepareConnect then writes a default only where the flag is
 * missing. Text written straight into SpecificOptions sets no flag, so a default may replace it at
 * the next connect.
 */
#include "services/data/sqlserver_connection.h"

#include "platform/typeinfo/builder.h"

QString TqvSQLServerConnection::StringOption(const char* name) const {
  return const_cast<TqvSQLServerConnection*>(this)->SpecificOptions().Values(QLatin1String(name));
}

void TqvSQLServerConnection::SetStringOption(const char* name, const QString& v) {
  NoteAssigned(name, v);
  // An empty value removes the line.
  SpecificOptions().SetValues(QLatin1String(name), v.trimmed().isEmpty() ? QString() : v);
}

// A missing line reads as false, so Encrypt() is false until a setter or PrepareConnect writes
// True.
bool TqvSQLServerConnection::BoolOption(const char* name) const {
  return StringOption(name).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void TqvSQLServerConnection::SetBoolOption(const char* name, bool v) {
  const QString text = v ? QStringLiteral("True") : QStringLiteral("False");
  NoteAssigned(name, text);
  SpecificOptions().SetValues(QLatin1String(name), text);
}

// Text that does not parse gives def: a PacketSize of "big" reads as 4096.
qint32 TqvSQLServerConnection::IntOption(const char* name, qint32 def) const {
  bool ok = false;
  const qint32 v = StringOption(name).trimmed().toInt(&ok);
  return ok ? v : def;
}

void TqvSQLServerConnection::SetIntOption(const char* name, qint32 v) {
  const QString text = QString::number(v);
  NoteAssigned(name, text);
  SpecificOptions().SetValues(QLatin1String(name), text);
}

void TqvSQLServerConnection::NoteAssigned(const char* name, const QString& value) {
  const QLatin1String n(name);
  // Authentication counts as assigned only while its value is not blank, so clearing it brings
  // back the choice by user name.
  if (n == QLatin1String("ConnectionTimeout")) FConnectionTimeoutAssigned = true;
  else if (n == QLatin1String("AutoTranslate")) FAutoTranslateAssigned = true;
  else if (n == QLatin1String("Authentication")) FAuthenticationAssigned = !value.trimmed().isEmpty();
  else if (n == QLatin1String("Encrypt")) FEncryptAssigned = true;
}

void TqvSQLServerConnection::PrepareConnect() {
  if (Connected()) Disconnect();
  if (ProviderName().trimmed().isEmpty()) SetProviderName(QStringLiteral("SQL Server"));
  SetLoginPrompt(false);
  TStringList& o = SpecificOptions();
  if (!FAutoTranslateAssigned) o.SetValues(QStringLiteral("AutoTranslate"), QStringLiteral("False"));
  if (!FConnectionTimeoutAssigned) o.SetValues(QStringLiteral("ConnectionTimeout"), QStringLiteral("5"));
  // User "sa" gives auServer, a blank user auWindows. The flag stays false, so each connect
  // decides again from the current user name.
  if (!FAuthenticationAssigned)
    o.SetValues(QStringLiteral("Authentication"),
                Username().trimmed().isEmpty() ? QStringLiteral("auWindows") : QStringLiteral("auServer"));
  if (!FEncryptAssigned) o.SetValues(QStringLiteral("Encrypt"), QStringLiteral("True"));
}

void TqvSQLServerConnection::Connect() {
  PrepareConnect();
  TUniConnection::Connect();
}

QV_CLASS(TqvSQLServerConnection, TUniConnection)
  .Constructor("Create", [](TComponent* AOwner) { return new TqvSQLServerConnection(AOwner); }).Params({"AOwner"})
#define QV_SQLSERVER_OPTION(Name, Kind, Default) \
  .Property(#Name, &TqvSQLServerConnection::Name, &TqvSQLServerConnection::Set##Name).Published()
#include "services/data/sqlserver_options.h"
#undef QV_SQLSERVER_OPTION
QV_END_CLASS

QV_CLASS(TqvSQLQuery, TUniQuery)
  .Constructor("Create", [](TComponent* AOwner) { return new TqvSQLQuery(AOwner); }).Params({"AOwner"})
  .Property("Found", &TqvSQLQuery::Found).Published()
QV_END_CLASS
