#pragma once
// The core form API of scripts: the script class "TForm" with its show, navigation, layout,
// event and utility members, the alias classes script units declare their forms with, the
// built-in script form classes with "Create", "Caption", "Width" and "Height", and the names
// of the built-in forms' event handlers. Step 3 of the registration order.

#include <QString>
#include <QStringList>

class TClassInfo;
class TwsCustomScripter;
class TwsVirtualMachine;

// What a registration defined, in order: "class X", "method X.Y", "property X.Y".
struct TQvRegistrationLog {
  QStringList Items;
  int Count(const char* kind) const;
};

class TQvCoreFormApi {
public:
  static void RegisterCoreFormApi(TwsCustomScripter& scripter, TQvRegistrationLog* log = nullptr);
  static void RegisterScriptFormClass(TwsCustomScripter& scripter, const TClassInfo* cls,
                                      TQvRegistrationLog* log = nullptr);
  static void RegisterFormEventHandlers(TwsCustomScripter& scripter, TQvRegistrationLog* log = nullptr);
  // "TForm"'s "Create" is the form services' creation again: a later registration of the class by
  // type information puts the plain constructor in its place.
  static void RestoreFormCreate(TwsCustomScripter& scripter);
  // "A1:Variant; A2:Variant; ..." for n arguments ("" for none).
  static QString HandlerParameterText(int n);

  // The "Click" of every control script: the control's Click.
  static void ControlClickProc(TwsVirtualMachine* m);
  // "KeyboardPan" of TForm (registered with the component library's form members).
  static void FormKeyboardPanGetProc(TwsVirtualMachine* m);
  static void FormKeyboardPanSetProc(TwsVirtualMachine* m);
};
