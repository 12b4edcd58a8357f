/*
 * Puts the given name into the message and throws at once.
 */
#include "scriptapi/stand_ins.h"

#include "platform/rtl/exceptions.h"

void QvNotAvailableYet(const char* name) {
  throw EInvalidOperation(QStringLiteral("%1 is not available yet").arg(QLatin1String(name)));
}
