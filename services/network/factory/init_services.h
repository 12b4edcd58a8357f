// Start-up of the script service objects, called by each program and test host after
// QvInitScriptApi.
#pragma once

class TwsCustomScripter;

// Makes the service classes known by name (type information, streaming), so the component
// library's registration finds them, and fills the component library's network procs. Call it
// before the first registration; calling it again is harmless.
void QvInitServices();

// The service objects' part of a scripter's registration that the component library's own
// registration leaves out (the HTTP object's base class). A host calls it after
// TQvScriptRegistry::RegisterTo.
void QvRegisterServices(TwsCustomScripter& scripter);
