// The routines' own logic, without a scripter: colours, hex texts, scrambling, JSON paths,
// date differences and folder names.
#include "scriptapi/routines/colours.h"
#include "scriptapi/routines/date_diff.h"
#include "scriptapi/routines/folders.h"
#include "scriptapi/routines/json_path.h"
#include "scriptapi/routines/scrambler.h"

#include "platform/rtl/encoding.h"
#include "platform/ui/graphics/alphacolor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Calls the routines directly and compares their results with fixed values, using parameter tables
// for hex texts, JSON paths and date differences and plain tests for the rest. Colour searches the
// colour table by exact name and reports a test failure for an unknown one, since its 0 is also
// the value of clNull. The scrambler tests share one pass phrase and the folder test changes an
// environment variable, so the tests that alter these put them back for those that follow.
qint32 Colour(const char* name) {
  for (const auto& [n, v] : QvColourConstants())
    if (n == QLatin1String(name)) return v;
  ADD_FAILURE() << "no colour " << name;
  return 0;
}

TEST(ScriptColours, TableOrderAndValues) {
  const auto& t = QvColourConstants();
  ASSERT_EQ(t.size(), 155);
  EXPECT_EQ(t.first().first, QStringLiteral("clAlpha"));
  EXPECT_EQ(t.last().first, QStringLiteral("clNull"));
  EXPECT_EQ(t[83].first, QStringLiteral("clLtGray"));  // the extras sit after clLightyellow
  EXPECT_EQ(t[89].first, QStringLiteral("clLime"));
  // Colours are signed 32-bit numbers with alpha in the top byte, so an opaque colour is negative:
  // 0xFFFF0000 less 2^32 is -65536.
  EXPECT_EQ(Colour("clRed"), -65536);
  EXPECT_EQ(Colour("clWhite"), -1);
  EXPECT_EQ(Colour("clGray"), -8355712);
  EXPECT_EQ(Colour("clGray"), qint32(0xFF808080));
  EXPECT_EQ(Colour("clGreen"), qint32(0xFF008000));
  EXPECT_EQ(Colour("clLime"), qint32(0xFF00FF00));
  EXPECT_EQ(Colour("clBlack"), Colour("clAlpha"));
  EXPECT_EQ(Colour("clNull"), 0);
  EXPECT_EQ(Colour("clSilver"), Colour("clLtGray"));
  EXPECT_EQ(Colour("clGray"), Colour("clDkGray"));
  EXPECT_EQ(Colour("clAqua"), Colour("clCyan"));
  EXPECT_EQ(Colour("clFuchsia"), Colour("clMagenta"));
  EXPECT_EQ(Colour("clCream"), qint32(0xFFFFFBF0));
}

// Compares the script colours with the platform's own table, turning "clRed" into "claRed" for the
// lookup. Names the platform does not know are skipped, as is clNull.
TEST(ScriptColours, KeywordsMatchTheCssTable) {
  int keywords = 0;
  for (const auto& [name, value] : QvColourConstants()) {
    TAlphaColor css;
    if (!IdentToAlphaColor(QStringLiteral("cla") + name.mid(2), css) || name == QLatin1String("clNull")) continue;
    ++keywords;
    EXPECT_EQ(quint32(value), css) << name.toStdString();
  }
  // Without this count the test would pass even if every lookup failed. Of the 155 entries, 147
  // are compared and 8 skipped.
  EXPECT_EQ(keywords, 147);
}

struct HexCase {
  const char* Text;
  quint32 Value;
};

class HexToColor : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexToColor, Value) { EXPECT_EQ(quint32(QvHexTextToColor(QString::fromUtf8(GetParam().Text))), GetParam().Value); }

// Six digits after "#" or with no prefix get full alpha, while "$" takes the number as it stands,
// so $FF0000 has alpha 0. "#abc" is not expanded and becomes 0x00000ABC. Text without a usable
// number gives opaque black, as does a number of 17 digits, which no longer fits 64 bits;
// $1FFFFFFFF still fits and keeps its low 32 bits.
INSTANTIATE_TEST_SUITE_P(Texts, HexToColor,
                         ::testing::Values(HexCase{"#FF0000", 0xFFFF0000}, HexCase{"FF0000", 0xFFFF0000},
                                           HexCase{"$FF0000", 0x00FF0000}, HexCase{"zz", 0xFF000000},
                                           HexCase{"#80FF0000", 0x80FF0000}, HexCase{"#abc", 0x00000ABC},
                                           HexCase{"", 0xFF000000}, HexCase{"#", 0xFF000000},
                                           HexCase{"$1FFFFFFFF", 0xFFFFFFFF}, HexCase{"00ff00", 0xFF00FF00},
                                           HexCase{"$12345678901234567", 0xFF000000}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(HexToColorValue, EqualsTheConstant) { EXPECT_EQ(QvHexTextToColor(QStringLiteral("#FF0000")), Colour("clRed")); }

// The fixed texts pin the output format, so that texts scrambled earlier stay readable. They hold
// only while the default pass phrase is in force.
TEST(Scrambler, KnownTextsAndRoundTrips) {
  EXPECT_EQ(QvScramble(QStringLiteral("abc")), QStringLiteral("NQsV"));
  // The 13 characters are 14 bytes in UTF-8 because of the "ü", which makes 20 Base64 characters
  // with one "=" at the end.
  EXPECT_EQ(QvScramble(QStringLiteral("Merhaba Dünya")), QStringLiteral("GQwECgAQD2wroNcdHBU="));
  for (const QString& s : {QStringLiteral("abc"), QStringLiteral("Şişli'de ığdır çöğü ÜĞİ"),
                           QString::fromUtf8("emoji \xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E"), QStringLiteral("x")})
    EXPECT_EQ(QvUnscramble(QvScramble(s)), s);
  EXPECT_EQ(QvScramble(QString()), QString());
  EXPECT_EQ(QvUnscramble(QString()), QString());
  // None of these characters belongs to Base64, so they are skipped and nothing is left to
  // unscramble.
  EXPECT_EQ(QvUnscramble(QStringLiteral("!!! ... ***")), QString());
}

TEST(Scrambler, LengthAndLines) {
  // A line of 76 Base64 characters holds 57 bytes (57 / 3 * 4 = 76), so the 58th byte forces a
  // line break.
  const QString text(58, u'a');  // 58 bytes: more than one 76-character line
  const QString s = QvScramble(text);
  EXPECT_TRUE(s.contains(QLatin1String("\r\n")));
  // Scrambling keeps the byte count: decoding the Base64 alone gives back 58 bytes.
  EXPECT_EQ(Base64DecodeLenient(s).size(), 58);
  EXPECT_EQ(QvUnscramble(s), text);
  // Exactly 57 bytes fill one line, and no break may follow it.
  EXPECT_FALSE(QvScramble(QString(57, u'a')).contains(u'\n'));
}

// Walks through the ways to set the pass phrase: directly, from the environment, and back to the
// default by an empty variable or an empty text.
TEST(Scrambler, PassPhraseSetting) {
  QvSetScramblerPassPhrase(QStringLiteral("other"));
  const QString s = QvScramble(QStringLiteral("abc"));
  EXPECT_NE(s, QStringLiteral("NQsV"));
  EXPECT_EQ(QvUnscramble(s), QStringLiteral("abc"));
  qputenv("QUORVEL_SCRAMBLER_PASSPHRASE", "from-the-setting");
  QvLoadScramblerPassPhrase();
  EXPECT_EQ(QvScramblerPassPhrase(), QStringLiteral("from-the-setting"));
  // An empty variable counts as no setting, so loading it brings the default back instead of an
  // empty pass phrase.
  qputenv("QUORVEL_SCRAMBLER_PASSPHRASE", "");
  QvLoadScramblerPassPhrase();
  EXPECT_EQ(QvScramblerPassPhrase(), QStringLiteral("TivbarnLocksetTest-8193"));
  qunsetenv("QUORVEL_SCRAMBLER_PASSPHRASE");
  QvSetScramblerPassPhrase(QStringLiteral("x"));
  QvSetScramblerPassPhrase(QString());  // empty: the default again
  EXPECT_EQ(QvScramblerPassPhrase(), QStringLiteral("TivbarnLocksetTest-8193"));
  // Shows that the default is really in use again, which the fixed texts in the other scrambler
  // tests rely on.
  EXPECT_EQ(QvScramble(QStringLiteral("abc")), QStringLiteral("NQsV"));
}

TEST(Scrambler, DamagedInputNeverRaises) {
  const QString s = QvScramble(QStringLiteral("Merhaba"));
  // Losing the first character shifts every following group of four, so the bytes come out
  // different; the result is not checked, only that nothing is thrown.
  EXPECT_NO_THROW(QvUnscramble(s.mid(1)));
  EXPECT_NO_THROW(QvUnscramble(QStringLiteral("A")));
  // Blanks and line breaks inside the text are skipped, which leaves "NQsV", the scrambled form of
  // "abc".
  EXPECT_EQ(QvUnscramble(QStringLiteral("N Q\ns V")), QStringLiteral("abc"));
}

struct PathCase {
  const char* Json;
  const char* Keys;
  const char* Result;
};

class JsonPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(JsonPath, Result) {
  EXPECT_EQ(QvJsonPath(QString::fromUtf8(GetParam().Json), QString::fromUtf8(GetParam().Keys)),
            QString::fromUtf8(GetParam().Result));
}

const char* kDoc = R"({"data":[{"name":"A","n":5,"f":1.5,"ok":true,"z":null}],"t":"Dünya"})";

// Keys are separated by dots, and a number picks an array element counted from 0. Names are
// case-sensitive, so "Name" finds nothing. A missing key, an index out of range, an empty key
// between two dots, a step into a plain value and invalid JSON all give an empty text. An empty
// path returns the whole document; strings come without quotes, arrays as compact JSON, and null
// as the word "null".
INSTANTIATE_TEST_SUITE_P(
    Paths, JsonPath,
    ::testing::Values(PathCase{kDoc, "data.0.name", "A"}, PathCase{kDoc, "data.1.name", ""},
                      PathCase{kDoc, "data", R"([{"name":"A","n":5,"f":1.5,"ok":true,"z":null}])"},
                      PathCase{kDoc, "data.0.Name", ""}, PathCase{kDoc, "data.0.n", "5"},
                      PathCase{kDoc, "data.0.f", "1.5"}, PathCase{kDoc, "data.0.ok", "true"},
                      PathCase{kDoc, "data.0.z", "null"}, PathCase{kDoc, "data.-1.name", ""},
                      PathCase{kDoc, "data.x", ""}, PathCase{kDoc, "t", "Dünya"}, PathCase{kDoc, "t.0", ""},
                      PathCase{kDoc, "data.0.name.more", ""}, PathCase{"not json", "a", ""},
                      PathCase{"[1,2]", "", "[1,2]"}, PathCase{"\"s\"", "", "s"}, PathCase{kDoc, "data..name", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Start and End count days, with the time of day as the fraction, so 1.0 / 24 is one hour.
struct DiffCase {
  const char* Part;
  double Start;
  double End;
  qint64 Result;
};

class DateDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DateDiff, Units) {
  EXPECT_EQ(QvDateDiff(QString::fromUtf8(GetParam().Part), GetParam().Start, GetParam().End), GetParam().Result);
}

constexpr double kDay = 46000.0;
// Only whole units count: 1.5 hours give 1, and one millisecond short of two hours also gives 1.
// The order of the dates does not matter, as the swapped "day" case shows. Part names are
// case-sensitive, and "Day" gives 0. Callers get seconds for "hours" (3600 for one hour), minutes
// for "month" (1440 for one day) and 0 for "year".
INSTANTIATE_TEST_SUITE_P(Parts, DateDiff,
                         ::testing::Values(DiffCase{"hh", kDay, kDay + 1.5 / 24, 1},
                                           DiffCase{"day", kDay, kDay + 1.5, 1},
                                           DiffCase{"day", kDay + 1.5, kDay, 1},
                                           DiffCase{"hours", kDay, kDay + 1.0 / 24, 3600},
                                           DiffCase{"month", kDay, kDay + 1.0, 1440},
                                           DiffCase{"year", kDay, kDay + 400, 0},
                                           DiffCase{"d", kDay, kDay + 3, 3},
                                           DiffCase{"mi", kDay, kDay + 0.5 / 24, 30},
                                           DiffCase{"ss", kDay, kDay + 1.0 / 86400 * 90, 90},
                                           DiffCase{"Day", kDay, kDay + 2, 0},
                                           DiffCase{"hour", kDay, kDay + 2.0 / 24 - 1.0 / 86400000, 1}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A slash and a pair of dots each become one underscore, so "a/b..c" gives "a_b_c". Outer blanks
// are cut before that: " ...." leaves two pairs and gives "__". A blank name takes the second
// argument instead.
TEST(FolderRules, SafeSegments) {
  EXPECT_EQ(QvSafeFolderSegment(QStringLiteral("a/b..c"), QStringLiteral("X")), QStringLiteral("a_b_c"));
  EXPECT_EQ(QvSafeFolderSegment(QStringLiteral("   "), QStringLiteral("UnknownFirm")), QStringLiteral("UnknownFirm"));
  EXPECT_EQ(QvSafeFolderSegment(QStringLiteral(" ...."), QStringLiteral("X")), QStringLiteral("__"));
  EXPECT_EQ(QvSafeFolderSegment(QStringLiteral(".."), QStringLiteral("X")), QStringLiteral("_"));
  // Eight reserved characters, each replaced by its own underscore.
  EXPECT_EQ(QvSafeFolderSegment(QStringLiteral("\\:*?\"<>|"), QStringLiteral("X")), QStringLiteral("________"));
  EXPECT_EQ(QvSafeFolderSegment(QStringLiteral("{6F9619FF-8B86}"), QStringLiteral("X")),
            QStringLiteral("{6F9619FF-8B86}"));
}

TEST(FolderRules, BaseFolderAndTemporaryClearing) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QByteArray saved = qgetenv("QUORVEL_DATA_DIR");
  // qgetenv returns an empty value both for an unset variable and for an empty one, so this flag
  // is needed to restore the right state.
  const bool hadSaved = qEnvironmentVariableIsSet("QUORVEL_DATA_DIR");
  qputenv("QUORVEL_DATA_DIR", base.path().toUtf8());
  EXPECT_EQ(QvRoutinesBaseDir(), QDir::cleanPath(base.path()));
  const QString root = QvProjectsRootDir();
  EXPECT_EQ(root, base.path() + QStringLiteral("/Assets/Projects"));
  // The base folder was empty at the start, so the folder can exist here only because the calls
  // above created it.
  EXPECT_TRUE(QDir(root).exists());
  const QString temp = QvTempDir();
  EXPECT_EQ(temp, base.path() + QStringLiteral("/Temp"));
  QFile(temp + QStringLiteral("/a.txt")).open(QIODevice::WriteOnly);
  // A nested folder with a file in it makes the clearing work through subfolders, as a folder that
  // is not empty cannot simply be removed.
  QDir(temp).mkpath(QStringLiteral("sub/deeper"));
  QFile(temp + QStringLiteral("/sub/deeper/b.txt")).open(QIODevice::WriteOnly);
  // A link to a folder outside: only the link goes.
  QDir(base.path()).mkpath(QStringLiteral("keep"));
  QFile(base.path() + QStringLiteral("/keep/k.txt")).open(QIODevice::WriteOnly);
  QFile::link(base.path() + QStringLiteral("/keep"), temp + QStringLiteral("/link"));
  QvClearTemporary();
  EXPECT_TRUE(QDir(temp).exists());
  // The Hidden and System filters matter: without them a leftover dot file or a broken link would
  // not be listed and the folder would wrongly look empty.
  EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).isEmpty());
  EXPECT_TRUE(QFile::exists(base.path() + QStringLiteral("/keep/k.txt")));
  // The checks since the variable was changed are EXPECTs, which do not leave the test, so this
  // restore is reached even when one of them fails.
  if (hadSaved) qputenv("QUORVEL_DATA_DIR", saved);
  else qunsetenv("QUORVEL_DATA_DIR");
}

} // namespace
