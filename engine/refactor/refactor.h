// The base of the languages' refactorers: the objects that edit a unit's source on behalf of
// the engine and the IDE (add a unit to the uses clause, declare a routine and give its line,
// rewrite the form header) and write declaration texts for registered methods and
// properties. The base edits nothing itself; it holds the shared text functions and brackets
// edits with the unit's refactoring counter.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class TwsScript;
class TwsMethod;
class TwsProperty;
class TwsRoutineInfo;

class TwsScriptRefactor {
public:
  explicit TwsScriptRefactor(TwsScript* script);
  virtual ~TwsScriptRefactor() = default;
  TwsScriptRefactor(const TwsScriptRefactor&) = delete;
  TwsScriptRefactor& operator=(const TwsScriptRefactor&) = delete;

  TwsScript* Script() const { return FScript; }

  // How a language writes a parameter list: "var " / "ByRef ", ": " / " AS ", "; " / ", ".
  struct TArgStyle {
    QString ByRefPrefix;
    QString TypeSeparator;
    QString Joiner;
  };

  // ---- the operations a language overrides, in this order ----
  // Parameter list of a registered method / a script routine, without parentheses.
  virtual QString DoBuildMethodArgs(const TwsMethod& meth);
  virtual QString DoBuildRoutineArgs(const TwsRoutineInfo& info);
  // The index names of a property: "Index" for one, "Index0;Index1" for two, empty for none.
  virtual QString DoBuildPropertyArgs(const TwsProperty& prop);
  // Unused by the engine; kept for languages that want a declaration text.
  virtual QString DoBuildDeclaration();
  virtual bool IsStatementSeparator(QChar c) const = 0;
  // Letters, digits, "." and "_".
  virtual bool IsIdentChar(QChar c) const;
  virtual QString BuildMethodHeader(const TwsMethod& meth) = 0;
  virtual QString BuildPropertyDeclaration(const TwsProperty& prop) = 0;
  // Writes the form directive into the source; nothing here.
  virtual void UpdateFormHeader(const QString& formClass, const QString& fileName);
  // A 0-based line inside the routine's body, declaring the routine when the unit lacks it;
  // 0 here.
  virtual int DeclareRoutine(const TwsRoutineInfo& info);
  // Adds the comma-separated names to the uses clause; nothing here.
  virtual void AddUsedUnit(const QString& unitName);

  // ---- shared ----
  QString BuildMethodArgs(const TwsMethod& meth) { return DoBuildMethodArgs(meth); }
  QString BuildPropertyArgs(const TwsProperty& prop) { return DoBuildPropertyArgs(prop); }
  // DeclareRoutine for a routine of that name without owner.
  int DeclareRoutine(const QString& procName);
  // The unit's refactoring counter (clearing a unit keeps its event bindings while above 0).
  void BeginRefactor();
  void EndRefactor();
  // The unit's source lines; empty without a unit.
  QStringList SourceCode() const;
  // The whole source in upper case; built again whenever the source has changed since.
  const QString& UpcaseSource();
  // 1-based position of `text` (already upper case) at or after `start` in UpcaseSource; 0
  // when absent or when `start` is below 1 or past the last possible position.
  int FindText(const QString& text, int start);

protected:
  // ---- what the languages' edits share ----
  // Parameter lists without parentheses; a missing name becomes "Param<i>".
  static QString MethodArgList(const TwsMethod& meth, const TArgStyle& style);
  static QString RoutineArgList(const TwsRoutineInfo& info, const TArgStyle& style);
  // The unit's source as one text with CR LF breaks, and the unit's lines from such a text.
  QString SourceText() const;
  void AssignSourceText(const QString& text);
  // Compiles silently when needed (a unit that does not compile is still edited with what
  // could be read) and expands the debug positions.
  void PrepareUnit();
  // The names of `list` (separated by commas, and by blanks too when `blanksSeparate`) that the
  // unit does not use yet, each once.
  QStringList NewUsedNames(const QString& list, bool blanksSeparate) const;
  // 1-based position right after the last name of the uses clauses; 0 without one. Entries no
  // uses clause wrote (position -1, such as the native-library entry of an external routine)
  // are not part of any clause.
  int EndOfUsesClauses() const;
  // Names joined by ", ", wrapped before a name that would pass column 60 onto a new line
  // indented by two blanks.
  static QString WrapNames(const QStringList& names, int startColumn);
  // The 0-based line of the header of the unit's routine named like `info`; when the unit has
  // none, `block` is inserted before the main part (InsertBlock at the main routine's position)
  // and the line of its first line is returned.
  int FindOrInsertRoutine(const TwsRoutineInfo& info, const QStringList& block);
  // How a language writes a uses clause: names separated by blanks too, the directive markers
  // after whose line a new clause goes, and the clause's end (";" or nothing).
  struct TUsesStyle {
    bool BlanksSeparate;
    QString FormMarker;
    QString ClassMarker;
    QString Terminator;
  };
  // Adds the names the unit does not use yet to its uses clause, or writes a new clause after
  // the form or class directive's line, or at the start of the text.
  void AddToUsesClause(const QString& unitName, const TUsesStyle& style);
  // Inserts `block` at 0-based `line`, first splitting that line at 0-based column `col` when
  // text stands before it, and leaving an empty line after a line with text. Returns the line
  // of the block's first line.
  static int InsertBlock(QStringList& lines, int line, int col, const QStringList& block);

  TwsScript* FScript;
  bool FDirtySource = true;
  QString FUpcaseSource;
  QString FUpcaseOf;  // the source text FUpcaseSource was built from
};

// Brackets an edit with BeginRefactor/EndRefactor, also when it fails.
class TwsRefactorScope {
public:
  explicit TwsRefactorScope(TwsScriptRefactor& r) : FRefactor(r) { FRefactor.BeginRefactor(); }
  ~TwsRefactorScope() { FRefactor.EndRefactor(); }
  TwsRefactorScope(const TwsRefactorScope&) = delete;
  TwsRefactorScope& operator=(const TwsRefactorScope&) = delete;

private:
  TwsScriptRefactor& FRefactor;
};
