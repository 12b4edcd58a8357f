// Start-up of the script service objects, called by each program and test host after
// QvInitScriptApi.
#pragma once

class TwsCustomScripter;

// Makes the service classes known (type information, streaming) and hands the network
// registration to the script registration (see init_services.cpp).
void QvInitServices();

// The service objects' part of a scripter's registration: the network classes and the
// creation methods of the script form. Until the component library's registration step
// calls it, a host calls it after TQvScriptRegistry::RegisterTo.
void QvRegisterServices(TwsCustomScripter& scripter);
