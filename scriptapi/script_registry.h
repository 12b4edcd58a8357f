#pragma once
// Registration of the script API with a scripter.
//
// This build registers the host routines the runtime's own hooks serve (QuorvelLog,
// QuorvelRunUnit, QuorvelSleep, QuorvelAskAndCall, QuorvelRunAutoTest, QuorvelRunStressTest)
// and the Math library; the component library, the global object and the legacy API are not
// registered yet.

#include <QString>

class TwsCustomScripter;

class TQvScriptRegistry {
public:
  static void RegisterTo(TwsCustomScripter& scripter);
  // Adds "Show", "ShowModal" and "TaskDialogMessage" to a form unit's script class where it
  // lacks them; nothing for an empty name or a class that is not registered.
  static void RegisterFormShowMethods(TwsCustomScripter* scripter, const QString& className);
};

// Fills the runtime's script API link table with this library's operations.
void QvInstallScriptApiLink();
