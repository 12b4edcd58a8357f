/*
 * Resolves a unit name to a document index by a chain of lookups in which the first hit wins.
 */
#include "ide/model/unitlookup.h"

#include "ide/model/document.h"
#include "ide/model/project.h"

int FindUnitIndex(const TIDEProject* AProject, const QString& AName)
{
  if (!AProject)
    return -1;
  const QString name = AName.trimmed();
  if (name.isEmpty())
    return -1;
  int index = AProject->IndexOfName(name);
  if (index >= 0)
    return index;
  // The full name was tried first, so a document really called "Test" is found before one called
  // "est".
  if (name.size() > 1 && (name[0] == u'T' || name[0] == u't')) {
    index = AProject->IndexOfName(name.mid(1));
    if (index >= 0)
      return index;
  }
  // A document actually named "Main" was matched above and wins.
  if (name.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0)
    for (int i = 0; i < AProject->Count(); ++i)
      if (AProject->GetDocument(i)->ModName.compare(QLatin1String("PROJECT.SCRIPT"), Qt::CaseInsensitive) == 0)
        return i;
  for (int i = 0; i < AProject->Count(); ++i)
    if (QString(u'T' + AProject->GetDocument(i)->Name).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}
