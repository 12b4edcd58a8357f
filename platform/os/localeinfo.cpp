/*
 * Reads the system locale afresh on each call and reduces its name to a language code or a Turkish
 * yes-or-no.
 */
#include "platform/os/localeinfo.h"

#include <QLocale>
#include <QRegularExpression>

namespace LocaleInfo {

QString CurrentLangId()
{
    const QLocale loc = QLocale::system();
    // The C locale names no language, so it counts as unknown.
    if (loc.language() == QLocale::C)
        return QString();
    return loc.name();
}

QString LanguageCode()
{
    const QString id = CurrentLangId();
    // Cuts at the first separator: "en_US" gives "en", and an id without one is kept whole.
    const int cut = id.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    return (cut < 0 ? id : id.left(cut)).toLower();
}

bool IsTurkishLangId(const QString& langId)
{
    const QString id = langId.trimmed();
    return id.compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0 ||
           id.compare(QLatin1String("tu"), Qt::CaseInsensitive) == 0 ||
           id.startsWith(QLatin1String("tr-"), Qt::CaseInsensitive) ||
           id.startsWith(QLatin1String("tr_"), Qt::CaseInsensitive);
}

bool IsTurkishLocale()
{
    return IsTurkishLangId(CurrentLangId());
}

} // namespace LocaleInfo
