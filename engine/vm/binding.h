// The by-name lookups of binding: find a registry class, method or property by its index,
// or by name searching outward from the index when the entry there has another name (a
// compiled image whose registry changed since it was written).
#pragma once

#include <QString>

class TwsMachineUnit;
class TwsClasses;
class TwsClass;
class TwsMethod;
class TwsProperty;

// Run-time errors of `script`: "Error in loaded compiled code: Class \"%s\" not registered",
// "... Method \"%s.%s\" ..." and "... Property \"%s.%s\" ...".
TwsClass* ResolveClassRef(TwsMachineUnit* script, TwsClasses* classes, int index, const QString& name);
TwsMethod* ResolveMethodRef(TwsMachineUnit* script, TwsClass* cls, int index, const QString& name);
TwsProperty* ResolvePropertyRef(TwsMachineUnit* script, TwsClass* cls, int index, const QString& name);
