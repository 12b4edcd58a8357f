#pragma once
// Preview pictures of cloud assets: downloaded once per address and version on a worker, decoded
// off the UI thread, kept as bitmaps under their key and copied into every image that asks for
// the same key. Invalidate drops the cache and every download still in flight. The text helpers
// of the asset panel live here too.
//
// Only http and https addresses are fetched, a body above kMaxPreviewBytes fails, and a picture
// is kept at most kMaxPreviewSide pixels long (scaled down keeping its aspect ratio). No
// credentials are sent: asset addresses are public or signed.

#include <QString>

#include <map>
#include <memory>

class TBitmap;
class TImage;

inline constexpr qint64 kMaxPreviewBytes = qint64(32) * 1024 * 1024;
inline constexpr int kMaxPreviewSide = 1024;

class TIDEAssetPreviewCache {
public:
    TIDEAssetPreviewCache();
    ~TIDEAssetPreviewCache();
    TIDEAssetPreviewCache(const TIDEAssetPreviewCache&) = delete;
    TIDEAssetPreviewCache& operator=(const TIDEAssetPreviewCache&) = delete;

    void Invalidate();
    // Shows the picture of the address and version in the image (its tag string becomes the key).
    void ApplyTo(TImage* AImage, const QString& AUrl, const QString& AMime, const QString& AVersion);

    int Generation() const { return FGen; }
    int CachedCount() const { return int(FCache.size()); }
    const TBitmap* Cached(const QString& AKey) const;
    // Downloads started and not yet delivered (or dropped).
    int PendingCount() const { return FPending; }

    static QString PreviewKey(const QString& AUrl, const QString& AVersion);
    static QString GuessMimeFromUrl(const QString& AUrl);
    static bool IsImageMime(const QString& AMime, const QString& AUrl);
    static QString FormatSize(qint64 ABytes);
    static QString FormatDate(const QString& ARaw);
    static QString LocationPath(const QString& AFileName);
    static QString FileNameFromUrl(const QString& AUrl);
    static QString TruncateMime(const QString& AMime, int AMax);
    static QString VersionKey(const QString& AUpdatedAt, qint64 ABytes);

private:
    struct Delivery;
    class TDecodeWorker;
    void Fetch(TImage* AImage, const QString& AKey, int AGeneration);
    void StoreFetchedPreview(const Delivery& ADelivery);

    std::map<QString, std::unique_ptr<TBitmap>> FCache;
    int FGen = 0;
    int FPending = 0;
    std::unique_ptr<TDecodeWorker> FDecoder;
    // Expires with the cache: late deliveries see it gone and only drop their picture.
    std::shared_ptr<TIDEAssetPreviewCache*> FSelf;
};
