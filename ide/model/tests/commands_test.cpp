// Unit commands and the form-access snippet.

#include "ide/model/commands.h"
#include "ide/model/formaccess.h"
#include "ide/model/jsonio.h"
#include "test_util.h"

namespace {

// Tests the unit commands on a demo project, then the code templates for forms. Host loads the
// project, binds a command host to it and records what the callbacks receive, so a test can check
// both the changed project and the calls made. A command either returns false or raises
// EQuorvelException, and the tests keep the two kinds of refusal apart. Callbacks must be assigned
// before the command that uses them.
struct Host {
    TIDEProject Project;
    // Must stay declared after Project: members are built in that order and this one takes its
    // address.
    TIDECommandHost Commands{&Project};
    QStringList Asked;
    QList<int> Saved, Deleted;
    int Guids = 0;
    Host()
    {
        ProjectFromJson(&Project, ReadFixture("demo_project.json"));
        // The callbacks capture this, so a copied Host would still record into the first one. The
        // counter makes the answers predictable: {G1}, then {G2}.
        Commands.DoGetGuid = [this](const QString& name, const QString& kind) {
            Asked << name + u'/' + kind;
            return QStringLiteral("{G%1}").arg(++Guids);
        };
        Commands.OnSave = [this](int i) { Saved << i; };
        Commands.OnDelete = [this](int i) { Deleted << i; };
    }
};

// Gives the message of a refusal, or an empty text when the call went through, so one comparison
// covers both outcomes.
QString Refusal(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EQuorvelException& e) {
        return e.Message();
    }
    return QString();
}

TEST(IdeCommands, NewFormUnit)
{
    Host h;
    // Neither a valid index nor the -1 of a refusal, so the check shows that NewUnit set it.
    int index = -2;
    ASSERT_TRUE(h.Commands.NewUnit(" Login ", ukForm, index));
    EXPECT_EQ(index, 4);
    const TIDEDocument* d = h.Project.GetDocument(index);
    EXPECT_EQ(d->Name, "Login");
    // A form needs two identifiers and asks for the code one first, which is why the code gets
    // {G1} and the design {G2}. The name is already trimmed when the callback sees it.
    EXPECT_EQ(h.Asked, QStringList({"Login/Code", "Login.dfm/Design"}));
    EXPECT_EQ(d->GuidCod, "{G1}");
    EXPECT_EQ(d->GuidDes, "{G2}");
    EXPECT_EQ(d->ValStr, "WyxFormCode");
    EXPECT_EQ(d->ModName, "PROJECT.SCRIPT.UNIT");
    EXPECT_EQ(d->LastMode, vmDesign);
    EXPECT_TRUE(d->IsOpen);
    // A new unit counts as saved, although its template text was just put in.
    EXPECT_FALSE(d->IsDirty());
    EXPECT_TRUE(d->HasLastSaved());
    EXPECT_EQ(h.Project.ActiveIndex(), index);
    EXPECT_EQ(L(d->ContentDes()), QStringList({"object Login: TLogin", "  Caption = 'Login'", "  ClientHeight = 240",
                                               "  ClientWidth = 360", "end"}));
    EXPECT_EQ(d->ContentCod().Text(), "procedure Init;\r\nbegin\r\nend;\r\n\r\nbegin\r\nend.\r\n");

    // An empty identifier is accepted for the design part; for the code part it is refused, as the
    // next test shows.
    h.Commands.DoGetGuid = [](const QString&, const QString& kind) { return kind == "Code" ? QString("{C}") : QString(); };
    ASSERT_TRUE(h.Commands.NewUnit("Second", ukForm, index));
    EXPECT_EQ(h.Project.GetDocument(index)->GuidDes, "");
    // An identifier passed in is used as it is, in place of one from the callback.
    ASSERT_TRUE(h.Commands.NewUnit("Klass", ukClass, index, "{given}"));
    EXPECT_EQ(h.Project.GetDocument(index)->GuidCod, "{given}");
    EXPECT_EQ(h.Project.GetDocument(index)->ContentCod()[9], "  Title := 'Klass';");
}

TEST(IdeCommands, NewUnitRefusals)
{
    Host h;
    const int before = h.Project.Count();
    int index = 0;
    // A blank name is no error: the call returns false and sets the index to -1.
    EXPECT_FALSE(h.Commands.NewUnit("   ", ukCode, index));
    EXPECT_EQ(index, -1);
    struct Case { const char* name; const char* message; };
    // Names are compared without case, and the message repeats the name as typed. "Ünite" is valid
    // although it starts with a letter outside ASCII, so it raises nothing and is the one unit
    // added.
    const Case cases[] = {{"form1", "Unit already exists: form1"}, {"main", "Cannot use the name MAIN"},
                          {"a b", "Invalid unit name"},            {"x.dfm", "Invalid unit name"},
                          {"1abc", "Invalid unit name"},           {"Ünite", ""}};
    for (const Case& c : cases) {
        const QString msg = Refusal([&] { h.Commands.NewUnit(QString::fromUtf8(c.name), ukCode, index); });
        EXPECT_EQ(msg, QString::fromUtf8(c.message)) << c.name;
    }
    EXPECT_EQ(h.Project.Count(), before + 1);  // only Ünite
    // Both failures must come before the unit is added, or the count below would grow.
    h.Commands.DoGetGuid = nullptr;
    EXPECT_EQ(Refusal([&] { h.Commands.NewUnit("NoGuid", ukCode, index); }), "DoGetGuid is not assigned");
    h.Commands.DoGetGuid = [](const QString&, const QString&) { return QStringLiteral("  "); };
    EXPECT_EQ(Refusal([&] { h.Commands.NewUnit("NoGuid", ukCode, index); }), "Unit GUID is empty");
    EXPECT_EQ(h.Project.Count(), before + 1);
}

TEST(IdeCommands, RenameFormUnit)
{
    Host h;
    // One breakpoint in each of two units, so the test can tell that only those of the renamed
    // unit follow.
    h.Project.Breakpoints().Toggle("Form1", 3);
    h.Project.Breakpoints().Toggle("Helper", 2);
    // Uneven blanks on purpose: the rename rewrites the name and class as "object Login: TLogin"
    // but keeps the indentation and the trailing comment.
    h.Project.GetDocument(1)->ContentDes().SetStrings(0, "  object   Form1 :TForm1 // root");
    ASSERT_TRUE(h.Commands.RenameUnit(1, " Login "));
    const TIDEDocument* d = h.Project.GetDocument(1);
    EXPECT_EQ(d->Name, "Login");
    EXPECT_EQ(d->ContentDes()[0], "  object Login: TLogin // root");
    EXPECT_EQ(h.Project.Breakpoints().GetItem(0).UnitName, "Login");
    EXPECT_EQ(h.Project.Breakpoints().GetItem(1).UnitName, "Helper");
    // The name also stands in the stored design entry and in the form directive of the code, so
    // both must change with it. The raw string matches the escaped line break as JSON writes it.
    const QString json = ProjectToJson(&h.Project);
    EXPECT_TRUE(json.contains(R"("Param_Name":"Login.dfm")"));
    EXPECT_TRUE(json.contains(R"(//{$FORM TLogin, Login.dfm}\r\n)"));
}

TEST(IdeCommands, RenameRefusals)
{
    Host h;
    EXPECT_FALSE(h.Commands.RenameUnit(0, "Other"));  // the main unit
    EXPECT_FALSE(h.Commands.RenameUnit(99, "Other"));
    EXPECT_EQ(Refusal([&] { h.Commands.RenameUnit(1, "Main"); }), "Cannot use the name MAIN");
    EXPECT_EQ(Refusal([&] { h.Commands.RenameUnit(1, "1abc"); }), "Invalid unit name");
    EXPECT_EQ(Refusal([&] { h.Commands.RenameUnit(1, " "); }), "Invalid unit name");
    EXPECT_EQ(Refusal([&] { h.Commands.RenameUnit(1, "helper"); }), "Unit already exists: helper");
    // A change of case alone is neither a duplicate nor a rename: the call returns false and the
    // old spelling stays.
    EXPECT_FALSE(h.Commands.RenameUnit(1, "FORM1"));
    EXPECT_EQ(h.Project.GetDocument(1)->Name, "Form1");
}

TEST(IdeCommands, DeleteSaveRun)
{
    Host h;
    // The main unit cannot be deleted, and the callback must not hear of the attempt.
    h.Project.SetActiveIndex(0);
    EXPECT_FALSE(h.Commands.CanDeleteActive());
    EXPECT_FALSE(h.Commands.DeleteActive());
    EXPECT_TRUE(h.Deleted.isEmpty());
    h.Project.Breakpoints().Toggle("Helper", 1);
    h.Project.SetActiveIndex(2);
    EXPECT_TRUE(h.Commands.DeleteActive());
    // The callback gets the index the unit had before removal. The active index stays 2 and now
    // means the unit that was at 3.
    EXPECT_EQ(h.Deleted, QList<int>({2}));
    EXPECT_EQ(h.Project.Count(), 3);
    EXPECT_EQ(h.Project.Breakpoints().Count(), 0);
    EXPECT_EQ(h.Project.ActiveIndex(), 2);

    h.Commands.SaveActive("new text");
    EXPECT_EQ(h.Project.GetDocument(2)->ContentCod().Text(), "new text\r\n");
    // No unit has index 7, so nothing is saved and the list holds only the save from SaveActive.
    h.Commands.SaveDocument(7);
    EXPECT_EQ(h.Saved, QList<int>({2}));
    int runs = 0;
    // Without a handler this does nothing, so only the second call counts.
    h.Commands.Run();
    h.Commands.OnRun = [&] { ++runs; };
    h.Commands.Run();
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(TIDECommandHost(nullptr), EQuorvelException);
}

TEST(IdeFormAccess, Snippet)
{
    EXPECT_EQ(FormAccessSnippet("Form1"),
              "(* Paste this into MAIN (or a button on another form). *)\r\nvar\r\n  Form1: TForm1;\r\nbegin\r\n"
              "  Form1 := TForm1.Create(Application);\r\n  Form1.Show;\r\nend;");
    // A leading T is taken for the type prefix and dropped, even where it belongs to the word.
    EXPECT_EQ(FormVariableName("Tablo"), "ablo");
    EXPECT_EQ(FormVariableName(""), "Form");
    EXPECT_TRUE(FormAccessSnippet("").contains("  Form: T;"));
    EXPECT_EQ(UnitCodeTemplate("U", ukCode), "begin\r\nend;");
}

} // namespace
