/*
 * Maps unit kinds to captions and stored kind names and back, and compares two texts unless a flag
 * switches the test off.
 */
#include "ide/model/types.h"

#include "platform/rtl/strutils.h"

QString UnitKindCaption(TIDEUnitKind AKind)
{
    switch (AKind) {
    case ukForm: return QStringLiteral("Form");
    case ukClass: return QStringLiteral("Class");
    default: return QStringLiteral("Code");
    }
}

QString UnitKindTypeName(TIDEUnitKind AKind)
{
    switch (AKind) {
    case ukForm: return QStringLiteral("WyxFormCode");
    case ukClass: return QStringLiteral("WyxClass");
    default: return QStringLiteral("WyxObject");
    }
}

TIDEUnitKind UnitKindFromTypeName(const QString& AValStr, bool AHasDesign)
{
    // The form text wins over the stored name: "WyxClass" with a design still gives ukForm.
    if (AHasDesign)
        return ukForm;
    if (SameText(AValStr, QStringLiteral("WyxFormCode")) || SameText(AValStr, QStringLiteral("WyxFormDesign")))
        return ukForm;
    if (SameText(AValStr, QStringLiteral("WyxClassCode")) || SameText(AValStr, QStringLiteral("WyxClass")))
        return ukClass;
    // Unknown and empty names, and "WyxObject" itself, end here as code units.
    return ukCode;
}

bool TextDiffers(const QString& AText1, const QString& AText2, bool ASuppress1, bool ASuppress2)
{
    if (ASuppress1 || ASuppress2)
        return false;
    return AText1 != AText2;
}
