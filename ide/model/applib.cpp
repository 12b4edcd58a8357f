/*
 * Turns firm and project records into what the lists show: bilingual texts, filtered copies,
 * sorted order, usage ratios and dates. Both languages of a text travel in one string that Tr
 * splits, reading the language from AppContext at each call, so a language change reaches only
 * texts built afterwards. The filters return new lists in the given order, while SortProjects
 * reorders its argument. Missing sizes and unreadable dates give empty text and sort last.
 */
#include "ide/model/applib.h"

#include "ide/model/appcontext.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"

#include <functional>

namespace {

QString AsciiLower(const QString& s) { return LowerCase(s); }

// Changes a to z only, so a letter such as ş keeps its case in the initials.
QChar AsciiUpper(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; }

// AOne and AMany are UTF-8 pairs of both languages. Tr picks the half first and the number goes in
// afterwards, so 3 with "%d units|%d birim" gives "3 units" or "3 birim". Zero or less gives an
// empty text.
QString CountText(int ACount, const char* AOne, const char* AMany)
{
    if (ACount <= 0)
        return QString();
    if (ACount == 1)
        return Tr(QString::fromUtf8(AOne));
    return Tr(QString::fromUtf8(AMany)).replace(QLatin1String("%d"), QString::number(ACount));
}

// <0 when a comes first.
int CompareDates(const QString& a, const QString& b, bool descending)
{
    TDateTime da = 0, db = 0;
    const bool okA = TryParseIsoDate(a, da), okB = TryParseIsoDate(b, db);
    // Only the comparison of two readable dates is reversed for descending order. An unreadable
    // date therefore comes last in both directions, and two of them count as equal.
    if (okA && okB) {
        const int c = da < db ? -1 : (da > db ? 1 : 0);
        return descending ? -c : c;
    }
    if (okA)
        return -1;
    if (okB)
        return 1;
    return 0;
}

int CompareSizes(qint64 a, qint64 b)
{
    // Sizes of zero or less count as unknown and equal, and go behind all others; the rest run
    // from large to small. 300, 0, 500 becomes 500, 300, 0.
    if (a <= 0 && b <= 0)
        return 0;
    if (a <= 0)
        return 1;
    if (b <= 0)
        return -1;
    return a > b ? -1 : (a < b ? 1 : 0);
}

// Classic quicksort (unstable), with the middle element as pivot.
void QuickSort(QList<TAppProject>& a, int lo, int hi, const std::function<int(const TAppProject&, const TAppProject&)>& cmp)
{
    while (lo < hi) {
        int i = lo, j = hi;
        // The pivot is a copy because the swaps below can move the element it came from.
        const TAppProject pivot = a[(lo + hi) / 2];
        while (i <= j) {
            // Both scans stop at elements equal to the pivot. That keeps them inside the range
            // without an index check, provided cmp is consistent.
            while (cmp(a[i], pivot) < 0)
                ++i;
            while (cmp(a[j], pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    a.swapItemsAt(i, j);
                ++i;
                --j;
            }
        }
        // Recursing into the shorter part and looping on the longer one keeps the stack depth
        // logarithmic. With lo 0, j 2, i 3 and hi 9, the call takes 0 to 2 and the loop goes on
        // with 3 to 9.
        if (j - lo < hi - i) {
            QuickSort(a, lo, j, cmp);
            lo = i;
        } else {
            QuickSort(a, i, hi, cmp);
            hi = j;
        }
    }
}

} // namespace

QString Tr(const QString& AText, const QString& ASeparator)
{
    if (ASeparator.isEmpty())
        return AText;
    // Only the first separator splits: "a|b|c" gives "a", or "b|c" in Turkish.
    const qsizetype at = AText.indexOf(ASeparator);
    if (at < 0)
        return AText;
    if (SameText(AppContext().Language(), QStringLiteral("tr")))
        return AText.mid(at + ASeparator.size());
    return AText.left(at);
}

QString PasswordRuleText()
{
    return Tr(QStringLiteral("At least 8 characters, with uppercase, lowercase, and a number.|En az 8 karakter; büyük harf, küçük harf ve rakam içermelidir."));
}

QString UnitsCountText(const TAppProject& AProject)
{
    return CountText(AProject.Units, "1 unit|1 birim", "%d units|%d birim");
}

QString MembersCountText(const TAppProject& AProject)
{
    return CountText(AProject.Members, "1 member|1 üye", "%d members|%d üye");
}

QString ShortDateText(const QString& AIsoText)
{
    TDateTime d = 0;
    if (!TryParseIsoDate(AIsoText, d))
        return QString();
    return FormatDateTime(QStringLiteral("d mmm yyyy"), d);
}

QString CreatedText(const TAppProject& AProject)
{
    const QString d = ShortDateText(AProject.RecDate);
    return d.isEmpty() ? QString() : Tr(QStringLiteral("Created %s|Oluşturma %s")).replace(QLatin1String("%s"), d);
}

QString UpdatedText(const TAppProject& AProject)
{
    const QString d = ShortDateText(AProject.RecUpdate);
    return d.isEmpty() ? QString() : Tr(QStringLiteral("Updated %s|Güncelleme %s")).replace(QLatin1String("%s"), d);
}

QString FormatByteSize(qint64 ABytes)
{
    if (ABytes <= 0)
        return QString();
    // Each unit starts exactly at its power of 1024: 1023 stays in bytes and 1536 becomes 1.5 KB.
    // MB is the largest unit, so 5 GB shows as 5120 MB.
    if (ABytes < 1024)
        return QString::number(ABytes) + QStringLiteral(" B");
    if (ABytes < 1048576)
        return Format(QStringLiteral("%.1f KB"), {double(ABytes) / 1024.0});
    return Format(QStringLiteral("%.1f MB"), {double(ABytes) / 1048576.0});
}

QString AvatarInitials(const QString& AName)
{
    QString s = Trim(AName);
    qsizetype start = 0;
    while (start < s.size() && !s[start].isLetter())
        ++start;
    s = s.mid(start);
    QStringList words;
    QString cur;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isLetter()) {
            // A capital after a small letter starts a new word, so "denizKaya" yields "DK". A run
            // of capitals stays together: "JSONParser" is one word and yields "JS".
            if (!cur.isEmpty() && c.isUpper() && cur.back().isLower()) {
                words.append(cur);
                cur.clear();
            }
            cur.append(c);
        } else if (!cur.isEmpty()) {
            words.append(cur);
            cur.clear();
        }
    }
    if (!cur.isEmpty())
        words.append(cur);
    // A name without letters, such as "123" or an empty one, still gets a visible mark.
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1) {
        const QString& w = words.first();
        QString r = w.left(w.size() == 1 ? 1 : 2);
        for (QChar& c : r)
            c = AsciiUpper(c);
        return r;
    }
    return QString(AsciiUpper(words[0][0])) + AsciiUpper(words[1][0]);
}

// Keep the ticket with a request and test it with IsCurrentTicket when the answer arrives. Each
// new ticket outdates the earlier ones on the same counter: after 5 and then 6 are handed out, an
// answer holding 5 is refused.
void NextTicket(int& ACounter, int& ATicket)
{
    ++ACounter;
    ATicket = ACounter;
}

bool IsCurrentTicket(int ATicket, int ACounter) { return ATicket == ACounter; }

bool IsStrongPassword(const QString& APassword)
{
    // The length counts UTF-16 units. This test and PasswordRuleText state the same rule, so
    // change them together.
    if (APassword.size() <= 7)
        return false;
    bool upper = false, lower = false, digit = false;
    for (QChar c : APassword) {
        upper = upper || c.isUpper();
        lower = lower || c.isLower();
        digit = digit || c.category() == QChar::Number_DecimalDigit;
    }
    return upper && lower && digit;
}

bool ContainsSearchText(const QString& AHaystack, const QString& ASearch)
{
    const QString search = Trim(ASearch);
    if (search.isEmpty())
        return true;
    return AsciiLower(AHaystack).contains(AsciiLower(search));
}

QList<TAppProject> FilterProjectsByText(const QList<TAppProject>& AProjects, const QString& ASearch)
{
    if (Trim(ASearch).isEmpty())
        return AProjects;
    // Here the fixed word is searched for the user's text, not the reverse. Typing "tab" is found
    // in "table" and "tablo", so it brings up every project with IsTable set.
    auto inWords = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (ContainsSearchText(QLatin1String(w), ASearch))
                return true;
        return false;
    };
    QList<TAppProject> out;
    for (const TAppProject& p : AProjects) {
        const bool hit = ContainsSearchText(p.Name, ASearch) || ContainsSearchText(p.GUID, ASearch) ||
                         ContainsSearchText(p.ActivationCode, ASearch) || ContainsSearchText(p.CategoryNameEn, ASearch) ||
                         ContainsSearchText(p.CategoryNameTr, ASearch) || ContainsSearchText(p.ProjectType, ASearch) ||
                         (p.IsTable && inWords({"table", "tablo", "cloud", "bulut"})) ||
                         (!Trim(p.LastErrorDateTime).isEmpty() && inWords({"error", "hata"}));
        if (hit)
            out.append(p);
    }
    return out;
}

QList<TAppProject> FilterProjectsByKind(const QList<TAppProject>& AProjects, TProjectCardKind AKind)
{
    if (AKind == pckAll)
        return AProjects;
    QList<TAppProject> out;
    for (const TAppProject& p : AProjects) {
        // Cloud and standard divide the list by IsTable, but JavaScript cuts across both, so one
        // project can appear under two kinds.
        const bool keep = (AKind == pckCloud && p.IsTable) || (AKind == pckStandard && !p.IsTable) ||
                          (AKind == pckJavaScript && IsJavaScriptProject(p));
        if (keep)
            out.append(p);
    }
    return out;
}

QList<TAppFirm> FilterFirmsByText(const QList<TAppFirm>& AFirms, const QString& ASearch)
{
    if (Trim(ASearch).isEmpty())
        return AFirms;
    QList<TAppFirm> out;
    for (const TAppFirm& f : AFirms)
        if (ContainsSearchText(f.Name, ASearch) || ContainsSearchText(f.GUID, ASearch))
            out.append(f);
    return out;
}

bool IsJavaScriptProject(const TAppProject& AProject)
{
    return SameText(AProject.ProjectType, QStringLiteral("JavaScript"));
}

qint64 MaxDiskBytes(const QList<TAppProject>& AProjects)
{
    // Starting from zero makes an empty list give 0, which UsageRatio accepts as a maximum.
    qint64 m = 0;
    for (const TAppProject& p : AProjects)
        m = std::max(m, p.DiskBytes);
    return m;
}

qint64 MaxTrafficBytes(const QList<TAppProject>& AProjects)
{
    qint64 m = 0;
    for (const TAppProject& p : AProjects)
        m = std::max(m, p.TrafficBytes);
    return m;
}

float UsageRatio(qint64 AValue, qint64 AMax)
{
    // A maximum of zero returns here instead of dividing by it. Otherwise 25 of 100 gives 0.25,
    // and a value above the maximum is held at 1.
    if (AValue <= 0 || AMax <= 0)
        return 0;
    if (AValue < AMax)
        return float(double(AValue) / double(AMax));
    return 1;
}

void SortProjects(QList<TAppProject>& AProjects, TProjectCardSort ASort)
{
    if (ASort == pcsDefault || AProjects.size() < 2)
        return;
    std::function<int(const TAppProject&, const TAppProject&)> cmp;
    switch (ASort) {
    case pcsName: cmp = [](const TAppProject& a, const TAppProject& b) { return CompareText(a.Name, b.Name); }; break;
    case pcsCreatedDesc: cmp = [](const TAppProject& a, const TAppProject& b) { return CompareDates(a.RecDate, b.RecDate, true); }; break;
    case pcsCreatedAsc: cmp = [](const TAppProject& a, const TAppProject& b) { return CompareDates(a.RecDate, b.RecDate, false); }; break;
    case pcsUpdatedDesc: cmp = [](const TAppProject& a, const TAppProject& b) { return CompareDates(a.RecUpdate, b.RecUpdate, true); }; break;
    case pcsUpdatedAsc: cmp = [](const TAppProject& a, const TAppProject& b) { return CompareDates(a.RecUpdate, b.RecUpdate, false); }; break;
    case pcsDiskDesc: cmp = [](const TAppProject& a, const TAppProject& b) { return CompareSizes(a.DiskBytes, b.DiskBytes); }; break;
    case pcsTrafficDesc: cmp = [](const TAppProject& a, const TAppProject& b) { return CompareSizes(a.TrafficBytes, b.TrafficBytes); }; break;
    case pcsCodeDesc: cmp = [](const TAppProject& a, const TAppProject& b) { return CompareSizes(a.TotalCharCount, b.TotalCharCount); }; break;
    // An unknown order must leave before the sort, because calling the empty cmp would throw.
    default: return;
    }
    QuickSort(AProjects, 0, int(AProjects.size()) - 1, cmp);
}

bool TryParseIsoDate(const QString& AText, TDateTime& ADate)
{
    const QString t = Trim(AText);
    if (t.isEmpty())
        return false;
    return TryISO8601ToDate(t, ADate, false);
}
