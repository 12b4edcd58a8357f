// Forms: caption and client size, the close protocol, modal showing, the screen's forms.
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
struct TCloseScript {
  bool CanClose = true;
  TCloseAction Action = caHide;
  int Queries = 0, Closes = 0;
  static void Query(void* d, TObject*, bool& canClose) {
    auto* s = static_cast<TCloseScript*>(d);
    ++s->Queries;
    canClose = s->CanClose;
  }
  static void Close(void* d, TObject*, TCloseAction& action) {
    auto* s = static_cast<TCloseScript*>(d);
    ++s->Closes;
    EXPECT_EQ(action, caHide);  // the default offered
    action = s->Action;
  }
  void Attach(TForm& f) {
    static_cast<TMethod&>(f.OnCloseQuery) = TEventOf<TObject*, bool&>::Make(this, &Query);
    static_cast<TMethod&>(f.OnClose) = TEventOf<TObject*, TCloseAction&>::Make(this, &Close);
  }
};

// Leaves the application as each test found it.
class FormTest : public ::testing::Test {
protected:
  void TearDown() override {
    Application()->SetMainForm(nullptr);
    Application()->ResetTerminated();
    Application()->ProcessMessages();
  }
};
}  // namespace

TEST_F(FormTest, IsATopLevelWindowWithCaptionAndClientSize) {
  TForm form;
  form.SetCaption(QStringLiteral("Orders"));
  form.SetClientWidth(300);
  form.SetClientHeight(200);
  EXPECT_FALSE(form.Visible());
  form.Show();
  EXPECT_TRUE(form.Peer()->isWindow());
  EXPECT_TRUE(form.Peer()->isVisible());
  EXPECT_EQ(form.Peer()->windowTitle(), QStringLiteral("Orders"));
  EXPECT_EQ(form.Peer()->size(), QSize(300, 200));
  // The window resized from outside: the form takes the size and lays out again.
  auto* client = new TControl(&form);
  client->SetAlign(TAlignLayout::Client);
  client->SetParent(&form);
  form.Peer()->resize(400, 250);
  EXPECT_FLOAT_EQ(form.Width(), 400);
  EXPECT_FLOAT_EQ(client->Height(), 250);
  form.Hide();
  EXPECT_FALSE(form.Peer()->isVisible());
}

TEST_F(FormTest, CloseProtocolAndCloseActions) {
  TComponent owner;
  auto* form = new TForm(&owner);
  TWeakRef<TForm> weak(form);
  TCloseScript script;
  script.Attach(*form);
  form->Show();

  script.CanClose = false;
  form->Close();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(script.Closes, 0);

  script.CanClose = true;
  script.Action = caNone;
  form->Close();
  EXPECT_TRUE(form->Visible());

  script.Action = caHide;
  form->Close();
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(weak.IsAlive());

  // The window manager's close goes the same way.
  form->Show();
  script.Action = caFree;
  QCloseEvent ce;
  QApplication::sendEvent(form->Peer(), &ce);
  EXPECT_FALSE(ce.isAccepted());
  EXPECT_TRUE(weak.IsAlive());  // freed only once the running events are done
  Application()->ProcessMessages();
  EXPECT_FALSE(weak.IsAlive());
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(FormTest, ClosingTheMainFormTerminatesAndTheMainFormCanBeSwapped) {
  TForm first, second;
  Application()->SetMainForm(&first);
  Application()->SetMainForm(&second);
  first.Show();
  first.Close();
  EXPECT_FALSE(Application()->Terminated());
  second.Show();
  second.Close();
  EXPECT_TRUE(Application()->Terminated());
  // Run returns at once once terminated.
  Application()->Run();
}

TEST_F(FormTest, FreeingTheMainFormClearsIt) {
  auto* f = new TForm;
  Application()->SetMainForm(f);
  TObject::Free(f);
  EXPECT_EQ(Application()->MainForm(), nullptr);
}

TEST_F(FormTest, CreateFormMakesTheFirstTheMainForm) {
  TForm* a = Application()->CreateForm(TForm::StaticClass());
  TForm* b = Application()->CreateForm(GetClass(QStringLiteral("TForm")));
  EXPECT_EQ(a->Owner(), Application());
  EXPECT_EQ(Application()->MainForm(), a);
  EXPECT_THROW(Application()->CreateForm(TControl::StaticClass()), EComponentError);
  EXPECT_THROW(Application()->CreateForm(nullptr), EComponentError);
  TObject::Free(a);
  TObject::Free(b);
}

TEST_F(FormTest, ShowModalPumpsUntilModalResult) {
  TForm dlg;
  // Work queued for the pump sets the result, as a button would.
  MainQueue::ForceQueue([&dlg] {
    EXPECT_TRUE(dlg.IsModal());
    EXPECT_EQ(dlg.Peer()->windowModality(), Qt::ApplicationModal);
    dlg.SetModalResult(mrOk);
  });
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_FALSE(dlg.Visible());
  EXPECT_FALSE(dlg.IsModal());

  // Closing a modal form gives mrCancel and keeps it alive until the loop is left.
  TCloseScript script;
  script.Action = caFree;
  auto* freed = new TForm;
  TWeakRef<TForm> weak(freed);
  script.Attach(*freed);
  MainQueue::ForceQueue([freed] { freed->Close(); });
  EXPECT_EQ(freed->ShowModal(), mrCancel);
  Application()->ProcessMessages();
  EXPECT_FALSE(weak.IsAlive());

  // A visible form cannot go modal.
  dlg.Show();
  EXPECT_THROW(dlg.ShowModal(), EInvalidOperation);

  // Terminating the application ends the modal wait.
  TForm other;
  MainQueue::ForceQueue([] { Application()->Terminate(); });
  EXPECT_EQ(other.ShowModal(), mrCancel);
}

TEST_F(FormTest, ScreenListsFormsAndTheActiveOne) {
  const int before = Screen()->FormCount();
  {
    TForm a, b;
    EXPECT_EQ(Screen()->FormCount(), before + 2);
    EXPECT_EQ(Screen()->Forms(before + 1), &b);
    a.Show();
    b.Show();
    a.Show();
    EXPECT_EQ(Screen()->ActiveForm(), &a);
    a.Hide();
    EXPECT_EQ(Screen()->ActiveForm(), &b);

    // The window system activating a window makes its form the active one.
    a.Show();
    int activations = 0;
    static_cast<TMethod&>(b.OnActivate) =
        TEventOf<TObject*>::Make(&activations, [](void* d, TObject*) { ++*static_cast<int*>(d); });
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(b.Peer(), &activate);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(Screen()->ActiveForm(), &b);
  }
  EXPECT_EQ(Screen()->FormCount(), before);
  EXPECT_THROW(Screen()->Forms(before), EListError);
}
