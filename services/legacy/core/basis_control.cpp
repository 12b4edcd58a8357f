/*
 * Publishes the control to scripts and implements its recording: Event overwrites one stored kind
 * and text, and read-only properties hand them back. The owner form is captured once, in the
 * constructor, and checked again at each read.
 */
#include "services/legacy/core/basis_control.h"

#include "platform/typeinfo/builder.h"
#include "platform/ui/form.h"

QV_CLASS(TBasisControl, TControl)
  .Factory(ComponentFactory<TBasisControl>())
  .Constructor("Create", [](TComponent* AOwner) { return new TBasisControl(AOwner); }).Params({"AOwner"})
  .Method("Event", &TBasisControl::Event).Params({"BasisEvent", "xCode"})
  .Property("OwnerForm", &TBasisControl::OwnerForm).Public()
  .Property("LastBasisEvent", &TBasisControl::LastBasisEvent).Public()
  .Property("LastEventCode", &TBasisControl::LastEventCode).Public()
QV_END_CLASS

TBasisControl::TBasisControl(TComponent* AOwner) : TControl(AOwner), FOwnerForm(dynamic_cast<TForm*>(AOwner)) {}

TForm* TBasisControl::OwnerForm() const {
  // Owner() is alive: comparing with it never reads the form itself.
  return FOwnerForm && static_cast<TComponent*>(Owner()) == static_cast<TComponent*>(FOwnerForm) ? FOwnerForm : nullptr;
}

// No history is kept: a second call replaces both values of the first.
void TBasisControl::Event(TBasisEvent basisEvent, const QString& xCode) {
  FLastBasisEvent = basisEvent;
  FLastEventCode = xCode;
}
