/*
 * Tests the in-app browser's sheet: on which form it opens, how it is laid out and when it goes
 * away. Some tests open it from a script and others call the service directly, and both ways act
 * on the one current sheet. Navigation and the back button's close are queued, so the tests look
 * at the state once before Drain and again after it. The fixture's form starts hidden, and a test
 * has to show it before a sheet can open.
 */
#include "services/network/factory/inapp_browser.h"

#include "components/native/native_controls.h"
#include "engine/values/reflected_objects.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "runtime/core/qv_scripter.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/script_registry.h"
#include "services/network/browser/qvwebbrowser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QWebEnginePage>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Lets queued work and the event loop run for a while.
void Drain(int ms = 50) {
  QElapsedTimer t;
  t.start();
  // The body runs at least once, even for a time of zero. The main queue and Qt's events are both
  // served because queued steps and page work may arrive through either.
  do {
    MainQueue::CheckSynchronize(0);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  } while (t.elapsed() < ms);
}

// Counts the sheets the form owns. CurrentSheet alone would not reveal an old sheet left behind
// after a replacement.
int Sheets(TForm& form) {
  int n = 0;
  for (int i = 0; i < form.ComponentCount(); ++i) n += dynamic_cast<TQvInAppSheet*>(form.Components(i)) != nullptr;
  return n;
}

class InAppBrowser : public ::testing::Test {
protected:
  InAppBrowser() {
    TQvScriptRegistry::RegisterTo(&FScripter);
    FForm->SetName(QStringLiteral("Form1"));
    FForm->SetBounds(0, 0, 400, 300);
    FScripter.AddObject(QStringLiteral("Form1"), FForm, wsHostClassOf(TForm::StaticClass()));
  }
  ~InAppBrowser() override {
    // The form goes first and the queue is drained afterwards, so steps still queued run now and
    // not in the next test. Deleting null is harmless, which the test that frees the form itself
    // relies on.
    delete FForm;
    Drain(10);
  }
  // Returns the error message, or an empty string when the script ran through.
  QString Run(const QString& body) {
    try {
      TwsScript* unit = FScripter.AddScript(QStringLiteral("begin\n") + body + QStringLiteral("\nend."));
      unit->SetUnitName(QStringLiteral("Main"));
      FScripter.SetCurrentScript(unit);
      FScripter.Compile();
      FScripter.Execute();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  }
  // On the heap so that a test can free it before the fixture ends.
  TForm* FForm = new TForm(nullptr);
  TQvScripter FScripter;
};

// Addresses are loopback ones only: nothing can leave the machine.
TEST_F(InAppBrowser, OpenLaysOneSheetOverTheShownFormAndNavigatesAfterwards) {
  FForm->Show();
  // A top padding that differs from zero shows that the sheet takes over the form's own.
  FForm->Padding()->SetTop(12);
  ASSERT_EQ(Run(QStringLiteral("InAppBrowser.Open('[Docs]( 127.0.0.1:9/help )');")), QString());
  TQvInAppSheet* sheet = TQvInAppBrowserService::CurrentSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->Owner(), FForm);
  EXPECT_EQ(sheet->Parent(), FForm);
  EXPECT_EQ(sheet->Align(), TAlignLayout::Contents);
  EXPECT_EQ(sheet->Padding()->Top(), 12);
  EXPECT_EQ(FForm->Children(FForm->ChildrenCount() - 1), sheet);  // in front
  ASSERT_TRUE(sheet->Browser());
  EXPECT_EQ(sheet->Browser()->URL(), QStringLiteral("https://127.0.0.1:9/help"));
  // The navigation waits until the caller is done (showing the sheet may make the page).
  QWebEnginePage* page = sheet->Browser()->Page();
  EXPECT_TRUE(!page || page->requestedUrl().isEmpty());
  auto* bar = dynamic_cast<TqvRectangle*>(sheet->FindComponent(QStringLiteral("LytTopBar")));
  auto* back = dynamic_cast<TqvButton*>(sheet->FindComponent(QStringLiteral("BtnGoBack")));
  ASSERT_TRUE(bar && back);
  EXPECT_EQ(back->Parent(), bar);
  EXPECT_EQ(bar->Height(), 52);
  Drain();
  ASSERT_TRUE(sheet->Browser()->Page());
  EXPECT_EQ(sheet->Browser()->Page()->requestedUrl().toString(), QStringLiteral("https://127.0.0.1:9/help"));

  // A second Open replaces the sheet; a blank one leaves it open.
  ASSERT_EQ(Run(QStringLiteral("InAppBrowser.Open('127.0.0.1:9/second'); InAppBrowser.Open('   ');")), QString());
  EXPECT_EQ(Sheets(*FForm), 1);
  ASSERT_TRUE(TQvInAppBrowserService::CurrentSheet());
  EXPECT_EQ(TQvInAppBrowserService::CurrentSheet()->Browser()->URL(), QStringLiteral("https://127.0.0.1:9/second"));
  Drain();

  // The second Close finds no sheet and must pass without an error.
  ASSERT_EQ(Run(QStringLiteral("InAppBrowser.Close; InAppBrowser.Close;")), QString());
  EXPECT_EQ(Sheets(*FForm), 0);
  EXPECT_EQ(TQvInAppBrowserService::CurrentSheet(), nullptr);
}

TEST_F(InAppBrowser, TheBackButtonRemovesTheSheetAfterTheClick) {
  FForm->Show();
  TQvInAppBrowserService::Open(QStringLiteral("127.0.0.1:9/a"));
  TQvInAppSheet* sheet = TQvInAppBrowserService::CurrentSheet();
  ASSERT_TRUE(sheet);
  auto* back = dynamic_cast<TqvButton*>(sheet->FindComponent(QStringLiteral("BtnGoBack")));
  ASSERT_TRUE(back);
  // The button belongs to the sheet, so removing the sheet at once would destroy the button during
  // its own click.
  back->Click();
  EXPECT_EQ(TQvInAppBrowserService::CurrentSheet(), sheet);  // still there while the click runs
  Drain();
  EXPECT_EQ(TQvInAppBrowserService::CurrentSheet(), nullptr);
  EXPECT_EQ(Sheets(*FForm), 0);
}

// A queued close or navigation of a sheet that is no longer current does nothing.
TEST_F(InAppBrowser, QueuedStepsOfAReplacedSheetDoNothing) {
  FForm->Show();
  TQvInAppBrowserService::Open(QStringLiteral("127.0.0.1:9/a"));
  auto* first = TQvInAppBrowserService::CurrentSheet();
  // Leaves a close for the first sheet in the queue. If that step closed whatever sheet is
  // current, the second one would vanish in Drain.
  dynamic_cast<TqvButton*>(first->FindComponent(QStringLiteral("BtnGoBack")))->Click();
  TQvInAppBrowserService::Open(QStringLiteral("127.0.0.1:9/b"));  // frees the first sheet
  auto* second = TQvInAppBrowserService::CurrentSheet();
  ASSERT_TRUE(second);
  Drain();
  EXPECT_EQ(TQvInAppBrowserService::CurrentSheet(), second);
  EXPECT_EQ(Sheets(*FForm), 1);
}

// A hidden form (as the runner's main form is) never hosts the sheet; with no form nothing happens.
TEST_F(InAppBrowser, NoVisibleFormNoSheet) {
  // The application object is shared by all tests, so its main form is put back at the end, before
  // the fixture deletes this one.
  TForm* mainBefore = Application()->MainForm();
  Application()->SetMainForm(FForm);
  TQvInAppBrowserService::Open(QStringLiteral("127.0.0.1:9/a"));
  EXPECT_EQ(TQvInAppBrowserService::CurrentSheet(), nullptr);
  EXPECT_EQ(Sheets(*FForm), 0);
  FForm->Show();
  EXPECT_EQ(TQvInAppBrowserService::HostForm(), FForm);
  Application()->SetMainForm(mainBefore);
}

TEST_F(InAppBrowser, FreeingTheHostFormEndsTheSheet) {
  FForm->Show();
  TQvInAppBrowserService::Open(QStringLiteral("127.0.0.1:9/a"));
  ASSERT_TRUE(TQvInAppBrowserService::CurrentSheet());
  delete FForm;
  // Keeps the fixture's destructor from deleting the form a second time.
  FForm = nullptr;
  EXPECT_EQ(TQvInAppBrowserService::CurrentSheet(), nullptr);
  // The navigation queued by Open is still pending and must cope with a sheet that no longer
  // exists.
  Drain();
}

// The top bar takes the form's solid fill; over any other fill it is white.
TEST_F(InAppBrowser, TheTopBarTakesTheFormsSolidColour) {
  struct TCase {
    TBrushKind Kind;
    quint32 Expected;
  };
  for (const TCase& c : {TCase{TBrushKind::Solid, 0xFFFF0000}, TCase{TBrushKind::Gradient, 0xFFFFFFFF},
                         TCase{TBrushKind::None, 0xFFFFFFFF}}) {
    FForm->Fill()->SetKind(c.Kind);
    // The same red is set for all three kinds, so only the kind can decide between red and white.
    FForm->Fill()->SetColor(0xFFFF0000);
    FForm->Show();
    TQvInAppBrowserService::Open(QStringLiteral("127.0.0.1:9/a"));
    ASSERT_TRUE(TQvInAppBrowserService::CurrentSheet());
    const QImage shot = FForm->MakeScreenshot();
    ASSERT_GT(shot.width(), 20);
    // Samples 10 pixels from the right edge at height 26, halfway down the bar's 52.
    EXPECT_EQ(shot.pixel(shot.width() - 10, 26), c.Expected) << int(c.Kind);
    // Closes the sheet in each round, so the next one is built with the new fill.
    TQvInAppBrowserService::Close();
  }
  Drain();
}

}  // namespace
