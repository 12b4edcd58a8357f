/*
 * Picks the unit that stands as a project's entry and turns projects into JSON, singly or as an
 * array saved to disk. The save builds the whole text in memory first, so the target is opened
 * only after every record has been converted.
 */
#include "runtime/core/project_catalog.h"

#include "platform/json/json_writer.h"
#include "platform/rtl/exceptions.h"

#include <QSaveFile>

namespace Qv {

QString EntryUnitName(const TQvProject& project) {
  for (const TQvScriptUnit& u : project.Units)
    if (u.UnitName.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0) return QStringLiteral("Main");
  // Reached only when no unit is called main: units named "" and "Helper" give "Helper".
  for (const TQvScriptUnit& u : project.Units)
    if (!u.UnitName.isEmpty()) return u.UnitName;
  return QString();
}

namespace {

// Every member except an object's first puts the comma before itself, so `first` must be true
// exactly once per object or the JSON breaks.
void Member(QString& out, const char* name, const QString& value, bool first = false) {
  if (!first) out += u',';
  AppendJsonString(out, QString::fromLatin1(name), true);
  out += u':';
  AppendJsonString(out, value, true);
}

} // namespace

QString ProjectRecordToJson(const TQvProject& project) {
  QString out = QStringLiteral("{");
  Member(out, "Guid", project.Guid, true);
  Member(out, "FirmGuid", project.FirmGuid);
  Member(out, "Name", project.Name);
  Member(out, "Description", project.Description);
  out += QStringLiteral(",\"Units\":[");
  for (qsizetype i = 0; i < project.Units.size(); ++i) {
    if (i) out += u',';
    const TQvScriptUnit& u = project.Units[i];
    out += u'{';
    Member(out, "UnitName", u.UnitName, true);
    Member(out, "SourceCode", u.SourceCode);
    Member(out, "DesignResource", u.DesignResource);
    out += u'}';
  }
  out += QStringLiteral("]}");
  return out;
}

void SaveProjectsToFile(const QString& fileName, const QVector<TQvProject>& projects) {
  QString text = QStringLiteral("[");
  for (qsizetype i = 0; i < projects.size(); ++i) {
    if (i) text += u',';
    text += ProjectRecordToJson(projects[i]);
  }
  text += u']';
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
  file.write("\xEF\xBB\xBF");
  file.write(text.toUtf8());
  // QSaveFile remembers a failed write and then refuses to commit, so this one check covers both
  // writes above; on failure the old target keeps its content.
  if (!file.commit())
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

} // namespace Qv
