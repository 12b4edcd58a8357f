#include "ide/model/sourcelocation.h"

#include "platform/rtl/strutils.h"

namespace {

bool IsBoundaryChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool IsIdentChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The digit run at i (advanced past it); false when it is no number that fits.
bool ReadNumber(const QString& s, qsizetype& i, int& AValue)
{
    const qsizetype start = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    if (i == start)
        return false;
    bool ok = false;
    const int v = s.mid(start, i - start).toInt(&ok);
    if (!ok)
        return false;
    AValue = v;
    return true;
}

} // namespace

namespace {

// The 1-based position of AWord in AText at or after `from` (0-based) with no letter, digit
// or "_" before it, else 0.
int FindWordFrom(const QString& AText, const QString& AWord, qsizetype from)
{
    if (AWord.isEmpty())
        return 0;
    const QString text = AnsiUpperCase(AText);
    const QString word = AnsiUpperCase(AWord);
    while (true) {
        const qsizetype at = text.indexOf(word, from);
        if (at < 0)
            return 0;
        if (at == 0 || !IsBoundaryChar(text[at - 1]))
            return int(at + 1);
        from = at + 1;
    }
}

} // namespace

int FindWord(const QString& AText, const QString& AWord) { return FindWordFrom(AText, AWord, 0); }

QString ValueAfterWord(const QString& AText, const QString& AWord)
{
    // An occurrence that names nothing is passed over: a plain word after it («1 unit hatalı»),
    // or a Turkish suffix («unit'i») without a quoted name. A name is quoted or ends at a
    // character that is no letter. None: empty.
    qsizetype from = 0;
    while (const int pos = FindWordFrom(AText, AWord, from)) {
        from = pos;
        qsizetype i = pos - 1 + AWord.size();
        // A Turkish suffix («unit'i 'Main'»): only a quoted name may follow it.
        const bool suffix = i + 1 < AText.size() && AText[i] == u'\'' && AText[i + 1].isLetter();
        if (suffix)
            for (++i; i < AText.size() && AText[i].isLetter();)
                ++i;
        while (i < AText.size() && AText[i] == u' ')
            ++i;
        if (i >= AText.size())
            return QString();
        const QChar c = AText[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype close = AText.indexOf(c, i + 1);
            return close < 0 ? AText.mid(i + 1) : AText.mid(i + 1, close - i - 1);
        }
        if (suffix)
            continue;
        const qsizetype start = i;
        while (i < AText.size() && IsIdentChar(AText[i]))
            ++i;
        if (i > start && (i == AText.size() || !AText[i].isLetter()))
            return AText.mid(start, i - start);
    }
    return QString();
}

bool NumberAfterWord(const QString& AText, const QString& AWord, int& AValue)
{
    const int pos = FindWord(AText, AWord);
    if (pos == 0)
        return false;
    qsizetype i = pos - 1 + AWord.size();
    while (i < AText.size() && !IsDigit(AText[i]))
        ++i;
    int v = 0;
    if (!ReadNumber(AText, i, v) || v <= 0)
        return false;
    AValue = v;
    return true;
}

bool ParseSourceLocation(const QString& AText, TIDESourceLocation& ALocation)
{
    ALocation = TIDESourceLocation();
    // The engine names a run-time error's unit "File library Name:"; compile messages say
    // "Unit Name:", the runtime's wrapper "(RunUnit Name)".
    const QString library = QStringLiteral("File library ");
    if (const int at = FindWord(AText, library)) {
        const qsizetype start = at - 1 + library.size();
        const qsizetype colon = AText.indexOf(u':', start);
        if (colon >= 0)
            ALocation.UnitName = Trim(AText.mid(start, colon - start));
    }
    if (ALocation.UnitName.isEmpty())
        ALocation.UnitName = ValueAfterWord(AText, QStringLiteral("Unit"));
    if (ALocation.UnitName.isEmpty())
        ALocation.UnitName = ValueAfterWord(AText, QStringLiteral("RunUnit"));

    const QString sourcePos = QStringLiteral("Source position:");
    if (const int at = FindWord(AText, sourcePos)) {
        qsizetype i = at - 1 + sourcePos.size();
        while (i < AText.size() && !IsDigit(AText[i]))
            ++i;
        int line = 0;
        ReadNumber(AText, i, line);
        ALocation.Line = line;
        if (i < AText.size() && AText[i] == u',') {
            ++i;
            int column = 0;
            if (ReadNumber(AText, i, column))
                ALocation.Column = column;
        }
    } else {
        for (const char* w : {"satır", "satir", "line"}) {
            int v = 0;
            if (NumberAfterWord(AText, QString::fromUtf8(w), v)) {
                ALocation.Line = v;
                break;
            }
        }
    }
    if (ALocation.Column == 0)
        for (const char* w : {"Sütun", "Sutun", "Column"}) {
            int v = 0;
            if (NumberAfterWord(AText, QString::fromUtf8(w), v)) {
                ALocation.Column = v;
                break;
            }
        }
    return ALocation.Line > 0;
}
