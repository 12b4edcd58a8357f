// The refactorer of Basic units: uses clauses, declared routines, the form directive and
// argument lists in Basic syntax. Basic writes no declaration texts for registered methods
// and properties.
#pragma once

#include "engine/refactor/refactor.h"

class TwsBasicRefactor : public TwsScriptRefactor {
public:
  using TwsScriptRefactor::DeclareRoutine;
  explicit TwsBasicRefactor(TwsScript* script) : TwsScriptRefactor(script) {}

  QString DoBuildMethodArgs(const TwsMethod& meth) override;
  QString DoBuildRoutineArgs(const TwsRoutineInfo& info) override;
  // Line breaks and ":".
  bool IsStatementSeparator(QChar c) const override { return c == u'\r' || c == u'\n' || c == u':'; }
  // Basic has none: raises EAbstractError.
  QString BuildMethodHeader(const TwsMethod& meth) override;
  QString BuildPropertyDeclaration(const TwsProperty& prop) override;
  void UpdateFormHeader(const QString& formClass, const QString& fileName) override;
  // The 1-based line of the routine's header, declaring the routine when the unit lacks it.
  int DeclareRoutine(const TwsRoutineInfo& info) override;
  void AddUsedUnit(const QString& unitName) override;

  static TwsScriptRefactor* Create(TwsScript* script) { return new TwsBasicRefactor(script); }
};
