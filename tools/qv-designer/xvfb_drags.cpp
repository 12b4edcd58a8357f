// Real drags in the qv-designer window, through the X server (run it under `xvfb-run -a`): the
// pointer and keys are driven by the XTest extension, so Qt sees exactly what a user's mouse and
// keyboard give, a real QDrag included. On a form file: 1. TqvButton dragged from the palette onto
// the design surface; 2. its node dragged onto a panel's node in the structure tree; 3. Ctrl+S.
// The file on disk must then hold the button inside the panel.
// Exit 0 on success, 1 on a failure, 77 (skipped) without an X display or the XTest library.
#include "designertool.h"
#include "ide/designer/designer.h"
#include "ide/designer/views/designharness.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/designer/views/framepalette.h"
#include "ide/designer/views/framestructure.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittreeview.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSkip = 77;

using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);

struct TXTest {
  Display* Dpy = nullptr;
  void* Lib = nullptr;
  FakeMotion Motion = nullptr;
  FakeButton Button = nullptr;
  FakeKey Key = nullptr;

  ~TXTest() {
    if (Dpy) XCloseDisplay(Dpy);
    // The library stays loaded: leak reports then still name its frames.
  }
  bool Open() {
    Dpy = XOpenDisplay(nullptr);
    Lib = dlopen("libXtst.so.6", RTLD_NOW);
    void* lib = Lib;
    if (!Dpy || !lib) return false;
    Motion = reinterpret_cast<FakeMotion>(dlsym(lib, "XTestFakeMotionEvent"));
    Button = reinterpret_cast<FakeButton>(dlsym(lib, "XTestFakeButtonEvent"));
    Key = reinterpret_cast<FakeKey>(dlsym(lib, "XTestFakeKeyEvent"));
    return Motion && Button && Key;
  }
  // Ctrl held while `AKeySym` is pressed and released.
  void CtrlKey(KeySym AKeySym) {
    const unsigned ctrl = XKeysymToKeycode(Dpy, XK_Control_L), k = XKeysymToKeycode(Dpy, AKeySym);
    Key(Dpy, ctrl, True, 0);
    Key(Dpy, k, True, 40);
    Key(Dpy, k, False, 40);
    Key(Dpy, ctrl, False, 40);
    XFlush(Dpy);
  }
  // Press at A, move to B in steps (each after `stepMs`), release; queued in the server with their
  // delays, so they also reach a drag's own event loop.
  void Drag(QPoint A, QPoint B, int steps = 16, unsigned long stepMs = 30) {
    Motion(Dpy, -1, A.x(), A.y(), 0);
    Button(Dpy, 1, True, 60);
    for (int i = 1; i <= steps; ++i) {
      const QPoint p = A + (B - A) * i / steps;
      Motion(Dpy, -1, p.x(), p.y(), stepMs);
    }
    Button(Dpy, 1, False, 120);
    XFlush(Dpy);
  }
};

void Spin(int AMs) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < AMs) QTest::qWait(20);
}

int Fail(const char* what, const QString& text) {
  std::fprintf(stderr, "xvfb_drags: %s\n%s\n", what, qPrintable(text));
  return 1;
}

QPoint ScreenPoint(TControl* AControl, QPointF ALocal) { return AControl->LocalToScreen(ALocal).toPoint(); }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "xvfb_drags: no X display (run under xvfb-run -a); skipped\n");
    return kSkip;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  // No GL: the designer paints with QPainter, and the GL driver a display server loads for GLX
  // is unloaded at exit with allocations the leak checker can no longer name.
  qputenv("QT_XCB_GL_INTEGRATION", "none");
  QvApplication app(argc, argv);
  MainQueue::SetMainThread();
  TXTest x;
  if (!x.Open()) {
    std::fprintf(stderr, "xvfb_drags: the XTest extension is not there; skipped\n");
    return kSkip;
  }
  int rc = 0;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("FrmDrags.dfm"));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return Fail("cannot write the form file", file);
    f.write("object FrmDrags: TFrmDrags\r\n  Caption = 'Drags'\r\n  ClientHeight = 480\r\n  ClientWidth = 640\r\nend\r\n");
  }
  {
    TDesignerTool tool;
    QString error;
    if (!tool.Open(file, error)) return Fail("the form file did not open", error);
    TIDEDesignHarness& h = *tool.Harness();
    TForm* window = h.Window();
    window->SetBounds(0, 0, 1280, 800);
    window->Show();
    if (!QTest::qWaitForWindowExposed(window->Peer()->windowHandle(), 5000)) return Fail("the window never showed", {});
    Spin(300);

    // 1. Palette to surface.
    TFramePalette* palette = h.Palette();
    const int index = int(palette->ListedClassNames().indexOf(QStringLiteral("TqvButton")));
    if (index < 0) return Fail("TqvButton is not in the palette", palette->ListedClassNames().join(','));
    const QPoint from = ScreenPoint(palette->List(), palette->List()->ItemRect(index).center());
    TLayout* surface = h.Designer()->Surface();
    const QPoint to = ScreenPoint(surface, QPointF(60, 60));
    x.Drag(from, to);
    Spin(2500);
    QString text = h.SavedText();
    if (!text.contains(QStringLiteral("object qvButton1: TqvButton"))) rc = Fail("the palette drag placed nothing", text);

    // 2. Structure node onto a panel's node.
    if (rc == 0) {
      h.DesignBeforeEdit();
      TControl* panel = h.Designer()->PlaceControl(QStringLiteral("TQvPanel"), {300, 300});
      h.DesignerChanged();
      TControl* button = dynamic_cast<TControl*>(h.Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1")));
      TFrameStructure* tree = h.Structure();
      TKitTreeNode* src = tree->FindNode(button);
      TKitTreeNode* dst = tree->FindNode(panel);
      if (!src || !dst) return Fail("the tree lacks the nodes", tree->Outline());
      Spin(200);
      const QPoint a = ScreenPoint(tree->Tree(), tree->Tree()->NodeRect(src).center());
      const QPoint b = ScreenPoint(tree->Tree(), tree->Tree()->NodeRect(dst).center());
      x.Drag(a, b);
      Spin(2000);
      text = h.SavedText();
      if (!text.contains(QStringLiteral("    object qvButton1: TqvButton")))
        rc = Fail("the structure drag did not move the button into the panel", text + tree->Outline());
    }

    // 3. Ctrl+S writes the file (the pointer is over the window, which then has the keyboard).
    if (rc == 0) {
      x.CtrlKey(XK_s);
      Spin(1500);
      QFile f(file);
      const QString disk = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
      if (!disk.contains(QStringLiteral("object FrmDrags: TFrmDrags")) ||
          !disk.contains(QStringLiteral("    object qvButton1: TqvButton")))
        rc = Fail("Ctrl+S did not write the design into the file", disk);
    }
    window->Hide();
  }
  if (rc == 0) std::printf("xvfb_drags: palette drag and structure drag saved by Ctrl+S\n");
  return rc;
}
