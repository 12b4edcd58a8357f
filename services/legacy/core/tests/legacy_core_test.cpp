/*
 * Checks the hex colour reader, the colour table, the random range, the platform name and the
 * order of the unit hooks. Most tests need only a local object; the unit test installs global
 * hooks and has to remove them again.
 */
#include "services/legacy/core/legacy_colors.h"
#include "services/legacy/core/legacy_core.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(AlphaColor, HexTexts) {
  // The cases cover both prefixes, lower case, outer blanks, eight digits (the last two ignored,
  // the first two read as red), invalid pairs and texts that are too short.
  struct Case {
    const char* Text;
    quint32 Colour;
  } cases[] = {{"#FF8000", 0xFFFF8000}, {"$ff8000", 0xFFFF8000}, {" #80FF0000 ", 0xFF80FF00}, {"xyz", 0xFF000000},
               {"#F", 0xFF000000},      {"12", 0xFF120000},       {"#zz8000", 0xFF008000},    {"", 0xFF000000}};
  for (const Case& c : cases) EXPECT_EQ(TqvAlphaColor::qvHexToColor(QString::fromLatin1(c.Text)), c.Colour) << c.Text;
}

TEST(AlphaColor, FieldsFollowTheConstantsWithLegacyNamesZero) {
  TqvAlphaColor c;
  // The count and the last index are fixed here, so a change to the script colour list must update
  // 155 and 154 together.
  EXPECT_EQ(c.Count(), 155);
  EXPECT_EQ(c.NameAt(0), "clAlpha");
  EXPECT_EQ(c.NameAt(154), "clNull");
  EXPECT_EQ(c.ValueOf("clAlpha"), 0xFF000000u);
  EXPECT_EQ(c.ValueOf("clAliceblue"), 0xFFF0F8FFu);
  EXPECT_EQ(c.ValueOf("clRed"), 0xFFFF0000u);
  EXPECT_EQ(c.ValueOf("clYellowgreen"), 0xFF9ACD32u);
  for (const char* legacy : {"clLtGray", "clMedGray", "clDkGray", "clMoneyGreen", "clLegacySkyBlue", "clCream", "clNull"})
    EXPECT_EQ(c.ValueOf(QLatin1String(legacy)), 0u) << legacy;
  // Reflection publishes one property per field, in the same order.
  const QList<const TPropertyInfo*> props = TqvAlphaColor::StaticClass()->DeclaredProperties();
  // The size is asserted, not just expected, so that the test stops before props[1] is read from a
  // shorter list.
  ASSERT_EQ(props.size(), 155);
  EXPECT_EQ(props[1]->Name, "clAliceblue");
}

TEST(Maths, GenerateRandomBounds) {
  TQvMath m;
  EXPECT_EQ(m.GenerateRandom(5, 5), 5);
  EXPECT_EQ(m.GenerateRandom(7, 3), 7);
  std::set<int> seen;
  // With two equally likely results, 200 draws miss one of them with a chance of about 2 to the
  // power -199.
  for (int i = 0; i < 200; ++i) seen.insert(m.GenerateRandom(0, 2));
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
  EXPECT_GE(m.GenerateRandom(-2147483647 - 1, 2147483647), -2147483647 - 1);
}

TEST(PlatformInfo, DesktopBuildNamesNoMobileOrWindowsPlatform) { EXPECT_EQ(TQvPlatformInfo().OS(), ""); }

} // namespace

#include "services/legacy/core/legacy_unit.h"

#include "platform/ui/form.h"
#include "scriptapi/hooks/runtime_hooks.h"

namespace {

TEST(Unit, RunNamesTheCallerFormThenRunsTheUnit) {
  QStringList calls;
  // Only the address of this variable matters: it identifies who installed the hooks, and Clear is
  // given the same one.
  const int installer = 0;
  GRegisterFormObjectsHook.Install(&installer, [&](TComponent* form, const QString& name) {
    calls << QStringLiteral("register %1 %2").arg(form ? QStringLiteral("form") : QStringLiteral("nil"), name);
  });
  GRunUnitHook.Install(&installer, [&](const QString& unit) { calls << QStringLiteral("run ") + unit; });
  // No caller form is set, so the register hook receives nil, yet it is still called before the
  // unit runs.
  TqvUnit u;
  u.SetUnitName("Orders");
  u.Run();
  EXPECT_EQ(u.CallerFormNameAs(), "CallerForm");
  u.SetCallerFormNameAs("Parent");
  u.Run();
  EXPECT_EQ(calls, QStringList({"register nil CallerForm", "run Orders", "register nil Parent", "run Orders"}));
  // The hooks capture `calls` by reference, so they must be cleared before this function returns.
  GRegisterFormObjectsHook.Clear(&installer);
  GRunUnitHook.Clear(&installer);
  u.Run();  // no hooks: nothing, no error
}

} // namespace
