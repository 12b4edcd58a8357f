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
  while (FPaused && !FHalted) {
    if (OnPauseWait) {
      if (!OnPauseWait(*this)) break;
    } else if (!DoDebugHook()) {
      break;
    }
  }
  SetPaused(false);
}
