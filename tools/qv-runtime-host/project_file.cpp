/*
 * Turns JSON text into a project, choosing between two layouts by looking at the first record. If
 * that record has a "Units" member it is taken as a whole exported project; otherwise each record
 * is one unit or one form design, and the two are paired by name. The helpers read fields
 * leniently, giving empty text for missing or null members, and undo the bracket encoding used in
 * the flat records.
 */
#include "tools/qv-runtime-host/project_file.h"

#include "platform/json/json_reader.h"
#include "platform/json/json_value.h"

namespace {

QString Str(const JsonObject& o, const char* key) {
  const JsonValue* v = o.Find(QString::fromLatin1(key));
  return v && !v->IsNull() ? v->AsString() : QString();
}

// A number 1 or the text "1", blanks around it allowed, marks a deleted record. A missing field or
// a value of another type means the record is kept.
bool IsDeleted(const JsonObject& o) {
  const JsonValue* v = o.Find(QStringLiteral("Rec_Deleted"));
  if (!v) return false;
  if (v->IsNumber()) return v->AsInteger() == 1;
  return v->IsString() && v->AsString().trimmed() == u"1";
}

// Restores square brackets, so "a&(&0&)&" becomes "a[0]". The export layout is read without this
// step.
QString Decode(QString text) {
  text.replace(QLatin1String("&(&"), QLatin1String("["));
  text.replace(QLatin1String("&)&"), QLatin1String("]"));
  return text;
}

bool EndsWithDfm(const QString& name) { return name.endsWith(QLatin1String(".dfm"), Qt::CaseInsensitive); }

} // namespace

bool ReadProjectText(const QByteArray& utf8, TQvProject& project, QString& error) {
  QByteArray bytes = utf8;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  std::unique_ptr<JsonValue> root = ParseJson(bytes);
  const JsonArray* records = nullptr;
  if (root && root->IsArray()) records = root->AsArray();
  else if (root && root->IsObject()) {
    const JsonValue* data = root->AsObject()->Find(QStringLiteral("Data"));
    if (data && data->IsArray()) records = data->AsArray();
  }
  if (!records) {
    error = QStringLiteral("Invalid project JSON (expected Data array or API envelope)");
    return false;
  }
  // Cleared only once records were found, so text rejected above leaves the caller's project as it
  // was.
  project = TQvProject();
  // A project file of the runtime's own export.
  if (records->Count() > 0 && records->At(0)->IsObject() && records->At(0)->AsObject()->Contains(QStringLiteral("Units"))) {
    const JsonObject& p = *records->At(0)->AsObject();
    project.Guid = Str(p, "Guid");
    project.FirmGuid = Str(p, "FirmGuid");
    project.Name = Str(p, "Name");
    project.Description = Str(p, "Description");
    const JsonValue* units = p.Find(QStringLiteral("Units"));
    for (qsizetype i = 0; units && units->IsArray() && i < units->AsArray()->Count(); ++i) {
      const JsonValue* u = units->AsArray()->At(i);
      if (!u->IsObject()) continue;
      project.Units.push_back({Str(*u->AsObject(), "UnitName"), Str(*u->AsObject(), "SourceCode"),
                               Str(*u->AsObject(), "DesignResource")});
    }
    return true;
  }
  for (qsizetype i = 0; i < records->Count(); ++i) {
    // Unlike the export branch, which skips units that are no objects, this ends the read; units
    // added so far stay in project.
    if (!records->At(i)->IsObject()) {
      error = QStringLiteral("Invalid class typecast");
      return false;
    }
    const JsonObject& r = *records->At(i)->AsObject();
    if (IsDeleted(r)) continue;
    const QString name = Str(r, "Param_Name").trimmed();
    if (EndsWithDfm(name)) continue;
    const bool main = Str(r, "Module_Name").trimmed().compare(QLatin1String("PROJECT.SCRIPT"), Qt::CaseInsensitive) == 0;
    TQvScriptUnit unit;
    // Only the unit name changes to "Main"; the design lookup below still uses the record's own
    // name.
    unit.UnitName = main ? QStringLiteral("Main") : name;
    unit.SourceCode = Decode(Str(r, "Value_Text"));
    // The first match wins and case is ignored, so unit "Form1" takes its design from "form1.DFM",
    // wherever that record stands in the array.
    for (qsizetype j = 0; j < records->Count(); ++j) {
      const JsonValue* d = records->At(j);
      if (d->IsObject() && Str(*d->AsObject(), "Param_Name").trimmed().compare(name + QStringLiteral(".dfm"), Qt::CaseInsensitive) == 0) {
        unit.DesignResource = Decode(Str(*d->AsObject(), "Value_Text"));
        break;
      }
    }
    project.Units.push_back(unit);
  }
  return true;
}
