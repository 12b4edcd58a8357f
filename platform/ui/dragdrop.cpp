#include "platform/ui/dragdrop.h"

#include "platform/component/weakref.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {

struct TDragState {
  TWeakRef<TObject> SourceRef;
  TWeakRef<TControl> Target;
  bool Accepted = false, Ended = false, Dropped = false;
  QLabel* Image = nullptr;
};

TDragState* gDrag = nullptr;

// The control under a screen point: the top-most visible form's control there.
TControl* ControlAt(QPointF global, const TControl* skip) {
  QWidget* window = QApplication::topLevelAt(global.toPoint());
  if (!window) return nullptr;
  TScreen* screen = ExistingScreen();
  if (!screen) return nullptr;
  for (int i = 0; i < screen->FormCount(); ++i) {
    TForm* form = screen->Forms(i);
    if (form->Peer() != window || !form->Visible()) continue;
    const QPointF local = form->ScreenToLocal(global);
    if (TControl* c = form->ObjectAtPoint(local, skip)) return c;
    return form;
  }
  return nullptr;
}

TPointF LocalPoint(TControl* c, QPointF global) { return TPointF::FromQt(c->ScreenToLocal(global)); }

// Tells the control the pointer was over that it left; handlers may free anything.
void Leave(TWeakRef<TControl>& target) {
  TControl* c = target.Get();
  target = nullptr;
  if (c) c->DragLeave();
}

void Over(QPointF global) {
  TDragState& d = *gDrag;
  if (d.Image) d.Image->move(global.toPoint() + QPoint(12, 12));
  d.Accepted = false;
  TObject* source = d.SourceRef.Get();
  if (!source) return;
  TWeakRef<TControl> next(ControlAt(global, dynamic_cast<TControl*>(source)));
  if (next.Get() != d.Target.Get()) {
    Leave(d.Target);
    source = d.SourceRef.Get();
    if (!source || !next.Get()) return;
    d.Target = next.Get();
    next.Get()->DragEnter(source, LocalPoint(next.Get(), global));
    source = d.SourceRef.Get();
    if (!source) return;
  }
  TControl* target = d.Target.Get();
  if (!target) return;
  bool accept = false;
  target->OnDragOver.Invoke(target, source, LocalPoint(target, global), accept);
  // The handler may have freed the target.
  d.Accepted = accept && d.Target.Get();
}

void Drop(QPointF global) {
  TDragState& d = *gDrag;
  Over(global);
  d.Ended = true;
  TControl* target = d.Target.Get();
  TObject* source = d.SourceRef.Get();
  if (!target || !source || !d.Accepted) return;
  d.Dropped = true;
  target->OnDragDrop.Invoke(target, source, LocalPoint(target, global));
}

// Takes the pointer and the keys while the drag runs.
class TDragFilter : public QObject {
public:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (!gDrag || gDrag->Ended) return false;
    // Mouse events are taken where a widget gets them: the window passes them on first, and
    // keeps its own account of the pressed button (a release taken from the window itself would
    // leave the pressed widget holding the pointer afterwards).
    if (dynamic_cast<QMouseEvent*>(e) && !receiver->isWidgetType()) return false;
    try {
      switch (e->type()) {
        case QEvent::MouseMove:
          Over(static_cast<QMouseEvent*>(e)->globalPosition());
          return true;
        case QEvent::MouseButtonRelease: {
          auto* m = static_cast<QMouseEvent*>(e);
          if (m->button() == Qt::LeftButton) Drop(m->globalPosition());
          return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
          return true;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
          if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && e->type() == QEvent::KeyPress) gDrag->Ended = true;
          return true;
        default:
          return false;
      }
    } catch (...) {
      // A handler's error ends the drag, reported as any event handler's.
      gDrag->Ended = true;
      Application()->HandleException(nullptr, std::current_exception());
      return true;
    }
  }
};

}  // namespace

namespace InternalDrag {

bool Run(TObject* source, const QImage& image) {
  if (!source) throw EInvalidOperation(QStringLiteral("A drag needs a source"));
  if (gDrag) throw EInvalidOperation(QStringLiteral("A drag is running already"));
  TDragState state;
  state.SourceRef = source;
  TWeakRef<TControl> sourceControl(dynamic_cast<TControl*>(source));
  TDragFilter filter;
  struct TReset {
    TDragState& State;
    TDragFilter& Filter;
    ~TReset() {
      qApp->removeEventFilter(&Filter);
      delete State.Image;
      QApplication::restoreOverrideCursor();
      gDrag = nullptr;
    }
  } reset{state, filter};
  gDrag = &state;
  QApplication::setOverrideCursor(Qt::DragMoveCursor);
  if (!image.isNull()) {
    state.Image = new QLabel;
    state.Image->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    state.Image->setAttribute(Qt::WA_TransparentForMouseEvents);
    state.Image->setAttribute(Qt::WA_ShowWithoutActivating);
    state.Image->setPixmap(QPixmap::fromImage(image));
    state.Image->resize(image.size());
    state.Image->move(QCursor::pos() + QPoint(12, 12));
    state.Image->show();
  }
  qApp->installEventFilter(&filter);
  TApplication* app = Application();
  while (!state.Ended && !app->Terminated()) {
    if (!state.SourceRef.Get()) {  // the source is gone
      state.Ended = true;
      state.Dropped = false;
      break;
    }
    app->HandleMessage();
  }
  const bool dropped = state.Dropped;
  // However it ended, the control last under the pointer hears that the drag left it.
  try {
    Leave(state.Target);
  } catch (...) {
    app->HandleException(nullptr, std::current_exception());
  }
  if (TControl* c = sourceControl.Get()) c->OnDragEnd.Invoke(c);
  return dropped;
}

TObject* Source() { return gDrag ? gDrag->SourceRef.Get() : nullptr; }
TControl* Target() { return gDrag ? gDrag->Target.Get() : nullptr; }
bool Accepted() { return gDrag && gDrag->Accepted && gDrag->Target.Get(); }

}  // namespace InternalDrag
