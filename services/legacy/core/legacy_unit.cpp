/*
 * Runs a named script unit through two global hooks, one that publishes the caller form and one
 * that starts the unit. The properties only store what Run later passes on.
 */
#include "services/legacy/core/legacy_unit.h"

#include "platform/typeinfo/builder.h"
#include "platform/ui/form.h"
#include "scriptapi/hooks/runtime_hooks.h"

// Each value is published under two names with the same accessors, so writing fUnitName also
// changes UnitName.
QV_CLASS(TqvUnit, TPersistent)
  .Constructor("Create", [] { return new TqvUnit(); })
  .Method("Run", &TqvUnit::Run)
  .Property("UnitName", &TqvUnit::UnitName, &TqvUnit::SetUnitName).Published()
  .Property("fUnitName", &TqvUnit::UnitName, &TqvUnit::SetUnitName).Published()
  .Property("CallerForm", &TqvUnit::CallerForm, &TqvUnit::SetCallerForm).Published()
  .Property("fCallerForm", &TqvUnit::CallerForm, &TqvUnit::SetCallerForm).Published()
  .Property("CallerFormNameAs", &TqvUnit::CallerFormNameAs, &TqvUnit::SetCallerFormNameAs).Published()
  .Property("fCallerFormNameAs", &TqvUnit::CallerFormNameAs, &TqvUnit::SetCallerFormNameAs).Published()
QV_END_CLASS

void TqvUnit::Run() {
  if (FCallerFormNameAsValue.isEmpty()) FCallerFormNameAsValue = QStringLiteral("CallerForm");
  // The form goes first so that its name already exists when the unit starts.
  if (GRegisterFormObjectsHook) GRegisterFormObjectsHook.Invoke(static_cast<TComponent*>(CallerForm()), FCallerFormNameAsValue);
  if (GRunUnitHook) GRunUnitHook.Invoke(FUnitNameValue);
}
