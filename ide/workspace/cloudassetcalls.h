#pragma once
// The cloud client's asset operations for the asset panel, behind plain callbacks on the panel's
// own asset record. Errors come as the message to show the user and the client's own message (for
// logs).

#include <QList>
#include <QString>

#include <functional>

// One cloud asset as the panel keeps it (the client's asset record).
struct TCloudAsset {
    QString AssetGuid, FileName, LogicalPath, PhysicalPath;
    int StorageType = 0; // 0 link, 2 uploaded file
    QString SignedUploadUrl, MimeType;
    qint64 ContentLength = 0;
    QString CreatedAt, UpdatedAt;
};

struct TCloudInspectResult {
    QString MimeType;
    qint64 ContentLength = 0;
    QString FileName, Message;
};

using TCloudAssetErrorProc = std::function<void(const QString& AUserMessage, const QString& AMessage)>;
using TCloudAssetProc = std::function<void(const TCloudAsset&)>;

QString CloudGuessContentType(const QString& AFileName);
void CloudInspectUrl(const QString& AUrl, std::function<void(const TCloudInspectResult&)> ASuccess, TCloudAssetErrorProc AError);
void CloudGetAssets(const QString& AFirm, const QString& AProject, std::function<void(const QList<TCloudAsset>&)> ASuccess,
                    TCloudAssetErrorProc AError);
void CloudPostAsset(const QString& AFirm, const QString& AProject, const QString& AFileName, const QString& APhysicalPath,
                    int AStorageType, const QString& AFileType, qint64 AFileSize, TCloudAssetProc ASuccess,
                    TCloudAssetErrorProc AError);
void CloudPutAsset(const QString& AFirm, const QString& AProject, const QString& AAssetGuid, const QString& AFileName,
                   const QString& APhysicalPath, int AStorageType, const QString& AFileType, qint64 AFileSize,
                   TCloudAssetProc ASuccess, TCloudAssetErrorProc AError);
void CloudDeleteAsset(const QString& AFirm, const QString& AProject, const QString& AAssetGuid,
                      std::function<void()> ASuccess, TCloudAssetErrorProc AError);
void CloudPutFileToSignedUrl(const QString& AUrl, const QString& AFilePath, const QString& AContentType,
                             std::function<void()> ASuccess, TCloudAssetErrorProc AError);
