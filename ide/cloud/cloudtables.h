#pragma once
// A project's cloud tables, query results and table schemas as the IDE keeps them, the readers
// of the service's template replies (their "data" array; nullptr gives the empty result), and the
// default query of a picked table. Stateless; odd input never raises.
#include <QList>
#include <QString>
#include <QStringList>

class JsonValue;
class JsonObject;
class JsonArray;

struct TCloudTableField {
  QString Name;
  QString FieldType;
};

struct TCloudTableInfo {
  int Id = 0;
  QString TableName;
  QList<TCloudTableField> Fields;
};

// Every row has exactly as many cells as there are columns.
struct TCloudQueryTable {
  QStringList Columns;
  QList<QStringList> Rows;
};

bool ParseProjectIsTable(const JsonArray* AData);
QList<TCloudTableInfo> ParseProjectTables(const JsonArray* AData);
QList<TCloudQueryTable> ParseQueryResults(const JsonArray* AData);
TCloudQueryTable ParseTableSchema(const JsonArray* AData);
// "SELECT TOP (1000) *" CR LF "FROM <name>;" CR LF; the trimmed name goes in unchanged.
QString BuildSelectTopQuery(const QString& ATableName);

QString JsonValueText(const JsonValue* AValue);
QString JsonFirstText(const JsonObject* AObject, const QStringList& AKeys);
int JsonFirstInt(const JsonObject* AObject, const QStringList& AKeys);
bool JsonFirstBool(const JsonObject* AObject, const QStringList& AKeys);
TCloudQueryTable JsonRowsToQueryTable(const JsonArray* AArray);
TCloudQueryTable BuildSchemaGrid(const JsonArray* AColumns, const JsonArray* AKeys, const JsonArray* AReferences);
