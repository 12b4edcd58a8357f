/*
 * Refers to both browser classes through StaticClass and returns their names.
 */
#include "platform/kit/web/webclasses.h"

#include "platform/kit/web/webbrowser.h"

QStringList RegisterKitWebClasses() { return {TWebBrowser::StaticClass()->Name(), TKitWebBrowser::StaticClass()->Name()}; }
