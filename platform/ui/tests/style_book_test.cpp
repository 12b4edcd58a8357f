// The style book's own style data: text settings by style name, taken by the text controls of
// a form using the book where their StyledSettings leave a setting to the style.
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class TProbeButton : public TButton {
public:
  using TButton::TButton;
  using TTextControl::ResultingTextSettings;
};

std::unique_ptr<TTextSettings> Look(TAlphaColor color, float size) {
  auto s = std::make_unique<TTextSettings>();
  s->SetFontColor(color);
  s->Font()->SetSize(size);
  return s;
}
}  // namespace

TEST(StyleBook, KeepsTextSettingsByStyleNameWhateverTheCase) {
  TStyleBook book;
  EXPECT_EQ(book.StyleTextSettings(QStringLiteral("buttonstyle")), nullptr);
  const auto look = Look(0xFF112233, 17);
  book.SetStyleTextSettings(QStringLiteral("ButtonStyle"), look.get());
  const TTextSettings* kept = book.StyleTextSettings(QStringLiteral("buttonstyle"));
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, look.get());  // a copy
  EXPECT_EQ(kept->FontColor(), 0xFF112233u);
  EXPECT_EQ(kept->Font()->Size(), 17);
  book.SetStyleTextSettings(QStringLiteral("buttonstyle"), nullptr);
  EXPECT_EQ(book.StyleTextSettings(QStringLiteral("buttonstyle")), nullptr);
}

TEST(StyleBook, TextControlsOfItsFormTakeTheStyledSettingsOnly) {
  TForm form;
  auto* book = new TStyleBook(&form);
  const auto look = Look(0xFF112233, 17);
  book->SetStyleTextSettings(QStringLiteral("buttonstyle"), look.get());
  auto* button = new TProbeButton(&form);
  button->SetParent(&form);
  button->Font()->SetSize(30);
  button->SetFontColor(0xFF00FF00);
  const float ownSize = button->ResultingTextSettings()->Font()->Size();

  // Not the form's style book yet: the control's own look.
  EXPECT_NE(button->ResultingTextSettings()->FontColor(), 0xFF112233u);
  form.SetStyleBook(book);
  // Every setting left to the style (the default) comes from the book.
  EXPECT_EQ(button->ResultingTextSettings()->FontColor(), 0xFF112233u);
  EXPECT_EQ(button->ResultingTextSettings()->Font()->Size(), 17);
  // A setting taken out of StyledSettings stays the control's own.
  button->SetStyledSettings(TStyledSettings{TStyledSetting::Family, TStyledSetting::Style, TStyledSetting::FontColor});
  EXPECT_EQ(button->ResultingTextSettings()->Font()->Size(), 30);
  EXPECT_EQ(button->ResultingTextSettings()->FontColor(), 0xFF112233u);
  button->SetStyledSettings(TStyledSettings{});
  EXPECT_EQ(button->ResultingTextSettings()->FontColor(), 0xFF00FF00u);
  // Another StyleLookup names a look the book lacks: the control's own look again.
  button->SetStyledSettings(TStyledSettings{TStyledSetting::Size, TStyledSetting::FontColor});
  button->SetStyleLookup(QStringLiteral("mybutton"));
  EXPECT_EQ(button->ResultingTextSettings()->Font()->Size(), ownSize);
  // A book freed before the form leaves no dangling reference.
  delete book;
  EXPECT_EQ(form.StyleBook(), nullptr);
  EXPECT_EQ(button->ResultingTextSettings()->Font()->Size(), ownSize);
}
