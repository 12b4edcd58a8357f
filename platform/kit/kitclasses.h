// Makes sure every UI-pack class is linked and registered for form-text streaming, the
// web, media, QR and chart parts included where they are built. Hosts call it once at start.
#pragma once

#include <QStringList>

// The names of the registered kit classes, in a fixed order.
QStringList QvRegisterKitClasses();
