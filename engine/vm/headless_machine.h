// A machine without user interface, for tools, tests and hosts that run scripts headless.
//
// Messages go to a hook (or are collected), input queries answer from a hook (or refuse), and
// the pause wait calls the unit's debug hook until the machine is resumed, stepped or halted;
// without a hook it resumes at once, so a headless run can never hang in a pause. A debug
// hook that has nothing to do must block briefly (on its channel, or a short sleep) before it
// returns: the wait calls it again at once.
#pragma once

#include "engine/vm/machine.h"

#include <QStringList>
#include <functional>

class TwsHeadlessMachine : public TwsVirtualMachine {
public:
  explicit TwsHeadlessMachine(TwsVirtualMachines& collection) : TwsVirtualMachine(collection) {}

  void ShowMessage(const QString& text) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  void WaitWhilePaused() override;

  // Called for every message; when unset, messages are collected in `Messages`.
  std::function<void(const QString&)> OnShowMessage;
  // Answers an input query; when unset, queries are refused.
  std::function<bool(const QString& caption, const QString& prompt, QString& value)> OnInputQuery;
  // Called while paused in place of the debug hooks; return false to stop waiting (the
  // machine then resumes).
  std::function<bool(TwsVirtualMachine&)> OnPauseWait;
  QStringList Messages;
};
