// Instances of script-declared classes and forms.
//
// A unit with `//{$CLASS TName}` declares a class, one with `//{$FORM TName, File.dfm}` a form.
// Scripts create instances with `TName.Create` (a form: `TName.Create(Owner)`); every instance
// runs in a private copy of the declaring unit (its run unit), loaded from that unit's
// compiled image, so each instance has globals of its own. Calls and property accesses on an
// instance reach its run unit through the forwarders of the script-based library that the
// declaring unit is registered as (script_based_library.h).
//
// Ownership: an instance of a script class and its run unit own each other (freeing either
// frees the other); a script form owns its run unit.
//
// The form class itself is a user-interface class (engine/forms); the engine only knows it
// through `TScriptFormClass` and `TScriptFormFactory`, which the user-interface start-up
// installs as the engine-wide defaults.
#pragma once

#include <QString>

class TComponent;
class TStringList;
class TwsCustomScripter;
class TwsHostClass;
class TwsScript;
class TwsVirtualMachine;

// What every host object with a run unit of its own answers.
class IScriptBasedObject {
public:
  virtual ~IScriptBasedObject() = default;
  virtual TwsScript* GetRunScript() const = 0;
};

// The script form interface, implemented by the script form class.
class IScriptBasedForm : public IScriptBasedObject {
public:
  // Lines name=value of saved properties and component.event=routine of saved events.
  virtual TStringList& GetSaveProps() = 0;
  virtual TStringList& GetSaveEvents() = 0;
  virtual TComponent* GetFormComponent() = 0;
  // The form owns its run unit; null makes it forget the unit without freeing it.
  virtual void SetRunScript(TwsScript* script) = 0;
  // Called at the end of the form's own reading of its state.
  using ReadStateHandler = void (*)(void* data);
  virtual void SetOnReadState(ReadStateHandler handler, void* data) = 0;
};

// The host object behind an instance of a script-declared class.
class TScriptBaseObject : public IScriptBasedObject {
public:
  TScriptBaseObject() = default;
  ~TScriptBaseObject() override;
  TScriptBaseObject(const TScriptBaseObject&) = delete;
  TScriptBaseObject& operator=(const TScriptBaseObject&) = delete;

  // "TScriptBaseObject".
  static const TwsHostClass* HostClass();
  TwsScript* GetRunScript() const override { return FRunScript; }

  // A new instance of the class whose constructor `machine` runs (its current class), made
  // by `factory` (the scripter's base-object class): its run unit is created, loaded from the
  // declaring unit's image and its main block run. The run-time errors of the machine:
  // "Cannot creat script-based object: Scripter property of machine is not specified.",
  // "... CurrentClass not specified.", "... BaseScript not assigned."; a failure frees the
  // half-built instance and its run unit.
  using Factory = TScriptBaseObject* (*)();
  static TScriptBaseObject* CreateFromScript(TwsVirtualMachine* machine, Factory factory);
  static TScriptBaseObject* New() { return new TScriptBaseObject(); }

  bool FDestroying = false;
  TwsScript* FRunScript = nullptr;  // owned

protected:
  virtual void CreateObjectRunScript(TwsVirtualMachine* machine);
};

// A script form class as the engine sees it.
struct TScriptFormClass {
  const TwsHostClass* HostClass = nullptr;
  // Instances expose IScriptBasedForm (a scripter refuses classes that do not).
  bool ImplementsScriptBasedForm = false;
  // The class is the script form class or derives from it (the factory asserts this).
  bool InheritsFromScriptForm = false;
  // The virtual constructors: `CreateFromScript` for forms a script creates, `Create` for the
  // form a form unit uses as itself.
  TComponent* (*CreateFromScript)(TComponent* owner, TwsVirtualMachine* machine) = nullptr;
  TComponent* (*Create)(TComponent* owner) = nullptr;
  // Loads a form text into a form of the class (its loader), `loadEvents` as the scripter's
  // LoadFormEvents says.
  void (*LoadFormResource)(TComponent* form, const QString& text, bool loadEvents) = nullptr;
};

// Creates script forms for the scripter's form constructor.
class TScriptFormFactory {
public:
  virtual ~TScriptFormFactory() = default;
  virtual TComponent* CreateScriptForm(TComponent* owner, TwsVirtualMachine* machine) = 0;
};

// Engine-wide defaults that new scripters take (the user-interface start-up sets them).
const TScriptFormClass* DefaultScriptFormClass();
void SetDefaultScriptFormClass(const TScriptFormClass* cls);
TScriptFormFactory* GScriptFormFactory();
void SetScriptFormFactory(TScriptFormFactory* factory);

// The run unit of a new script form: the machine's current class must be a script form class
// with a base unit (else the machine's run-time errors "Cannot creat script form: ...");
// the unit gets the base unit's source, the form as default instance and as "Self", the base
// unit's image, behaviour form, the derived link and the base unit's form text. Its main
// block is not run.
TwsScript* CreateFormRunScript(TwsVirtualMachine* machine, TComponent* form);

// The host class of the instances of one script class (or form) named `className`, derived
// from `parent`; one per name and parent for the whole process.
const TwsHostClass* ScriptClassHostClass(const QString& className, const TwsHostClass* parent);

// The run unit of an instance of a script class or a script form of `scripter`; null for
// any other object.
TwsScript* ScriptInstanceRunScript(TwsCustomScripter* scripter, void* object);
