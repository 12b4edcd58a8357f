// Event handlers bound by units of each language on the whole registration: inline code
// clicked after the run (the temporary unit reads it in the language of the unit that bound
// it), and named routines reached by a real click with the sender and the mouse point.
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/form_navigation.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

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

// Named routines bound by each language, raised by a real click on the shown form: the routine
// gets the sender, and the press routine reads the mouse point from the form's event data.
const InlineCase kNamedCases[] = {
    {"WyxPascal",
     "var F: TForm; B: TButton;\n"
     "procedure Clicked(Sender: TObject);\nbegin\n  F.Caption := F.Caption + TComponent(Sender).Name;\nend;\n"
     "procedure Pressed;\nbegin\n  F.Tag := F.qvSenderMousePosX * 1000 + F.qvSenderMousePosY;\nend;\n"
     "begin\n  F := TForm.Create(nil);\n  F.Caption := '';\n"
     "  B := TButton.Create(F);\n  B.Name := 'B';\n  B.Parent := F;\n  B.SetBounds(100, 200, 120, 40);\n"
     "  F.AddNewEvent(B, 0, 'Clicked');\n  F.AddNewEvent(B, 27, 'Pressed');\n  F.Show;\nend."},
    {"WyxObject",
     "var F, B;\n"
     "void Clicked(Sender) { F.Caption = F.Caption + Sender.Name; }\n"
     "void Pressed { F.Tag = F.qvSenderMousePosX * 1000 + F.qvSenderMousePosY; }\n"
     "{\n  F = TForm.Create(nil);\n  F.Caption = '';\n"
     "  B = TButton.Create(F);\n  B.Name = 'B';\n  B.Parent = F;\n  B.SetBounds(100, 200, 120, 40);\n"
     "  F.AddNewEvent(B, 0, 'Clicked');\n  F.AddNewEvent(B, 27, 'Pressed');\n  F.Show;\n}\n"},
    {"Basic",
     "Dim F, B\n"
     "Sub Clicked(Sender)\n  F.Caption = F.Caption + Sender.Name\nEnd Sub\n"
     "Sub Pressed\n  F.Tag = F.qvSenderMousePosX * 1000 + F.qvSenderMousePosY\nEnd Sub\n"
     "F = TForm.Create(Nothing)\nF.Caption = \"\"\n"
     "B = TButton.Create(F)\nB.Name = \"B\"\nB.Parent = F\nB.SetBounds(100, 200, 120, 40)\n"
     "F.AddNewEvent(B, 0, \"Clicked\")\nF.AddNewEvent(B, 27, \"Pressed\")\nF.Show\n"},
};

class NamedEvents : public InlineEvents {};

TEST_P(NamedEvents, ARealClickCallsTheRoutinesByNameWithTheirData) {
  TRegisteredScripter s;
  const TScriptRun r = s.Run(QString::fromLatin1(GetParam().unit));
  ASSERT_EQ(r.Error, QString());
  ASSERT_EQ(TQvFormNavigation::Stack().size(), 1);
  TForm* f = TQvFormNavigation::Stack().first();
  QWidget* top = f->Peer();
  const QPoint at(130, 215);
  QWidget* w = top->childAt(at);
  ASSERT_TRUE(w);
  const QPointF local = w->mapFrom(top, QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, top->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, top->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
  EXPECT_EQ(f->Caption(), QStringLiteral("B"));
  EXPECT_EQ(f->Tag(), 30 * 1000 + 15);  // the press point in the button's own coordinates
}

INSTANTIATE_TEST_SUITE_P(Languages, NamedEvents, ::testing::ValuesIn(kNamedCases),
                         [](const ::testing::TestParamInfo<InlineCase>& i) { return std::string(i.param.name); });
