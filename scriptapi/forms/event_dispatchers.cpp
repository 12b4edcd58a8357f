/*
 * Turns native control events into calls of script routines. Each static handler gets its
 * dispatcher back from the data pointer and hands the event to CallAround, which runs the handler
 * set before, the script routine and the handler set after, in that order. The routine's arguments
 * are packed as variants just before it runs, and a var parameter is read back from the same list
 * once it returns. Register ties each event type to its dispatcher class and handler, so that one
 * class can serve several events.
 */
#include "scriptapi/forms/event_dispatchers.h"

#include "engine/scripter/scripter.h"
#include "engine/values/conversions.h"
#include "engine/vm/machine.h"
#include "engine/values/reflected_objects.h"
#include "platform/ui/desktop.h"
#include "platform/ui/stdctrls.h"

namespace {

// The data pointer must hold a TwsEventDispatcher*: a void pointer may only be cast back to the
// type it was made from, so the way down goes through the base. The second cast is unchecked, so
// the handler must belong to class D.
template <class D>
D* Self(void* data) {
  return static_cast<D*>(static_cast<TwsEventDispatcher*>(data));
}

// The handler that was there before, the script's routine (`run`), then the handler after;
// a binding removed by any of them ends the call there.
template <class... Args, class Run>
void CallAround(TwsEventDispatcher* self, const Run& run, Args... args) {
  // Held by its own shared pointer, so the flag can still be read after a handler has freed the
  // dispatcher; asking self at that point would touch freed memory.
  const std::shared_ptr<const bool> alive = self->Alive();
  // Args is spelled out by the callers so that a reference parameter stays one: what this handler
  // writes to it is seen by the routine and by the handler after.
  TwsEventDispatcher::CallHandler<Args...>(TMethod(self->BeforeCall()), args...);
  if (!*alive) return;
  run();
  if (!*alive) return;
  TwsEventDispatcher::CallHandler<Args...>(TMethod(self->AfterCall()), args...);
}

}  // namespace

void TQvNotifyEventDispatcher::__TNotifyEvent(void* data, TObject* sender) {
  auto* self = Self<TQvNotifyEventDispatcher>(data);
  // The return inside the lambda leaves only the routine's step. With no scripter or no routine
  // name the handlers before and after still run.
  CallAround<TObject*>(self, [&] {
    if (!self->Scripter() || self->RoutineName().isEmpty()) return;
    QList<Variant> args{HostObjectToVar(sender)};
    self->ExecuteRoutine(args);
  }, sender);
}

void TQvMouseEventDispatcher::__TMouseEvent(void* data, TObject* sender, TMouseButton button, TShiftState shift,
                                            float x, float y) {
  auto* self = Self<TQvMouseEventDispatcher>(data);
  // Asked before CallAround, so a refusal silences the chained handlers too, not just the routine.
  if (!self->CanExecute()) return;
  CallAround<TObject*, TMouseButton, TShiftState, float, float>(self, [&] {
    if (!self->Scripter() || self->RoutineName().isEmpty()) return;
    // The order here is the order of the routine's parameters. Enum and set go over as plain
    // integers, the coordinates widened from float to double.
    QList<Variant> args{HostObjectToVar(sender), Variant(qint32(button)), Variant(qint32(shift.Mask())),
                        Variant(double(x)), Variant(double(y))};
    self->ExecuteRoutine(args);
  }, sender, button, shift, x, y);
}

void TQvMouseEventDispatcher::__TMouseMoveEvent(void* data, TObject* sender, TShiftState shift, float x, float y) {
  auto* self = Self<TQvMouseEventDispatcher>(data);
  if (!self->CanExecute()) return;
  CallAround<TObject*, TShiftState, float, float>(self, [&] {
    if (!self->Scripter() || self->RoutineName().isEmpty()) return;
    QList<Variant> args{HostObjectToVar(sender), Variant(qint32(shift.Mask())), Variant(double(x)),
                        Variant(double(y))};
    self->ExecuteRoutine(args);
  }, sender, shift, x, y);
}

void TQvSensorChoosingEventDispatcher::__TSensorChoosingEvent(void* data, TObject* sender, qint32 sensorCount,
                                                              qint32& chosenIndex) {
  auto* self = Self<TQvSensorChoosingEventDispatcher>(data);
  // The qint32& makes all three steps share one variable. If the handler before sets it to 2, the
  // routine receives 2; if the routine leaves 1, the handler after sees 1.
  CallAround<TObject*, qint32, qint32&>(self, [&] {
    if (!self->Scripter() || self->RoutineName().isEmpty()) return;
    QList<Variant> args{HostObjectToVar(sender), Variant(sensorCount), Variant(chosenIndex)};
    self->ExecuteRoutine(args);
    // The routine's ChosenIndex comes back in its argument; a routine that could not run
    // leaves the choice as it was.
    if (args.size() > 2 && !VarIsNull(args[2]) && !VarIsEmpty(args[2])) chosenIndex = VarToInt32(args[2]);
  }, sender, sensorCount, chosenIndex);
}

void TQvPresenterNameChoosingEventDispatcher::__TPresenterNameChoosingEvent(void* data, TObject* sender,
                                                                            QString& presenterName) {
  auto* self = Self<TQvPresenterNameChoosingEventDispatcher>(data);
  CallAround<TObject*, QString&>(self, [&] {
    if (!self->Scripter() || self->RoutineName().isEmpty()) return;
    QList<Variant> args{HostObjectToVar(sender), Variant(presenterName)};
    self->ExecuteRoutine(args);
    // Null or Empty left in the argument keeps the name passed in, so a routine cannot clear the
    // name that way; other values are converted to text.
    if (args.size() > 1 && !VarIsNull(args[1]) && !VarIsEmpty(args[1])) presenterName = VarToStr(args[1]);
  }, sender, presenterName);
}

// A null accept means an event without an answer: the routine then gets three arguments and
// nothing is read back.
void TQvDragEventDispatcher::RunDragRoutine(TObject* sender, TObject* source, TPointF point, bool* accept) {
  if (!Scripter() || RoutineName().isEmpty()) return;
  // The point is a record of the machine that runs the routine, which frees it once its run
  // no longer refers to it.
  QString name = RoutineName();
  TwsVirtualMachine* machine = nullptr;
  Scripter()->GetInfoFromRoutineName(name, machine);
  // Without a machine there is nowhere to make the point record, so the routine is skipped and
  // accept keeps its value.
  if (!machine) return;
  const auto* pointType = static_cast<const TRecordTypeInfo*>(TTypeOf<TPointF>::Get());
  QList<Variant> args{HostObjectToVar(sender), HostObjectToVar(source),
                      machine->ReflectionValueToVar(TValue::FromRecord(pointType, &point))};
  // Accept becomes the fourth argument, index 3, behind sender, source and point; hence the size
  // check below asks for more than 3.
  if (accept) args << Variant(*accept);
  ExecuteRoutine(args);
  if (accept && args.size() > 3 && !VarIsNull(args[3]) && !VarIsEmpty(args[3])) *accept = VarToBooleanValue(args[3]);
}

void TQvDragEventDispatcher::__TDragEnterEvent(void* data, TObject* sender, TObject* source, TPointF point) {
  auto* self = Self<TQvDragEventDispatcher>(data);
  CallAround<TObject*, TObject*, TPointF>(self, [&] { self->RunDragRoutine(sender, source, point, nullptr); }, sender,
                                          source, point);
}

void TQvDragEventDispatcher::__TDragOverEvent(void* data, TObject* sender, TObject* source, TPointF point,
                                              bool& accept) {
  auto* self = Self<TQvDragEventDispatcher>(data);
  // The address is that of the caller's own variable, which the chained handlers also get by
  // reference. An accept of true from the handler before is thus the routine's starting value, and
  // a False left by the routine is what the handler after sees.
  CallAround<TObject*, TObject*, TPointF, bool&>(self, [&] { self->RunDragRoutine(sender, source, point, &accept); },
                                                 sender, source, point, accept);
}

void TQvDragEventDispatcher::__TDragDropEvent(void* data, TObject* sender, TObject* source, TPointF point) {
  auto* self = Self<TQvDragEventDispatcher>(data);
  CallAround<TObject*, TObject*, TPointF>(self, [&] { self->RunDragRoutine(sender, source, point, nullptr); }, sender,
                                          source, point);
}

// In each entry the class must be the one the handler passes to Self, since that cast is not
// checked. The mouse class appears twice and the drag class three times, so it is the event type,
// not the class, that selects the handler.
void TQvEventDispatchers::Register() {
  DefineEventAdapter(TNotifyEvent::MethodTypeInfo(), TQvNotifyEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvNotifyEventDispatcher::__TNotifyEvent), true);
  DefineEventAdapter(TMouseEvent::MethodTypeInfo(), TQvMouseEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvMouseEventDispatcher::__TMouseEvent), true);
  DefineEventAdapter(TMouseMoveEvent::MethodTypeInfo(), TQvMouseEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvMouseEventDispatcher::__TMouseMoveEvent), true);
  DefineEventAdapter(TSensorChoosingEvent::MethodTypeInfo(), TQvSensorChoosingEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvSensorChoosingEventDispatcher::__TSensorChoosingEvent), true);
  DefineEventAdapter(TPresenterNameChoosingEvent::MethodTypeInfo(), TQvPresenterNameChoosingEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvPresenterNameChoosingEventDispatcher::__TPresenterNameChoosingEvent), true);
  DefineEventAdapter(TDragEnterEvent::MethodTypeInfo(), TQvDragEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvDragEventDispatcher::__TDragEnterEvent), true);
  DefineEventAdapter(TDragOverEvent::MethodTypeInfo(), TQvDragEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvDragEventDispatcher::__TDragOverEvent), true);
  DefineEventAdapter(TDragDropEvent::MethodTypeInfo(), TQvDragEventDispatcher::DispatcherClass(),
                     HandlerCode(&TQvDragEventDispatcher::__TDragDropEvent), true);
}
