// TScriptForm: the form class behind forms that script units declare (//{$FORM TName, F.dfm}).
//
// A form a script creates (`TName.Create(Owner)`) runs in a run unit of its own, a copy of the
// declaring unit loaded from its compiled image, and is loaded from the unit's form text. The
// form owns its run unit and its two lists:
// - SaveProps, lines "Name=Value" of properties applied after the form text is read (a new
//   form holds "Visible=False", so a script form stays hidden until the script shows it);
// - SaveEvents, lines "Component.Event=Routine" ("Self" for the form) bound to routines of the
//   run unit when the form's state has been read.
// Hosts derive their form class from TScriptForm and describe it with ScriptFormClassOf.
#pragma once

#include "engine/scripter/script_objects.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/form.h"

class TScriptForm : public TForm, public IScriptBasedForm {
  QV_OBJECT(TScriptForm)
  // CreateNew: the two lists, invisible, "Visible=False" saved. No form text is read.
  explicit TScriptForm(TComponent* AOwner = nullptr);
  ~TScriptForm() override;

  // The virtual constructor of forms that scripts create: the form, its run unit for the
  // machine's current class, then the run unit's form text (events as the scripter's
  // LoadFormEvents says). A failure frees the form and its run unit.
  static TComponent* CreateFromScript(TComponent* owner, TwsVirtualMachine* machine);

  // ---- IScriptBasedForm ----
  TwsScript* GetRunScript() const override { return FRunScript; }
  TStringList& GetSaveProps() override { return FSaveProps; }
  TStringList& GetSaveEvents() override { return FSaveEvents; }
  TComponent* GetFormComponent() override { return this; }
  void SetRunScript(TwsScript* script) override { FRunScript = script; }
  void SetOnReadState(ReadStateHandler handler, void* data) override {
    FOnReadState = handler;
    FOnReadStateData = data;
  }

  // Published in form text as "SaveProps.Strings" and "SaveEvents.Strings" (reading one
  // assigns the list's content).
  TStringList& SaveProps() { return FSaveProps; }
  TStringList& SaveEvents() { return FSaveEvents; }
  const TStringList& SaveProps() const { return FSaveProps; }
  const TStringList& SaveEvents() const { return FSaveEvents; }
  // A design-time unit a host may attach; only stored.
  TwsScript* DesignScript() const { return FDesignScript; }
  void SetDesignScript(TwsScript* script) { FDesignScript = script; }

  // The end of reading the form's state: the read-state handler, then the form's Loaded.
  void Loaded() override;

  // The engine's description of TScriptForm, and of a class derived from it (`create` and
  // `createFromScript` are its constructors).
  static const TScriptFormClass* Class();

protected:
  // Creates the run unit and loads the form text (the second half of CreateFromScript).
  void InitFromScript(TwsVirtualMachine* machine);

private:
  TwsScript* FRunScript = nullptr;  // owned
  TwsScript* FDesignScript = nullptr;
  TStringList FSaveProps;
  TStringList FSaveEvents;
  ReadStateHandler FOnReadState = nullptr;
  void* FOnReadStateData = nullptr;
  template <class T>
  friend TComponent* CreateScriptFormFromScript(TComponent* owner, TwsVirtualMachine* machine);
};

// The virtual constructor CreateFromScript for a class derived from TScriptForm.
template <class T>
TComponent* CreateScriptFormFromScript(TComponent* owner, TwsVirtualMachine* machine) {
  T* form = new T(owner);
  try {
    form->InitFromScript(machine);
  } catch (...) {
    delete form;
    throw;
  }
  return form;
}
