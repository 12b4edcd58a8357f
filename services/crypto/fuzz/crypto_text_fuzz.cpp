// Fuzz target: the first byte picks a format and a mode, the rest is text. Every decoder
// either refuses the text with its "Invalid <format> text" or gives bytes that encode and
// decode back to themselves; decryption of the text in every mode either raises or answers,
// never crashes.
#include "services/crypto/aes_objects.h"
#include "services/crypto/crypto_text.h"

#include "platform/rtl/exceptions.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto format = TConvertType(data[0] % 8);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  try {
    const QByteArray bytes = QvCryptoDecode(text, format);
    if (QvCryptoDecode(QvCryptoEncode(bytes, format), format) != bytes) std::abort();
  } catch (const EConvertError& e) {
    if (!e.Message().startsWith(QLatin1String("Invalid "))) std::abort();
  }
  static const int kModes[] = {0, 1, 2, 3, 4, 5, 16};
  TQVAES aes;
  aes.SetKey(QStringLiteral("0123456789abcdef"));
  aes.SetAType(kModes[(data[0] >> 3) % 7]);
  aes.SetIVMode((data[0] >> 6) % 3);
  aes.SetPaddingMode(data[0] % 4);
  aes.outputFormat = format;
  try {
    (void)aes.Decrypt(text);
  } catch (const Exception&) {
  }
  return 0;
}
