#pragma once
// The record of the last publish made from the Git workspace, its JSON form, and the per-project
// store that caches it in the data folder's "projects" folder.

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

struct TAppPublishMeta {
    QString Branch;
    QString Sha;            // full commit hash
    QString ShortSha;
    QString PublishedAtIso; // local time, yyyy-mm-ddThh:nn:ss

    bool IsEmpty() const;
    // "<branch> @ <short>", the branch alone without a hash, empty when IsEmpty.
    QString DisplayLine() const;
};

// Compact JSON {"branch","sha","shortSha","publishedAt"}, pure ASCII (\uXXXX escapes).
QString PublishMetaToJson(const TAppPublishMeta& AMeta);
// False (and an empty record) for a blank text, text that is not a JSON object, or a record
// that reads as empty. A missing short hash is taken from the first 7 characters of the hash.
bool PublishMetaFromJson(const QString& AText, TAppPublishMeta& AMeta);

class IAppProjectStore {
public:
    virtual ~IAppProjectStore() = default;
    // Caches the record and writes the project's ".meta.json"; file errors become warnings.
    virtual void SavePublishMeta(const QString& AFirmGuid, const QString& AProjectGuid, const TAppPublishMeta& AMeta) = 0;
    // From the cache, else from the file; false when there is no record. Never raises.
    virtual bool TryLoadPublishMeta(const QString& AFirmGuid, const QString& AProjectGuid, TAppPublishMeta& AMeta) = 0;
};

class TAppLocalProjectStore : public IAppProjectStore {
public:
    void SavePublishMeta(const QString& AFirmGuid, const QString& AProjectGuid, const TAppPublishMeta& AMeta) override;
    bool TryLoadPublishMeta(const QString& AFirmGuid, const QString& AProjectGuid, TAppPublishMeta& AMeta) override;

    static QString PublishMetaKey(const QString& AFirmGuid, const QString& AProjectGuid);

private:
    std::mutex FLock;
    QHash<QString, QString> FMeta;
};

// The store of the process, created on first use.
IAppProjectStore& AppProjectStore();
