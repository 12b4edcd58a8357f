// Jumps from output lines and debug panels: stored lines converted once, unit names looked up once.

#include "ide/workbench/sourcejump/sourcejump.h"

#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/project.h"

#include <gtest/gtest.h>

namespace {

// A line outside the text gives an empty string, not an error.
QString Line(const QString& AText, int ALine)  // 1-based, CR LF or LF
{
  QString text = AText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.split(u'\n').value(ALine - 1);
}

// The order of the AddDocument calls fixes the indexes used in the tables: the main document is 0
// and active, Form1 is 1.
struct JumpFixture : ::testing::Test {
  TIDEProject Project;
  TIDEDocument* Main = nullptr;
  TIDEDocument* Form1 = nullptr;
  void SetUp() override
  {
    Main = Project.AddDocument();
    Main->Name = QStringLiteral("Project1");
    // The document's name is Project1, yet the cases below reach it as Main and MAIN.
    Main->ModName = QStringLiteral("PROJECT.SCRIPT");
    SetEditorCodeText(Main, QStringLiteral("begin\r\n  Form1.Greet;\r\nend.\r\n"));
    Form1 = Project.AddDocument();
    Form1->Name = QStringLiteral("Form1");
    Form1->Kind = ukForm;
    SetEditorCodeText(Form1, QStringLiteral("procedure Greet;\r\nbegin\r\n  QuorvelLog('greet');\r\nend;\r\n\r\nbegin\r\nend.\r\n"));
    Project.SetActiveIndex(0);
  }
};

TEST_F(JumpFixture, OutputLines)
{
  // Index, Line and Column are compared only when Found is true; the other rows just fill them.
  const struct {
    const char* Text;
    bool Found;
    int Index, Line, Column;
  } cases[] = {
      {"12:00:01 [Error] Unit 'Form1' failed. Source position: 4,5", true, 1, 3, 5},
      {"Unit TForm1.Greet raised an error at line 4", true, 1, 3, 0},
      {"(RunUnit MAIN) line 2 column 3", true, 0, 2, 3},
      {"Hata: satır 3, Sütun 9", true, 0, 3, 9},  // no unit: the active one
      {"Unit 'Nowhere' failed. Source position: 2,1", false, -1, 0, 0},
      {"Compiling 2 unit(s)", false, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // Starts from values no case expects, so a write made by a failed call shows up.
    TIDEJumpTarget target{7, 7, 7};
    EXPECT_EQ(ResolveOutputLine(&Project, QString::fromUtf8(c.Text), target), c.Found);
    if (c.Found) {
      EXPECT_EQ(target.DocumentIndex, c.Index);
      EXPECT_EQ(target.EditorLine, c.Line);
      EXPECT_EQ(target.Column, c.Column);
    } else {
      EXPECT_EQ(target.DocumentIndex, 7);  // untouched
    }
  }
  // The editor line shows what the runtime's stored line 4 holds.
  TIDEJumpTarget target;
  ASSERT_TRUE(ResolveOutputLine(&Project, QStringLiteral("Unit 'Form1' failed. Source position: 4,5"), target));
  EXPECT_EQ(Line(EditorCodeText(Form1), target.EditorLine), Line(CodeForUpload(Form1), 4));
  // The literal rules out that the two sides above matched only because both were empty.
  EXPECT_EQ(Line(EditorCodeText(Form1), target.EditorLine), QStringLiteral("  QuorvelLog('greet');"));
  EXPECT_FALSE(ResolveOutputLine(nullptr, QStringLiteral("line 3"), target));
  // With no active document, a text that names no unit has nowhere to go, though the project
  // itself is valid.
  Project.SetActiveIndex(-1);
  EXPECT_FALSE(ResolveOutputLine(&Project, QStringLiteral("line 3"), target));
}

TEST_F(JumpFixture, DebugJumps)
{
  const struct {
    const char* Unit;
    int Line;
    bool Kernel;
    bool Found;
    int Index, EditorLine;
  } cases[] = {
      {"Form1", 4, true, true, 1, 3},   // a frame: the runner's line
      {"Form1", 3, false, true, 1, 3},  // a breakpoint: an editor line already
      {"TForm1", 4, true, true, 1, 3},
      {"Main", 2, true, true, 0, 2},
      {"MAIN", 2, false, true, 0, 2},
      {"Unknown", 2, true, false, -1, 0},
      {"", 2, true, false, -1, 0},
      {"Form1", 1, true, true, 1, 1},
      {"Form1", 0, false, false, -1, 0},
  };
  for (const auto& c : cases) {
    // Names the unit and line of the failing row in the test output.
    SCOPED_TRACE(::testing::Message() << c.Unit << ":" << c.Line);
    TIDEJumpTarget target;
    EXPECT_EQ(ResolveDebugJump(&Project, QString::fromLatin1(c.Unit), c.Line, c.Kernel, target), c.Found);
    if (c.Found) {
      EXPECT_EQ(target.DocumentIndex, c.Index);
      EXPECT_EQ(target.EditorLine, c.EditorLine);
    }
  }
}

} // namespace
