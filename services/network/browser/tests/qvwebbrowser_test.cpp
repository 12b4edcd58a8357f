/*
 * Checks the browser control in three stages: the address normaliser alone through a table of
 * texts, then navigation through a subclass that cancels it, then real page loads from a stub
 * peer. Loads, script results and the timer arrive through the Qt event loop, so the tests wait by
 * pumping that loop until a condition holds. The link-fix tests follow one chain: a load finishes,
 * the timer is armed, its tick runs the script and the link's target changes.
 */
#include "services/network/browser/qvwebbrowser.h"

#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "services/tests/peers/service_stub_peer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// Stands outside the unnamed namespace because gtest finds it by argument-dependent lookup in
// QString's own namespace, the global one. Inside, failures would not print the text this way.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Tests the condition before pumping, so one that already holds returns at once. The limit is
// checked between rounds: a condition that itself waits, as Evaluate does, can stretch the total
// beyond ms.
bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// Turns the asynchronous script call into a plain return value: the callback fills the locals
// while WaitFor pumps the events that deliver it.
QString Evaluate(TWebBrowser& b, const QString& script) {
  QString result;
  bool done = false;
  b.EvaluateJavaScript(script, [&](const QVariant& v) {
    result = v.toString();
    done = true;
  });
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(WaitFor([&] { return done; })) << script.toStdString();
  return result;
}

struct TCase {
  const char* Name;
  const char* In;
  const char* Out;
};

class NormalizeBrowserUrl : public ::testing::TestWithParam<TCase> {};

TEST_P(NormalizeBrowserUrl, GivesTheAddress) {
  EXPECT_EQ(QvNormalizeBrowserUrl(QString::fromUtf8(GetParam().In)), QString::fromUtf8(GetParam().Out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeBrowserUrl,
    ::testing::Values(TCase{"BareHost", "example.org", "https://example.org"},
                      TCase{"Trimmed", " \t example.org/a \r\n", "https://example.org/a"},
                      TCase{"Markdown", "[Docs](example.org/x)", "https://example.org/x"},
                      TCase{"MarkdownTrimmedInside", "[Docs]( example.org/help )", "https://example.org/help"},
                      TCase{"MarkdownWithScheme", "[a](http://h/p)", "http://h/p"},
                      TCase{"MarkdownEmptyAddress", "[a]( )", ""},
                      TCase{"NotMarkdownWithoutClosing", "[a](b", "https://[a](b"},
                      TCase{"HttpKept", "http://host/p", "http://host/p"},
                      TCase{"OtherSchemeKept", "file:///tmp/x.html", "file:///tmp/x.html"},
                      TCase{"Blank", "   ", ""}, TCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

// A browser that records every main-frame navigation and cancels it before it starts.
class TCancellingBrowser : public TQvWebBrowser {
public:
  using TQvWebBrowser::TQvWebBrowser;
  QStringList Asked;

protected:
  bool BeforeNavigate(const QUrl& url) override {
    // Recorded before the refusal, so a cancelled navigation still shows up in the list.
    Asked << url.toString();
    return false;
  }
};

TEST(QvWebBrowser, MakingAndFreeingStartsNoEngineAndArmsNothing) {
  TForm form(nullptr);
  auto* b = new TQvWebBrowser(&form);
  EXPECT_FALSE(b->HasEngine());
  EXPECT_TRUE(b->HitTest());
  EXPECT_TRUE(b->Enabled());
  EXPECT_EQ(b->WindowsEngine(), TWindowsEngine::EdgeIfAvailable);
  ASSERT_TRUE(b->NavigationFixTimer());
  EXPECT_FALSE(b->NavigationFixTimer()->Enabled());
  EXPECT_EQ(b->NavigationFixTimer()->Interval(), 100u);
  EXPECT_EQ(b->NavigationFixTimer()->Owner(), b);
  // Blank addresses do nothing (and start nothing).
  b->ScriptNavigate(QStringLiteral("  "));
  // The tightest Markdown link: "](" is at 2 and the size is 5, so the address starts at 4 with
  // length 0 and stays empty.
  b->ScriptNavigate(QStringLiteral("[x]()"));
  EXPECT_FALSE(b->HasEngine());
  delete b;
  const TClassInfo* cls = GetClass(QStringLiteral("TQvWebBrowser"));
  ASSERT_TRUE(cls);
  EXPECT_TRUE(cls->InheritsFrom(QStringLiteral("TWebBrowser")));
}

// The engine sees the normalised address and the browser cancels it before anything is sent
// (only loopback addresses: nothing could leave the machine even if it went out).
TEST(QvWebBrowser, NavigateHandsTheEngineTheNormalisedAddress) {
  TForm form(nullptr);
  auto* b = new TCancellingBrowser(&form);
  b->ScriptNavigate(QStringLiteral("127.0.0.1:9/x"));
  // Waiting for each request before issuing the next keeps them separate and in order. The port's
  // colon is no scheme, since the normaliser looks for "://".
  ASSERT_TRUE(WaitFor([&] { return b->Asked.size() == 1; })) << b->Asked.join(u' ').toStdString();
  b->ScriptNavigate(QStringLiteral("[Docs]( 127.0.0.1:9/help )"));
  ASSERT_TRUE(WaitFor([&] { return b->Asked.size() == 2; }));
  b->ScriptNavigate(QStringLiteral("http://127.0.0.1:9/p"));
  ASSERT_TRUE(WaitFor([&] { return b->Asked.size() == 3; }));
  EXPECT_EQ(b->Asked, QStringList({QStringLiteral("https://127.0.0.1:9/x"), QStringLiteral("https://127.0.0.1:9/help"),
                                   QStringLiteral("http://127.0.0.1:9/p")}));
  delete b;
}

// 100 ms after a page has loaded its _blank links read _self; the next page gets the same.
TEST(QvWebBrowser, BlankLinksOpenInTheBrowserAfterEachLoad) {
  qvpeers::TServiceStubPeer stub;
  ASSERT_TRUE(stub.Start(QStringLiteral("echo"))) << stub.Error().toStdString();
  TForm form(nullptr);
  auto* b = new TQvWebBrowser(&form);
  int finished = 0;
  // The event is a function with a data pointer; the counter's address is that pointer, so the
  // counter must outlive the browser's loads.
  static_cast<TMethod&>(b->OnDidFinishLoad) =
      TEventOf<TObject*>::Make(&finished, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  for (const QString& page : {QStringLiteral("/html/first"), QStringLiteral("/html/second")}) {
    // Compared with a snapshot, so the second round cannot pass on the first page's load.
    const int before = finished;
    b->ScriptNavigate(stub.Url(page));
    ASSERT_TRUE(WaitFor([&] { return finished > before; })) << page.toStdString();
    // The script's own OnDidFinishLoad ran and the fix is due.
    EXPECT_TRUE(b->NavigationFixTimer()->Enabled());
    // Drops the six characters of "/html/", so "/html/first" expects the title "first".
    EXPECT_EQ(Evaluate(*b, QStringLiteral("document.title")), page.mid(6));
    // About 100 ms later (1 s on an idle machine; the margin is for a loaded one).
    EXPECT_TRUE(WaitFor([&] { return Evaluate(*b, QStringLiteral("document.getElementById('link').target")) == QLatin1String("_self"); },
                        3000))
        << page.toStdString();
    // The tick stops the timer before it runs the script, so a changed link means the timer is
    // already off.
    EXPECT_FALSE(b->NavigationFixTimer()->Enabled());
  }
  delete b;
}

// A fix still due when the browser goes does nothing.
TEST(QvWebBrowser, FreeingWithAFixDueIsQuiet) {
  qvpeers::TServiceStubPeer stub;
  ASSERT_TRUE(stub.Start(QStringLiteral("echo"))) << stub.Error().toStdString();
  auto* form = new TForm(nullptr);
  auto* b = new TQvWebBrowser(form);
  b->ScriptNavigate(stub.Url(QStringLiteral("/html/x")));
  // Returns soon after the load arms the timer, so the form is freed while the 100 ms are still
  // running.
  ASSERT_TRUE(WaitFor([&] { return b->NavigationFixTimer()->Enabled(); }));
  delete form;
  QElapsedTimer t;
  t.start();
  // Pumps for three times the fix delay. The result is not used: the test passes if nothing goes
  // wrong while late events are handled.
  WaitFor([&] { return t.elapsed() > 300; }, 1000);
}

}  // namespace
