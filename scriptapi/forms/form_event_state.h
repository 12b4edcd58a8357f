#pragma once
// The data of the event being handled, per form: the sender, the row, the key character and a
// dictionary of named values (keys compared without case) that scripts read and write
// through the form's event-data members; the values stay until overwritten.

#include "platform/component/component.h"
#include "platform/component/weakref.h"
#include "platform/rtl/variant.h"
#include "platform/ui/graphics/geometry.h"

#include <QHash>

class TForm;

class TQvFormEventState : public TComponent {
  QV_OBJECT(TQvFormEventState)
  explicit TQvFormEventState(TComponent* AOwner = nullptr);

  static constexpr const char* kComponentName = "__QvEventState";

  Variant GetValue(const QString& name) const;
  void SetValue(const QString& name, const Variant& value);
  TObject* QvSender() const { return FQvSender.Get(); }
  void SetQvSender(TObject* v) { FQvSender = v; }
  qint32 QvSenderRow() const { return FQvSenderRow; }
  void SetQvSenderRow(qint32 v) { FQvSenderRow = v; }
  QChar QvSenderKeyChar() const { return FQvSenderKeyChar; }
  void SetQvSenderKeyChar(QChar v) { FQvSenderKeyChar = v; }

  // The form's state; created (named "__QvEventState") when missing and `create` is set.
  static TQvFormEventState* GetFormEventState(TForm* form, bool create);
  // "qvVKVisible" and the keyboard's bounds into the form's state.
  static void PublishVirtualKeyboard(TForm* form, bool visible, const TRectF& bounds);

private:
  QHash<QString, Variant> FValues;
  TWeakRef<TObject> FQvSender;
  qint32 FQvSenderRow = -1;
  QChar FQvSenderKeyChar;
};
