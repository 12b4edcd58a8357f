// The project as cloud unit records and back.

#include "ide/model/directives.h"
#include "ide/model/jsonascii.h"
#include "ide/model/jsonio.h"
#include "platform/json/json.h"
#include "test_util.h"

namespace {

// These tests turn project JSON into documents and back, and check that the stored text survives
// the trip. Loading fills the project from a record array or an envelope around one, joins code
// and form-text records into one unit, drops deleted records and decodes stored text; saving
// writes ASCII records in a fixed key order. A refused input must leave the project empty instead
// of half-filled. The later tests compare the fast string writer with the general one and repeat
// the load and save cycle over several fixtures.
QString Rows(const QString& inner) { return u'[' + inner + u']'; }

TEST(IdeJsonIo, DemoProjectLoads)
{
    TIDEProject p;
    ProjectFromJson(&p, ReadFixture("demo_project.json"));
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p.ActiveIndex(), 0);
    const TIDEDocument* main = p.GetDocument(0);
    EXPECT_EQ(main->Name, "MAIN");
    EXPECT_TRUE(main->IsOpen);
    EXPECT_EQ(main->Kind, ukCode);
    const TIDEDocument* form = p.GetDocument(1);
    EXPECT_EQ(form->Kind, ukForm);
    EXPECT_FALSE(form->IsOpen);
    EXPECT_EQ(form->LastMode, vmDesign);
    EXPECT_EQ(form->GuidDes, "{0B7C1E52-4A3D-4F7E-9C11-2D5A6B7C8D03}");
    EXPECT_EQ(form->ContentCod()[0], "procedure Button1Click(Sender: TObject);");
    // Loading copies the binding into the events list and leaves the line in the design text, so
    // the same event is present in both places.
    EXPECT_EQ(L(form->ContentEvents()), QStringList({"Button1.OnClick = Button1Click"}));
    EXPECT_TRUE(form->ContentDes().Text().contains("    OnClick = Button1Click"));
    EXPECT_TRUE(form->HasLastSaved());
    EXPECT_FALSE(form->IsDirty());
    EXPECT_EQ(p.GetDocument(3)->Kind, ukClass);
    EXPECT_EQ(p.GetDocument(3)->ContentCod()[0], "var");

    const QString once = ProjectToJson(&p);
    for (QChar c : once)
        ASSERT_LT(c.unicode(), 0x80);
    TIDEProject q;
    // The comparison starts from the first output, not from the fixture, because the first save
    // may bring line breaks and keys into their standard form.
    ProjectFromJson(&q, once);
    EXPECT_EQ(ProjectToJson(&q), once);
}

TEST(IdeJsonIo, WritesCodeFormCodeFormText)
{
    TIDEProject p;
    ProjectFromJson(&p, ReadFixture("directive_blank.json"));
    // The form unit gives two records, its code and then its form text, so with the main unit
    // there are three. Their order is fixed by the positions read below.
    std::unique_ptr<JsonArray> a = ParseJsonArray(QStringView(ProjectToJson(&p)));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->Count(), 3);
    const JsonObject* code = a->At(1)->AsObject();
    const JsonObject* des = a->At(2)->AsObject();
    EXPECT_EQ(code->NameAt(0), "Param_GUID");
    EXPECT_EQ(code->NameAt(2), "Value_Str");
    EXPECT_EQ(code->NameAt(4), "Value_Text");
    EXPECT_EQ(code->Count(), 5);
    // The blank line after the directive survives the cycle.
    EXPECT_EQ(code->GetString("Value_Text"), "//{$FORM TForm1, Form1.dfm}\r\n\r\nbegin\r\nend.\r\n");
    // The document holds the text without its directive and so begins with the blank line; saving
    // puts the directive back above it.
    EXPECT_EQ(p.GetDocument(1)->ContentCod()[0], "");
    EXPECT_EQ(des->GetString("Value_Str"), "WyxFormDesign");
    EXPECT_EQ(des->GetString("Param_Name"), "Form1.dfm");
    EXPECT_EQ(des->GetString("Param_GUID"), "{D}");
}

TEST(IdeJsonIo, FormTextLookup)
{
    TIDEProject p;
    ProjectFromJson(&p, ReadFixture("form_upper_dfm.json"));
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.GetDocument(1)->GuidDes, "{D}");
    EXPECT_EQ(p.GetDocument(1)->Kind, ukForm);

    // The same project object is loaded again, and the counts show that a load replaces the former
    // units instead of adding to them.
    ProjectFromJson(&p, ReadFixture("deleted_dfm_first.json"));
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.GetDocument(1)->GuidDes, "{NEW}");
    EXPECT_TRUE(p.GetDocument(1)->ContentDes().Text().contains("live"));

    // A code row whose unit has a form-text row is a form unit.
    ProjectFromJson(&p, Rows(R"({"Param_GUID":"a","Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"U","Value_Str":"WyxObject","Value_Text":"x"},
        {"Param_GUID":"b","Module_Name":"PROJECT.SCRIPT.UNIT","Param_Name":"u.Dfm","Value_Str":"WyxFormDesign","Value_Text":null})"));
    // The two records make one unit: "u.Dfm" belongs to "U" although the case differs, and its
    // null text still makes the unit a form.
    ASSERT_EQ(p.Count(), 1);
    EXPECT_EQ(p.GetDocument(0)->Kind, ukForm);
    EXPECT_TRUE(p.GetDocument(0)->IsOpen);  // no main unit: the first one opens
    EXPECT_EQ(p.ActiveIndex(), 0);
}

TEST(IdeJsonIo, DeletedRows)
{
    TIDEProject p;
    ProjectFromJson(&p, ReadFixture("deleted_row.json"));
    QStringList names;
    for (int i = 0; i < p.Count(); ++i)
        names << p.GetDocument(i)->Name;
    EXPECT_EQ(names, QStringList({"MAIN", "Kept0", "KeptStr0", "KeptNull", "KeptAbsent"}));

    // When the sole record is deleted there is no unit to activate, so the index becomes -1.
    ProjectFromJson(&p, Rows(R"({"Param_Name":"X","Rec_Deleted":1})"));
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.ActiveIndex(), -1);
}

TEST(IdeJsonIo, EnvelopesAndRefusals)
{
    TIDEProject p;
    ProjectFromJson(&p, ReadFixture("envelope_Data.json"));
    EXPECT_EQ(p.Count(), 1);
    const QString invalid = "Invalid project JSON (expected Data array or API envelope)";
    // Empty text, wrong types, cut-off JSON and a Data value that is no array share one message
    // with the lowercase envelope, so callers cannot tell these cases apart.
    for (const QString& text : {ReadFixture("envelope_data.json"), QString(), QString("{}"), QString("\"x\""),
                                QString("[1,"), QString(R"({"Data":{}})")}) {
        // A breakpoint is set before each attempt, so the check afterwards proves that a refused
        // load clears it too.
        p.Breakpoints().Toggle("MAIN", 1);
        try {
            ProjectFromJson(&p, text);
            ADD_FAILURE() << text.toStdString();
        } catch (const EQuorvelException& e) {
            EXPECT_EQ(e.Message(), invalid);
        }
        EXPECT_EQ(p.Count(), 0);
        EXPECT_EQ(p.Breakpoints().Count(), 0);
    }
    try {
        ProjectFromJson(&p, ReadFixture("non_object.json"));
        ADD_FAILURE();
    } catch (const EQuorvelException& e) {
        EXPECT_EQ(e.Message(), "Invalid project JSON (record 3 is not an object)");
    }
    // The message names a later record, so the records before it must not remain in the project as
    // units.
    EXPECT_EQ(p.Count(), 0);  // nothing half-loaded
    EXPECT_EQ(p.ActiveIndex(), -1);
    try {
        ProjectFromJson(nullptr, "[]");
        ADD_FAILURE();
    } catch (const EQuorvelException& e) {
        EXPECT_EQ(e.Message(), "Project is not assigned");
    }
    EXPECT_THROW(ProjectToJson(nullptr), EQuorvelException);
}

TEST(IdeJsonIo, BracketEscapesAndNullTexts)
{
    TIDEProject p;
    ProjectFromJson(&p, ReadFixture("escapes.json"));
    EXPECT_EQ(p.GetDocument(0)->ContentCod()[2], "  a [1] := 2;");
    EXPECT_EQ(p.GetDocument(0)->ContentCod()[0], "var a: array[0..1] of Integer;");
    // Each parenthesis here turns into a square bracket and no ampersand is left, whether one or
    // two stand before it or one trails at the end.
    EXPECT_EQ(DecodeStoredText("&(&&)&&(&"), "[][");

    // Null text loads as no lines at all and is saved as an empty string, not as null. The empty
    // Value_Str is written as WyxObject.
    ProjectFromJson(&p, Rows(R"({"Param_GUID":"g","Module_Name":"PROJECT.SCRIPT","Param_Name":"MAIN","Value_Str":"","Value_Text":null})"));
    EXPECT_EQ(p.GetDocument(0)->ContentCod().Count(), 0);
    const QString out = ProjectToJson(&p);
    EXPECT_EQ(out, R"([{"Param_GUID":"g","Module_Name":"PROJECT.SCRIPT","Value_Str":"WyxObject","Param_Name":"MAIN","Value_Text":""}])");
}

TEST(IdeJsonIo, EscapedOutputAndBreaks)
{
    TIDEProject p;
    // The lone line feed becomes a full CR LF pair, and the last line gains one too. The absent
    // guid is written as an empty string, while WyxCode is kept and not turned into WyxObject.
    ProjectFromJson(&p, Rows(QString::fromUtf8(R"({"Module_Name":"PROJECT.SCRIPT","Param_Name":"MAIN","Value_Str":"WyxCode","Value_Text":"a\nşb"})")));
    EXPECT_EQ(ProjectToJson(&p),
              R"([{"Param_GUID":"","Module_Name":"PROJECT.SCRIPT","Value_Str":"WyxCode","Param_Name":"MAIN","Value_Text":"a\r\n\u015Fb\r\n"}])");
}

} // namespace

namespace {

TEST(IdeJsonAscii, SameTextAsTheEscapedWriter)
{
    QString all;
    for (char16_t c = 0; c < 0x3000; ++c)
        all.append(QChar(c));
    all += QString::fromUtf8("😀") + QChar(0xDC00) + QChar(0xFFFF);
    // The last string is long and made up of escapes alone: 5000 characters of six bytes each give
    // 30000 bytes of content.
    for (const QString& text : {QString(), QString("plain"), QString("a\"b\\c\r\n\t\b\f\x01\x7F"), all, QString(5000, QChar(0x15F))}) {
        QByteArray mine;
        AppendAsciiJsonString(mine, text);
        QString theirs;
        // The general writer with escaping switched on is the reference, so a change to its
        // escapes has to be made in both writers.
        AppendJsonString(theirs, text, true);
        EXPECT_EQ(QString::fromLatin1(mine), theirs);
    }
}

} // namespace

namespace {

class FixturePoint : public ::testing::TestWithParam<const char*> {};

// Open, then save, keeps the stored text: one cycle reaches the fixed point.
TEST_P(FixturePoint, OneCycleIsAFixedPoint)
{
    TIDEProject p, q;
    ProjectFromJson(&p, ReadFixture(QString::fromLatin1(GetParam())));
    // Loading may normalise the fixture's text, so the first output is the point from which
    // nothing may change any more.
    const QString once = ProjectToJson(&p);
    ProjectFromJson(&q, once);
    EXPECT_EQ(ProjectToJson(&q), once);
    ASSERT_EQ(q.Count(), p.Count());
    for (int i = 0; i < p.Count(); ++i) {
        // Equal fingerprints matter beyond equal JSON: if they moved, a unit that was merely
        // opened and saved would look changed on the server to a stored draft.
        EXPECT_EQ(q.GetDocument(i)->LastSavedFingerprint(), p.GetDocument(i)->LastSavedFingerprint());
        EXPECT_EQ(q.GetDocument(i)->Kind, p.GetDocument(i)->Kind);
    }
}

// Fixtures that the loader refuses, such as non_object.json, cannot be listed here because loading
// them throws.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixturePoint,
                         ::testing::Values("demo_project.json", "form_upper_dfm.json", "deleted_row.json",
                                           "deleted_dfm_first.json", "escapes.json", "directive_blank.json",
                                           "envelope_Data.json"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold just letters, digits and underscores, so
                             // "demo_project.json" becomes "demo_project_json". The names must
                             // also stay distinct after this replacement, and the cast keeps
                             // isalnum defined for negative char values.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(uchar(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
