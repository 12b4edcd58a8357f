#pragma once
// The one creation protocol behind every "AddNew..." method of the script form:
//   1. the owner is the form the method was called on (a component, else invalid typecast);
//   2. the visual parent is argument 0 (nil allowed; a non-component is an invalid typecast);
//   3. the class, found by name in the class registry, is created with the owner;
//   4. containers begin an update that the form's show ends;
//   5. the name (argument 1) is applied; a rejected name raises here, leaving the component
//      owned, unnamed, unparented and unreported;
//   6. the defaults are set in table order through the properties' setters;
//   7. the parent is set when it is an FMX object;
//   8. the component-created hook is called;
//   9. the component is returned to the script.
// "Finish" creations apply the name after the defaults (step 5 moves behind step 6).
// A class the program does not have yet raises EInvalidOperation
// "<method>: <class> is not available yet" after steps 1-2 and before anything is created.

#include "platform/rtl/variant.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class TClassInfo;
class TComponent;
class TObject;
class TwsVirtualMachine;

// One default of a creation: a property path ("Height", "Align", "Margins.Left",
// "ProSettings.IsFill") and its value. An enumeration or set property takes its member names
// as text ("Center", "[fsBold]"). `Arg` >= 0 takes the value from that argument instead (as
// text, or as an integer when `ArgAsInteger`).
struct TQvDefault {
  const char* Path = nullptr;
  Variant Value;
  int Arg = -1;
  bool ArgAsInteger = false;
};

// Argument `index` as the value of a default.
inline TQvDefault QvArgDefault(const char* path, int index, bool asInteger = false) {
  return TQvDefault{path, Variant(), index, asInteger};
}

struct TQvCreationSpec {
  const char* Method = nullptr;     // the script name, first in every error
  const char* ClassName = nullptr;  // looked up in the class registry at call time
  std::vector<TQvDefault> Defaults;
  bool Container = false;           // step 4
  bool Finish = false;              // name after the defaults (TQvCreation::Finish); no AfterParent
  bool ReadsParent = true;          // false: argument 0 is never read, no parent
  // Called after the parent is set and before the hook (a page control's first page, a list
  // view sent back, an animation's property name).
  std::function<void(TComponent* created)> AfterParent;
  // Called before anything is created (extra argument reads); may raise.
  std::function<void()> BeforeCreate;
};

class TQvCreation {
public:
  TQvCreation() = delete;

  // The whole protocol; returns the new component (also handed to the script).
  static TComponent* Run(TwsVirtualMachine* machine, const TQvCreationSpec& spec);

  // ---- the steps, for the creations that differ from the protocol ----
  // Step 1: the call's current object as a component; invalid typecast otherwise.
  static TComponent* FormOwner(TwsVirtualMachine* machine);
  // Step 2: argument `index` as a component, nil when it holds no object; an object that is
  // no component raises invalid typecast.
  static TComponent* ParentArgument(TwsVirtualMachine* machine, int index);
  // The class of that name, ready to create; EInvalidOperation when the program lacks it.
  static const TClassInfo* RequireClass(const char* method, const char* className);
  // A class without a property the defaults set is a placeholder of its final version:
  // EInvalidOperation as for a missing class (checked before anything is created).
  static void RequireProperties(const char* method, const TClassInfo* cls, const std::vector<TQvDefault>& defaults);
  // Creates an instance of `cls` with `owner` as a component (invalid typecast otherwise).
  static TComponent* CreateComponent(const TClassInfo* cls, TComponent* owner);
  // Step 6 for one object.
  static void ApplyDefaults(TwsVirtualMachine* machine, TObject* object, const std::vector<TQvDefault>& defaults);
  // Sets one property path to `value` through its setter.
  static void SetPath(TObject* object, const QString& path, const Variant& value);
  // Step 7: parents `component` to `parent` when both are FMX objects.
  static void SetParentIfFmx(TComponent* component, TComponent* parent);
  // The tail of a "finish" creation: the name, the parent when both are FMX objects, the hook
  // and the result.
  static void Finish(TwsVirtualMachine* machine, TComponent* component, TComponent* parent, const QString& name);
  // Steps 8 and 9.
  static void ReportAndReturn(TwsVirtualMachine* machine, TObject* created);
  // The script value of an object (nil for null).
  static void ReturnObject(TwsVirtualMachine* machine, TObject* object);

  // Raises EInvalidOperation "<method>: <class> is not available yet".
  [[noreturn]] static void RaiseNotAvailable(const char* method, const QString& className);

  // Classes registered only as placeholders for their final versions count as missing when
  // this predicate says so (empty: the component library's placeholder table decides).
  static void SetStandInPredicate(std::function<bool(const QString& className)> predicate);
  static bool IsStandInClass(const QString& className);
};
