/*
 * Creates, finds and frees the private run units behind instances of script classes and forms.
 * DefineScriptClassEntry gives a class a registry entry whose FBaseScript names the declaring
 * unit; the entry's Create then leads to NewRunScript, directly for objects and by way of the form
 * factory and CreateFormRunScript for forms. Later calls on an instance go through
 * ScriptInstanceRunScript, which the script-based library uses as its resolver. Instance and run
 * unit point at each other, so each teardown path cuts one link before it frees the other side.
 */
#include "engine/scripter/script_objects.h"

#include "engine/registry/classes.h"
#include "engine/registry/value_handlers.h"
#include "engine/scripter/script_based_library.h"
#include "engine/scripter/scripter.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "platform/component/component.h"

#include <QFile>
#include <QHash>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

std::atomic<const TScriptFormClass*> gDefaultFormClass{nullptr};
std::atomic<TScriptFormFactory*> gFormFactory{nullptr};

// A machine whose script is not a TwsScript gives null, which CheckCreation later reports as a
// missing scripter.
TwsScript* UnitOf(TwsVirtualMachine* m) { return m ? dynamic_cast<TwsScript*>(m->Script()) : nullptr; }

TwsCustomScripter* ScripterOf(const TwsScript* unit) {
  return unit ? dynamic_cast<TwsCustomScripter*>(unit->Scripter()) : nullptr;
}

// A run unit that goes first lets its instance go.
void ReleaseScriptObject(void* instance, TwsScript*) {
  auto* object = static_cast<TScriptBaseObject*>(instance);
  // Cleared before the delete, so the destructor finds no run unit and does not remove the one
  // already going away. FDestroying covers the opposite direction, where the destructor started
  // first and a second delete must not happen.
  object->FRunScript = nullptr;
  if (!object->FDestroying) delete object;
}

void ReleaseScriptForm(void* instance, TwsScript*) {
  // Unlike a class instance, the form survives the loss of its unit. The pointer has to be the
  // TComponent* given to CreateFormRunScript, since it is cast straight back to that type.
  auto* form = dynamic_cast<IScriptBasedForm*>(static_cast<TComponent*>(instance));
  if (form) form->SetRunScript(nullptr);
}

// The private copy of `base` that one instance runs in.
TwsScript* NewRunScript(TwsCustomScripter& scripter, TwsScript& base, void* instance, bool isForm) {
  // The declaring unit's image, compiling it first when it has none yet.
  const QByteArray image = base.SaveCodeToStream();
  // Added only after the image exists, so a declaring unit that fails to compile leaves no empty
  // unit behind in the scripter.
  TwsScript* run = scripter.AddScript(QString(), QString(), base.LanguageClass());
  try {
    run->SetSourceCode(base.SourceCode());
    run->UsesObject(instance, QString(), base.ScriptInfo().ScriptClassName());
    run->DefineSelfProperty();
    run->ReadCompiledCode(image, false);
    run->ScriptInfo().SetBehavior(isForm ? sbForm : sbClass);
    TwsScript::SetOriginalScript(run, &base);
    // From here on, freeing the run unit calls the release function for the instance.
    run->SetOriginalObject(instance, isForm, isForm ? &ReleaseScriptForm : &ReleaseScriptObject);
    if (isForm) run->ScriptInfo().SetFormResource(base.ScriptInfo().FormResource());
  } catch (...) {
    // The caller still owns the instance at this point. Without the detach, removing the unit
    // could run ReleaseScriptObject and delete the object a second time.
    run->DetachOriginalObject();
    // A failure during the cleanup is swallowed so that the caller sees the error that caused it.
    try {
      scripter.RemoveScript(run);
    } catch (...) {
    }
    throw;
  }
  return run;
}

// The class whose constructor `m` runs, and its declaring unit, with the three creation
// errors (object or form texts).
struct CreationContext {
  TwsCustomScripter* Scripter;
  TwsClass* Class;
  TwsScript* Base;
};

// Each check relies on RuntimeError throwing: the lines after it dereference what was just tested.
CreationContext CheckCreation(TwsVirtualMachine* m, const char* noScripter, const char* noClass, const char* noBase) {
  CreationContext c{ScripterOf(UnitOf(m)), nullptr, nullptr};
  if (!c.Scripter) m->RuntimeError(QLatin1String(noScripter));
  c.Class = m->CurrentClass();
  if (!c.Class) m->RuntimeError(QLatin1String(noClass));
  // Null once UndefineScriptClassEntry has cut the link, so a class whose unit is gone ends in the
  // last error.
  c.Base = static_cast<TwsScript*>(c.Class->BaseScript());
  if (!c.Base) m->RuntimeError(QLatin1String(noBase));
  return c;
}

// "Create" of a script class: a new instance for the calling machine.
void CreateObjectProc(void* data, TwsVirtualMachine* m) {
  auto* scripter = static_cast<TwsCustomScripter*>(data);
  TScriptBaseObject* object = TScriptBaseObject::CreateFromScript(m, scripter->ScriptBaseObjectFactory());
  // ClassOf returns the host class that CreateObjectRunScript registered, so the value carries the
  // script class and not just the common base.
  m->ReturnOutputArg(ObjectToVar(object, TwsLiveObjects::ClassOf(object)));
}

// "Create(AOwner)" of a script form: through the engine's form factory.
void CreateFormProc(void*, TwsVirtualMachine* m) {
  TScriptFormFactory* factory = GScriptFormFactory();
  if (!factory) RaiseNoScriptFormClassError();
  TComponent* owner = nullptr;
  // An argument that is not a component is not an error; the form is then created without an
  // owner.
  if (void* o = m->GetInputArgAsObject(0)) {
    const TClassInfo* info = wsClassInfoOf(TwsLiveObjects::ClassOf(o));
    if (info && info->InheritsFrom(TComponent::StaticClass())) owner = static_cast<TComponent*>(static_cast<TObject*>(o));
  }
  TComponent* form = factory->CreateScriptForm(owner, m);
  m->ReturnOutputArg(HostObjectToVar(form));
}

// Keyed by parent and folded name. The classes are held by pointer and no entry is erased here, so
// an address handed out stays valid.
struct HostClassRegistry {
  std::mutex Lock;
  std::map<std::pair<const TwsHostClass*, QString>, std::unique_ptr<TwsHostClass>> Items;
};

HostClassRegistry& HostClasses() {
  static HostClassRegistry* r = new HostClassRegistry();  // lives as long as the objects using it
  return *r;
}

// A script form class reaches what scripts reach on the form class it is made of: the members
// of the registry entries named like that class and its ancestors (a host may register a name
// in that chain as an alias with fewer members, so every entry of the chain is read, nearest
// first), and the components of the unit's form, by name, on any instance.
void InheritFormMembers(TwsClasses& classes, TwsClass& cls, const TwsHostClass* formClass, TComponent* unitForm) {
  for (const TwsHostClass* host = formClass; host; host = host->ClassParent()) {
    const TwsClass* entry = classes.ClassByName(host->ClassName());
    if (!entry || entry == &cls) continue;
    const TwsMethods& methods = entry->Methods();
    for (int i = 0; i < methods.Count(); ++i) {
      const TwsMethod* m = methods.GetItem(i);
      // The first definition wins: a member already on the class is kept, and one found on the
      // form class hides the same name on its ancestors. Repeating the call therefore adds no
      // second copy.
      if (!cls.MethodByName(m->Name())) cls.Methods().Add(m->Name())->Assign(*m);
    }
    const TwsProperties& props = entry->Properties();
    for (int i = 0; i < props.Count(); ++i) {
      const TwsProperty* p = props.GetItem(i);
      if (!cls.PropertyByName(p->Name())) cls.Properties().Add(p->Name())->Assign(*p);
    }
  }
  if (!unitForm) return;
  TwsRegistryScripter* scripter = classes.Scripter();
  for (int i = 0; i < unitForm->ComponentCount(); ++i) {
    TComponent* child = unitForm->Components(i);
    // The property finds its component by name, so a component without one cannot be offered.
    if (child->Name().isEmpty()) continue;
    cls.DefineProp(child->Name(), tkClass, wsvalue::GetOwnedComponent(scripter), TMachineProc(),
                   wsHostClassOf(child->ClassType()), false, 0);
  }
}

}  // namespace

// ---- TScriptBaseObject ----

const TwsHostClass* TScriptBaseObject::HostClass() {
  static const TwsHostClass cls(QStringLiteral("TScriptBaseObject"));
  return &cls;
}

TScriptBaseObject::~TScriptBaseObject() {
  // Set first, so that a release callback arriving during the teardown does not delete this object
  // again. The object then leaves the live list, after which ScriptInstanceRunScript no longer
  // resolves it.
  FDestroying = true;
  TwsLiveObjects::Unregister(this);
  if (TwsScript* run = std::exchange(FRunScript, nullptr)) {
    // Cuts the unit's link back to this object before the unit is removed.
    run->DetachOriginalObject();
    if (TwsCustomScripter* scripter = ScripterOf(run)) {
      try {
        scripter->RemoveScript(run);
      } catch (...) {
        // A unit that still runs stays with its scripter, which frees it later.
      }
    }
  }
}

TScriptBaseObject* TScriptBaseObject::CreateFromScript(TwsVirtualMachine* machine, Factory factory) {
  // Held by a smart pointer until the run unit is complete. If building it or running its main
  // block throws, the destructor frees the object together with any unit already attached.
  std::unique_ptr<TScriptBaseObject> object(factory ? factory() : New());
  object->CreateObjectRunScript(machine);
  return object.release();
}

void TScriptBaseObject::CreateObjectRunScript(TwsVirtualMachine* machine) {
  const CreationContext c =
      CheckCreation(machine, wsmsg::SObjectNoScripter, wsmsg::SObjectNoCurrentClass, wsmsg::SObjectNoBaseScript);
  // Registration comes before the main block runs: ScriptInstanceRunScript rejects objects that
  // are not live, so script code using the instance during that run depends on it.
  TwsLiveObjects::Register(this, ScriptClassHostClass(c.Class->Name(), c.Scripter->ScriptBaseObjectHostClass()));
  // Stored before Execute for the same reason, and so that the destructor can remove the unit if
  // the main block fails.
  FRunScript = NewRunScript(*c.Scripter, *c.Base, this, false);
  // The instance's own copies of the unit's globals.
  FRunScript->CurrentMachine()->Execute();
}

// ---- forms ----

const TScriptFormClass* DefaultScriptFormClass() { return gDefaultFormClass.load(); }
void SetDefaultScriptFormClass(const TScriptFormClass* cls) { gDefaultFormClass.store(cls); }
TScriptFormFactory* GScriptFormFactory() { return gFormFactory.load(); }
void SetScriptFormFactory(TScriptFormFactory* factory) { gFormFactory.store(factory); }

TwsScript* CreateFormRunScript(TwsVirtualMachine* machine, TComponent* form) {
  const CreationContext c = CheckCreation(machine, wsmsg::SFormNoScripter, wsmsg::SFormNoCurrentClass, wsmsg::SFormNoBaseScript);
  // The unit is only returned, not stored in the form. The form has to answer it from GetRunScript
  // before calls on the form can reach it.
  return NewRunScript(*c.Scripter, *c.Base, form, true);
}

// ---- host classes of script classes ----

const TwsHostClass* ScriptClassHostClass(const QString& className, const TwsHostClass* parent) {
  HostClassRegistry& r = HostClasses();
  std::lock_guard<std::mutex> guard(r.Lock);
  // Names that fold alike under the same parent share one object, which keeps the spelling of the
  // first request. The lock covers both lookup and creation, so two threads cannot make two
  // classes for one key.
  auto& slot = r.Items[{parent, wsFoldName(className)}];
  if (!slot) slot = std::make_unique<TwsHostClass>(className, parent);
  return slot.get();
}

TwsScript* ScriptInstanceRunScript(TwsCustomScripter* scripter, void* object) {
  // Liveness is tested first, because the class lookup and the casts below make sense only for a
  // registered object.
  if (!object || !TwsLiveObjects::IsLive(object)) return nullptr;
  const TwsHostClass* cls = TwsLiveObjects::ClassOf(object);
  if (!cls) return nullptr;
  // Both bases are tested because a scripter may use a base-object class that does not derive from
  // the default one.
  if (cls->InheritsFrom(TScriptBaseObject::HostClass()) ||
      (scripter && cls->InheritsFrom(scripter->ScriptBaseObjectHostClass())))
    return static_cast<TScriptBaseObject*>(object)->FRunScript;
  const TScriptFormClass* formClass = scripter ? scripter->ScriptFormClass() : nullptr;
  if (formClass && formClass->HostClass && cls->InheritsFrom(formClass->HostClass)) {
    // A cross cast from the component to the interface. A class that passes the form test but
    // lacks the interface raises an error here instead of counting as no instance.
    auto* form = dynamic_cast<IScriptBasedForm*>(static_cast<TComponent*>(static_cast<TObject*>(object)));
    if (!form) RaiseRuntimeError(QLatin1String(wsmsg::SScriptFormInterfaceMissing));
    return form->GetRunScript();
  }
  return nullptr;
}

namespace {
// Calls on instances reach their run units.
const bool kResolverInstalled = [] {
  // Runs during static initialization. The resolver variable is an atomic initialized with a
  // constant, so it is ready before this store whatever the order of the source files.
  TwsScriptBasedLibrary::SetInstanceScriptResolver(&ScriptInstanceRunScript);
  return true;
}();
}  // namespace

// ---- the scripter's side ----

const TwsHostClass* TwsCustomScripter::ScriptBaseObjectHostClass() const {
  return FScriptBaseObjectClass ? FScriptBaseObjectClass : TScriptBaseObject::HostClass();
}

TScriptBaseObject* (*TwsCustomScripter::ScriptBaseObjectFactory() const)() {
  return FScriptBaseObjectFactory ? FScriptBaseObjectFactory : &TScriptBaseObject::New;
}

void TwsCustomScripter::SetScriptBaseObjectClass(const TwsHostClass* cls, TScriptBaseObject* (*factory)()) {
  // The class gives instances their type and the factory makes them, so the two must match. Each
  // falls back to its default separately when null.
  FScriptBaseObjectClass = cls;
  FScriptBaseObjectFactory = factory;
}

void TwsCustomScripter::SetScriptFormClass(const TScriptFormClass* cls) {
  if (cls == FScriptFormClass) return;
  // Null is accepted and switches script forms off: DefineScriptClassEntry then returns null for
  // them.
  if (cls && !cls->ImplementsScriptBasedForm)
    RaiseDefinitionError(FormatMessage(wsmsg::SInvalidScriptFormClass,
                                       {cls->HostClass ? cls->HostClass->ClassName() : QStringLiteral("?")}));
  FScriptFormClass = cls;
}

const TwsHostClass* TwsCustomScripter::ScriptFormHostClass() const {
  return FScriptFormClass ? FScriptFormClass->HostClass : nullptr;
}

TwsClass* TwsCustomScripter::DefineScriptClassEntry(TwsScript* base, const QString& className, bool isForm) {
  const TwsHostClass* parent = isForm ? ScriptFormHostClass() : ScriptBaseObjectHostClass();
  if (!parent) return nullptr;
  TwsClass* cls = FClasses->ClassByName(className);
  // An entry of that name is reused and bound to the new unit. A new class entry gets a host class
  // of its own, while a form entry uses the form class itself.
  if (!cls) cls = FClasses->Add(className, isForm ? parent : ScriptClassHostClass(className, parent));
  cls->FBaseScript = base;
  if (isForm) InheritFormMembers(*FClasses, *cls, parent, base ? static_cast<TComponent*>(base->ScriptForm()) : nullptr);
  if (isForm)
    cls->DefineMethod(QStringLiteral("Create"), 1, tkClass, parent, TMachineProc{&CreateFormProc, this}, true, 0,
                      QStringLiteral("AOwner:TComponent"));
  else
    cls->DefineMethod(QStringLiteral("Create"), 0, tkClass, cls->ClassRef(), TMachineProc{&CreateObjectProc, this}, true);
  return cls;
}

void TwsCustomScripter::UndefineScriptClassEntry(TwsScript* base, const QString& className) {
  // The entry stays (its index may be in compiled code); it only forgets its unit.
  if (FDestroying || !FClasses) return;
  for (int i = 0; i < FClasses->Count(); ++i) {
    TwsClass* cls = FClasses->GetItem(i);
    // Both unit and name must match. If unit B has since redeclared a class of unit A, the entry
    // points at B, and undefining it for A leaves it alone.
    if (cls->FBaseScript == base && wsSameName(cls->Name(), className)) cls->FBaseScript = nullptr;
  }
}

void* TwsCustomScripter::CreateUnitScriptForm(TwsScript* unit) {
  if (!FScriptFormClass || !FScriptFormClass->Create) return nullptr;
  TComponent* form = FScriptFormClass->Create(nullptr);
  auto* sbf = dynamic_cast<IScriptBasedForm*>(form);
  // Also reached when Create returned null, where the delete does nothing.
  if (!sbf) {
    delete form;
    return nullptr;
  }
  HostObjectToVar(form);
  if (FScriptFormClass->LoadFormResource && unit) {
    try {
      FScriptFormClass->LoadFormResource(form, unit->ScriptInfo().FormResource(), LoadFormEvents());
    } catch (...) {
      // Nobody else owns the form yet, so it is freed here before the loader's error goes on.
      delete form;
      throw;
    }
  }
  return form;
}

// Expects the pointer CreateUnitScriptForm returned, which was a TComponent* before it became
// untyped; the cast must name that same type.
void TwsCustomScripter::FreeUnitScriptForm(void* form) { delete static_cast<TComponent*>(form); }

QString TwsCustomScripter::LoadFormFileText(TwsScript* unit, const QString& fileName) {
  const QString path = FindFormFile(fileName);
  QFile file(path);
  // A file that is not found or cannot be opened falls back to the base class. Text mode turns CR
  // LF line ends into LF, and the content is read as UTF-8.
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
    return TwsScriptHost::LoadFormFileText(unit, fileName);
  return QString::fromUtf8(file.readAll());
}
