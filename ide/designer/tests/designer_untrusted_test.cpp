// Form text naming addresses loads in design state: nothing it names is fetched.
#include "designer_fixture.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {

// Counts the requests that reach it on the local machine. It is fully listening when the
// constructor returns, so a count of 0 means nothing was asked for and not that the server was
// late.
class LoopbackServer {
public:
  LoopbackServer() {
    // The pattern takes any path and the answer is a success, so each GET is counted whatever
    // number stands at the end of its address.
    FServer.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++Requests;
      res.set_content("x", "text/plain");
    });
    // The system picks a free port, so tests running side by side do not collide. Binding before
    // the thread starts fixes Port before anyone reads it.
    Port = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
    while (!FServer.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() {
    // Stopping ends the blocking listen call in the thread. Joining first would wait forever.
    FServer.stop();
    FThread.join();
  }
  // The handler raises this on a server thread while the test reads it on its own, hence the
  // atomic.
  std::atomic<int> Requests{0};
  int Port = 0;

private:
  httplib::Server FServer;
  std::thread FThread;
};

TEST_F(DesignerTest, AddressesInFormTextAreNeverFetched) {
  LoopbackServer server;
  ASSERT_GT(server.Port, 0);
  const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server.Port);
  QString text = "object Form1: TForm1\r\n  Caption = 'Form1'\r\n  ClientHeight = 240\r\n  ClientWidth = 360\r\n";
  const char* blocks[][2] = {
      {"TQvWebBrowser", "URL"},         {"TQVProWebBrowser", "URL"},   {"TQvImage", "Bitmap.URL"},
      {"TQvAnimatedImage", "FileName"}, {"TQvHTMLText", "HTMLText"},   {"TQvProImage", "ImageURL"},
      {"TImage", "MultiResBitmap.URL"}, {"TQvQRCodeGenerator", "Text"}, {"TQvMemo", "Lines.URL"},
  };
  int n = 0;
  for (const auto& b : blocks) {
    ++n;
    text += QStringLiteral("  object C%1: %2\r\n    %3 = '%4'\r\n  end\r\n")
                .arg(QString::number(n), QString::fromUtf8(b[0]), QString::fromUtf8(b[1]), url + QString::number(n));
  }
  text += "  object Timer1: TTimer\r\n    Enabled = True\r\n    Interval = 1\r\n  end\r\nend\r\n";
  SetDesign(text);
  Load();
  const QString saved = Save();
  // The address must survive as plain text. Without this check the test would also pass if the
  // load had simply dropped the property.
  EXPECT_TRUE(saved.contains(url + "1'")) << saved.toStdString();
  QElapsedTimer t;
  // A fetch may start only from the event loop, so the loop runs for 300 ms before the count is
  // read.
  t.start();
  while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(server.Requests.load(), 0);
  for (int i = 0; i < Designer->EditForm()->ComponentCount(); ++i)
    EXPECT_TRUE(Designer->EditForm()->Components(i)->IsDesigning());
}

}  // namespace
