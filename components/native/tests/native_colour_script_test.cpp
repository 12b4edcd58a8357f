// Colours set from WyxPascal through the whole registration. A 32-bit hex literal with the
// top bit set is a negative Integer in the language ($FFFF0000 is -65536); given to an
// unsigned 32-bit member (a TAlphaColor property, argument or sub-property such as
// Stroke.Color) it stands for its 32-bit pattern. Values beyond both 32-bit ranges keep their
// range error.
#include "scriptapi/tests/script_api_test_support.h"

#include "engine/values/reflected_objects.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct TColourCase {
  const char* Name;
  const char* Statement;  // run on a rectangle R and a label L of a new form
  const char* Expected;   // the logged fill, stroke and font colours, or the error text
};

class NativeColourScripts : public ::testing::TestWithParam<TColourCase> {
protected:
  TScriptRun Run(const QString& statement) {
    TForm form(nullptr);
    form.SetName(QStringLiteral("F1"));
    TRegisteredScripter s;
    s.Scripter().AddObject(QStringLiteral("F"), &form, wsHostClassOf(TForm::StaticClass()));
    return s.Run(QStringLiteral(
                     "var R: TqvRectangle; L: TqvLabel; C: Integer;\n"
                     "begin\n"
                     "  R := F.AddNewRectangle(F, 'R1');\n"
                     "  L := F.AddNewLabel(F, 'L1', 'x');\n"
                     "  %1\n"
                     "  QuorvelLog(IntToHex(R.Fill.Color, 8) + ' ' + IntToHex(R.Stroke.Color, 8) + ' ' +\n"
                     "             IntToHex(L.TextSettings.FontColor, 8));\n"
                     "end.")
                     .arg(statement));
  }
};

TEST_P(NativeColourScripts, SetsTheColourOrRaisesItsRangeError) {
  const TColourCase& c = GetParam();
  const TScriptRun run = Run(QString::fromUtf8(c.Statement));
  const QString expected = QString::fromUtf8(c.Expected);
  if (expected.contains(QLatin1String("out of the range"))) {
    EXPECT_TRUE(run.Error.contains(expected)) << run.Error.toStdString();
    EXPECT_TRUE(run.Log.isEmpty());
  } else {
    EXPECT_EQ(run.Error, QString());
    EXPECT_EQ(run.Log, QStringList({expected}));
  }
}

// Defaults: fill FFE0E0E0, stroke FF000000, font colour FF000000.
INSTANTIATE_TEST_SUITE_P(
    Cases, NativeColourScripts,
    ::testing::Values(
        TColourCase{"FillHexTopBit", "R.Fill.Color := $FFFF0000;", "FFFF0000 FF000000 FF000000"},
        TColourCase{"StrokeHexTopBit", "R.Stroke.Color := $FFFF0000;", "FFE0E0E0 FFFF0000 FF000000"},
        TColourCase{"StrokeOpaqueBlack", "R.Stroke.Color := $FF0000FF; R.Stroke.Color := $FF000000;",
                    "FFE0E0E0 FF000000 FF000000"},
        TColourCase{"FillOpaqueBlack", "R.Fill.Color := $FF000000;", "FF000000 FF000000 FF000000"},
        TColourCase{"FillUnsignedDecimal", "R.Fill.Color := 4294901760;", "FFFF0000 FF000000 FF000000"},
        TColourCase{"StrokeUnsignedDecimal", "R.Stroke.Color := 4294901760;", "FFE0E0E0 FFFF0000 FF000000"},
        TColourCase{"MinusOneIsWhite", "R.Fill.Color := -1; R.Stroke.Color := -1;", "FFFFFFFF FFFFFFFF FF000000"},
        TColourCase{"HexToColourResult", "R.Fill.Color := QvHexToColor('#00FF00'); R.Stroke.Color := QvHexToColor('#0000FF');",
                    "FF00FF00 FF0000FF FF000000"},
        TColourCase{"NamedConstant", "R.Stroke.Color := clRed;", "FFE0E0E0 FFFF0000 FF000000"},
        TColourCase{"IntegerVariable", "C := $FF00FF00; R.Stroke.Color := C; R.Fill.Color := C;",
                    "FF00FF00 FF00FF00 FF000000"},
        TColourCase{"FontColour", "L.TextSettings.FontColor := $FFFF0000;", "FFE0E0E0 FF000000 FFFF0000"},
        TColourCase{"ByPropertyName", "qvRTSetProperty(R.Stroke, 'Color', $FF00FF00); qvRTSetProperty(R.Fill, 'Color', 4294901760);",
                    "FFFF0000 FF00FF00 FF000000"},
        TColourCase{"FillAboveUnsigned", "R.Fill.Color := 4294967296;", "4294967296 is out of the range of TAlphaColor"},
        TColourCase{"FillBelowSigned", "R.Fill.Color := -2147483649;", "-2147483649 is out of the range of TAlphaColor"},
        TColourCase{"StrokeAboveUnsigned", "R.Stroke.Color := 4294967296;", "4294967296 is out of the range of TAlphaColor"},
        TColourCase{"StrokeBelowSigned", "R.Stroke.Color := -2147483649;", "-2147483649 is out of the range of TAlphaColor"},
        TColourCase{"FontAboveUnsigned", "L.TextSettings.FontColor := 4294967296;",
                    "4294967296 is out of the range of TAlphaColor"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A TAlphaColor argument of a method takes the same pattern, and keeps the range error.
TEST(NativeColourArguments, BitmapClearTakesTheColourOfAHexLiteral) {
  TBitmap bitmap(2, 2);
  for (const auto& [literal, pixel] : {std::pair{"$FFFF0000", 0xFFFF0000u}, std::pair{"$FF000000", 0xFF000000u},
                                       std::pair{"4294901760", 0xFFFF0000u}, std::pair{"-1", 0xFFFFFFFFu}}) {
    TRegisteredScripter s;
    s.Scripter().AddObject(QStringLiteral("Bmp"), &bitmap, wsHostClassOf(TBitmap::StaticClass()));
    const TScriptRun run = s.Run(QStringLiteral("begin\n  Bmp.Clear(%1);\nend.").arg(QLatin1String(literal)));
    EXPECT_EQ(run.Error, QString()) << literal;
    EXPECT_EQ(bitmap.Pixel(1, 1), pixel) << literal;
  }
  TRegisteredScripter s;
  s.Scripter().AddObject(QStringLiteral("Bmp"), &bitmap, wsHostClassOf(TBitmap::StaticClass()));
  const TScriptRun run = s.Run(QStringLiteral("begin\n  Bmp.Clear(4294967296);\nend."));
  EXPECT_TRUE(run.Error.contains(QLatin1String("4294967296 is out of the range of TAlphaColor"))) << run.Error.toStdString();
  EXPECT_EQ(bitmap.Pixel(1, 1), 0xFFFFFFFFu);
}

}  // namespace
