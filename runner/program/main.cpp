// QuorvelRunner: runs one project from a run snapshot for the IDE (see runnermain.h).
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "runner/parentwatch.h"
#include "runner/runnermain.h"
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
  QvShutdownScriptApi();
  return code;
}
