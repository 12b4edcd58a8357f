/*
 * Refers to the QR control's class by name, so linking this registers it.
 */
#include "platform/kit/qr/qrclasses.h"

#include "platform/kit/qr/qrcode.h"

QStringList RegisterKitQrClasses() { return {TKitWXQRCode::StaticClass()->Name()}; }
