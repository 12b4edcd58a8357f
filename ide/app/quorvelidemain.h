#pragma once
// QuorvelIDE's entry. The start-up runs as explicit steps in a fixed order: the kit's start
// function, the Qt application, the engine's class registry and the script API's globals (date
// and time formats with them), the service classes, the runtime's HTTP pool; then the
// application object, the shell form TFrmMain as the only form made at start, and the loop.
// SIGINT and SIGTERM reach the UI thread through a self-pipe: the form in front is deactivated
// (the IDE form writes its drafts), the loop ends and the normal shutdown runs (exit code 0):
// the shell's own shutdown, the remaining forms, the script API, the cloud clients last.
// An exception that escapes is logged as "Unhandled exception: <message>", written to standard
// error, and the exit code is 1.
#include <functional>

class TFrmMain;

// The first start-up step: heap blocks of this size and more get mappings of their own (glibc's
// threshold fixed here instead of sliding up after the first large free), so the large buffers of
// a long session, such as the output panel's text and line lists, go back to the system when they
// are replaced instead of leaving the heap fragmented.
constexpr int kQuorvelIDEMmapThreshold = 4 * 1024 * 1024;

int QuorvelIDEMain(int argc, char** argv);

// Called once the shell form is shown, before the loop starts (tests drive the program from it
// by queueing their steps); empty: none.
using TQuorvelIDEStartHook = std::function<void(TFrmMain& AShell)>;
void SetQuorvelIDEStartHook(TQuorvelIDEStartHook AHook);
