#include "platform/ui/form.h"

#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/controlpeer.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QGuiApplication>

namespace {
// The window of a form: the window manager's close goes through the form's close protocol.
class TFormPeer : public TControlPeer {
protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::WindowActivate)
      if (auto* form = dynamic_cast<TForm*>(Control())) {
        Screen()->FormShown(form);
        try {
          form->OnActivate.Invoke(form);
        } catch (...) {
          Application()->HandleException(form, std::current_exception());
        }
      }
    return TControlPeer::event(e);
  }

  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    auto* form = dynamic_cast<TForm*>(Control());
    if (!form) return;
    try {
      form->Close();
    } catch (...) {
      Application()->HandleException(form, std::current_exception());
    }
  }
};
}  // namespace

TForm::TForm(TComponent* AOwner) : TControl(AOwner, new TFormPeer) {
  SetVisible(false);
  SetBounds(0, 0, 640, 480);
  Screen()->AddForm(this);
}

TForm::~TForm() {
  if (TScreen* screen = ExistingScreen()) screen->RemoveForm(this);
  if (TApplication* app = ExistingApplication(); app && app->MainForm() == this) app->SetMainForm(nullptr);
}

QString TForm::Caption() const { return Peer()->windowTitle(); }
void TForm::SetCaption(const QString& value) { Peer()->setWindowTitle(value); }

void TForm::UpdatePeerVisibility() {
  const bool was = Peer()->isVisible();
  Peer()->setVisible(Visible());
  if (Visible() && !was) {
    Screen()->FormShown(this);
    DoShow();
  } else if (!Visible() && was) {
    DoHide();
  }
}

void TForm::DoShow() { OnShow.Invoke(this); }
void TForm::DoHide() { OnHide.Invoke(this); }

void TForm::Show() {
  SetVisible(true);
  // The offscreen platform (headless runs) cannot raise windows and says so on every call.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) Peer()->raise();
  Peer()->activateWindow();
  Screen()->FormShown(this);
}

void TForm::Hide() { SetVisible(false); }

bool TForm::CloseQuery() {
  bool canClose = true;
  OnCloseQuery.Invoke(this, canClose);
  return canClose;
}

void TForm::DoClose(TCloseAction& action) { OnClose.Invoke(this, action); }

void TForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (FModal) {
    if (FModalResult == mrNone) FModalResult = mrCancel;
    if (action == caFree) FFreeAfterModal = true;
    return;
  }
  if (Application()->MainForm() == this) {
    Application()->Terminate();
    Hide();
    return;
  }
  switch (action) {
    case caFree: Release(); break;
    case caMinimize: Peer()->showMinimized(); break;
    default: Hide(); break;
  }
}

void TForm::Release() {
  Hide();
  TWeakRef<TForm> self(this);
  MainQueue::ForceQueue([self] {
    if (TForm* f = self.Get()) TObject::Free(f);
  });
}

TModalResult TForm::ShowModal() {
  if (FModal || Visible()) throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
  TWeakRef<TForm> self(this);
  FModal = true;
  FFreeAfterModal = false;
  FModalResult = mrNone;
  Peer()->setWindowModality(Qt::ApplicationModal);
  Show();
  TApplication* app = Application();
  while (self.Get() && FModalResult == mrNone && Visible() && !app->Terminated()) app->HandleMessage();
  if (!self.Get()) return mrCancel;
  if (FModalResult == mrNone) FModalResult = mrCancel;
  FModal = false;
  Hide();
  Peer()->setWindowModality(Qt::NonModal);
  const TModalResult result = FModalResult;
  if (FFreeAfterModal) Release();
  return result;
}

void TForm::Loaded() {
  TControl::Loaded();
  OnCreate.Invoke(this);
}

QV_CLASS(TForm, TControl)
  .Factory(ComponentFactory<TForm>())
  .Constructor("Create", [](TComponent* AOwner) { return new TForm(AOwner); }).Params({"AOwner"})
  .Property("Caption", &TForm::Caption, &TForm::SetCaption).Published().Default("")
  .Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth).Published()
  .Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight).Published()
  .Property("ModalResult", &TForm::ModalResult, &TForm::SetModalResult)
  .Property("OnActivate", &TForm::OnActivate, &TForm::OnActivate).Published()
  .Property("OnClose", &TForm::OnClose, &TForm::OnClose).Published()
  .Property("OnCloseQuery", &TForm::OnCloseQuery, &TForm::OnCloseQuery).Published()
  .Property("OnCreate", &TForm::OnCreate, &TForm::OnCreate).Published()
  .Property("OnDestroy", &TForm::OnDestroy, &TForm::OnDestroy).Published()
  .Property("OnHide", &TForm::OnHide, &TForm::OnHide).Published()
  .Property("OnShow", &TForm::OnShow, &TForm::OnShow).Published()
  .Method("Show", &TForm::Show)
  .Method("Hide", &TForm::Hide)
  .Method("Close", &TForm::Close)
  .Method("Release", &TForm::Release)
  .Method("ShowModal", &TForm::ShowModal)
  .Method("CloseQuery", &TForm::CloseQuery)
QV_END_CLASS
