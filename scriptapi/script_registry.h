#pragma once
// Registration of the script API with a scripter: seventeen steps in a fixed order. Steps 1
// and 2 run once per process (their flag is set after they succeed and never cleared);
// steps 3 to 17 run for every scripter. Nothing is caught: a failing step leaves the scripter
// registered up to that point and propagates.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TwsCustomScripter;

struct TQvRegistrationStep {
  int Number = 0;
  QString Name;
  std::function<void(TwsCustomScripter& scripter)> Run;
  // True while the step's owner has not built it: it registers nothing.
  bool IsStandIn = false;
  // Steps 1 and 2.
  bool OnceOnly = false;
};

class TQvScriptRegistry {
public:
  // Nothing for null.
  static void RegisterTo(TwsCustomScripter* scripter);
  static void RegisterTo(TwsCustomScripter& scripter) { RegisterTo(&scripter); }
  // Adds "Show", "ShowModal" and "TaskDialogMessage" to a form unit's script class where it
  // lacks them; nothing for an empty name or a class that is not registered.
  static void RegisterFormShowMethods(TwsCustomScripter* scripter, const QString& className);

  // The step table, in order.
  static const std::vector<TQvRegistrationStep>& Steps();
  // The once-only flags.
  static bool EventDispatchersRegistered();
  static bool StreamingClassesRegistered();
  // Step 2 on its own (the start-up of the script API runs it before any scripter exists).
  static void RegisterStreamingClasses();
  // How many times each step ran in this process (index = step number).
  static int StepRunCount(int number);

  // The streaming classes of step 2, in order, and those this program does not have yet.
  static QStringList StreamingClassNames();
  static QStringList MissingStreamingClasses();
  // Types of step 14 this program does not have yet.
  static QStringList MissingRttiTypes();

  // Tests only: clears the two once-only flags (a program never does).
  static void ResetOnceOnlyFlagsForTesting();
  // Start-up of the service libraries (which sit above this one): gives a step its real body
  // and clears its stand-in flag. The table keeps its place and once-only flag.
  static void SetStepBody(int number, std::function<void(TwsCustomScripter&)> body);
  // Tests: replaces a step's body (the table keeps its place and flags); an empty function
  // puts the original back.
  static void SetStepBodyForTesting(int number, std::function<void(TwsCustomScripter&)> body);
};

// Fills the runtime's script API link table with this library's operations.
void QvInstallScriptApiLink();
