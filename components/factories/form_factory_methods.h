#pragma once
// The script form's creation methods: 76 methods on the script class "TForm" (names beginning
// "AddNew", "New" or "Create"), each a class-method-free method with an object result whose
// every argument may be left out, and the form property "KeyboardPan" (registered after
// "AddNewButton"). Part of the component library's registration; "TForm" must exist already.

#include "engine/vm/machine_proc.h"

#include <QString>
#include <vector>

class TwsCustomScripter;

struct TQvFormFactoryMethod {
  const char* Name;
  const char* ParameterText;
  int ArgCount;
  const char* ResultClass;  // the script class of the result
  const char* ProcName;     // "<factory>.<proc>", the proc's identity
  TMachineProc Proc;
};

// The 76 methods in registration order.
const std::vector<TQvFormFactoryMethod>& QvFormFactoryMethods();
// Position of "KeyboardPan" in the order: it is registered after this many methods.
int QvKeyboardPanPosition();

// Defines the methods and the property on the scripter's "TForm"; EInvalidOperation when the
// scripter has no "TForm" entry.
void RegisterFormFactoryMethods(TwsCustomScripter& scripter);
