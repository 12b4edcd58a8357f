// Decoding and rewriting local HTML files for the Pro web browser.
#include "components/pro/pro_htmlfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// One row of the decoding table: the raw file bytes and the pure ASCII page expected from them.
// The bytes are a QByteArray because some cases contain zero bytes.
struct DecodeCase {
  const char* name;
  QByteArray bytes;
  bool turkish;
  const char* page;  // after the rewrite
};

// Makes GoogleTest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class HtmlDecode : public ::testing::TestWithParam<DecodeCase> {};
}  // namespace

TEST_P(HtmlDecode, GivesTheAsciiPage) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(RewriteHtmlAsAscii(DecodeHtmlFileBytes(c.bytes, c.turkish)), QString::fromLatin1(c.page));
}

// Cases with zero bytes give their length, since a plain literal would end at the first zero.
// Bytes that are not valid UTF-8 fall back to a single-byte code page, where the flag selects
// Turkish: 0xFE becomes 351. The four bytes F0 9F 98 80 must give one reference, 128512, not one
// for each surrogate half.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlDecode,
    ::testing::Values(
        DecodeCase{"Utf8", QByteArray("caf\xc3\xa9"), false, "caf&#233;"},
        DecodeCase{"Utf8Bom", QByteArray("\xef\xbb\xbf\xc3\xa9"), false, "&#233;"},
        DecodeCase{"Utf16LeBom", QByteArray("\xff\xfe" "e\x00\xe9\x00", 6), false, "e&#233;"},
        DecodeCase{"Utf16BeBom", QByteArray("\xfe\xff\x00\xe9", 4), false, "&#233;"},
        DecodeCase{"SurrogatePair", QByteArray("\xf0\x9f\x98\x80"), false, "&#128512;"},
        DecodeCase{"AnsiWestern", QByteArray("caf\xe9 \x80"), false, "caf&#233; &#8364;"},
        DecodeCase{"AnsiTurkish", QByteArray("\xfe\xf0\xdd"), true, "&#351;&#287;&#304;"},
        DecodeCase{"ControlsDropped", QByteArray("a\x00" "b\x0c" "c\td\r\n", 9), false, "abc\td\r\n"},
        DecodeCase{"Empty", QByteArray(), false, ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) { return std::string(i.param.name); });

TEST(HtmlFile, MissingFileRaisesWithTheFullPath) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("none.html");
  try {
    LoadHtmlFileAsPage(missing);
    FAIL() << "no exception";
  } catch (const EFileNotFoundException& e) {
    // The message carries the absolute path, so the expected text is built from the directory in
    // the same way.
    EXPECT_EQ(e.Message(), QStringLiteral("The specified file was not found: ") + QDir(dir.path()).absoluteFilePath("none.html"));
  }
  QFile f(dir.filePath("page.html"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Ten bytes: a UTF-16 little-endian mark and four characters. The markup passes through
  // unchanged and only the last character becomes a reference.
  f.write(QByteArray("\xff\xfe<\x00p\x00>\x00\xe9\x00", 10));
  f.close();
  EXPECT_EQ(LoadHtmlFileAsPage(dir.filePath("page.html")), QStringLiteral("<p>&#233;"));
}
