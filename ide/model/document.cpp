/*
 * Manages the saved copy that stands beside the three live texts. Capturing overwrites it,
 * discarding copies it back, and its hash is computed on first request and then cached.
 */
#include "ide/model/document.h"

#include "platform/rtl/encoding.h"

TIDEDocument::TIDEDocument() = default;

void TIDEDocument::CaptureLastSaved()
{
    FLastSavedCod.Assign(FContentCod);
    FLastSavedDes.Assign(FContentDes);
    FLastSavedEvents.Assign(FContentEvents);
    FHasLastSaved = true;
    // Without this reset LastSavedFingerprint would go on returning the hash of the previous copy.
    FFingerprintKnown = false;
}

QString TIDEDocument::LastSavedFingerprint() const
{
    if (!FHasLastSaved)
        return QString();
    if (!FFingerprintKnown) {
        const QChar sep(0x0001);
        // The separators keep text that moves from one part to another from giving the same hash.
        FFingerprint = Sha256Hex(FLastSavedCod.Text() + sep + FLastSavedDes.Text() + sep + FLastSavedEvents.Text());
        FFingerprintKnown = true;
    }
    return FFingerprint;
}

void TIDEDocument::CopyLastSavedFrom(const TIDEDocument* ASource)
{
    if (!ASource)
        return;
    FLastSavedCod.Assign(ASource->FLastSavedCod);
    FLastSavedDes.Assign(ASource->FLastSavedDes);
    FLastSavedEvents.Assign(ASource->FLastSavedEvents);
    FHasLastSaved = ASource->FHasLastSaved;
    FFingerprint = ASource->FFingerprint;
    FFingerprintKnown = ASource->FFingerprintKnown;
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
