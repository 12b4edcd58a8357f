// A loaded Form1 in a designer bound to a design frame on a shown offscreen form; mouse input
// goes as real Qt mouse events to the widgets under canvas points, and the frame's events are
// counted.
#pragma once

#include "ide/designer/tests/designer_fixture.h"
#include "ide/designer/views/designinput.h"
#include "ide/designer/views/framedesigner.h"
#include "platform/ui/edits.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

class FrameDesignerTest : public DesignerTest {
protected:
  FrameDesignerTest() {
    SetDesign(FormDesignTemplate("Form1"));
    Load();
    FrameHost->SetBounds(0, 0, 900, 700);
    Frame = new TFrameDesigner(FrameHost.get());
    Frame->SetParent(FrameHost.get());
    Frame->SetAlign(TAlignLayout::Client);
    Count(Frame->OnChanged, Changes);
    Count(Frame->OnSelectionChanged, SelectionChanges);
    Count(Frame->OnBeforeEdit, BeforeEdits);
    Count(Frame->OnDelete, Deletes);
    Count(Frame->OnDefaultEvent, DefaultEvents);
    FrameHost->Show();
    Frame->Bind(Designer.get(), &Catalog);
  }
  ~FrameDesignerTest() override {
    FrameHost.reset();
    Designer.reset();
  }

  static void Count(TNotifyEvent& AEvent, int& ACounter) {
    AEvent = TNotifyEvent::Make(&ACounter, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  }

  TControl* Place(const char* cls, float x, float y) {
    TControl* c = Designer->PlaceControl(QString::fromLatin1(cls), {x, y});
    EXPECT_TRUE(c) << cls;
    Frame->HookControls();
    return c;
  }
  // A surface point as a canvas point.
  QPointF OnCanvas(QPointF ASurfacePoint) const {
    TLayout* s = Designer->Surface();
    return ASurfacePoint + QPointF(s->Position()->X(), s->Position()->Y());
  }
  // The widget under a canvas point and the point in its coordinates.
  QWidget* WidgetAt(QPointF ACanvasPoint, QPoint& ALocal) const {
    const QPoint global = Frame->Canvas()->LocalToScreen(ACanvasPoint).toPoint();
    QWidget* win = FrameHost->Peer()->window();
    QWidget* w = win->childAt(win->mapFromGlobal(global));
    if (!w) w = win;
    ALocal = w->mapFromGlobal(global);
    return w;
  }
  void Press(QPointF ASurfacePoint, Qt::KeyboardModifiers AMods = Qt::NoModifier, Qt::MouseButton AButton = Qt::LeftButton) {
    QPoint l;
    FPressed = WidgetAt(OnCanvas(ASurfacePoint), l);
    QTest::mousePress(FPressed, AButton, AMods, l);
  }
  // Moves and releases go to the pressed widget, as Qt's implicit grab does.
  void MoveTo(QPointF ASurfacePoint) {
    QPoint l;
    if (!FPressed) FPressed = WidgetAt(OnCanvas(ASurfacePoint), l);
    const QPoint global = Frame->Canvas()->LocalToScreen(OnCanvas(ASurfacePoint)).toPoint();
    QMouseEvent e(QEvent::MouseMove, QPointF(FPressed->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FPressed, &e);
  }
  void Release(QPointF ASurfacePoint, Qt::KeyboardModifiers AMods = Qt::NoModifier, Qt::MouseButton AButton = Qt::LeftButton) {
    QPoint l;
    if (!FPressed) FPressed = WidgetAt(OnCanvas(ASurfacePoint), l);
    const QPoint global = Frame->Canvas()->LocalToScreen(OnCanvas(ASurfacePoint)).toPoint();
    QTest::mouseRelease(FPressed, AButton, AMods, FPressed->mapFromGlobal(global));
  }
  void Click(QPointF ASurfacePoint, Qt::KeyboardModifiers AMods = Qt::NoModifier) {
    Press(ASurfacePoint, AMods);
    Release(ASurfacePoint, AMods);
  }
  void Drag(QPointF AFrom, QPointF ATo, int ASteps = 4) {
    Press(AFrom);
    for (int i = 1; i <= ASteps; ++i) MoveTo(AFrom + (ATo - AFrom) * (double(i) / ASteps));
    Release(ATo);
  }
  // Sends a key to the design keyboard; true when it was consumed.
  bool Key(quint16 AKey, TShiftState AShift = TShiftState()) {
    quint16 k = AKey;
    QChar ch(0);
    Frame->DesignKeyDown(Frame, k, ch, AShift);
    return k == 0;
  }
  int VisibleHandles() const {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += Frame->HandleAt(i)->Visible();
    return n;
  }
  QString Status() const { return Frame->StatusLabel()->Text(); }
  QRectF Box(TControl* c) const { return c->BoundsRect(); }

  std::unique_ptr<TForm> FrameHost = std::make_unique<TForm>(nullptr);
  TFrameDesigner* Frame = nullptr;
  // Qt's grab ends with the widget; later events then go to the widget under the pointer.
  QPointer<QWidget> FPressed;
  int Changes = 0, SelectionChanges = 0, BeforeEdits = 0, Deletes = 0, DefaultEvents = 0;
};

inline TShiftState Shift(std::initializer_list<TShiftStateFlag> flags) {
  TShiftState s;
  for (TShiftStateFlag f : flags) s.Include(f);
  return s;
}
