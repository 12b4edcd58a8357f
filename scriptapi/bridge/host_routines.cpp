// The host routines of the bridge: each hands its arguments to a runtime hook and does
// nothing (or answers the stated neutral value) while the hook is not installed.
#include "scriptapi/hooks/rtti_bridge.h"

#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/ui/dialogservice.h"
#include "scriptapi/bridge/hex_colour.h"
#include "scriptapi/bridge/json_query.h"
#include "scriptapi/hooks/runtime_hooks.h"

namespace {

using B = TQuorvelRttiBridge;

// A missing argument reads as 0, so a script may leave out trailing numbers: QuorvelRunStressTest
// with a name alone passes 0 to its hook.
qint32 InputInteger(TwsVirtualMachine* m, int index) {
  return index < m->InputArgCount() ? m->GetInputArgAsInteger(index) : 0;
}

} // namespace

void TQuorvelRttiBridge::QuorvelLogProc(TwsVirtualMachine* m) { GScriptLogHook.Invoke(B::InputString(m, 0)); }

// Reveals the console before the text is handed to the same log hook that QuorvelLogProc uses.
void TQuorvelRttiBridge::ConsoleTextProc(TwsVirtualMachine* m) {
  GConsoleRevealHook.Invoke();
  GScriptLogHook.Invoke(B::InputString(m, 0));
}

void TQuorvelRttiBridge::QuorvelRunUnitProc(TwsVirtualMachine* m) { GRunUnitHook.Invoke(B::InputString(m, 0)); }

void TQuorvelRttiBridge::QuorvelSleepProc(TwsVirtualMachine* m) { GSleepHook.Invoke(int(InputInteger(m, 0))); }

void TQuorvelRttiBridge::QuorvelRunAutoTestProc(TwsVirtualMachine* m) {
  GRunAutoTestHook.Invoke(B::InputString(m, 0));
}

void TQuorvelRttiBridge::QuorvelRunStressTestProc(TwsVirtualMachine* m) {
  GRunStressTestHook.Invoke(B::InputString(m, 0), int(InputInteger(m, 1)));
}

void TQuorvelRttiBridge::QuorvelAskAndCallProc(TwsVirtualMachine* m) {
  GAskAndCallHook.Invoke(B::InputString(m, 0), B::InputString(m, 1), B::InputString(m, 2));
}

// The script gets the hook's own answer. Without a hook it gets false, and the "not connected"
// text is stored in GNotificationErrorText, where GetLastNotificationErrorProc finds it.
void TQuorvelRttiBridge::SendNotificationProc(TwsVirtualMachine* m) {
  bool sent = false;
  if (auto hook = GSendNotificationHook.Get())
    sent = hook(B::InputString(m, 0), B::InputString(m, 1), B::InputString(m, 2));
  else
    GNotificationErrorText = QString::fromUtf16(kNotificationNotConnectedText);
  m->ReturnOutputArg(Variant(sent));
}

void TQuorvelRttiBridge::SendNotifyAllUsersProc(TwsVirtualMachine* m) {
  bool sent = false;
  if (auto hook = GSendNotifyAllUsersHook.Get())
    sent = hook(B::InputString(m, 0), B::InputString(m, 1), B::InputString(m, 2));
  else
    GNotificationErrorText = QString::fromUtf16(kNotificationNotConnectedText);
  m->ReturnOutputArg(Variant(sent));
}

// The hook's text takes precedence; the stored text is used only when there is no hook or its
// answer is blank.
void TQuorvelRttiBridge::GetLastNotificationErrorProc(TwsVirtualMachine* m) {
  QString text;
  if (auto hook = GLastNotificationErrorHook.Get()) text = hook();
  if (text.trimmed().isEmpty()) text = GNotificationErrorText;
  m->ReturnOutputArg(Variant(text));
}

void TQuorvelRttiBridge::QuorvelPlatformIsMobileProc(TwsVirtualMachine* m) {
  // Desktop builds only: neither iOS nor Android.
  m->ReturnOutputArg(Variant(false));
}

void TQuorvelRttiBridge::QuorvelDataSetFromJSONProc(TwsVirtualMachine* m) {
  QString text = B::InputString(m, 0).trimmed();
  // A single object becomes an array of one row: {"a":1} is loaded as [{"a":1}], giving a
  // RecordCount of 1.
  if (text.startsWith(QLatin1Char('{'))) text = QLatin1Char('[') + text + QLatin1Char(']');
  // Throws EInvalidOperation when the text is no valid JSON or no array of rows. In that case the
  // created hook is not called and no result is set.
  TQvJsonQuery* query = TQvJsonQuery::CreateFromJSON(text);
  // The hook hears of the new component before the script receives it. CreateFromJSON has released
  // the object, so no smart pointer here frees it.
  GComponentCreatedHook.Invoke(static_cast<TObject*>(query));
  m->ReturnOutputArg(HostObjectToVar(query));
}

void TQuorvelRttiBridge::QvHexToColorProc(TwsVirtualMachine* m) {
  // The colour is returned as a signed 32-bit number, and with alpha 255 it is negative: "#FF8800"
  // becomes 0xFFFF8800, which is -30720.
  m->ReturnOutputArg(Variant(QvHexToColorValue(B::InputString(m, 0))));
}

void TQuorvelRttiBridge::ShowMessageProc(TwsVirtualMachine* m) { DialogService::ShowMessage(B::InputString(m, 0)); }
