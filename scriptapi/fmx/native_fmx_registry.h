#pragma once
// Registration step 4: the platform classes scripts use directly (forms, standard controls,
// bitmaps, string lists, streams, data access, bindings, the application object, style
// books, the orientation sensor and the JSON classes), by type information and merged into
// an existing entry, with the bridged members of TComponent and the string lists.
//
// Classes are found by name in the platform's class registry; a class this platform has
// not built yet is skipped (MissingClasses lists them).

#include <QStringList>

class TwsCustomScripter;

class TQvNativeFmxRegistry {
public:
  static void RegisterTo(TwsCustomScripter* scripter);
  // The class names of the list, in registration order (TComponent twice: its second entry
  // is the script name "TqvComponent").
  static QStringList ClassNames();
  // The names of the list no class is registered for in this program.
  static QStringList MissingClasses();
};
