// The HTML subset: what is kept, what is dropped, links only report, nothing loads.
#include "kit_test_support.h"
#include "platform/kit/kithtml.h"
#include "platform/kit/kithtmltext.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"

#include <gtest/gtest.h>

namespace {
// One row of the table: Sanitize must turn `in` into exactly `out`. `name` becomes the test's
// suffix, so it has to be unique and made of letters, digits or underscores.
struct SanitizeCase {
  const char* name;
  const char* in;
  const char* out;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of SanitizeCase;
// a failure then prints the row's name instead of its raw bytes.
void PrintTo(const SanitizeCase& c, std::ostream* os) { *os << c.name; }

class HtmlSanitize : public ::testing::TestWithParam<SanitizeCase> {};

// Tags are balanced, not repaired as a browser would: in Lists the second <li> nests in the first,
// and </ul> closes both before itself. In EntityKept the last &amp has no semicolon, so its
// ampersand is escaped, giving &amp; followed by the letters amp.
const SanitizeCase kCases[] = {
    {"Plain", "a < b & c", "a &lt; b &amp; c"},
    {"Basic", "<b>x</b><i>y</i><u>z</u>", "<b>x</b><i>y</i><u>z</u>"},
    {"StrongEm", "<strong>x</strong><em>y</em>", "<b>x</b><i>y</i>"},
    {"Break", "a<br/>b<BR>c</br>", "a<br/>b<br/>c"},
    {"FontSizeIsPoints", "<font size=\"10\" color=\"#FF0000\">L</font>",
     "<span style=\"font-size:10pt;color:#FF0000;\">L</span>"},
    {"BadColourDropped", "<font color=\"red;background:url(x)\">L</font>", "<span>L</span>"},
    {"ImageDropped", "<img src=\"http://127.0.0.1/x.png\">t", "t"},
    {"ScriptTagDropped", "<script>alert(1)</script>", "alert(1)"},
    {"StyleAttrDropped", "<p style=\"background:url(http://x)\">t</p>", "<p>t</p>"},
    {"LinkKeepsHrefOnly", "<a href=\"go:1\" onclick=\"x\">t</a>", "<a href=\"go:1\">t</a>"},
    {"HrefEscaped", "<a href='a\"b'>t</a>", "<a href=\"a&quot;b\">t</a>"},
    {"UnclosedClosed", "<b><i>x", "<b><i>x</i></b>"},
    {"StrayCloseIgnored", "x</b>", "x"},
    {"Lists", "<ul><li>a<li>b</ul>", "<ul><li>a<li>b</li></li></ul>"},
    {"EntityKept", "&lt;&#65;&amp", "&lt;&#65;&amp;amp"},
    {"LoneBracket", "a < b > c", "a &lt; b &gt; c"},
};
}  // namespace

TEST_P(HtmlSanitize, Rewrites) {
  EXPECT_EQ(KitHtml::Sanitize(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}
INSTANTIATE_TEST_SUITE_P(Kit, HtmlSanitize, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KitHtml, NestingAndLengthAreCapped) {
  QString deep;
  // Opens far more tags than the cap allows; those beyond kMaxNesting are dropped from the output
  // rather than raising an error.
  for (int i = 0; i < 1000; ++i) deep += QStringLiteral("<b>");
  const QString out = KitHtml::Sanitize(deep + QStringLiteral("x"));
  EXPECT_EQ(out.count(QStringLiteral("<b>")), KitHtml::kMaxNesting);
  // Excess length, unlike excess depth, throws: one character over the limit is enough.
  EXPECT_THROW(KitHtml::Sanitize(QString(KitHtml::kMaxMarkupLength + 1, QLatin1Char('a'))), EArgumentException);
  TKitHTMLText t;
  t.SetText(QStringLiteral("kept"));
  // The setter has to reject the markup before it replaces anything, so the earlier text survives
  // the exception.
  EXPECT_THROW(t.SetText(QString(KitHtml::kMaxMarkupLength + 1, QLatin1Char('a'))), EArgumentException);
  EXPECT_EQ(t.Text(), QStringLiteral("kept"));
}

namespace {
struct AnchorLog {
  QStringList hrefs;
  // The event hands back the pointer given to Make as `d`, so the log must outlive every click
  // that can reach it.
  static void Hit(void* d, TObject*, const QString& href) { static_cast<AnchorLog*>(d)->hrefs << href; }
};
}  // namespace

TEST(KitHTMLText, LinkClickOnlyFiresOnAnchorClick) {
  TForm form;
  form.SetBounds(0, 0, 300, 100);
  auto* t = new TKitHTMLText(&form);
  t->SetParent(&form);
  t->SetBounds(0, 0, 300, 60);
  t->SetFontSize(14);
  t->SetText(QStringLiteral("<a href=\"unit:7\">OPEN THE UNIT</a> and plain text"));
  AnchorLog log;
  t->OnAnchorClick = TKitAnchorClickEvent::Make(&log, &AnchorLog::Hit);
  EXPECT_EQ(t->AnchorAtPoint(10, 8), QStringLiteral("unit:7"));
  // A release alone is sent, with no press before it, and that is enough to fire the event.
  t->MouseUp(mbLeft, {}, 10, 8);
  ASSERT_EQ(log.hrefs.size(), 1);
  EXPECT_EQ(log.hrefs[0], QStringLiteral("unit:7"));
  // Five pixels before the end of the content lies the plain text, as long as the whole text fits
  // on one line of the 300 pixel control.
  const float plainX = float(t->ContentSize().width()) - 5;
  t->MouseUp(mbLeft, {}, plainX, 8);
  t->MouseUp(mbRight, {}, 10, 8);
  EXPECT_EQ(log.hrefs.size(), 1);
}

TEST(KitHTMLText, ItemMarkupPaintsTwoLinesInTheFontColour) {
  TForm form;
  form.SetBounds(0, 0, 300, 100);
  auto* t = new TKitHTMLText(&form);
  t->SetParent(&form);
  t->SetBounds(0, 0, 300, 80);
  t->SetFontColor(0xFFC74D4D);
  t->SetText(QStringLiteral("<b>MMMMMMMM</b><br/><font size=\"10\">Label</font>"));
  const QSizeF size = t->ContentSize();
  EXPECT_GT(size.height(), 20);  // two lines
  const QImage img = t->MakeScreenshot();
  // Counts pixels near the font colour in the top left 80 by 20 area. The wide tolerance of 30
  // admits glyph edges that antialiasing blends with the background.
  int ink = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) ink += NearColor(PixelAt(img, x, y), 0xFFC74D4D, 30) ? 1 : 0;
  EXPECT_GT(ink, 10);
}
