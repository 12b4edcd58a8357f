// One real drag on a real X display (run under xvfb-run): the palette's drag goes through Qt's
// own drag loop, fed with mouse events, and its drop reaches the design surface through Qt's
// drag-and-drop events. Exit code 0 when the button was placed where it was dropped.
#include "ide/designer/componentcatalog.h"
#include "ide/designer/designer.h"
#include "ide/designer/views/designinput.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/model/commands.h"
#include "ide/model/document.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

// Returns 1 when no TqvButton ends up selected and 2 when one is selected off the expected spot,
// so the exit code tells the two failures apart.
int main(int argc, char** argv) {
  QvApplication app(argc, argv);
  MainQueue::SetMainThread();
  TIDEComponentCatalog catalog;
  catalog.RegisterDefaults();
  TIDEDocument doc;
  doc.Name = "Form1";
  doc.Kind = ukForm;
  doc.ContentDes().SetText(FormDesignTemplate("Form1"));
  int rc = 1;
  {
    TForm host(nullptr);
    host.SetBounds(0, 0, 800, 600);
    TIDEDesigner designer(nullptr);
    designer.SetCatalog(&catalog);
    auto* frame = new TFrameDesigner(&host);
    frame->SetParent(&host);
    frame->SetAlign(TAlignLayout::Client);
    host.Show();
    frame->Bind(&designer, &catalog);
    designer.LoadFromDocument(&doc);
    frame->Bind(&designer, &catalog);
    TLayout source(nullptr);
    source.SetParent(&host);
    source.SetBounds(700, 500, 20, 20);
    source.SetTagString("TqvButton");
    // Lets the shown window settle before its coordinates are read for the drop point.
    for (int i = 0; i < 20; ++i) app.processEvents();
    TLayout* s = designer.Surface();
    const QPoint target =
        frame->Canvas()->LocalToScreen(QPointF(s->Position()->X() + 60, s->Position()->Y() + 70)).toPoint();
    QWindow* window = host.Peer()->window()->windowHandle();
    // Events are posted, not sent, so they wait in the queue for the drag's loop to take them. A
    // move names no changed button and reports the left one only as held.
    auto post = [window](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
      QCoreApplication::postEvent(window, new QMouseEvent(type, QPointF(window->mapFromGlobal(global)), QPointF(global),
                                                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                                                          buttons, Qt::NoModifier));
    };
    int step = 0;
    QTimer timer;
    timer.setInterval(50);
    // Steps 1 to 6 approach diagonally, from (-5, -5) off the target to the target itself; from
    // step 7 on, each tick posts a release until the timer is stopped.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      ++step;
      if (step <= 6)
        post(QEvent::MouseMove, target + QPoint(step - 6, step - 6), Qt::LeftButton);
      else
        post(QEvent::MouseButtonRelease, target, Qt::NoButton);
    });
    timer.start();
    // The timer must already be running here: the call returns only once the drag has ended, and
    // the timer's events are what end it.
    RunDesignDrag(&source, QImage());
    timer.stop();
    for (int i = 0; i < 20; ++i) app.processEvents();
    TControl* b = designer.Selected();
    if (b && b->ClassName() == "TqvButton") {
      std::printf("placed %s at %g, %g\n", qPrintable(b->Name()), b->Position()->X(), b->Position()->Y());
      // 60 / 8 = 7.5 goes up to 8 cells, 64; 70 / 8 = 8.75 goes up to 9 cells, 72.
      rc = (b->Position()->X() == 64 && b->Position()->Y() == 72) ? 0 : 2;  // (60, 70) on the 8-px grid
    } else {
      std::printf("nothing placed\n");
    }
    // Takes the stack-held source off the form before both are destroyed at the end of the block.
    source.SetParent(nullptr);
  }
  return rc;
}
