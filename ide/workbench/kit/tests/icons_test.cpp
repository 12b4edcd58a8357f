// The icon routines: resource names, the compiled-in set, warnings once per name, the icon
// child on controls and buttons, and the drawing in its colour.

#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/svgicon.h"
#include "ide/workbench/kit/themepaint.h"

#include "ide/model/apppaths.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Follows an icon from its name to its pixels: the name becomes a resource name, the resource
// gives SVG text, and the text ends up in a child control that is sized, aligned and drawn in a
// given colour. Tests that read the log use a fixture that points the data folder at a temporary
// one; the others need just a form. Controls are created with the form as owner, so no test
// deletes them. Several tests repeat a call on the same control, because a second call must reuse
// the icon and must not widen the button again.
const char* const kAllIcons[] = {
    "arrow-down", "bug", "building", "calendar-solid-full", "chart-simple-solid-full", "check", "chevrons-left",
    "circle-info", "circle-question", "clock-rotate-left-solid-full", "clone", "cloud-arrow-down", "cloud-arrow-up",
    "cloud-solid-full", "code-branch", "code-commit", "cube", "file-code", "floppy-disk", "folder-open",
    "folder-tree", "forward", "gear", "globe", "hard-drive-solid-full", "keyboard", "layer-group",
    "magnifying-glass", "minus", "mobile-screen-button", "network-wired", "pen", "play", "plus",
    "right-from-bracket", "rotate", "share", "stop", "store", "table-columns", "trash", "user", "users",
    "window-maximize", "xmark"};

// The log goes to a data folder of the test's own.
struct IconFixture : ::testing::Test {
  // Lives as long as the fixture object, so the folder is removed after TearDown has put the
  // variable back.
  QTemporaryDir Dir;
  QByteArray Previous;
  void SetUp() override {
    // Saved before it is overwritten. qgetenv gives an empty array both for an unset and for an
    // empty variable, so TearDown unsets it in either case.
    Previous = qgetenv("QUORVEL_DATA_DIR");
    qputenv("QUORVEL_DATA_DIR", Dir.path().toUtf8());
  }
  void TearDown() override {
    if (Previous.isEmpty()) qunsetenv("QUORVEL_DATA_DIR");
    else qputenv("QUORVEL_DATA_DIR", Previous);
  }
  // A log that cannot be opened reads as empty text, so a test that expects no warning also passes
  // when nothing has been logged.
  QString Log() {
    QFile f(AppLogPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

// The name is trimmed, put in upper case, its hyphens become underscores and ICON_ goes in front.
// An empty name gives the bare prefix, not an empty string.
TEST(IconNameTest, ResourceNames) {
  const std::pair<const char*, const char*> cases[] = {{" chevrons-left ", "ICON_CHEVRONS_LEFT"},
                                                       {"floppy-disk", "ICON_FLOPPY_DISK"},
                                                       {"Gear", "ICON_GEAR"},
                                                       {"", "ICON_"}};
  for (auto [in, out] : cases) EXPECT_EQ(IconResourceName(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST_F(IconFixture, AllFortyFiveLoadWithoutWarning) {
  // A new icon has to change both the list and this number.
  EXPECT_EQ(std::size(kAllIcons), 45u);
  for (const char* n : kAllIcons) {
    const QString svg = LoadIconSvg(QString::fromLatin1(n));
    EXPECT_TRUE(svg.startsWith(QStringLiteral("<svg"))) << n;
    // currentColor is the SVG keyword for a colour given from outside. An icon with just fixed
    // colours would not follow the colour its caller asks for.
    EXPECT_TRUE(svg.contains(QStringLiteral("currentColor"))) << n;
  }
  EXPECT_FALSE(Log().contains(QStringLiteral("SVG icon resource missing")));
}

TEST_F(IconFixture, UnknownOrMalformedNamesWarnOnceAndHideTheEarlierIcon) {
  TForm form;
  auto* panel = new TLayout(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, 100, 40);
  // A valid icon comes first, so that there is a child for the bad name to hide.
  SetControlIcon(panel, QStringLiteral("gear"), 16, 0xFF000000, TAlignLayout::Left);
  ASSERT_NE(GetControlIcon(panel), nullptr);
  EXPECT_TRUE(GetControlIcon(panel)->Visible());
  // Three identical requests must leave one log line. The child is hidden but not removed:
  // GetControlIcon still returns it below.
  for (int i = 0; i < 3; ++i) SetControlIcon(panel, QStringLiteral("no-such-icon"), 16, 0xFF000000, TAlignLayout::Left);
  EXPECT_FALSE(GetControlIcon(panel)->Visible());
  EXPECT_EQ(Log().count(QStringLiteral("SVG icon resource missing: ICON_NO_SUCH_ICON")), 1);
  // A name that is no resource name never reaches a lookup: ".." or "/" stay missing.
  EXPECT_TRUE(LoadIconSvg(QStringLiteral("../gear")).isEmpty());
  EXPECT_TRUE(LoadIconSvg(QStringLiteral("gear/")).isEmpty());
  EXPECT_TRUE(LoadIconSvg(QStringLiteral("   ")).isEmpty());
}

TEST(IconControlTest, PlacementSizesAndMargins) {
  TForm form;
  auto* host = new TLayout(&form);
  host->SetParent(&form);
  host->SetBounds(0, 0, 100, 40);
  // Size 4 is raised to 16, while the 20 asked for later is kept. Left alignment brings margins of
  // 6 and 2, and Center clears them again.
  SetControlIcon(host, QStringLiteral("gear"), 4, 0xFF112233, TAlignLayout::Left);
  TIDESvgIcon* icon = GetControlIcon(host);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Tag(), kIconChildTag);
  EXPECT_FALSE(icon->HitTest());
  EXPECT_EQ(icon->Width(), 16);
  EXPECT_EQ(icon->Margins()->Left(), 6);
  EXPECT_EQ(icon->Margins()->Right(), 2);
  EXPECT_EQ(icon->OverrideColor(), 0xFF112233u);
  SetControlIcon(host, QStringLiteral("stop"), 20, 0xFF112233, TAlignLayout::Center);
  EXPECT_EQ(GetControlIcon(host), icon);  // one icon child, reused
  EXPECT_EQ(icon->Width(), 20);
  EXPECT_TRUE(icon->Margins()->IsEmpty());
  EXPECT_EQ(GetControlIcon(nullptr), nullptr);
  // Nothing to compare here: the call just has to return with no host.
  SetControlIcon(nullptr, QStringLiteral("gear"), 16, 0, TAlignLayout::Left);
}

TEST(IconControlTest, ButtonWidensOnceForAnIconBesideItsCaption) {
  TForm form;
  auto* btn = new TButton(&form);
  btn->SetParent(&form);
  btn->SetBounds(0, 0, 80, 30);
  SetButtonIcon(btn, QStringLiteral("plus"), 0xFF000000, false);
  // 80 + 22 for the icon = 102. The second icon finds the room already made, so the width stays at
  // 102.
  EXPECT_EQ(btn->Width(), 102);
  SetButtonIcon(btn, QStringLiteral("pen"), 0xFF000000, false);
  EXPECT_EQ(btn->Width(), 102);
  EXPECT_EQ(GetControlIcon(btn)->Align(), TAlignLayout::Left);
  SetButtonIcon(btn, QStringLiteral("pen"), 0xFF000000, true);
  EXPECT_EQ(GetControlIcon(btn)->Align(), TAlignLayout::Center);
  EXPECT_EQ(GetControlIcon(btn)->Width(), 18);
  auto* client = new TButton(&form);
  client->SetParent(&form);
  client->SetAlign(TAlignLayout::Top);
  client->SetHeight(30);
  // A top-aligned button gets its width from the layout, so SetButtonIcon must leave it alone.
  const float w = client->Width();
  SetButtonIcon(client, QStringLiteral("plus"), 0xFF000000, false);
  EXPECT_EQ(client->Width(), w);
  SetButtonIcon(nullptr, QStringLiteral("plus"), 0, false);
}

TEST(IconControlTest, KitButtonTakesTheIconInItsSlot) {
  TForm form;
  auto* btn = new TKitButton(&form);
  btn->SetParent(&form);
  btn->SetAlign(TAlignLayout::Right);
  btn->SetWidth(68);
  SetKitButtonIcon(btn, QStringLiteral("floppy-disk"), 0xFF112233, false);
  SetKitButtonIcon(btn, QStringLiteral("clone"), 0xFF112233, false);
  // 68 + 22 = 90, added once for two calls. A right-aligned button still has a width of its own,
  // so it does widen.
  EXPECT_EQ(btn->Width(), 90);
  ASSERT_NE(GetControlIcon(btn), nullptr);
  EXPECT_EQ(btn->Icon(), GetControlIcon(btn));
  EXPECT_TRUE(btn->TextVisible());
  SetKitButtonIcon(btn, QStringLiteral("xmark"), 0xFF112233, true);
  // With the icon centred the caption is hidden, as both would take the same place.
  EXPECT_FALSE(btn->TextVisible());
  EXPECT_EQ(GetControlIcon(btn)->Align(), TAlignLayout::Center);
  SetKitButtonIcon(btn, QStringLiteral("no-such-icon"), 0, false);  // left as it was
  EXPECT_EQ(GetControlIcon(btn)->Align(), TAlignLayout::Center);
  SetKitButtonIcon(nullptr, QStringLiteral("plus"), 0, false);
}

TEST(IconControlTest, StopDrawsRedAtItsCentreAndClearAtTheCorners) {
  TForm form;
  form.SetBounds(0, 0, 40, 40);
  auto* host = new TLayout(&form);
  host->SetParent(&form);
  host->SetBounds(0, 0, 16, 16);
  // Size 4 becomes 16 again, which fills the 16 by 16 host, so the same point can be probed in the
  // icon's image and on the form.
  SetControlIcon(host, QStringLiteral("stop"), 4, 0xFFC74D4D, TAlignLayout::None);
  TIDESvgIcon* icon = GetControlIcon(host);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 16);
  EXPECT_EQ(icon->Height(), 16);
  const QImage img = icon->RenderImage(QSize(16, 16));
  ASSERT_FALSE(img.isNull());
  // The middle of a 16 by 16 image. Each colour channel may be off by 4, but the alpha must be
  // exactly 255.
  const QRgb c = img.pixel(8, 8);
  EXPECT_NEAR(qRed(c), 0xC7, 4);
  EXPECT_NEAR(qGreen(c), 0x4D, 4);
  EXPECT_NEAR(qBlue(c), 0x4D, 4);
  EXPECT_EQ(qAlpha(c), 255);
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(img.pixel(15, 15)), 0);
  // Painted on a form, too.
  form.Show();
  const QImage shot = form.MakeScreenshot();
  EXPECT_NEAR(qRed(shot.pixel(8, 8)), 0xC7, 4);
  // The same request is served from the cache.
  const int cached = TIDESvgIcon::CachedImageCount();
  icon->RenderImage(QSize(16, 16));
  EXPECT_EQ(TIDESvgIcon::CachedImageCount(), cached);
}

}  // namespace
