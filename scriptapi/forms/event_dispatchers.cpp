#include "scriptapi/forms/event_dispatchers.h"

#include "engine/values/reflected_objects.h"

namespace {

template <class D>
D* Self(void* data) {
  return static_cast<D*>(static_cast<TwsEventDispatcher*>(data));
}

}  // namespace

void TQvNotifyEventDispatcher::__TNotifyEvent(void* data, TObject* sender) {
  auto* self = Self<TQvNotifyEventDispatcher>(data);
  const std::shared_ptr<const bool> alive = self->Alive();
  CallHandler<TObject*>(TMethod(self->BeforeCall()), sender);
  if (!*alive) return;
  if (self->Scripter() && !self->RoutineName().isEmpty()) {
    QList<Variant> args{HostObjectToVar(sender)};
    self->ExecuteRoutine(args);
    // The routine may have removed this binding.
    if (!*alive) return;
  }
  CallHandler<TObject*>(TMethod(self->AfterCall()), sender);
}

void TQvMouseEventDispatcher::__TMouseEvent(void* data, TObject* sender, TMouseButton button, TShiftState shift,
                                            float x, float y) {
  auto* self = Self<TQvMouseEventDispatcher>(data);
  if (!self->CanExecute()) return;
  const std::shared_ptr<const bool> alive = self->Alive();
  CallHandler<TObject*, TMouseButton, TShiftState, float, float>(TMethod(self->BeforeCall()), sender, button, shift,
                                                                 x, y);
  if (!*alive) return;
  if (self->Scripter() && !self->RoutineName().isEmpty()) {
    QList<Variant> args{HostObjectToVar(sender), Variant(qint32(button)), Variant(qint32(shift.Mask())),
                        Variant(double(x)), Variant(double(y))};
    self->ExecuteRoutine(args);
    if (!*alive) return;
  }
  CallHandler<TObject*, TMouseButton, TShiftState, float, float>(TMethod(self->AfterCall()), sender, button, shift,
                                                                 x, y);
}

void TQvMouseEventDispatcher::__TMouseMoveEvent(void* data, TObject* sender, TShiftState shift, float x, float y) {
  auto* self = Self<TQvMouseEventDispatcher>(data);
  if (!self->CanExecute()) return;
  const std::shared_ptr<const bool> alive = self->Alive();
  CallHandler<TObject*, TShiftState, float, float>(TMethod(self->BeforeCall()), sender, shift, x, y);
  if (!*alive) return;
  if (self->Scripter() && !self->RoutineName().isEmpty()) {
    QList<Variant> args{HostObjectToVar(sender), Variant(qint32(shift.Mask())), Variant(double(x)),
                        Variant(double(y))};
    self->ExecuteRoutine(args);
    if (!*alive) return;
  }
  CallHandler<TObject*, TShiftState, float, float>(TMethod(self->AfterCall()), sender, shift, x, y);
}

void TQvEventDispatchers::Register() {
  DefineEventAdapter(TNotifyEvent::MethodTypeInfo(), TQvNotifyEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvNotifyEventDispatcher::__TNotifyEvent), true);
  DefineEventAdapter(TMouseEvent::MethodTypeInfo(), TQvMouseEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvMouseEventDispatcher::__TMouseEvent), true);
  DefineEventAdapter(TMouseMoveEvent::MethodTypeInfo(), TQvMouseEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvMouseEventDispatcher::__TMouseMoveEvent), true);
}
