/*
 * Turns UTF-16 text into a quoted ASCII JSON string and appends it to a byte array or a QString.
 * Both public overloads run the same template, which fills a stack buffer slice by slice and hands
 * it to the Flush overload matching the output type. Existing output is kept, and empty text still
 * yields a pair of quotes.
 */
#include "ide/model/jsonascii.h"

#include <algorithm>

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
constexpr qsizetype kChunk = 4096;

void Flush(QByteArray& AOut, const char* ABuf, qsizetype AUsed) { AOut.append(ABuf, AUsed); }
void Flush(QString& AOut, const char16_t* ABuf, qsizetype AUsed)
{
    AOut.append(reinterpret_cast<const QChar*>(ABuf), AUsed);
}

template <typename Out, typename Char>
void AppendEscaped(Out& AOut, QStringView AText)
{
    // Characters go through a small buffer in slices that cannot overflow it: each character
    // takes at most six places.
    constexpr qsizetype kSlice = kChunk / 6;
    // A slice is 4096 / 6 = 682 characters, at most 4092 places, plus the opening quote of the
    // first slice.
    Char buf[kChunk + 8];
    const char16_t* text = reinterpret_cast<const char16_t*>(AText.data());
    const qsizetype n = AText.size();
    qsizetype used = 0;
    buf[used++] = '"';
    for (qsizetype pos = 0; pos < n;) {
        const qsizetype end = std::min(n, pos + kSlice);
        for (; pos < end; ++pos) {
            const char16_t c = text[pos];
            // One unsigned comparison tests both ends: U+000A wraps to 0xFFEA and fails, U+007F
            // gives 0x5F and passes, U+0080 gives 0x60 and fails.
            if (char16_t(c - 0x20) < 0x60) {
                if (c == u'"' || c == u'\\')
                    buf[used++] = '\\';
                buf[used++] = Char(c);
                continue;
            }
            buf[used++] = '\\';
            switch (c) {
            case u'\b': buf[used++] = 'b'; break;
            case u'\t': buf[used++] = 't'; break;
            case u'\n': buf[used++] = 'n'; break;
            case u'\f': buf[used++] = 'f'; break;
            case u'\r': buf[used++] = 'r'; break;
            default:
                // Works on UTF-16 units, so a character outside the BMP becomes two escapes, one
                // for each surrogate.
                buf[used++] = 'u';
                buf[used++] = kHex[(c >> 12) & 0xF];
                buf[used++] = kHex[(c >> 8) & 0xF];
                buf[used++] = kHex[(c >> 4) & 0xF];
                buf[used++] = kHex[c & 0xF];
                break;
            }
        }
        Flush(AOut, buf, used);
        used = 0;
    }
    buf[used++] = '"';
    Flush(AOut, buf, used);
}

} // namespace

void AppendAsciiJsonString(QByteArray& AOut, QStringView AText) { AppendEscaped<QByteArray, char>(AOut, AText); }
void AppendAsciiJsonString(QString& AOut, QStringView AText) { AppendEscaped<QString, char16_t>(AOut, AText); }
