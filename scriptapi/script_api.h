#pragma once
// Start and end of the script API in a program: call QvInitScriptApi once after the
// application object exists (format settings, the service objects, the UI classes for
// streaming, the streaming-class step, the runtime's link table) and QvShutdownScriptApi
// before it goes away. Test hosts call the same pair.

void QvInitScriptApi();
void QvShutdownScriptApi();
