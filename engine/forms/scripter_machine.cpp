#include "engine/forms/scripter_machine.h"

#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogservice.h"

void TScripterMachine::ShowMessage(const QString& text) { DialogService::ShowMessage(text); }

bool TScripterMachine::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  return DialogService::InputQuery(caption, prompt, value);
}

void TScripterMachine::KeepException(void* data, TObject*, Exception* e) {
  auto* self = static_cast<TScripterMachine*>(data);
  if (e && !self->FExceptionRaised) self->FExceptionRaised = e->Clone();
}

void TScripterMachine::WaitWhilePaused() {
  TApplication* app = Application();
  const bool outermost = FHooking == 0;
  if (outermost) {
    FOldOnException = app->OnException;
    static_cast<TMethod&>(app->OnException) = TExceptionEvent::Make(this, &TScripterMachine::KeepException);
    FExceptionRaised.reset();
  }
  struct Restore {
    TScripterMachine& m;
    TApplication* app;
    bool outermost;
    ~Restore() {
      if (outermost) app->OnException = m.FOldOnException;
    }
  } restore{*this, app, outermost};
  RunPauseWait([this, app] {
    // Off the main thread there is no message to handle, and nothing here could resume.
    if (!MainQueue::IsMainThread()) return false;
    app->HandleMessage();
    // An exception of the application ends the wait; it travels on from the run loop.
    return !FExceptionRaised;
  });
  if (FExceptionRaised) {
    std::unique_ptr<Exception> e = std::move(FExceptionRaised);
    e->Raise();
  }
}
