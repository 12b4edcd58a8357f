#pragma once
// One script unit of the project open in the IDE: code, form text and event bindings as line
// lists, with a copy of the state last loaded or saved.

#include "ide/model/types.h"
#include "platform/rtl/stringlist.h"

class TIDEDocument {
public:
    TIDEDocument();
    TIDEDocument(const TIDEDocument&) = delete;
    TIDEDocument& operator=(const TIDEDocument&) = delete;

    bool IsOpen = false;
    QString ModName;
    QString ValStr;
    QString GuidCod;
    QString GuidDes;
    QString Name;
    TIDEUnitKind Kind = ukCode;
    TIDEViewMode LastMode = vmCode;

    // The three texts; their Text is each line followed by CR LF.
    TStringList& ContentCod() { return FContentCod; }
    TStringList& ContentDes() { return FContentDes; }
    TStringList& ContentEvents() { return FContentEvents; }
    const TStringList& ContentCod() const { return FContentCod; }
    const TStringList& ContentDes() const { return FContentDes; }
    const TStringList& ContentEvents() const { return FContentEvents; }

    bool IsDirty() const { return FIsDirty; }
    void MarkDirty() { FIsDirty = true; }
    void ClearDirty() { FIsDirty = false; }

    void CaptureLastSaved();
    bool HasLastSaved() const { return FHasLastSaved; }
    // SHA-256 (hex) of the UTF-8 of saved code, U+0001, saved form text, U+0001, saved
    // bindings; empty without a saved copy.
    QString LastSavedFingerprint() const;
    void CopyLastSavedFrom(const TIDEDocument* ASource);
    void DiscardUnsavedChanges();

private:
    TStringList FContentCod, FContentDes, FContentEvents;
    TStringList FLastSavedCod, FLastSavedDes, FLastSavedEvents;
    bool FIsDirty = false;
    bool FHasLastSaved = false;
    // The fingerprint of the saved copies, worked out once after each capture.
    mutable QString FFingerprint;
    mutable bool FFingerprintKnown = false;
};
