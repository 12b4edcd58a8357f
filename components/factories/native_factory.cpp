/*
 * Creates components and helper objects for a script's form and carries out script calls on them.
 * Most creation procs only describe the job, as a class name, property defaults and a few flags or
 * hooks, and leave the steps to TQvCreation::Run. Procs that may reuse an object, add a page to an
 * existing control or create without an owner or parent do the steps themselves, checking the
 * class before they create. Member procs take the current object, checked against a class name,
 * and either use a typed cast or call its method by name. Nothing is kept between calls: input and
 * result both travel through the machine.
 */
#include "components/factories/native_factory.h"

#include "components/factories/creation_protocol.h"
#include "components/factories/member_calls.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/component/component.h"
#include "platform/kit/kitradiogroup.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/containers.h"
#include "platform/ui/control.h"
#include "platform/ui/fmxobject.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/hooks/runtime_hooks.h"

using B = TQuorvelRttiBridge;
using namespace qvfactory;

// A parent that is null or not a TComponent becomes null in the cast and is passed on as no
// parent.
void FinishNativeComponent(TwsVirtualMachine* m, TComponent* component, TObject* parent, const QString& name) {
  TQvCreation::Finish(m, component, dynamic_cast<TComponent*>(parent), name);
}

namespace {

// Sets only what the creation procs here have in common; flags and hooks keep the spec's own
// initial values until the caller changes them.
TQvCreationSpec Spec(const char* method, const char* cls, std::vector<TQvDefault> defaults) {
  TQvCreationSpec spec;
  spec.Method = method;
  spec.ClassName = cls;
  spec.Defaults = std::move(defaults);
  return spec;
}

void Plain(TwsVirtualMachine* m, const char* method, const char* cls, std::vector<TQvDefault> defaults) {
  TQvCreation::Run(m, Spec(method, cls, std::move(defaults)));
}

// Unlike Plain, this writes ReadsParent explicitly, so a caller that passes nothing gets true
// whatever the spec starts with.
void Finish(TwsVirtualMachine* m, const char* method, const char* cls, std::vector<TQvDefault> defaults,
            bool readsParent = true) {
  TQvCreationSpec spec = Spec(method, cls, std::move(defaults));
  spec.Finish = true;
  spec.ReadsParent = readsParent;
  TQvCreation::Run(m, spec);
}

void Container(TwsVirtualMachine* m, const char* method, const char* cls, std::vector<TQvDefault> defaults) {
  TQvCreationSpec spec = Spec(method, cls, std::move(defaults));
  spec.Container = true;
  TQvCreation::Run(m, spec);
}

// A page control adds a page through its "AddContainer"; a class without it has not landed.
void RequireAddContainer(const char* method, const TClassInfo* cls, const char* className) {
  // The count of 1 matches the single argument that AddContainer below passes. cls is dereferenced
  // here, so it must not be null.
  if (!cls->FindOverload(QStringLiteral("AddContainer"), 1)) TQvCreation::RaiseNotAvailable(method, QLatin1String(className));
}

// The page comes back as an object, so this needs CallForObject; CallByName would turn it into
// Empty.
TObject* AddContainer(TObject* pageControl) {
  return CallForObject(pageControl, "AddNewPageControl", "TQvPageControl", "AddContainer", {Variant(QString())});
}

} // namespace

// ---- creation methods ----

void TQvNativeFactory::AddNewComboBoxProc(TwsVirtualMachine* m) { Plain(m, "AddNewComboBox", "TqvComboBox", {{"Height", 30}}); }

void TQvNativeFactory::AddNewSwitchProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewSwitch", "TqvSwitch", {{"Width", 50}, {"Height", 30}, {"Align", "Center"}});
}

// A default is either a constant, like the height of 30, or taken from a script argument through
// QvArgDefault. Argument 2 is the one after the parent (0) and the name (1), the layout
// AddNewNativeButtonProc reads by hand.
void TQvNativeFactory::AddNewCheckBoxProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewCheckBox", "TQvCheckBox", {QvArgDefault("Text", 2), {"Height", 30}});
}

void TQvNativeFactory::AddNewRadioButtonProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewRadioButton", "TQvRadioButton", {QvArgDefault("Text", 2), {"Height", 30}, {"Align", "Center"}});
}

void TQvNativeFactory::AddNewExpanderProc(TwsVirtualMachine* m) {
  // The caption is set before the name.
  Finish(m, "AddNewExpander", "TQvExpander", {QvArgDefault("Text", 2)});
}

void TQvNativeFactory::AddNewNumberBoxProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewNumberBox", "TQvNumberBox", {{"Align", "Center"}});
}

// Argument 2 fills the prompt here, not the text; AddNewNativeEditProc does the same.
void TQvNativeFactory::AddNewSearchBoxProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewSearchBox", "TSearchBox", {QvArgDefault("TextPrompt", 2), {"Height", 40}, {"Align", "Center"}});
}

void TQvNativeFactory::AddNewRectangleProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewRectangle", "TqvRectangle", {{"Height", 30}, {"Align", "Center"}});
}

void TQvNativeFactory::AddNewCircleProc(TwsVirtualMachine* m) {
  Finish(m, "AddNewCircle", "TQvCircle", {{"Height", 30}, {"Align", "Center"}});
}

void TQvNativeFactory::AddNewImageProc(TwsVirtualMachine* m) {
  Finish(m, "AddNewImage", "TQvImage", {{"Height", 30}, {"Align", "Center"}});
}

void TQvNativeFactory::AddNewDateEditProc(TwsVirtualMachine* m) {
  Finish(m, "AddNewDateEdit", "TQvDateEdit", {{"Align", "Center"}});
}

void TQvNativeFactory::AddNewMemoProc(TwsVirtualMachine* m) {
  Finish(m, "AddNewMemo", "TQvMemo", {{"Height", 30}, QvArgDefault("Text", 2)});
}

// Argument 2 supplies the interval. The final false turns off reading a parent for the timer.
void TQvNativeFactory::AddNewTimerProc(TwsVirtualMachine* m) {
  Finish(m, "AddNewTimer", "TQvTimer", {QvArgDefault("Interval", 2, true)}, false);
}

// The method name used for the spec is AddNewSensorsMotion, which differs from the name of this
// proc.
void TQvNativeFactory::AddNewMotionSensorProc(TwsVirtualMachine* m) {
  Finish(m, "AddNewSensorsMotion", "TQvMotionSensor", {}, false);
}

void TQvNativeFactory::AddNewScaledLayoutProc(TwsVirtualMachine* m) {
  Finish(m, "AddNewScaledLayout", "TQvScaledLayout", {{"Height", 30}, {"Align", "Top"}});
}

void TQvNativeFactory::AddNewFramedScrollBoxProc(TwsVirtualMachine* m) {
  Finish(m, "AddNewFramedScrollBox", "TQvFramedScrollBox", {{"Height", 30}, {"Align", "Top"}});
}

// "Native" occurs only in the proc's name; the method name passed on is AddNewLabel. The edit,
// panel, button and list view procs follow the same pattern.
void TQvNativeFactory::AddNewNativeLabelProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewLabel", "TqvLabel", {QvArgDefault("Text", 2), {"Align", "Center"}});
}

void TQvNativeFactory::AddNewNativeEditProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewEdit", "TqvEdit", {QvArgDefault("TextPrompt", 2), {"Align", "Center"}});
}

void TQvNativeFactory::AddNewNativePanelProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewPanel", "TQvPanel", {{"Height", 30}, {"Align", "Top"}});
}

// Runs the creation steps by hand instead of through Run, because a button that already exists
// under the given name is reused.
void TQvNativeFactory::AddNewNativeButtonProc(TwsVirtualMachine* m) {
  constexpr const char* kMethod = "AddNewButton";
  TComponent* owner = TQvCreation::FormOwner(m);
  TComponent* parent = TQvCreation::ParentArgument(m, 0);
  const TClassInfo* cls = TQvCreation::RequireClass(kMethod, "TqvButton");
  const std::vector<TQvDefault> defaults{QvArgDefault("Text", 2), {"Height", 30}, {"Align", "Center"}};
  // The class and its properties are checked before the lookup and the creation, so a failed check
  // leaves the form as it was.
  TQvCreation::RequireProperties(kMethod, cls, defaults);
  const QString name = B::InputString(m, 1);
  // A form that already has a button of that name gets it back, with the new caption.
  if (auto* existing = dynamic_cast<TButton*>(name.isEmpty() ? nullptr : owner->FindComponent(name))) {
    // Only the caption and the parent change on reuse; height and alignment keep their current
    // values. For example, a second call with name "B1" and caption "Stop" relabels the first B1
    // and does not reset its height to 30. The button is returned with ReturnObject, not through
    // ReportAndReturn as a new one is.
    existing->SetText(B::InputString(m, 2));
    TQvCreation::SetParentIfFmx(existing, parent);
    return TQvCreation::ReturnObject(m, existing);
  }
  TComponent* button = TQvCreation::CreateComponent(cls, owner);
  // The name goes in before the defaults, so the caption from argument 2 is written after it.
  // AddNewExpanderProc needs the opposite order and therefore uses Finish.
  B::SetComponentName(button, name);
  TQvCreation::ApplyDefaults(m, button, defaults);
  TQvCreation::SetParentIfFmx(button, parent);
  // Reporting comes last, when the name, defaults and parent have all been applied.
  TQvCreation::ReportAndReturn(m, button);
}

void TQvNativeFactory::AddNewNativeListViewProc(TwsVirtualMachine* m) {
  TQvCreationSpec spec = Spec("AddNewListView", "TqvListView", {});
  spec.AfterParent = [](TComponent* c) {
    // Stacking order exists only among the children of a parent, so a list view that got no parent
    // is left alone.
    auto* list = dynamic_cast<TFmxObject*>(c);
    if (list && list->Parent()) list->SendToBack();
  };
  TQvCreation::Run(m, spec);
}

void TQvNativeFactory::AddNewStringGridProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewStringGrid", "TqvStringGrid", {{"Width", 200}, {"Height", 300}, {"Align", "Center"}});
}

void TQvNativeFactory::AddNewGridLayoutProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewGridLayout", "TQVGridLayout", {{"Height", 30}, {"Align", "Top"}});
}

void TQvNativeFactory::AddNewFlowLayoutProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewFlowLayout", "TQvFlowLayout", {{"Height", 30}, {"Align", "Top"}});
}

void TQvNativeFactory::AddNewHorzScrollBoxProc(TwsVirtualMachine* m) {
  Container(m, "AddNewHorzScrollBox", "TQvHorzScrollBox", {{"Align", "Center"}});
}

void TQvNativeFactory::AddNewLayoutProc(TwsVirtualMachine* m) {
  Container(m, "AddNewLayout", "TQvLayout", {{"Height", 30}, {"Align", "Top"}});
}

void TQvNativeFactory::AddNewMenuFrameProc(TwsVirtualMachine* m) {
  Container(m, "AddNewMenuFrame", "TQvMenuFrame", {{"Align", "Center"}, {"Width", 400}, {"Height", 400}});
}

void TQvNativeFactory::AddNewPageControlProc(TwsVirtualMachine* m) {
  constexpr const char* kMethod = "AddNewPageControl";
  constexpr const char* kClass = "TQvPageControl";
  TQvCreationSpec spec = Spec(kMethod, kClass, {{"Align", "Top"}});
  // Checked before creation, so a class without AddContainer raises while there is no page control
  // yet to leave behind.
  spec.BeforeCreate = [&] { RequireAddContainer(kMethod, GetClass(QLatin1String(kClass)), kClass); };
  // A new page control starts with one page; the returned page object is not used here.
  spec.AfterParent = [](TComponent* c) { AddContainer(c); };
  TQvCreation::Run(m, spec);
}

// Adds a page to the page control in argument 0 and returns that page. Argument 1 is the page's
// name and argument 2 its caption.
void TQvNativeFactory::AddNewPageControlContainerProc(TwsVirtualMachine* m) {
  constexpr const char* kMethod = "AddNewPageControlContainer";
  constexpr const char* kClass = "TQvPageControl";
  // Called for its check of the current object; the owner it returns is not needed, since the page
  // control makes the page.
  TQvCreation::FormOwner(m);
  TObject* arg = B::InputObject(m, 0);
  const TClassInfo* cls = TQvCreation::RequireClass(kMethod, kClass);
  // A class derived from TQvPageControl is accepted; an object of another class raises an invalid
  // cast. This comes after RequireClass because the comparison needs the registered class.
  if (arg && !arg->ClassType()->InheritsFrom(cls)) qv_typeinfo_detail::RaiseInvalidCast(arg->ClassName(), cls);
  // A nil page control gives a nil result without an error, but only once the class itself has
  // been found.
  if (!arg) return TQvCreation::ReturnObject(m, nullptr);
  RequireAddContainer(kMethod, cls, kClass);
  // When the page class is registered, its Text property is checked before a page is added, so a
  // failure here adds no page. When it is not registered, this check is skipped and the page is
  // still requested.
  if (const TClassInfo* pageClass = GetClass(QStringLiteral("TQvPageControlContainer")))
    TQvCreation::RequireProperties(kMethod, pageClass, {QvArgDefault("Text", 2)});
  auto* page = dynamic_cast<TComponent*>(AddContainer(arg));
  // Covers both a null result and an object that is not a component, which could take neither the
  // name nor the defaults.
  if (!page) return TQvCreation::ReturnObject(m, nullptr);
  // Name first, then caption, the same order as for a new button.
  B::SetComponentName(page, B::InputString(m, 1));
  TQvCreation::ApplyDefaults(m, page, {QvArgDefault("Text", 2)});
  TQvCreation::ReportAndReturn(m, page);
}

void TQvNativeFactory::AddNewBitmapListAnimationProc(TwsVirtualMachine* m) {
  TQvCreationSpec spec = Spec("AddNewBitmapListAnimation", "TQvBitMapListAnimation", {});
  // It animates its parent's fill bitmap.
  spec.AfterParent = [](TComponent* c) { TQvCreation::SetPath(c, QStringLiteral("PropertyName"), Variant("Fill.Bitmap.Bitmap")); };
  TQvCreation::Run(m, spec);
}

void TQvNativeFactory::AddNewRadioGroupProc(TwsVirtualMachine* m) { Plain(m, "AddNewRadioGroup", "TQvRadioGroup", {}); }

void TQvNativeFactory::AddNewHTMLTextProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewHTMLText", "TQvHTMLText", {QvArgDefault("Text", 2), {"Align", "Center"}});
}

void TQvNativeFactory::AddNewSyntaxMemoProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewSyntaxMemo", "TQvSyntaxMemo", {{"Align", "Center"}});
}

void TQvNativeFactory::AddNewQRCodeGeneratorProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewQRCodeGenerator", "TQvQRCodeGenerator", {QvArgDefault("Text", 2), {"Height", 30}});
}

void TQvNativeFactory::AddNewChartProc(TwsVirtualMachine* m) {
  // The title argument is not read.
  Plain(m, "AddNewChart", "TQvChart", {{"Width", 300}, {"Height", 300}, {"Align", "Center"}});
}

void TQvNativeFactory::AddNewGIFImageProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewGIFImage", "TqvGIFImage", {{"Align", "Center"}});
}

void TQvNativeFactory::AddNewAnimatedImageProc(TwsVirtualMachine* m) {
  Plain(m, "AddNewAnimatedImage", "TQvAnimatedImage", {{"Align", "Center"}});
}

// Turns off parent reading as the timer does, but leaves the Finish flag at the spec's own value.
void TQvNativeFactory::AddNewMediaPlayerProc(TwsVirtualMachine* m) {
  TQvCreationSpec spec = Spec("AddNewMediaPlayer", "TQvMediaPlayer", {});
  spec.ReadsParent = false;
  TQvCreation::Run(m, spec);
}

namespace {

// An object without owner, reported and returned (the current object must still be a form
// component).
void CreateUnowned(TwsVirtualMachine* m, const char* method, const char* className) {
  // Only the check matters here; the owner is dropped because the object is created without one.
  // No component owner will therefore free it.
  TQvCreation::FormOwner(m);
  const QString name = QLatin1String(className);
  const TClassInfo* cls = GetClass(name);
  if (!cls || TQvCreation::IsStandInClass(name)) TQvCreation::RaiseNotAvailable(method, name);
  // Through the class's factory, else its parameterless constructor.
  TObject* obj = nullptr;
  if (cls->HasFactory())
    obj = cls->CreateInstance(nullptr);
  else if (const TMethodInfo* create = cls->FindOverload(QStringLiteral("Create"), 0))
    obj = create->Invoke(nullptr, {}).AsObject();
  // Reached with null when the class has neither a factory nor a parameterless Create, or when the
  // one used gave no object.
  if (!obj) TQvCreation::RaiseNotAvailable(method, name);
  TQvCreation::ReportAndReturn(m, obj);
}

} // namespace

void TQvNativeFactory::NewStringListProc(TwsVirtualMachine* m) { CreateUnowned(m, "NewStringList", "TQvStringList"); }
void TQvNativeFactory::NewCanvasProc(TwsVirtualMachine* m) { CreateUnowned(m, "NewCanvas", "TqvCanvas"); }

// Argument 0 is the name here, not a parent. The control is owned by the form, but this proc gives
// it no parent and no defaults.
void TQvNativeFactory::NewControlProc(TwsVirtualMachine* m) {
  TComponent* owner = TQvCreation::FormOwner(m);
  const TClassInfo* cls = TQvCreation::RequireClass("NewControl", "TqvControl");
  TComponent* control = TQvCreation::CreateComponent(cls, owner);
  B::SetComponentName(control, B::InputString(m, 0));
  TQvCreation::ReportAndReturn(m, control);
}

// ---- members ----

namespace {

constexpr const char* kCombo = "TqvComboBox";

// Fetches a text from the combo box by index, using the class method named in `method`; `member`
// is the name used in an error message. A current object that is not a TqvComboBox gives an empty
// string.
QString ComboText(TwsVirtualMachine* m, const char* member, const char* method) {
  TObject* combo = CurrentOf(m, kCombo);
  if (!combo) return QString();
  // "GetItemIndex"(i) and "Items"[i] share this: a method's argument 0, a getter's index 0.
  qint32 index = -1;
  if (ArgCount(m) > 0) {
    index = m->GetInputArgAsInteger(0);
  } else {
    const Variant i = GetterIndex(m, 0);
    if (!VarIsEmpty(i) && !VarIsNull(i)) index = VarToInt(i);
  }
  return VarToStr(CallByName(combo, member, kCombo, method, {Variant(index)}));
}

} // namespace

// Passes arguments 0 and 1 as strings, so the class must offer an AddItem with two parameters.
// Nothing happens when the current object is not a combo box.
void TQvNativeFactory::ComboBoxAddItemProc(TwsVirtualMachine* m) {
  if (TObject* combo = CurrentOf(m, kCombo))
    CallByName(combo, "AddItem", kCombo, "AddItem", {Variant(B::InputString(m, 0)), Variant(B::InputString(m, 1))});
}

void TQvNativeFactory::ComboBoxGetItemIndexProc(TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(ComboText(m, "GetItemIndex", "GetItemIndex")));
}

// The script's name and the class's name differ here: errors speak of GetValueIndex, while the
// method called is ValueByIndex.
void TQvNativeFactory::ComboBoxGetValueIndexProc(TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(ComboText(m, "GetValueIndex", "ValueByIndex")));
}

// Uses the typed TGridLayout accessors, not reflection. The getter answers 0 when the current
// object is not such a grid, so the script still receives a number.
void TQvNativeFactory::GridLayoutItemHeightGetProc(TwsVirtualMachine* m) {
  auto* grid = dynamic_cast<TGridLayout*>(CurrentOf(m, "TQVGridLayout"));
  m->ReturnOutputArg(Variant(double(grid ? grid->ItemHeight() : 0.0f)));
}

// The assigned value arrives at input position 0 and is narrowed from double to float. An
// assignment on another kind of object is ignored.
void TQvNativeFactory::GridLayoutItemHeightSetProc(TwsVirtualMachine* m) {
  if (auto* grid = dynamic_cast<TGridLayout*>(CurrentOf(m, "TQVGridLayout"))) grid->SetItemHeight(float(VarToDouble(SetterValue(m))));
}

void TQvNativeFactory::GridLayoutItemWidthGetProc(TwsVirtualMachine* m) {
  auto* grid = dynamic_cast<TGridLayout*>(CurrentOf(m, "TQVGridLayout"));
  m->ReturnOutputArg(Variant(double(grid ? grid->ItemWidth() : 0.0f)));
}

void TQvNativeFactory::GridLayoutItemWidthSetProc(TwsVirtualMachine* m) {
  if (auto* grid = dynamic_cast<TGridLayout*>(CurrentOf(m, "TQVGridLayout"))) grid->SetItemWidth(float(VarToDouble(SetterValue(m))));
}

namespace {

// `member` serves both as the method to call and as the name in an error, so it fits only members
// whose script and class names agree. An object of the wrong class is ignored, whereas the right
// class without the method raises. The method's result is discarded.
void CallOn(TwsVirtualMachine* m, const char* className, const char* member, std::initializer_list<TCallArg> args = {}) {
  if (TObject* obj = CurrentOf(m, className)) CallByName(obj, member, className, member, args);
}

} // namespace

void TQvNativeFactory::MediaPlayerPlayProc(TwsVirtualMachine* m) { CallOn(m, "TQvMediaPlayer", "Play"); }
void TQvNativeFactory::MediaPlayerStopProc(TwsVirtualMachine* m) { CallOn(m, "TQvMediaPlayer", "Stop"); }
void TQvNativeFactory::MediaPlayerClearProc(TwsVirtualMachine* m) { CallOn(m, "TQvMediaPlayer", "Clear"); }

// Works on the typed item list instead of calling a method by name. A wrong current object is
// ignored, but one that passes the class-name check without being a TKitRadioGroup raises "not
// available".
void TQvNativeFactory::RadioGroupAddItemProc(TwsVirtualMachine* m) {
  TObject* obj = CurrentOf(m, "TQvRadioGroup");
  if (!obj) return;
  auto* group = dynamic_cast<TKitRadioGroup*>(obj);
  if (!group) TQvCreation::RaiseNotAvailable("AddItem", QStringLiteral("TQvRadioGroup"));
  group->Items()->Add(B::InputString(m, 0));
}

void TQvNativeFactory::ChartInitSampleProc(TwsVirtualMachine* m) { CallOn(m, "TQvChart", "InitSample"); }

// Argument 0 is read before CallOn checks the current object, because C++ evaluates the arguments
// first.
void TQvNativeFactory::GIFImageLoadFromFileProc(TwsVirtualMachine* m) {
  CallOn(m, "TqvGIFImage", "LoadFromFile", {Variant(B::InputString(m, 0))});
}
void TQvNativeFactory::GIFImagePlayProc(TwsVirtualMachine* m) { CallOn(m, "TqvGIFImage", "Play"); }
void TQvNativeFactory::GIFImageStopProc(TwsVirtualMachine* m) { CallOn(m, "TqvGIFImage", "Stop"); }

void TQvNativeFactory::CanvasAssignControlProc(TwsVirtualMachine* m) {
  TObject* canvas = CurrentOf(m, "TqvCanvas");
  auto* control = dynamic_cast<TControl*>(B::InputObject(m, 0));
  // Both a canvas and a control are needed; if either is absent the call does nothing. The cast to
  // TObject* selects the object constructor of TCallArg, so the control is passed as an object and
  // not as a Variant.
  if (canvas && control) CallByName(canvas, "AssignControl", "TqvCanvas", "AssignControl", {static_cast<TObject*>(control)});
}
void TQvNativeFactory::CanvasBeginSceneProc(TwsVirtualMachine* m) { CallOn(m, "TqvCanvas", "BeginScene"); }
void TQvNativeFactory::CanvasEndSceneProc(TwsVirtualMachine* m) { CallOn(m, "TqvCanvas", "EndScene"); }

// Sets no result when the current object is not a TqvControl, unlike the grid getters, which then
// return 0. ControlGetClassNameProc behaves the same way.
void TQvNativeFactory::ControlComponentNameProc(TwsVirtualMachine* m) {
  if (auto* c = dynamic_cast<TComponent*>(CurrentOf(m, "TqvControl"))) m->ReturnOutputArg(Variant(c->Name()));
}

// Renames through the component's own SetName, not through the bridge's SetComponentName that
// NewControlProc uses at creation.
void TQvNativeFactory::ControlSetNameProc(TwsVirtualMachine* m) {
  if (auto* c = dynamic_cast<TComponent*>(CurrentOf(m, "TqvControl"))) c->SetName(B::InputString(m, 0));
}

void TQvNativeFactory::ControlGetClassNameProc(TwsVirtualMachine* m) {
  if (TObject* c = CurrentOf(m, "TqvControl")) m->ReturnOutputArg(Variant(c->ClassName()));
}

// Follows GIFImageLoadFromFileProc: argument 0 goes as a string to a one-parameter LoadFromFile,
// found by name when the call is made.
void TQvNativeFactory::AnimatedImageLoadFromFileProc(TwsVirtualMachine* m) {
  CallOn(m, "TQvAnimatedImage", "LoadFromFile", {Variant(B::InputString(m, 0))});
}
