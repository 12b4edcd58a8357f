/*
 * Keeps named event values for one form in a component that the form owns and that is found again
 * by its name. Reads and writes convert the key to upper case, so scripts may spell it in any
 * case.
 */
#include "scriptapi/forms/form_event_state.h"

#include "platform/ui/form.h"

TQvFormEventState::TQvFormEventState(TComponent* AOwner) : TComponent(AOwner) {
  // These inserts bypass SetValue, so the keys must already be in upper case; otherwise GetValue
  // would not find them.
  FValues.insert(QStringLiteral("QVCANCLOSE"), Variant(true));
  FValues.insert(QStringLiteral("QVVKVISIBLE"), Variant(false));
  for (const char* k : {"QVVKBOUNDSLEFT", "QVVKBOUNDSRIGHT", "QVVKBOUNDSWIDTH", "QVVKBOUNDSHEIGHT"})
    FValues.insert(QString::fromLatin1(k), Variant(qint32(0)));
}

Variant TQvFormEventState::GetValue(const QString& name) const {
  return FValues.value(name.toUpper(), Variant::Null());
}

void TQvFormEventState::SetValue(const QString& name, const Variant& value) { FValues.insert(name.toUpper(), value); }

TQvFormEventState* TQvFormEventState::GetFormEventState(TForm* form, bool create) {
  if (!form) return nullptr;
  const QString name = QString::fromLatin1(kComponentName);
  // A component with this name but of another class counts as missing.
  if (auto* s = dynamic_cast<TQvFormEventState*>(form->FindComponent(name))) return s;
  if (!create) return nullptr;
  auto* s = new TQvFormEventState(form);
  s->SetName(name);
  return s;
}

void TQvFormEventState::PublishVirtualKeyboard(TForm* form, bool visible, const TRectF& bounds) {
  TQvFormEventState* s = GetFormEventState(form, true);
  if (!s) return;
  s->SetValue(QStringLiteral("qvVKVisible"), Variant(visible));
  s->SetValue(QStringLiteral("qvVKBoundsLeft"), Variant(double(bounds.Left)));
  s->SetValue(QStringLiteral("qvVKBoundsRight"), Variant(double(bounds.Right)));
  // Width and height lose their fraction, so 360.7 is stored as 360, while the edges keep theirs.
  s->SetValue(QStringLiteral("qvVKBoundsWidth"), Variant(qint32(bounds.Width())));
  s->SetValue(QStringLiteral("qvVKBoundsHeight"), Variant(qint32(bounds.Height())));
}

QV_CLASS(TQvFormEventState, TComponent)
QV_END_CLASS
