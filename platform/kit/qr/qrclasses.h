// Links and registers the QR code classes for streaming (hosts that read form text call it).
#pragma once

#include <QStringList>

QStringList RegisterKitQrClasses();
