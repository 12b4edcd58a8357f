#pragma once
// Scrambling of texts that scripts keep or send: the UTF-8 bytes exclusive-or a repeating
// pass phrase (the low 8 bits of each of its UTF-16 units), then Base64 with CR LF after
// every 76 characters. This is obfuscation, not encryption: anyone with the pass phrase, or
// enough scrambled texts, reads them back.
//
// The pass phrase is a runtime setting shared by all scramble routines, read at start-up from
// QUORVEL_SCRAMBLER_PASSPHRASE (beside QUORVEL_API_BASE_URL, the service's base address); the
// default keeps texts scrambled by earlier versions readable. An empty value is ignored.

#include <QString>

// The pass phrase in use.
QString QvScramblerPassPhrase();
// Sets it; an empty text restores the default.
void QvSetScramblerPassPhrase(const QString& passPhrase);
inline constexpr const char16_t* kQvDefaultScramblerPassPhrase = u"TivbarnLocksetTest-8193";
// Takes the pass phrase from QUORVEL_SCRAMBLER_PASSPHRASE (the default when unset or empty).
void QvLoadScramblerPassPhrase();

// Empty in, empty out.
QString QvScramble(const QString& text);
// Characters outside the Base64 alphabet are skipped; bytes that are no UTF-8 after
// unscrambling become replacement characters. Never raises.
QString QvUnscramble(const QString& text);
