// Scripts create brush resources of their own: a TBrushObject with its StyleName and Brush,
// placed in a style book, is what a shape's Resource fill of that name paints with.
#include "scriptapi/tests/script_api_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(NativeBrushObject, AScriptCreatesOneAndSetsItsStyleNameAndBrush) {
  const TScriptRun r = RunScript(QStringLiteral(
      "var F: TForm; S: TStyleBook; B: TBrushObject;\n"
      "begin\n"
      "  F := TForm.Create(nil);\n"
      "  S := TStyleBook.Create(F);\n"
      "  B := TBrushObject.Create(F);\n"
      "  B.Parent := S;\n"
      "  B.StyleName := 'Accent';\n"
      "  B.Brush.Color := $FF00FF00;\n"
      "  QuorvelLog(B.StyleName);\n"
      "  QuorvelLog(IntToHex(B.Brush.Color, 8));\n"
      "  QuorvelLog(B.Parent.ClassName);\n"
      "  F.Free;\n"
      "end."));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"Accent", "FF00FF00", "TStyleBook"}));
}

}  // namespace
