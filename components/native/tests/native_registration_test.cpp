// Every wrapper is registered under its class name with its tags, is made by its factory
// without starting a media back end, and a form holding each one round-trips through form
// text (the number box's own buttons are never written).
#include "components/native/native_controls.h"
#include "components/native/native_edits.h"
#include "components/native/native_kit.h"
#include "components/native/native_layouts.h"
#include "components/native/native_listview.h"
#include "components/native/native_chart.h"

#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <gtest/gtest.h>

namespace {
// The wrappers a form can hold, and whether they carry the tags.
const struct {
  // Both the key given to FindClass and the exact ClassName the instance must answer, so the mixed
  // spelling of the prefixes matters.
  const char* name;
  // Tested in both directions: a false entry must lack the QvTagInt property, not merely go
  // unchecked.
  bool tags;
} kWrappers[] = {
    {"TqvSwitch", true},         {"TqvComboBox", true},       {"TQvCheckBox", true},        {"TQvRadioButton", true},
    {"TQvExpander", true},       {"TQvNumberBox", true},      {"TqvRectangle", true},       {"TQvCircle", true},
    {"TQvImage", true},          {"TQvDateEdit", true},       {"TQvMemo", true},            {"TQvTimer", true},
    {"TQvScaledLayout", true},   {"TQvFramedScrollBox", true}, {"TQvVertScrollBox", true},  {"TQvMotionSensor", true},
    {"TqvLabel", true},          {"TqvEdit", true},           {"TQvPanel", true},           {"TqvButton", true},
    {"TqvStringGrid", true},     {"TQVGridLayout", true},     {"TQvFlowLayout", true},      {"TQvHorzScrollBox", true},
    {"TQvLayout", true},         {"TQvPageControl", true},    {"TQvMediaPlayer", true},     {"TQvBitMapListAnimation", true},
    {"TQvMenuFrame", true},      {"TQvRadioGroup", true},     {"TQvHTMLText", true},        {"TQvSyntaxMemo", true},
    {"TQvQRCodeGenerator", false}, {"TQvAnimatedImage", true}, {"TQvChart", true},          {"TqvListView", true},
    {"TqvGIFImage", false},      {"TqvControl", false},
};
}  // namespace

// Each class goes through lookup, creation, tag check and deletion before the next is made, so a
// failure belongs to one entry, which the trace names.
TEST(NativeRegistration, EveryWrapperIsMadeByNameWithItsTags) {
  TForm form;
  for (const auto& w : kWrappers) {
    const QString name = QString::fromLatin1(w.name);
    const TClassInfo* cls = FindClass(name);
    ASSERT_NE(cls, nullptr) << w.name;
    TObject* made = cls->CreateInstance(&form);
    ASSERT_NE(made, nullptr) << w.name;
    EXPECT_EQ(made->ClassName(), name);
    SCOPED_TRACE(w.name);
    // Comparing the property's presence with the flag makes a tag that appears on TqvControl fail
    // just as one missing from TqvSwitch does.
    EXPECT_EQ(made->ClassType()->FindProperty(QStringLiteral("QvTagInt")) != nullptr, w.tags) << w.name;
    if (w.tags) {
      // The write and read go by property name, the path form text and scripts depend on, and not
      // through a C++ member.
      SetPropValue(made, QStringLiteral("QvTagStr"), Variant(QStringLiteral("t")));
      EXPECT_EQ(VarToStr(GetPropValue(made, QStringLiteral("QvTagStr"))), QStringLiteral("t")) << w.name;
    }
    if (auto* player = dynamic_cast<TMediaPlayer*>(made)) EXPECT_FALSE(player->HasBackend());
    delete made;
  }
  // The form was passed as owner to each instance, so a count of zero shows that deleting a
  // component also takes it off its owner's list.
  EXPECT_EQ(form.ComponentCount(), 0);
}

// Objects are named by their place in kWrappers, and the checks below rely on those names:
// inserting or moving an entry before the number box or the page control means changing W6, W26
// and the expected tag.
TEST(NativeRegistration, AFormOfWrappersRoundTripsThroughFormText) {
  TForm form;
  form.SetName(QStringLiteral("FrmWrappers"));
  int i = 0;
  for (const auto& w : kWrappers) {
    // The skip comes before i is raised, so it uses up no number.
    if (QLatin1String(w.name) == QLatin1String("TqvControl")) continue;
    TObject* made = FindClass(QString::fromLatin1(w.name))->CreateInstance(&form);
    auto* c = static_cast<TComponent*>(made);
    c->SetName(QStringLiteral("W%1").arg(++i));
    // Entries that are not TFmxObject get no parent and hang on the form by ownership alone.
    if (auto* o = dynamic_cast<TFmxObject*>(made)) o->SetParent(&form);
    // The tag repeats the number in the name, so the sixth entry must be written with QvTagInt =
    // 6.
    if (made->ClassType()->FindProperty(QStringLiteral("QvTagInt"))) SetPropValue(made, QStringLiteral("QvTagInt"), Variant(qint32(i)));
  }
  auto* number = dynamic_cast<TQvNumberBox*>(form.FindComponent(QStringLiteral("W6")));
  ASSERT_NE(number, nullptr);
  // A value set by hand, so that reading it back shows it travelled through the text.
  number->SetValue(42);
  auto* pages = dynamic_cast<TQvPageControl*>(form.FindComponent(QStringLiteral("W26")));
  ASSERT_NE(pages, nullptr);
  // The page gets a name of its own because the copy is searched for it by name further down.
  pages->AddContainer(QStringLiteral("First"))->SetName(QStringLiteral("Page1"));

  TFormText text;
  const QString written = text.Write(&form);
  // A plus sign in quotes is how a button's caption would show up in the text.
  EXPECT_FALSE(written.contains(QStringLiteral("'+'"))) << "the number box's buttons leaked";
  EXPECT_TRUE(written.contains(QStringLiteral("object W6: TQvNumberBox")));
  EXPECT_TRUE(written.contains(QStringLiteral("QvTagInt = 6")));

  TForm copy;
  TFormText reader;
  reader.Read(written, &copy);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(QLatin1Char('\n')).toStdString();
  // Writing the copy again and comparing whole texts covers every written property, including
  // those without a check of their own here.
  EXPECT_EQ(reader.Write(&copy), written);
  auto* readNumber = dynamic_cast<TQvNumberBox*>(copy.FindComponent(QStringLiteral("W6")));
  ASSERT_NE(readNumber, nullptr);
  EXPECT_EQ(readNumber->Value(), 42);
  // The number box makes its two buttons itself, so buttons read from the text would come on top
  // and raise the count above 2.
  EXPECT_EQ(readNumber->ControlsCount(), 2);  // its own two buttons, no copies
  auto* readPage = dynamic_cast<TQvPageControlContainer*>(copy.FindComponent(QStringLiteral("Page1")));
  ASSERT_NE(readPage, nullptr);
  EXPECT_EQ(readPage->Text(), QStringLiteral("First"));
}
