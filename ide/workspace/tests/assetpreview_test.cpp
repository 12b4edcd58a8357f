// The asset preview cache against a 127.0.0.1 server, and its text helpers.

#include "http_peer.h"
#include "ide/model/apppaths.h"
#include "ide/workspace/assetpreview.h"
#include "platform/net/httpclient.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/stdctrls.h"
#include "test_util.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Here the size can be chosen as well, so a test can tell by width which picture arrived or
// whether it was scaled.
QByteArray Png(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Runs the work queued for the UI thread until the condition holds. The condition is tested first,
// so one already true costs no pumping, and a false result means the time ran out. A condition
// that is never true turns this into a pump of fixed length.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        MainQueue::CheckSynchronize(10);
    }
    return true;
}

// Joins a local HTTP server with a fresh cache. The cache is declared last and so is destroyed
// first, while the server still exists.
class Preview : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The downloads end first, and then their deliveries are pumped, because finished
        // downloads still have to be handed over on this thread before the pending count can reach
        // zero.
        THttpClient::WaitForAsyncIdle(10000);
        PumpUntil([&] { return cache.PendingCount() == 0; }, 5000);
    }
    TempDataDir data;
    TTestHttpPeer peer;
    TIDEAssetPreviewCache cache;
};

TEST_F(Preview, DownloadsOnceWithoutCachingHeadersAndFillsEveryImageThatAsks)
{
    peer.Serve("/a.png", Png(6, 4, 0xFF1F61B0));
    TImage one, two;
    const QString url = peer.Url(QStringLiteral("/a.png"));
    // The first ask names its type in capitals and the second gives none, so there the .png ending
    // has to do. The same address and version give both the same key.
    cache.ApplyTo(&one, url, QStringLiteral("IMAGE/PNG"), QStringLiteral("2026-01-02T03:04:05Z"));
    cache.ApplyTo(&two, url, QString(), QStringLiteral("2026-01-02T03:04:05Z"));
    const QString key = url + QStringLiteral("?v=2026-01-02T03%3A04%3A05Z");
    EXPECT_EQ(one.TagString(), key);
    ASSERT_TRUE(PumpUntil([&] { return cache.PendingCount() == 0; }));
    // Two downloads under one key leave a single cache entry.
    ASSERT_EQ(cache.CachedCount(), 1);
    for (TImage* img : {&one, &two}) {
        ASSERT_EQ(img->Bitmap()->Width(), 6);
        EXPECT_EQ(img->Bitmap()->Pixel(1, 1), 0xFF1F61B0u);
    }
    const auto log = peer.Log();
    ASSERT_EQ(log.size(), 2u); // two uncached asks, two downloads
    for (const auto& seen : log) {
        EXPECT_EQ(seen.Target, "/a.png?v=2026-01-02T03%3A04%3A05Z");
        EXPECT_EQ(seen.Headers.find("Cache-Control")->second, "no-cache");
        EXPECT_EQ(seen.Headers.find("Pragma")->second, "no-cache");
        EXPECT_EQ(seen.Headers.count("Authorization"), 0u);
    }
    // A third image is served from the cache at once.
    TImage three;
    // Nothing is pumped between this call and the check, so the bitmap must be filled before the
    // call returns.
    cache.ApplyTo(&three, url, QStringLiteral("image/png"), QStringLiteral("2026-01-02T03:04:05Z"));
    EXPECT_EQ(three.Bitmap()->Width(), 6);
    EXPECT_EQ(peer.Log().size(), 2u);
}

TEST_F(Preview, LargePicturesAreScaledDownAndNonPicturesAreNotFetched)
{
    peer.Serve("/big.png", Png(3000, 1500, 0xFF00FF00));
    TImage img, svg, blank, ftp;
    // The longer side is cut to 1024 and the other follows: 1500 x 1024 / 3000 = 512.
    cache.ApplyTo(&img, peer.Url(QStringLiteral("/big.png")), QString(), QString());
    cache.ApplyTo(&svg, peer.Url(QStringLiteral("/x.svg")), QString(), QString());
    cache.ApplyTo(&blank, QStringLiteral("  "), QStringLiteral("image/png"), QStringLiteral("1"));
    cache.ApplyTo(&ftp, QStringLiteral("file:///etc/passwd.png"), QStringLiteral("image/png"), QString());
    ASSERT_TRUE(PumpUntil([&] { return cache.PendingCount() == 0; }));
    EXPECT_EQ(img.Bitmap()->Width(), 1024);
    EXPECT_EQ(img.Bitmap()->Height(), 512);
    EXPECT_TRUE(svg.Bitmap()->IsEmpty());
    EXPECT_TRUE(ftp.Bitmap()->IsEmpty());
    EXPECT_EQ(blank.TagString(), QString());
    // Only the big picture reached the server; the SVG was turned away by its ending, the others
    // by a blank address and a scheme that is not for the web.
    EXPECT_EQ(peer.Log().size(), 1u);
}

TEST_F(Preview, InvalidatedOrFailedDownloadsShowNothing)
{
    peer.Serve("/a.png", Png(2, 2, 0xFFFF0000));
    peer.Serve("/bad.png", "not a picture");
    peer.Serve("/gone.png", "", 404);
    TImage late, bad, gone;
    cache.ApplyTo(&late, peer.Url(QStringLiteral("/a.png")), QString(), QString());
    // Comes before any pumping, so the first download is delivered to a cache that has since been
    // invalidated. The two asks below are made afterwards and fail on their own: one has
    // unreadable bytes, the other a 404.
    cache.Invalidate();
    cache.ApplyTo(&bad, peer.Url(QStringLiteral("/bad.png")), QString(), QString());
    cache.ApplyTo(&gone, peer.Url(QStringLiteral("/gone.png")), QString(), QString());
    ASSERT_TRUE(PumpUntil([&] { return cache.PendingCount() == 0; }));
    EXPECT_TRUE(late.Bitmap()->IsEmpty());
    // The image keeps the key it asked for even though nothing is shown. Without a version the key
    // is the plain address.
    EXPECT_EQ(late.TagString(), peer.Url(QStringLiteral("/a.png")));
    EXPECT_TRUE(bad.Bitmap()->IsEmpty());
    EXPECT_TRUE(gone.Bitmap()->IsEmpty());
    EXPECT_EQ(cache.CachedCount(), 0);
    EXPECT_TRUE(ReadAll(AppLogPath()).contains("[WARN] Asset preview: "));
}

// An image may be gone, or want something else, by the time its picture arrives. The picture still
// enters the cache, but neither image may be touched.
TEST_F(Preview, AnImageFreedOrRetargetedMeanwhileIsLeftAlone)
{
    peer.Serve("/a.png", Png(2, 2, 0xFFFF0000));
    peer.Serve("/b.png", Png(3, 3, 0xFF0000FF));
    auto freed = std::make_unique<TImage>();
    TImage moved;
    cache.ApplyTo(freed.get(), peer.Url(QStringLiteral("/a.png")), QString(), QString());
    cache.ApplyTo(&moved, peer.Url(QStringLiteral("/a.png")), QString(), QString());
    cache.ApplyTo(&moved, QString(), QString(), QString()); // now asks for nothing
    freed.reset();
    ASSERT_TRUE(PumpUntil([&] { return cache.PendingCount() == 0; }));
    EXPECT_EQ(cache.CachedCount(), 1);
    EXPECT_TRUE(moved.Bitmap()->IsEmpty());
    // A cache destroyed with a download in flight: the delivery only drops its picture.
    TImage orphan;
    {
        // Destroyed at the end of this block with nothing pumped in between, so the download
        // outlives the cache that asked for it.
        TIDEAssetPreviewCache shortLived;
        shortLived.ApplyTo(&orphan, peer.Url(QStringLiteral("/b.png")), QString(), QString());
    }
    THttpClient::WaitForAsyncIdle(10000);
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(orphan.Bitmap()->IsEmpty());
}

// A panel closed while a picture is being decoded takes the decoding with it: nothing is still
// running, or queued for the UI thread, once the cache is gone (work left over used to run on
// into the program's exit, after the application object, and crash in Qt's image readers).
TEST_F(Preview, ACacheFreedWhileDecodingLeavesNoWorkBehind)
{
    // Twelve million pixels make it likely that decoding is still running when the cache is freed.
    peer.Serve("/huge.png", Png(4000, 3000, 0xFF336699));
    TImage img;
    auto doomed = std::make_unique<TIDEAssetPreviewCache>();
    doomed->ApplyTo(&img, peer.Url(QStringLiteral("/huge.png")), QString(), QString());
    ASSERT_TRUE(THttpClient::WaitForAsyncIdle(10000));
    // Delivers the download on the UI thread, which hands the bytes to the decoder.
    ASSERT_TRUE(PumpUntil([] { return MainQueue::PendingCount() == 0; }));
    doomed.reset();
    const int left = MainQueue::PendingCount();
    EXPECT_LE(left, 1); // at most the finished decode's no-op delivery
    // Work left running would add to the queue within these 300 ms, and the count would no longer
    // match.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(MainQueue::PendingCount(), left);
    // Runs whatever is still queued now that the cache is gone; the image must stay empty after
    // that too.
    while (MainQueue::CheckSynchronize(0)) {
    }
    EXPECT_TRUE(img.Bitmap()->IsEmpty());
}

TEST(PreviewText, KeysMimeSizesAndNames)
{
    using C = TIDEAssetPreviewCache;
    // Spaces around the address are dropped and the version is escaped. An address that already
    // has a query gets "&v=" instead of "?v=", a blank version adds nothing, and a blank address
    // gives no key at all.
    EXPECT_EQ(C::PreviewKey(QStringLiteral(" http://h/a.png "), QStringLiteral("2026-01-01T10:00:00")),
              QStringLiteral("http://h/a.png?v=2026-01-01T10%3A00%3A00"));
    EXPECT_EQ(C::PreviewKey(QStringLiteral("http://h/a.png?x=1"), QStringLiteral("5")), QStringLiteral("http://h/a.png?x=1&v=5"));
    EXPECT_EQ(C::PreviewKey(QStringLiteral("http://h/a.png "), QStringLiteral(" ")), QStringLiteral("http://h/a.png"));
    EXPECT_EQ(C::PreviewKey(QStringLiteral(" "), QStringLiteral("1")), QString());
    EXPECT_TRUE(C::IsImageMime(QStringLiteral("IMAGE/PNG"), QString()));
    EXPECT_FALSE(C::IsImageMime(QStringLiteral("image/svg+xml"), QString()));
    // Without a type the path's ending decides, ignoring case and the query. An ending in the host
    // name, as in h.png, does not count.
    EXPECT_FALSE(C::IsImageMime(QString(), QStringLiteral("http://h/a.svg")));
    EXPECT_TRUE(C::IsImageMime(QString(), QStringLiteral("http://h/A.JPG?x=1")));
    EXPECT_FALSE(C::IsImageMime(QString(), QStringLiteral("http://h.png/file")));
    EXPECT_EQ(C::GuessMimeFromUrl(QStringLiteral("x.bmp")), QStringLiteral("image/bmp"));
    // The unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays in
    // KB and 1023.999 rounds to 1024.0. Zero and negative sizes give no text.
    const std::pair<qint64, const char*> sizes[] = {{0, ""}, {-5, ""}, {1023, "1023 B"}, {1024, "1.0 KB"},
                                                   {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}};
    for (const auto& [n, text] : sizes)
        EXPECT_EQ(C::FormatSize(n), QString::fromLatin1(text)) << n;
    EXPECT_EQ(C::LocationPath(QStringLiteral(" ")), QStringLiteral("/asset/"));
    // Only the last part of the path is kept, and a backslash separates parts just as a slash
    // does.
    EXPECT_EQ(C::LocationPath(QStringLiteral("a/b\\c.png")), QStringLiteral("/asset/c.png"));
    EXPECT_EQ(C::FileNameFromUrl(QStringLiteral("https://h/x/y.png?sig=1")), QStringLiteral("y.png"));
    // A path ending in a slash, or a last part without an extension, falls back to "asset".
    EXPECT_EQ(C::FileNameFromUrl(QStringLiteral("https://h/x/")), QStringLiteral("asset"));
    EXPECT_EQ(C::FileNameFromUrl(QStringLiteral("https://h/x\\noext")), QStringLiteral("asset"));
    EXPECT_EQ(C::TruncateMime(QStringLiteral("abcdef"), 6), QStringLiteral("abcdef"));
    // Trimmed to seven characters, one over the limit, so five are kept and the ellipsis makes
    // six. A limit of 0 switches the cut off.
    EXPECT_EQ(C::TruncateMime(QStringLiteral(" abcdefg "), 6), QStringLiteral("abcde") + QChar(0x2026));
    EXPECT_EQ(C::TruncateMime(QStringLiteral("abc"), 0), QStringLiteral("abc"));
    // The number is used only when the text is blank.
    EXPECT_EQ(C::VersionKey(QStringLiteral(" t "), 9), QStringLiteral("t"));
    EXPECT_EQ(C::VersionKey(QString(), 9), QStringLiteral("9"));
    // Text that is not a date comes back trimmed. For a real date the test only asks that it was
    // reformatted, not how.
    EXPECT_EQ(C::FormatDate(QStringLiteral(" not a date ")), QStringLiteral("not a date"));
    EXPECT_NE(C::FormatDate(QStringLiteral("2026-01-01T10:00:00Z")), QStringLiteral("2026-01-01T10:00:00Z"));
}

} // namespace
