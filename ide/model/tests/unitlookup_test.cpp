// The one lookup of unit names from the runner, messages and panels.

#include "ide/model/document.h"
#include "ide/model/project.h"
#include "ide/model/unitlookup.h"
#include "test_util.h"

namespace {

TEST(IdeUnitLookup, NamesTable)
{
    TIDEProject project;
    // "Tools" and "ools" are both present to show that the exact name is tried before a leading
    // "T" is dropped: "Tools" gives 2, not 3.
    const char* names[][2] = {{"Project1", "PROJECT.SCRIPT"}, {"Form1", "MOD.F"}, {"Tools", "MOD.T"}, {"ools", "MOD.O"},
                              {"Main2", "MOD.M"}, {"x", "MOD.X"}};
    for (const auto& n : names) {
        TIDEDocument* doc = project.AddDocument();
        doc->Name = QString::fromLatin1(n[0]);
        doc->ModName = QString::fromLatin1(n[1]);
    }
    // Names are trimmed and compared without case. At most one "T" is dropped: "TTools" finds
    // "Tools", but "TTx" becomes "Tx", which no document has. "MAIN" stands for the document whose
    // ModName is PROJECT.SCRIPT.
    const struct {
        const char* Name;
        int Index;
    } cases[] = {
        {"Form1", 1},  {" form1 ", 1},  {"TForm1", 1}, {"tform1", 1}, {"Tools", 2}, {"TTools", 2},
        {"MAIN", 0},   {"main", 0},     {"Project1", 0}, {"T", -1},   {"", -1},     {"   ", -1},
        {"Form2", -1}, {"TMain2", 4},   {"Tx", 5},     {"TTx", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindUnitIndex(&project, QString::fromLatin1(c.Name)), c.Index) << c.Name;
    EXPECT_EQ(FindUnitIndex(nullptr, QStringLiteral("Form1")), -1);

    // A document named like the main unit comes before the project script.
    TIDEDocument* named = project.AddDocument();
    named->Name = QStringLiteral("MAIN");
    // The new document follows the six from the table, so its index is 6 and no longer 0.
    EXPECT_EQ(FindUnitIndex(&project, QStringLiteral("Main")), 6);
}

} // namespace
