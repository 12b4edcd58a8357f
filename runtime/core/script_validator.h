#pragma once
// Catches uses of properties and methods that exist nowhere, before a project compiles.
//
// Two vocabularies: every member name of every class registered with the scripter, and every
// name the project's own units declare. An identifier after a dot in code that is in neither
// is reported with unit and line. The tables are process-wide and shared by all runtimes (the
// last prepared runtime's registrations win); all operations lock them.

#include <QString>
#include <QStringList>
#include <functional>

class TwsCustomScripter;

class TQvScriptValidator {
public:
  // Empties the tables (unit declarations too), then adds every property and method name of
  // every class registered with the scripter.
  static void BuildKnownIdentifiers(TwsCustomScripter& scripter);
  // The same from a plain list of member names (tests, tools).
  static void BuildKnownIdentifiers(const QStringList& memberNames);
  // Drops the tables: the state before the first BuildKnownIdentifiers.
  static void ResetForTesting();

  // Same length; every character of a comment or single-quoted string becomes a blank, line
  // feeds stay.
  static QString StripStringsAndComments(const QString& source);
  // Basic units: "…" strings and ', REM, # comments blanked the same way.
  static QString StripBasicStringsAndComments(const QString& source);
  // Whether the text is a Basic unit (the language rule of the scripter).
  static bool IsBasicText(const QString& source);

  static void RegisterUserDeclaredNames(const QString& unitName, const QString& source);
  // Declares extra names for a unit (a form unit's component names).
  static void RegisterUnitNames(const QString& unitName, const QStringList& names);
  // Marks a unit as a form unit: its name also stands for its form, so "Form1.Show" may name
  // any registered member besides what the unit declares.
  static void RegisterFormUnit(const QString& unitName);
  // Appends one line per unknown member. `lineOf` maps a line of `source` to the line
  // reported (the stored line); identity when empty.
  static void FindUnknownMembers(const QString& unitName, const QString& source, QStringList& result,
                                 const std::function<int(int)>& lineOf = {});
  static bool UnitDeclaresName(const QString& unitName, const QString& name);
};
