#pragma once
// The cloud rows of a unit as the IDE form writes them (code row, and for a form unit its
// form-text row), the check of a unit name typed by the user and the list of unsaved units the
// leave question names. Pure functions of the project model.

#include <QString>

class TIDEDocument;
class TIDEProject;

struct TUnitRow {
  QString Module;
  QString Name;
  QString ValueStr;
  QString Guid;
  QString Text;
};

enum class TUnitRowUse { Write, Delete, Publish };

// The code row: module (blank: the unit module; publishing a blank-module "MAIN": the main
// module), name (trimmed on delete and publish; publishing a main-module unit without a name:
// "MAIN"), kind text (blank: the kind's default), the code GUID and `CodeForUpload`.
TUnitRow UnitCodeRow(const TIDEDocument* ADoc, TUnitRowUse AUse);
// The form-text row: the code row's module, name + ".dfm", "WyxFormDesign", the design GUID
// and the form text.
TUnitRow UnitFormTextRow(const TIDEDocument* ADoc, TUnitRowUse AUse);
// A form unit with a design GUID.
bool UnitHasFormTextRow(const TIDEDocument* ADoc);
bool UnitHasCodeRow(const TIDEDocument* ADoc);

// A trimmed name a unit may take: an identifier other than MAIN (any case).
bool IsAcceptableUnitName(const QString& ATrimmedName);

// The names of the open dirty documents in project order, ", " between them; after four
// names ", …" when a fifth exists.
QString DirtyUnitNamesOf(const TIDEProject* AProject);

// A bilingual text with "%s" picked for the current language and the name put in; a blank
// name takes the text without a name.
QString NamedUnitText(const QString& AWithName, const QString& AWithoutName, const QString& AName);
