/*
 * Fetches asset pictures over HTTP, decodes and shrinks them on a background thread, and hands the
 * bitmaps to the image controls that asked. ApplyTo serves a cached bitmap at once or starts a
 * fetch; the reply goes to the decoder, whose result returns through the main queue to
 * StoreFetchedPreview. The map, the pending count and the generation are touched only on the UI
 * thread and need no lock; the job queue has its own. A generation number discards results begun
 * before Invalidate, and a weak handle to the cache stops late callbacks. The remaining functions
 * are stateless helpers for keys, types, names and display texts.
 */
#include "ide/workspace/assetpreview.h"

#include "ide/model/applib.h"
#include "ide/model/applog.h"
#include "platform/component/weakref.h"
#include "platform/net/httpclient.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/format.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/stdctrls.h"

#include <QDateTime>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Decoded within the bitmap limits, then scaled to at most kMaxPreviewSide on its long side.
QImage DecodePreview(const QByteArray& bytes, QString& error)
{
    // Both handlers are needed because this runs on the decoder thread, where an escaping
    // exception would end the program. A failure yields a null image and the reason in error.
    try {
        QImage img = TBitmap::DecodeImage(bytes);
        // The ratio is kept, so a picture twice as wide as the limit and exactly as tall comes out
        // at the full limit wide and half of it tall. Smaller pictures are not enlarged.
        if (img.width() > kMaxPreviewSide || img.height() > kMaxPreviewSide)
            img = img.scaled(kMaxPreviewSide, kMaxPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return img;
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    return QImage();
}

bool IsWebAddress(const QString& AUrl)
{
    const QUrl url(AUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Both slash kinds count as separators: "img/a\b.png" gives "b.png". Text ending in a slash gives
// an empty name, which callers must expect.
QString FileNamePart(QString AText)
{
    AText.replace(u'/', u'\\');
    const qsizetype slash = AText.lastIndexOf(u'\\');
    return slash < 0 ? AText : AText.mid(slash + 1);
}

} // namespace

// The cache's own background thread that decodes downloaded pictures, so the UI thread never
// does. It lives exactly as long as the cache: the destructor drops the jobs not yet started and
// waits for the one running, so no decoding (which uses Qt's image readers and the main queue)
// outlives the panel or runs on into the program's exit.
class TIDEAssetPreviewCache::TDecodeWorker {
public:
    void Post(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (FStop)
                return;
            // The thread starts with the first job, so a cache that never decodes anything never
            // creates one. The check is made under the lock.
            if (!FThread.joinable())
                FThread = std::thread([this] { Run(); });
            FJobs.push_back(std::move(job));
        }
        FWake.notify_one();
    }
    ~TDecodeWorker()
    {
        // The waiting jobs are swapped out under the lock but destroyed after it is released, at
        // the end of the destructor.
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard<std::mutex> lock(FLock);
            FStop = true;
            dropped.swap(FJobs);
        }
        FWake.notify_one();
        if (FThread.joinable())
            FThread.join();
    }

private:
    void Run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(FLock);
                FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
                // Stop is tested before a job is taken, so jobs still queued at shutdown are not
                // started.
                if (FStop)
                    return;
                job = std::move(FJobs.front());
                FJobs.pop_front();
            }
            // The job runs with the lock released, so Post on the UI thread does not wait for a
            // decode.
            job();
        }
    }
    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    std::thread FThread;
    bool FStop = false;
};

// Travels with one request through fetch, decode and store. The decoder writes Picture before
// queueing the delivery to the UI thread, which reads it only then. The image is held weakly
// because its card can be rebuilt meanwhile.
struct TIDEAssetPreviewCache::Delivery {
    TWeakRef<TImage> Image;
    QString Key;
    int Generation = 0;
    QImage Picture;
};

TIDEAssetPreviewCache::TIDEAssetPreviewCache()
    : FDecoder(std::make_unique<TDecodeWorker>()), FSelf(std::make_shared<TIDEAssetPreviewCache*>(this))
{
}

TIDEAssetPreviewCache::~TIDEAssetPreviewCache()
{
    ++FGen;
    // Callbacks hold only weak copies of this handle, so from here on their lock() fails and they
    // leave the cache alone.
    FSelf.reset();
    FDecoder.reset(); // joins the decoder before the cache goes
}

void TIDEAssetPreviewCache::Invalidate()
{
    // Fetches under way are not cancelled: they carry the old number, so their results only lower
    // the pending count. Pointers obtained from Cached are dead after the clear.
    ++FGen;
    FCache.clear();
}

const TBitmap* TIDEAssetPreviewCache::Cached(const QString& AKey) const
{
    const auto it = FCache.find(AKey);
    return it == FCache.end() ? nullptr : it->second.get();
}

void TIDEAssetPreviewCache::ApplyTo(TImage* AImage, const QString& AUrl, const QString& AMime, const QString& AVersion)
{
    if (!AImage)
        return;
    const QString url = AUrl.trimmed();
    const QString key = PreviewKey(url, AVersion);
    // The tag is set before any early return, so a late picture for the address this control
    // showed earlier no longer matches and is not painted over the new content.
    AImage->SetTagString(key);
    AImage->Bitmap()->SetSize(0, 0);
    if (url.isEmpty() || !IsImageMime(AMime, url))
        return;
    if (const TBitmap* cached = Cached(key)) {
        AImage->Bitmap()->Assign(cached);
        return;
    }
    Fetch(AImage, key, FGen);
}

void TIDEAssetPreviewCache::Fetch(TImage* AImage, const QString& AKey, int AGeneration)
{
    if (!IsWebAddress(AKey))
        return; // previews come from web addresses only
    THttpRequest request;
    request.Url = AKey;
    request.Headers = THttpHeaders{{QStringLiteral("Cache-Control"), QStringLiteral("no-cache")},
                                   {QStringLiteral("Pragma"), QStringLiteral("no-cache")}};
    request.MaxBodyBytes = kMaxPreviewBytes;
    auto delivery = std::make_shared<Delivery>();
    delivery->Image = TWeakRef<TImage>(AImage);
    delivery->Key = AKey;
    delivery->Generation = AGeneration;
    std::weak_ptr<TIDEAssetPreviewCache*> self = FSelf;
    // Counted down again in StoreFetchedPreview, which is why failed and outdated replies are
    // passed there too, with no picture.
    ++FPending;
    THttpClient client;
    client.ExecuteAsync(request, [delivery, self](const THttpResponse& response) {
        if (response.StatusCode == 0) {
            LogWarn(QStringLiteral("Asset preview fetch: ") + response.ErrorMessage);
        } else if (response.StatusCode >= 200 && response.StatusCode <= 299) {
            // Runs on the UI thread, as the cache's destructor does: a cache that is gone (or
            // invalidated) decodes nothing.
            const auto cache = self.lock();
            if (!cache)
                return;
            if (delivery->Generation != (*cache)->FGen) {
                (*cache)->StoreFetchedPreview(*delivery);
                return;
            }
            // The byte array shares its data by reference count, so the body stays valid for the
            // decoder after the response is gone.
            const QByteArray body = response.Body;
            (*cache)->FDecoder->Post([delivery, self, body] {
                QString error;
                delivery->Picture = DecodePreview(body, error);
                if (!error.isEmpty())
                    LogWarn(QStringLiteral("Asset preview: ") + error);
                MainQueue::ForceQueue([delivery, self] {
                    if (const auto cache = self.lock())
                        (*cache)->StoreFetchedPreview(*delivery);
                });
            });
            return;
        }
        if (const auto cache = self.lock())
            (*cache)->StoreFetchedPreview(*delivery);
    });
}

void TIDEAssetPreviewCache::StoreFetchedPreview(const Delivery& ADelivery)
{
    if (FPending > 0)
        --FPending;
    if (ADelivery.Generation != FGen)
        return;
    // Two controls may fetch the same key at once. The first result is stored; the second finds
    // the entry, keeps it and merely assigns it to its own control below.
    if (!ADelivery.Picture.isNull() && ADelivery.Picture.width() >= 1 && ADelivery.Picture.height() >= 1 &&
        FCache.find(ADelivery.Key) == FCache.end()) {
        auto bitmap = std::make_unique<TBitmap>();
        try {
            bitmap->SetImage(ADelivery.Picture);
            FCache.emplace(ADelivery.Key, std::move(bitmap));
        } catch (const Exception& e) {
            LogWarn(QStringLiteral("Asset preview: ") + e.Message());
        }
    }
    TImage* image = ADelivery.Image.Get();
    const TBitmap* cached = Cached(ADelivery.Key);
    if (image && cached && image->TagString().compare(ADelivery.Key, Qt::CaseInsensitive) == 0)
        image->Bitmap()->Assign(cached);
}

// The result is both the cache key and the address requested, so a new version misses the old
// entry. With version 12, "a.png" becomes "a.png?v=12" and "a.png?w=9" becomes "a.png?w=9&v=12".
QString TIDEAssetPreviewCache::PreviewKey(const QString& AUrl, const QString& AVersion)
{
    const QString url = AUrl.trimmed();
    const QString version = AVersion.trimmed();
    if (url.isEmpty() || version.isEmpty())
        return url;
    return url + (url.contains(u'?') ? QStringLiteral("&v=") : QStringLiteral("?v=")) + UrlEncode(version, uesPercent);
}

QString TIDEAssetPreviewCache::GuessMimeFromUrl(const QString& AUrl)
{
    QString url = AUrl.trimmed();
    const qsizetype q = url.indexOf(u'?');
    if (q >= 0)
        url.truncate(q);
    const qsizetype dot = url.lastIndexOf(u'.');
    const qsizetype slash = std::max(url.lastIndexOf(u'/'), url.lastIndexOf(u'\\'));
    // A dot before the last slash belongs to a folder: "dir.v2/logo" has no extension and gives an
    // empty type.
    if (dot < 0 || dot < slash)
        return QString();
    const QString ext = url.mid(dot).toLower();
    if (ext == QLatin1String(".png")) return QStringLiteral("image/png");
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) return QStringLiteral("image/jpeg");
    if (ext == QLatin1String(".gif")) return QStringLiteral("image/gif");
    if (ext == QLatin1String(".webp")) return QStringLiteral("image/webp");
    if (ext == QLatin1String(".svg")) return QStringLiteral("image/svg+xml");
    if (ext == QLatin1String(".bmp")) return QStringLiteral("image/bmp");
    return QString();
}

// A stated type outranks the extension, so "application/pdf" on "a.png" is refused. SVG gets no
// preview, whether stated or guessed.
bool TIDEAssetPreviewCache::IsImageMime(const QString& AMime, const QString& AUrl)
{
    QString m = AMime.trimmed().toLower();
    if (m.isEmpty())
        m = GuessMimeFromUrl(AUrl);
    return m.startsWith(QLatin1String("image/")) && m != QLatin1String("image/svg+xml");
}

// Zero and negative sizes give an empty text. 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576
// gives "1.0 MB".
QString TIDEAssetPreviewCache::FormatSize(qint64 ABytes)
{
    if (ABytes <= 0)
        return QString();
    if (ABytes < 1024)
        return QStringLiteral("%1 B").arg(ABytes);
    if (ABytes < 1048576)
        return Format(QStringLiteral("%.1f KB"), {double(ABytes) / 1024.0});
    return Format(QStringLiteral("%.1f MB"), {double(ABytes) / 1048576.0});
}

QString TIDEAssetPreviewCache::FormatDate(const QString& ARaw)
{
    const QString raw = ARaw.trimmed();
    if (raw.isEmpty())
        return raw;
    TDateTime value;
    // Text that does not parse as an ISO date is shown as it came, trimmed.
    if (!TryParseIsoDate(raw, value))
        return raw;
    return FormatDateTime(QStringLiteral("c"), value);
}

QString TIDEAssetPreviewCache::LocationPath(const QString& AFileName)
{
    const QString name = AFileName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("/asset/");
    return QStringLiteral("/asset/") + FileNamePart(name);
}

QString TIDEAssetPreviewCache::FileNameFromUrl(const QString& AUrl)
{
    QString url = AUrl.trimmed();
    const qsizetype q = url.indexOf(u'?');
    if (q >= 0)
        url.truncate(q);
    const QString name = FileNamePart(url);
    // A last part without a dot is not taken for a file name: "files/logo" gives "asset", while
    // "files/logo.png?x=1" gives "logo.png".
    if (name.trimmed().isEmpty() || !name.contains(u'.'))
        return QStringLiteral("asset");
    return name;
}

QString TIDEAssetPreviewCache::TruncateMime(const QString& AMime, int AMax)
{
    const QString m = AMime.trimmed();
    // The ellipsis counts towards the limit: with 10, "image/svg+xml" becomes "image/svg" plus the
    // ellipsis. A limit of zero or less means no cut.
    if (AMax > 0 && m.size() > AMax)
        return m.left(AMax - 1) + QChar(0x2026);
    return m;
}

QString TIDEAssetPreviewCache::VersionKey(const QString& AUpdatedAt, qint64 ABytes)
{
    const QString t = AUpdatedAt.trimmed();
    // Without an update time the size stands in as the version, so a replacement of a different
    // size still gets a new key.
    return t.isEmpty() ? QString::number(ABytes) : t;
}
