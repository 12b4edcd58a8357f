#pragma once
// The project records the runtime works on, the entry-unit rule and the JSON export of
// projects.

#include <QString>
#include <QVector>

// One script unit of a project. Unit names compare without regard to case everywhere.
struct TQvScriptUnit {
  QString UnitName;
  QString SourceCode;      // as the user wrote it (CRLF, LF or CR line breaks)
  QString DesignResource;  // the form text ("object Name: TClass" …); empty for code units
};

struct TQvProject {
  QString Guid;
  QString FirmGuid;
  QString Name;
  QString Description;
  QVector<TQvScriptUnit> Units;
  QString SourcePath;  // where the caller took it from; never interpreted, never exported

  bool IsEmpty() const {
    return Guid.isEmpty() && FirmGuid.isEmpty() && Name.isEmpty() && Description.isEmpty() && Units.isEmpty() &&
           SourcePath.isEmpty();
  }
};

namespace Qv {

// "Main" (this spelling) when any unit is named main in any case; else the first non-empty
// unit name; else "". Names are not trimmed.
QString EntryUnitName(const TQvProject& project);

// {"Guid","FirmGuid","Name","Description","Units":[{"UnitName","SourceCode","DesignResource"}]}
// as compact JSON text with every character outside U+0020..U+007F escaped (pure ASCII).
QString ProjectRecordToJson(const TQvProject& project);

// A JSON array of ProjectRecordToJson of each project, in UTF-8 with a byte-order mark,
// written beside the target and moved over it. Raises EFCreateError when it cannot be written.
void SaveProjectsToFile(const QString& fileName, const QVector<TQvProject>& projects);

} // namespace Qv
