// Unit ordering and `uses` completion; language detection.
#include "runtime/core/language_detection.h"
#include "runtime/core/unit_ordering.h"
#include "runtime/core/tests/test_support.h"

namespace {

TQvProject Project(std::initializer_list<TQvScriptUnit> units) {
  TQvProject p;
  for (const auto& u : units) p.Units.push_back(u);
  return p;
}

QStringList Names(const QVector<TQvScriptUnit>& units) {
  QStringList out;
  for (const auto& u : units) out << u.UnitName;
  return out;
}

} // namespace

// Main has no uses clause: Lib is found through the call Lib.Init and Form1 through the type name
// TForm1. Main is visited first but appended only after both, which gives Lib, Form1, Main.
TEST(UnitOrdering, DependenciesFirstMainLast) {
  const TQvProject p = Project({{"Main", "var F: TForm1;\r\nbegin\r\n  Lib.Init;\r\nend.", ""},
                                {"Lib", "procedure Init;\r\nbegin\r\nend;\r\nbegin\r\nend.", ""},
                                {"Form1", "begin\r\nend.", "object Form1: TForm1\r\nend"}});
  EXPECT_EQ(Names(Qv::OrderProjectUnits(p)), (QStringList{"Lib", "Form1", "Main"}));
  TQvLineMap map;
  EXPECT_EQ(Qv::InsertMissingUses(p.Units[0].SourceCode, "Main", p, &map),
            "uses Lib;\r\nvar F: TForm1;\r\nbegin\r\n  Lib.Init;\r\nend.");
  // The clause went on a new top line, so every original line moved down by one.
  EXPECT_EQ(map.InsertedCount(), 1);
}

TEST(UnitOrdering, CyclesAndSeveralMains) {
  const TQvProject p = Project({{"main", "", ""}, {"A", "uses B;", ""}, {"B", "uses A;", ""}, {"MAIN", "", ""}});
  // A is entered first and leads to B; B's way back to A is cut because A is still being visited,
  // so B is finished before A. Both spellings of Main go last and keep their project order.
  EXPECT_EQ(Names(Qv::OrderProjectUnits(p)), (QStringList{"B", "A", "main", "MAIN"}));
}

TEST(UnitOrdering, InsertMissingUses) {
  // The project has a unit named x on purpose: without the TqvUnit declaration below, x.Run would
  // count as a call of that unit.
  const TQvProject p = Project({{"A", "", ""}, {"B", "", ""}, {"x", "", ""}, {"Main", "", ""}});
  // Extended in place; blank lines above and breaks inside the clause stay.
  EXPECT_EQ(Qv::InsertMissingUses("\r\n\r\nuses\r\n  A;\r\nbegin B . Run; end.", "Main", p),
            "\r\n\r\nuses\r\n  A,B;\r\nbegin B . Run; end.");
  // Inside strings and comments a call does not count; a TqvUnit variable is no unit.
  EXPECT_EQ(Qv::InsertMissingUses("var x: TqvUnit;\r\nbegin s := 'A.Run'; // B.Run\r\n x.Run; end.", "Main", p),
            "var x: TqvUnit;\r\nbegin s := 'A.Run'; // B.Run\r\n x.Run; end.");
  // After a leading program line the clause goes on that line.
  TQvLineMap map;
  EXPECT_EQ(Qv::InsertMissingUses("program P;\r\nbegin A.Go; end.", "Main", p, &map),
            "program P; uses A;\r\nbegin A.Go; end.");
  // The clause shares the program line, so no line number shifts and nothing is recorded.
  EXPECT_TRUE(map.IsEmpty());
  // Its own name is never added.
  EXPECT_EQ(Qv::InsertMissingUses("begin Main.Go; end.", "Main", p), "begin Main.Go; end.");
}

TEST(UnitOrdering, FormClassNameAndValidatorLine) {
  EXPECT_EQ(Qv::FormClassNameOfUnit({"F", "", "object F: TFormX\r\nend"}), "TFormX");
  // A design without a readable object header falls back to "T" plus the trimmed unit name. A
  // header whose class is no identifier, as in the next check, gives an empty name instead of that
  // fallback.
  EXPECT_EQ(Qv::FormClassNameOfUnit({" F ", "", "no header"}), "TF");
  EXPECT_EQ(Qv::FormClassNameOfUnit({"F", "", "object F: 1x\r\nend"}), "");
  EXPECT_EQ(Qv::FormClassNameOfUnit({"F", "", "  "}), "");
  EXPECT_EQ(Qv::DesignComponentNames("object Form1: TForm1\r\n  object Button1: TButton\r\n  end\r\nend"),
            (QStringList{"Form1", "Button1"}));
  EXPECT_EQ(Qv::LineFromValidatorMessage("x (Unit 'M', satır 12)"), 12);
  EXPECT_EQ(Qv::LineFromValidatorMessage("x satır y"), 0);
  EXPECT_EQ(Qv::LineFromValidatorMessage("none"), 0);
}

// Name becomes part of the GoogleTest test name, so it must be unique in the table and free of
// blanks and punctuation.
struct LangCase {
  const char* Name;
  const char* Text;
  TQvScriptLanguage Expected;
};

class DetectLanguage : public ::testing::TestWithParam<LangCase> {};

TEST_P(DetectLanguage, Scores) { EXPECT_EQ(Qv::DetectLanguage(QString::fromUtf8(GetParam().Text)), GetParam().Expected); }

// Texts without keywords expect slWyxObject. "beginning subroutine" expects the same, because
// keywords must be whole words. In the last row ten begins do not outweigh a single void, so the
// result is not a plain count of occurrences.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectLanguage,
    ::testing::Values(LangCase{"Empty", "", slWyxObject}, LangCase{"NoKeywords", "x = 1", slWyxObject},
                      LangCase{"Pascal", "procedure P;\nBEGIN\nend;", slWyxPascal},
                      LangCase{"VoidTie", "// void\nbegin end.", slWyxObject},
                      LangCase{"Basic", "Sub Main\nDim x\nEnd Sub", slBasic},
                      LangCase{"SubLosesToPascal", "Sub begin procedure", slWyxPascal},
                      LangCase{"WordBoundaries", "beginning subroutine", slWyxObject},
                      LangCase{"ManyBegins", "begin begin begin begin begin begin begin begin begin begin void", slWyxObject}),
    [](const auto& info) { return std::string(info.param.Name); });
