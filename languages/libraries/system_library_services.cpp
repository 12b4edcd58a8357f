// The system library's dialogs, OLE objects and engine services: Raise, Interpret, Machine,
// Scripter, the last-exception properties and the members of the root class.
#include "languages/native/ole_classes.h"
#include "engine/debug/in_process.h"
#include "languages/libraries/system_library.h"
#include "languages/libraries/system_library_file.h"
#include "languages/libraries/system_library_routines.h"

#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/scripter/scripter.h"
#include "engine/values/errors.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "platform/component/component.h"
#include "platform/rtl/exceptions.h"

#include <atomic>

namespace wssys {

namespace {

// Gives scripts their access to things outside plain computation: dialogs, OLE objects, errors,
// running code text, and the life of objects. Each handler reads its arguments or current object
// from the machine passed to it and answers through that same machine. ObjectFree is the one
// handler that also uses its data pointer, to reach the library that keeps the open files. The
// getters for the machine and the scripter are tied to script property names by
// RegisterEngineObjectClasses. The beep handler is shared by the whole process and atomic, so it
// can be replaced while another thread reads it.
std::atomic<TwsBeepHandler> gBeep{nullptr};

TwsCustomScripter* ScripterOf(TwsVirtualMachine* m) { return static_cast<TwsCustomScripter*>(m->FScripter); }

// The object a member of the engine's classes is called on, checked against its class.
template <class T>
T* EngineObject(TwsVirtualMachine* m, const TwsHostClass* cls) {
  // The object arrives as an untyped pointer, so the class must be compared before the cast; a
  // wrong class would otherwise be read as a T. The match is exact, so even a descendant class is
  // refused.
  void* obj = m->CurrentObject();
  if (!obj || TwsLiveObjects::ClassOf(obj) != cls) RaiseRuntimeError(QStringLiteral("Invalid object reference"));
  return static_cast<T*>(obj);
}

// Objects the engine owns and keeps using: a script may reach them, never free them.
bool IsEngineOwned(const TwsHostClass* cls) {
  // Three families are matched with their descendants, the machine and scripter classes by
  // identity. A null class is not engine-owned, which leaves ObjectFree to refuse it further down.
  return cls && (cls->InheritsFrom(wsScripterLibraryHostClass()) || cls->InheritsFrom(wsInternalObjectHostClass()) ||
                 cls->InheritsFrom(wsClassEntryHostClass()) || cls == wsScriptMachineHostClass() ||
                 cls == wsScriptScripterHostClass());
}

}  // namespace

}  // namespace wssys

// Storing null turns Beep into a no-op.
void wsSetBeepHandler(TwsBeepHandler handler) { wssys::gBeep.store(handler); }

namespace wssys {

void ShowMessage(void*, TwsVirtualMachine* m) {
  m->ShowMessage(m->GetInputArgAsString(0));
  ReturnNothing(m);
}

void InputQuery(void*, TwsVirtualMachine* m) {
  const QString caption = m->GetInputArgAsString(0);
  const QString prompt = m->GetInputArgAsString(1);
  // Argument 2 is both read and written: it supplies the initial text and receives the answer.
  const QString original = m->GetInputArgAsString(2);
  QString value = original;
  const bool ok = m->InputQuery(caption, prompt, value);
  // A cancelled query leaves the variable as it was, whatever the dialog did to its copy.
  m->SetInputArg(2, ok ? value : original);
  m->ReturnOutputArg(ok);
}

void Beep(void*, TwsVirtualMachine*) {
  // Loading once into a local makes the null test and the call see the same handler, even if
  // another thread swaps it in between.
  if (const TwsBeepHandler beep = gBeep.load()) beep();
}

// The platform has no OLE: the classes are the automation objects hosts register by ProgID
// (none by default, so an identifier such as "Word.Application" is an invalid class string).
void CreateOleObject(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(wsCreateOleObject(m->GetInputArgAsString(0))); }

void GetActiveOleObject(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(wsGetActiveOleObject(m->GetInputArgAsString(0)));
}

void Raise(void*, TwsVirtualMachine* m) { RaiseRuntimeError(m->GetInputArgAsString(0)); }

void Interpret(void*, TwsVirtualMachine* m) {
  const QString code = m->GetInputArgAsString(0);
  wsInProcessExecute(*m, code);
}

// The class given here is the one MachineSelf demands when a property is read, so the two must
// change together.
void Machine(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(ObjectToVar(m, wsScriptMachineHostClass())); }

void Scripter(void*, TwsVirtualMachine* m) {
  // A machine may have no scripter; the script then gets a null object reference instead of an
  // error.
  TwsCustomScripter* scripter = ScripterOf(m);
  m->ReturnOutputArg(scripter ? ObjectToVar(scripter, wsScriptScripterHostClass()) : ObjectToVar(nullptr));
}

// The exception the running except part handles; outside one, nothing (empty text, 0).
const TwsHandledException& Handled(TwsVirtualMachine* m) {
  // The function returns a reference, so the empty value must outlive the call; it is const
  // because every caller shares it.
  static const TwsHandledException none;
  const TwsHandledException* h = m->HandledException();
  return h ? *h : none;
}

// These five describe the exception being handled right now. The LastException properties of the
// machine object read the machine's own record instead, so the two can differ.
void GetLastExceptionMessage(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Handled(m).Message); }
void GetLastExceptionHelpContext(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Handled(m).HelpContext); }
void GetLastExceptionClassName(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Handled(m).ClassName); }
void GetLastExceptionLine(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Handled(m).Line); }
void GetLastExceptionCol(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Handled(m).Col); }

void ObjectCreate(void*, TwsVirtualMachine* m) {
  TwsClass* cls = m->CurrentClass();
  const TClassInfo* info = cls ? wsClassInfoOf(cls->ClassRef()) : nullptr;
  // Covers both a class that has no class info and one whose info has no factory. The code after
  // it dereferences info and so relies on RaiseRuntimeError not returning.
  if (!info || !info->HasFactory())
    RaiseRuntimeError(QStringLiteral("Cannot create an object of class %1: the class has no constructor")
                          .arg(cls ? cls->Name() : QStringLiteral("(unknown)")));
  m->ReturnOutputArg(HostObjectToVar(info->CreateInstance(nullptr)));
}

// Picks the way to release an object by its class. The order of the checks matters: engine objects
// and files must be dealt with before the pointer is treated as a TObject.
void ObjectFree(void* data, TwsVirtualMachine* m) {
  void* obj = m->CurrentObject();
  // Freeing a null reference does nothing, as with Free in Delphi.
  if (!obj) return;
  const TwsHostClass* cls = TwsLiveObjects::ClassOf(obj);
  if (IsEngineOwned(cls))
    RaiseRuntimeError(QStringLiteral("Cannot free %1: the object belongs to the script engine").arg(cls->ClassName()));
  // A file is released by the library that holds it, and FreeFile reports false when that is not
  // this library. The return keeps the file from reaching the general path below.
  if (cls == wsFileClassHostClass()) {
    if (!Library(data)->FreeFile(static_cast<TFileClass*>(obj)))
      RaiseRuntimeError(QStringLiteral("Cannot free TFileClass: the file belongs to another scripter"));
    return;
  }
  // This check guards the cast that follows: the pointer is untyped, and only classes with class
  // info are taken to be TObject descendants.
  if (!wsClassInfoOf(cls))
    RaiseRuntimeError(QStringLiteral("Cannot free an object of class %1")
                          .arg(cls ? cls->ClassName() : QStringLiteral("(unknown)")));
  auto* object = static_cast<TObject*>(obj);
  // The owner lets go of the component first, so that it does not keep a pointer to an object that
  // is about to be freed.
  if (auto* component = dynamic_cast<TComponent*>(object); component && component->Owner())
    component->Owner()->RemoveComponent(component);
  TObject::Free(object);
}

// ---- the machine and the scripter as scripts see them ----

namespace {

// Here m is the machine running the call, while the result is the machine the script's reference
// points to. The getters read from the result but must return through m.
TwsVirtualMachine* MachineSelf(TwsVirtualMachine* m) {
  return EngineObject<TwsVirtualMachine>(m, wsScriptMachineHostClass());
}
TwsCustomScripter* ScripterSelf(TwsVirtualMachine* m) {
  return EngineObject<TwsCustomScripter>(m, wsScriptScripterHostClass());
}

void MachineRunning(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(MachineSelf(m)->Running()); }
void MachinePaused(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(MachineSelf(m)->Paused()); }
void MachineHalted(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(MachineSelf(m)->Halted()); }
void MachineLastMessage(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(MachineSelf(m)->LastExceptionMessage()); }
void MachineLastClassName(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(MachineSelf(m)->LastExceptionClassName());
}
void MachineLastLine(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(MachineSelf(m)->LastExceptionLine()); }
void MachineLastCol(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(MachineSelf(m)->LastExceptionCol()); }
void MachineLastHelpContext(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(MachineSelf(m)->LastExceptionHelpContext());
}
// Follows the scripter of the referenced machine, not that of the calling one.
void MachineScripter(void*, TwsVirtualMachine* m) {
  auto* scripter = static_cast<TwsCustomScripter*>(MachineSelf(m)->FScripter);
  m->ReturnOutputArg(scripter ? ObjectToVar(scripter, wsScriptScripterHostClass()) : ObjectToVar(nullptr));
}
void ScripterRunning(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(ScripterSelf(m)->Running()); }
void ScripterPaused(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(ScripterSelf(m)->Paused()); }
void ScripterLastMessage(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(ScripterSelf(m)->LastExceptionMessage());
}

}  // namespace

void RegisterEngineObjectClasses(TwsCustomScripter* scripter) {
  // Read-only views: a script can look at its machine and scripter but not switch them.
  TwsClass* machine = scripter->DefineClass(wsScriptMachineHostClass());
  // An empty procedure in the setter place is what makes these properties read-only.
  const TMachineProc none;
  // Boolean has no type kind of its own in Delphi's type information; it counts as an enumeration.
  machine->DefineProp(QStringLiteral("Running"), tkEnumeration, {&MachineRunning, nullptr}, none);
  machine->DefineProp(QStringLiteral("Paused"), tkEnumeration, {&MachinePaused, nullptr}, none);
  machine->DefineProp(QStringLiteral("Halted"), tkEnumeration, {&MachineHalted, nullptr}, none);
  machine->DefineProp(QStringLiteral("LastExceptionMessage"), tkString, {&MachineLastMessage, nullptr}, none);
  machine->DefineProp(QStringLiteral("LastExceptionHelpContext"), tkInteger, {&MachineLastHelpContext, nullptr},
                      none);
  machine->DefineProp(QStringLiteral("LastExceptionClassName"), tkString, {&MachineLastClassName, nullptr}, none);
  machine->DefineProp(QStringLiteral("LastExceptionLine"), tkInteger, {&MachineLastLine, nullptr}, none);
  machine->DefineProp(QStringLiteral("LastExceptionCol"), tkInteger, {&MachineLastCol, nullptr}, none);
  // The last argument names the class of the object the property yields, which is defined just
  // below.
  machine->DefineProp(QStringLiteral("Scripter"), tkClass, {&MachineScripter, nullptr}, none,
                      wsScriptScripterHostClass());
  TwsClass* self = scripter->DefineClass(wsScriptScripterHostClass());
  self->DefineProp(QStringLiteral("Running"), tkEnumeration, {&ScripterRunning, nullptr}, none);
  self->DefineProp(QStringLiteral("Paused"), tkEnumeration, {&ScripterPaused, nullptr}, none);
  self->DefineProp(QStringLiteral("LastExceptionMessage"), tkString, {&ScripterLastMessage, nullptr}, none);
}

}  // namespace wssys
