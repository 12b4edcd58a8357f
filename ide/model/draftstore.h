#pragma once
// Unsaved edits of an open project, kept in a local file so they survive a crash or a closed
// IDE. The file is one compact JSON object in pure ASCII with a byte-order mark:
// {"version":1,"savedAt":"<UTC ISO 8601 with ms>","drafts":[{"name",...}]}, replaced atomically.
// UI thread only; one store per open project.

#include "ide/model/project.h"
#include "platform/rtl/datetime.h"

struct TIDEDraft {
    QString Name;
    TIDEUnitKind Kind = ukCode;
    QString GuidCod;
    QString GuidDes;
    QString ContentCod;
    QString ContentDes;
    QString ContentEvents;
    QString BaseFingerprint;
};

struct TIDEDraftRestoreResult {
    int Restored = 0;
    int ServerChanged = 0;
};

class TIDEDraftStore {
public:
    explicit TIDEDraftStore(const QString& AFileName);

    const QString& FileName() const { return FFileName; }
    const QList<TIDEDraft>& Drafts() const { return FDrafts; }
    // Local time of the loaded file's "savedAt"; 0 when unknown or unreadable.
    TDateTime SavedAt() const { return FSavedAt; }
    const QString& LastError() const { return FLastError; }

    // Writes the dirty documents, or deletes the file when there are none. Raises on
    // file-system failures; the previous file stays whole.
    void WriteDirty(const TIDEProject* AProject);
    // True when at least one draft was loaded; a malformed file sets LastError.
    bool LoadDrafts();
    int PendingCount(const TIDEProject* AProject) const;
    int ServerChangedCount(const TIDEProject* AProject) const;
    TIDEDraftRestoreResult ApplyTo(TIDEProject* AProject);
    void Clear();

private:
    // The whole file (byte-order mark and ASCII JSON) beside the target, then moved over it.
    void WriteTextAtomic(const QByteArray& AText);
    static TIDEDocument* FindDraftDocument(const TIDEProject* AProject, const TIDEDraft& ADraft);
    static bool DraftDiffers(const TIDEDocument* ADocument, const TIDEDraft& ADraft);
    static bool BaseChanged(const TIDEDocument* ADocument, const TIDEDraft& ADraft);
    void DeleteFile();

    QString FFileName;
    QList<TIDEDraft> FDrafts;
    TDateTime FSavedAt = 0;
    QString FLastError;
};
