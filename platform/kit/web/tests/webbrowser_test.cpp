/*
 * Drives the web browser controls with the real engine against local files and small servers on
 * the loopback address. Loads run in the background, so a test binds a TEvents to its browser,
 * starts a navigation and lets WaitFor run the Qt event loop until a counter has moved; Spin gives
 * an unwanted event time to show up. Evaluate then asks the page itself, mostly for its title,
 * which the pages' scripts also use to report what happened. The servers answer on threads of
 * their own and share only atomic counters with the test.
 */
#include "platform/kit/web/webbrowser.h"
#include "platform/kit/web/webclasses.h"
#include "platform/kit/web/webstart.h"
#include "platform/os/shellopen.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/formtext.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <unistd.h>

#include <functional>
#include <atomic>
#include <thread>

// Holds the sandbox variable as it was before the start function ran, which is the only way to
// tell what that function changed.
extern QByteArray gSandboxBefore;

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Runs the event loop on the calling thread until `done` holds. The condition is tested before the
// clock, so one that comes true in the last round still counts. `done` may itself wait, as
// Evaluate does inside some conditions, and the call can then last longer than `ms`.
bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // processEvents returns at once when nothing is pending, so without this pause the loop would
    // keep a processor busy.
    QThread::msleep(2);
  }
  return true;
}

// Runs the event loop for the full time. It serves checks that something does not happen, where
// there is no event to wait for.
void Spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
}

// Children of this process whose command is the web engine's helper.
int EngineProcesses() {
  int n = 0;
  const QString me = QString::number(::getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process may end between the listing and the open, and some folders here are no processes;
    // both are skipped.
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString line = QString::fromLatin1(stat.readAll());
    // The command stands in parentheses and may itself hold spaces or a ')', so the fields are
    // split only after the last one. For "812 (QtWebEngineProc) S 800 ..." that leaves "S" and
    // "800", the second being the parent's id.
    const qsizetype close = line.lastIndexOf(u')');
    const QStringList rest = line.mid(close + 2).split(u' ');
    if (rest.size() > 1 && rest[1] == me && line.contains(QStringLiteral("QtWebEngine"))) ++n;
  }
  return n;
}

// What the events of a browser reported.
struct TEvents {
  int Started = 0, Finished = 0, Failed = 0, Completed = 0;
  QStringList Asked;  // OnBeforeNavigate URLs
  QString CancelContaining;
  bool LastSuccess = false;
  static void Start(void* d, TObject*) { ++static_cast<TEvents*>(d)->Started; }
  static void Finish(void* d, TObject*) { ++static_cast<TEvents*>(d)->Finished; }
  static void Fail(void* d, TObject*) { ++static_cast<TEvents*>(d)->Failed; }
  static void Before(void* d, TObject*, QString url, bool& cancel) {
    auto* e = static_cast<TEvents*>(d);
    e->Asked << url;
    // The empty test is needed, because each URL contains the empty string and a default TEvents
    // would cancel all navigations.
    if (!e->CancelContaining.isEmpty() && url.contains(e->CancelContaining)) cancel = true;
  }
  static void Complete(void* d, TObject*, QString, bool ok, qint32) {
    auto* e = static_cast<TEvents*>(d);
    ++e->Completed;
    e->LastSuccess = ok;
  }
  // Hands the browser this object's address, so a bound TEvents has to stay in place while events
  // can arrive.
  void Bind(TKitWebBrowser& b) {
    static_cast<TMethod&>(b.OnDidStartLoad) = TEventOf<TObject*>::Make(this, &Start);
    static_cast<TMethod&>(b.OnDidFinishLoad) = TEventOf<TObject*>::Make(this, &Finish);
    static_cast<TMethod&>(b.OnDidFailLoadWithError) = TEventOf<TObject*>::Make(this, &Fail);
    static_cast<TMethod&>(b.OnBeforeNavigate) = TEventOf<TObject*, QString, bool&>::Make(this, &Before);
    static_cast<TMethod&>(b.OnNavigateComplete) = TEventOf<TObject*, QString, bool, qint32>::Make(this, &Complete);
  }
};

// Turns the engine's later answer into a plain return value by running the event loop until the
// callback has come. A timeout is recorded as a failure and gives an empty text. Scripts run only
// for their effect end in "; 1", so that their result is a simple value.
QString Evaluate(TWebBrowser& b, const QString& script) {
  QString result;
  bool done = false;
  b.EvaluateJavaScript(script, [&](const QVariant& v) {
    result = v.toString();
    done = true;
  });
  EXPECT_TRUE(WaitFor([&] { return done; })) << script.toStdString();
  return result;
}

// The file is closed when `f` goes out of scope, so the text is written out before the caller gets
// the path to navigate to.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  return path;
}

// A page server on 127.0.0.1 for one test.
class TTestServer {
public:
  // The routes are set before the thread starts, so the server's table does not change while it is
  // in use.
  TTestServer() {
    FServer.Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><head><title>Served page</title></head><body>ok</body></html>", "text/html");
    });
    FServer.Get("/geo", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><head><title>geo</title><script>"
                      "navigator.geolocation.getCurrentPosition(function(){document.title='geo:ok';},"
                      "function(e){document.title='geo:'+e.code;});"
                      "</script></head><body></body></html>",
                      "text/html");
    });
    FServer.Get("/download", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Disposition", "attachment; filename=\"tool.sh\"");
      res.set_content("echo hi\n", "application/octet-stream");
    });
    FServer.Get("/open", [this](const httplib::Request&, httplib::Response& res) {
      ++Hits;
      // Lets a page from another origin read the answer. If the fetch of a local page still fails,
      // the cause is the browser's rule for local pages and not a missing header.
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_content("reached", "text/plain");
    });
    FServer.set_keep_alive_max_count(1);  // no idle connection holds the stop up
    // Binding happens on this thread, so the port is known and connections can already queue
    // before the listening thread gets going.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
  }
  ~TTestServer() {
    // Stopping comes first: it makes listen_after_bind return, and the join would otherwise wait
    // for ever.
    FServer.stop();
    FThread.join();
  }
  // Raised on the server's threads and read by the test, hence atomic.
  std::atomic<int> Hits{0};
  QString Url(const char* path = "/") const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(QLatin1String(path)); }

private:
  httplib::Server FServer;
  int FPort = 0;
  std::thread FThread;
};

// A self-signed certificate for 127.0.0.1 (no browser trusts it).
bool MakeSelfSigned(const QString& certPath, const QString& keyPath) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* x = X509_new();
  bool ok = key && x;
  if (ok) {
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Valid from now for 3600 seconds, so the date is no reason to refuse it.
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name and the certificate is signed with its own key, which
    // is what makes it self-signed.
    X509_set_issuer_name(x, name);
    ok = X509_sign(x, key, EVP_sha256()) > 0;
  }
  if (ok) {
    FILE* c = std::fopen(certPath.toLocal8Bit().constData(), "wb");
    FILE* k = std::fopen(keyPath.toLocal8Bit().constData(), "wb");
    // Stops at the first step that fails, so nothing is written through a null file. The key is
    // stored without a passphrase, as the server gets only its path.
    ok = c && k && PEM_write_X509(c, x) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
  }
  // Both calls accept null, so they also cover a failed creation. The certificate keeps its own
  // reference to the key, so each of the two is freed here.
  X509_free(x);
  EVP_PKEY_free(key);
  return ok;
}

TEST(KitWebStart, SandboxOffOnlyForRootAndSharedContexts) {
  // Chromium does not start as root with its sandbox on. So for root an unset variable becomes
  // "1", while a value that was already there is kept.
  if (::geteuid() == 0)
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), gSandboxBefore.isEmpty() ? QByteArray("1") : gSandboxBefore);
  else
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), gSandboxBefore);  // never set for other users
  // Qt honours this attribute only if it is set before the application object exists, so finding
  // it set shows that the start function ran in time.
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
  EXPECT_FALSE(qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"));
  const QByteArray chosen = qgetenv("QT_MEDIA_BACKEND");
  QvPrepareWebAndMedia();  // a second call changes nothing that is set
  EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), chosen);
}

TEST(KitWebBrowser, CreatingAndFreeingUnusedStartsNoEngine) {
  // Compared with the count at the end, so helpers that were already running do not matter.
  const int before = EngineProcesses();
  EXPECT_TRUE(RegisterKitWebClasses().contains(QStringLiteral("TKitWebBrowser")));
  for (int i = 0; i < 20; ++i) {
    // Alternates between the plain browser and the kit's one.
    std::unique_ptr<TWebBrowser> b(i % 2 ? new TKitWebBrowser : new TWebBrowser);
    b->SetBounds(0, 0, 200, 100);
    // None of these calls may create an engine, as there is no history, page or cache to act on
    // yet.
    b->GoBack();
    b->Reload();
    b->ClearCache();
    EXPECT_FALSE(b->CanGoBack());
    EXPECT_FALSE(b->HasEngine());
  }
  // Gives a helper process that was wrongly started time to appear in /proc.
  Spin(200);
  EXPECT_EQ(EngineProcesses(), before);
  // A designer shows a placeholder: no engine.
  TKitWebBrowser designed;
  // Set before the URL and the showing, either of which would otherwise bring the engine up.
  designed.SetDesigning(true);
  designed.SetBounds(0, 0, 200, 100);
  designed.SetURL(QStringLiteral("http://127.0.0.1:9/"));
  designed.Peer()->show();
  Spin(100);
  EXPECT_FALSE(designed.HasEngine());
  const QImage shot = designed.MakeScreenshot();
  EXPECT_EQ(shot.pixel(100, 90), 0xFFFFFFFFu);
}

TEST(KitWebBrowser, LocalPageLoadsAndTitleEvaluates) {
  QTemporaryDir dir;
  const QString page = WriteFile(dir, QStringLiteral("a.html"), "<html><head><title>Kit page</title></head><body>hi</body></html>");
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.Navigate(page);
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  EXPECT_GE(ev.Started, 1);
  EXPECT_EQ(ev.Failed, 0);
  EXPECT_TRUE(ev.LastSuccess);
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("Kit page"));
  // A plain path was given, and the browser reports it as a file URL, so it is turned back before
  // comparing.
  EXPECT_EQ(QUrl(b.URL()).toLocalFile(), page);
  ASSERT_FALSE(ev.Asked.isEmpty());
}

TEST(KitWebBrowser, SettingTheUrlNavigatesOnce) {
  QTemporaryDir dir;
  const QString page = WriteFile(dir, QStringLiteral("u.html"), "<html><head><title>U</title></head></html>");
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.SetURL(page);
  EXPECT_FALSE(b.HasEngine());  // not before the event loop runs
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  b.SetURL(page);
  // The URL set one line above must not lead to a load of its own beside this one. Together with
  // the first page that makes two loads, and the Spin below gives a third one time to show.
  b.Navigate();  // the script pattern: set, then navigate
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 1; }));
  Spin(300);
  EXPECT_EQ(ev.Finished, 2);
  EXPECT_EQ(ev.Asked.size(), 2);
}

TEST(KitWebBrowser, FormTextUrlNavigatesAfterLoading) {
  QTemporaryDir dir;
  const QString page = WriteFile(dir, QStringLiteral("f.html"), "<html><head><title>F</title></head></html>");
  TKitWebBrowser source;
  source.SetName(QStringLiteral("Web1"));
  source.SetURL(page);  // no loop runs: nothing loads
  source.SetEnableCaching(false);
  TFormText ft;
  const QString text = ft.Write(&source);
  // Only the value that was changed to False is looked for; the URL is proved further down by
  // loading it.
  EXPECT_TRUE(text.contains(QStringLiteral("EnableCaching = False"))) << text.toStdString();
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  TFormText reader;
  reader.Read(text, &b);
  EXPECT_TRUE(reader.Errors.isEmpty());
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("F"));
  // Reading the text sets the URL along with the other properties, yet one navigation has to come
  // of it.
  EXPECT_EQ(ev.Asked.size(), 1);
}

TEST(KitWebBrowser, BlankTargetLoadsInTheSameView) {
  QTemporaryDir dir;
  WriteFile(dir, QStringLiteral("second.html"), "<html><head><title>Second</title></head></html>");
  const QString first = WriteFile(dir, QStringLiteral("first.html"),
                                  "<html><head><title>First</title></head><body>"
                                  "<a id='l' href='second.html' target='_blank'>next</a></body></html>");
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.Navigate(first);
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  Evaluate(b, QStringLiteral("document.getElementById('l').click(); 1"));
  // Both conditions are needed: the URL can change before the new page has finished, and the title
  // is read right after.
  ASSERT_TRUE(WaitFor([&] { return b.URL().endsWith(QStringLiteral("second.html")) && ev.Finished > 1; }));
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("Second"));
  // The link opened in the same view, so the first page lies behind it in the history.
  EXPECT_TRUE(b.CanGoBack());
}

TEST(KitWebBrowser, CancelInBeforeNavigateKeepsTheUrl) {
  QTemporaryDir dir;
  const QString first = WriteFile(dir, QStringLiteral("one.html"), "<html><head><title>One</title></head></html>");
  const QString second = WriteFile(dir, QStringLiteral("two.html"), "<html><head><title>Two</title></head></html>");
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.Navigate(first);
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  const QString url = b.URL();
  // Set only after the first page has loaded. From here on each URL that contains this text is
  // cancelled in OnBeforeNavigate.
  ev.CancelContaining = QStringLiteral("two.html");
  b.Navigate(second);
  // The test expects no finished load from a cancelled navigation, so it lets time pass instead of
  // waiting for a counter.
  Spin(500);
  Evaluate(b, QStringLiteral("location.href = 'two.html'; 1"));  // from the page too
  Spin(500);
  EXPECT_EQ(b.URL(), url);
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("One"));
  // One question for the call from the program and one for the page's own script.
  EXPECT_GE(ev.Asked.filter(QStringLiteral("two.html")).size(), 2);
}

TEST(KitWebBrowser, TestServerPageLoads) {
  TTestServer server;
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.Navigate(server.Url());
  ASSERT_TRUE(WaitFor([&] { return ev.Completed > 0; }));
  EXPECT_TRUE(ev.LastSuccess);
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("Served page"));
}

TEST(KitWebBrowser, LocalPagesCannotReachRemoteUrls) {
  TTestServer server;
  QTemporaryDir dir;
  const QByteArray url = server.Url("/open").toUtf8();
  // Tries two ways out, a picture and a fetch. The script turns the fetch's outcome into the
  // title: "got:" with the text, or "blocked".
  const QString page = WriteFile(dir, QStringLiteral("local.html"),
                                 "<html><head><title>local</title></head><body><img src='" + url + "?img'>"
                                 "<script>fetch('" + url + "?fetch').then(function(r){return r.text();})"
                                 ".then(function(t){document.title='got:'+t;},function(){document.title='blocked';});"
                                 "</script></body></html>");
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.Navigate(page);
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  QString title;
  // The page finishes before its fetch is settled, so the title is asked for until it is no longer
  // the initial "local".
  ASSERT_TRUE(WaitFor([&] {
    title = Evaluate(b, QStringLiteral("document.title"));
    return title != QStringLiteral("local");
  }, 20000));
  EXPECT_EQ(title, QStringLiteral("blocked"));
  // Not only was the answer withheld: neither request reached the server.
  EXPECT_EQ(server.Hits.load(), 0);
}

TEST(KitWebBrowser, GeolocationIsDenied) {
  TTestServer server;
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.SetBounds(0, 0, 300, 200);
  b.Peer()->show();  // permission prompts come to shown pages
  EXPECT_TRUE(b.HasEngine());
  b.Navigate(server.Url("/geo"));
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  QString title;
  ASSERT_TRUE(WaitFor([&] {
    title = Evaluate(b, QStringLiteral("document.title"));
    return title.startsWith(QStringLiteral("geo:"));
  }, 20000)) << b.Refusals().join(u'\n').toStdString() << " title " << title.toStdString();
  EXPECT_EQ(title, QStringLiteral("geo:1"));  // PERMISSION_DENIED
  EXPECT_EQ(b.Refusals().filter(QStringLiteral("permission")).size(), 1);
}

TEST(KitWebBrowser, DownloadsAreRefused) {
  TTestServer server;
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.Navigate(server.Url());
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  const QString url = b.URL();
  b.Navigate(server.Url("/download"));
  // A download starts no page, so the refusal itself is waited for. The list belongs to the
  // profile that browsers share, hence the filter on this URL.
  ASSERT_TRUE(WaitFor([&] { return !TWebBrowser::ProfileRefusals().filter(QStringLiteral("/download")).isEmpty(); }));
  Spin(200);
  // The refused download has to leave the page that was open in place, both its address and its
  // content.
  EXPECT_EQ(b.URL(), url);
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("Served page"));
}

TEST(KitWebBrowser, CertificateErrorsAreRefused) {
  QTemporaryDir dir;
  const QString cert = dir.filePath(QStringLiteral("cert.pem")), key = dir.filePath(QStringLiteral("key.pem"));
  ASSERT_TRUE(MakeSelfSigned(cert, key));
  httplib::SSLServer server(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
  ASSERT_TRUE(server.is_valid());
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><head><title>Secret</title></head></html>", "text/html");
  });
  server.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.Navigate(QStringLiteral("https://127.0.0.1:%1/").arg(port));
  // Kept in a variable and checked only after the join: a failing ASSERT returns at once, and
  // destroying a thread that was not joined ends the whole program.
  const bool done = WaitFor([&] { return ev.Completed > 0; });
  server.stop();
  thread.join();
  ASSERT_TRUE(done);
  EXPECT_FALSE(ev.LastSuccess);
  EXPECT_EQ(ev.Failed, 1);
  EXPECT_EQ(b.Refusals().filter(QStringLiteral("certificate error")).size(), 1);
  // Whatever the view shows after the refusal, it must not be the server's page.
  EXPECT_NE(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("Secret"));
}

TEST(KitWebBrowser, HtmlFromStringsAndSchemes) {
  std::vector<QUrl> opened;
  // Replaces the opener for the whole process, so that the mailto link starts no mail program. It
  // writes into the local vector, so it is taken out again at the end.
  ShellOpen::SetOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.LoadFromStrings(QStringLiteral("<html><head><title>From text</title></head></html>"), QStringLiteral("http://127.0.0.1/"));
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("From text"));
  const QString url = b.URL();
  // Three schemes, two outcomes: mailto goes to the opener, javascript and ftp are refused. That
  // gives one entry in `opened` and two refusals, and the page stays as it was.
  b.Navigate(QStringLiteral("mailto:someone@example.com"));
  b.Navigate(QStringLiteral("javascript:document.title='hacked'"));
  b.Navigate(QStringLiteral("ftp://127.0.0.1/x"));
  Spin(300);
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("From text"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(b.Refusals().filter(QStringLiteral("scheme refused")).size(), 2);
  // 3 << 20 is 3,145,728 characters, too long for this call. It throws and leaves the loaded page
  // alone.
  EXPECT_THROW(b.LoadFromStrings(QString(3 << 20, QChar(u'x')), QString()), EArgumentException);
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("From text"));
  ShellOpen::SetOpener({});
}

}  // namespace

namespace {

// A page with a picture, both cacheable for an hour; the server counts what it is asked.
class TCacheServer {
public:
  TCacheServer() {
    FServer.Get("/page", [this](const httplib::Request& req, httplib::Response& res) {
      ++PageHits;
      // Counts requests by which the browser asks for the page itself and not for a cached copy.
      if (req.get_header_value("Cache-Control") == "no-cache") ++PageNoCache;
      res.set_header("Cache-Control", "max-age=3600");
      res.set_content("<html><head><title>Cached</title></head><body><img src='/pic.svg'></body></html>", "text/html");
    });
    FServer.Get("/pic.svg", [this](const httplib::Request&, httplib::Response& res) {
      ++PicHits;
      res.set_header("Cache-Control", "max-age=3600");
      res.set_content("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>", "image/svg+xml");
    });
    FServer.set_keep_alive_max_count(1);
    // Bound before the thread starts, so Url is right as soon as the constructor returns.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
  }
  ~TCacheServer() {
    FServer.stop();
    FThread.join();
  }
  // Written on the server's threads and read by the test, hence atomic.
  std::atomic<int> PageHits{0}, PageNoCache{0}, PicHits{0};
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/page").arg(FPort); }

private:
  httplib::Server FServer;
  int FPort = 0;
  std::thread FThread;
};

// EnableCaching off (what the Pro browser's ClearCache does around a reload): a reload fetches
// the page's picture again instead of taking it from the cache, and a navigation asks the
// server for the page itself. On again, the cache serves the picture, until ClearCache.
TEST(KitWebBrowser, CachingOffFetchesAgain) {
  // PicHits tells the story, as the picture is fetched only when the cache does not supply it: 1
  // after the first load, still 1 after a reload, 2 with caching off, still 2 with caching on
  // again, and 3 after ClearCache.
  TCacheServer server;
  TKitWebBrowser b;
  TEvents ev;
  ev.Bind(b);
  b.Navigate(server.Url());
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 0; }));
  EXPECT_EQ(server.PicHits.load(), 1);
  b.Reload();
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 1; }));
  EXPECT_EQ(server.PicHits.load(), 1);  // from the cache
  b.SetEnableCaching(false);
  b.Reload();
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 2; }));
  EXPECT_EQ(server.PicHits.load(), 2);
  // Reloads may ask for the page too, so the count is taken here and only the rise by one is
  // checked.
  const int pages = server.PageHits.load();
  b.Navigate(server.Url());
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 3; }));
  EXPECT_EQ(server.PageHits.load(), pages + 1);
  EXPECT_GE(server.PageNoCache.load(), 1);
  b.SetEnableCaching(true);
  b.Reload();
  ASSERT_TRUE(WaitFor([&] { return ev.Finished > 4; }));
  EXPECT_EQ(server.PicHits.load(), 2);
  EXPECT_EQ(Evaluate(b, QStringLiteral("document.title")), QStringLiteral("Cached"));
  // ClearCache empties the shared cache (the engine does it in the background): a load after it
  // fetches the picture again.
  b.ClearCache();
  // A load may still find the picture in the cache while it is being cleared, so up to 20 rounds
  // are tried. The loop ends with the first new fetch, so the count stops at 3; if none comes, it
  // stays at 2 and the check below fails.
  for (int i = 0; i < 20 && server.PicHits.load() == 2; ++i) {
    Spin(100);
    // Noted before navigating, so that the wait is for this round's load and not an earlier one.
    const int finished = ev.Finished;
    b.Navigate(server.Url());
    ASSERT_TRUE(WaitFor([&] { return ev.Finished > finished; }));
  }
  EXPECT_EQ(server.PicHits.load(), 3);
}

}  // namespace
