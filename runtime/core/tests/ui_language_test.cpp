/*
 * Checks how language codes are normalised, how bilingual text is split and how an undecided
 * language falls back to the locale. The language is process-wide state, so the fixture forgets it
 * after each test. The locale test depends on that, since it must find the language undecided; the
 * other tests set a language before they read one.
 */
#include "runtime/core/ui_language.h"

#include <gtest/gtest.h>

namespace {

class UiLanguageTest : public ::testing::Test {
protected:
  void TearDown() override { Qv::ResetUiLangForTesting(); }
};

TEST_F(UiLanguageTest, SetUiLangAcceptsTurkishInAnyCaseAndBlanks) {
  for (const char* code : {"tr", "TR", "  Tr  "}) {
    Qv::SetUiLang(QString::fromLatin1(code));
    EXPECT_EQ(Qv::CurrentUiLang(), QStringLiteral("tr")) << code;
    EXPECT_TRUE(Qv::IsTurkishUi());
  }
  // Only the bare two letters select Turkish, so a regional code such as tr-TR gives English.
  for (const char* code : {"en", "", "de", "tr-TR", "turkish"}) {
    Qv::SetUiLang(QString::fromLatin1(code));
    EXPECT_EQ(Qv::CurrentUiLang(), QStringLiteral("en")) << code;
  }
}

TEST_F(UiLanguageTest, PickUiTextSplitsAtTheFirstSeparator) {
  Qv::SetUiLang(QStringLiteral("en"));
  EXPECT_EQ(Qv::PickUiText(QStringLiteral("Running|Çalışıyor")), QStringLiteral("Running"));
  EXPECT_EQ(Qv::PickUiText(QStringLiteral("a|b|c")), QStringLiteral("a"));
  EXPECT_EQ(Qv::PickUiText(QStringLiteral("no separator")), QStringLiteral("no separator"));
  // An empty separator turns splitting off and returns the whole literal.
  EXPECT_EQ(Qv::PickUiText(QStringLiteral("a|b"), QString()), QStringLiteral("a|b"));
  Qv::SetUiLang(QStringLiteral("tr"));
  EXPECT_EQ(Qv::PickUiText(QStringLiteral("Running|Çalışıyor")), QStringLiteral("Çalışıyor"));
  EXPECT_EQ(Qv::PickUiText(QStringLiteral("a|b|c")), QStringLiteral("b|c"));
  EXPECT_EQ(Qv::PickUiText(QStringLiteral("|tr only")), QStringLiteral("tr only"));
  EXPECT_EQ(Qv::PickUiText(QStringLiteral("no separator")), QStringLiteral("no separator"));
}

TEST_F(UiLanguageTest, UndecidedLanguageFollowsTheLocaleOnce) {
  const QString first = Qv::CurrentUiLang();
  EXPECT_EQ(first, Qv::IsTurkishLocale() ? QStringLiteral("tr") : QStringLiteral("en"));
  // Switches to the opposite of what the locale gave, so the check holds on Turkish and other
  // machines alike.
  Qv::SetUiLang(first == QStringLiteral("tr") ? QStringLiteral("en") : QStringLiteral("tr"));
  EXPECT_NE(Qv::CurrentUiLang(), first);
}

} // namespace
