#include "ide/model/document.h"

#include "platform/rtl/encoding.h"

TIDEDocument::TIDEDocument() = default;

void TIDEDocument::CaptureLastSaved()
{
    FLastSavedCod.Assign(FContentCod);
    FLastSavedDes.Assign(FContentDes);
    FLastSavedEvents.Assign(FContentEvents);
    FHasLastSaved = true;
}

QString TIDEDocument::LastSavedFingerprint() const
{
    if (!FHasLastSaved)
        return QString();
    const QChar sep(0x0001);
    return Sha256Hex(FLastSavedCod.Text() + sep + FLastSavedDes.Text() + sep + FLastSavedEvents.Text());
}

void TIDEDocument::CopyLastSavedFrom(const TIDEDocument* ASource)
{
    if (!ASource)
        return;
    FLastSavedCod.Assign(ASource->FLastSavedCod);
    FLastSavedDes.Assign(ASource->FLastSavedDes);
    FLastSavedEvents.Assign(ASource->FLastSavedEvents);
    FHasLastSaved = ASource->FHasLastSaved;
}

void TIDEDocument::DiscardUnsavedChanges()
{
    if (FHasLastSaved) {
        FContentCod.Assign(FLastSavedCod);
        FContentDes.Assign(FLastSavedDes);
        FContentEvents.Assign(FLastSavedEvents);
    }
    FIsDirty = false;
}
