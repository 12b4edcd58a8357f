// Error translator: compile lines, engine messages and the position texts, in both languages.
#include "runtime/core/error_translator.h"
#include "runtime/core/tests/test_support.h"

TEST(ErrorTranslator, SourceLineText) {
  EXPECT_EQ(Qv::SourceLineText("a\r\n  b  \rc\nd", 2), "b");
  EXPECT_EQ(Qv::SourceLineText("a\r\nb", 3), "");
  EXPECT_EQ(Qv::SourceLineText("a", 0), "");
  EXPECT_EQ(Qv::SourceLineText("", 1), "");
}

TEST(ErrorTranslator, FormatSourcePosition) {
  // The outputs start at -1, so a 0 found later was written by the call.
  int l = -1, c = -1;
  EXPECT_EQ(Qv::FormatSourcePosition("x.\r\nSource position: 3,7", l, c), "Line 3, column 7");
  EXPECT_EQ(l, 3);
  EXPECT_EQ(c, 7);
  // A single number with no comma is shown as a plain position. It is not taken for a line, so
  // both outputs become 0. The text after the line break is not part of it.
  EXPECT_EQ(Qv::FormatSourcePosition("Source position: 42\r\nmore", l, c), "Position 42");
  EXPECT_EQ(l, 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(Qv::FormatSourcePosition("nothing here", l, c), "");
  EXPECT_EQ(Qv::FormatSourcePosition("Source position:   ", l, c), "");
  ScopedUiLang tr("tr");
  // With the comma but no column, the line is still read. The column stays empty in the text and
  // becomes 0 in the output.
  EXPECT_EQ(Qv::FormatSourcePosition("Source position: 3,", l, c), "Satır 3, Sütun ");
  EXPECT_EQ(l, 3);
  EXPECT_EQ(c, 0);
}

TEST(ErrorTranslator, CompileErrorUndeclaredVariable) {
  const QString msg = "Unit Main: Undeclared variable 'y'.\r\nSource position: 3,7";
  // The summary takes its position from the message and quotes that line of the source, trimmed.
  // The whole original message follows as the technical detail.
  EXPECT_EQ(Qv::TranslateCompileError("Main", msg, "var x;\r\nbegin\r\n  y := 1;\r\nend."),
            "Unit \"Main\": An undeclared variable is used. (Line 3, column 7)\r\n  Source line 3: y := 1;\r\n"
            "Technical detail: " + msg);
  // The language holds until the end of the test, so the English check has to come first. The
  // leading "Unit" and the original message stay the same in both languages.
  ScopedUiLang tr("tr");
  EXPECT_EQ(Qv::TranslateCompileError("Main", msg, "var x;\r\nbegin\r\n  y := 1;\r\nend."),
            "Unit \"Main\": Tanımlanmamış bir değişken kullanılıyor. (Satır 3, Sütun 7)\r\n  Kaynak satır 3: y := 1;\r\n"
            "Teknik ayrıntı: " + msg);
}

TEST(ErrorTranslator, CompileErrorRulesAndNoMatch) {
  // With no matching rule and no position, the message stands alone behind the unit name, without
  // a technical detail part.
  EXPECT_EQ(Qv::TranslateCompileError("U", "Something odd", ""), "Unit \"U\": Something odd");
  // Two wordings of the same mistake lead to one summary. Only the start is compared, which leaves
  // the rest of the text open.
  EXPECT_TRUE(Qv::TranslateCompileError("U", "Too many parameters for method 'X'. Expected 1 parameters", "")
                  .startsWith("Unit \"U\": The method call has too many parameters."));
  EXPECT_TRUE(Qv::TranslateCompileError("U", "Too many actual parameters", "")
                  .startsWith("Unit \"U\": The method call has too many parameters."));
  EXPECT_TRUE(Qv::TranslateCompileError("U", "unknown member method Foo", "")
                  .startsWith("Unit \"U\": An unknown method is called"));
}

// One row of the rule table. The texts are UTF-8, since some hold Turkish letters or an ellipsis,
// so the test reads them with fromUtf8.
struct EngineCase {
  const char* Name;
  const char* Message;
  const char* Starts;  // the summary's start in English
};

class EngineMessage : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineMessage, FirstMatchingRule) {
  const TQvTranslatedLog log = Qv::TranslateEngineMessage(QString::fromUtf8(GetParam().Message));
  EXPECT_EQ(log.Severity, lsError);
  EXPECT_TRUE(log.Summary.startsWith(QString::fromUtf8(GetParam().Starts))) << log.Summary.toStdString();
}

// Several messages share words, so the more telling part has to decide: two of them say a variant
// could not be converted, and type (Date) leads to the date summary, not the property one. The
// Turkish message still gets an English summary, because the interface language counts, not the
// language of the message. The last argument names the tests after Name, which must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, EngineMessage,
    ::testing::Values(
        EngineCase{"StackOverflow", "Error: stack overflow", "The run limit was exceeded"},
        EngineCase{"SetValue", "Error: Could not convert variant of type (String) into type (Integer)",
                   "A property (for example Font.Style) was assigned"},
        EngineCase{"Date", "ERROR could not convert variant into type (Date)", "A date field received"},
        EngineCase{"Float", "Error: 'x' is not a valid floating point value", "A field expected a number"},
        EngineCase{"EventAdapter", "Error: Event adapter not defined for TFoo",
                   "This engine does not yet support that event (OnClick, OnChange, …): Error: Event adapter"},
        EngineCase{"Circular", "error: Circular reference for unit A", "Two units reference each other"},
        EngineCase{"Unexpected", "error: weird", "An unexpected error occurred while running the script: error: weird"},
        EngineCase{"NativeRun",
                   "A native error occurred while running unit 'Main'. Compile succeeded. Detail: Access violation",
                   "Compile succeeded, but a native error occurred"},
        EngineCase{"NativeRunTurkish",
                   "Unit 'Main' çalışırken native hata oluştu. Derleme başarılıydı. Ayrıntı: Access violation hata",
                   "An internal error occurred in the script engine."},
        EngineCase{"EngineStart", "The script engine could not start ... Detail: Access violation error",
                   "The script has not run yet."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ErrorTranslator, EngineMessageInfoPositionAndDetail) {
  // Nothing here marks an error, so the text comes back unchanged as information, with no
  // position.
  const TQvTranslatedLog info = Qv::TranslateEngineMessage("It failed badly");
  EXPECT_EQ(info.Severity, lsInfo);
  EXPECT_EQ(info.Summary, "It failed badly");
  EXPECT_EQ(info.Position, "");

  const QString msg = "Error: Stack overflow.\r\nSource position: 4,2";
  const TQvTranslatedLog log = Qv::TranslateEngineMessage(msg);
  EXPECT_EQ(log.Position, "Line 4, column 2");
  // Here the position and the detail follow the summary after a blank line, unlike in a compile
  // error, where the position stands in brackets. The full stop is added in the summary; the
  // Position field has none.
  EXPECT_TRUE(log.Summary.endsWith("\r\n\r\nPosition: Line 4, column 2.\r\nTechnical detail: " + msg));
}
