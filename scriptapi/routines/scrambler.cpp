/*
 * Exclusive-ors the text's bytes with a repeating key and writes them as Base64; since the same
 * exclusive-or undoes itself, unscrambling shares the helper and must find the same phrase in use.
 */
#include "scriptapi/routines/scrambler.h"

#include "platform/rtl/encoding.h"

#include <QByteArray>

namespace {

QString& PassPhrase() {
  static QString phrase = QString::fromUtf16(kQvDefaultScramblerPassPhrase);
  return phrase;
}

void XorWith(QByteArray& bytes, const QString& key) {
  const qsizetype n = key.size();
  // With a key of 4 units, byte 5 meets unit 1. The remainder needs a key that is not empty, so
  // the setter swaps an empty phrase for the default.
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(quint8(bytes[i]) ^ quint8(key[i % n].unicode() & 0xFF));
}

} // namespace

QString QvScramblerPassPhrase() { return PassPhrase(); }

void QvSetScramblerPassPhrase(const QString& passPhrase) {
  PassPhrase() = passPhrase.isEmpty() ? QString::fromUtf16(kQvDefaultScramblerPassPhrase) : passPhrase;
}

void QvLoadScramblerPassPhrase() { QvSetScramblerPassPhrase(qEnvironmentVariable("QUORVEL_SCRAMBLER_PASSPHRASE")); }

QString QvScramble(const QString& text) {
  if (text.isEmpty()) return QString();
  QByteArray bytes = text.toUtf8();
  XorWith(bytes, PassPhrase());
  return Base64Encode(bytes, true);
}

QString QvUnscramble(const QString& text) {
  if (text.isEmpty()) return QString();
  QByteArray bytes = Base64DecodeLenient(text);
  XorWith(bytes, PassPhrase());
  return QString::fromUtf8(bytes);
}
