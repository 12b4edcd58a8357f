/*
 * Implements a form whose content comes from a script unit. InitFromScript makes the form known to
 * scripts, creates its run unit, remembers it and then loads the unit's form resource; the
 * destructor detaches that unit and removes it from its scripter. The form class is also described
 * by a table of functions, through which a form can be created or loaded without naming its type.
 * Two lists of saved names are registered as form text properties during static initialisation.
 */
#include "engine/forms/script_form.h"

#include "engine/forms/script_form_factory.h"
#include "engine/forms/script_form_loader.h"
#include "engine/scripter/scripter.h"
#include "engine/values/errors.h"
#include "engine/values/messages.h"
#include "engine/values/reflected_objects.h"
#include "platform/objtext/objidents.h"

#include <utility>

namespace {

QStringList ItemsOf(const TStringList& list) {
  QStringList items;
  for (int i = 0; i < list.Count(); ++i) items << list.Strings(i);
  return items;
}

void AssignItems(TStringList& list, const QStringList& items) {
  // Clearing first makes loaded text replace the list, including the Visible entry that the
  // constructor puts into SaveProps.
  list.Clear();
  for (const QString& item : items) list.Add(item);
}

// The two saved lists are published in form text as "SaveProps.Strings = ( ... )" and
// "SaveEvents.Strings = ( ... )"; reading one assigns the list's content.
[[maybe_unused]] const bool gSavedListsRegistered = [] {
  // Runs while the statics are initialised. The bool exists to trigger the call and is not read,
  // hence the maybe_unused.
  RegisterObjListProperty(TScriptForm::StaticClass(),
                          {QStringLiteral("SaveProps.Strings"),
                           [](const TObject* o, QStringList& items) {
                             items = ItemsOf(static_cast<const TScriptForm*>(o)->SaveProps());
                             // False tells the caller that the list is empty; the items are filled
                             // in either way.
                             return !items.isEmpty();
                           },
                           [](TObject* o, const QStringList& items) {
                             AssignItems(static_cast<TScriptForm*>(o)->SaveProps(), items);
                           }});
  RegisterObjListProperty(TScriptForm::StaticClass(),
                          {QStringLiteral("SaveEvents.Strings"),
                           [](const TObject* o, QStringList& items) {
                             items = ItemsOf(static_cast<const TScriptForm*>(o)->SaveEvents());
                             return !items.isEmpty();
                           },
                           [](TObject* o, const QStringList& items) {
                             AssignItems(static_cast<TScriptForm*>(o)->SaveEvents(), items);
                           }});
  return true;
}();

}  // namespace

TScriptForm::TScriptForm(TComponent* AOwner) : TForm(AOwner) {
  SetVisible(false);
  FSaveProps.SetValues(QStringLiteral("Visible"), QStringLiteral("False"));
}

TScriptForm::~TScriptForm() {
  // The member is cleared before the unit is touched, so code reached from the removal no longer
  // finds a run unit on this form.
  if (TwsScript* run = std::exchange(FRunScript, nullptr)) {
    // The unit has to let go of the form first, because it may outlive it when the removal below
    // fails.
    run->DetachOriginalObject();
    if (auto* scripter = dynamic_cast<TwsCustomScripter*>(run->Scripter())) {
      // Destructors are noexcept by default, so an exception leaving this one would end the
      // program.
      try {
        scripter->RemoveScript(run);
      } catch (...) {
        // A unit that still runs stays with its scripter, which frees it later.
      }
    }
  }
}

TComponent* TScriptForm::CreateFromScript(TComponent* owner, TwsVirtualMachine* machine) {
  return CreateScriptFormFromScript<TScriptForm>(owner, machine);
}

void TScriptForm::InitFromScript(TwsVirtualMachine* machine) {
  // Known to scripts (and watched) before its unit names it as a default instance.
  HostObjectToVar(this);
  TwsScript* run = CreateFormRunScript(machine, this);
  // Set before loading, so the destructor also removes the unit of a form whose loading threw.
  SetRunScript(run);
  auto* scripter = dynamic_cast<TwsCustomScripter*>(run->Scripter());
  TScriptFormLoader loader(this);
  // Events are loaded only when the unit belongs to a TwsCustomScripter that has LoadFormEvents
  // on; with another kind of owner the cast gives null and the flag is false.
  loader.LoadFormResource(run->ScriptInfo().FormResource(), scripter && scripter->LoadFormEvents());
}

void TScriptForm::Loaded() {
  // The read-state callback runs before the inherited Loaded, so it still sees the form in the
  // state before that step.
  if (FOnReadState) FOnReadState(FOnReadStateData);
  TForm::Loaded();
}

namespace {

void LoadIntoForm(TComponent* form, const QString& text, bool loadEvents) {
  // The cast goes from the component to an interface beside it. It gives null for a null form as
  // well as for one without the interface, and both raise the error.
  auto* sbf = dynamic_cast<IScriptBasedForm*>(form);
  if (!sbf) RaiseInternalError(QLatin1String(wsmsg::SScriptFormInterfaceMissing));
  TScriptFormLoader loader(sbf);
  loader.LoadFormResource(text, loadEvents);
}

}  // namespace

const TScriptFormClass* TScriptForm::Class() {
  // Built on the first call and shared afterwards, so callers may keep the pointer.
  static const TScriptFormClass cls = [] {
    TScriptFormClass c;
    c.HostClass = wsHostClassOf(TScriptForm::StaticClass());
    c.ImplementsScriptBasedForm = true;
    c.InheritsFromScriptForm = true;
    c.CreateFromScript = &TScriptForm::CreateFromScript;
    c.Create = [](TComponent* owner) -> TComponent* { return new TScriptForm(owner); };
    c.LoadFormResource = &LoadIntoForm;
    return c;
  }();
  return &cls;
}

QV_CLASS(TScriptForm, TForm)
  .Factory(ComponentFactory<TScriptForm>())
  .Constructor("Create", [](TComponent* AOwner) { return new TScriptForm(AOwner); }).Params({"AOwner"})
QV_END_CLASS
