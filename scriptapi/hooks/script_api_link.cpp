/*
 * Holds the one link table, made empty at the first call, and raises the error naming an unfilled
 * entry.
 */
#include "scriptapi/hooks/script_api_link.h"

#include "platform/rtl/exceptions.h"

TQvScriptApiLink& TQvScriptApiLink::Instance() {
  static TQvScriptApiLink link;
  return link;
}

void TQvScriptApiLink::NotLinked(const char* name) {
  throw EInvalidOperation(QStringLiteral("%1 is not linked into this program").arg(QLatin1String(name)));
}
