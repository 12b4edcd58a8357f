#pragma once
// The global routines older scripts call (dialogs, routine calls, strings and files,
// conversions, dates, float animation) and the "TSuperRecord" class, registered on every
// prepared scripter. Several share a name with the system library; the ones here are
// registered later and are the ones scripts reach.

#include <QString>
#include <QStringList>

class TwsCustomScripter;

class TQvLegacyGlobalFunctions {
public:
  TQvLegacyGlobalFunctions() = delete;
  static void RegisterTo(TwsCustomScripter& scripter);
  // The script names in the order they are registered.
  static QStringList RoutineNames();
};
