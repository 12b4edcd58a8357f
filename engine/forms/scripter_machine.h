// TScripterMachine: the machine bound to the user interface. Its message and input dialogs go
// through DialogService; its pause wait lets the application handle one message per turn
// while no debug hook is assigned, with the application's exception handler replaced so that
// an exception raised meanwhile is kept and raised again when the wait ends.
#pragma once

#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/uitypes.h"

#include <memory>

class TScripterMachine : public TwsVirtualMachine {
public:
  explicit TScripterMachine(TwsVirtualMachines& collection) : TwsVirtualMachine(collection) {}

  void ShowMessage(const QString& text) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  void WaitWhilePaused() override;

  // The exception the application raised during the current pause wait, if any.
  const Exception* ExceptionRaised() const { return FExceptionRaised.get(); }

private:
  static void KeepException(void* data, TObject* sender, Exception* e);
  TExceptionEvent FOldOnException;
  std::unique_ptr<Exception> FExceptionRaised;
};
