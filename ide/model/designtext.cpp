/*
 * Filters form text line by line against a prefix table, a rule for the root form's visibility and
 * the event-line parser. IsDroppedDesignProperty answers for a single property name from the same
 * table, so a new prefix takes effect in both.
 */
#include "ide/model/designtext.h"

#include "ide/model/events.h"
#include "platform/rtl/stringlist.h"

namespace {

// Plain prefixes: a property whose name merely begins with one of them goes too.
const char* const kDroppedPrefixes[] = {
    "BorderStyle", "TabOrder", "TabStop", "CanFocus", "Position =", "Position=", "Left =", "Left=",
    "Top =",       "Top=",     "WindowState", "FormFactor.", "DesignerMasterStyle", "Transparency",
};

bool StartsWith(const QString& text, const char* prefix)
{
  return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool IsObjectLine(const QString& trimmed)
{
  QString name;
  return ParseObjectLine(trimmed, name);
}

}  // namespace

void SanitizeDesignText(TStringList& ALines)
{
  // The root form's own lines end at the second object line.
  int rootEnd = ALines.Count();
  int objects = 0;
  for (int i = 0; i < ALines.Count(); ++i) {
    if (IsObjectLine(ALines[i].trimmed()) && ++objects == 2) {
      rootEnd = i;
      break;
    }
  }
  // Going backwards keeps both the unvisited indexes and rootEnd valid after a Delete.
  for (int i = ALines.Count() - 1; i >= 0; --i) {
    const QString line = ALines[i];
    const QString t = line.trimmed();
    bool drop = false;
    for (const char* prefix : kDroppedPrefixes)
      drop = drop || StartsWith(t, prefix);
    if (!drop && i < rootEnd && (StartsWith(t, "Visible =") || StartsWith(t, "Visible=")))
      drop = true;
    QString event, handler;
    if (!drop && ParseEventLine(line, event, handler))
      drop = true;
    if (drop)
      ALines.Delete(i);
  }
}

void SanitizeDesignTextForPersist(TStringList& ALines) { SanitizeDesignText(ALines); }

bool IsDroppedDesignProperty(const QString& AName, bool AIsRootForm)
{
  // Adding " =" lets Left match the "Left =" entry while LeftMargin does not.
  const QString probe = AName.trimmed() + QStringLiteral(" =");
  for (const char* prefix : kDroppedPrefixes)
    if (StartsWith(probe, prefix))
      return true;
  return AIsRootForm && StartsWith(probe, "Visible =");
}
