// The creation protocol through the Pro controls' creation methods: defaults in order, the
// parent, the hook, the errors before anything is created, rejected and empty names, and the
// status badge, secondary button, memo, date edit, grid and panel cases.
#include "components/factories/tests/factories_test_support.h"

#include "components/pro/pro_basic.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_dateedit.h"
#include "components/pro/pro_listview.h"
#include "components/pro/pro_settings.h"
#include "platform/ui/bounds.h"
#include "scriptapi/system_globals.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

using ProFactory = TFactoryFixture;

// Creates Pro controls from scripts and checks the state in which each creation method hands them
// over. The script's first argument decides the parent, while the form the method is called on
// becomes the owner, so most results are freed with the form. A successful creation is reported to
// the hook, which fills Created; a failed one leaves its message in Error and no entry there.
// Tests that create a settings object must delete it themselves, because it has no owner.
TEST_F(ProFactory, ButtonGetsItsDefaultsParentAndHook) {
  auto* b = dynamic_cast<TQvProButton*>(RunObject("Result := F.AddNewProButton(F, 'B1', 'Hello');"));
  ASSERT_TRUE(b) << Error.toStdString();
  EXPECT_EQ(b->Name(), "B1");
  EXPECT_EQ(b->Text(), "Hello");
  EXPECT_EQ(b->PictureSourcePath(), TQvSystemGlobals::CurrentAppFilesPath());
  EXPECT_FLOAT_EQ(b->Height(), 30.0f);
  EXPECT_EQ(b->Align(), TAlignLayout::Center);
  EXPECT_EQ(b->Owner(), Form.get());
  EXPECT_EQ(b->Parent(), Form.get());
  ASSERT_EQ(Created.size(), 1u);
  EXPECT_EQ(Created[0], b);
}

// A missing caption acts as an empty text and raises no error.
TEST_F(ProFactory, CaptionMayBeLeftOut) {
  auto* b = dynamic_cast<TQvProButton*>(RunObject("Result := F.AddNewProButton(F, 'B1');"));
  ASSERT_TRUE(b) << Error.toStdString();
  EXPECT_EQ(b->Text(), "");
}

TEST_F(ProFactory, NonComponentArgumentZeroIsAnInvalidTypecastAndCreatesNothing) {
  // The settings object is no component, so it does not change this count; any increase would come
  // from a panel created before the typecast failed.
  const int before = Form->ComponentCount();
  RunObject("S := F.CreateProSettings;\nResult := F.AddNewProPanel(S, 'P1');", "var S: TObject;\n");
  EXPECT_THAT(Error.toStdString(), HasSubstr("Invalid class typecast"));
  EXPECT_EQ(Form->ComponentCount(), before);
  ASSERT_EQ(Created.size(), 1u);  // only the settings
  // The form does not own the settings object, so TearDown would not free it.
  delete Created[0];
}

// The items object is a component, so it passes the typecast that stops a settings object, but it
// cannot act as a visual parent. The label is still created, named and owned by the form, just
// without a parent.
TEST_F(ProFactory, PlainComponentAsParentGivesNoParent) {
  auto* label = dynamic_cast<TQvProLabel*>(
      RunObject("I := F.NewProItems;\nResult := F.AddNewProLabel(I, 'L1', 'x');", "var I: TObject;\n"));
  ASSERT_TRUE(label) << Error.toStdString();
  EXPECT_EQ(label->Parent(), nullptr);
  EXPECT_EQ(label->Owner(), Form.get());
  EXPECT_EQ(label->Name(), "L1");
}

TEST_F(ProFactory, RejectedNameRaisesAfterCreationAndLeavesAnOrphan) {
  ASSERT_TRUE(RunObject("Result := F.AddNewProLabel(F, 'L1', 'a');"));
  const int before = Form->ComponentCount();
  EXPECT_EQ(RunObject("Result := F.AddNewProLabel(F, 'L1', 'b');"), nullptr);
  EXPECT_THAT(Error.toStdString(), HasSubstr("L1"));
  ASSERT_EQ(Form->ComponentCount(), before + 1);
  // New components go to the end of the form's list, so the old count is the index of the
  // newcomer. With one label present, before is 1 and the orphan is Components(1).
  auto* orphan = dynamic_cast<TQvProLabel*>(Form->Components(before));
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->Name(), "");
  EXPECT_EQ(orphan->Parent(), nullptr);
  EXPECT_EQ(orphan->Text(), "");  // the defaults come after the name
  // The one entry belongs to the first label; the exception ends the second creation before the
  // hook is called.
  EXPECT_EQ(Created.size(), 1u);
}

// The name starts with a digit and contains a space, so it is no valid identifier. The hook sees
// nothing here either.
TEST_F(ProFactory, InvalidIdentifierIsRejectedLikeADuplicate) {
  EXPECT_EQ(RunObject("Result := F.AddNewProSwitch(F, '1 bad');"), nullptr);
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_TRUE(Created.empty());
}

// An empty name is no error: the creation runs through to the hook.
TEST_F(ProFactory, EmptyNameLeavesTheComponentUnnamed) {
  auto* sw = RunObject("Result := F.AddNewProSwitch(F, '');");
  ASSERT_TRUE(sw) << Error.toStdString();
  EXPECT_EQ(dynamic_cast<TComponent*>(sw)->Name(), "");
  EXPECT_EQ(Created.size(), 1u);
}

// With nil as first argument the form is still the owner. The panel comes back with its update
// still open, so a caller has to end it, but its defaults are applied already, as the height
// shows.
TEST_F(ProFactory, PanelWithoutParentStaysInItsUpdateState) {
  auto* p = dynamic_cast<TQvProPanel*>(RunObject("Result := F.AddNewProPanel(nil, 'P1');"));
  ASSERT_TRUE(p) << Error.toStdString();
  EXPECT_EQ(p->Owner(), Form.get());
  EXPECT_EQ(p->Parent(), nullptr);
  EXPECT_EQ(p->Name(), "P1");
  EXPECT_TRUE(p->IsUpdating());
  EXPECT_FLOAT_EQ(p->Height(), 30.0f);
}

// The settings object is no component and does not appear in the form's list, yet the hook reports
// it. Whoever receives it has to free it.
TEST_F(ProFactory, CreateProSettingsHasNoOwnerAndIsReported) {
  TObject* s = RunObject("Result := F.CreateProSettings;");
  auto* settings = dynamic_cast<TQvProSettings*>(s);
  ASSERT_TRUE(settings) << Error.toStdString();
  EXPECT_EQ(settings->ClassType()->ClassName(), "TQvProSettings");
  ASSERT_EQ(Created.size(), 1u);
  EXPECT_EQ(Created[0], s);
  EXPECT_EQ(Form->ComponentCount(), 0);
  delete s;
}

TEST_F(ProFactory, NewProItemsIsOwnedByTheForm) {
  TObject* items = RunObject("Result := F.NewProItems;");
  ASSERT_TRUE(dynamic_cast<TQvProItems*>(items)) << Error.toStdString();
  EXPECT_EQ(dynamic_cast<TComponent*>(items)->Owner(), Form.get());
  EXPECT_EQ(Created.size(), 1u);
}

// One row of the badge table: the status text passed by the script and the two colours expected
// for it. The remaining style is the same for every row and is checked in the test body.
struct BadgeCase {
  const char* Status;
  TAlphaColor Background;
  TAlphaColor Font;
};

class StatusBadge : public TFactoryFixture, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(StatusBadge, PicksItsColoursIgnoringCase) {
  const BadgeCase c = GetParam();
  // The status is pasted into the script source between single quotes, so a status containing a
  // quote would break the script.
  auto* label = dynamic_cast<TQvProLabel*>(
      RunObject(QStringLiteral("Result := F.AddNewProStatusBadge(F, 'S1', 'State', '%1');").arg(QLatin1String(c.Status))));
  ASSERT_TRUE(label) << Error.toStdString();
  TQvProSettings* s = label->ProSettings();
  EXPECT_EQ(s->BackgroundColor(), c.Background);
  EXPECT_EQ(s->FontColor(), c.Font);
  EXPECT_TRUE(s->IsFill());
  EXPECT_FALSE(s->IsTransparent());
  EXPECT_FLOAT_EQ(s->CornerRadius(), 15.0f);
  EXPECT_EQ(s->FontName(), "Segoe UI");
  EXPECT_FLOAT_EQ(s->FontSize(), 12.5f);
  EXPECT_EQ(s->FontStyle(), TFontStyles{fsBold});
  EXPECT_EQ(label->Text(), "State");
  EXPECT_EQ(label->Align(), TAlignLayout::Top);
  EXPECT_FLOAT_EQ(label->Height(), 30.0f);
  EXPECT_FLOAT_EQ(label->Margins()->Left(), 20.0f);
  EXPECT_FLOAT_EQ(label->Margins()->Right(), 20.0f);
  EXPECT_FLOAT_EQ(label->Margins()->Top(), 2.0f);
  EXPECT_FLOAT_EQ(label->Margins()->Bottom(), 14.0f);
  EXPECT_EQ(label->Parent(), Form.get());
  EXPECT_EQ(Created.size(), 1u);
}

// The pair "ok" and "OK" covers the case rule. The empty and the unknown status share one neutral
// pair of colours, so an unexpected text gives a plain badge and no error.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusBadge,
                         ::testing::Values(BadgeCase{"ok", 0xFFE3F5E9u, 0xFF1E7A3Du}, BadgeCase{"OK", 0xFFE3F5E9u, 0xFF1E7A3Du},
                                           BadgeCase{"Warn", 0xFFFFF0D9u, 0xFFB4700Au},
                                           BadgeCase{"bad", 0xFFFDE7E7u, 0xFFC62828u},
                                           BadgeCase{"", 0xFFF1F4F9u, 0xFF1F2937u},
                                           BadgeCase{"other", 0xFFF1F4F9u, 0xFF1F2937u}),
                         [](const ::testing::TestParamInfo<BadgeCase>& i) {
                           // Google Test needs unique names that are not empty. The index keeps
                           // similar rows apart, as in ok_0 and OK_1, and the empty status becomes
                           // empty_4.
                           return std::string(*i.param.Status ? i.param.Status : "empty") + "_" + std::to_string(i.index);
                         });

TEST_F(ProFactory, SecondaryButtonHasItsStyleAndNoPictureFolder) {
  auto* b = dynamic_cast<TQvProButton*>(RunObject("Result := F.AddNewProSecondaryButton(F, 'B2', 'Cancel');"));
  ASSERT_TRUE(b) << Error.toStdString();
  // ProSettings is reached through a more general type here, so the cast is needed for the hover,
  // selection and shadow properties.
  auto* s = dynamic_cast<TQvProButtonSettings*>(b->ProSettings());
  ASSERT_TRUE(s);
  EXPECT_EQ(b->Text(), "Cancel");
  // The plain button gets the application's files folder here; this variant leaves the path empty.
  EXPECT_EQ(b->PictureSourcePath(), "");
  EXPECT_FLOAT_EQ(b->Height(), 46.0f);
  EXPECT_EQ(b->Align(), TAlignLayout::Top);
  EXPECT_FLOAT_EQ(b->Margins()->Top(), 6.0f);
  EXPECT_EQ(s->BackgroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(s->HoverColor(), 0xFFEFF6FFu);
  EXPECT_EQ(s->SelectedHoverColor(), 0xFF3F5FF5u);
  EXPECT_EQ(s->SelectedFontColor(), 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(s->BorderWidth(), 1.5);
  EXPECT_FLOAT_EQ(s->CornerRadius(), 12.0f);
  EXPECT_TRUE(s->ShadowEnabled());
  EXPECT_FLOAT_EQ(s->ShadowOpacity(), 0.18f);
}

// The third argument goes to the memo's content and not to its prompt, which stays empty. The text
// is trimmed so that a line break added at the end does not matter.
TEST_F(ProFactory, MemoTakesItsThirdArgumentAsText) {
  auto* memo = dynamic_cast<TQVProMemo*>(RunObject("Result := F.AddNewProMemo(F, 'M1', 'Body text');"));
  ASSERT_TRUE(memo) << Error.toStdString();
  EXPECT_EQ(memo->Text().trimmed(), "Body text");
  EXPECT_EQ(memo->TextPrompt(), "");
  EXPECT_FLOAT_EQ(memo->Height(), 30.0f);
}

TEST_F(ProFactory, DateEditHasAnEmptyPromptAVisibleBorderAndAFill) {
  auto* d = dynamic_cast<TQvProDateEdit*>(RunObject("Result := F.AddNewProDateEdit(F, 'D1');"));
  ASSERT_TRUE(d) << Error.toStdString();
  EXPECT_EQ(d->TextPrompt(), "");
  // The border needs a width above zero to be visible, and the fill shows only while the control
  // is not transparent, so the three settings are checked together.
  EXPECT_DOUBLE_EQ(d->ProSettings()->BorderWidth(), 1.0);
  EXPECT_TRUE(d->ProSettings()->IsFill());
  EXPECT_FALSE(d->ProSettings()->IsTransparent());
}

TEST_F(ProFactory, GridGetsABorderWidthFromItsBorderColour) {
  // The grid is handled through its visual base class and identified by its class name, so the
  // test needs no grid header.
  auto* g = dynamic_cast<TQvProVisualControl*>(RunObject("Result := F.AddNewProGrid(F, 'G1');"));
  ASSERT_TRUE(g) << Error.toStdString();
  EXPECT_EQ(g->ClassName(), "TQVProGrid");
  EXPECT_EQ(g->ProSettings()->BorderColor(), 0xFFE4E9F2u);
  EXPECT_DOUBLE_EQ(g->ProSettings()->BorderWidth(), 1.0);
  EXPECT_FLOAT_EQ(g->Width(), 200.0f);
  EXPECT_FLOAT_EQ(g->Height(), 300.0f);
}

// The height from the defaults is still in place when the creation returns, and the picture folder
// matches that of the plain button.
TEST_F(ProFactory, ImageForgetsTheScriptSizeAfterItsDefaults) {
  auto* img = dynamic_cast<TQvProImage*>(RunObject("Result := F.AddNewProImage(F, 'I1');"));
  ASSERT_TRUE(img) << Error.toStdString();
  EXPECT_FLOAT_EQ(img->Height(), 30.0f);
  EXPECT_EQ(img->PictureSourcePath(), TQvSystemGlobals::CurrentAppFilesPath());
}

} // namespace
