// TApplication: the program's message pump and exception handling; QvApplication: the Qt
// application object that keeps exceptions from crossing the Qt event loop.
//
// HandleMessage handles one turn of the pump: the events Qt has pending and the main queue's
// procedures; when there is nothing, it waits a short while for work (it never blocks for
// good). ProcessMessages handles everything pending. Exceptions raised in event handlers and
// in queued procedures reach HandleException, which calls OnException or shows the message
// (EAbort is silent).
#pragma once

#include "platform/component/component.h"
#include "platform/ui/uitypes.h"

#include <QApplication>

#include <exception>
#include <functional>

class TForm;

class TApplication : public TComponent {
  QV_OBJECT(TApplication)
  explicit TApplication(TComponent* AOwner = nullptr);
  ~TApplication() override;

  TForm* MainForm() const { return FMainForm; }
  // The main form can be swapped at any time (null: none).
  void SetMainForm(TForm* form);
  // Creates a form of that class owned by the application; the first becomes the main form.
  // EComponentError when the class is not a form class.
  TForm* CreateForm(const TClassInfo* formClass);

  QString Title() const { return FTitle; }
  void SetTitle(const QString& v) { FTitle = v; }

  // Nothing to prepare here; kept for programs written the usual way.
  void Initialize();
  void HandleMessage();
  void ProcessMessages();
  // Shows the main form and pumps until Terminate; then the will-terminate handlers run.
  void Run();
  // Handlers that run once the pump has ended (the program is about to end); an id to remove.
  int AddWillTerminateHandler(std::function<void()> handler);
  void RemoveWillTerminateHandler(int id);
  // Runs the will-terminate handlers and OnWillTerminate (Run does at its end).
  void WillTerminate();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Clears the terminated flag (a host that runs the pump again).
  void ResetTerminated() { FTerminated = false; }

  // Hands an exception to OnException, or shows it when no handler is set.
  void HandleException(TObject* sender, std::exception_ptr e);
  // Shows an exception's message as an error dialog.
  void ShowException(const Exception& e);

  TExceptionEvent OnException;
  TNotifyEvent OnWillTerminate;

  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  TForm* FMainForm = nullptr;
  QString FTitle;
  bool FTerminated = false;
  int FHandling = 0;
  int FNextHandlerId = 0;
  QList<std::pair<int, std::function<void()>>> FWillTerminate;
};

// The process's application object (created on first use).
TApplication* Application();
// The application object when there is one (never creates it; for destructors).
TApplication* ExistingApplication();
// Frees the application object, its forms and the screen (QvApplication does it on exit).
void FreeApplication();

// The Qt application of the IDE and the runner: notify catches what an event handler raises
// and hands it to the application's exception handler; queued procedures report there too.
class QvApplication : public QApplication {
public:
  QvApplication(int& argc, char** argv);
  ~QvApplication() override;
  bool notify(QObject* receiver, QEvent* event) override;
};
