/*
 * Keeps the unsaved edits of a project in a JSON file and puts them back later. WriteDirty stores
 * the dirty documents with the fingerprint of the saved copy each edit started from. LoadDrafts
 * reads the file into FDrafts, which the counting methods and ApplyTo then compare with the open
 * project. Load problems end up in FLastError, while failures to write or delete are raised as
 * exceptions. Applying leaves the drafts and the file in place until Clear or a later WriteDirty.
 */
#include "ide/model/draftstore.h"

#include "ide/model/apppaths.h"
#include "ide/model/jsonascii.h"
#include "platform/json/json.h"
#include "platform/os/paths.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {

QString StringMember(const JsonObject& o, const char* key)
{
    const JsonValue* v = o.Find(QLatin1String(key));
    return v && v->IsString() ? v->AsString() : QString();
}

// Accepts a number or a numeric string, and falls back to ukCode for anything missing, malformed
// or outside 1 to 3.
TIDEUnitKind KindMember(const JsonObject& o)
{
    const JsonValue* v = o.Find(QStringLiteral("kind"));
    if (!v)
        return ukCode;
    qint64 k = 0;
    if (v->IsNumber()) {
        const double d = v->AsFloat();
        if (!std::isfinite(d))
            return ukCode;
        // Clamping comes before the cast because converting a double too large for qint64 is
        // undefined. The limits -1 and 4 are themselves out of range, so 1e300 becomes 4 and ends
        // as ukCode, while 2.9 is cut to 2.
        k = qint64(std::trunc(std::clamp(d, -1.0, 4.0)));
    } else if (v->IsString()) {
        int i = 0;
        if (!TryStrToInt(v->AsString(), i))
            return ukCode;
        k = i;
    } else {
        return ukCode;
    }
    return (k >= 1 && k <= 3) ? TIDEUnitKind(k) : ukCode;
}

} // namespace

TIDEDraftStore::TIDEDraftStore(const QString& AFileName) : FFileName(AFileName) {}

void TIDEDraftStore::WriteDirty(const TIDEProject* AProject)
{
    if (!AProject)
        return;
    FLastError.clear();
    // A rough guess of 64 bytes per line that only sizes the buffer; a wrong guess costs a
    // reallocation, not data.
    qsizetype estimate = 64;
    for (int i = 0; i < AProject->Count(); ++i) {
        const TIDEDocument* doc = AProject->GetDocument(i);
        if (doc->IsDirty())
            estimate += 256 + (doc->ContentCod().Count() + doc->ContentDes().Count() + doc->ContentEvents().Count()) * 64;
    }
    QByteArray out;
    out.reserve(estimate);
    out.append("\xEF\xBB\xBF{\"version\":1,\"savedAt\":");
    AppendAsciiJsonString(out, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
    out.append(",\"drafts\":[");
    int written = 0;
    for (int i = 0; i < AProject->Count(); ++i) {
        const TIDEDocument* doc = AProject->GetDocument(i);
        if (!doc->IsDirty())
            continue;
        // Counts the drafts written rather than using i, so skipped clean documents leave no stray
        // comma.
        if (written++ > 0)
            out.append(',');
        out.append("{\"name\":");
        AppendAsciiJsonString(out, doc->Name);
        out.append(",\"kind\":");
        out.append(QByteArray::number(int(doc->Kind)));
        out.append(",\"guidCod\":");
        AppendAsciiJsonString(out, doc->GuidCod);
        out.append(",\"guidDes\":");
        AppendAsciiJsonString(out, doc->GuidDes);
        out.append(",\"contentCod\":");
        AppendAsciiJsonString(out, doc->ContentCod().Text());
        out.append(",\"contentDes\":");
        AppendAsciiJsonString(out, doc->ContentDes().Text());
        out.append(",\"contentEvents\":");
        AppendAsciiJsonString(out, doc->ContentEvents().Text());
        out.append(",\"baseFingerprint\":");
        AppendAsciiJsonString(out, doc->LastSavedFingerprint());
        out.append('}');
    }
    out.append("]}");
    // With nothing dirty the old file has to go, or the next load would offer edits that are no
    // longer pending.
    if (written == 0) {
        DeleteFile();
        return;
    }
    WriteTextAtomic(out);
}

void TIDEDraftStore::WriteTextAtomic(const QByteArray& AText)
{
    Paths::WriteFileAtomicOrRaise(FFileName, AText);
    // Flushing the folder makes the new directory entry itself durable. If this raises, the new
    // file has already been written but may not survive a power loss.
    if (!SyncFolder(QFileInfo(FFileName).absolutePath()))
        throw EInOutError(QStringLiteral("Cannot flush the folder of \"%1\": %2")
                              .arg(FFileName, QString::fromLocal8Bit(strerror(errno))),
                          errno);
}

void TIDEDraftStore::DeleteFile()
{
    const QByteArray path = QFile::encodeName(FFileName);
    // A file that does not exist counts as deleted, so this can be called when no drafts were ever
    // written.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        throw EInOutError(QString::fromLocal8Bit(strerror(errno)), errno);
}

// False with an empty FLastError means there is nothing to restore: no file, or no entry with a
// usable name. False with a message means the file could not be read or understood. Old drafts are
// dropped first, so a failed load leaves none behind.
bool TIDEDraftStore::LoadDrafts()
{
    FDrafts.clear();
    FSavedAt = 0;
    FLastError.clear();
    QFile file(FFileName);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        FLastError = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        FLastError = file.errorString();
        return false;
    }
    std::unique_ptr<JsonValue> root = ParseJson(bytes);
    if (!root) {
        FLastError = QStringLiteral("Drafts file is not valid JSON.");
        return false;
    }
    const JsonObject* o = root->AsObject();
    const JsonArray* drafts = o ? o->GetArray(QStringLiteral("drafts")) : nullptr;
    if (!drafts) {
        FLastError = QStringLiteral("Drafts file has no drafts array.");
        return false;
    }
    // An unreadable time leaves SavedAt at 0; the drafts still load.
    if (const JsonValue* at = o->Find(QStringLiteral("savedAt")); at && at->IsString()) {
        TDateTime v = 0;
        if (TryISO8601ToDate(at->AsString(), v, false))
            FSavedAt = v;
    }
    for (qsizetype i = 0; i < drafts->Count(); ++i) {
        const JsonObject* d = drafts->At(i)->AsObject();
        // A damaged entry is skipped on its own and the remaining drafts still load.
        if (!d)
            continue;
        TIDEDraft draft;
        draft.Name = StringMember(*d, "name");
        if (Trim(draft.Name).isEmpty())
            continue;
        draft.Kind = KindMember(*d);
        draft.GuidCod = StringMember(*d, "guidCod");
        draft.GuidDes = StringMember(*d, "guidDes");
        draft.ContentCod = StringMember(*d, "contentCod");
        draft.ContentDes = StringMember(*d, "contentDes");
        draft.ContentEvents = StringMember(*d, "contentEvents");
        draft.BaseFingerprint = StringMember(*d, "baseFingerprint");
        FDrafts.append(draft);
    }
    return !FDrafts.isEmpty();
}

// The GUID is tried first so that a draft still finds its unit after a rename. The name serves
// when the draft has no GUID or no document carries it.
TIDEDocument* TIDEDraftStore::FindDraftDocument(const TIDEProject* AProject, const TIDEDraft& ADraft)
{
    if (!AProject)
        return nullptr;
    const QString guid = Trim(ADraft.GuidCod);
    if (!guid.isEmpty())
        for (int i = 0; i < AProject->Count(); ++i)
            if (SameText(AProject->GetDocument(i)->GuidCod, guid))
                return AProject->GetDocument(i);
    const int i = AProject->IndexOfName(ADraft.Name);
    return i >= 0 ? AProject->GetDocument(i) : nullptr;
}

// Compares exactly, line breaks included. This works because WriteDirty stores the same Text()
// form that is read here. ADocument must not be null.
bool TIDEDraftStore::DraftDiffers(const TIDEDocument* ADocument, const TIDEDraft& ADraft)
{
    return ADocument->ContentCod().Text() != ADraft.ContentCod || ADocument->ContentDes().Text() != ADraft.ContentDes ||
           ADocument->ContentEvents().Text() != ADraft.ContentEvents;
}

// Tells whether the document's saved copy is another one than the draft was based on. A draft with
// an empty fingerprint had no saved copy behind it and gives false.
bool TIDEDraftStore::BaseChanged(const TIDEDocument* ADocument, const TIDEDraft& ADraft)
{
    return !ADraft.BaseFingerprint.isEmpty() && ADraft.BaseFingerprint != ADocument->LastSavedFingerprint();
}

int TIDEDraftStore::PendingCount(const TIDEProject* AProject) const
{
    int n = 0;
    // Drafts without a matching document, or already equal to it, are not counted. A null project
    // therefore gives 0.
    for (const TIDEDraft& d : FDrafts)
        if (const TIDEDocument* doc = FindDraftDocument(AProject, d); doc && DraftDiffers(doc, d))
            ++n;
    return n;
}

int TIDEDraftStore::ServerChangedCount(const TIDEProject* AProject) const
{
    int n = 0;
    for (const TIDEDraft& d : FDrafts)
        if (const TIDEDocument* doc = FindDraftDocument(AProject, d); doc && DraftDiffers(doc, d) && BaseChanged(doc, d))
            ++n;
    return n;
}

// Uses the same tests as the two counters, so a draft equal to its document neither marks it dirty
// nor adds to the result.
TIDEDraftRestoreResult TIDEDraftStore::ApplyTo(TIDEProject* AProject)
{
    TIDEDraftRestoreResult result;
    for (const TIDEDraft& d : FDrafts) {
        TIDEDocument* doc = FindDraftDocument(AProject, d);
        if (!doc || !DraftDiffers(doc, d))
            continue;
        // Only counted: the draft still replaces the live text. The saved copy is not touched, so
        // DiscardUnsavedChanges can bring that version back.
        if (BaseChanged(doc, d))
            ++result.ServerChanged;
        doc->ContentCod().SetText(d.ContentCod);
        doc->ContentDes().SetText(d.ContentDes);
        doc->ContentEvents().SetText(d.ContentEvents);
        doc->MarkDirty();
        ++result.Restored;
    }
    return result;
}

void TIDEDraftStore::Clear()
{
    FDrafts.clear();
    FSavedAt = 0;
    // Comes last because it can raise; the drafts in memory are gone by then either way.
    DeleteFile();
}
