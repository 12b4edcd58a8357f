/*
 * Derives a variable name from the form's class name and builds sample code that creates and shows
 * the form.
 */
#include "ide/model/formaccess.h"

#include "ide/model/directives.h"
#include "platform/rtl/strutils.h"

QString FormVariableName(const QString& AUnitName)
{
    const QString cls = FormClassName(AUnitName);
    // Requiring two characters keeps a lone "T" from leaving nothing: TOrders gives Orders, while
    // a class without the prefix falls back to the trimmed unit name.
    QString v = (cls.size() >= 2 && (cls[0] == u'T' || cls[0] == u't')) ? cls.mid(1) : Trim(AUnitName);
    return v.isEmpty() ? QStringLiteral("Form") : v;
}

QString FormAccessSnippet(const QString& AUnitName)
{
    const QString v = FormVariableName(AUnitName);
    const QString c = FormClassName(AUnitName);
    return QStringList{QStringLiteral("(* Paste this into MAIN (or a button on another form). *)"), QStringLiteral("var"),
                       QStringLiteral("  ") + v + QStringLiteral(": ") + c + u';', QStringLiteral("begin"),
                       QStringLiteral("  ") + v + QStringLiteral(" := ") + c + QStringLiteral(".Create(Application);"),
                       QStringLiteral("  ") + v + QStringLiteral(".Show;"), QStringLiteral("end;")}
        .join(QStringLiteral("\r\n"));
}
