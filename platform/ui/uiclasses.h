// Makes sure every class of the UI library is linked and registered for streaming (a static
// library only brings in what a program references): hosts that read form text call this
// once at start.
#pragma once

#include <QStringList>

// The names of the registered UI classes, in a fixed order.
QStringList RegisterUiClasses();
