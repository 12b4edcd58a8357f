// The Pro web browser: creating, streaming and the calls that need no page start no web
// engine, LoadFile reports a missing file with its full path, and with the engine running a
// decoded local file shows and the events carry the Pro browser.
#include "components/pro/pro_webbrowser.h"

#include "components/pro/pro_htmlfile.h"
#include "components/pro/tests/pro_engine_child.h"
#include "platform/kit/web/webbrowser.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/rtl/variant.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace {

// The form is passed both as owner and as parent, so the tests keep a plain pointer and delete
// nothing themselves. The name matters: the streaming test looks the copy up by it.
TQVProWebBrowser* AddBrowser(TForm& form) {
  auto* b = new TQVProWebBrowser(&form);
  b->SetName("Browser1");
  b->SetAnimationsEnabled(false);
  b->SetParent(&form);
  b->SetBounds(10, 10, 240, 180);
  return b;
}

}  // namespace

TEST(ProWebBrowser, CreatingFreeingAndStreamingStartNoEngine) {
  TForm form;
  form.SetName("Form1");
  auto* b = AddBrowser(form);
  TWebBrowser* inner = b->Browser();
  ASSERT_NE(inner, nullptr);
  // The wrapper owns the inner control and is its parent, and the client alignment with margins of
  // 1 makes the inner one follow the wrapper's size.
  EXPECT_EQ(inner->Owner(), b);
  EXPECT_EQ(inner->Parent(), b);
  EXPECT_EQ(inner->Align(), TAlignLayout::Client);
  EXPECT_FLOAT_EQ(inner->Margins()->Left(), 1);
  EXPECT_FLOAT_EQ(inner->Margins()->Bottom(), 1);
  // What needs no page answers without one.
  EXPECT_EQ(b->URL(), QString());
  EXPECT_FALSE(b->CanGoBack());
  EXPECT_FALSE(b->CanGoForward());
  // With no page there is no history to walk and nothing to reload, so these calls have to return
  // quietly. The HasEngine check below shows that none of them brought an engine up on the way.
  b->GoBack();
  b->GoForward();
  b->Reload();
  b->ClearCache();
  EXPECT_FALSE(inner->HasEngine());
  EXPECT_TRUE(inner->EnableCaching());

  const QString text = TFormText().Write(&form);
  EXPECT_TRUE(text.contains("TQVProWebBrowser")) << text.toStdString();
  // "TQVProWebBrowser" does not contain "TWebBrowser" as a run of letters, so a match here would
  // mean that the inner control was written as a component of its own.
  EXPECT_FALSE(text.contains("TWebBrowser")) << text.toStdString();
  EXPECT_FALSE(text.contains("CanGoBack")) << text.toStdString();
  TForm copy;
  TFormText reader;
  reader.Read(text, &copy);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join('\n').toStdString();
  auto* b2 = dynamic_cast<TQVProWebBrowser*>(copy.FindComponent("Browser1"));
  ASSERT_NE(b2, nullptr);
  EXPECT_FALSE(b2->Browser()->HasEngine());
  // Writing the copy again catches a property that was lost or changed on reading without an entry
  // in the reader's error list.
  EXPECT_EQ(TFormText().Write(&copy), text);
}

TEST(ProWebBrowser, ReflectionPublishesThePropertiesInOrderAndTheMethods) {
  const TClassInfo* cls = TQVProWebBrowser::StaticClass();
  QStringList own;
  for (const TPropertyInfo* p : cls->DeclaredProperties())
    if (p->Visibility == TMemberVisibility::mvPublished) own << p->Name;
  // List equality compares positions too, so moving a property in the declaration fails here as
  // well as removing one.
  EXPECT_EQ(own, QStringList({"URL", "CanGoBack", "CanGoForward", "OnDidStartLoad", "OnDidFinishLoad",
                              "OnDidFailLoadWithError", "OnBeforeNavigate", "OnNavigateComplete"}));
  // Without a setter the value cannot be read back from a form, which fits its absence from the
  // streamed text above.
  EXPECT_FALSE(cls->FindProperty("CanGoBack")->Write);
  // The number is the argument count, which FindOverload takes along with the name.
  const QList<QPair<QString, int>> methods = {{"Navigate", 1}, {"GoBack", 0}, {"GoForward", 0},
                                              {"Reload", 0}, {"LoadFile", 1}, {"ClearCache", 0},
                                              {"EvaluateJavaScript", 1}, {"LoadHTML", 1}};
  for (const auto& [name, argc] : methods)
    EXPECT_NE(cls->FindOverload(name, argc), nullptr) << name.toStdString();
}

TEST(ProWebBrowser, LoadFileOfAMissingFileRaisesWithTheExpandedPath) {
  QTemporaryDir dir;
  const QString old = QDir::currentPath();
  // The current directory belongs to the whole process. It is changed so that the relative name
  // has a known base, and set back below so that later tests are not affected.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  TForm form;
  auto* b = AddBrowser(form);
  try {
    b->LoadFile("missing.html");
    ADD_FAILURE() << "no exception";
  } catch (const EFileNotFoundException& e) {
    EXPECT_EQ(e.Message(), "The specified file was not found: " + QDir(dir.path()).absoluteFilePath("missing.html"));
  }
  // Called by name, as scripts do, the same error comes through.
  Variant args[] = {Variant("missing.html")};
  EXPECT_THROW(InvokeMethod(b, "LoadFile", args), EFileNotFoundException);
  QDir::setCurrent(old);
  // The missing file is reported before a page is needed, so even two failed loads leave the
  // engine unstarted.
  EXPECT_FALSE(b->Browser()->HasEngine());
}

namespace {

// Polls a condition while keeping the event loop running, since page loads and script results
// arrive as events on this thread. The condition is tested before the clock, so one that already
// holds returns true at once; after `ms` milliseconds without success the result is false.
bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // processEvents returns as soon as the queue is empty, so without this short sleep the loop
    // would use a full core while waiting.
    QThread::msleep(2);
  }
  return true;
}

// Records the browser's events as counts, senders and order of arrival. Bind puts the address of
// this object into the events, so it must not be copied or moved while pages load.
struct TBrowserEvents {
  int Started = 0, Finished = 0, Failed = 0, Before = 0, Completed = 0;
  QList<TObject*> Senders;
  QStringList Order;
  static void Start(void* d, TObject* s) { static_cast<TBrowserEvents*>(d)->Note(s, "start", &TBrowserEvents::Started); }
  static void Finish(void* d, TObject* s) { static_cast<TBrowserEvents*>(d)->Note(s, "finish", &TBrowserEvents::Finished); }
  static void Fail(void* d, TObject* s) { static_cast<TBrowserEvents*>(d)->Note(s, "fail", &TBrowserEvents::Failed); }
  static void BeforeNav(void* d, TObject* s) { static_cast<TBrowserEvents*>(d)->Note(s, "before", &TBrowserEvents::Before); }
  static void Complete(void* d, TObject* s) { static_cast<TBrowserEvents*>(d)->Note(s, "complete", &TBrowserEvents::Completed); }
  // The member pointer picks the counter to raise, which lets the five static handlers share one
  // body.
  void Note(TObject* s, const char* what, int TBrowserEvents::*count) {
    ++(this->*count);
    Senders << s;
    Order << QString::fromLatin1(what);
  }
  void Bind(TQVProWebBrowser& b) {
    b.OnDidStartLoad = TNotifyEvent::Make(this, &Start);
    b.OnDidFinishLoad = TNotifyEvent::Make(this, &Finish);
    b.OnDidFailLoadWithError = TNotifyEvent::Make(this, &Fail);
    b.OnBeforeNavigate = TNotifyEvent::Make(this, &BeforeNav);
    b.OnNavigateComplete = TNotifyEvent::Make(this, &Complete);
  }
};

QString Evaluate(TWebBrowser& b, const QString& script) {
  QString result;
  bool done = false;
  // The result comes through a callback, so the function pumps events until `done` is set and
  // gives the tests a plain return value.
  b.EvaluateJavaScript(script, [&](const QVariant& v) {
    result = v.toString();
    done = true;
  });
  EXPECT_TRUE(WaitFor([&] { return done; })) << script.toStdString();
  return result;
}

}  // namespace

TEST(ProWebBrowserEngine, LoadFileShowsTheDecodedPageAndEventsCarryTheProBrowser) {
  // A true result ends the test in this process. The string repeats the suite and test name, so a
  // rename has to change both.
  if (RunInEngineChild("ProWebBrowserEngine.LoadFileShowsTheDecodedPageAndEventsCarryTheProBrowser")) return;
  QTemporaryDir dir;
  // UTF-16 little-endian with its mark: "café", a NUL and a form feed in the text.
  const QString page = QStringLiteral("<html><head><title>caf\u00e9</title></head><body>a") + QChar(0) +
                       QStringLiteral("b\fc</body></html>");
  // The explicit length gives exactly the two mark bytes.
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar ch : page) {
    // Low byte first: U+00E9 becomes E9 00, and the NUL in the text becomes 00 00.
    bytes.append(char(ch.unicode() & 0xFF));
    bytes.append(char(ch.unicode() >> 8));
  }
  QFile f(dir.filePath("page.html"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  // Closing flushes the bytes to disk before the browser opens the file.
  f.close();

  TForm form;
  auto* b = AddBrowser(form);
  TBrowserEvents ev;
  ev.Bind(*b);
  b->LoadFile(f.fileName());
  // A failed load ends the wait too, so it shows up in the next check instead of as a timeout.
  ASSERT_TRUE(WaitFor([&] { return ev.Completed > 0 || ev.Failed > 0; }));
  EXPECT_EQ(ev.Failed, 0);
  EXPECT_GE(ev.Started, 1);
  EXPECT_EQ(ev.Finished, 1);
  // The first completion has to come directly after the first finish, with no other event between
  // them.
  EXPECT_EQ(ev.Order.indexOf("complete"), ev.Order.indexOf("finish") + 1);
  // Handlers must see the wrapper the form knows, not the inner control that does the loading.
  for (TObject* s : ev.Senders) EXPECT_EQ(s, b);
  EXPECT_EQ(Evaluate(*b->Browser(), "document.title"), QStringLiteral("caf\u00e9"));
  // Neither the NUL nor the form feed reaches the page's text, so "a", "b" and "c" end up side by
  // side.
  EXPECT_EQ(Evaluate(*b->Browser(), "document.body.textContent"), QStringLiteral("abc"));

  b->LoadHTML("<html><head><title>second</title></head></html>");
  // The first load already counted one completion, so waiting for more than one waits for this
  // page.
  ASSERT_TRUE(WaitFor([&] { return ev.Completed > 1; }));
  EXPECT_EQ(Evaluate(*b->Browser(), "document.title"), QStringLiteral("second"));
  // Loading from a string adds to the history, with the file's page behind it.
  EXPECT_TRUE(b->CanGoBack());
  b->ClearCache();  // reloads the page; never raises
  EXPECT_TRUE(b->Browser()->EnableCaching());
}
