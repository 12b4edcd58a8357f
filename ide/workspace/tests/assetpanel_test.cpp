// The asset panel against the local cloud.

#include "cloud_peer.h"
#include "ide/model/appcontext.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/svgicon.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"
#include "ide/workspace/assetdialogs.h"
#include "ide/workspace/assetpanel.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/timer.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "platform/net/httpclient.h"
#include "platform/ui/containers.h"
#include "platform/ui/edits.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/graphics/bitmap.h"
#include "test_util.h"

#include <QBuffer>
#include <QImage>

namespace {

// Encodes a 5 x 3 picture of one colour in memory. The buffer writes into bytes and has to be open
// before the image is saved to it.
QByteArray Png(QRgb colour)
{
    QImage img(5, 3, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Gives each test a prepared local cloud, a selected firm and project, and a panel that has
// already loaded its list once. Tests then act on the panel and judge it by three traces: its own
// state, the toast history and the requests the cloud has logged.
class Assets : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure here leaves SetUp early and GoogleTest skips the test body, while
        // TearDown still runs; resetting the panel that was never made does no harm there.
        ASSERT_TRUE(cloudpeer::Prepare(error)) << error.toStdString();
        ResetAppContextForTesting();
        TAppFirm firm;
        firm.GUID = cloudpeer::kFirm;
        // The firm and project are in the context before the panel exists, so its first load
        // already finds them.
        AppContext().SelectFirm(firm);
        TAppProject project;
        project.GUID = cloudpeer::kProject;
        AppContext().SelectProject(project);
        AppToastService().ClearHistory();
        panel = std::make_unique<TFrameAssets>();
        panel->SetBounds(0, 0, 320, 600);
        Load();
    }
    void TearDown() override
    {
        // The panel goes first, then requests still running get up to 5 seconds to end, and only
        // then does the cloud they talk to shut down.
        panel.reset();
        THttpClient::WaitForAsyncIdle(5000);
        cloudpeer::Shutdown();
    }
    void Load()
    {
        // Emptying the log makes the count of 1 below mean this reload and not an earlier one.
        cloudpeer::ClearLog();
        panel->Reload();
        ASSERT_TRUE(cloudpeer::PumpUntil([&] { return Count(QStringLiteral("Assets/GetAssets")) == 1 && !panel->Items().isEmpty(); }, 10000));
        // The condition is never true, so this always pumps for the full 50 ms and lets work that
        // follows the list reply run before the test begins. Other tests use the same form to give
        // something unwanted time to show up.
        cloudpeer::PumpUntil([] { return false; }, 50);
    }
    // Compares the whole path as Seen reports it, such as "Assets/DelAsset". SeenAll is searched
    // with full paths instead, such as "/services/Assets/PostAsset", so the two spellings cannot
    // be swapped.
    int Count(const QString& path)
    {
        int n = 0;
        for (const auto& s : cloudpeer::Seen())
            n += s.Path == path;
        return n;
    }
    // Returns at once when the panel is not busy, so it must follow the call that starts the work.
    // The list may still be reloading when it returns, which is why tests wait for the item count
    // separately.
    bool WaitIdle() { return cloudpeer::PumpUntil([&] { return !panel->Busy(); }, 10000); }
    // The newest toast is the last one. Tests that read value(0) want the oldest since the history
    // was cleared, and get a blank entry if there is none.
    QString LastToast() const
    {
        return AppToastService().History().isEmpty() ? QString() : AppToastService().History().last().Text;
    }
    TempDataDir data;
    std::unique_ptr<TFrameAssets> panel;
};

// Checks the count, the empty notice and the card area for the single seeded asset, first
// unfiltered, then with a filter that matches and one that does not.
TEST_F(Assets, ListsTheSeededPngWithItsCardAndFilters)
{
    ASSERT_EQ(panel->Items().size(), 1);
    EXPECT_EQ(panel->LblCount()->Text(), QStringLiteral("1 assets"));
    EXPECT_FALSE(panel->LblEmpty()->Visible());
    EXPECT_EQ(panel->LytCards()->ControlsCount(), 1);
    EXPECT_FLOAT_EQ(panel->LytCards()->Height(), kAssetCardHeight);
    // Later tests show the seeded file is named logo.png, so this phrase has to match something
    // other than the file name.
    panel->EdtFilter()->SetText(QStringLiteral("cloud storage"));
    EXPECT_EQ(panel->LblCount()->Text(), QStringLiteral("1 assets"));
    panel->EdtFilter()->SetText(QStringLiteral("nothing like it"));
    EXPECT_EQ(panel->LblCount()->Text(), QStringLiteral("0 assets"));
    EXPECT_TRUE(panel->LblEmpty()->Visible());
    EXPECT_EQ(panel->LblEmpty()->Text(), QStringLiteral("No matching assets"));
    // With no card left the area shrinks to a height of 1, not 0.
    EXPECT_FLOAT_EQ(panel->LytCards()->Height(), 1);
    panel->EdtFilter()->SetText(QString());
    // Display names fall back through logical and physical path.
    TCloudAsset a;
    // A logical path that is only the folder holds no file name, so it is passed over for the
    // physical path. With that cleared too, the GUID is what remains.
    a.LogicalPath = QStringLiteral("/asset/");
    a.PhysicalPath = QStringLiteral("https://h/x.png");
    EXPECT_EQ(panel->AssetDisplayName(a), QStringLiteral("https://h/x.png"));
    a.PhysicalPath.clear();
    a.AssetGuid = QStringLiteral("G");
    EXPECT_EQ(panel->AssetDisplayName(a), QStringLiteral("G"));
}

// Follows one upload through its requests: the record is posted, the bytes are put to a storage
// address, the list reloads and the new preview is fetched. A deletion then takes the list back
// from two items to one.
TEST_F(Assets, UploadAPngThenDeleteIt)
{
    const QByteArray png = Png(0xFF2E8B57);
    WriteAll(data.Root() + QStringLiteral("/pic.png"), png);
    cloudpeer::ClearLog();
    panel->UploadFile(data.Root() + QStringLiteral("/pic.png"), QString());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LastToast(), QStringLiteral("File uploaded.")) << LastToast().toStdString();
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return panel->Items().size() == 2; }));
    bool posted = false, put = false;
    for (const auto& s : cloudpeer::SeenAll()) {
        if (s.Path == QLatin1String("/services/Assets/PostAsset")) {
            posted = true;
            // The record goes out with an empty physical path and storage type 2; the link test
            // below expects type 0 for an asset added by address.
            EXPECT_TRUE(s.Body.contains(QStringLiteral("\"physicalPath\":\"\""))) << s.Body.toStdString();
            EXPECT_TRUE(s.Body.contains(QStringLiteral("\"storageType\":2"))) << s.Body.toStdString();
        }
        if (s.Method == QLatin1String("PUT") && s.Path.startsWith(QLatin1String("/storage/upload/"))) {
            put = true;
            // The storage address gets the exact bytes under the picture's own type, and must not
            // receive the authorization header.
            EXPECT_EQ(s.Headers.value(QStringLiteral("content-type")), QStringLiteral("image/png"));
            EXPECT_FALSE(s.Headers.contains(QStringLiteral("authorization")));
            EXPECT_EQ(s.Bytes, png);
        }
    }
    EXPECT_TRUE(posted);
    EXPECT_TRUE(put);
    // The new card's preview comes from the asset's address with a version and no-cache headers.
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return panel->Preview().PendingCount() == 0 && panel->Preview().CachedCount() == 2; }));
    bool previewed = false;
    // One preview request with the no-cache header is enough to pass, but every request carrying a
    // version must be free of the authorization header.
    for (const auto& s : cloudpeer::SeenAll())
        if (s.Method == QLatin1String("GET") && s.Query.contains(QStringLiteral("v="))) {
            previewed = previewed || s.Headers.value(QStringLiteral("cache-control")) == QLatin1String("no-cache");
            EXPECT_FALSE(s.Headers.contains(QStringLiteral("authorization")));
        }
    EXPECT_TRUE(previewed);

    // Delete the first asset after the question.
    panel->CardClicked(0);
    // This only opens the question. Nothing is deleted until Enter is handed to the panel, which
    // passes it to the open confirmation.
    panel->AskDelete();
    ASSERT_TRUE(panel->ConfirmVisible());
    EXPECT_EQ(panel->Confirm()->LblTitle->Text(), QStringLiteral("Delete asset?"));
    EXPECT_TRUE(panel->HandleEnter());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LastToast(), QStringLiteral("Asset deleted."));
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return panel->Items().size() == 1; }));
}

// The record is created before the bytes are sent, so a refused transfer would leave an asset
// without a file. The panel has to delete that record again, and since the list is then unchanged
// it does not reload.
TEST_F(Assets, AFailedUploadDeletesTheNewAssetAndDoesNotReload)
{
    WriteAll(data.Root() + QStringLiteral("/pic.png"), Png(0xFF000000));
    // The star covers the rest of the upload address, whatever it turns out to be.
    ASSERT_TRUE(cloudpeer::Reply(QStringLiteral("PUT"), QStringLiteral("/storage/upload/*"), 403, "denied"));
    cloudpeer::ClearLog();
    panel->UploadFile(data.Root() + QStringLiteral("/pic.png"), QStringLiteral("pic.png"));
    ASSERT_TRUE(WaitIdle());
    // Gives an unwanted reload 200 ms to appear; without it the count of 0 below could pass merely
    // by being checked too early.
    cloudpeer::PumpUntil([] { return false; }, 200);
    // The text sent by the storage server reaches the user as it stands, and as the first toast.
    EXPECT_EQ(AppToastService().History().value(0).Text, QStringLiteral("denied"));
    EXPECT_EQ(Count(QStringLiteral("Assets/DelAsset")), 1);
    EXPECT_EQ(Count(QStringLiteral("Assets/GetAssets")), 0);
}

TEST_F(Assets, ACreatedAssetWithoutAnUploadAddressIsDeletedAgain)
{
    WriteAll(data.Root() + QStringLiteral("/pic.png"), Png(0xFF000000));
    // A reply that reports success and names the new asset but holds no upload address, so the
    // panel cannot go on to send the file.
    ASSERT_TRUE(cloudpeer::Reply(QStringLiteral("POST"), QStringLiteral("Assets/PostAsset"), 200,
                                 "{\"status\":true,\"data\":{\"assetGuid\":\"A0000000-0000-4000-8000-0000000000F1\"}}", 1));
    cloudpeer::ClearLog();
    panel->UploadFile(data.Root() + QStringLiteral("/pic.png"), QStringLiteral("pic.png"));
    // Both conditions are needed, as the panel can be idle without the delete request having been
    // logged yet.
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return !panel->Busy() && Count(QStringLiteral("Assets/DelAsset")) == 1; }));
    EXPECT_EQ(AppToastService().History().value(0).Text, QStringLiteral("Upload URL was not returned."));
    QString body;
    for (const auto& s : cloudpeer::Seen())
        if (s.Path == QLatin1String("Assets/DelAsset"))
            body = s.Body;
    // The GUID exists only in the prepared reply, so finding it in the delete request proves that
    // the new record is the one removed, not the seeded one.
    EXPECT_TRUE(body.contains(QStringLiteral("A0000000-0000-4000-8000-0000000000F1"))) << body.toStdString();
    for (const auto& s : cloudpeer::SeenAll())
        EXPECT_FALSE(s.Method == QLatin1String("PUT")) << s.Path.toStdString(); // nothing uploaded
}

// Three separate matters on one panel: a rename that changes nothing, a replacement that has to be
// rolled back, and a list reply that arrives too late. The log or the toast history is cleared
// between them so the counts do not mix.
TEST_F(Assets, RenameReplaceAndStaleReplies)
{
    panel->CardClicked(0);
    cloudpeer::ClearLog();
    panel->EditConfirmed(QStringLiteral("LOGO.PNG"), true, QString()); // case only: nothing sent
    EXPECT_EQ(cloudpeer::Seen().size(), 0);
    // A replacement whose upload fails gets its old record back.
    WriteAll(data.Root() + QStringLiteral("/new.png"), Png(0xFFFF0000));
    ASSERT_TRUE(cloudpeer::Reply(QStringLiteral("PUT"), QStringLiteral("/storage/upload/*"), 500, "broken"));
    panel->EditConfirmed(QStringLiteral("new.png"), false, data.Root() + QStringLiteral("/new.png"));
    ASSERT_TRUE(WaitIdle());
    cloudpeer::PumpUntil([] { return false; }, 200);
    // The first request writes the new name and the second restores the old record after the
    // upload failed. The rename above sent nothing, so both belong to the replacement.
    EXPECT_EQ(Count(QStringLiteral("Assets/PutAsset")), 2);
    QString last;
    for (const auto& s : cloudpeer::Seen())
        if (s.Path == QLatin1String("Assets/PutAsset"))
            last = s.Body;
    // The loop keeps the body of the last request, so this shows that the restoring one came
    // second.
    EXPECT_TRUE(last.contains(QStringLiteral("\"fileName\":\"logo.png\""))) << last.toStdString();
    // A reply after InvalidateRequests changes nothing.
    cloudpeer::ClearLog();
    panel->Reload();
    // Called with the request already on its way, which makes its reply stale before it can be
    // delivered.
    panel->InvalidateRequests();
    const int before = int(panel->Items().size());
    AppToastService().ClearHistory();
    // First waits until the cloud has seen the request, then pumps another 300 ms so the reply is
    // really delivered. Checking sooner would pass without testing anything.
    cloudpeer::PumpUntil([&] { return Count(QStringLiteral("Assets/GetAssets")) == 1; });
    cloudpeer::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(int(panel->Items().size()), before);
    EXPECT_TRUE(AppToastService().History().isEmpty());
    // Link addresses open for the web only.
    TFrameAssets::OpenAssetLink(QStringLiteral("file:///etc/passwd"));
    // The history was still empty just above, so this toast can only come from the refused
    // address.
    EXPECT_EQ(LastToast(), QStringLiteral("Only web links (http, https) can be opened."));
}

// Covers the delay between typing an address and its inspection, the fields filled from the reply,
// and the confirmation with Enter.
TEST_F(Assets, AddALinkThroughTheOverlayAfterItsInspection)
{
    // With this in scope the delay advances through Advance, so the test sets exactly how much of
    // it has passed.
    TUIClockScope clock;
    panel->BtnAddClick();
    TFrameAssetAdd* add = panel->AddOverlay();
    ASSERT_TRUE(add && add->Visible());
    EXPECT_TRUE(add->LytChooser()->Visible());
    add->ShowLinkPage();
    cloudpeer::ClearLog();
    add->EdtUrl()->SetText(QStringLiteral("http://"));
    clock->Advance(0.5);
    cloudpeer::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Count(QStringLiteral("Assets/InspectUrl")), 0); // seven characters: not a link yet
    // The seeded asset's own address serves as the link, so the inspection finds a real picture
    // without leaving the local cloud.
    const QString url = panel->Items().value(0).PhysicalPath;
    ASSERT_TRUE(url.startsWith(QStringLiteral("http"))) << url.toStdString();
    // After 0.3 s nothing is sent and the button stays disabled. The next 0.2 s bring the total to
    // 0.5 s, past the 450 ms limit, and exactly one inspection goes out.
    add->EdtUrl()->SetText(url);
    clock->Advance(0.3);
    EXPECT_EQ(Count(QStringLiteral("Assets/InspectUrl")), 0);
    EXPECT_FALSE(add->BtnConfirm()->Enabled());
    clock->Advance(0.2); // 450 ms after the last edit
    // The button is enabled only by the inspection's reply, so this waits for the answer and not
    // just for the request.
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return add->BtnConfirm()->Enabled(); })) << add->LblPreviewHint()->Text().toStdString();
    EXPECT_EQ(Count(QStringLiteral("Assets/InspectUrl")), 1);
    EXPECT_FALSE(add->FileName().isEmpty());
    EXPECT_EQ(add->EdtLocation()->Text(), QStringLiteral("/asset/") + add->FileName());
    // Changes the suggested name after the inspection, which must not stop Enter from confirming.
    add->EdtFileName()->SetText(QStringLiteral("linked.png"));
    EXPECT_TRUE(panel->HandleEnter());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LastToast(), QStringLiteral("Asset added.")) << LastToast().toStdString();
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return panel->Items().size() == 2; }));
    QString body;
    for (const auto& s : cloudpeer::Seen())
        if (s.Path == QLatin1String("Assets/PostAsset"))
            body = s.Body;
    EXPECT_TRUE(body.contains(QStringLiteral("\"storageType\":0"))) << body.toStdString();
    EXPECT_FALSE(add->Visible());
}

// Starting an inspection must not make a list request already under way count as stale. The
// prepared list is empty, so its arrival shows as the items going from one to none; if the reply
// were dropped, the old item would stay and the wait would time out.
TEST_F(Assets, AnInspectionStartedWhileTheListLoadsKeepsTheListReply)
{
    TUIClockScope clock;
    // Read before the reload, because the empty list takes this item away.
    const QString url = panel->Items().value(0).PhysicalPath;
    ASSERT_TRUE(url.startsWith(QStringLiteral("http"))) << url.toStdString();
    panel->BtnAddClick();
    TFrameAssetAdd* add = panel->AddOverlay();
    add->ShowLinkPage();
    ASSERT_TRUE(cloudpeer::Reply(QStringLiteral("POST"), QStringLiteral("Assets/GetAssets"), 200, "{\"status\":true,\"data\":[]}", 1));
    cloudpeer::ClearLog();
    panel->Reload();
    add->EdtUrl()->SetText(url);
    clock->Advance(0.5); // the inspection starts while the list is on its way
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return add->BtnConfirm()->Enabled(); }));
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return panel->Items().isEmpty(); }));
    EXPECT_EQ(Count(QStringLiteral("Assets/GetAssets")), 1);
    EXPECT_EQ(Count(QStringLiteral("Assets/InspectUrl")), 1);
    add->HideModal();
}

// Compares pixels of a screenshot with fixed colours, so positions are worked out from the card's
// layout. A change to the header, margins or card rows moves all of them.
TEST_F(Assets, ACardShowsItsColoursAndThePreview)
{
    TIDETheme light; // the same colours as the panel's own without a theme
    panel->ApplyTheme(&light);
    // Without this wait the screenshot could be taken before the picture has arrived.
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return panel->Preview().PendingCount() == 0 && panel->Preview().CachedCount() == 1; }));
    const QImage shot = panel->MakeScreenshot();
    ASSERT_FALSE(shot.isNull());
    // Header 32 + count 18 + filter 26 + margins 6: the first card starts at y = 82.
    const int top = 82;
    // The mask drops the alpha byte, leaving plain 0xRRGGBB values to compare.
    auto rgb = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFFu; };
    // The card's border on its left edge (margin 6), in the middle of its height.
    bool stroke = false;
    // Looks at a few columns either side of the margin at y = 82 + 60 = 142 and stops at the first
    // hit, so the border need not sit on one exact column.
    for (int x = 4; x <= 9 && !stroke; ++x)
        stroke = rgb(x, top + 60) == 0xD4DBE4u;
    EXPECT_TRUE(stroke);
    // The preview strip shows the seeded PNG's colour in its middle.
    const int midX = int(panel->Width() / 2);
    // At y = 82 + 8 + 48 = 138, which is 8 below the card's top and halfway down the strip of 96;
    // x is 160 for a panel 320 wide.
    EXPECT_EQ(rgb(midX, top + 8 + 48), 0x2E8B57u);
    // The storage badge at the right of the meta row is accent blue with white text.
    const int badgeY = top + 8 + 96 + 8 + 22 + 11;
    const int right = int(panel->ScrCards()->Width()) - 4 - 6 - 8;
    bool badge = false, white = false;
    // The blue is sought on one row, but the text on 13 rows, since a single row may fall between
    // the strokes of the letters. A channel above 0xC0 counts as white because smoothed text need
    // not reach full white, and the outer columns are left out so that the card beside the badge
    // is not taken for text.
    for (int x = right - 90; x < right - 2; ++x) {
        badge = badge || rgb(x, badgeY) == 0x1F61B0u;
        for (int y = badgeY - 6; y <= badgeY + 6; ++y)
            white = white || (qRed(shot.pixel(x, y)) > 0xC0 && qGreen(shot.pixel(x, y)) > 0xC0 && qBlue(shot.pixel(x, y)) > 0xC0 &&
                              x > right - 90 + 4 && x < right - 6); // light text on the blue badge
    }
    EXPECT_TRUE(badge);
    EXPECT_TRUE(white);
}

// Goes from the details to the edit overlay and back. Only one of the two shows at a time, and
// Escape closes the one in front, so it takes two presses to leave both.
TEST_F(Assets, DetailsAndEditOverlays)
{
    panel->CardClicked(0);
    TFrameAssetDetails* details = panel->DetailsOverlay();
    ASSERT_TRUE(details->Visible());
    EXPECT_EQ(details->LblNameVal()->Text(), QStringLiteral("logo.png"));
    EXPECT_FALSE(panel->HandleEnter()); // the details overlay never takes Enter
    details->BtnEdit()->Click();
    TFrameAssetEdit* edit = panel->EditOverlay();
    ASSERT_TRUE(edit->Visible());
    EXPECT_FALSE(details->Visible());
    EXPECT_TRUE(edit->LytReplace()->Visible()); // an uploaded file can be replaced
    EXPECT_EQ(edit->EdtLocation()->Text(), QStringLiteral("/asset/logo.png"));
    EXPECT_TRUE(panel->HandleEscape()); // cancel: back to the details
    EXPECT_FALSE(edit->Visible());
    EXPECT_TRUE(details->Visible());
    EXPECT_TRUE(panel->HandleEscape());
    EXPECT_FALSE(panel->ConfirmVisible());
    TCloudAsset link;
    // Storage type 0 is an asset kept as a link: there is no uploaded file to replace, so both
    // controls for that stay hidden. The record is passed in directly and needs no cloud.
    link.FileName = QStringLiteral("l.png");
    link.StorageType = 0;
    edit->ShowAsset(link);
    EXPECT_FALSE(edit->LytReplace()->Visible());
    EXPECT_FALSE(edit->BtnChooseFile()->Visible());
    edit->HideModal();
}

// Repeats the pixel checks with the dark theme, then inspects the header buttons and the overlays.
// Expected colours are read from the theme object, so new theme values do not break the test.
TEST_F(Assets, TheDarkThemeRebuildsTheCardsInItsColours)
{
    TIDETheme theme;
    theme.SetKind(tkDark);
    panel->ApplyTheme(&theme);
    ASSERT_TRUE(cloudpeer::PumpUntil([&] { return panel->Preview().PendingCount() == 0 && panel->Preview().CachedCount() == 1; }));
    const QImage shot = panel->MakeScreenshot();
    ASSERT_FALSE(shot.isNull());
    const int top = 82;
    auto rgb = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFFu; };
    bool stroke = false, fill = false;
    // Runs to x = 12, further than in the light test, because it has to pass the border and also
    // reach the card's fill behind it.
    for (int x = 4; x <= 12; ++x) {
        stroke = stroke || rgb(x, top + 60) == (theme.Border() & 0xFFFFFFu);
        fill = fill || rgb(x, top + 60) == (theme.Panel() & 0xFFFFFFu);
    }
    EXPECT_TRUE(stroke);
    EXPECT_TRUE(fill);
    EXPECT_EQ(rgb(int(panel->Width() / 2), top + 8 + 48), 0x2E8B57u); // the picture keeps its colour
    // The same spot as in the light test, y = 227, as a theme changes colours and not the layout.
    const int badgeY = top + 8 + 96 + 8 + 22 + 11;
    const int right = int(panel->ScrCards()->Width()) - 4 - 6 - 8;
    bool badge = false;
    for (int x = right - 90; x < right - 2; ++x)
        badge = badge || rgb(x, badgeY) == (theme.Accent() & 0xFFFFFFu);
    EXPECT_TRUE(badge);
    // Header: the add button shows "plus" beside its caption, refresh only "rotate", both in the text colour.
    for (auto [button, icon, iconOnly] : {std::tuple{panel->BtnAdd(), "plus", false}, std::tuple{panel->BtnRefresh(), "rotate", true}}) {
        // Adds the icon's name to any failure in this round, which tells the two buttons apart.
        SCOPED_TRACE(icon);
        TIDESvgIcon* i = GetControlIcon(button);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->Source(), LoadIconSvg(QString::fromLatin1(icon)));
        EXPECT_EQ(i->OverrideColor(), theme.Text());
        // A button with a caption keeps its icon on the left; without a caption the icon moves to
        // the centre.
        EXPECT_EQ(i->Align(), iconOnly ? TAlignLayout::Center : TAlignLayout::Left);
        EXPECT_FALSE(ButtonTagIsPrimary(button->TagFloat()));
        EXPECT_EQ(button->CurrentFill(), theme.Panel());
        EXPECT_EQ(button->CurrentStroke(), theme.Border());
        EXPECT_EQ(button->TextVisible(), !iconOnly);
        EXPECT_EQ(button->Cursor(), crHandPoint);
    }
    // Overlays made later take the theme at once.
    panel->CardClicked(0);
    TFrameAssetDetails* details = panel->DetailsOverlay();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->Theme(), &theme);
    EXPECT_EQ(details->Card()->Fill()->Color(), theme.Panel());
    EXPECT_EQ(details->Card()->Stroke()->Color(), theme.Border());
    EXPECT_EQ(details->LblLinkVal()->FontColor(), theme.Accent());
    // Closes the details first, so that the add overlay opens with nothing else in front.
    panel->HandleEscape();
    panel->BtnAddClick();
    TFrameAssetAdd* add = panel->AddOverlay();
    ASSERT_TRUE(add->Visible());
    // Joining title and text with a slash checks both labels in one comparison, and the index
    // fixes the order of the two cards.
    EXPECT_EQ(add->ChoiceTitle(0)->Text() + u'/' + add->ChoiceText(0)->Text(), QStringLiteral("Link/Add image from URL"));
    EXPECT_EQ(add->ChoiceTitle(1)->Text() + u'/' + add->ChoiceText(1)->Text(), QStringLiteral("Cloud/Choose a file from your device"));
    EXPECT_EQ(add->ChoiceTitle(0)->FontColor(), theme.TextMuted());
    EXPECT_EQ(add->ChoiceText(1)->FontColor(), theme.Text());
    EXPECT_EQ(add->ChoiceTitle(1)->Tag(), 1);
    EXPECT_EQ(add->ChoiceText(0)->Tag(), 2);
    // The two choices are plain shapes rather than buttons, yet their icons are found through the
    // same lookup and take the accent colour, not the text colour.
    for (auto [card, icon] : {std::pair{add->RectLink(), "globe"}, std::pair{add->RectCloud(), "cloud-arrow-up"}}) {
        TIDESvgIcon* i = GetControlIcon(card);
        ASSERT_NE(i, nullptr) << icon;
        EXPECT_EQ(i->Source(), LoadIconSvg(QString::fromLatin1(icon)));
        EXPECT_EQ(i->OverrideColor(), theme.Accent());
        EXPECT_EQ(card->Fill()->Color(), theme.Panel());
    }
    EXPECT_FALSE(ButtonTagIsPrimary(add->BtnConfirm()->TagFloat())); // disabled: not primary
    EXPECT_EQ(add->BtnConfirm()->CurrentFill(), theme.Panel());
    add->HideModal();
}

// Follows the wait overlay through one upload: absent, shown, then hidden but kept.
TEST_F(Assets, TheWaitOverlayCoversThePanelWhileBusy)
{
    // The fixture has already loaded the list once, so a missing host also shows that loading does
    // not create the overlay.
    EXPECT_EQ(panel->PanelWait().Host, nullptr);
    const QByteArray png = Png(0xFF2E8B57);
    WriteAll(data.Root() + QStringLiteral("/pic.png"), png);
    panel->UploadFile(data.Root() + QStringLiteral("/pic.png"), QString());
    // Checked with no pumping since the upload call, so the panel has to become busy before that
    // call returns. Otherwise a second click could slip in.
    ASSERT_TRUE(panel->Busy());
    ASSERT_NE(panel->PanelWait().Host, nullptr);
    EXPECT_TRUE(panel->PanelWait().Active());
    EXPECT_TRUE(panel->PanelWait().Host->Visible());
    EXPECT_FALSE(panel->BtnAdd()->Enabled());
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(panel->PanelWait().Active());
    EXPECT_FALSE(panel->PanelWait().Host->Visible());
    EXPECT_TRUE(panel->BtnAdd()->Enabled());
    // A reload alone never covers the panel.
    panel->Reload();
    // Also checked before any pumping, while the list request cannot yet have been handled.
    EXPECT_FALSE(panel->PanelWait().Active());
    THttpClient::WaitForAsyncIdle(5000);
}

} // namespace
