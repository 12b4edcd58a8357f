/*
 * Publishes the form API to the scripter by pairing script names with small procs. A proc finds
 * its target through the machine's current object or current class, reads its arguments, calls the
 * form or one of the forms services, and hands a result back with ReturnOutputArg.
 * RegisterCoreFormApi sets the order: base controls and TForm, then the aliases, the built-in form
 * classes and their handler names, and after those TForm's Create once more. Event values are not
 * kept here but in the form's TQvFormEventState. Registrar carries the scripter and the optional
 * log through these steps.
 */
#include "scriptapi/forms/form_registration.h"

#include "components/forms/basis_form.h"
#include "components/forms/draw_form.h"
#include "components/forms/game_form.h"
#include "components/forms/script_forms.h"
#include "components/forms/stand_ins.h"
#include "platform/kit/kitbutton.h"
#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/barcode_session.h"
#include "scriptapi/forms/event_binding.h"
#include "scriptapi/forms/form_chrome.h"
#include "scriptapi/forms/form_event_state.h"
#include "scriptapi/forms/form_members.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/forms/keyboard_pan.h"
#include "scriptapi/hooks/runtime_hooks.h"

namespace {

using M = TwsVirtualMachine;

// F is a template argument rather than a captured value, so the lambda captures nothing and each
// proc gets its own thunk. The data pointer is there for the binding alone; the thunk ignores it.
template <void (*F)(M*)>
TMachineProc Proc() {
  // Bound (with data), so variant properties are kept.
  return TMachineProc{[](void*, M* m) { F(m); }, QvClassMethodData()};
}


// Gives null both when there is no current object and when it is not a form. The procs that use it
// then do nothing or return a neutral value, whereas EventForm raises an error for an object of
// the wrong class.
TForm* CurrentForm(M* m) { return dynamic_cast<TForm*>(static_cast<TObject*>(m->CurrentObject())); }
TFrmQuorvelBasisForm* CurrentBasis(M* m) {
  return dynamic_cast<TFrmQuorvelBasisForm*>(static_cast<TObject*>(m->CurrentObject()));
}

// A missing argument and one that holds no object both give null, so callers can treat the
// parameter as optional. An object that is not a component is a script error and raises
// EInvalidCast instead of passing for "not given".
TComponent* InputComponent(M* m, int index) {
  if (index >= m->InputArgCount()) return nullptr;
  TObject* o = VarToHostObject(m->GetInputArg(index));
  if (!o) return nullptr;
  auto* c = dynamic_cast<TComponent*>(o);
  if (!c) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return c;
}

// Stands behind names that scripts may call but that have nothing to do here: the built-in forms'
// event handlers and TForm members such as ActivateFormScripts or StartProcessMessages. The call
// resolves and returns without a result.
void FormNoOpProc(M*) {}

// The form whose event data a member reads: the current object; another object is the wrong
// class, none reads neutral.
TForm* EventForm(M* m) {
  auto* o = static_cast<TObject*>(m->CurrentObject());
  if (!o) return nullptr;
  auto* f = dynamic_cast<TForm*>(o);
  if (!f) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return f;
}

// The control comes through InputComponent, so an object that is no component raises an error
// before anything is bound. An omitted event kind becomes -1 and an omitted text becomes an empty
// string.
void AddNewEventProc(M* m) {
  TForm* form = EventForm(m);
  TComponent* control = InputComponent(m, 0);
  const int kind = m->InputArgCount() > 1 ? int(m->GetInputArgAsInteger(1)) : -1;
  const QString text = m->InputArgCount() > 2 ? m->GetInputArgAsString(2) : QString();
  TQvEventBinding::AddNewEvent(m, form, control, kind, text);
}
// Unlike InputComponent this puts no demand on the class. Callers that need a certain class cast
// the result themselves or pass the plain object on.
TObject* InputObject(M* m, int index) {
  return index < m->InputArgCount() ? VarToHostObject(m->GetInputArg(index)) : nullptr;
}
QString InputString(M* m, int index) { return index < m->InputArgCount() ? m->GetInputArgAsString(index) : QString(); }

// ProjectFilesFolder is a hook that has to be installed before a script asks for the folder. The
// check turns a call made too early into a script exception rather than a call through an empty
// function.
QString ProjectFolder() {
  if (!TQvFormMembers::ProjectFilesFolder) throw EInvalidOperation(QStringLiteral("CurrentAppFilesPath is not available yet"));
  return TQvFormMembers::ProjectFilesFolder();
}

void SetFormColorProc(M* m) {
  TForm* form = EventForm(m);
  TQvFormMembers::SetFormColor(form, InputString(m, 0), InputString(m, 1),
                               m->InputArgCount() > 2 ? int(m->GetInputArgAsInteger(2)) : 0);
}
void FormSetBGImageProc(M* m) {
  TForm* form = CurrentForm(m);
  // A blank or whitespace-only address leaves the form's present background alone instead of
  // clearing it.
  if (!form || InputString(m, 0).trimmed().isEmpty()) return;
  // Here a hook that is not installed yet gives an empty folder, not the exception ProjectFolder
  // raises, so a background can be set before the project folder is known.
  TQvFormMembers::SetFormBGImage(form, InputString(m, 0),
                                 TQvFormMembers::ProjectFilesFolder ? TQvFormMembers::ProjectFilesFolder() : QString());
}
// Despite "Get" in its name this returns nothing: it moves the given object onto the current form
// by changing its parent. The owner is untouched, so who frees the object does not change.
void FormQvGetChildProc(M* m) {
  auto* child = dynamic_cast<TFmxObject*>(InputObject(m, 0));
  if (TForm* f = CurrentForm(m); f && child) child->SetParent(f);
}
void FormQvGetChildExProc(M* m) {
  auto* child = dynamic_cast<TFmxObject*>(InputObject(m, 0));
  auto* parent = dynamic_cast<TFmxObject*>(InputObject(m, 1));
  // Both arguments must be visual objects. If either is missing or of another class the call does
  // nothing, so a child is not left without a parent by a failed lookup.
  if (child && parent) child->SetParent(parent);
}
void FormQvIsIntersectsWithProc(M* m) {
  m->ReturnOutputArg(Variant(TQvFormMembers::IsIntersectsWith(InputObject(m, 0), InputObject(m, 1))));
}
void FormQvIsIntersectsAnyProc(M* m) {
  m->ReturnOutputArg(Variant(TQvFormMembers::IsIntersectsAny(InputObject(m, 0), InputObject(m, 1))));
}
void FormSetImageProc(M* m) { TQvFormMembers::SetImage(InputObject(m, 0), InputString(m, 1)); }
void FormQvTouchProc(M* m) {
  TForm* form = CurrentForm(m);
  m->ReturnOutputArg(HostObjectToVar(form ? TQvFormMembers::TouchManager(form) : nullptr));
}
void FormQvSetTouchIGProc(M* m) {
  TForm* form = CurrentForm(m);
  if (!form) return;
  // A missing first argument goes on as -1, which keeps it apart from a 0 the script passed on
  // purpose.
  TQvFormMembers::SetTouchIG(form, m->InputArgCount() > 0 ? int(m->GetInputArgAsInteger(0)) : -1, InputObject(m, 1));
}
void FormQvIsIntersectsListProc(M* m) {
  // Checked before the intersections are computed, because the result could not be returned
  // without the list factory.
  if (!TQvFormMembers::NewStringList) throw EInvalidOperation(QStringLiteral("TQvStringList is not available yet"));
  QList<TObject*> objects;
  const QStringList names = TQvFormMembers::IsIntersectsList(InputObject(m, 0), InputObject(m, 1), &objects);
  TObject* list = TQvFormMembers::NewStringList(names, objects);
  // The list is made by the API and not by a script constructor, so it is announced to the created
  // hook here, before the script receives it.
  GComponentCreatedHook.Invoke(list);
  m->ReturnOutputArg(HostObjectToVar(list));
}
void FormQvSQLDateTimeToDateTimeProc(M* m) {
  m->ReturnOutputArg(Variant(double(TQvFormMembers::SQLDateTimeToDateTime(InputString(m, 0)))));
}
void FormQvDateTimeToSQLStrProc(M* m) {
  // With no argument the value 0 is converted, so the script still gets a string back.
  m->ReturnOutputArg(Variant(TQvFormMembers::DateTimeToSQLStr(m->InputArgCount() > 0 ? m->GetInputArgAsFloat(0) : 0)));
}
void FormDoAnimateFloatProc(M* m) {
  // Arguments 2 to 5 are read without a count check, so the proc relies on DoAnimateFloat being
  // registered with six parameters. Keep that number and these indexes in step when the parameter
  // list changes.
  TQvFormMembers::DoAnimateFloat(InputObject(m, 0), InputString(m, 1), float(m->GetInputArgAsFloat(2)),
                                 float(m->GetInputArgAsFloat(3)), int(m->GetInputArgAsInteger(4)),
                                 int(m->GetInputArgAsInteger(5)));
}
void FormAddAssetFromUrlProc(M* m) {
  // Tested before ProjectFolder is called, so a blank address is ignored even while the folder
  // hook is missing and would raise.
  if (InputString(m, 0).trimmed().isEmpty()) return;
  TQvFormMembers::AddAssetFromUrl(InputString(m, 0), ProjectFolder());
}
void FormAddNewGridBindingProc(M* m) {
  TQvFormMembers::AddNewGridBinding(CurrentForm(m), InputObject(m, 0), InputObject(m, 1), InputString(m, 2));
}
void FormRemoveGridBindingProc(M* m) { TQvFormMembers::RemoveGridBinding(CurrentForm(m), InputString(m, 0)); }

void FormCallBarcodeReaderProc(M* m) {
  TQvBarcodeScannerSession::CallBarcodeReader(CurrentForm(m), InputComponent(m, 0));
}
void FormCallBarcodeReaderWithScriptProc(M* m) {
  TQvBarcodeScannerSession::CallBarcodeReaderWithScript(
      m, CurrentForm(m), InputComponent(m, 0), m->InputArgCount() > 1 ? m->GetInputArgAsString(1) : QString());
}
void QvSenderGetProc(M* m) {
  TQvFormEventState* s = TQvFormEventState::GetFormEventState(EventForm(m), false);
  // A form without event state reads as having no sender. Reads of the sender, row and key
  // character pass false to GetFormEventState, while the setters pass true.
  m->ReturnOutputArg(HostObjectToVar(s ? s->QvSender() : nullptr));
}
void QvSenderSetProc(M* m) {
  if (TQvFormEventState* s = TQvFormEventState::GetFormEventState(EventForm(m), true))
    s->SetQvSender(VarToHostObject(m->GetInputArg(0)));
}
void QvSenderRowGetProc(M* m) {
  TQvFormEventState* s = TQvFormEventState::GetFormEventState(EventForm(m), false);
  // -1 stands for "no row", since 0 could be the first row.
  m->ReturnOutputArg(Variant(qint32(s ? s->QvSenderRow() : -1)));
}
void QvSenderKeyCharGetProc(M* m) {
  TQvFormEventState* s = TQvFormEventState::GetFormEventState(EventForm(m), false);
  // Scripts receive the character as its UTF-16 code, so "A" arrives as 65; 0 means there is no
  // event state.
  m->ReturnOutputArg(Variant(qint32(s ? s->QvSenderKeyChar().unicode() : 0)));
}
// One getter serves a whole list of properties: the name being read, taken from
// CurrentPropertyName, is the key into the event state. A new value of this kind therefore needs a
// name in DefineFormMembers and no proc of its own.
void LegacyFormValueGetProc(M* m) {
  TQvFormEventState* s = TQvFormEventState::GetFormEventState(EventForm(m), true);
  m->ReturnOutputArg(s ? s->GetValue(m->CurrentPropertyName()) : Variant::Null());
}
void LegacyFormValueSetProc(M* m) {
  if (TQvFormEventState* s = TQvFormEventState::GetFormEventState(EventForm(m), true))
    s->SetValue(m->CurrentPropertyName(), m->GetInputArg(0));
}

// Create is a class method, so the class to build is taken from the machine's current class and
// not from an object. If no class information is found, cls stays null and the form services build
// a plain TForm.
void FormCreateProc(M* m) {
  TComponent* owner = InputComponent(m, 0);
  const TClassInfo* cls = nullptr;
  if (TwsClass* c = m->CurrentClass()) cls = wsClassInfoOf(c->ClassRef());
  m->ReturnOutputArg(HostObjectToVar(TQvFormServices::FormCreateProc(cls, owner)));
}

void FormShowProc(M* m) { TQvFormServices::ShowScriptForm(CurrentForm(m)); }
// Goes through ShowScriptForm just as Show does. The variant that calls ShowModal is reached
// through RTMethodFormCase in the form services.
void FormRunModalProc(M* m) { TQvFormServices::ShowScriptForm(CurrentForm(m)); }
void FormHideProc(M* m) { TQvFormServices::HideScriptForm(CurrentForm(m)); }
// The sender decides when one is passed, because the navigation can work from the clicked control.
// A script that calls the handler without a sender goes back from the current form.
void FormBtnGoBackClickProc(M* m) {
  if (auto* c = InputComponent(m, 0))
    TQvFormNavigation::DefaultBtnGoBackClickProc(c);
  else if (TForm* f = CurrentForm(m))
    TQvFormNavigation::HandleBackNavigation(f);
}
// With a sender, the menu proc derives the form from the sender's owner. Without one the current
// form goes straight to the profile hook, so both routes end in the same hook.
void FormBtnFormMenuClickProc(M* m) {
  if (auto* c = InputComponent(m, 0))
    TQvFormServices::UserProfileMenuClickProc(c);
  else if (TForm* f = CurrentForm(m))
    GShowUserProfileHook.Invoke(static_cast<TComponent*>(f));
}

// The name is read only when there is a form. A current object that is not a form gives the script
// nil rather than an error.
void FormFindComponentProc(M* m) {
  TForm* f = CurrentForm(m);
  m->ReturnOutputArg(HostObjectToVar(f ? f->FindComponent(m->GetInputArgAsString(0)) : nullptr));
}

// FormCreateProc copies the caption into the title label just once, while building the form. Later
// changes have to come through here, or the window caption and the label in the top bar would
// drift apart. A form with no TText named LblFormTitle changes its caption alone.
void SetFormTitle(TForm* f, const QString& caption) {
  f->SetCaption(caption);
  if (auto* t = dynamic_cast<TText*>(f->FindComponent(QStringLiteral("LblFormTitle")))) t->SetText(caption);
}
void FormQvSetCaptionProc(M* m) {
  if (TForm* f = CurrentForm(m)) SetFormTitle(f, m->GetInputArgAsString(0));
}
void FormCaptionGetProc(M* m) {
  TForm* f = CurrentForm(m);
  m->ReturnOutputArg(Variant(f ? f->Caption() : QString()));
}
void FormCaptionSetProc(M* m) {
  if (TForm* f = CurrentForm(m)) SetFormTitle(f, m->GetInputArgAsString(0));
}
void FormWidthGetProc(M* m) {
  TForm* f = CurrentForm(m);
  // The property is an Integer for scripts, so the size goes through qint32 on reading and is
  // widened to float on writing.
  m->ReturnOutputArg(Variant(qint32(f ? f->FormWidth() : 0)));
}
void FormWidthSetProc(M* m) {
  if (TForm* f = CurrentForm(m)) f->SetFormWidth(float(m->GetInputArgAsInteger(0)));
}
void FormHeightGetProc(M* m) {
  TForm* f = CurrentForm(m);
  m->ReturnOutputArg(Variant(qint32(f ? f->FormHeight() : 0)));
}
void FormHeightSetProc(M* m) {
  if (TForm* f = CurrentForm(m)) f->SetFormHeight(float(m->GetInputArgAsInteger(0)));
}
void FormQvWidthProc(M* m) {
  TForm* f = CurrentForm(m);
  TFrmQuorvelBasisForm* b = CurrentBasis(m);
  // A basis form answers with its own qvWidth, another form with its client width, and no form
  // with 0. The height proc below follows the same order.
  m->ReturnOutputArg(Variant(double(b ? b->qvWidth() : f ? f->ClientWidth() : 0)));
}
void FormQvHeightProc(M* m) {
  TForm* f = CurrentForm(m);
  TFrmQuorvelBasisForm* b = CurrentBasis(m);
  m->ReturnOutputArg(Variant(double(b ? b->qvHeight() : f ? f->ClientHeight() : 0)));
}
void FormQvSetWindowStateProc(M* m) {
  const qint64 s = m->GetInputArgAsInteger(0);
  // The number comes from a script, so it is checked against the ends of the enum before the cast.
  // A value outside them is ignored and the window keeps its state.
  if (TForm* f = CurrentForm(m); f && s >= wsNormal && s <= wsMaximized) f->SetWindowState(TWindowState(s));
}
void FormQvSetPositionProc(M* m) {
  const qint64 p = m->GetInputArgAsInteger(0);
  // Same rule as for the window state: a number outside poDesigned to poOwnerFormCenter leaves the
  // position unchanged.
  if (TForm* f = CurrentForm(m); f && p >= poDesigned && p <= poOwnerFormCenter) f->SetFormPosition(TFormPosition(p));
}
void ShowMessageProc(M* m) { DialogService::ShowMessage(m->InputArgCount() > 0 ? m->GetInputArgAsString(0) : QString()); }

// The property name doubles as the component name: reading "BtnGoBack" looks up the component
// called BtnGoBack on the form. A property registered with this getter must therefore be spelled
// as its component is, and it reads nil when the form has none.
void FormNamedComponentGetProc(M* m) {
  TForm* f = CurrentForm(m);
  m->ReturnOutputArg(HostObjectToVar(f ? f->FindComponent(m->CurrentPropertyName()) : nullptr));
}
// Reads the field of the basis form instead of searching by name, so a form of another class gives
// nil.
void FormOrientationSensorGetProc(M* m) {
  TFrmQuorvelBasisForm* b = CurrentBasis(m);
  m->ReturnOutputArg(HostObjectToVar(b ? b->FormOrientationSensor : nullptr));
}
void FormPublishedObjectGetProc(M* m) {
  TFrmQuorvelBasisForm* b = CurrentBasis(m);
  m->ReturnOutputArg(HostObjectToVar(b ? b->FormGridDefaultDrawCell() : nullptr));
}
void FormOrientationSensorTypeGetProc(M* m) {
  TFrmQuorvelBasisForm* b = CurrentBasis(m);
  m->ReturnOutputArg(Variant(qint32(b ? int(b->FormOrientationSensorType()) : 0)));
}
void FormOrientationSensorTypeSetProc(M* m) {
  const qint64 v = m->GetInputArgAsInteger(0);
  // v is still 64 bits wide when it is compared, so a large script number cannot wrap into the
  // valid range before the cast. Numbers below 0 or above Distance3D are dropped.
  if (TFrmQuorvelBasisForm* b = CurrentBasis(m); b && v >= 0 && v <= int(TOrientationSensorType::Distance3D))
    b->SetFormOrientationSensorType(TOrientationSensorType(v));
}
void FormTopBarVolumeGetProc(M* m) {
  TFrmQuorvelBasisForm* b = CurrentBasis(m);
  // Forms that are not basis forms report true here, although setting the property on them has no
  // effect.
  m->ReturnOutputArg(Variant(b ? b->qvTopBarVolume() : true));
}
void FormTopBarVolumeSetProc(M* m) {
  if (TFrmQuorvelBasisForm* b = CurrentBasis(m)) b->SetqvTopBarVolume(VarToBool(m->GetInputArg(0)));
}
void FormStatusBarStyleGetProc(M* m) {
  TFrmQuorvelBasisForm* b = CurrentBasis(m);
  m->ReturnOutputArg(Variant(b ? b->qvStatusBarStyle() : QString()));
}
void FormStatusBarStyleSetProc(M* m) {
  if (TFrmQuorvelBasisForm* b = CurrentBasis(m)) b->SetqvStatusBarStyle(m->GetInputArgAsString(0));
}
// The sound switch of a form is its Tag.
void FormSoundIsActiveGetProc(M* m) {
  TForm* f = CurrentForm(m);
  m->ReturnOutputArg(Variant(f ? f->Tag() != 0 : false));
}
void FormSoundIsActiveSetProc(M* m) {
  // The whole Tag is overwritten with 1 or 0, so a form that uses this property cannot keep
  // another number there. When read, any Tag other than 0 counts as on.
  if (TForm* f = CurrentForm(m)) f->SetTag(VarToBool(m->GetInputArg(0)) ? 1 : 0);
}

// Records what is defined, then defines it.
struct Registrar {
  TwsCustomScripter& S;
  // May be null: registration then works the same and nothing is recorded.
  TQvRegistrationLog* Log;
  void Note(const QString& item) {
    if (Log) Log->Items << item;
  }
  // The class has already been defined when it arrives here, as the argument of the call. This
  // adds the log entry and passes the pointer through, so a definition can be wrapped in place.
  TwsClass* Class(TwsClass* c, const QString& name) {
    Note(QStringLiteral("class ") + name);
    return c;
  }
  // The definition comes first and the note second, so a method whose definition throws leaves no
  // entry in the log. The hints text names and types the parameters, separated by semicolons, and
  // should list as many as args says.
  void Method(TwsClass* c, const char* name, qint32 args, TwsTypeKind result, const TwsHostClass* resultClass,
              TMachineProc proc, const char* hints = "", bool classMethod = false) {
    c->DefineMethod(QString::fromLatin1(name), args, result, resultClass, proc, classMethod, args, QString::fromLatin1(hints));
    Note(QStringLiteral("method %1.%2").arg(c->Name(), QLatin1String(name)));
  }
  // An empty setter is how the read-only properties below are declared. The class argument matters
  // for properties of kind tkClass, which pass the class of the object they return.
  void Prop(TwsClass* c, const char* name, TwsTypeKind kind, TMachineProc getter, TMachineProc setter,
            const TwsHostClass* cls = nullptr) {
    c->DefineProp(QString::fromLatin1(name), kind, getter, setter, cls);
    Note(QStringLiteral("property %1.%2").arg(c->Name(), QLatin1String(name)));
  }
};

// Narrows the type information registration of the basis form to its published members; the other
// form classes use the default filter.
constexpr TMemberVisibilities kPublishedOnly = wsVisibilities({TMemberVisibility::mvPublished});

// Several script names share one proc: Show, Run and qvShow show the form, while Hide, Close and
// qvHide close it. A change to FormShowProc or FormHideProc therefore reaches each of these names.
void DefineFormMembers(Registrar& r, TwsClass* form) {
  const TMachineProc none{};
  const TwsHostClass* formClass = wsHostClassOf(TForm::StaticClass());
  // Registered as a class method, so scripts call it on the class. RestoreFormCreate repeats this
  // signature, and the two must stay alike.
  r.Method(form, "Create", 1, tkClass, formClass, Proc<FormCreateProc>(), "AOwner:TComponent", true);
  r.Method(form, "Show", 0, tkNone, nullptr, Proc<FormShowProc>());
  r.Method(form, "Run", 0, tkNone, nullptr, Proc<FormShowProc>());
  r.Method(form, "Hide", 0, tkNone, nullptr, Proc<FormHideProc>());
  r.Method(form, "RunModal", 0, tkNone, nullptr, Proc<FormRunModalProc>());
  r.Method(form, "Close", 0, tkNone, nullptr, Proc<FormHideProc>());
  r.Method(form, "qvFindComponent", 1, tkClass, wsHostClassOf(TComponent::StaticClass()), Proc<FormFindComponentProc>(),
           "xObjectName:String");
  r.Method(form, "SetFormBGImage", 1, tkNone, nullptr, Proc<FormSetBGImageProc>(), "imgURL:String");
  r.Method(form, "qvShow", 0, tkNone, nullptr, Proc<FormShowProc>());
  r.Method(form, "qvHide", 0, tkNone, nullptr, Proc<FormHideProc>());
  r.Method(form, "qvSetCaption", 1, tkNone, nullptr, Proc<FormQvSetCaptionProc>(), "ACaption:String");
  // The setter is the same operation as qvSetCaption, so assigning Caption also updates the title
  // label.
  r.Prop(form, "Caption", tkString, Proc<FormCaptionGetProc>(), Proc<FormCaptionSetProc>());
  r.Prop(form, "Width", tkInteger, Proc<FormWidthGetProc>(), Proc<FormWidthSetProc>());
  r.Prop(form, "Height", tkInteger, Proc<FormHeightGetProc>(), Proc<FormHeightSetProc>());
  r.Method(form, "qvWidth", 0, tkFloat, nullptr, Proc<FormQvWidthProc>());
  r.Method(form, "qvHeight", 0, tkFloat, nullptr, Proc<FormQvHeightProc>());
  r.Method(form, "qvSetWindowState", 1, tkNone, nullptr, Proc<FormQvSetWindowStateProc>(), "AState:Integer");
  r.Method(form, "qvSetPosition", 1, tkNone, nullptr, Proc<FormQvSetPositionProc>(), "APosition:Integer");
  r.Method(form, "qvGetChild", 1, tkNone, nullptr, Proc<FormQvGetChildProc>(), "AComponent:TComponent");
  r.Method(form, "qvGetChildEx", 2, tkNone, nullptr, Proc<FormQvGetChildExProc>(),
           "AComponent:TComponent; AOnComponent:TComponent");
  r.Method(form, "qvIsIntersectsWith", 2, tkVariant, nullptr, Proc<FormQvIsIntersectsWithProc>(),
           "AControl:TControl; BControl:TControl");
  r.Method(form, "qvIsIntersectsAny", 2, tkVariant, nullptr, Proc<FormQvIsIntersectsAnyProc>(),
           "AControl:TControl; AOwnerControl:TControl");
  r.Method(form, "qvIsIntersectsList", 2, tkClass, nullptr, Proc<FormQvIsIntersectsListProc>(),
           "AControl:TControl; AOwnerControl:TControl");
  r.Method(form, "qvSQLDateTimeToDateTime", 1, tkFloat, nullptr, Proc<FormQvSQLDateTimeToDateTimeProc>(),
           "AnsiDate:String");
  r.Method(form, "qvDateTimeToSQLStr", 1, tkString, nullptr, Proc<FormQvDateTimeToSQLStrProc>(),
           "DateTimeValue:DateTime");
  r.Method(form, "DoAnimateFloat", 6, tkNone, nullptr, Proc<FormDoAnimateFloatProc>(),
           "AFMXObject:TObject; APropertyName:String; NewValue:Float; Duration:Float; AType:Integer; "
           "AInterpolation:Integer");
  r.Method(form, "AddAssetFromUrl", 1, tkNone, nullptr, Proc<FormAddAssetFromUrlProc>(), "AssetFilenameURL:String");
  r.Method(form, "SetImage", 2, tkNone, nullptr, Proc<FormSetImageProc>(), "xComponent:TComponent; xImageFile:String");
  r.Method(form, "CallBarcodeReader", 1, tkNone, nullptr, Proc<FormCallBarcodeReaderProc>(), "TargetObject:TComponent");
  r.Method(form, "CallBarcodeReaderWithScript", 2, tkNone, nullptr, Proc<FormCallBarcodeReaderWithScriptProc>(),
           "TargetObject:TComponent; OnAfterScript:String");
  r.Method(form, "ActivateFormScripts", 0, tkNone, nullptr, Proc<FormNoOpProc>());
  r.Method(form, "AddNewGridBinding", 3, tkNone, nullptr, Proc<FormAddNewGridBindingProc>(),
           "AGridControl:TComponent; ADataSet:TObject; ABindingName:String");
  r.Method(form, "RemoveGridBinding", 1, tkNone, nullptr, Proc<FormRemoveGridBindingProc>(), "ABindingName:String");
  r.Method(form, "TaskDialogMessage", 1, tkNone, nullptr, Proc<ShowMessageProc>(), "AMessage:String");
  r.Method(form, "StartProcessMessages", 1, tkNone, nullptr, Proc<FormNoOpProc>(), "TimeOut:Integer");
  r.Method(form, "StopProcessMessages", 0, tkNone, nullptr, Proc<FormNoOpProc>());
  r.Method(form, "qvTouch", 0, tkClass, wsHostClassOf(TTouchManager::StaticClass()), Proc<FormQvTouchProc>());
  r.Method(form, "qvSetTouchIG", 2, tkNone, nullptr, Proc<FormQvSetTouchIGProc>(), "igT:Integer; AObject:TControl");
  r.Method(form, "StringGridDefaultDrawColumnCell", 7, tkNone, nullptr, Proc<FormNoOpProc>(),
           "Sender:TObject; Canvas:TCanvas; Column:TColumn; Bounds:Variant; Row:Integer; Value:Variant; State:Variant");
  r.Method(form, "ClassAndDefs", 1, tkNone, nullptr, Proc<FormNoOpProc>(), "qvClass:TObject");
  r.Method(form, "AddNewEvent", 3, tkNone, nullptr, Proc<AddNewEventProc>(),
           "AControl:TFmxObject; AEventType:Integer; AProcName:String");
  r.Prop(form, "QvSender", tkClass, Proc<QvSenderGetProc>(), Proc<QvSenderSetProc>(), wsHostClassOf(TFmxObject::StaticClass()));
  r.Prop(form, "qvSenderRow", tkInteger, Proc<QvSenderRowGetProc>(), none);
  // Uses the proc of the qvWidth method again, which works because that proc takes no arguments
  // and just returns a value.
  r.Prop(form, "qvWidth", tkFloat, Proc<FormQvWidthProc>(), none);
  // These names are at the same time the keys under which the event state keeps the values.
  // Renaming one here makes scripts read a different entry from the one the event code fills.
  for (const char* n : {"qvSenderItem", "qvSenderCol", "qvSenderMousePosX", "qvSenderMousePosY", "qvSenderKey"})
    r.Prop(form, n, tkVariant, Proc<LegacyFormValueGetProc>(), Proc<LegacyFormValueSetProc>());
  r.Prop(form, "qvSenderKeyChar", tkInteger, Proc<QvSenderKeyCharGetProc>(), none);
  for (const char* n :
       {"qvSenderKeyShift", "qvSenderNavigateURL", "qvSenderNavigateCancel", "qvSenderNavigateSuccess",
        "qvSenderNavigateErrorCode", "qvTopic", "qvPayload", "qvSenderClientID", "qvCanClose", "qvVKVisible",
        "qvVKBoundsLeft", "qvVKBoundsRight", "qvVKBoundsWidth", "qvVKBoundsHeight", "qvFormGestureEvent",
        "qvFormGestureEvent_GestureID", "qvFormMousePosX", "qvFormMousePosY", "qvObjectGestureEvent",
        "qvObjectGestureEvent_GestureID", "NewObject"})
    r.Prop(form, n, tkVariant, Proc<LegacyFormValueGetProc>(), Proc<LegacyFormValueSetProc>());
  r.Prop(form, "FormOrientationSensorType", tkInteger, Proc<FormOrientationSensorTypeGetProc>(),
         Proc<FormOrientationSensorTypeSetProc>());
  r.Prop(form, "OwnerObject", tkVariant, Proc<LegacyFormValueGetProc>(), Proc<LegacyFormValueSetProc>());
  // The form services create these buttons under the same names, so a script form built by them
  // has something to return. There is no setter, so scripts can change a button's properties but
  // not swap the button.
  for (const char* n : {"BtnFormMenu", "BtnGoBack", "BtnFormPictureShare"})
    r.Prop(form, n, tkClass, Proc<FormNamedComponentGetProc>(), none, wsHostClassOf(TButton::StaticClass()));
  for (const char* n : {"LytTopBar", "LblFormTitle"})
    r.Prop(form, n, tkClass, Proc<FormNamedComponentGetProc>(), none, wsHostClassOf(TFmxObject::StaticClass()));
  r.Prop(form, "FormWaiting", tkClass, Proc<FormNamedComponentGetProc>(), none, wsHostClassOf(TKitWaitingIndicator::StaticClass()));
  r.Prop(form, "FormQvListView", tkClass, Proc<FormNamedComponentGetProc>(), none, wsHostClassOf(TFmxObject::StaticClass()));
  r.Prop(form, "FormOrientationSensor", tkClass, Proc<FormOrientationSensorGetProc>(), none,
         wsHostClassOf(TOrientationSensor::StaticClass()));
  r.Prop(form, "FormGridDefaultDrawCell", tkClass, Proc<FormPublishedObjectGetProc>(), none,
         wsHostClassOf(TQVGridDefaultDrawCell::StaticClass()));
  r.Prop(form, "qvTopBarVolume", tkVariant, Proc<FormTopBarVolumeGetProc>(), Proc<FormTopBarVolumeSetProc>());
  r.Prop(form, "qvStatusBarStyle", tkString, Proc<FormStatusBarStyleGetProc>(), Proc<FormStatusBarStyleSetProc>());
  r.Method(form, "SetFormColor", 3, tkNone, nullptr, Proc<SetFormColorProc>(),
           "AColor:String; ABorderColor:String; AGradientKind:Integer");
}

// One handler name of a built-in form with its number of parameters. The types are not kept,
// because the handlers are registered with Variant parameters throughout.
struct HandlerDecl {
  const char* Name;
  int Args;
};

}  // namespace

int TQvRegistrationLog::Count(const char* kind) const {
  // The blank after the kind makes the whole first word match. With the items "class TForm",
  // "method TForm.Show" and "method TForm.Hide", Count("method") gives 2, and Count("meth") gives
  // 0.
  const QString prefix = QString::fromLatin1(kind) + QLatin1Char(' ');
  int n = 0;
  for (const QString& s : Items)
    if (s.startsWith(prefix)) ++n;
  return n;
}

// The names are mere placeholders numbered from 1. What counts is that there are exactly as many
// as the argument count given to DefineMethod.
QString TQvCoreFormApi::HandlerParameterText(int n) {
  QStringList items;
  for (int i = 1; i <= n; ++i) items << QStringLiteral("A%1:Variant").arg(i);
  return items.join(QStringLiteral("; "));
}

// The current object is tested rather than assumed to be a control, so a call on anything else
// does nothing.
void TQvCoreFormApi::ControlClickProc(TwsVirtualMachine* m) {
  if (auto* c = dynamic_cast<TControl*>(static_cast<TObject*>(m->CurrentObject()))) c->Click();
}

void TQvCoreFormApi::FormKeyboardPanGetProc(TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(TQvKeyboardPan::GetEnabled(CurrentForm(m))));
}

// Without a current form the argument is not even read and the call has no effect.
void TQvCoreFormApi::FormKeyboardPanSetProc(TwsVirtualMachine* m) {
  if (TForm* f = CurrentForm(m)) TQvKeyboardPan::SetEnabled(f, VarToBool(m->GetInputArg(0)));
}

void TQvCoreFormApi::RestoreFormCreate(TwsCustomScripter& scripter) {
  // If TForm has not been registered there is nothing to restore and the call does nothing. The
  // definition goes straight to the scripter, so it adds no second "method TForm.Create" to the
  // log.
  if (TwsClass* form = scripter.ClassByName(QStringLiteral("TForm")))
    form->DefineMethod(QStringLiteral("Create"), 1, tkClass, wsHostClassOf(TForm::StaticClass()), Proc<FormCreateProc>(),
                       true, 1, QStringLiteral("AOwner:TComponent"));
}

// Registers the class by type information first and then lays the four members over it. The order
// matters: done the other way round, the plain constructor would replace a Create that goes
// through the form services.
void TQvCoreFormApi::RegisterScriptFormClass(TwsCustomScripter& scripter, const TClassInfo* cls,
                                             TQvRegistrationLog* log) {
  Registrar r{scripter, log};
  const bool basis = cls == TFrmQuorvelBasisForm::StaticClass();
  TwsClass* c = r.Class(scripter.DefineClassByRTTI(cls, QString(), basis ? kPublishedOnly : kDefaultVisibilityFilter,
                                                   false, roInclude),
                        cls->Name());
  // The result is typed as cls, not as TForm, so a script can use the new form's own members
  // without a cast.
  r.Method(c, "Create", 1, tkClass, wsHostClassOf(cls), Proc<FormCreateProc>(), "AOwner:TComponent", true);
  r.Prop(c, "Caption", tkString, Proc<FormCaptionGetProc>(), Proc<FormCaptionSetProc>());
  r.Prop(c, "Width", tkInteger, Proc<FormWidthGetProc>(), Proc<FormWidthSetProc>());
  r.Prop(c, "Height", tkInteger, Proc<FormHeightGetProc>(), Proc<FormHeightSetProc>());
}

// Gives the built-in forms' handler names to scripts, so calls to them resolve. The menu and back
// button handlers do real work; the names in the table get a proc that does nothing.
void TQvCoreFormApi::RegisterFormEventHandlers(TwsCustomScripter& scripter, TQvRegistrationLog* log) {
  Registrar r{scripter, log};
  TwsClass* basis = scripter.DefineClass(TFrmQuorvelBasisForm::StaticClass());
  r.Method(basis, "BtnFormMenuClick", 1, tkNone, nullptr, Proc<FormBtnFormMenuClickProc>(), "Sender:TObject");
  r.Method(basis, "BtnGoBackClick", 1, tkNone, nullptr, Proc<FormBtnGoBackClickProc>(), "Sender:TObject");
  // The table stores StaticClass functions rather than their results, so the class information is
  // fetched in the loop below. Being static, it also keeps alive the arrays behind the initializer
  // lists.
  static const struct {
    const TClassInfo* (*Cls)();
    std::initializer_list<HandlerDecl> Handlers;
  } tables[] = {
      {&TFrmQuorvelBasisForm::StaticClass,
       {{"FormActivate", 1}, {"FormQvListViewItemClick", 2}, {"FormClose", 2}, {"FormCloseQuery", 2},
        {"FormCreate", 1}, {"FormDeactivate", 1}, {"FormDestroy", 1}, {"FormGesture", 3}, {"FormHide", 1},
        {"FormKeyDown", 4}, {"FormKeyUp", 4}, {"FormMouseDown", 5}, {"FormMouseMove", 4}, {"FormMouseUp", 5},
        {"FormOrientationSensorSensorChoosing", 3}, {"FormResize", 1}, {"FormSafeAreaChanged", 2},
        {"FormShow", 1}, {"FormVirtualKeyboardHidden", 3}, {"FormVirtualKeyboardShown", 3},
        {"HandleLifeCycle", 1}, {"ShowShareSheetBeforeExecute", 1}, {"TBasisCommonExecScript", 1},
        {"TBasisEventOnChange", 1}, {"TBasisEventOnChangeTracking", 1}, {"TBasisEventOnClick", 1},
        {"TBasisEventOnEnter", 1}, {"TBasisEventOnExit", 1}, {"TBasisEventOnGesture", 3},
        {"TBasisEventOnGetQRCode", 2}, {"TBasisEventOnKeyDown", 4}, {"TBasisEventOnKeyUp", 4},
        {"TBasisEventOnMotionSensorChoosing", 3}, {"TBasisEventOnMotionSensorStateChanged", 1},
        {"TBasisEventOnMouseDown", 5}, {"TBasisEventOnMouseMove", 4}, {"TBasisEventOnMouseUp", 5},
        {"TBasisEventOnMQTTClientConnected", 1}, {"TBasisEventOnMQTTClientDisconnected", 1},
        {"TBasisEventOnMQTTClientMessage", 4}, {"TBasisEventOnMQTTPublishReceived", 4},
        {"TBasisEventOnMQTTStatusChanged", 3}, {"TBasisEventOnProWebBrowserBeforeNavigate", 2},
        {"TBasisEventOnProWebBrowserNavigateComplete", 2}, {"TBasisEventOnResize", 1}, {"TBasisEventOnTap", 2},
        {"TBasisEventOnTimer", 1}}},
      {&TFrmQuorvelBasisGuide::StaticClass, {{"FormCreate", 1}, {"FormQvListViewItemClick", 2}}},
      {&TqvGameForm::StaticClass,
       {{"FormCreate", 1}, {"qvAnimateOnFinish", 1}, {"qvAnimatedPaintBoxAnimationDraw", 5},
        {"qvAnimatedPaintBoxGesture", 3}, {"qvAnimatedPaintBoxMouseDown", 5}, {"FormKeyDown", 4},
        {"FormKeyUp", 4}}},
      {&TqvStyleForm::StaticClass, {{"FormCreate", 1}}},
      {&TqvDrawForm::StaticClass,
       {{"BackgroundColorBoxChange", 1}, {"DrawListBoxChange", 1}, {"DrawListBoxClick", 1},
        {"ForegroundColorBoxChange", 1}, {"FormCreate", 1}, {"FormDestroy", 1}, {"FormMouseMove", 4},
        {"IconsListBoxMouseMove", 4}, {"IconsListBoxMouseUp", 5}, {"ImageMenuClick", 1},
        {"LineThicknessTBChange", 1}, {"ListBoxItem1MouseDown", 5}, {"ScreenshotButtonClick", 1},
        {"TakePhotoButtonClick", 1}, {"TakePhotoFromCameraDidFinishTaking", 1}}},
      {&TqvSyntaxForm::StaticClass,
       {{"BtnClearAllClick", 1}, {"BtnLoadClick", 1}, {"BtnRunClick", 1}, {"BtnSaveClick", 1},
        {"CmbLanguageChange", 1}, {"FormCreate", 1}, {"FormKeyDown", 4}, {"FormVirtualKeyboardHidden", 3},
        {"FormVirtualKeyboardShown", 3}}},
      {&TqvPythonForm::StaticClass, {{"FormCreate", 1}, {"FormDestroy", 1}, {"PyFormInputOutputSendUniData", 2}}},
  };
  for (const auto& t : tables) {
    TwsClass* c = scripter.DefineClass(t.Cls());
    for (const HandlerDecl& h : t.Handlers) {
      // FormGesture with 3 arguments, for example, gets "A1:Variant; A2:Variant; A3:Variant". The
      // same number is passed to DefineMethod, so the text and the count agree.
      const QString hints = HandlerParameterText(h.Args);
      c->DefineMethod(QString::fromLatin1(h.Name), h.Args, tkNone, nullptr, Proc<FormNoOpProc>(), false, h.Args, hints);
      // Noted by hand because Registrar::Method takes its hints as a C string, while these are
      // built as a QString.
      r.Note(QStringLiteral("method %1.%2").arg(c->Name(), QLatin1String(h.Name)));
    }
  }
}

// The form pointer from this first part is used again at the end, after the aliases and built-in
// forms are in. New registrations by type information that reach TForm belong before
// RestoreFormCreate, or they would undo it.
void TQvCoreFormApi::RegisterCoreFormApi(TwsCustomScripter& scripter, TQvRegistrationLog* log) {
  Registrar r{scripter, log};
  r.Class(scripter.DefineClassByRTTI(TButton::StaticClass(), QStringLiteral("TButton"), kDefaultVisibilityFilter, false,
                                     roInclude),
          QStringLiteral("TButton"));
  r.Class(scripter.DefineClassByRTTI(TKitWaitingIndicator::StaticClass(), QString(), kDefaultVisibilityFilter, false,
                                     roNone),
          QStringLiteral("TKitWaitingIndicator"));
  r.Class(scripter.DefineClass(TFmxObject::StaticClass(), QStringLiteral("TFmxObject")), QStringLiteral("TFmxObject"));
  TwsClass* control =
      r.Class(scripter.DefineClass(TControl::StaticClass(), QStringLiteral("TControl")), QStringLiteral("TControl"));
  r.Method(control, "Click", 0, tkNone, nullptr, Proc<&TQvCoreFormApi::ControlClickProc>());
  TwsClass* form = r.Class(scripter.DefineClass(TForm::StaticClass(), QStringLiteral("TForm")), QStringLiteral("TForm"));
  DefineFormMembers(r, form);
  // Both aliases describe the same host class, TForm, under another script name, so declarations
  // written with either name end up with the same kind of form.
  for (const char* alias : {"TScriptForm", "TBaseForm"})
    r.Class(scripter.DefineClassByRTTI(TForm::StaticClass(), QString::fromLatin1(alias), kDefaultVisibilityFilter, false,
                                       roInclude),
            QString::fromLatin1(alias));
  for (const TClassInfo* cls :
       {TFrmQuorvelBasisForm::StaticClass(), TFrmQuorvelBasisGuide::StaticClass(), TqvForm::StaticClass(),
        TqvGuideForm::StaticClass(), TqvGameForm::StaticClass(), TqvStyleForm::StaticClass(),
        TqvDrawForm::StaticClass(), TqvSyntaxForm::StaticClass(), TqvPythonForm::StaticClass()})
    RegisterScriptFormClass(scripter, cls, log);
  // Comes after the form classes have been registered by type information, so the handler names
  // are added on top of them.
  RegisterFormEventHandlers(scripter, log);
  // The aliases and the built-in forms register their ancestors by type information, whose
  // constructor takes the place of "TForm"'s "Create": the form services' creation goes back.
  RestoreFormCreate(scripter);
  r.Prop(form, "SoundIsActive", tkVariant, Proc<FormSoundIsActiveGetProc>(), Proc<FormSoundIsActiveSetProc>());
  // Shares its proc with AddAssetFromUrl, so game assets land in the same project folder.
  r.Method(form, "AddGameAssetFromUrl", 1, tkNone, nullptr, Proc<FormAddAssetFromUrlProc>(), "AssetFilenameURL:String");
}
