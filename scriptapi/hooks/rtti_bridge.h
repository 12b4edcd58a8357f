#pragma once
// TQuorvelRttiBridge: the class-method-only bridge between scripts and host objects. Its
// argument readers are what every native callback of the script API uses; its procs are the
// callbacks behind many script names.
//
// Only the free-notification members are defined in the hooks library (the runtime calls
// them); every other member is defined in the script API library (scriptapi/bridge), which
// programs link that register the script API.

#include <QString>

class TComponent;
class TObject;
class TwsVirtualMachine;

class TQuorvelRttiBridge {
public:
  TQuorvelRttiBridge() = delete;

  // ---- free notification (hooks library) ----
  // Subscribes the component to the shared notifier (made on first use); null is ignored.
  static void RegisterForFreeNotification(TComponent* component);
  // Frees the shared notifier (program end, tests).
  static void FreeSharedNotifier();

  // ---- argument readers ----
  // The input at `index` as the object it holds; null when it holds none (null reference,
  // no object value, an omitted argument).
  static TObject* InputObject(TwsVirtualMachine* machine, int index);
  // The input at `index` as text (empty when omitted).
  static QString InputString(TwsVirtualMachine* machine, int index);
  // The call's current object when it is a reflected object (TObject), else null.
  static TObject* CurrentTObject(TwsVirtualMachine* machine);
  // Sets the component's name when the component is assigned and the name is not empty.
  static void SetComponentName(TComponent* component, const QString& name);

  // ---- reflection fallbacks ----
  static void RTMethodProc(TwsVirtualMachine* machine);
  static void RTGetPropertyProc(TwsVirtualMachine* machine);
  static void RTSetPropertyProc(TwsVirtualMachine* machine);

  // ---- host routines ----
  static void QuorvelLogProc(TwsVirtualMachine* machine);
  static void ConsoleTextProc(TwsVirtualMachine* machine);
  static void QuorvelRunUnitProc(TwsVirtualMachine* machine);
  static void QuorvelSleepProc(TwsVirtualMachine* machine);
  static void QuorvelRunAutoTestProc(TwsVirtualMachine* machine);
  static void QuorvelRunStressTestProc(TwsVirtualMachine* machine);
  static void QuorvelAskAndCallProc(TwsVirtualMachine* machine);
  static void SendNotificationProc(TwsVirtualMachine* machine);
  static void SendNotifyAllUsersProc(TwsVirtualMachine* machine);
  static void GetLastNotificationErrorProc(TwsVirtualMachine* machine);
  static void QuorvelPlatformIsMobileProc(TwsVirtualMachine* machine);
  static void QuorvelDataSetFromJSONProc(TwsVirtualMachine* machine);
  static void QvHexToColorProc(TwsVirtualMachine* machine);
  static void ShowMessageProc(TwsVirtualMachine* machine);

  // ---- member callbacks of standard classes ----
  static void ComponentVisibleGetProc(TwsVirtualMachine* machine);
  static void ComponentVisibleSetProc(TwsVirtualMachine* machine);
  static void StringsSaveToFileProc(TwsVirtualMachine* machine);
  static void StringsLoadFromFileProc(TwsVirtualMachine* machine);
  static void FontStyleGetProc(TwsVirtualMachine* machine);
  static void FontStyleSetProc(TwsVirtualMachine* machine);
};
