/*
 * Runs the application's message loop, owns its forms and gathers exceptions in one place. Run
 * repeats HandleMessage, which handles pending Qt events and then the main queue, until Terminate
 * sets the flag; the WillTerminate handlers follow. Exceptions from events, queued procedures and
 * those handlers end in HandleException, which calls OnException or shows a dialog. The
 * application and screen objects are made on first use and freed by FreeApplication when the
 * QvApplication goes.
 */
#include "platform/ui/application.h"

#include "platform/os/mainqueue.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace {
TApplication* gApplication = nullptr;
TScreen* gScreen = nullptr;

// One pass over the events Qt has pending; true when any was handled.
bool DispatchPending() {
  if (!QCoreApplication::instance()) return false;
  QAbstractEventDispatcher* d = QThread::currentThread()->eventDispatcher();
  if (!d) return false;
  QCoreApplication::sendPostedEvents();
  return d->processEvents(QEventLoop::AllEvents);
}

// Runs the main queue's procedures (waiting up to timeoutMs for one); a procedure that raises
// goes to the exception handler and the rest still run on the next turn.
bool RunQueued(TApplication* app, int timeoutMs) {
  try {
    return MainQueue::CheckSynchronize(timeoutMs);
  } catch (...) {
    app->HandleException(app, std::current_exception());
    // A procedure that raised still counts as work done, so callers go on with another turn
    // instead of idling.
    return true;
  }
}
}  // namespace

TApplication* Application() {
  if (!gApplication) gApplication = new TApplication;
  return gApplication;
}

// Unlike Application() and Screen(), these return null rather than create the object.
TApplication* ExistingApplication() { return gApplication; }
TScreen* ExistingScreen() { return gScreen; }

TScreen* Screen() {
  if (!gScreen) gScreen = new TScreen;
  return gScreen;
}

// The global pointer is cleared only after the free, because forms destroyed along the way may
// call Application(). The screen goes last, so those forms can still reach it as well.
void FreeApplication() {
  TApplication* app = gApplication;
  if (app) TObject::Free(app);
  gApplication = nullptr;
  if (gScreen) TObject::Free(gScreen);
  gScreen = nullptr;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
  // Forms go before the application object is gone, while Application() still finds it.
  DestroyComponents();
  if (gApplication == this) gApplication = nullptr;
}

void TApplication::SetMainForm(TForm* form) {
  if (form == FMainForm) return;
  if (FMainForm) FMainForm->RemoveFreeNotification(this);
  FMainForm = form;
  // The free notification lets Notification clear FMainForm when the form is destroyed elsewhere,
  // so no dangling pointer is left.
  if (form) form->FreeNotification(this);
}

void TApplication::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

TForm* TApplication::CreateForm(const TClassInfo* formClass) {
  if (!formClass || !formClass->InheritsFrom(TForm::StaticClass()))
    throw EComponentError(QStringLiteral("%1 is not a form class").arg(formClass ? formClass->ClassName() : QStringLiteral("nil")));
  TObject* obj = formClass->CreateInstance(this);
  auto* form = dynamic_cast<TForm*>(obj);
  if (!form) {
    TObject::Free(obj);
    throw EComponentError(QStringLiteral("%1 is not a form class").arg(formClass->ClassName()));
  }
  // The first form created becomes the main form, which Run shows.
  if (!FMainForm) SetMainForm(form);
  return form;
}

void TApplication::HandleMessage() {
  bool handled = false;
  try {
    handled = DispatchPending();
  } catch (...) {
    HandleException(this, std::current_exception());
    handled = true;
  }
  if (RunQueued(this, 0)) handled = true;
  // Waits only when both sources were idle, so the loop does not spin. A Qt event that arrives
  // meanwhile is handled on the next call, after at most about 10 ms.
  if (!handled && !FTerminated) RunQueued(this, 10);
}

void TApplication::ProcessMessages() {
  // Bounded, so that an event that keeps posting itself cannot hold the caller forever.
  for (int i = 0; i < 1000; ++i) {
    bool any = false;
    try {
      any = DispatchPending();
    } catch (...) {
      HandleException(this, std::current_exception());
      any = true;
    }
    if (RunQueued(this, 0)) any = true;
    if (!any) break;
  }
}

void TApplication::Initialize() {}

void TApplication::Run() {
  if (FMainForm) FMainForm->Show();
  while (!FTerminated) HandleMessage();
  WillTerminate();
}

int TApplication::AddWillTerminateHandler(std::function<void()> handler) {
  FWillTerminate.append({++FNextHandlerId, std::move(handler)});
  return FNextHandlerId;
}

void TApplication::RemoveWillTerminateHandler(int id) {
  FWillTerminate.removeIf([id](const auto& h) { return h.first == id; });
}

void TApplication::WillTerminate() {
  // Works on a copy, since a handler may add or remove handlers while the list is being walked.
  const auto handlers = FWillTerminate;
  for (const auto& h : handlers) {
    try {
      h.second();
    } catch (...) {
      HandleException(this, std::current_exception());
    }
  }
  try {
    OnWillTerminate.Invoke(this);
  } catch (...) {
    HandleException(this, std::current_exception());
  }
}

// Only sets the flag: Run tests it between messages, so the current handler finishes first. The
// wake-up makes a dispatcher that is waiting for events return.
void TApplication::Terminate() {
  FTerminated = true;
  if (QCoreApplication::instance())
    if (auto* d = QCoreApplication::instance()->thread()->eventDispatcher()) d->wakeUp();
}

void TApplication::HandleException(TObject* sender, std::exception_ptr e) {
  if (!e) return;
  std::unique_ptr<Exception> owned;
  try {
    std::rethrow_exception(e);
  } catch (...) {
    owned = WrapCurrentException();
  }
  // EAbort is the silent exception: it ends the operation without a report.
  if (!owned || dynamic_cast<EAbort*>(owned.get())) return;
  if (FHandling > 0) {
    // An exception while an exception is being handled: report it, never recurse.
    qWarning("%s", qPrintable(owned->Message()));
    return;
  }
  // Showing the error can pump messages, and those can raise again; while the count is above zero
  // such exceptions are only logged. The exception object stays owned here, so OnException
  // handlers must not keep the pointer.
  ++FHandling;
  try {
    if (OnException.Assigned())
      OnException.Invoke(sender ? sender : this, owned.get());
    else
      ShowException(*owned);
  } catch (...) {
    auto inner = WrapCurrentException();
    // The first exception is not lost when it cannot be shown (no display, no answerer).
    qWarning("%s", qPrintable(owned->Message()));
    qWarning("%s", qPrintable(inner ? inner->Message() : QStringLiteral("Exception in the exception handler")));
  }
  --FHandling;
}

void TApplication::ShowException(const Exception& e) {
  QString msg = e.Message();
  if (!msg.isEmpty() && !msg.endsWith(QLatin1Char('.'))) msg += QLatin1Char('.');
  DialogService::MessageDialog(msg, mtError, TMsgDlgButtons{mbOK}, mbOK);
}

QV_CLASS(TApplication, TComponent)
  .Property("MainForm", &TApplication::MainForm, &TApplication::SetMainForm)
  .Property("Title", &TApplication::Title, &TApplication::SetTitle)
  .Property("Terminated", &TApplication::Terminated)
  .Property("OnException", &TApplication::OnException, &TApplication::OnException)
  .Method("HandleMessage", &TApplication::HandleMessage)
  .Method("ProcessMessages", &TApplication::ProcessMessages)
  .Method("Run", &TApplication::Run)
  .Method("Initialize", &TApplication::Initialize)
  .Property("OnWillTerminate", &TApplication::OnWillTerminate, &TApplication::OnWillTerminate)
  .Method("Terminate", &TApplication::Terminate)
  .Method("CreateForm", &TApplication::CreateForm).Params({"InstanceClass"})
QV_END_CLASS

QvApplication::QvApplication(int& argc, char** argv) : QApplication(argc, argv) {
  MainQueue::SetExceptionHandler([](std::exception_ptr e) { Application()->HandleException(nullptr, e); });
}

// The queue's handler is removed first, since a late call would create a new application object
// through Application(). Forms are freed here while the QApplication base still exists.
QvApplication::~QvApplication() {
  MainQueue::SetExceptionHandler({});
  FreeApplication();
}

// Stops exceptions at the event handler, as they must not travel through Qt's event loop. The
// event is then reported as not handled.
bool QvApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    Application()->HandleException(nullptr, std::current_exception());
    return false;
  }
}
