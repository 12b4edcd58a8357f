/*
 * Registers actions, sensors, and binding and gesture components with the class system, and
 * implements the style book. The share sheet, camera and photo library actions can be created but
 * throw when executed. The book keeps looks and text settings under lower-case names, and brush
 * objects as its children. A change to the looks or text settings goes through LooksChanged, which
 * finds the forms using the book and has RelookStyledControls refresh the controls those names
 * touch.
 */
#include "platform/ui/desktop.h"

#include "platform/component/weakref.h"
#include "platform/ui/brushobject.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/ui/stdctrls.h"

#include <functional>

namespace {
// Being noreturn lets the bool Execute methods below end without a return statement. The text
// passed in opens the message, as in "The camera is not available on this platform".
[[noreturn]] void NotHere(const QString& what) {
  throw EInvalidOperation(QStringLiteral("%1 is not available on this platform").arg(what));
}
}  // namespace

// A disabled action returns false without raising OnExecute. True says only that the event was
// raised, not what its handler achieved.
bool TAction::Execute() {
  if (!FEnabled) return false;
  OnExecute.Invoke(this);
  return true;
}

// These three throw whether or not the action is enabled, and do not raise OnExecute.
bool TShowShareSheetAction::Execute() { NotHere(QStringLiteral("The share sheet")); }
bool TTakePhotoFromCameraAction::Execute() { NotHere(QStringLiteral("The camera")); }
bool TTakePhotoFromLibraryAction::Execute() { NotHere(QStringLiteral("The photo library")); }

// For classes that register no properties of their own: C is the class and P the parent it is
// registered under.
#define QV_PLAIN_COMPONENT(C, P)                                                              \
  QV_CLASS(C, P)                                                                              \
    .Factory(ComponentFactory<C>())                                                           \
    .Constructor("Create", [](TComponent* AOwner) { return new C(AOwner); }).Params({"AOwner"}) \
  QV_END_CLASS

QV_CLASS(TAction, TFmxObject)
  .Factory(ComponentFactory<TAction>())
  .Constructor("Create", [](TComponent* AOwner) { return new TAction(AOwner); }).Params({"AOwner"})
  .Property("Text", &TAction::Text, &TAction::SetText).Published().Default("")
  .Property("Enabled", &TAction::Enabled, &TAction::SetEnabled).Published().Default(true)
  .Property("OnExecute", &TAction::OnExecute, &TAction::OnExecute).Published()
  .Method("Execute", &TAction::Execute)
QV_END_CLASS

QV_PLAIN_COMPONENT(TShowShareSheetAction, TAction)
QV_PLAIN_COMPONENT(TTakePhotoFromCameraAction, TAction)
QV_PLAIN_COMPONENT(TTakePhotoFromLibraryAction, TAction)
QV_PLAIN_COMPONENT(TActionList, TFmxObject)

qint32 TCustomSensor::ChooseSensorForTest(qint32 sensorCount) {
  // The handler gets this by reference, so the result stays 0 unless a handler changes it.
  qint32 chosen = 0;
  OnSensorChoosing.Invoke(this, sensorCount, chosen);
  return chosen;
}

// Has no Factory or Constructor, unlike the location, motion and orientation sensors, which
// register their readings with a getter only.
QV_CLASS(TCustomSensor, TFmxObject)
  .Property("Active", &TCustomSensor::Active, &TCustomSensor::SetActive).Published().Default(false)
  .Property("OnSensorChoosing", &TCustomSensor::OnSensorChoosing, &TCustomSensor::OnSensorChoosing).Published()
  .Property("OnStateChanged", &TCustomSensor::OnStateChanged, &TCustomSensor::OnStateChanged).Published()
QV_END_CLASS

QV_CLASS(TLocationSensor, TCustomSensor)
  .Factory(ComponentFactory<TLocationSensor>())
  .Constructor("Create", [](TComponent* AOwner) { return new TLocationSensor(AOwner); }).Params({"AOwner"})
  .Property("Latitude", &TLocationSensor::Latitude)
  .Property("Longitude", &TLocationSensor::Longitude)
QV_END_CLASS

QV_CLASS(TMotionSensor, TCustomSensor)
  .Factory(ComponentFactory<TMotionSensor>())
  .Constructor("Create", [](TComponent* AOwner) { return new TMotionSensor(AOwner); }).Params({"AOwner"})
  .Property("AccelerationX", &TMotionSensor::AccelerationX)
  .Property("AccelerationY", &TMotionSensor::AccelerationY)
  .Property("AccelerationZ", &TMotionSensor::AccelerationZ)
QV_END_CLASS

QV_CLASS(TOrientationSensor, TCustomSensor)
  .Factory(ComponentFactory<TOrientationSensor>())
  .Constructor("Create", [](TComponent* AOwner) { return new TOrientationSensor(AOwner); }).Params({"AOwner"})
  .Property("TiltX", &TOrientationSensor::TiltX)
  .Property("TiltY", &TOrientationSensor::TiltY)
  .Property("TiltZ", &TOrientationSensor::TiltZ)
  .Property("HeadingX", &TOrientationSensor::HeadingX)
QV_END_CLASS

QV_PLAIN_COMPONENT(TBindingsList, TFmxObject)
QV_PLAIN_COMPONENT(TBindSourceDB, TFmxObject)

QV_CLASS(TLinkListControlToField, TFmxObject)
  .Factory(ComponentFactory<TLinkListControlToField>())
  .Constructor("Create", [](TComponent* AOwner) { return new TLinkListControlToField(AOwner); }).Params({"AOwner"})
  .Property("FieldName", &TLinkListControlToField::FieldName, &TLinkListControlToField::SetFieldName).Published().Default("")
QV_END_CLASS

QV_PLAIN_COMPONENT(TGestureManager, TFmxObject)

QV_CLASS(TTouchManager, TPersistent)
  .Property("InteractiveGestures", &TTouchManager::InteractiveGestures, &TTouchManager::SetInteractiveGestures).Published().Default(0)
QV_END_CLASS

TStyleBook::TStyleBook(TComponent* AOwner) : TFmxObject(AOwner) {}

// The forms are walked from the last one, with the index checked again each time, because taking
// the book off a form can run handlers that close other forms.
TStyleBook::~TStyleBook() {
  // Taken off its forms while its styles are still whole, so their controls leave its looks
  // for the built-ins.
  if (TScreen* screen = ExistingScreen())
    for (int i = screen->FormCount() - 1; i >= 0; --i)
      if (i < screen->FormCount())
        if (TForm* form = screen->Forms(i); form->StyleBook() == this) form->SetStyleBook(nullptr);
}

namespace {
// A control matches by its own resource name or by its default lookup name. Only the control's
// side is lower-cased here, so the lists must already hold lower-case names.
bool Names(const QStringList& names, const TStyledControl* c) {
  return names.contains(c->ResourceName().toLower()) || names.contains(c->DefaultStyleLookupName().toLower());
}

// Looks at the parents too: a control whose container is being destroyed is about to go even if
// its own state does not say so yet.
bool Going(const TFmxObject* o) {
  for (; o; o = o->Parent())
    if (o->ComponentState().Contains(csDestroying)) return true;
  return false;
}
}  // namespace

// Looks take precedence over text settings: a control touched by both is re-applied once and is
// not put in the second list.
void RelookStyledControls(TForm* form, const QStringList& styleNames, const QStringList& textStyleNames) {
  // While a form text is read, Loaded applies each look once everything is in place.
  if (!form || form->ComponentState().Contains(csDestroying) || form->ComponentState().Contains(csLoading) ||
      (styleNames.isEmpty() && textStyleNames.isEmpty()))
    return;
  const auto* book = dynamic_cast<const TStyleBook*>(form->StyleBook());
  // Weak: a handler of OnApplyStyleLookup may free controls meanwhile.
  QList<TWeakRef<TStyledControl>> looks, texts;
  // The walk only collects. Applying a look here would remake child parts while the loop is still
  // counting through them.
  std::function<void(TFmxObject*)> walk = [&](TFmxObject* o) {
    for (int i = 0; i < o->ChildrenCount(); ++i) {
      TFmxObject* child = o->Children(i);
      if (dynamic_cast<IStylePart*>(child)) continue;  // a look's own parts go with it
      if (auto* s = dynamic_cast<TStyledControl*>(child); s && !s->ComponentState().Contains(csDestroying) && !s->ComponentState().Contains(csLoading)) {
        // A control with style parts is redone when one of the changed names is its own, which
        // also covers a look that was removed. One without parts is redone only if the book holds
        // a style for its resource name. So after "mybutton" is removed, a control with parts
        // under that name is re-applied, and one without parts is left alone.
        const bool restyled = s->HasStyleParts() ? Names(styleNames, s) : book && book->Style(s->ResourceName());
        if (restyled)
          looks << s;
        else if (Names(textStyleNames, s))
          texts << s;
      }
      walk(child);
    }
  };
  walk(form);
  // Re-applying remakes the parts, text settings included.
  for (const auto& ref : looks)
    if (TStyledControl* s = ref.Get(); s && !Going(s)) s->ApplyStyleLookup();
  for (const auto& ref : texts) {
    TStyledControl* s = ref.Get();
    // An earlier ApplyStyleLookup may have freed this control or begun to destroy its container,
    // so it is checked just before use.
    if (!s || Going(s)) continue;
    // Setting StyledSettings again hands the text settings to the text part (and sizes an
    // auto-sized label); a control painting directly reads them when it paints.
    if (auto* t = dynamic_cast<TTextControl*>(s)) t->SetStyledSettings(t->StyledSettings());
    s->Repaint();
  }
}

QStringList TStyleBook::StyleNames() const {
  QStringList names;
  for (const auto& [name, style] : FStyles) names << name;
  return names;
}

QStringList TStyleBook::TextStyleNames() const {
  QStringList names;
  for (const auto& [name, settings] : FTextStyles) names << name;
  return names;
}

void TStyleBook::LooksChanged(const QStringList& styleNames, const QStringList& textStyleNames) const {
  TScreen* screen = ExistingScreen();
  // A book being destroyed does not refresh its forms this way; the destructor detaches them
  // itself.
  if (!screen || ComponentState().Contains(csDestroying)) return;
  QList<TWeakRef<TForm>> forms;  // a handler may free a form meanwhile
  for (int i = 0; i < screen->FormCount(); ++i)
    if (screen->Forms(i)->StyleBook() == this) forms << screen->Forms(i);
  // The book is compared again because a handler run for an earlier form may have given this one
  // another book.
  for (const auto& form : forms)
    if (TForm* f = form.Get(); f && f->StyleBook() == this) RelookStyledControls(f, styleNames, textStyleNames);
}

void TStyleBook::ClearStyles() {
  // The names are taken before the maps are cleared, as LooksChanged needs to know what was
  // removed.
  const QStringList styles = StyleNames(), texts = TextStyleNames();
  FTextStyles.clear();
  FStyles.clear();
  // The book's own brush objects, last first; those of form text are the form's components.
  for (int i = ChildrenCount() - 1; i >= 0; --i)
    if (i < ChildrenCount())
      if (auto* b = dynamic_cast<TBrushObject*>(Children(i)); b && b->Owner() == this) delete b;
  // Comes last, when the looks are gone, so that controls do not pick up an old one again. Style
  // now returns null for each name, so only controls that already have style parts are re-applied.
  LooksChanged(styles, texts);
}

// Null settings remove the entry, and removing a name that is not there refreshes nothing.
// Otherwise the book stores its own copy, and the caller keeps its object.
void TStyleBook::SetStyleTextSettings(const QString& styleName, const TTextSettings* settings) {
  const QString key = styleName.toLower();
  if (!settings) {
    if (FTextStyles.erase(key)) LooksChanged({}, {key});
    return;
  }
  auto copy = std::make_unique<TTextSettings>();
  copy->Assign(settings);
  // Frees the copy stored earlier under this name, so a pointer got from StyleTextSettings before
  // this call must not be used afterwards.
  FTextStyles[key] = std::move(copy);
  LooksChanged({}, {key});
}

// The book owns the result, which is null when the name has no settings. It lasts until the name
// is set again or removed, or the styles are cleared.
const TTextSettings* TStyleBook::StyleTextSettings(const QString& styleName) const {
  auto it = FTextStyles.find(styleName.toLower());
  return it == FTextStyles.end() ? nullptr : it->second.get();
}

// ---- brush resources ----

TBrushObject* TStyleBook::FindBrushObject(const QString& styleName) const {
  // Without this check, an empty name would match the first brush object that has no name.
  if (styleName.isEmpty()) return nullptr;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* b = dynamic_cast<TBrushObject*>(Children(i)); b && b->StyleName().compare(styleName, Qt::CaseInsensitive) == 0)
      return b;
  return nullptr;
}

TBrushObject* TStyleBook::SetBrushResource(const QString& styleName, const TBrush* brush) {
  TBrushObject* b = FindBrushObject(styleName);
  if (!brush) {
    // Only a brush object owned by the book is deleted. One that came with a form's text belongs
    // to the form and stays, though the result is null either way.
    if (b && b->Owner() == this) delete b;
    return nullptr;
  }
  if (!b) {
    // The book is made both owner and parent: the owner decides whether the object may be deleted
    // here, and the parent makes FindBrushObject find it among the children.
    b = new TBrushObject(this);
    b->SetStyleName(styleName);
    b->SetParent(this);
  }
  // An existing object is changed in place, so pointers to it stay valid.
  b->Brush()->Assign(brush);
  return b;
}

void TStyleBook::SetStyle(const TStyleDescription& style) {
  TStyleDescription copy = style;
  copy.Name = style.Name.toLower();
  // Taken before the move below, which may leave copy.Name empty.
  const QString key = copy.Name;
  FStyles[key] = std::move(copy);
  LooksChanged({key}, {});
}

void TStyleBook::RemoveStyle(const QString& styleName) {
  const QString key = styleName.toLower();
  // A name the book does not hold erases nothing, so no control is refreshed.
  if (FStyles.erase(key)) LooksChanged({key}, {});
}

// Case does not matter: "MyButton" finds the entry stored as "mybutton". An empty book answers
// without lower-casing the name.
const TStyleDescription* TStyleBook::Style(const QString& styleName) const {
  if (FStyles.empty()) return nullptr;
  auto it = FStyles.find(styleName.toLower());
  return it == FStyles.end() ? nullptr : &it->second;
}

QV_CLASS(TStyleBook, TFmxObject)
  .Factory(ComponentFactory<TStyleBook>())
  .Constructor("Create", [](TComponent* AOwner) { return new TStyleBook(AOwner); }).Params({"AOwner"})
  .Property("FileName", &TStyleBook::FileName, &TStyleBook::SetFileName).Published().Default("")
  .Property("UseStyleManager", &TStyleBook::UseStyleManager, &TStyleBook::SetUseStyleManager).Published().Default(false)
QV_END_CLASS
