// Start-up of the script service objects, called by each program and test host after
// QvInitScriptApi.
#pragma once


// Makes the service classes known by name (type information, streaming), so the component
// library's registration (step 15, which it extends with the HTTP object's base class) finds
// them, and fills the component library's network procs; registration step 17 also gives the
// "InAppBrowser" object its Open and Close. Call it
// before the first registration; calling it again is harmless.
void QvInitServices();
