// window.json: reading with and without the mark, the defaults of missing or odd values, the
// clamping to the work area, and the atomic write.
#include "ide/cloud/shell/windowstate.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the parsing table: the text, whether it must be accepted, and the bounds expected
// afterwards, which are checked on failure too.
struct ParseCase {
  const char* name;
  const char* text;
  bool ok;
  TWindowBounds bounds;
};
// Lets a failure report show the case name in place of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class WindowParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(WindowParse, ReadsTheFourNumbers)
{
  const ParseCase& c = GetParam();
  TWindowBounds b;
  EXPECT_EQ(ParseWindowBounds(QByteArray(c.text), b), c.ok);
  EXPECT_EQ(b, c.bounds);
}

// In the odd-values case the string "7" is not taken as a number, so left stays 0; 1.9e1 gives 19;
// the null height stays 720. A wrong field costs only itself, not the whole file.
INSTANTIATE_TEST_SUITE_P(
    , WindowParse,
    ::testing::Values(
        ParseCase{"Plain", R"({"left":5,"top":6,"width":900,"height":600})", true, {5, 6, 900, 600}},
        ParseCase{"WithMark", "\xEF\xBB\xBF{\"left\":1,\"top\":2,\"width\":3,\"height\":4}", true, {1, 2, 3, 4}},
        ParseCase{"MissingAndOddKeepDefaults", R"({"left":"7","width":1.9e1,"height":null})", true, {0, 0, 19, 720}},
        ParseCase{"HugeClampedTo32Bits", R"({"left":1e300,"top":-1e300})", true, {2147483647, -2147483648, 1100, 720}},
        ParseCase{"NotAnObject", "[1,2]", false, {}}, ParseCase{"Garbage", "{\"left\":", false, {}},
        ParseCase{"Empty", "", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowState, ClampsToTheWorkArea)
{
  const QRect screen(0, 0, 1920, 1080);
  EXPECT_EQ(ClampWindowBounds({10, 10, 300, 200}, screen), (TWindowBounds{10, 10, 800, 500}));
  // The window is moved, not shrunk: 1920 - 900 = 1020 and 1080 - 600 = 480.
  EXPECT_EQ(ClampWindowBounds({1800, 1000, 900, 600}, screen), (TWindowBounds{1020, 480, 900, 600}));
  EXPECT_EQ(ClampWindowBounds({-50, -50, 900, 600}, screen), (TWindowBounds{0, 0, 900, 600}));
  // The work area wins over the 800 by 500 minimum seen in the first case.
  EXPECT_EQ(ClampWindowBounds({0, 0, 1100, 720}, QRect(0, 0, 640, 480)), (TWindowBounds{0, 0, 640, 480}));
  EXPECT_EQ(ClampWindowBounds({2147483647, 0, 900, 600}, screen).Left, 1020);  // no overflow
}

TEST(WindowState, SavesWithTheMarkAndReadsBack)
{
  QTemporaryDir dir;
  // The folder "sub" does not exist yet, so saving has to create it.
  const QString path = dir.path() + QStringLiteral("/sub/window.json");
  ASSERT_TRUE(SaveWindowBounds(path, {3, 4, 1000, 700}));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF{\"left\":3,\"top\":4,\"width\":1000,\"height\":700}"));
  TWindowBounds b;
  EXPECT_TRUE(LoadWindowBounds(path, b));
  EXPECT_EQ(b, (TWindowBounds{3, 4, 1000, 700}));
  EXPECT_FALSE(LoadWindowBounds(dir.path() + QStringLiteral("/none.json"), b));
  // A failed load puts the defaults back and does not leave the 1000 by 700 read before.
  EXPECT_EQ(b, TWindowBounds());
}

}  // namespace
