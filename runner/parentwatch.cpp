#include "runner/parentwatch.h"

#include <csignal>
#include <cstdlib>

#include <sys/prctl.h>
#include <unistd.h>

bool QvBindLifetimeToParent(pid_t AParentAtStart)
{
  pid_t expected = AParentAtStart;
  if (const char* named = std::getenv(kRunnerParentPidVariable)) {
    char* end = nullptr;
    const long pid = std::strtol(named, &end, 10);
    if (end != named && *end == '\0' && pid > 0)
      expected = pid_t(pid);
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Checked after the request: a parent that ended before it would never deliver the signal.
  return ::getppid() == expected;
}
