// What the writer leaves out of a float or text without a default: 0 or empty, unless a stored
// function decides, which then decides alone.
#include "platform/objtext/objwriter.h"

#include <gtest/gtest.h>

namespace {
class TStoredProbe : public TComponent {
  QV_OBJECT(TStoredProbe)
  using TComponent::TComponent;
  // FNever starts at 5, a value that would be written if its stored function did not say no;
  // FPlain and FAlways both start at 0, so only the stored function tells them apart.
  double FPlain = 0, FAlways = 0, FNever = 5;
  QString FText, FAlwaysText;
};
}  // namespace

// No property here declares a default. The order of registration is also the order of the lines in
// the expected texts.
QV_CLASS(TStoredProbe, TComponent)
  .Factory(ComponentFactory<TStoredProbe>())
  .Property("Plain", &TStoredProbe::FPlain, &TStoredProbe::FPlain).Published()
  .Property("Always", &TStoredProbe::FAlways, &TStoredProbe::FAlways).Published()
      .StoredWhen([](const TStoredProbe&) { return true; })
  .Property("Never", &TStoredProbe::FNever, &TStoredProbe::FNever).Published()
      .StoredWhen([](const TStoredProbe&) { return false; })
  .Property("Text", &TStoredProbe::FText, &TStoredProbe::FText).Published()
  .Property("AlwaysText", &TStoredProbe::FAlwaysText, &TStoredProbe::FAlwaysText).Published()
      .StoredWhen([](const TStoredProbe&) { return true; })
QV_END_CLASS

TEST(ObjTextWriterStored, AStoredFunctionAloneDecidesForAPropertyWithoutADefault) {
  TStoredProbe probe;
  probe.SetName(QStringLiteral("P"));
  TObjTextWriter w;
  w.LineBreak = QStringLiteral("\n");
  // Plain and Text are left out as 0 and empty, while the same values under Always and AlwaysText
  // are written.
  EXPECT_EQ(w.WriteComponent(&probe), QStringLiteral("object P: TStoredProbe\n  Always = 0\n  AlwaysText = ''\nend\n"));
  probe.FPlain = 1.5;
  probe.FAlways = -2;
  probe.FText = QStringLiteral("a");
  probe.FAlwaysText = QStringLiteral("b");
  // The second call returns only the new text, so one writer can be used again; Never is still
  // missing.
  EXPECT_EQ(w.WriteComponent(&probe),
            QStringLiteral("object P: TStoredProbe\n  Plain = 1.5\n  Always = -2\n  Text = 'a'\n  AlwaysText = 'b'\nend\n"));
}
