// Locations named by engine, runtime and Turkish messages.

#include "ide/model/sourcelocation.h"
#include "test_util.h"

namespace {

struct Case {
    const char* text;
    bool found;
    const char* unit;
    int line, column;
};

TEST(IdeSourceLocation, MessagesTable)
{
    // A location counts as found only with a line above 0: "0,4" still yields column 4 but returns
    // false, and a number too large for an int counts as none. A name after "File library" wins
    // over the quoted unit before it, so the long message gives "Helper" and not "Main". "line"
    // must start a word, which rules out "Deadline 5".
    const Case cases[] = {
        {"Unit 'Form1' failed. Source position: 12,5", true, "Form1", 12, 5},
        {"Unit Form1.Button1Click raised an error at line 7", true, "Form1", 7, 0},
        {"Hata: satır 3, Sütun 9", true, "", 3, 9},
        {"Compiling 4 unit(s)", false, "", 0, 0},
        {"nothing to see", false, "", 0, 0},
        {"Source position: 0,4", false, "", 0, 4},
        {"Unit syntax_error: Syntax error.\nSource position: 2,16", true, "syntax_error", 2, 16},
        {"RUNTIME ERROR\nFile library Lib: Division by zero.\nSource position: 4,10\nPosition: 4, 10", true, "Lib", 4, 10},
        {"A native error occurred while running unit 'Main'. Compile succeeded. Detail: RUNTIME ERROR\r\n"
         "File library Helper: boom\r\nSource position: 3,7", true, "Helper", 3, 7},
        {"(RunUnit Main) line 5 column 2", true, "Main", 5, 2},
        {"Units: 3, line 4", true, "s", 4, 0},  // "Unit" matches the start of "Units"
        {"Deadline 5", false, "", 0, 0},
        {"LINE 99999999999999", false, "", 0, 0},
        {"unit \"My Unit\" line 2 sutun 3", true, "My Unit", 2, 3},
        {"Satir 8", true, "", 8, 0},
        {"Unit 'unterminated", false, "unterminated", 0, 0},
        {"LİNE 3", false, "", 0, 0},
        {"Straße line 6 column 7", true, "", 6, 7},
    };
    for (const Case& c : cases) {
        TIDESourceLocation loc;
        // The line is preset to show that the parser resets its result even when it finds nothing.
        loc.Line = 42;
        EXPECT_EQ(ParseSourceLocation(QString::fromUtf8(c.text), loc), c.found) << c.text;
        EXPECT_EQ(loc.UnitName, QString::fromUtf8(c.unit)) << c.text;
        EXPECT_EQ(loc.Line, c.line) << c.text;
        EXPECT_EQ(loc.Column, c.column) << c.text;
    }
}

TEST(IdeSourceLocation, Words)
{
    // Positions count from 1, and 0 means not found. The "line" inside "xline" is skipped because
    // a letter stands before it, which leaves the one at 7.
    EXPECT_EQ(FindWord("xline line", "LINE"), 7);
    // The underscore counts as part of a word, so "line" doesn't start one here.
    EXPECT_EQ(FindWord("_line", "line"), 0);
    EXPECT_EQ(FindWord("ßline", "line"), 2);  // length-preserving upper case keeps positions
    EXPECT_EQ(ValueAfterWord("Unit   ", "Unit"), "");
    EXPECT_EQ(ValueAfterWord("Unit 'a b' x", "Unit"), "a b");
    // Occurrences that name nothing are passed over.
    EXPECT_EQ(ValueAfterWord(QString::fromUtf8("Giriş unit'i 'Main'. 1 unit hatalı.\nUnit \"Lib\": x"), "Unit"), "Main");
    EXPECT_EQ(ValueAfterWord(QString::fromUtf8("Derleme: 1 unit hatalı. Unit Lib: x"), "Unit"), "Lib");
    EXPECT_EQ(ValueAfterWord(QString::fromUtf8("1 unit hatalı."), "Unit"), "");
    EXPECT_EQ(ValueAfterWord("Unit Main: x", "Unit"), "Main");
    // The quote after "unit" belongs to a Turkish suffix and opens no name, so the search goes on
    // to the next occurrence.
    EXPECT_EQ(ValueAfterWord(QString::fromUtf8("unit'inde hata; Unit Lib: x"), "Unit"), "Lib");
    int v = 0;
    // Zero is no valid number here. Marks such as ": (" between the word and the digits are
    // skipped, as the next check shows.
    EXPECT_FALSE(NumberAfterWord("line 0", "line", v));
    EXPECT_TRUE(NumberAfterWord("line: (12)", "line", v));
    EXPECT_EQ(v, 12);
}

} // namespace
