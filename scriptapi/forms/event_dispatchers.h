// The dispatchers behind event properties that scripts assign a routine to
// ("Button1.OnClick := 'Button1Click'"), for the event types forms use most: the notify event,
// the two mouse events, a sensor's choosing event, a control's presentation-name choosing and
// the drag events. The script registry registers their
// adapters once per process; every scripter's event broker shares them.
#pragma once

#include "engine/events/event_dispatcher.h"
#include "platform/ui/uitypes.h"

// procedure(Sender): runs the routine with the sender as an object. It does not ask the
// broker's execute check.
class TQvNotifyEventDispatcher : public TwsEventDispatcher {
public:
  using TwsEventDispatcher::TwsEventDispatcher;
  QString ClassName() const override { return QStringLiteral("TQvNotifyEventDispatcher"); }
  static TDispatcherClass DispatcherClass() {
    return DispatcherClassOf<TQvNotifyEventDispatcher>("TQvNotifyEventDispatcher");
  }
  static void __TNotifyEvent(void* data, TObject* sender);
};

// Mouse buttons and moves: only when the broker's execute check allows it. The routine gets
// (Sender, Button as integer, Shift as an integer bit set, X, Y), for moves (Sender, Shift, X, Y).
class TQvMouseEventDispatcher : public TwsEventDispatcher {
public:
  using TwsEventDispatcher::TwsEventDispatcher;
  QString ClassName() const override { return QStringLiteral("TQvMouseEventDispatcher"); }
  static TDispatcherClass DispatcherClass() {
    return DispatcherClassOf<TQvMouseEventDispatcher>("TQvMouseEventDispatcher");
  }
  static void __TMouseEvent(void* data, TObject* sender, TMouseButton button, TShiftState shift, float x, float y);
  static void __TMouseMoveEvent(void* data, TObject* sender, TShiftState shift, float x, float y);
};

// A sensor choosing among several ("S.OnSensorChoosing := 'Choose'"): the routine gets
// (Sender, SensorCount, var ChosenIndex) and what it leaves in ChosenIndex is the choice. It
// does not ask the broker's execute check (the platform asks once, not on user input).
class TQvSensorChoosingEventDispatcher : public TwsEventDispatcher {
public:
  using TwsEventDispatcher::TwsEventDispatcher;
  QString ClassName() const override { return QStringLiteral("TQvSensorChoosingEventDispatcher"); }
  static TDispatcherClass DispatcherClass() {
    return DispatcherClassOf<TQvSensorChoosingEventDispatcher>("TQvSensorChoosingEventDispatcher");
  }
  static void __TSensorChoosingEvent(void* data, TObject* sender, qint32 sensorCount, qint32& chosenIndex);
};

// A styled control asking for its presentation name ("Sw.OnPresentationNameChoosing :=
// 'Choose'"): the routine gets (Sender, var PresenterName) and what it leaves in PresenterName
// is the name. A routine that could not run leaves the name as it was.
class TQvPresenterNameChoosingEventDispatcher : public TwsEventDispatcher {
public:
  using TwsEventDispatcher::TwsEventDispatcher;
  QString ClassName() const override { return QStringLiteral("TQvPresenterNameChoosingEventDispatcher"); }
  static TDispatcherClass DispatcherClass() {
    return DispatcherClassOf<TQvPresenterNameChoosingEventDispatcher>("TQvPresenterNameChoosingEventDispatcher");
  }
  static void __TPresenterNameChoosingEvent(void* data, TObject* sender, QString& presenterName);
};

// The drag events of a control under a drag of the program's own ("R.OnDragOver := 'Over'"):
// enter and drop run the routine with (Sender, Data, Point), over with (Sender, Data, Point,
// var Accept), and what the over routine leaves in Accept is the answer (a routine that could
// not run leaves it as it was). Data is the dragged object; Point, in the control's own
// coordinates, is a TPointF record. They do not ask the broker's execute check: the drag has
// already taken the pointer, and its end must reach the routines that heard its start.
class TQvDragEventDispatcher : public TwsEventDispatcher {
public:
  using TwsEventDispatcher::TwsEventDispatcher;
  QString ClassName() const override { return QStringLiteral("TQvDragEventDispatcher"); }
  static TDispatcherClass DispatcherClass() {
    return DispatcherClassOf<TQvDragEventDispatcher>("TQvDragEventDispatcher");
  }
  static void __TDragEnterEvent(void* data, TObject* sender, TObject* source, TPointF point);
  static void __TDragOverEvent(void* data, TObject* sender, TObject* source, TPointF point, bool& accept);
  static void __TDragDropEvent(void* data, TObject* sender, TObject* source, TPointF point);

private:
  // Runs the routine with (Sender, Data, Point[, Accept]); the point as a record of the
  // routine's machine.
  void RunDragRoutine(TObject* sender, TObject* source, TPointF point, bool* accept);
};

namespace TQvEventDispatchers {
// Registers the adapters in the process-wide list, each replacing one registered earlier
// for the same event type.
void Register();
}  // namespace TQvEventDispatchers
