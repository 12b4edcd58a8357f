#include "engine/vm/headless_machine.h"

void TwsHeadlessMachine::ShowMessage(const QString& text) {
  if (OnShowMessage)
    OnShowMessage(text);
  else
    Messages.append(text);
}

bool TwsHeadlessMachine::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  return OnInputQuery ? OnInputQuery(caption, prompt, value) : false;
}

void TwsHeadlessMachine::WaitWhilePaused() {
  if (!OnPauseWait) {
    // No user interface: without a debug hook nothing could resume the machine.
    RunPauseWait(nullptr);
    return;
  }
  while (FPaused && !FHalted) {
    // A halt requested from another thread ends the pause with the run.
    if (wsHaltRequested()) {
      Halt();
      break;
    }
    if (!OnPauseWait(*this)) break;
  }
  SetPaused(false);
}
