#pragma once
// QuorvelIDE's entry: the Qt application, the shell form as the only form made at start, the
// loop. SIGINT and SIGTERM reach the UI thread through a self-pipe and end the loop the normal way
// (exit code 0). An exception that escapes is logged as "Unhandled exception: <message>", written
// to standard error, and the exit code is 1.
int QuorvelIDEMain(int argc, char** argv);
