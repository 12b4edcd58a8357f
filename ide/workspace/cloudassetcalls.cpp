/*
 * Forwards asset requests to the asset part of the cloud client and translates the answers on the
 * way back. From copies the client's record into TCloudAsset, while ErrorOf and AssetOf wrap the
 * caller's callbacks in the client's event types and drop the sender argument. No state is kept
 * here between calls: the callbacks travel inside the lambdas handed to the client.
 */
#include "ide/workspace/cloudassetcalls.h"

#include "ide/cloud/apiasset.h"
#include "ide/cloud/apitypes.h"
#include "ide/cloud/quorvelapi.h"

namespace {

TCloudAsset From(const TQuorvelProjectAsset& a)
{
    // Values are matched to TCloudAsset by position, so this list must follow the field order of
    // the struct. Swapping two neighbours of the same type, such as SignedUploadUrl and MimeType,
    // would still compile.
    return {a.AssetGuid, a.FileName, a.LogicalPath, a.PhysicalPath, a.StorageType, a.SignedUploadUrl,
            a.MimeType, a.ContentLength, a.CreatedAt, a.UpdatedAt};
}

TQuorvelApiErrorEvent ErrorOf(TCloudAssetErrorProc AError)
{
    // AError is captured by value, so the wrapper stays usable after the calling function has
    // returned. It may be empty; the failure is then dropped.
    return [AError](TObject*, const TQuorvelApiError& e) {
        if (AError)
            AError(e.UserMessage(), e.Message);
    };
}

TQuorvelAssetSuccessEvent AssetOf(TCloudAssetProc ASuccess)
{
    // ASuccess must hold a function: calling an empty std::function throws, and only the error
    // side may be left empty.
    return [ASuccess](TObject*, const TQuorvelProjectAsset& a) { ASuccess(From(a)); };
}

} // namespace

QString CloudGuessContentType(const QString& AFileName)
{
    return TQuorvelApiAsset::GuessContentType(AFileName);
}

void CloudGetAssets(const QString& AFirm, const QString& AProject, std::function<void(const QList<TCloudAsset>&)> ASuccess,
                    TCloudAssetErrorProc AError)
{
    QuorvelApiClient().Asset().GetAssets(
        AFirm, AProject,
        [ASuccess](TObject*, const QList<TQuorvelProjectAsset>& list) {
            // The whole list is converted first and ASuccess runs once; an empty reply gives an
            // empty list.
            QList<TCloudAsset> out;
            for (const auto& a : list)
                out << From(a);
            ASuccess(out);
        },
        ErrorOf(AError));
}

void CloudPostAsset(const QString& AFirm, const QString& AProject, const QString& AFileName, const QString& APhysicalPath,
                    int AStorageType, const QString& AFileType, qint64 AFileSize, TCloudAssetProc ASuccess,
                    TCloudAssetErrorProc AError)
{
    QuorvelApiClient().Asset().PostAsset(AFirm, AProject, AFileName, APhysicalPath, AStorageType, AFileType, AFileSize,
                                         AssetOf(ASuccess), ErrorOf(AError));
}

void CloudPutAsset(const QString& AFirm, const QString& AProject, const QString& AAssetGuid, const QString& AFileName,
                   const QString& APhysicalPath, int AStorageType, const QString& AFileType, qint64 AFileSize,
                   TCloudAssetProc ASuccess, TCloudAssetErrorProc AError)
{
    QuorvelApiClient().Asset().PutAsset(AFirm, AProject, AAssetGuid, AFileName, APhysicalPath, AStorageType, AFileType,
                                        AFileSize, AssetOf(ASuccess), ErrorOf(AError));
}

void CloudDeleteAsset(const QString& AFirm, const QString& AProject, const QString& AAssetGuid,
                      std::function<void()> ASuccess, TCloudAssetErrorProc AError)
{
    QuorvelApiClient().Asset().DeleteAsset(AFirm, AProject, AAssetGuid, [ASuccess](TObject*, const QString&) { ASuccess(); },
                                           ErrorOf(AError));
}

void CloudPutFileToSignedUrl(const QString& AUrl, const QString& AFilePath, const QString& AContentType,
                             std::function<void()> ASuccess, TCloudAssetErrorProc AError)
{
    QuorvelApiClient().Asset().PutFileToSignedUrl(AUrl, AFilePath, AContentType, [ASuccess](TObject*) { ASuccess(); },
                                                  ErrorOf(AError));
}

void CloudInspectUrl(const QString& AUrl, std::function<void(const TCloudInspectResult&)> ASuccess, TCloudAssetErrorProc AError)
{
    QuorvelApiClient().Asset().InspectUrl(
        AUrl,
        [ASuccess](TObject*, const TQuorvelInspectUrlResult& r) {
            // Filled by position as well, in the field order of TCloudInspectResult.
            ASuccess({r.MimeType, r.ContentLength, r.FileName, r.Message});
        },
        ErrorOf(AError));
}
