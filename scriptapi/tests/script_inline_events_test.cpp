// Inline handler code bound by units of each language on the whole registration, clicked after
// the run: the temporary unit reads the code in the language of the unit that bound it.
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/form_navigation.h"

namespace {

struct InlineCase {
  const char* name;
  const char* unit;  // makes a form "F" with a button "B" bound to inline code that sets the caption
};

void PrintTo(const InlineCase& c, std::ostream* os) { *os << c.name; }

const InlineCase kCases[] = {
    {"WyxPascal",
     "var F: TForm; B: TButton;\nbegin\n  F := TForm.Create(nil);\n  F.Name := 'F';\n"
     "  B := TButton.Create(F);\n  B.Name := 'B';\n  B.Parent := F;\n"
     "  F.AddNewEvent(B, 0, 'F.Caption := ''clicked''');\n  F.Show;\nend."},
    {"WyxObject",
     "var F, B;\n{\n  F = TForm.Create(nil);\n  F.Name = 'F';\n"
     "  B = TButton.Create(F);\n  B.Name = 'B';\n  B.Parent = F;\n"
     "  F.AddNewEvent(B, 0, 'F.Caption = ''clicked''');\n  F.Show;\n}\n"},
    {"Basic",
     "Dim F, B\nF = TForm.Create(Nothing)\nF.Name = \"F\"\n"
     "B = TButton.Create(F)\nB.Name = \"B\"\nB.Parent = F\n"
     "F.AddNewEvent(B, 0, \"F.Caption = \"\"clicked\"\"\")\nF.Show\n"},
};

class InlineEvents : public ::testing::TestWithParam<InlineCase> {
protected:
  void SetUp() override { TQvFormNavigation::ClearForTesting(); }
  void TearDown() override {
    for (TForm* f : TQvFormNavigation::Stack()) TObject::Free(f);
    MainQueue::CheckSynchronize(0);
    TQvFormNavigation::ClearForTesting();
  }
};

}  // namespace

TEST_P(InlineEvents, ClickedAfterTheRunRunInTheBindingUnitsLanguage) {
  TRegisteredScripter s;
  const TScriptRun r = s.Run(QString::fromLatin1(GetParam().unit));
  ASSERT_EQ(r.Error, QString());
  ASSERT_EQ(TQvFormNavigation::Stack().size(), 1);
  TForm* f = TQvFormNavigation::Stack().first();
  auto* b = dynamic_cast<TButton*>(f->FindComponent(QStringLiteral("B")));
  ASSERT_TRUE(b);
  const int units = s.Scripter().Scripts().Count();
  b->Click();
  EXPECT_EQ(f->Caption(), QStringLiteral("clicked"));
  EXPECT_EQ(s.Scripter().Scripts().Count(), units);
}

INSTANTIATE_TEST_SUITE_P(Languages, InlineEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InlineCase>& i) { return std::string(i.param.name); });
