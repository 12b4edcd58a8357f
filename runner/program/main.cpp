// QuorvelRunner: runs one project from a run snapshot for the IDE (see runnermain.h).
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "runner/parentwatch.h"
#include "runner/runnermain.h"
#include "runtime/cloud/api_client.h"
#include "scriptapi/script_api.h"
#include "services/network/factory/init_services.h"

#include <unistd.h>

int main(int argc, char** argv)
{
  // Bound to the IDE's life first of all: no runner is left behind by an IDE that was killed.
  if (!QvBindLifetimeToParent(::getppid()))
    return TFrmRunnerMain::kExitFailed;
  QvPrepareWebAndMedia();  // before the application object exists
  QvApplication app(argc, argv);
  MainQueue::SetMainThread();
  QvInitScriptApi();
  QvInitServices();
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  int code = 0;
  {
    auto* form = new TFrmRunnerMain(Application(), arguments);
    Application()->SetMainForm(form);
    form->AfterConstruction();
    while (!Application()->Terminated())
      Application()->HandleMessage();
    code = form->ExitCode() < 0 ? TFrmRunnerMain::kExitStopped : form->ExitCode();
    delete form;
  }
  // A cloud request still in flight (the stop ended the script's wait for it) is cancelled here:
  // the program's exit would otherwise wait for its worker up to the request's own time limit.
  TApiClient::Shutdown(500);
  QvShutdownScriptApi();
  return code;
}
