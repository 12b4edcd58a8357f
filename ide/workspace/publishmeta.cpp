/*
 * Turns a publish record into JSON and back, and keeps that JSON per project in a hash in front of
 * a file. A save fills the hash first and then the file; a load tries the hash first, falls back
 * to the file and refills the hash from it. The hash holds JSON text, not records, so both sources
 * pass through one parser and one test for emptiness. FLock guards only the hash, and the file
 * work runs outside it.
 */
#include "ide/workspace/publishmeta.h"

#include "ide/model/applog.h"
#include "ide/model/apppaths.h"
#include "platform/json/json.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/textfile.h"

#include <QFileInfo>

// A short hash or a publish time alone does not count: a record with only ShortSha "abc1234" is
// empty, so it is neither displayed nor accepted on load.
bool TAppPublishMeta::IsEmpty() const
{
    return Sha.trimmed().isEmpty() && Branch.trimmed().isEmpty();
}

QString TAppPublishMeta::DisplayLine() const
{
    if (IsEmpty())
        return QString();
    // The stored short hash wins; only without one is it cut from the full hash.
    if (!ShortSha.isEmpty())
        return Branch + QStringLiteral(" @ ") + ShortSha;
    if (!Sha.isEmpty())
        return Branch + QStringLiteral(" @ ") + Sha.left(7);
    return Branch;
}

QString PublishMetaToJson(const TAppPublishMeta& AMeta)
{
    JsonObject o;
    o.AddString(QStringLiteral("branch"), AMeta.Branch);
    o.AddString(QStringLiteral("sha"), AMeta.Sha);
    o.AddString(QStringLiteral("shortSha"), AMeta.ShortSha);
    o.AddString(QStringLiteral("publishedAt"), AMeta.PublishedAtIso);
    return WriteJson(o, JsonStyle::Escaped);
}

bool PublishMetaFromJson(const QString& AText, TAppPublishMeta& AMeta)
{
    // Cleared before the first early return, so a failure never leaves the caller's old values
    // behind.
    AMeta = TAppPublishMeta();
    if (AText.trimmed().isEmpty())
        return false;
    const std::unique_ptr<JsonObject> o = ParseJsonObject(QStringView(AText));
    if (!o)
        return false;
    AMeta.Branch = o->GetString(QStringLiteral("branch"));
    AMeta.Sha = o->GetString(QStringLiteral("sha"));
    AMeta.ShortSha = o->GetString(QStringLiteral("shortSha"));
    AMeta.PublishedAtIso = o->GetString(QStringLiteral("publishedAt"));
    // Cannot change the result below, because IsEmpty ignores ShortSha. A hash under 7 characters
    // is taken whole, and an empty one stays empty.
    if (AMeta.ShortSha.isEmpty())
        AMeta.ShortSha = AMeta.Sha.left(7);
    return !AMeta.IsEmpty();
}

QString TAppLocalProjectStore::PublishMetaKey(const QString& AFirmGuid, const QString& AProjectGuid)
{
    return AFirmGuid + u'_' + AProjectGuid;
}

void TAppLocalProjectStore::SavePublishMeta(const QString& AFirmGuid, const QString& AProjectGuid,
                                            const TAppPublishMeta& AMeta)
{
    const QString json = PublishMetaToJson(AMeta);
    {
        // The inner scope frees the lock before the disk is touched. The entry stays even if the
        // write below fails, so this process can still load the record.
        std::lock_guard<std::mutex> lock(FLock);
        FMeta.insert(PublishMetaKey(AFirmGuid, AProjectGuid), json);
    }
    try {
        EnsureProjectsDir();
        Paths::WriteFileAtomicOrRaise(ProjectMetaPath(AFirmGuid, AProjectGuid), EncodeTextBytes(json, TTextEncoding::Utf8Bom));
    } catch (const Exception& e) {
        LogWarn(QStringLiteral("Publish meta save failed: ") + e.Message());
    } catch (const std::exception& e) {
        LogWarn(QStringLiteral("Publish meta save failed: ") + QString::fromLocal8Bit(e.what()));
    }
}

bool TAppLocalProjectStore::TryLoadPublishMeta(const QString& AFirmGuid, const QString& AProjectGuid,
                                               TAppPublishMeta& AMeta)
{
    AMeta = TAppPublishMeta();
    const QString key = PublishMetaKey(AFirmGuid, AProjectGuid);
    {
        std::lock_guard<std::mutex> lock(FLock);
        const auto it = FMeta.constFind(key);
        // Cached text that reads as an empty record is no hit, and the search goes on to the file.
        if (it != FMeta.constEnd() && PublishMetaFromJson(it.value(), AMeta))
            return true;
    }
    try {
        const QString path = ProjectMetaPath(AFirmGuid, AProjectGuid);
        if (!QFileInfo::exists(path))
            return false;
        const QString text = ReadTextFile(path);
        if (!PublishMetaFromJson(text, AMeta))
            return false;
        // Reached only once the text has given a usable record, so a missing or bad file is looked
        // up again on the next call.
        std::lock_guard<std::mutex> lock(FLock);
        FMeta.insert(key, text);
        return true;
    } catch (const Exception& e) {
        LogWarn(QStringLiteral("Publish meta load failed: ") + e.Message());
    } catch (const std::exception& e) {
        LogWarn(QStringLiteral("Publish meta load failed: ") + QString::fromLocal8Bit(e.what()));
    }
    // An exception can come after the parser has filled AMeta, so it is cleared again.
    AMeta = TAppPublishMeta();
    return false;
}

IAppProjectStore& AppProjectStore()
{
    // C++ initialises a local static once, even when several threads make the first call together.
    // Callers get a reference and do not own the store.
    static TAppLocalProjectStore store;
    return store;
}
