#include "ide/model/jsonascii.h"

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
    // Characters go through a small buffer; each escape takes at most six.
    Char buf[kChunk + 8];
    qsizetype used = 0;
    buf[used++] = '"';
    for (const QChar qc : AText) {
        if (used > kChunk) {
            Flush(AOut, buf, used);
            used = 0;
        }
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c <= 0x7F) {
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
            buf[used++] = 'u';
            buf[used++] = kHex[(c >> 12) & 0xF];
            buf[used++] = kHex[(c >> 8) & 0xF];
            buf[used++] = kHex[(c >> 4) & 0xF];
            buf[used++] = kHex[c & 0xF];
            break;
        }
    }
    buf[used++] = '"';
    Flush(AOut, buf, used);
}

} // namespace

void AppendAsciiJsonString(QByteArray& AOut, QStringView AText) { AppendEscaped<QByteArray, char>(AOut, AText); }
void AppendAsciiJsonString(QString& AOut, QStringView AText) { AppendEscaped<QString, char16_t>(AOut, AText); }
