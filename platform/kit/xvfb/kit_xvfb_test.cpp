// The kit on a real X display (run under `xvfb-run -a`): the pointer is driven through the X
// server by the XTest extension, so the controls get exactly what a user's mouse gives, and what
// the controls show is read back from the screen. A tree drop refused by OnBeforeDropNode leaves
// the tree unchanged; a web page served by a 127.0.0.1 server the test starts loads and is seen
// on the screen. Exit 77 (skipped) without an X display or the XTest library.
#include "platform/kit/kittreeview.h"
#include "platform/kit/web/webbrowser.h"
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int kSkip = 77;

using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);

// The X server's pointer, moved and pressed as a user's mouse does.
struct TXPointer {
  Display* Dpy = nullptr;
  FakeMotion Motion = nullptr;
  FakeButton Button = nullptr;
  ~TXPointer() {
    if (Dpy) XCloseDisplay(Dpy);
  }
  bool Open() {
    Dpy = XOpenDisplay(nullptr);
    void* lib = dlopen("libXtst.so.6", RTLD_NOW);  // stays loaded: leak reports still name it
    if (!Dpy || !lib) return false;
    Motion = reinterpret_cast<FakeMotion>(dlsym(lib, "XTestFakeMotionEvent"));
    Button = reinterpret_cast<FakeButton>(dlsym(lib, "XTestFakeButtonEvent"));
    return Motion && Button;
  }
  // Press at A, move to B in steps, release; queued in the server with their delays.
  void Drag(QPoint A, QPoint B, int steps = 12, unsigned long stepMs = 30) {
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

TXPointer* gPointer = nullptr;

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void Spin(int ms) { WaitFor([] { return false; }, ms); }

bool ShowWindow(TForm& form) {
  form.Show();
  QWidget* w = form.Peer()->window();
  return WaitFor([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }, 5000);
}

// What the X server shows at a screen point.
QRgb ScreenPixel(QPoint p) {
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, p.x(), p.y(), 1, 1).toImage();
  return shot.isNull() ? 0 : shot.pixel(0, 0) | 0xFF000000u;
}

QStringList Shape(TKitTreeView* t) {
  QStringList out;
  std::function<void(TKitTreeNode*, int)> walk = [&](TKitTreeNode* n, int depth) {
    out << QString(depth, QLatin1Char('-')) + n->Text();
    for (int i = 0; i < n->Count(); ++i) walk(n->Items(i), depth + 1);
  };
  for (int i = 0; i < t->NodeCount(); ++i) walk(t->Nodes(i), 0);
  return out;
}

struct TDropLog {
  bool Allow = false;
  int Asked = 0;
  QString Source, Dest;
  static void Ask(void* d, TObject*, TKitTreeNode* s, TKitTreeNode* t, bool& can) {
    auto* l = static_cast<TDropLog*>(d);
    ++l->Asked;
    l->Source = s ? s->Text() : QString();
    l->Dest = t ? t->Text() : QString();
    can = l->Allow;
  }
};

TEST(KitOnXDisplay, TreeDropRefusedByARealDragChangesNothing) {
  TForm form;
  form.SetBounds(40, 40, 320, 300);
  auto* t = new TKitTreeView(&form);
  t->SetParent(&form);
  t->SetBounds(10, 10, 250, 240);
  TKitTreeNode* a = t->AddNode(nullptr, QStringLiteral("A"));
  t->AddNode(a, QStringLiteral("A1"));
  t->AddNode(nullptr, QStringLiteral("B"));
  t->AddNode(nullptr, QStringLiteral("C"));
  a->Expand();
  t->SetDragDropMode(TKitDragDropMode::ddmMove);
  TDropLog log;
  static_cast<TMethod&>(t->OnBeforeDropNode) =
      TEventOf<TObject*, TKitTreeNode*, TKitTreeNode*, bool&>::Make(&log, &TDropLog::Ask);
  ASSERT_TRUE(ShowWindow(form));
  Spin(200);
  const QStringList before = Shape(t);
  auto at = [t](int index) {
    const QRectF r = t->NodeRect(t->Nodes(index));
    return t->LocalToScreen(QPointF(60, r.center().y())).toPoint();
  };
  gPointer->Drag(at(2), at(1));  // C onto B
  ASSERT_TRUE(WaitFor([&] { return log.Asked > 0; }, 5000));
  Spin(300);
  EXPECT_EQ(log.Asked, 1);
  EXPECT_EQ(log.Source, QStringLiteral("C"));
  EXPECT_EQ(log.Dest, QStringLiteral("B"));
  EXPECT_EQ(Shape(t), before);
  log.Allow = true;
  gPointer->Drag(at(2), at(1));
  ASSERT_TRUE(WaitFor([&] { return log.Asked > 1; }, 5000));
  Spin(300);
  EXPECT_EQ(Shape(t), (QStringList{"A", "-A1", "B", "-C"}));
}

struct TLoadLog {
  int Finished = 0;
  static void Finish(void* d, TObject*) { ++static_cast<TLoadLog*>(d)->Finished; }
};

TEST(KitOnXDisplay, PageFromATestServerShowsOnTheScreen) {
  httplib::Server server;
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><head><title>On screen</title></head>"
                    "<body style='margin:0;background:#12a4e0'></body></html>",
                    "text/html");
  });
  server.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  struct TStop {
    httplib::Server& S;
    std::thread& T;
    ~TStop() {
      S.stop();
      T.join();
    }
  } stop{server, thread};

  TForm form;
  form.SetBounds(60, 60, 400, 300);
  auto* b = new TKitWebBrowser(&form);
  b->SetParent(&form);
  b->SetBounds(0, 0, 400, 300);
  TLoadLog log;
  static_cast<TMethod&>(b->OnDidFinishLoad) = TEventOf<TObject*>::Make(&log, &TLoadLog::Finish);
  ASSERT_TRUE(ShowWindow(form));
  b->Navigate(QStringLiteral("http://127.0.0.1:%1/").arg(port));
  ASSERT_TRUE(WaitFor([&] { return log.Finished > 0; }));
  QString title;
  bool done = false;
  b->EvaluateJavaScript(QStringLiteral("document.title"), [&](const QVariant& v) {
    title = v.toString();
    done = true;
  });
  ASSERT_TRUE(WaitFor([&] { return done; }));
  EXPECT_EQ(title, QStringLiteral("On screen"));
  const QPoint centre = b->LocalToScreen(QPointF(200, 150)).toPoint();
  QRgb seen = 0;
  EXPECT_TRUE(WaitFor([&] { return (seen = ScreenPixel(centre)) == 0xFF12A4E0u; }, 10000))
      << "the screen shows " << std::hex << seen;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "kit xvfb tests: no X display (run under xvfb-run -a); skipped\n");
    return kSkip;
  }
  TXPointer pointer;
  if (!pointer.Open()) {
    std::fprintf(stderr, "kit xvfb tests: the XTest extension is not there; skipped\n");
    return kSkip;
  }
  gPointer = &pointer;
  qputenv("QT_QPA_PLATFORM", "xcb");
  // No GL: the page is composed in software and drawn into the window. The GL driver a display
  // server loads for GLX is unloaded at exit with allocations the leak checker can no longer name.
  // (Set QT_XCB_GL_INTEGRATION to run with GL.)
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    qputenv("QT_QUICK_BACKEND", "software");
  }
  QTemporaryDir data, config;
  qputenv("QUORVEL_DATA_DIR", data.path().toLocal8Bit());
  qputenv("QUORVEL_CONFIG_DIR", config.path().toLocal8Bit());
  QvPrepareWebAndMedia();
  int rc = 1;
  {
    int qargc = 1;
    char name[] = "kitxvfbtests";
    char* qargv[] = {name, nullptr};
    QvApplication app(qargc, qargv);
    MainQueue::SetMainThread();
    rc = RUN_ALL_TESTS();
  }
  return rc;
}

// The web engine's own code trips a sized-delete check that is not ours, and the engine, fontconfig
// and the desktop session libraries Qt loads on X keep allocations until exit. Exactly those are
// switched off for this program; everything else stays checked. Plain builds ignore these hooks.
extern "C" {
__attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore\nleak:libfontconfig\nleak:libdbus-1.so\n";
}
}
