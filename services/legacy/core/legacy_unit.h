#pragma once
// TqvUnit: runs another script unit with a caller form that the unit sees under a name.
// The caller form is held by weak reference: a form freed in between reads as nil.

#include "platform/component/component.h"
#include "platform/component/weakref.h"
#include "platform/ui/form.h"

class TqvUnit : public TPersistent {
  QV_OBJECT(TqvUnit)
  TqvUnit() = default;

  QString UnitName() const { return FUnitNameValue; }
  void SetUnitName(const QString& v) { FUnitNameValue = v; }
  TForm* CallerForm() const { return FCallerFormValue.Get(); }
  void SetCallerForm(TForm* form) { FCallerFormValue = TWeakRef<TForm>(form); }
  QString CallerFormNameAs() const { return FCallerFormNameAsValue; }
  void SetCallerFormNameAs(const QString& v) { FCallerFormNameAsValue = v; }

  // An empty CallerFormNameAs becomes "CallerForm"; the caller form and its named components
  // become visible under that name, then the unit runs. Missing hooks are skipped.
  void Run();

private:
  QString FUnitNameValue;
  TWeakRef<TForm> FCallerFormValue;
  QString FCallerFormNameAsValue;
};
