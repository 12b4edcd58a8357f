// Fuzz target: any text as a toast's message and options (split at the first NUL) and as a
// colour. Parsing never throws and always gives a known position, a non-empty look and the
// icon colour rule; the colour reader never throws.
#include "components/forms/toasts.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype nul = bytes.indexOf('\0');
  const QString message = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
  const QString options = nul < 0 ? QString() : QString::fromUtf8(bytes.mid(nul + 1));
  for (const char* type : {"", "success", "error"}) {
    const TQvToastEntry e = TQvToast::ParseEntry(message, options, QString::fromLatin1(type));
    if (e.Position != QLatin1String("top") && e.Position != QLatin1String("center") &&
        e.Position != QLatin1String("bottom"))
      std::abort();
    if (e.IconColor == 0 && e.TextColor != 0) std::abort();
    if (e.ShowIcon != !e.Icon.isEmpty() && e.Icon.isEmpty()) std::abort();
    if (*type && e.Icon.isEmpty()) std::abort();
  }
  (void)TQvToast::ParseColor(message, 0x12345678);
  (void)TQvToast::ParseColor(options, 0);
  return 0;
}
