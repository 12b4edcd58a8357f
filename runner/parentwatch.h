#pragma once
// A runner never outlives the program that started it: the kernel kills the runner (SIGKILL) when
// its parent ends, and a runner whose parent is already gone by the time it boots ends at once.

#include <sys/types.h>

// The environment variable a starting program may set to its own process id; the runner then
// compares its parent with it (without it, with the parent seen when main began).
inline constexpr char kRunnerParentPidVariable[] = "QUORVEL_RUNNER_PARENT_PID";

// Asks for SIGKILL on the parent's death, then checks that the parent is still AParentAtStart (or
// the pid named by kRunnerParentPidVariable when that holds a number). False: the parent already
// changed, the runner must end.
bool QvBindLifetimeToParent(pid_t AParentAtStart);
