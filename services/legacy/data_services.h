#pragma once
// Start-up of the data, JSON, crypto and device service objects: gives the script registry's
// steps their bodies (5 the JSON object model, 6 the crypto classes, 7 the location manager, 9 the data-access
// registry with the JSON dataset as its part 5). The programs call it once, after
// QvInitScriptApi and before the first scripter is registered, through QvInitServices.

void QvInitDataServices();
