// The Pro settings as scripts reach them, once the component registration has published them.
#include "scriptapi/tests/script_api_test_support.h"

#include "components/pro/pro_settings.h"
#include "engine/scripter/scripter.h"
#include "scriptapi/routines/pro_settings_members.h"

namespace {

// Makes four settings classes known to a scripter, runs one Pascal script against them and
// compares its log and error text with fixed values. The classes are defined through RTTI first,
// then QvRegisterProSettingsMembers adds the members that RTTI alone does not supply here. The
// script writes a value by one route and reads it back by another, so each log line shows a
// setter's effect.
TEST(ProSettingsScript, VariantStylesAndHiddenListViewMetrics) {
  TRegisteredScripter s;
  TQvScripter& sc = s.Scripter();
  for (const TClassInfo* c : {TQvProSettings::StaticClass(), TQvProListViewSettings::StaticClass(),
                              TQvTextSettings::StaticClass(), TQvFontSettings::StaticClass()})
    sc.DefineClassByRTTI(c, QString(), kDefaultVisibilityFilter, false, roInclude);
  QvRegisterProSettingsMembers(sc);
  const TScriptRun r = s.Run(QStringLiteral(
      "var P: TQvProSettings; L: TQvProListViewSettings;\n"
      "begin\n"
      "  P := TQvProSettings.Create;\n"
      "  P.FontStyle := 5;\n"
      "  QuorvelLog(IntToStr(P.FontStyle) + ' ' + IntToStr(P.TextSettings.Font.Style));\n"
      "  P.TextSettings.Font.Style := 2;\n"
      "  QuorvelLog(IntToStr(P.FontStyle));\n"
      "  P.FontSize := 0;\n"
      "  QuorvelLog(FloatToStr(P.FontSize));\n"
      "  P.Free;\n"
      "  L := TQvProListViewSettings.Create;\n"
      "  L.ColCount := 0;\n"
      "  QuorvelLog(IntToStr(L.ColCount) + ' ' + FloatToStr(L.ItemHeight));\n"
      "  L.Free;\n"
      "end."));
  EXPECT_EQ(r.Error, QString());
  // FontStyle and TextSettings.Font.Style share one value: 5 written to the first reads as 5 in
  // both, and 2 written to the second comes back from the first. Zero is raised to 1 for FontSize
  // and ColCount, while ItemHeight gives 64 without having been set.
  EXPECT_EQ(r.Log, (QStringList{"5 5", "2", "1", "1 64"}));
}

} // namespace
