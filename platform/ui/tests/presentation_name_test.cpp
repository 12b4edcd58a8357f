// The presentation name: the class name without its 'T' and the control type's suffix, which a
// handler of OnPresentationNameChoosing may replace (a subclass keeps the standard one so).
#include "platform/ui/grid.h"
#include "platform/ui/stdctrls.h"

#include <gtest/gtest.h>

namespace {
struct Chooser {
  QString answer;
  TObject* sender = nullptr;
  QString seen;
  static void Choose(void* d, TObject* sender, QString& name) {
    auto* self = static_cast<Chooser*>(d);
    self->sender = sender;
    self->seen = name;
    name = self->answer;
  }
};
}  // namespace

TEST(PresentationName, IsTheClassNameWithoutTAndTheControlTypesSuffix) {
  TSwitch sw;
  EXPECT_EQ(sw.PresentationName(), QStringLiteral("Switch-style"));
  sw.SetControlType(TControlType::Platform);
  EXPECT_EQ(sw.PresentationName(), QStringLiteral("Switch-native"));
  TStringGrid grid;
  EXPECT_EQ(grid.PresentationName(), QStringLiteral("StringGrid-style"));
  TButton button;
  EXPECT_EQ(button.PresentationName(), QStringLiteral("Button-style"));
}

TEST(PresentationName, ChoosingHandlerSeesTheDefinedNameAndMayReplaceIt) {
  TSwitch sw;
  Chooser chooser;
  // Without a handler the defined name stands; a handler sees it and answers its own.
  EXPECT_EQ(sw.PresentationName(), QStringLiteral("Switch-style"));
  static_cast<TMethod&>(sw.OnPresentationNameChoosing) = TEventOf<TObject*, QString&>::Make(&chooser, &Chooser::Choose);
  chooser.answer = QStringLiteral("Grid-style");
  EXPECT_EQ(sw.PresentationName(), QStringLiteral("Grid-style"));
  EXPECT_EQ(chooser.sender, &sw);
  EXPECT_EQ(chooser.seen, QStringLiteral("Switch-style"));
  // The look's own name (StyleLookup) is not touched by the presentation name.
  EXPECT_EQ(sw.ResourceName(), QStringLiteral("switchstyle"));
}
