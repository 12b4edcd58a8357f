// The bodies of the component library's network procs: the creation methods of the script
// form and the members of the network classes (TQvNetworkFactory's table).
#pragma once

// Fills every entry of TQvNetworkFactory's table but the web browser's (its class is not
// built yet). Filling twice is harmless.
void QvFillNetworkProcs();
