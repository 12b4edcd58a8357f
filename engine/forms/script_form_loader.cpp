/*
 * Loads form text into a script form and applies the form's saved event and property lines. The
 * constructor hooks the form's read-state handler, so part of the work runs from inside the
 * reader, when the form's Loaded calls back. Event assignments met in the text are turned into
 * saved lines first; the callback then binds them to the run unit and sets most properties, and
 * the rest follow once the reader returns. The loader must therefore stay alive until reading
 * ends.
 */
#include "engine/forms/script_form_loader.h"

#include "engine/events/event_broker.h"
#include "engine/scripter/scripter.h"
#include "platform/component/component.h"
#include "platform/objtext/objreader.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/fmxobject.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/typeinfo/typeinfo.h"
#include "platform/typeinfo/value.h"

namespace {

bool IsPositionOrBorder(const QString& name) {
  return name.compare(QLatin1String("Position"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("BorderStyle"), Qt::CaseInsensitive) == 0;
}

// Surrounding blanks are accepted, so " 40 " gives 40; the error quotes the text as it came.
qint64 ToInteger(const QString& text) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok, 10);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return v;
}

}  // namespace

TScriptFormLoader::TScriptFormLoader(IScriptBasedForm* form) : FForm(form) {
  if (FForm) FForm->SetOnReadState(&TScriptFormLoader::ReadState, FForm);
}

TScriptFormLoader::~TScriptFormLoader() {
  // Unhooks the form, so a later Loaded does not apply the saved lines again through this handler.
  if (FForm) FForm->SetOnReadState(nullptr, nullptr);
}

void TScriptFormLoader::ReadState(void* data) {
  // The pointer was stored as an IScriptBasedForm*, and must be cast back to exactly that type:
  // the interface is a second base of the form, so its address can differ from the form's.
  auto* form = static_cast<IScriptBasedForm*>(data);
  // Events are bound before any property setter runs, so an event that a setter fires can already
  // reach its routine.
  ApplySavedEvents(*form);
  ApplySavedProps(*form, false);
}

void TScriptFormLoader::LoadFormResource(const QString& formRes, bool loadEvents) {
  if (!FForm) return;
  TComponent* root = FForm->GetFormComponent();
  TObjTextReader reader;
  FLastSearchedMethod.clear();
  if (loadEvents) {
    // Leaves the method empty so that the reader reports it as not found; the name is kept for
    // OnError, which turns that report into a saved line.
    reader.OnFindMethod = [this](TComponent*, const QString& methodName, TMethod& method) {
      FLastSearchedMethod = methodName;
      method = TMethod{};
    };
    reader.OnError = [this, root](const TObjReadError& error, bool& handled) {
      // Returning without setting `handled` lets the error propagate from the reader.
      if (error.Kind != TObjReadErrorKind::MethodNotFound || FLastSearchedMethod.isEmpty()) return;
      // The form's own events are saved under "Self", the name the binding looks for.
      const QString component =
          !error.Component || error.Component == root ? QStringLiteral("Self") : error.Component->Name();
      FForm->GetSaveEvents().Add(QStringLiteral("%1.%2=%3").arg(component, error.PropertyName, FLastSearchedMethod));
      // Cleared so that a later error cannot be recorded with this event's routine name.
      FLastSearchedMethod.clear();
      handled = true;
    };
  }
  // Each nested object block is a visual child of the block around it, as in the designer.
  reader.OnSetParent = [](TComponent* child, TComponent* parent) {
    auto* c = dynamic_cast<TFmxObject*>(child);
    auto* p = dynamic_cast<TFmxObject*>(parent);
    if (c && p) c->SetParent(p);
  };
  reader.ReadRootComponent(formRes, root);
  ApplySavedProps(*FForm, true);
}

void TScriptFormLoader::ApplySavedEvents(IScriptBasedForm& form) {
  TwsScript* run = form.GetRunScript();
  auto* scripter = run ? dynamic_cast<TwsCustomScripter*>(run->Scripter()) : nullptr;
  // A form without a run unit, scripter or broker keeps its saved events in the list, unbound.
  if (!scripter || !scripter->EventBroker()) return;
  const TStringList& events = form.GetSaveEvents();
  QStringList lines;
  for (int i = 0; i < events.Count(); ++i) lines << events.Strings(i);
  scripter->EventBroker()->LoadEvents(form.GetFormComponent(), lines, scripter, run);
}

void TScriptFormLoader::ApplySavedProps(IScriptBasedForm& form, bool positionAndBorder) {
  const TStringList& props = form.GetSaveProps();
  for (int i = 0; i < props.Count(); ++i) {
    const QString name = props.Names(i);
    // With `positionAndBorder` false, "Position=3" is passed over here and "Width2=40" is applied;
    // with true it is the reverse. Lines are applied in list order.
    if (name.isEmpty() || IsPositionOrBorder(name) != positionAndBorder) continue;
    SetSavedProperty(form.GetFormComponent(), name, props.ValueFromIndex(i));
  }
}

quint32 SavedSetValue(const TSetTypeInfo* type, const QString& text) {
  if (!type || text.size() < 3) return 0;
  QString items = text;
  if (items.startsWith(u'[')) items.remove(0, 1);
  if (items.endsWith(u']')) items.chop(1);
  const auto* elements = dynamic_cast<const TEnumTypeInfo*>(type->ElementType());
  quint32 mask = 0;
  for (const QString& item : items.split(u',')) {
    const int ordinal = elements ? elements->ValueOf(item) : -1;
    // Each ordinal becomes one bit: "[taTop,taRight]" has ordinals 1 and 2, so the mask is 2 + 4 =
    // 6. Ordinals past 31 do not fit the mask and are dropped.
    if (ordinal >= 0 && ordinal < 32) mask |= quint32(1) << ordinal;
  }
  return mask;
}

void SetSavedProperty(TComponent* form, const QString& name, const QString& value) {
  if (!form) return;
  const TPropertyInfo* prop = form->ClassType()->FindProperty(name);
  if (!prop || !prop->IsWritable() || prop->IsIndexed) return;
  switch (prop->Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
      prop->SetVariant(form, Variant(ToInteger(value)));
      return;
    case TTypeKind::tkEnumeration: {
      const TEnumTypeInfo* type = prop->EnumType();
      const int ordinal = type ? type->ValueOf(value.trimmed()) : -1;
      // Unlike a set element, an unknown enumeration name is an error and the property keeps its
      // value.
      if (ordinal < 0) throw EConvertError(QStringLiteral("'%1' is not a value of property %2").arg(value, name));
      prop->SetValue(form, TValue::FromVariant(prop->Type, Variant(qint64(ordinal))));
      return;
    }
    case TTypeKind::tkFloat: {
      bool ok = false;
      const double d = value.trimmed().toDouble(&ok);
      if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value));
      prop->SetVariant(form, Variant(d));
      return;
    }
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
    case TTypeKind::tkVariant:
      prop->SetVariant(form, Variant(value));
      return;
    case TTypeKind::tkSet:
      prop->SetValue(form, TValue::FromVariant(prop->Type, Variant(qint64(SavedSetValue(prop->SetType(), value)))));
      return;
    case TTypeKind::tkClass:
      prop->SetValue(form, TValue::FromObject(prop->Type, form->FindComponent(value)));
      return;
    default:
      return;
  }
}
