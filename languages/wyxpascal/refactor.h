// The refactorers of WyxPascal and WyxObject units. They behave alike except for the text of
// a routine they declare ("procedure"/"begin"/"end;" or "void"/"{"/"}").
#pragma once

#include "engine/refactor/refactor.h"

class TwsWyxPascalRefactor : public TwsScriptRefactor {
public:
  using TwsScriptRefactor::DeclareRoutine;
  explicit TwsWyxPascalRefactor(TwsScript* script) : TwsScriptRefactor(script) {}

  QString DoBuildMethodArgs(const TwsMethod& meth) override;
  QString DoBuildRoutineArgs(const TwsRoutineInfo& info) override;
  bool IsStatementSeparator(QChar c) const override { return c == u';'; }
  QString BuildMethodHeader(const TwsMethod& meth) override;
  QString BuildPropertyDeclaration(const TwsProperty& prop) override;
  // Replaces the "{$FORM ...}" directive; a unit without one gets "//{$FORM ...}" as a new
  // first line, the form its directive reader finds.
  void UpdateFormHeader(const QString& formClass, const QString& fileName) override;
  int DeclareRoutine(const TwsRoutineInfo& info) override;
  void AddUsedUnit(const QString& unitName) override;

  static TwsScriptRefactor* Create(TwsScript* script) { return new TwsWyxPascalRefactor(script); }

protected:
  // The lines of a new routine's declaration: header, body open, body close.
  virtual QString ProcedureKeyword() const { return QStringLiteral("procedure"); }
  virtual QString BlockOpen() const { return QStringLiteral("begin"); }
  virtual QString BlockClose() const { return QStringLiteral("end;"); }

private:
  QString RoutineHeader(const TwsRoutineInfo& info) const;
};

// WyxObject's refactorer.
class TzoDovidoRefactor : public TwsWyxPascalRefactor {
public:
  explicit TzoDovidoRefactor(TwsScript* script) : TwsWyxPascalRefactor(script) {}
  static TwsScriptRefactor* Create(TwsScript* script) { return new TzoDovidoRefactor(script); }

protected:
  QString ProcedureKeyword() const override { return QStringLiteral("void"); }
  QString BlockOpen() const override { return QStringLiteral("{"); }
  QString BlockClose() const override { return QStringLiteral("}"); }
};
